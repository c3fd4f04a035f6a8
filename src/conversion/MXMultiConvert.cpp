/*
 * Converts a list of maps, importing other formats into ZRM maps or exporting ZRM maps to other
 * formats, and reports through status text, an error log and result flags per row. Run notes what
 * lies at a row's output paths, has ImportRow or ExportRow read the source and write the target,
 * and removes what a cancelled row made. From level 1 on, several kinds are then read back and
 * compared by VerifyConversion. WriteCheckError feeds the log, the running counter and
 * m_nErrorFlag, on which the verdict rests. Cancel is polled between steps, and steps it stops
 * leave the reporting to Run.
 */
#include "conversion/MXMultiConvert.h"

#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "FileIO/CAD/MXCadImport.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "FileIO/Common/MXShapeTypeTable.h"
#include "FileIO/SHP/MXFrameworkShapeExport.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/SHP/MXShapeFormat.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/MXZrmSaveCheck.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXCancel.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXSeedReadFault.h"
#include "Vector/Engine/MXShapelessRecords.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The comparison is exact, so a negative or tiny z counts as a height too; an empty list has none.
bool HasHeight(const CMXVertexList& list)
{
    for (int i = 0; i < list.m_nCount; ++i)
        if (list.m_arrVertex[i].z != 0.0)
            return true;
    return false;
}

// Whether any entity of the data set has a height (a z other than 0).
bool HasHeights(CMXVectorEngine& dataSet)
{
    for (CMXUserLayer* user : dataSet.m_mxUserLayerList)
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList) {
                bool bHeight = false;
                switch (entity->GetType()) {
                case MX_ENTITY_POINT:
                    bHeight = static_cast<CMXPoint*>(entity)->m_vtPoint.z != 0.0;
                    break;
                case MX_ENTITY_LINE:
                    bHeight = HasHeight(static_cast<CMXLine*>(entity)->m_mxVertices);
                    break;
                case MX_ENTITY_POLYGON:
                    // A ring pointer may be null, so it is tested before use. Once one ring has a
                    // height, the others are not scanned.
                    for (const auto& ring : static_cast<CMXPolygon*>(entity)->m_ringList)
                        bHeight = bHeight || (ring && HasHeight(*ring));
                    break;
                case MX_ENTITY_SYMBOL:
                    bHeight = static_cast<CMXSymbolEntity*>(entity)->m_vtInsertion.z != 0.0;
                    break;
                case MX_ENTITY_TEXT:
                    bHeight = static_cast<CMXText*>(entity)->m_vtInsertion.z != 0.0;
                    break;
                default:
                    break;
                }
                // The first height ends all the loops; only flat data are walked to the end.
                if (bHeight)
                    return true;
            }
    return false;
}

// The coordinate dimension of a written map: 3 when the data have heights, so that the
// conversion keeps them; 2 otherwise.
int DimensionFor(const std::vector<CMXVectorEngine*>& dataSets)
{
    // Null entries are allowed. One data set with a height makes the whole map three-dimensional,
    // the flat ones in it included.
    for (CMXVectorEngine* dataSet : dataSets)
        if (dataSet && HasHeights(*dataSet))
            return 3;
    return 2;
}

// Gives the last path component for messages: "maps/a.zrm" becomes "a.zrm".
std::string NameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

// Touches A to Z alone, so the bytes of multi-byte characters stay whole and the locale has no
// say.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Letters outside ASCII must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return LowerAscii(a) == LowerAscii(b);
}

// Carries no line end: the outcome, such as " - Success.", is appended to the same line by a later
// Status call.
std::string ConversionLine(const std::string& source, const std::string& target)
{
    return "변환 : [" + NameOf(source) + "]->[" + NameOf(target) + "]";
}

// Closes and frees an attribute engine the run made.
struct EngineCloser
{
    // unique_ptr does not call its deleter on null, so no test is needed here. The engine is
    // closed before it is freed.
    void operator()(CMXDBEngine* engine) const
    {
        engine->Close();
        delete engine;
    }
};
using EnginePtr = std::unique_ptr<CMXDBEngine, EngineCloser>;

// An attribute engine kept in memory as a ZRA file, named after the map it goes with.
EnginePtr NewZraEngine(const std::string& attributePath, CMXVectorEngine& dataSet)
{
    EnginePtr engine(new CMXDBEngine);
    engine->m_nKind = MX_DBKIND_ZRA;
    engine->m_strPath = attributePath;
    engine->m_strDriver = MX_DRIVER_ZRA;
    // Only the address is kept, so the data set must outlive the engine. Callers declare the data
    // set first, which makes it go last.
    engine->m_pVectorEngine = &dataSet;
    engine->m_zraFile.Init();
    // Marked open by hand, since nothing is read from disk for a store that starts empty.
    engine->m_bOpen = 1;
    return engine;
}

// Every table of the source engine with every record into the target engine. A record
// the target cannot hold whole stops the copy; `error` then says which value, why.
bool CopyAllTables(CMXDBEngine& source, CMXDBEngine& target, std::string& error)
{
    const auto tables = source.GetTableNames();
    // A source that gives no list of tables has nothing to copy, which is success.
    if (!tables)
        return true;
    for (const std::string& table : *tables) {
        const std::int16_t nFields = source.GetFieldCount(table);
        const auto names = source.GetFieldNames(table);
        if (nFields <= 0 || !names)
            continue;
        MXStringArray types;
        for (const std::string& name : *names)
            types.push_back(source.GetFieldType(table, name));
        // This failure leaves `error` empty; the caller shows a message only when there is one.
        if (!target.TableExists(table) && !target.CreateTable(table, *names, types))
            return false;
        // The keys come from the source's ZRA tables in memory. When no such table is found, the
        // loop does not run and the target table gets no records.
        const CZrmAttributeTable* zraTable = source.m_zraFile.FindTable(table);
        for (std::int32_t r = 0; zraTable && r < zraTable->GetRecordCount(); ++r) {
            // The key is kept unchanged, so each record still belongs to the same entity number. A
            // key without values is passed over.
            const std::int32_t nKey = zraTable->GetRecord(r)->m_nKey;
            MXValueMisfit misfit;
            if (const auto values = source.GetRecordValues(table, nKey, nFields))
                if (!target.InsertRecord(table, nKey, *values, misfit)) {
                    if (misfit)
                        error = MXMisfitMessage(table, misfit);
                    return false;
                }
        }
    }
    return true;
}

// -1 for anything but a line can equal no real count, so a line that came back as another type
// shows up as a vertex mismatch.
int VertexCount(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_LINE)
        return static_cast<const CMXLine&>(entity).m_mxVertices.m_nCount;
    return -1;
}

// A text may come back as a text or as a point, so both give a position; null tells CompareEntity
// to leave the position out.
const CMXVertex* PositionOf(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_TEXT)
        return &static_cast<const CMXText&>(entity).m_vtInsertion;
    if (entity.GetType() == MX_ENTITY_POINT)
        return &static_cast<const CMXPoint&>(entity).m_vtPoint;
    return nullptr;
}

// Reads the map of an export row into the data set, with its attribute file when there is
// one (as the map's store). False when the map cannot be read. What could not be read of
// either file is the data set's ReadInPart of the map, an attribute file of which nothing
// could be read included: the map without its rows is not the map.
bool ReadMapWithAttributes(const std::string& source, CMXVectorEngine& dataSet, EnginePtr& attributes)
{
    const std::string attributePath = CMXMultiConvert::ChangeExtension(source, "zra");
    std::error_code error;
    // With the error_code form a path that cannot be examined counts as absent instead of
    // throwing.
    if (fs::exists(attributePath, error)) {
        attributes.reset(new CMXDBEngine);
        attributes->m_nKind = MX_DBKIND_ZRA;
        attributes->m_strPath = attributePath;
        attributes->m_strDriver = MX_DRIVER_ZRA;
        attributes->m_pVectorEngine = &dataSet;
        // The description names the store as path and driver joined by ';'. The KVS export clears
        // it again before it makes a store of its own.
        dataSet.SetDescription((attributePath + ";" + MX_DRIVER_ZRA).c_str());
    }
    // Opened before the reader runs, so that its report covers this read; the report is handed to
    // the data set below.
    CMXReadReportScope read;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &dataSet;
    reader.m_pDBEngine = attributes.get();
    if (!reader.ReadZrm(source))
        return false;
    dataSet.NoteReadInPart(source, read.Report());
    // The map itself was read, yet an attribute engine that did not open adds its whole file to
    // what was left out, after a comma when something is listed already. ExportRow then refuses
    // the map.
    if (attributes && !attributes->IsOpen()) {
        std::string& leftOut = dataSet.m_filesReadInPart[source];
        leftOut +=
            (leftOut.empty() ? "" : ", ") + std::string("속성 파일의 모든 행 (") + attributes->GetOpenProblem() + ")";
    }
    return true;
}

} // namespace

std::string CMXMultiConvert::ChangeExtension(const std::string& path, const std::string& extension)
{
    // A dot before the last slash belongs to a folder: "d.1/map" becomes "d.1/map.zra", while
    // "map.old.zrm" becomes "map.old.zra".
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "." + extension;
    return path.substr(0, dot + 1) + extension;
}

// The text is passed on as it is, so callers write their own line ends. Without a handler it is
// dropped.
void CMXMultiConvert::Status(const std::string& text)
{
    if (m_onStatusText)
        m_onStatusText(text);
}

void CMXMultiConvert::Message(const std::string& text)
{
    if (m_onMessage)
        m_onMessage(text);
}

// ---- The run ----

std::vector<std::string> CMXMultiConvert::RowOutputs(bool bExport, int nKind, const std::string& source)
{
    // These paths must agree with what ImportRow and ExportRow write, because the guard in Run
    // deletes by them. A shape folder keeps its whole name: "maps/a.b" gives "maps/a.b.zrm", not
    // "maps/a.zrm".
    if (!bExport) {
        const std::string map = nKind == MX_CONVERT_IMPORT_SHP ? source + ".zrm" : ChangeExtension(source, "zrm");
        return {map, ChangeExtension(map, "zra")};
    }
    switch (nKind) {
    case MX_CONVERT_EXPORT_DXF:
        return {ChangeExtension(source, "dxf")};
    case MX_CONVERT_EXPORT_ZRB:
        return {ChangeExtension(source, "zrb"), ChangeExtension(source, "zrn")};
    case MX_CONVERT_EXPORT_DGN:
        return {ChangeExtension(source, "dgn")};
    case MX_CONVERT_EXPORT_TIF:
        return {ChangeExtension(source, "tif"), ChangeExtension(source, "tfw")};
    case MX_CONVERT_EXPORT_KVS:
        return {ChangeExtension(source, "kvs"), ChangeExtension(source, "mdb"), ChangeExtension(source, "dbk")};
    // The output is a folder named like the map without its extension, so the guard watches the
    // files inside it.
    case MX_CONVERT_EXPORT_SHP: {
        const std::size_t dot = source.find_last_of('.');
        return {dot == std::string::npos ? source : source.substr(0, dot)};
    }
    // A kind without listed paths, such as the framework export, gives the guard nothing to watch
    // or remove.
    default:
        return {};
    }
}

namespace {

// What lies at a row's output paths before the row runs: a file or folder that was there
// stays, one that the row made goes when the row is cancelled. A folder that was there
// keeps the files it held.
class RowOutputGuard
{
public:
    // Has to be constructed before the row writes anything, since whatever exists at this moment
    // is taken as not the row's.
    explicit RowOutputGuard(std::vector<std::string> outputs) : m_outputs(std::move(outputs))
    {
        std::error_code error;
        for (const std::string& output : m_outputs) {
            if (!fs::exists(output, error))
                continue;
            m_existing.insert(output);
            // Only the folder's direct entries are noted; what lies deeper in a subfolder that was
            // there is not looked at.
            if (fs::is_directory(output, error))
                for (const auto& entry : fs::directory_iterator(output, error))
                    m_existing.insert(entry.path().string());
        }
    }
    // Removes what the row made; true when it found any.
    bool RemoveMade() const
    {
        bool bRemoved = false;
        std::error_code error;
        for (const std::string& output : m_outputs) {
            if (!m_existing.count(output)) {
                // The removal stands left of ||, so it runs even when an earlier path was already
                // removed. It takes a file or a whole folder.
                bRemoved = fs::remove_all(output, error) > 0 || bRemoved;
                continue;
            }
            // A plain file that was there before stays, even if the row has written over it.
            if (!fs::is_directory(output, error))
                continue;
            // The new entries are gathered first and deleted afterwards, because changing a folder
            // while iterating over it leaves open what the iterator shows.
            std::vector<fs::path> made;
            for (const auto& entry : fs::directory_iterator(output, error))
                if (!m_existing.count(entry.path().string()))
                    made.push_back(entry.path());
            for (const fs::path& path : made)
                bRemoved = fs::remove_all(path, error) > 0 || bRemoved;
        }
        return bRemoved;
    }

private:
    std::vector<std::string> m_outputs;
    std::set<std::string> m_existing;
};

} // namespace

// The answer can change from one call to the next, so a caller that needs one consistent answer
// has to store it.
bool CMXMultiConvert::IsStopped()
{
    return MXCancelRequested();
}

// Goes to the frame's status bar as the present activity, apart from the running report that
// Status writes.
void CMXMultiConvert::Step(const std::string& text)
{
    MXFrameServices().SetStatusText(text);
}

// The two result lists grow together by one entry for each row that was started; rows after a
// cancelled one have no entry. With no rows, not even a log is begun.
void CMXMultiConvert::Run(bool bExport, int nKind, const std::vector<std::string>& rows, std::time_t now)
{
    m_arrRowSucceeded.clear();
    m_arrRowValuesNotHeld.clear();
    m_bCancelled = false;
    if (rows.empty())
        return;
    // One log serves the whole run and lies in the folder of the first row, wherever the other
    // rows are.
    StartErrorLog(fs::path(rows.front()).parent_path().string(), now);
    for (const std::string& row : rows) {
        if (m_onRowStart)
            m_onRowStart(row + (bExport ? " 파일을 Export 하고 있습니다." : " 파일(폴더)을 Import 하고 있습니다."));
        // Taken before the row is converted, so that output already there can be told from output
        // the row makes.
        const RowOutputGuard outputs(RowOutputs(bExport, nKind, row));
        // ReportValuesNotHeld raises this flag while the row runs; it must not carry over from the
        // row before.
        m_bRowValuesNotHeld = false;
        // A row that Cancel reached is not converted, whatever it had written by then.
        const bool bConverted = (bExport ? ExportRow(nKind, row) : ImportRow(nKind, row)) && !IsStopped();
        // Called for failed rows as well, and its true asks to stop. It runs before the second
        // look at IsStopped, so a cancel made inside the callback still counts for this row.
        const bool bRowDoneSaysStop = m_onRowDone && m_onRowDone();
        const bool bStop = bRowDoneSaysStop || IsStopped();
        // Cancel stops the row where it is: what the row wrote goes, and no row follows.
        // A row that was done when Cancel came keeps its output.
        if (bStop && !bConverted) {
            m_bCancelled = true;
            const bool bRemoved = outputs.RemoveMade();
            m_arrRowSucceeded.push_back(false);
            m_arrRowValuesNotHeld.push_back(false);
            Status("\r\n - 취소 : [" + NameOf(row) + "] " +
                   (bRemoved ? "쓰던 파일을 지웠습니다." : "만든 파일이 없습니다.") + "\r\n");
            break;
        }
        // A row whose output exists but does not hold every value gets false here and true in the
        // second list; a failed row gets false in both.
        m_arrRowSucceeded.push_back(bConverted && !m_bRowValuesNotHeld);
        m_arrRowValuesNotHeld.push_back(bConverted && m_bRowValuesNotHeld);
        // The row was finished when the stop came, so its files stay and only the rows after it
        // are dropped.
        if (bStop) {
            m_bCancelled = true;
            break;
        }
    }
}

// Its result is false in both cases, so callers can return it directly. After a cancel it stays
// silent, because Run reports the cancelled row.
bool CMXMultiConvert::ReportWriteFailure(const std::string& target)
{
    if (IsStopped())
        return false;
    WriteCheckError(MX_CHECK_OUTPUT_UNREADABLE, target, 0, 0);
    Status("\r\n - fail, error num : " + std::to_string(m_nErrorCounter) + "\r\n");
    return false;
}

// Writes the log's heading itself, since the row ends before VerifyConversion, which otherwise
// writes one. False makes Run count the row as failed.
bool CMXMultiConvert::RefuseReadInPart(const std::string& source, const std::string& target, const std::string& leftOut)
{
    Status("변환 : [" + NameOf(source) + "] 일부만 읽은 파일이므로 변환하지 않았습니다 (읽지 못한 내용: " + leftOut +
           ")");
    AppendErrorLog("\r\n# Convert File [" + NameOf(source) + "] to [" + NameOf(target) + "]");
    WriteCheckError(MX_CHECK_SOURCE_READ_IN_PART, NameOf(source), 0, 0, leftOut);
    Status("\r\n - fail, error num : " + std::to_string(m_nErrorCounter) + "\r\n");
    return false;
}

// Returns true because the files were written and stay; m_bRowValuesNotHeld keeps Run from listing
// the row as a plain success. bHeaderWritten is true when VerifyConversion has already put the
// heading for this pair into the log.
bool CMXMultiConvert::ReportValuesNotHeld(const std::string& source, const std::string& target,
                                          const std::vector<std::string>& notes, bool bHeaderWritten)
{
    if (!bHeaderWritten)
        AppendErrorLog("\r\n# Convert File [" + NameOf(source) + "] to [" + NameOf(target) + "]");
    for (const std::string& note : notes) {
        Status("\r\n - " + note);
        WriteCheckError(MX_CHECK_VALUE_NOT_HELD, NameOf(target), 0, 0, note);
    }
    Status("\r\n - 값이나 필드 이름을 그대로 담지 못함, error num : " + std::to_string(m_nErrorCounter) + "\r\n");
    m_bRowValuesNotHeld = true;
    return true;
}

// Logs the same kind of entry as ReportValuesNotHeld but returns false, since the operator chose
// to have nothing written.
bool CMXMultiConvert::ReportDeclined(const std::string& source, const std::string& target,
                                     const std::vector<std::string>& notes)
{
    AppendErrorLog("\r\n# Convert File [" + NameOf(source) + "] to [" + NameOf(target) + "]");
    for (const std::string& note : notes) {
        Status("\r\n - " + note);
        WriteCheckError(MX_CHECK_VALUE_NOT_HELD, NameOf(target), 0, 0, note);
    }
    Status("\r\n - 취소 : [" + NameOf(source) +
           "] 그대로 담을 수 없는 것을 알리는 물음에 취소하여 쓰지 않았습니다.\r\n");
    return false;
}

// The export reads the map itself and hands back notes, so this row skips the reading, layer rows
// and verification of ExportRow. No heading was logged yet, hence the false in the last call.
bool CMXMultiConvert::ExportFrameworkRow(const std::string& source)
{
    MXFrameworkExportNotes told;
    if (!MXExportFrameworkShapefiles(source, &told))
        return false;
    // The export says nothing of a row it holds whole; one it does not is named with the
    // file it wrote.
    if (told.bDeclined) {
        // No target was written, so the line names the source alone and the source stands in for
        // the target below.
        Status("변환 : [" + NameOf(source) + "]");
        return ReportDeclined(source, source, told.notes);
    }
    if (told.notes.empty() || told.shapePath.empty())
        return true;
    Status(ConversionLine(source, told.shapePath));
    return ReportValuesNotHeld(source, told.shapePath, told.notes, false);
}

bool CMXMultiConvert::ReportVerification(int nResult)
{
    // Success is appended to the open conversion line; a failure starts a line of its own, and a
    // cancelled check says nothing.
    if (nResult == MX_RESULT_SUCCESS) {
        Status(" - Success.\r\n");
        return true;
    }
    if (IsStopped())
        return false;
    Status("\r\n - fail, error num : " + std::to_string(m_nErrorCounter) + "\r\n");
    return false;
}

// The common end of the imports other than shape folders. A null engine means that the map has no
// attributes to write.
bool CMXMultiConvert::WriteImported(int nKind, CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& target)
{
    dataSet.m_pszFilePath = target;
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = engine;
    Step(NameOf(target) + " 파일을 쓰고 있습니다.");
    // The dimension follows from the data: 3 as soon as one height is found, else 2. A cancel
    // during the write ends here too, without an error entry.
    if (!bridge.WriteZrm(target, DimensionFor({&dataSet})) || IsStopped())
        return ReportWriteFailure(target);
    if (m_nLevel >= 1)
        return ReportVerification(VerifyConversion(nKind, dataSet, nullptr, target));
    // Unverified, the conversion line ends here: the next row's line starts a line of its own.
    Status("\r\n");
    return true;
}

// Reads the folder into one data set per file and writes them as a single map. The engines are
// plain pointers that this method must close and free on each way out. The result is not read
// back, whatever the level.
bool CMXMultiConvert::ImportShapeFolderRow(const std::string& source)
{
    const std::string target = source + ".zrm";
    Status("변환 : [" + NameOf(source) + "\\*.shp]->[" + NameOf(target) + "]");
    CMXMapFileSet shapes;
    CMXDBEngineArray engines;
    Step(NameOf(source) + " 폴더의 셰이프 파일을 읽고 있습니다.");
    // A folder in which no data set was found counts as not read. When this is false, the loops
    // below run over an empty list.
    const bool bRead =
        shapes.ImportShapeFolder(source, &engines) == MX_RESULT_SUCCESS && shapes.GetCount() > 0 && !IsStopped();
    // A folder of which a file was read only in part is not converted: the map would pass
    // for the whole folder.
    for (CMXVectorEngine* dataSet : bRead ? shapes.m_dataSets : std::list<CMXVectorEngine*>())
        if (const std::string leftOut = dataSet->ReadInPart(dataSet->m_pszFilePath); !leftOut.empty()) {
            // This early return does not reach the cleanup at the end, so the engines are released
            // here.
            for (int i = 0; i < engines.GetSize(); ++i) {
                engines.GetAt(i)->Close();
                delete engines.GetAt(i);
            }
            Status("\r\n");
            return RefuseReadInPart(dataSet->m_pszFilePath, target, leftOut);
        }
    bool ok = false;
    // What the map cannot hold of the files' tables is said before it is written.
    for (CMXVectorEngine* dataSet : bRead ? shapes.m_dataSets : std::list<CMXVectorEngine*>()) {
        // The engine is matched to its data set by number. These lines only inform; the conversion
        // goes on.
        for (const std::string& loss : MXZrmAttributeLosses(*dataSet, engines.FindByDataSetId(dataSet->m_nDataSetId)))
            Status("\r\n - " + NameOf(dataSet->m_pszFilePath) + ": " + loss);
        if (const std::string loss = MXShapelessRecordLoss(*dataSet); !loss.empty())
            Status("\r\n - " + NameOf(dataSet->m_pszFilePath) + ": " + loss);
    }
    if (!bRead) {
        if (!IsStopped())
            Status(" file open Error\r\n");
    } else {
        Step(NameOf(target) + " 파일을 쓰고 있습니다.");
        if (shapes.WriteAsOneZrm(target, &engines,
                                 DimensionFor({shapes.m_dataSets.begin(), shapes.m_dataSets.end()})) !=
                MX_RESULT_SUCCESS ||
            IsStopped()) {
            // A cancelled write is neither announced as a failed save nor logged;
            // ReportWriteFailure makes the same test for the log.
            if (!IsStopped())
                Message("파일 저장에 실패하였습니다.");
            ReportWriteFailure(target);
        } else {
            Status(" - Success.\r\n");
            ok = true;
        }
    }
    for (int i = 0; i < engines.GetSize(); ++i) {
        engines.GetAt(i)->Close();
        delete engines.GetAt(i);
    }
    return ok;
}

// Each kind only fills dataSet and sets bRead. Failure, the choice of layers and the writing are
// then handled in one place; shape folders leave at once for their own method.
bool CMXMultiConvert::ImportRow(int nKind, const std::string& source)
{
    if (nKind == MX_CONVERT_IMPORT_SHP)
        return ImportShapeFolderRow(source);
    auto dataSet = std::make_unique<CMXVectorEngine>();
    dataSet->m_pszFilePath = source;
    const std::string target = ChangeExtension(source, "zrm");
    Status(ConversionLine(source, target));
    Step(NameOf(source) + " 파일을 읽고 있습니다.");
    bool bRead = false;
    EnginePtr sourceAttributes;
    switch (nKind) {
    case MX_CONVERT_IMPORT_KVS: {
        CMXReadReportScope read;
        CMXRecordReader reader;
        bRead = reader.Open(source) == MX_RESULT_SUCCESS && dataSet->ReadSeed(reader) == MX_RESULT_SUCCESS;
        // A damaged seed file can open and still lack content, so the report decides. The line end
        // closes the conversion line before the refusal is written.
        if (bRead && read.Report().IsDamaged()) {
            Status("\r\n");
            return RefuseReadInPart(source, target, MXLeftOutOfMap(read.Report()));
        }
        if (bRead) {
            sourceAttributes.reset(dataSet->CreateDatabaseEngine());
            // A store that cannot be connected is dropped, and the import goes on with the drawing
            // alone.
            if (sourceAttributes && !dataSet->ConnectDatabase(sourceAttributes.get(), true))
                sourceAttributes.reset();
        }
        break;
    }
    case MX_CONVERT_IMPORT_DXF:
        bRead = MXImportDxf(*dataSet, source, std::string()) == MX_RESULT_SUCCESS;
        break;
    case MX_CONVERT_IMPORT_DGN: {
        MXFormatOptions options;
        options.levelTablePath = m_strDgnTablePath;
        // The map a design file is read into starts from the seed file: without one the
        // line says so, not only that the file did not open.
        if (dataSet->LoadSeedFile(m_strSeedFilePath) != MX_RESULT_SUCCESS) {
            Status("\r\n변환 : [" + NameOf(source) + "] file open Error: 시드 파일(" +
                   (m_strSeedFilePath.empty() ? std::string("지정되지 않음") : m_strSeedFilePath) +
                   ")을 읽을 수 없습니다.\r\n");
            return false;
        }
        bRead =
            MXRunFormatHandler(MXFormatOperation::Read, "dgn", *dataSet, nullptr, source, options) == MX_RESULT_SUCCESS;
        // The data set now holds the seed's content and what was read, so its extent is computed
        // again.
        if (bRead)
            dataSet->RecalcExtent();
        break;
    }
    // An unknown kind leaves bRead false and is reported like a file that did not open.
    default:
        break;
    }
    // The failure is an entry of its own, on the line after the row's conversion line;
    // a seed file that is refused is named with its fault and where it lies.
    if (!bRead || IsStopped()) {
        if (!IsStopped())
            Status("\r\n변환 : [" + NameOf(source) + "] file open Error" +
                   (nKind == MX_CONVERT_IMPORT_KVS ? ": " + MXWhySeedNotRead(source) : std::string()) + "\r\n");
        return false;
    }
    // Design files are taken over whole: the layer rows are not applied to them.
    const bool bOptions = !m_options.m_arrRows.empty() && nKind != MX_CONVERT_IMPORT_DGN;
    if (!bOptions)
        return WriteImported(nKind, *dataSet, sourceAttributes.get(), target);

    // Only the named layers go into the map; their records go to a store named after
    // the target, never into the source's own.
    auto selected = std::make_unique<CMXVectorEngine>();
    selected->m_pszFilePath = target;
    EnginePtr selectedAttributes;
    // Without source attributes the target store stays null, and ApplyLayerOptions copies entities
    // without records.
    if (sourceAttributes)
        selectedAttributes = NewZraEngine(ChangeExtension(target, "zra"), *selected);
    // Must precede ApplyLayerOptions, which finds symbols and styles in `selected` by name.
    CMXLayerOptions::CopySymbolsAndTextStyles(*selected, *dataSet);
    // The line end comes first because the conversion line is still open when a warning arrives.
    m_options.m_onWarning = [this](const std::string& text) { Status("\r\n" + text); };
    if (!m_options.ApplyLayerOptions(*dataSet, *selected, sourceAttributes.get(), selectedAttributes.get())) {
        Message(m_options.m_strError);
        Status("\r\n - fail\r\n");
        return false;
    }
    // The extent has to cover the chosen layers only, not the whole source.
    selected->RecalcExtent();
    return WriteImported(nKind, *selected, selectedAttributes.get(), target);
}

// Reads the map and its attributes once, refuses a partial one, then branches by kind. Attributes
// may be null. The DXF and SHP kinds are verified by reading back; ZRB, DGN, TIF and KVS are not,
// whatever the level.
bool CMXMultiConvert::ExportRow(int nKind, const std::string& source)
{
    if (nKind == MX_CONVERT_EXPORT_FRAMEWORK_SHP)
        return ExportFrameworkRow(source);

    auto dataSet = std::make_unique<CMXVectorEngine>();
    dataSet->m_pszFilePath = source;
    const std::string attributePath = ChangeExtension(source, "zra");
    EnginePtr attributes;
    std::error_code error;
    Step(NameOf(source) + " 파일을 읽고 있습니다.");
    const bool bRead = ReadMapWithAttributes(source, *dataSet, attributes);
    // Asked before bRead is looked at, so a read that Cancel broke off is not announced as a file
    // that cannot be opened.
    if (IsStopped())
        return false;
    if (!bRead) {
        Message("Fail Import zrm file.");
        Status("변환 : [" + NameOf(source) + "] file open Error\r\n");
        return false;
    }
    // A map read only in part is not exported: its output would pass for the whole map.
    if (const std::string leftOut = dataSet->ReadInPart(source); !leftOut.empty()) {
        // The paths serve only to name a target in the log; a kind without listed outputs names
        // the source instead.
        const std::vector<std::string> outputs = RowOutputs(true, nKind, source);
        return RefuseReadInPart(source, outputs.empty() ? source : outputs.front(), leftOut);
    }
    dataSet->RecalcExtent();

    switch (nKind) {
    case MX_CONVERT_EXPORT_DXF: {
        const std::string target = ChangeExtension(source, "dxf");
        Status(ConversionLine(source, target));
        // What the file cannot hold is said before it is written.
        for (const std::string& loss : CMXDxfWriter::ExportLosses(*dataSet))
            Status("\r\n - " + loss);
        CMXDxfWriter writer;
        writer.m_pVectorEngine = dataSet.get();
        Step(NameOf(target) + " 파일을 쓰고 있습니다.");
        if (writer.Write(target) != MX_RESULT_SUCCESS)
            return ReportWriteFailure(target);
        // VerifyConversion reads the DXF back; at level 0 the open conversion line is only ended.
        if (m_nLevel >= 1)
            return ReportVerification(VerifyConversion(nKind, *dataSet, nullptr, target));
        Status("\r\n");
        return true;
    }
    case MX_CONVERT_EXPORT_ZRB: {
        const std::string target = ChangeExtension(source, "zrb");
        // These two point to the whole map, or to the selection when there are layer rows. Their
        // owners live until the end of this block and thus past the write.
        CMXVectorEngine* written = dataSet.get();
        CMXDBEngine* engine = attributes.get();
        std::unique_ptr<CMXVectorEngine> selected;
        EnginePtr selectedAttributes;
        if (!m_options.m_arrRows.empty()) {
            selected = std::make_unique<CMXVectorEngine>();
            selected->m_pszFilePath = target;
            if (attributes)
                selectedAttributes = NewZraEngine(ChangeExtension(target, "zrn"), *selected);
            CMXLayerOptions::CopySymbolsAndTextStyles(*selected, *dataSet);
            // No conversion line is open for this kind, so the line end follows the warning
            // instead of leading it.
            m_options.m_onWarning = [this](const std::string& text) { Status(text + "\r\n"); };
            if (!m_options.ApplyLayerOptions(*dataSet, *selected, attributes.get(), selectedAttributes.get())) {
                Message(m_options.m_strError);
                return false;
            }
            selected->RecalcExtent();
            written = selected.get();
            engine = selectedAttributes.get();
        }
        // Set in both cases: the whole map still carries the source's path until here.
        written->m_pszFilePath = target;
        Step(NameOf(target) + " 파일을 쓰고 있습니다.");
        if (MXRunFormatHandler(MXFormatOperation::Write, "zrb", *written, engine, target) != MX_RESULT_SUCCESS)
            return ReportWriteFailure(target);
        return true;
    }
    case MX_CONVERT_EXPORT_DGN: {
        const std::string target = ChangeExtension(source, "dgn");
        Step(NameOf(target) + " 파일을 쓰고 있습니다.");
        if (dataSet->ExportDgn(target, m_strDgnSeedPath, m_strDgnTablePath) != MX_RESULT_SUCCESS)
            return ReportWriteFailure(target);
        return true;
    }
    case MX_CONVERT_EXPORT_TIF: {
        const std::string target = ChangeExtension(source, "tif");
        dataSet->m_pszFilePath = target;
        CMXMapFileSet fileSet;
        // The unique_ptr gives up the data set here, so from now on it is reached through the file
        // set only.
        fileSet.Add(dataSet.release());
        // ExportActive is given no data set, so the one to export has to be marked as active
        // first.
        fileSet.m_nActiveId = fileSet.GetAt(0)->m_nDataSetId;
        Step(NameOf(target) + " 파일을 쓰고 있습니다.");
        if (fileSet.ExportActive(target, nullptr) != MX_RESULT_SUCCESS)
            return ReportWriteFailure(target);
        return true;
    }
    case MX_CONVERT_EXPORT_KVS: {
        const std::string target = ChangeExtension(source, "kvs");
        // The seed file's attributes go to a store of its own beside it, bound in the
        // file; the map's .zra stays as it was.
        EnginePtr store;
        // A map without attribute tables gets no store at all, and the steps for it are left out.
        if (attributes && attributes->GetTableCount() > 0) {
            dataSet->m_pszFilePath = target;
            // The description still names the .zra from reading the map; it is cleared before the
            // new store is made.
            dataSet->SetDescription(nullptr);
            store.reset(dataSet->CreateDatabaseEngine());
            const std::string storePath = ChangeExtension(target, "mdb");
            // A store left by an earlier run is removed first, so that the new one starts empty.
            // That none was there is no error.
            fs::remove(storePath, error);
            std::string refusal;
            // The order matters: the engine is made, then its file, then the connection, and only
            // then are tables copied. The first step that fails ends the chain, and `refusal` has
            // text only when a value did not fit.
            if (!store || dataSet->CreateEmptyDatabaseAt(store.get(), storePath) != MX_RESULT_SUCCESS ||
                !dataSet->ConnectDatabase(store.get(), true) || !CopyAllTables(*attributes, *store, refusal)) {
                if (!refusal.empty())
                    Message(refusal);
                return ReportWriteFailure(storePath);
            }
        }
        dataSet->m_pszFilePath = source;
        CMXMapFileSet fileSet;
        // The raw pointer is kept because the unique_ptr is empty after release, while the number,
        // the path and the save still need the data set.
        CMXVectorEngine* written = dataSet.release();
        fileSet.Add(written);
        fileSet.m_nActiveId = written->m_nDataSetId;
        // The file set's Save As takes a seed file to a seed file; a map becomes one here.
        written->m_pszFilePath = target;
        Step(NameOf(target) + " 파일을 쓰고 있습니다.");
        if (fileSet.SaveSeedFileOf(written, false) != MX_RESULT_SUCCESS)
            return ReportWriteFailure(target);
        return true;
    }
    case MX_CONVERT_EXPORT_SHP: {
        // A map without its attribute file still has its drawing: it is converted, each
        // .dbf holding the entity numbers only, and the operator is told why.
        if (!attributes)
            Status("변환 : [" + NameOf(source) + "] 속성 파일(" + NameOf(attributePath) +
                   ")이 없어 도형만 변환합니다. .dbf에는 객체 번호만 기록됩니다.\r\n");
        // The folder is worked out just as in RowOutputs: "maps/a.zrm" gives "maps/a". The two
        // must stay alike, or a cancelled row would not clean up its own files.
        const std::size_t dot = source.find_last_of('.');
        const std::string target = dot == std::string::npos ? source : source.substr(0, dot);
        fs::create_directories(target, error);
        Status("변환 : [" + NameOf(source) + "]->[" + NameOf(target) + "\\*.shp]");
        CMXShapeTypeTable table;
        // Without a path the table stays as constructed, and the export still gets a pointer to
        // it.
        if (!m_strShapeTypeTablePath.empty())
            table.LoadExportTable(m_strShapeTypeTablePath);
        CMXShape shape;
        shape.m_pVectorEngine = dataSet.get();
        shape.m_pDBEngine = attributes.get();
        shape.m_pShapeTypeTable = &table;
        Step(NameOf(target) + " 폴더에 셰이프 파일을 쓰고 있습니다.");
        // ExportByKind returns false both when writing failed and when the operator declined;
        // m_bDeclined tells the two apart.
        if (!shape.ExportByKind(target))
            return shape.m_bDeclined ? ReportDeclined(source, target, shape.m_arrValueNotes)
                                     : ReportWriteFailure(target);
        // A failed check outranks the notes: values not held are reported only when the comparison
        // passed or was not made. The last argument says whether VerifyConversion has already
        // logged the heading.
        const int nVerified =
            m_nLevel >= 1 ? VerifyConversion(nKind, *dataSet, attributes.get(), target) : MX_RESULT_SUCCESS;
        if (nVerified == MX_RESULT_SUCCESS && !shape.m_arrValueNotes.empty())
            return ReportValuesNotHeld(source, target, shape.m_arrValueNotes, m_nLevel >= 1);
        if (m_nLevel >= 1)
            return ReportVerification(nVerified);
        Status("\r\n");
        return true;
    }
    default:
        return false;
    }
}

// ---- Error log ----

void CMXMultiConvert::StartErrorLog(const std::string& folder, std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char time[32];
    // tm_mon counts from 0, hence the +1: 5 March, 14:07 becomes "0305_1407". Runs started in one
    // folder within the same minute get the same file name.
    std::snprintf(time, sizeof time, "%02d%02d_%02d%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    m_strLogTime = time;
    std::error_code error;
    // A row given as a bare file name has no parent folder, and the log then goes to the current
    // one.
    const fs::path base = folder.empty() ? fs::current_path(error) : fs::path(folder);
    // Made absolute so that a later change of the working folder does not lead the next entries
    // elsewhere.
    m_strErrorLogPath = fs::absolute(base / ("ErrLog_" + m_strLogTime + ".txt"), error).string();
    // Entry numbers run through the whole run, whereas VerifyConversion resets the flag for each
    // conversion.
    m_nErrorCounter = 1;
    m_nErrorFlag = 0;
    AppendErrorLog(";Kartovia 포맷 변환 오류 검사 로그.\r\n;" + m_strLogTime);
}

// Opens and closes the file for each call, so earlier entries do not wait in a buffer while a long
// conversion runs. Before StartErrorLog has set a path, nothing is written.
void CMXMultiConvert::AppendErrorLog(const std::string& text, int bTruncate)
{
    if (m_strErrorLogPath.empty())
        return;
    std::ofstream out(m_strErrorLogPath, std::ios::binary | (bTruncate ? std::ios::trunc : std::ios::app));
    out << CMXEncoding::ToCp949(text);
}

// What the arguments mean depends on the code. For an entity count, nFirst and nSecond are the
// source's and the output's numbers; for vertex, text and position errors nFirst is the source
// entity's number. For codes about files, `layer` carries the file name.
void CMXMultiConvert::WriteCheckError(int nCode, const std::string& layer, int nFirst, int nSecond,
                                      const std::string& detail)
{
    const std::string number = "\r\n" + std::to_string(m_nErrorCounter) + ". ";
    std::string line;
    switch (nCode) {
    case MX_CHECK_LAYER_MISSING:
        line = number + "[해당 레이어 존재하지 않음] [레이어:" + layer + "]";
        break;
    case MX_CHECK_ENTITY_COUNT:
        line = number + "[레이어 객체 갯수 오류] [레이어:" + layer + "] [원본:" + std::to_string(nFirst) +
               "] [대상:" + std::to_string(nSecond) + "]";
        break;
    case MX_CHECK_VERTEX_COUNT:
        line = number + "[객체 정점 갯수 오류] [레이어:" + layer + "] [원본 ID:" + std::to_string(nFirst) + "]";
        break;
    case MX_CHECK_TEXT_DETAIL:
        line = number + "[정점 세부 정보 오류] [레이어:" + layer + "] [원본 ID:" + std::to_string(nFirst) + "]";
        break;
    case MX_CHECK_POSITION:
        line = number + "[정점 위치 정보 오류] [레이어:" + layer + "] [원본 ID:" + std::to_string(nFirst) + "]";
        break;
    case MX_CHECK_SOURCE_READ_IN_PART:
        line = number + "[원본 파일을 일부만 읽어 변환하지 않음] [파일:" + layer + "] [읽지 못한 내용:" + detail + "]";
        break;
    case MX_CHECK_VALUE_NOT_HELD:
        line = number + "[값이나 필드 이름을 그대로 담지 못함] [파일:" + layer + "] [" + detail + "]";
        break;
    // Takes MX_CHECK_OUTPUT_UNREADABLE, the code used for a target that could not be written or
    // read back.
    default:
        line = number + "[대상 파일을 쓰거나 읽을 수 없음] [파일:" + layer + "]";
        break;
    }
    AppendErrorLog(line);
    // The flag is how a finding deep in the comparison reaches the result of VerifyConversion; the
    // compare methods do not return it.
    m_nErrorFlag = 1;
    ++m_nErrorCounter;
}

// ---- Verification ----

std::string CMXMultiConvert::StripGeometrySuffix(const std::string& name)
{
    // "A_B_Line" gives "A_B", since only the part after the last '_' is tested, without regard to
    // case. "ROAD_X" gives an empty string, which the caller takes as no suffix and uses the full
    // name.
    const std::size_t underscore = name.rfind('_');
    const std::string suffix = LowerAscii(underscore == std::string::npos ? name : name.substr(underscore + 1));
    for (const char* kind : {"point", "line", "polygon", "insert", "text", "circle", "ellipse", "arc"})
        if (suffix == kind)
            return underscore == std::string::npos ? std::string() : name.substr(0, underscore);
    return std::string();
}

// Reads the output back into fresh data sets and checks each source layer against it. Shapefiles
// come back as a set of files, a DXF through its importer, and the other kinds as a ZRM map. The
// checks report through the log, and the result is drawn from m_nErrorFlag.
int CMXMultiConvert::VerifyConversion(int nKind, CMXVectorEngine& source, CMXDBEngine*, const std::string& target)
{
    // Cleared so that only what this conversion brings up decides its result; the entry numbers go
    // on.
    m_nErrorFlag = 0;
    // HeldEntities, HeldLayerName and CompareEntity read this to expect what a DXF can hold, so it
    // must be set before the checks.
    m_bVerifyingDxf = nKind == MX_CONVERT_EXPORT_DXF;
    Step(NameOf(target) + " 파일을 원본과 비교하고 있습니다.");
    if (nKind == MX_CONVERT_EXPORT_SHP)
        AppendErrorLog("\r\n# Convert File [" + NameOf(source.m_pszFilePath) + "] to [" + NameOf(target) + "\\*.shp]");
    else
        AppendErrorLog("\r\n# Convert File [" + NameOf(source.m_pszFilePath) + "] to [" + NameOf(target) + "]");

    const auto eachSourceLayer = [&source](const auto& check) {
        for (CMXUserLayer* group : source.m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                check(*layer);
    };
    bool bReadBack = false;
    if (nKind == MX_CONVERT_EXPORT_SHP) {
        // Only the files this conversion wrote are read back: the folder may hold the
        // source's own shapefiles or others', which are no part of the output.
        std::vector<std::string> written;
        for (const std::string& file : MXShapefilesInFolder(target)) {
            const std::string name = std::filesystem::path(file).stem().string();
            // The expected name is in lower case: a group "Road", if SafeFileName leaves it as it
            // is, gives "road_line" for its lines. The file counts when it matches one group and
            // kind.
            bool bOurs = false;
            for (CMXUserLayer* group : source.m_mxUserLayerList)
                for (const char* kind :
                     {"_point", "_line", "_polygon", "_insert", "_text", "_circle", "_ellipse", "_arc"})
                    bOurs = bOurs || name == LowerAscii(CMXShape::SafeFileName(group->m_pszName) + kind);
            if (bOurs)
                written.push_back(file);
        }
        CMXMapFileSet shapes;
        CMXDBEngineArray engines;
        for (const std::string& file : written) {
            auto* dataSet = new CMXVectorEngine();
            dataSet->m_pszFilePath = file;
            shapes.Add(dataSet);
            auto* engine = new CMXDBEngine();
            engine->m_nKind = MX_DBKIND_DBASE;
            engine->m_strDriver = MX_DRIVER_DBASE;
            // The last three characters are the extension: "road_line.shp" gives "road_line.dbf".
            engine->m_strPath = file.substr(0, file.size() - 3) + "dbf";
            engine->m_nDataSetId = dataSet->m_nDataSetId;
            dataSet->ConnectDatabase(engine, false);
            engines.Add(engine);
            CMXShape reader;
            reader.m_pVectorEngine = dataSet;
            reader.m_pDBEngine = engine;
            reader.Import(file);
        }
        // A missing file leaves its layer unfound in the checks that follow, so the set as a whole
        // counts as read back.
        bReadBack = true;
        eachSourceLayer([&](CMXSystemLayer& layer) { CheckSystemLayerInShapeSet(layer, shapes); });
        // Other GIS pair the n-th .dbf record with the n-th shape: a set whose .dbf is
        // missing or holds another number of records is no conversion.
        for (const std::string& file : written) {
            int nShapes = 0;
            if (SHPHandle hSHP = SHPOpen(file.c_str(), "rb")) {
                SHPGetInfo(hSHP, &nShapes, nullptr, nullptr, nullptr);
                SHPClose(hSHP);
            }
            const std::string dbfPath = file.substr(0, file.size() - 3) + "dbf";
            DBFHandle hDBF = DBFOpen(dbfPath.c_str(), "rb");
            // -1 for a missing .dbf differs even from a shapefile with 0 shapes, so its absence is
            // reported in that case too.
            const int nRows = hDBF ? DBFGetRecordCount(hDBF) : -1;
            if (hDBF)
                DBFClose(hDBF);
            if (nRows != nShapes)
                WriteCheckError(MX_CHECK_ENTITY_COUNT, NameOf(dbfPath), nShapes, nRows);
        }
        // The array does not free its engines here, so each is closed and deleted by hand once the
        // checks are over.
        for (int i = 0; i < engines.GetSize(); ++i) {
            engines.GetAt(i)->Close();
            delete engines.GetAt(i);
        }
    } else {
        CMXVectorEngine output;
        // ImportZrm is given no path of its own, so the file to read has to be set on the data set
        // first.
        output.m_pszFilePath = target;
        if (nKind == MX_CONVERT_EXPORT_DXF)
            bReadBack = MXImportDxf(output, target, std::string()) == MX_RESULT_SUCCESS;
        else
            bReadBack = output.ImportZrm(nullptr) == MX_RESULT_SUCCESS;
        if (bReadBack)
            eachSourceLayer([&](CMXSystemLayer& layer) { CheckSystemLayer(layer, output); });
    }
    // An output that cannot be read back is no conversion (a read-back that Cancel
    // stopped says nothing of the output).
    if (!bReadBack && !IsStopped())
        WriteCheckError(MX_CHECK_OUTPUT_UNREADABLE, target, 0, 0);
    // A cancel also gives failure, without an entry for it; ReportVerification asks IsStopped to
    // tell the two apart.
    return m_nErrorFlag || IsStopped() ? MX_RESULT_FAILURE : MX_RESULT_SUCCESS;
}

// Lists what the output should hold for a layer. Outside a DXF check these are the layer's own
// entities; in one, each polygon is replaced by a line per ring, so three rings of which one is
// empty give two lines. `rings` owns those lines and must live as long as the returned pointers
// are used.
std::vector<CMXEntity*> CMXMultiConvert::HeldEntities(CMXSystemLayer& layer,
                                                      std::vector<std::unique_ptr<CMXEntity>>& rings) const
{
    std::vector<CMXEntity*> held;
    for (CMXEntity* entity : layer.m_mxEntityList) {
        if (!m_bVerifyingDxf || entity->GetType() != MX_ENTITY_POLYGON) {
            held.push_back(entity);
            continue;
        }
        // The writer leaves out a ring without vertices, as it does a line.
        const auto& polygon = static_cast<const CMXPolygon&>(*entity);
        for (const auto& ring : polygon.m_ringList) {
            if (!ring || ring->m_nCount <= 0)
                continue;
            auto line = std::make_unique<CMXLine>();
            for (int i = 0; i < ring->m_nCount; ++i)
                line->m_mxVertices.AddVertex(ring->m_arrVertex[i]);
            // CompareLayerEntities pairs by rectangle, so the new line needs its own.
            line->UpdateMBR();
            // The line carries the polygon's number, so that an error entry names an entity found
            // in the source.
            line->m_nId = entity->m_nId;
            // The pointer is taken before the move and stays valid, since only the ownership moves
            // and not the line.
            held.push_back(line.get());
            rings.push_back(std::move(line));
        }
    }
    return held;
}

std::string CMXMultiConvert::HeldLayerName(const CMXSystemLayer& layer) const
{
    // A DXF layer name is one token: the writer puts '_' for its blanks.
    return m_bVerifyingDxf ? CMXEncoding::FromCp949(MXDxfName(layer.m_pszName)) : std::string(layer.m_pszName);
}

// Names match without regard to ASCII case. When no layer matches, nOutput stays 0, so a missing
// layer with 5 entities brings two entries, the count 5 against 0 and the missing layer; an empty
// one brings only the latter.
int CMXMultiConvert::CheckSystemLayer(CMXSystemLayer& layer, CMXVectorEngine& output)
{
    std::vector<std::unique_ptr<CMXEntity>> rings;
    const int nCount = static_cast<int>(HeldEntities(layer, rings).size());
    const std::string name = HeldLayerName(layer);
    bool bFound = false;
    int nOutput = 0;
    for (CMXUserLayer* group : output.m_mxUserLayerList)
        for (CMXSystemLayer* candidate : group->m_mxSystemLayerList)
            if (EqualNoCase(candidate->m_pszName, name)) {
                bFound = true;
                nOutput = CompareLayerEntities(layer, *candidate);
            }
    if (nCount != nOutput)
        WriteCheckError(MX_CHECK_ENTITY_COUNT, layer.m_pszName, nCount, nOutput);
    if (!bFound)
        WriteCheckError(MX_CHECK_LAYER_MISSING, layer.m_pszName, 0, 0);
    return 1;
}

// One source layer may be spread over several files by geometry, so their counts are added: 3 from
// "ROAD_point" and 5 from "ROAD_line" match a layer ROAD of 8.
int CMXMultiConvert::CheckSystemLayerInShapeSet(CMXSystemLayer& layer, CMXMapFileSet& shapes)
{
    const int nCount = layer.m_mxEntityList.GetCount();
    bool bFound = false;
    int nOutput = 0;
    for (CMXVectorEngine* dataSet : shapes.m_dataSets)
        for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
            for (CMXSystemLayer* candidate : group->m_mxSystemLayerList) {
                // A layer whose name has no geometry suffix is compared under its full name.
                std::string name = StripGeometrySuffix(candidate->m_pszName);
                if (name.empty())
                    name = candidate->m_pszName;
                if (EqualNoCase(name, layer.m_pszName)) {
                    bFound = true;
                    // The whole source layer is compared with a file that may hold only part of
                    // it; the counts then differ and entities pair by rectangle.
                    nOutput += CompareLayerEntities(layer, *candidate);
                }
            }
    if (nCount != nOutput)
        WriteCheckError(MX_CHECK_ENTITY_COUNT, layer.m_pszName, nCount, nOutput);
    if (!bFound)
        WriteCheckError(MX_CHECK_LAYER_MISSING, layer.m_pszName, 0, 0);
    return 1;
}

// Returns the output's entity count in each case, for the caller to compare; differences between
// entities go to the log alone. Below level 2 the count is all that is looked at.
int CMXMultiConvert::CompareLayerEntities(CMXSystemLayer& layer, CMXSystemLayer& outputLayer)
{
    const int nOutput = outputLayer.m_mxEntityList.GetCount();
    if (m_nLevel < 2)
        return nOutput;
    std::vector<std::unique_ptr<CMXEntity>> rings;
    const std::vector<CMXEntity*> held = HeldEntities(layer, rings);
    const int nCount = static_cast<int>(held.size());
    if (nCount == nOutput) {
        // Entities pair by position, unless the output holds them in another order (a
        // reader puts the further parts of a multi-part record after every record): an
        // entity whose place holds another rectangle pairs with the unpaired entity of
        // its own rectangle, and only without one with what is left.
        const auto sameBox = [&](int i, int j) {
            return held[static_cast<std::size_t>(i)]->m_mxMBR.GetRelation(
                       outputLayer.m_mxEntityList.GetAt(j)->m_mxMBR) == MX_MBR_EQUAL;
        };
        // partner[i] is the output index paired with source entity i, -1 while it has none. Both
        // arrays change through `pair` only, so no output entity is used twice.
        std::vector<int> partner(static_cast<std::size_t>(nCount), -1);
        std::vector<bool> taken(static_cast<std::size_t>(nOutput), false);
        const auto pair = [&](int i, int j) {
            partner[static_cast<std::size_t>(i)] = j;
            taken[static_cast<std::size_t>(j)] = true;
        };
        // First pass: entities whose own place holds the same rectangle. With sources A, B, C
        // against outputs A, C, B only index 0 is settled here. Doing this first keeps later
        // passes from taking a partner that fits in place.
        for (int i = 0; i < nCount; ++i)
            if (sameBox(i, i))
                pair(i, i);
        // Second pass: the first free output with an equal rectangle. In the example B at 1 goes
        // to 2 and C at 2 goes to 1.
        for (int i = 0; i < nCount; ++i)
            for (int j = 0; j < nOutput && partner[static_cast<std::size_t>(i)] < 0; ++j)
                if (!taken[static_cast<std::size_t>(j)] && sameBox(i, j))
                    pair(i, j);
        // Third pass: whatever is left takes the next free output from its own place on, wrapping
        // round; for i = 3 of 4 the order is 3, 0, 1, 2. Since both counts are equal, no entity
        // stays at -1, which the GetAt below relies on.
        for (int i = 0; i < nCount; ++i)
            for (int j = 0; j < nOutput && partner[static_cast<std::size_t>(i)] < 0; ++j)
                if (!taken[static_cast<std::size_t>((i + j) % nOutput)])
                    pair(i, (i + j) % nOutput);
        for (int i = 0; i < nCount; ++i)
            CompareEntity(*held[static_cast<std::size_t>(i)],
                          *outputLayer.m_mxEntityList.GetAt(partner[static_cast<std::size_t>(i)]), layer.m_pszName);
        return nOutput;
    }
    // Counts differ: entities are paired by equal bounding rectangles.
    for (CMXEntity* entity : held)
        for (CMXEntity* candidate : outputLayer.m_mxEntityList)
            if (entity->m_mxMBR.GetRelation(candidate->m_mxMBR) == MX_MBR_EQUAL)
                CompareEntity(*entity, *candidate, layer.m_pszName);
    return nOutput;
}

// The source entity's type chooses the checks, and the output may be of another type. The result
// is 1 whatever is found; differences are told through WriteCheckError. Types without a case are
// not compared in detail.
int CMXMultiConvert::CompareEntity(CMXEntity& entity, CMXEntity& outputEntity, const std::string& layer)
{
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
        // An output that is no line counts as -1, so a line of 4 vertices that came back as a
        // point is reported as 4 against -1.
        if (VertexCount(entity) != VertexCount(outputEntity))
            WriteCheckError(MX_CHECK_VERTEX_COUNT, layer, entity.m_nId, 0);
        break;
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        if (outputEntity.GetType() == MX_ENTITY_LINE) {
            // A single line can stand for a polygon only if that has exactly one ring, with as
            // many vertices. The size is tested first, so that ring 0 is read only when it exists.
            if (polygon.m_ringList.size() != 1 || polygon.m_ringList[0]->m_nCount != VertexCount(outputEntity))
                WriteCheckError(MX_CHECK_VERTEX_COUNT, layer, entity.m_nId, 0);
        } else if (outputEntity.GetType() == MX_ENTITY_POLYGON) {
            const auto& output = static_cast<const CMXPolygon&>(outputEntity);
            // The loop below uses one index for both lists, so unequal ring counts must be
            // reported and left here, or it could run past the shorter one.
            if (polygon.m_ringList.size() != output.m_ringList.size()) {
                WriteCheckError(MX_CHECK_VERTEX_COUNT, layer, entity.m_nId, 0);
                break;
            }
            // Each ring that differs brings an entry of its own, under the same entity number.
            for (std::size_t i = 0; i < polygon.m_ringList.size(); ++i)
                if (polygon.m_ringList[i]->m_nCount != output.m_ringList[i]->m_nCount)
                    WriteCheckError(MX_CHECK_VERTEX_COUNT, layer, entity.m_nId, 0);
        }
        break;
    }
    case MX_ENTITY_TEXT: {
        // Texts are compared from level 3 on; below that only their number is checked.
        if (m_nLevel < 3)
            break;
        const auto& text = static_cast<const CMXText&>(entity);
        // Taken before the type test, because a text that came back as a point has no style or
        // wording to compare but still has a place.
        const CMXVertex* position = PositionOf(outputEntity);
        if (outputEntity.GetType() == MX_ENTITY_TEXT) {
            const auto& output = static_cast<const CMXText&>(outputEntity);
            // The styles are compared only when both texts have one and they are not the same
            // object; a missing style is no finding.
            const CMXTextStyle* a = text.m_pTextStyle;
            const CMXTextStyle* b = output.m_pTextStyle;
            // A DXF text holds its style's height alone: the writer gives it no font,
            // width or flags of the style.
            if (a && b && a != b &&
                (m_bVerifyingDxf
                     ? a->m_dHeight != b->m_dHeight
                     : a->m_byFlag != b->m_byFlag || a->m_dWidth != b->m_dWidth || a->m_dHeight != b->m_dHeight ||
                           !EqualNoCase(a->m_pszFontName, b->m_pszFontName)))
                WriteCheckError(MX_CHECK_TEXT_DETAIL, layer, entity.m_nId, 0);
            // The wording is compared without regard to ASCII case, so "Main St" and "MAIN ST"
            // agree.
            if (!EqualNoCase(text.m_pszText, output.m_pszText))
                WriteCheckError(MX_CHECK_TEXT_DETAIL, layer, entity.m_nId, 0);
        }
        if (position && !(*position == text.m_vtInsertion))
            WriteCheckError(MX_CHECK_POSITION, layer, entity.m_nId, 0);
        break;
    }
    default:
        break;
    }
    return 1;
}
