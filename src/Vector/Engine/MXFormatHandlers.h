#pragma once
// Readers and writers of the map formats that other modules provide (the ZRM bridge,
// CAD and DGN exchange, shapefiles, GeoTIFF map export). The data core dispatches by
// file extension through this table; a module installs its handler when it is linked
// in. A format without a handler is refused with a message and a failure result, so
// nothing is ever reported as saved or read that was not.
#include <functional>
#include <string>

class CMXVectorEngine;
class CMXDBEngine;

enum class MXFormatOperation
{
    Read,   // fills an empty data set from the file at the path
    Write,  // writes the data set (with its attribute engine, when given) to the path
    Export, // writes an exchange copy to the path; the data set keeps its own path
};

// What some exports need besides the path: the CAD exchange's file type (0 a DWG
// drawing, 1 the same drawing through the exchange's other file type) and, for DGN,
// the seed DGN file and the level table.
struct MXFormatOptions
{
    int nCadFileType = 0;
    std::string seedFilePath;
    std::string levelTablePath;
};

// Result MX_RESULT_SUCCESS or MX_RESULT_FAILURE. The engine may be null.
using MXFormatHandler = std::function<int(CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path)>;
using MXFormatHandlerWithOptions = std::function<int(CMXVectorEngine& dataSet, CMXDBEngine* engine,
                                                     const std::string& path, const MXFormatOptions& options)>;

// Installs (or, with an empty handler, removes) the handler of an extension given
// without its dot; extensions compare ignoring case.
void MXSetFormatHandler(MXFormatOperation operation, const std::string& extension, MXFormatHandler handler);
// The same for a handler that reads the options.
void MXSetFormatHandlerWithOptions(MXFormatOperation operation, const std::string& extension,
                                   MXFormatHandlerWithOptions handler);
// The handler a module of the program itself provides (the ZRM bridge for zrm and zrb):
// used whenever no handler of the same operation and extension is installed.
void MXSetDefaultFormatHandler(MXFormatOperation operation, const std::string& extension,
                               MXFormatHandlerWithOptions handler);
bool MXHasFormatHandler(MXFormatOperation operation, const std::string& extension);
// Runs the handler; without one, shows "<EXT> 형식을 처리하는 기능이 아직 없습니다: <path>"
// and gives MX_RESULT_FAILURE.
int MXRunFormatHandler(MXFormatOperation operation, const std::string& extension, CMXVectorEngine& dataSet,
                       CMXDBEngine* engine, const std::string& path,
                       const MXFormatOptions& options = MXFormatOptions());
