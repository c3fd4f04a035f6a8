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

// The ZRM text and binary pairs (zrm, zrb) are served by the ZRM bridge, and DXF
// writing and export by the program's DXF writer, unless a handler is installed for them.
// Installs (or, with an empty handler, removes) the handler of an extension given
// without its dot; extensions compare ignoring case.
void MXSetFormatHandler(MXFormatOperation operation, const std::string& extension, MXFormatHandler handler);
// The same for a handler that reads the options.
void MXSetFormatHandlerWithOptions(MXFormatOperation operation, const std::string& extension,
                                   MXFormatHandlerWithOptions handler);
bool MXHasFormatHandler(MXFormatOperation operation, const std::string& extension);
// Runs the handler; without one, shows "<EXT> 형식을 처리하는 기능이 아직 없습니다: <path>"
// and gives MX_RESULT_FAILURE.
int MXRunFormatHandler(MXFormatOperation operation, const std::string& extension, CMXVectorEngine& dataSet,
                       CMXDBEngine* engine, const std::string& path,
                       const MXFormatOptions& options = MXFormatOptions());

// The extension of a path: the text after the last "." of its file name, lower-cased
// (A-Z only); empty when the name has none.
std::string MXPathExtension(const std::string& path);
// The path with its extension replaced by the given one (appended after a "." when
// the name has none).
std::string MXReplaceExtension(const std::string& path, const std::string& extension);
// The companion of a path with the given extension: MXReplaceExtension, or, when that
// file is missing, a file in the same folder whose name differs from it only in the
// case of its letters. The derived name when neither exists.
std::string MXFindCompanion(const std::string& path, const std::string& extension);

// Copies a file over another through a new file beside the target, renamed over it
// only when the copy is whole; true at once when both name the same file.
bool MXCopyFileReplacing(const std::string& from, const std::string& to);
// The working copy of an attribute store: its name with the "dbk" extension; empty
// when that would be the store itself.
std::string MXWorkingCopyOf(const std::string& store);
