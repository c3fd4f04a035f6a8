#pragma once
// The multi-format conversion: turns a list of files into ZRM maps (import) or a list
// of ZRM maps into other formats (export), row by row, without the open document. Each
// row is converted on its own with data sets and attribute engines of its own; a row
// that fails is reported and the run goes on. Every writer's result is checked, and
// at an error-check level of 1 or more the output of the verified kinds is read back
// and compared with its source, each difference a numbered line of the run's error log.
//
// The run reports through callbacks (status lines, progress, cancel), so the dialog and
// a batch or a test drive it alike.
#include "conversion/MXLayerOptions.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXEntity;
class CMXMapFileSet;
class CMXSystemLayer;
class CMXVectorEngine;

// The conversion kinds, by the codes the kind list carries.
enum MXConvertKind : int
{
    MX_CONVERT_IMPORT_KVS = 9,
    MX_CONVERT_IMPORT_DXF = 23,
    MX_CONVERT_IMPORT_DGN = 24,
    MX_CONVERT_IMPORT_SHP = 32,
    MX_CONVERT_EXPORT_KVS = 16,
    MX_CONVERT_EXPORT_DXF = 82,
    MX_CONVERT_EXPORT_SHP = 83,
    MX_CONVERT_EXPORT_ZRB = 84,
    MX_CONVERT_EXPORT_FRAMEWORK_SHP = 86,
    MX_CONVERT_EXPORT_DGN = 87,
    MX_CONVERT_EXPORT_TIF = 88,
};

// Codes of the verification's error lines.
enum MXCheckError : int
{
    MX_CHECK_TEXT_DETAIL = 1,
    MX_CHECK_POSITION = 2,
    MX_CHECK_VERTEX_COUNT = 16,
    MX_CHECK_LAYER_MISSING = 256,
    MX_CHECK_ENTITY_COUNT = 512,
    // The output could not be written or read back.
    MX_CHECK_OUTPUT_UNREADABLE = 1024,
    // The source was read only in part and is not converted.
    MX_CHECK_SOURCE_READ_IN_PART = 2048,
    // The output does not hold a value or a field name whole (named before it was written).
    MX_CHECK_VALUE_NOT_HELD = 4096,
};

class CMXMultiConvert
{
public:
    CMXMultiConvert() = default;
    CMXMultiConvert(const CMXMultiConvert&) = delete;
    CMXMultiConvert& operator=(const CMXMultiConvert&) = delete;

    // ---- What the run is given ----

    int m_nLevel = 0;
    CMXLayerOptions m_options;
    // The seed file that DGN imports start from, the DGN level table, the seed DGN file
    // of DGN exports and the shape-type table of shapefile exports (empty: none).
    std::string m_strSeedFilePath;
    std::string m_strDgnTablePath;
    std::string m_strDgnSeedPath;
    std::string m_strShapeTypeTablePath;

    // Text for the status box (appended as it comes).
    std::function<void(const std::string&)> m_onStatusText;
    // The row being converted, for the progress window.
    std::function<void(const std::string&)> m_onRowStart;
    // After each row: steps the progress and answers whether the operator asked to stop.
    std::function<bool()> m_onRowDone;
    // Messages that call for the operator (a box in the dialog).
    std::function<void(const std::string&)> m_onMessage;

    // ---- The run ----

    // Converts the rows in order. The log starts at `now` in the folder of the first row.
    // The operator's Cancel (MXCancelRequested, or m_onRowDone) stops the row being
    // converted where it is and ends the run: the files that row made are removed, those
    // it found there stay as they were. A row that was done when Cancel came keeps its
    // output.
    void Run(bool bExport, int nKind, const std::vector<std::string>& rows, std::time_t now);
    // The files (or the folder) a row writes, by the direction and kind.
    static std::vector<std::string> RowOutputs(bool bExport, int nKind, const std::string& source);
    // The run's outcome per row: true when the row was converted (and verified, where it is)
    // whole.
    std::vector<bool> m_arrRowSucceeded;
    // Per row: true when the row wrote its output without some values or field names as
    // they were (each named to the operator before writing, and in the status box and the
    // log after); such a row is no success.
    std::vector<bool> m_arrRowValuesNotHeld;
    bool m_bCancelled = false;

    // ---- Error log and verification ----

    static std::string ChangeExtension(const std::string& path, const std::string& extension);
    // Names the log after the time in the folder and writes its header.
    void StartErrorLog(const std::string& folder, std::time_t now);
    void AppendErrorLog(const std::string& text, int bTruncate = 0);
    // 1 when no error was recorded, 5 otherwise (also when the output cannot be read).
    int VerifyConversion(int nKind, CMXVectorEngine& source, CMXDBEngine* engine, const std::string& target);
    int CheckSystemLayer(CMXSystemLayer& layer, CMXVectorEngine& output);
    int CheckSystemLayerInShapeSet(CMXSystemLayer& layer, CMXMapFileSet& shapes);
    int CompareLayerEntities(CMXSystemLayer& layer, CMXSystemLayer& outputLayer);
    int CompareEntity(CMXEntity& entity, CMXEntity& outputEntity, const std::string& layer);
    // `detail`: what a line of its own kind adds (what a source read in part lacks).
    void WriteCheckError(int nCode, const std::string& layer, int nFirst, int nSecond,
                         const std::string& detail = std::string());
    static std::string StripGeometrySuffix(const std::string& name);

    std::string m_strErrorLogPath;
    int m_nErrorFlag = 0;
    int m_nErrorCounter = 1;

private:
    bool ImportRow(int nKind, const std::string& source);
    bool ExportRow(int nKind, const std::string& source);
    bool ImportShapeFolderRow(const std::string& source);
    bool ExportFrameworkRow(const std::string& source);
    // A row whose output holds what the notes name otherwise than its source: each note a
    // line of the status box and of the log (under the row's header unless bHeaderWritten),
    // then the row's result line; the row is done but no success. True.
    bool ReportValuesNotHeld(const std::string& source, const std::string& target,
                             const std::vector<std::string>& notes, bool bHeaderWritten);
    // A row the operator declined at the question of what its output could not hold:
    // nothing was written. The status box and the log say so, with the notes; false.
    bool ReportDeclined(const std::string& source, const std::string& target, const std::vector<std::string>& notes);
    // Writes the data set as the ZRM map at the target with the engine (or none) and
    // verifies it at level 1 and more.
    bool WriteImported(int nKind, CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& target);
    // The result line of a verified row; false after a failure.
    bool ReportVerification(int nResult);
    // A write that failed: an error line and the failure text.
    bool ReportWriteFailure(const std::string& target);
    // A source read only in part is not converted: its output would pass for the whole
    // file. The status box and the log name it with what was not read; false.
    bool RefuseReadInPart(const std::string& source, const std::string& target, const std::string& leftOut);
    void Status(const std::string& text);
    void Message(const std::string& text);
    // The step of the row under way, for the progress window.
    static void Step(const std::string& text);
    // Whether the operator cancelled: a read or write that failed then says nothing.
    static bool IsStopped();
    // What the output of the conversion being verified holds of a source layer, in
    // order: a DXF holds each ring of a polygon as a polyline of its own, under the
    // polygon's id (the ring lines are kept in `rings`).
    std::vector<CMXEntity*> HeldEntities(CMXSystemLayer& layer, std::vector<std::unique_ptr<CMXEntity>>& rings) const;
    // The name the output gives the source layer.
    std::string HeldLayerName(const CMXSystemLayer& layer) const;
    std::string m_strLogTime;
    // The row under way wrote values or names otherwise than its source (ReportValuesNotHeld).
    bool m_bRowValuesNotHeld = false;
    // The output being verified is a DXF drawing.
    bool m_bVerifyingDxf = false;
};
