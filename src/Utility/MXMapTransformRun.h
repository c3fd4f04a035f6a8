#pragma once
// A whole-map transformation into a new map file: the active data set of the document's
// file set is copied through the transformation object into a new data set, with its
// attributes when it has an attribute engine and the file's format keeps them, and the
// copy is written by the file's extension. The open map is not changed.
//
// Nothing is written that was not transformed: a run in which the object did not convert
// every position, or that the operator cancelled, writes no file and leaves an attribute
// store that was at the new file's place as it was.
#include "Coordal/ITransformation.h"

#include <string>

class CMXDBEngineArray;
class CMXMapFileSet;
class IMXOperationProgress;

enum class MXMapTransformOutcome
{
    Written,
    NoMap,            // there is no active data set
    SameFile,         // the new file would be the open map's own
    FormatNotWritten, // no transformed map is written in the file's format
    Cancelled,        // the operator cancelled in the progress window
    PositionsRefused, // the object did not convert every position
    WriteFailed,      // the writer failed (it has said why)
};

struct MXMapTransformReport
{
    MXMapTransformOutcome outcome = MXMapTransformOutcome::NoMap;
    int nEntities = 0;         // entities copied
    int nLeftOut = 0;          // entities not copied (symbol or text style missing)
    int nRefusedPositions = 0; // positions the object did not convert
    int nRecords = 0;          // attribute records copied
    int nRefusedRecords = 0;   // attribute records the new store could not hold whole
    std::string strRefusal;    // the message naming the first of them
    bool bAttributes = false;  // the new file has an attribute store
};

// Whether a transformed map is written in the format of the lower-case extension.
bool MXIsMapTransformFormat(const std::string& extension);

// Transforms the active data set of the file set into a new map at the path; the
// attributes come from the array's engine of that data set. Questions and the writers'
// own failures go to the operator; the outcome says what happened.
MXMapTransformReport MXTransformMapToFile(ITransformation& transformation, CMXMapFileSet& fileSet,
                                          CMXDBEngineArray& engines, const std::string& path,
                                          IMXOperationProgress* progress);

// The operator's words for the report: what was written, or why nothing was.
std::string MXDescribeMapTransform(const MXMapTransformReport& report, const std::string& path);
