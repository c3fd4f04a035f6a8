#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"

#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "FileIO/ZRM/Translator/ZrmTextReader.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/HeapSettings.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCancel.h"
#include "Platform/MXPathUtil.h"
#include "Vector/Data/MXCoordinateRule.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int GRAPHIC = ZRM_TEXT_GRAPHIC;
constexpr int ATTRIBUTE = ZRM_TEXT_ATTRIBUTE;

// A number of the file as a whole number, cut toward zero; one beyond what an int holds
// is held at the limit, and one that is not a number gives 0.
int WholeNumber(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
// The progress range is 16 bits wide.
constexpr std::int32_t PROGRESS_LIMIT = 32768;
constexpr char CONTOUR_LAYER[] = "F001";
constexpr char CODE_TRIMMED_LAYER[] = "H004";
constexpr char CONTOUR_FIELD[] = "등고수치";
constexpr char DEFAULT_FONT[] = "굴림";
// The most the table thread takes at its start (address space; pages come when used).
constexpr std::size_t TABLE_THREAD_HEAP = std::size_t{24} << 20;
// Below this a table file is read before a reserved heap would pay for itself.
constexpr std::uintmax_t SMALLEST_RESERVING_TABLE_FILE = std::uintmax_t{1} << 20;

// The path without its last four characters (the dot and a three-letter extension).
std::string BaseName(const std::string& path)
{
    return path.size() > 4 ? path.substr(0, path.size() - 4) : std::string();
}

std::size_t VertexBytes(const CZrmSpatialLayer& layer)
{
    return layer.GetDimension() == 3 ? 24 : 16;
}

CMXVertex VertexOf(const ZrmGeometry& block, std::size_t part, std::int32_t index, bool b3D)
{
    if (b3D) {
        const ZrmVertex3D v = ZrmPartVertex3D(block, part, index);
        return CMXVertex(v.x, v.y, v.z);
    }
    const ZrmVertex2D v = ZrmPartVertex2D(block, part, index);
    return CMXVertex(v.x, v.y, 0.0);
}

// The `count` vertices of the part at `part` into `out`. In a well-formed block the part
// lies within the bytes, and they are read straight from them; otherwise each vertex
// is read as VertexOf reads it (0 past the end).
void ReadPartVertices(const ZrmGeometry& block, std::size_t part, std::int32_t count, bool b3D, CMXVertex* out)
{
    const std::size_t vertexBytes = b3D ? 24 : 16;
    const std::size_t size = block.Size();
    if (count <= 0)
        return;
    if (part + 4 > size || static_cast<std::size_t>(count) > (size - part - 4) / vertexBytes) {
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = VertexOf(block, part, i, b3D);
        return;
    }
    const std::uint8_t* bytes = block.Data() + part + 4;
    for (std::int32_t i = 0; i < count; ++i, bytes += vertexBytes)
        out[i] = CMXVertex(ZrmBytes::GetDouble(bytes), ZrmBytes::GetDouble(bytes + 8),
                           b3D ? ZrmBytes::GetDouble(bytes + 16) : 0.0);
}

// The number a text begins with, when it begins with one that may stand as a coordinate
// ("nan", "inf" and huge values may not).
bool LeadingNumber(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    return end != begin && MXIsUsableCoordinate(value);
}

std::uint8_t AlignmentFromCode(std::int16_t code)
{
    static constexpr std::uint8_t HORIZONTAL[] = {MX_TEXT_ALIGN_LEFT, MX_TEXT_ALIGN_H_CENTER, MX_TEXT_ALIGN_RIGHT};
    const int c = std::max<int>(code, 0);
    const int row = c / 3;
    const std::uint8_t vertical =
        row == 0 ? MX_TEXT_ALIGN_TOP : (row == 1 ? MX_TEXT_ALIGN_V_CENTER : MX_TEXT_ALIGN_BOTTOM);
    return static_cast<std::uint8_t>(HORIZONTAL[c % 3] | vertical);
}

std::int64_t RecordCount(CZrmSpatialFile& spatial)
{
    std::int64_t count = 0;
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i)
        count += spatial.GetLayer(i)->GetRecordCount();
    return count;
}

} // namespace

// The ids of the converted records, sorted and counted once all are read.
struct CMXImportExportZRM::ReadState
{
    std::vector<std::int32_t> ids;

    std::int64_t CountDuplicates()
    {
        std::sort(ids.begin(), ids.end());
        std::int64_t nDuplicates = 0;
        for (std::size_t i = 1; i < ids.size(); ++i)
            nDuplicates += ids[i] == ids[i - 1];
        return nDuplicates;
    }
};

int CMXImportExportZRM::GetLineTypeCode(const std::string& name)
{
    static constexpr const char* NAMES[] = {"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT"};
    for (int i = 0; i < 5; ++i)
        if (MXSameTextIgnoringCase(name, NAMES[i]))
            return i;
    return 0;
}

std::size_t CMXImportExportZRM::TableThreadHeap(std::uintmax_t nTableFileBytes)
{
    if (nTableFileBytes < SMALLEST_RESERVING_TABLE_FILE)
        return 0;
    return static_cast<std::size_t>(std::min<std::uintmax_t>(nTableFileBytes * 2, TABLE_THREAD_HEAP));
}

namespace {

// The attribute tables of the .zra beside the base into `attributes` (empty on entry),
// as far as they can be read; a missing .zra reads as none. The report says what was
// left out.
void ReadAttributeTables(const std::string& base, CZrmAttributeFile& attributes,
                         const std::function<bool(const std::string&)>& keep, MXReadReport& report)
{
    CZrmTextFile file;
    file.Open(base, ZRM_TEXT_READ, true);
    if (CZrmTextStream* stream = file.GetAttributeStream())
        stream->StopWhen([] { return MXCancelRequested(); });
    ZrmReadAttributeTablesInPart(file, attributes, keep, report);
}

// The bar follows the bytes of the map file read so far, as a percentage.
class ReadingProgress
{
public:
    ReadingProgress(const CZrmTextStream& stream, std::uintmax_t nBytes) : m_stream(stream), m_nBytes(nBytes)
    {
        if (m_nBytes == 0)
            return;
        IMXFrameServices& frame = MXFrameServices();
        frame.SetProgressRange(0, 100);
        frame.SetProgressPos(0);
    }
    ~ReadingProgress()
    {
        if (m_nBytes != 0)
            MXFrameServices().SetProgressPos(0);
    }
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;
    void Update()
    {
        if (m_nBytes == 0)
            return;
        const auto nRead = static_cast<std::uintmax_t>(std::max<std::int64_t>(m_stream.ReadOffset(), 0));
        const int nPercent = static_cast<int>(std::min<std::uintmax_t>(nRead * 100 / m_nBytes, 100));
        if (nPercent != m_nPercent)
            MXFrameServices().SetProgressPos(m_nPercent = nPercent);
    }

private:
    const CZrmTextStream& m_stream;
    std::uintmax_t m_nBytes;
    int m_nPercent = 0;
};

// What a save over the map would lose of its attribute file read in part.
std::string AttributesLeftOut(const std::string& path, const MXReadReport& report)
{
    return "속성 파일 " + path + "의 " + report.LeftOut("행");
}

} // namespace

bool CMXImportExportZRM::ParseTextMap(const std::string& path, CZrmSpatialFile& spatial, CZrmAttributeFile* attributes,
                                      const std::function<bool(const std::string&)>& keep,
                                      MXReadReport* attributeReport)
{
    CZrmTextFile file;
    if (!file.Open(BaseName(path), ZRM_TEXT_READ, false) || !file.GetGraphicStream() ||
        !file.GetGraphicStream()->IsOpen()) {
        file.Close();
        return false;
    }
    if (attributes)
        attributes->Clear();
    // Cancel ends the reading before its next part; a map read only up to there is no map.
    std::error_code sizeError;
    ReadingProgress progress(*file.GetGraphicStream(), std::filesystem::file_size(path, sizeError));
    file.GetGraphicStream()->StopWhen([&progress] {
        progress.Update();
        return MXCancelRequested();
    });

    // The two files are independent: the tables are read on a thread of their own while
    // this one reads the layers. That thread's command-window lines are kept and shown
    // after the layers' own, in the order of a read of one file after the other.
    MXReadReport tableReport;
    CMXDeferredCommandMessages tableMessages;
    std::jthread tableReader;
    if (attributes) {
        std::error_code error;
        const std::uintmax_t nTableBytes =
            std::filesystem::file_size(MXFindCompanion(BaseName(path) + ".zra", "zra"), error);
        const std::size_t nHeap = error ? 0 : TableThreadHeap(nTableBytes);
        tableReader = std::jthread([&, nHeap, cancel = MXCurrentCancelCheck()] {
            // Room for the tables' records, taken at once.
            if (nHeap > 0)
                MXReserveThreadHeap(nHeap);
            const CMXThreadFrameServicesScope deferred(tableMessages);
            const CMXCancelScope cancelScope(cancel);
            ReadAttributeTables(BaseName(path), *attributes, keep, tableReport);
        });
    }
    const auto fail = [&] {
        if (tableReader.joinable())
            tableReader.join();
        spatial.Clear();
        if (attributes)
            attributes->Clear();
        file.Close();
        return false;
    };

    // Damage ends the reading where it is met; what was read before it is kept.
    CMXReadReportScope scope;
    MXReadReport& report = scope.Report();
    std::int64_t nRecords = 0;
    while (!file.GetGraphicStream()->HasReachedEnd()) {
        std::int32_t id = 0;
        std::string name;
        if (!ZrmReadLayerHeader(file, id, name, GRAPHIC)) {
            // Blanks after the last layer end the file; anything else is damage.
            if (!file.GetToken().empty())
                report.NoteStopped(file.CurrentLine(GRAPHIC),
                                   "레이어의 시작(<LAYER_START>)이 올바르지 않습니다 ('" +
                                       CMXEncoding::FromCp949(std::string(file.GetToken())) + "')." +
                                       (name.empty() ? std::string() : " 레이어 " + name + "부터 읽지 못했습니다."));
            break;
        }
        CZrmSpatialLayer* layer = spatial.AddLayer(name, id);
        if (!layer)
            return fail();
        // Where the damage stands, when the reader could say.
        const auto stop = [&](const std::string& why) {
            const std::int64_t nLine = ZrmReadProblemLine() > 0 ? ZrmReadProblemLine() : file.CurrentLine(GRAPHIC);
            report.NoteStopped(nLine, "레이어 " + name + ": " + why);
        };
        if (!ZrmReadHeader(file, layer, nullptr)) {
            stop("헤더가 손상되었습니다 (" + ZrmReadProblem() + ")");
            spatial.RemoveLayerAt(spatial.GetLayerCount() - 1);
            break;
        }
        ZrmLayerTotals totals;
        // A damaged block ends the reading there: the layer keeps the records read before
        // it, and nothing of what follows is taken for this layer's or another's.
        const bool bData = ZrmReadData(file, layer, nullptr, &totals);
        nRecords += layer->GetRecordCount();
        if (layer->GetRecordCount() > 0 && (!keep || keep(layer->GetName()))) {
            layer->SetTotals(totals);
        } else {
            spatial.RemoveLayerAt(spatial.GetLayerCount() - 1);
        }
        if (!bData) {
            stop(ZrmReadProblem());
            break;
        }
        if (!file.ReadToken(GRAPHIC)) {
            stop("레이어가 끝나기(<LAYER_END>) 전에 파일이 끝났습니다.");
            break;
        }
        if (!MXSameTextIgnoringCase(std::string(file.GetToken()), "<LAYER_END>")) {
            stop("레이어의 끝(<LAYER_END>) 자리에 '" + CMXEncoding::FromCp949(std::string(file.GetToken())) +
                 "'이(가) 있습니다.");
            break;
        }
    }
    report.NoteRead(nRecords);
    // A damaged file of which no record could be read is not a map.
    if (file.GetGraphicStream()->WasStopped() || (report.IsDamaged() && nRecords == 0))
        return fail();
    file.Close();

    if (tableReader.joinable())
        tableReader.join();
    if (MXCancelRequested())
        return fail();
    tableMessages.Replay();
    // Only a caller that says so takes the tables of a damaged attribute file in part.
    if (tableReport.IsDamaged() && !attributeReport)
        return fail();
    if (attributeReport)
        *attributeReport = tableReport;
    return true;
}

bool CMXImportExportZRM::ReadZrm(const std::string& path)
{
    if (!m_pVectorEngine)
        return false;
    CZrmSpatialFile spatial;
    MXReadReport attributeReport;
    // What the reading of the map notes, to tell a map read whole.
    CMXReadReportScope readScope;
    if (!ParseTextMap(path, spatial, m_pDBEngine ? &m_pDBEngine->m_zraFile : nullptr, nullptr, &attributeReport))
        return false;
    // The engine was bound to an attribute file that exists and works on the tables read
    // from it. A damaged one was read in part, as a damaged map file is: what it holds
    // beyond the damage would be lost by a save over the map, which therefore asks first.
    // One of which no row could be read is no store: the map goes on without attributes,
    // and its saves leave that file as it is.
    if (m_pDBEngine) {
        const std::string zraPath = MXFindCompanion(BaseName(path) + ".zra", "zra");
        if (!attributeReport.IsDamaged()) {
            m_pDBEngine->NoteTablesRead(std::string());
        } else if (m_pDBEngine->m_zraFile.GetTableCount() == 0) {
            m_pDBEngine->m_zraFile.Clear();
            m_pDBEngine->NoteTablesRead(ZrmDescribeAttributeDamage(zraPath, attributeReport));
        } else {
            m_pDBEngine->NoteTablesRead(std::string());
            NoteAttributesReadInPart(path, zraPath, attributeReport);
        }
    }
    const bool bUseImportTable = !MXAppSettings().ZRMTablePath.empty() && m_pDBEngine != nullptr;
    // The file is named whole, with its extension: a map and its attribute file share a name.
    MXFrameServices().SetStatusText(path + " 파일을 읽어옵니다.");
    const bool bConverted = ConvertLayers(spatial, bUseImportTable, true);
    spatial.Clear();
    MXFrameServices().SetProgressPos(0);
    MXFrameServices().SetStatusText(std::string());
    // Files read whole hold what the data set now holds: an unedited save leaves them be.
    if (bConverted && !readScope.Report().IsDamaged())
        NoteFilesHoldMap(path, m_pDBEngine && m_pDBEngine->IsOpen() && !attributeReport.IsDamaged());
    return bConverted;
}

void CMXImportExportZRM::NoteAttributesReadInPart(const std::string& path, const std::string& zraPath,
                                                  const MXReadReport& report)
{
    std::string& leftOut = m_pVectorEngine->m_filesReadInPart[path];
    leftOut += (leftOut.empty() ? "" : ", ") + AttributesLeftOut(zraPath, report);
    m_pDBEngine->NoteTablesReadInPart(zraPath + " 파일의 일부만 읽었습니다.\n" + report.Summary());
}

bool CMXImportExportZRM::ReadZrmGraphics(const std::string& path)
{
    if (!m_pVectorEngine)
        return false;
    // The attribute engine's tables are only read, for placement and contour heights.
    CZrmSpatialFile spatial;
    if (!ParseTextMap(path, spatial, nullptr, nullptr))
        return false;
    const bool bConverted =
        ConvertLayers(spatial, !MXAppSettings().ZRMTablePath.empty() && m_pDBEngine != nullptr, false);
    spatial.Clear();
    return bConverted;
}

bool CMXImportExportZRM::ReadZrmSelectedLayers(const std::string& path, bool bCreateTables,
                                               const std::vector<std::string>& layerOptions)
{
    if (!m_pVectorEngine)
        return false;
    std::vector<std::string> selected;
    for (const std::string& option : layerOptions) {
        const std::size_t first = option.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            continue;
        const std::string trimmed = option.substr(first, option.find_last_not_of(" \t\r\n") + 1 - first);
        const std::size_t semicolon = trimmed.find_last_of(';');
        if (semicolon != std::string::npos && std::toupper(static_cast<unsigned char>(trimmed.back())) == 'U')
            selected.push_back(trimmed.substr(0, semicolon));
    }
    const auto isSelected = [&selected](const std::string& name) {
        return std::any_of(selected.begin(), selected.end(),
                           [&name](const std::string& s) { return MXSameTextIgnoringCase(s, name); });
    };
    // The tables go to a file of the bridge's own; the engine's tables stay as they are.
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    if (!ParseTextMap(path, spatial, &attributes, isSelected))
        return false;
    if (bCreateTables && m_pDBEngine)
        CopyTablesIntoDatabase(attributes);
    const bool bConverted =
        ConvertLayers(spatial, !MXAppSettings().ZRMTablePath.empty() && m_pDBEngine != nullptr, false);
    spatial.Clear();
    attributes.Clear();
    return bConverted;
}

bool CMXImportExportZRM::ReadZrmCopyAttributes(const std::string& path)
{
    if (!m_pVectorEngine || !m_pDBEngine)
        return false;
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    if (!ParseTextMap(path, spatial, &attributes, nullptr))
        return false;
    if (!ConvertLayers(spatial, false, false))
        return false;
    spatial.Clear();
    CopyTablesIntoDatabase(attributes);
    attributes.Clear();
    return true;
}

bool CMXImportExportZRM::ReadZrb(const std::string& path)
{
    if (!m_pVectorEngine)
        return false;
    CZrmSpatialFile spatial;
    spatial.SetMode(ZRM_MODE_READ);
    // A map cut or damaged part way is read up to there, as a damaged text map is: what
    // was read whole before the place is kept, and the place and why are noted, so the
    // map is marked read in part and never written over without asking. A file left
    // without any record is refused, with that place named.
    CMXReadReportScope scope;
    MXReadReport& report = scope.Report();
    report.SetUnit(MXReadReport::Unit::Record);
    const auto refuse = [&] {
        spatial.Clear();
        return false;
    };
    if (spatial.Open(path) != ZrmResult::Done)
        return refuse();
    if (const ZrmResult header = spatial.ReadHeader(); header != ZrmResult::Done) {
        // A wrong magic, version or byte order has shown its own message.
        if (header == ZrmResult::Short)
            report.NoteStopped(1, "파일 머리부(" + std::to_string(ZRM_FILE_HEADER_SIZE) +
                                      "바이트)가 다 없습니다 (파일 " + std::to_string(spatial.GetStream().Size()) +
                                      "바이트)");
        return refuse();
    }
    if (spatial.ReadAll() != ZrmResult::Done)
        report.NoteStopped(spatial.GetRecordsPassed() + 1, spatial.GetReadProblem());
    if (report.IsDamaged() && RecordCount(spatial) == 0)
        return refuse();
    spatial.CloseStream();

    if (m_pDBEngine) {
        CZrmAttributeFile& attributes = m_pDBEngine->m_zraFile;
        attributes.Clear();
        attributes.SetMode(ZRM_MODE_READ);
        const std::string zrnPath = MXFindCompanion(path, "zrn");
        const bool bExists = std::filesystem::exists(zrnPath);
        if (attributes.Open(zrnPath) != ZrmResult::Done || attributes.ReadHeader() != ZrmResult::Done) {
            attributes.Clear();
            if (bExists)
                m_pDBEngine->NoteTablesRead(zrnPath + ": 속성 파일의 헤더가 손상되었습니다");
        } else if (attributes.ReadAll() != ZrmResult::Done) {
            // The tables before the damaged one are read whole and kept, as a damaged
            // text attribute file's are: the map is read in part, and says so. The
            // damaged table itself is left out.
            const std::string problem = attributes.GetReadProblem();
            while (attributes.GetTableCount() > attributes.GetTablesReadWhole())
                attributes.RemoveTableAt(attributes.GetTableCount() - 1);
            std::int64_t nRead = 0;
            for (std::int32_t i = 0; i < attributes.GetTableCount(); ++i)
                nRead += attributes.GetTable(i)->GetRecordCount();
            MXReadReport report;
            report.SetUnit(MXReadReport::Unit::Record);
            report.NoteRead(nRead);
            report.NoteStopped(nRead + 1, problem);
            if (attributes.GetTableCount() == 0) {
                attributes.Clear();
                m_pDBEngine->NoteTablesRead(zrnPath + ": " + problem);
            } else {
                m_pDBEngine->m_pVectorEngine = m_pVectorEngine;
                NoteAttributesReadInPart(path, zrnPath, report);
            }
        } else {
            m_pDBEngine->m_pVectorEngine = m_pVectorEngine;
            m_pDBEngine->NoteTablesRead(std::string());
        }
        attributes.CloseStream();
    }
    const bool bConverted = ConvertLayers(spatial, false, false);
    spatial.Clear();
    // Files read whole hold what the data set now holds: an unedited save leaves them be.
    if (bConverted && !report.IsDamaged())
        NoteFilesHoldMap(path, m_pDBEngine && m_pDBEngine->IsOpen() && m_pDBEngine->GetOpenProblem().empty());
    return bConverted;
}

bool CMXImportExportZRM::ConvertLayers(CZrmSpatialFile& spatial, bool bUseImportTable, bool bProgress)
{
    IMXFrameServices& frame = MXFrameServices();
    const std::int32_t layerCount = spatial.GetLayerCount();
    const bool bShowProgress = bProgress && layerCount < PROGRESS_LIMIT;
    if (bShowProgress) {
        frame.SetProgressRange(0, layerCount);
        frame.SetProgressPos(0);
        frame.SetProgressStep(1);
    }
    // The import table is loaded once for the whole read: a bad table shows its
    // message once, and every record falls back to placement by layer name.
    if (bUseImportTable) {
        m_ImportTable.RemoveAll();
        if (!ReadImportTable(MXAppSettings().ZRMTablePath))
            bUseImportTable = false;
    }

    const std::uint32_t nNextBefore = m_pVectorEngine->m_nNextEntityId;
    m_nMaxIdRead = -1;
    m_madeSymbols.clear();
    ReadState state;
    std::size_t nRecords = 0;
    for (std::int32_t i = 0; i < layerCount; ++i)
        nRecords += static_cast<std::size_t>(std::max(spatial.GetLayer(i)->GetRecordCount(), 0));
    state.ids.reserve(nRecords);
    for (std::int32_t i = 0; i < layerCount; ++i) {
        if (bShowProgress)
            frame.StepProgress();
        CZrmSpatialLayer& layer = *spatial.GetLayer(i);
        if (layer.GetRecordCount() == 0)
            continue;
        m_pCurUserLayer = FindOrAddUserLayer(layer.GetName());
        if (!m_pCurUserLayer)
            continue;
        const bool bContour = bUseImportTable && layer.GetName() == CONTOUR_LAYER;
        const bool bCodeTrimmed = bUseImportTable && layer.GetName() == CODE_TRIMMED_LAYER;
        m_usedPointRepresents.clear();
        m_nNamelessPoints = 0;
        for (std::int32_t r = 0; r < layer.GetRecordCount(); ++r) {
            if (r % RECORDS_PER_CANCEL_CHECK == 0 && MXCancelRequested())
                return false;
            ZrmSpatialRecord& record = *layer.GetRecord(r);
            // The parsed map is dropped after the conversion: each block goes as soon
            // as its entity is made, so the two are never both whole in memory.
            const auto release = [&record] { record.m_geometry = ZrmGeometry(); };
            if (!PlaceRecord(record, layer, bUseImportTable, bCodeTrimmed)) {
                release();
                continue;
            }
            // Each contour line takes its own height; one without a value keeps its z.
            double z = -1.0;
            if (bContour) {
                std::int16_t nFound = 0;
                const std::string value =
                    m_pDBEngine->GetValueByName(nFound, layer.GetName(), record.m_nId, CONTOUR_FIELD);
                if (!LeadingNumber(value, z))
                    z = -1.0;
            }
            ConvertRecord(record, layer, z, state);
            release();
        }
        // A text map's blocks lie in the layer's store: it goes as a whole, and the
        // next layer's entities take its memory.
        layer.DropGeometry();
        NotePointRepresentsNotKept(layer);
    }
    TellMadeSymbols();
    // Later entities must not take an id that a read record already holds.
    if (m_nMaxIdRead >= 0)
        m_pVectorEngine->m_nNextEntityId =
            std::max<std::uint32_t>(nNextBefore, static_cast<std::uint32_t>(m_nMaxIdRead + 1));
    else
        m_pVectorEngine->m_nNextEntityId = nNextBefore;
    if (const std::int64_t nDuplicates = state.CountDuplicates(); nDuplicates > 0)
        frame.AddCommandMessage(std::to_string(nDuplicates) +
                                    " ZRM records repeat a record id already read; attribute rows of those ids "
                                    "are shared",
                                MX_COMMAND_ERROR);
    return true;
}

void CMXImportExportZRM::ConvertRecord(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer, double dFixedZ,
                                       ReadState& state)
{
    const ZrmGeometry& block = record.m_geometry;
    if (block.IsNull() || !ZrmIsWellFormedGeometry(block.Bytes().data(), block.Size(), VertexBytes(layer)))
        return;
    const std::int16_t kind = block.Kind();
    if (kind != ZRM_KIND_POINT && kind != ZRM_KIND_LINESTRING && kind != ZRM_KIND_MULTILINESTRING &&
        kind != ZRM_KIND_POLYGON && kind != ZRM_KIND_TEXT)
        return;
    state.ids.push_back(record.m_nId);
    switch (kind) {
    case ZRM_KIND_POINT:
        ConvertPoint(record, layer);
        break;
    case ZRM_KIND_LINESTRING:
        // A line string is one part right after the kind code.
        ConvertLine(record, layer, dFixedZ, 2);
        break;
    case ZRM_KIND_MULTILINESTRING: {
        // One line per part, each with the record's id: the parts share its row, and a
        // save writes them as one record again.
        const bool b3D = layer.GetDimension() == 3;
        const std::int32_t partCount = block.Int32At(2);
        std::size_t part = 0;
        for (std::int32_t p = 0; p < partCount; ++p) {
            part = b3D ? ZrmNextPart3D(block, part) : ZrmNextPart2D(block, part);
            ConvertLine(record, layer, dFixedZ, part);
        }
        break;
    }
    case ZRM_KIND_POLYGON:
        ConvertPolygon(record, layer);
        break;
    default:
        ConvertText(record, layer);
        break;
    }
}

CMXUserLayer* CMXImportExportZRM::FindOrAddUserLayer(const std::string& name)
{
    if (CMXUserLayer* found = m_pVectorEngine->FindUserLayerByName(name.c_str()))
        return found;
    auto* layer = new CMXUserLayer;
    layer->SetName(name.c_str());
    layer->SetDescription(name.c_str());
    if (m_pVectorEngine->AddUserLayer(layer) != MX_RESULT_SUCCESS) {
        delete layer;
        return nullptr;
    }
    return layer;
}

namespace {

// A layer draws its polygons filled unless each of its region representations names the
// pattern of outlines only (a layer without polygons keeps the usual fill).
bool DrawsFilled(const CZrmSpatialLayer& layer)
{
    const std::vector<ZrmRegionRepresent>& regions = layer.GetRegionRepresents();
    return regions.empty() || std::any_of(regions.begin(), regions.end(), [](const ZrmRegionRepresent& region) {
               return !MXSameTextIgnoringCase(region.m_strPatternName, MX_ZRM_NO_FILL_PATTERN);
           });
}

} // namespace

CMXSystemLayer* CMXImportExportZRM::FindOrAddSystemLayer(const std::string& name, const std::string& description,
                                                         bool bFill, bool bByLayer)
{
    if (CMXSystemLayer* found = m_pVectorEngine->FindSystemLayerByName(name.c_str()))
        return found;
    auto* layer = new CMXSystemLayer;
    layer->SetName(name.c_str());
    layer->SetDescription(description.c_str());
    layer->m_nUserLayerId = m_pCurUserLayer->m_nLayerId;
    layer->SetFillPolygon(bFill);
    layer->SetByLayer(bByLayer);
    if (m_pVectorEngine->AddSystemLayer(layer) != MX_RESULT_SUCCESS) {
        delete layer;
        return nullptr;
    }
    return layer;
}

bool CMXImportExportZRM::PlaceRecord(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer,
                                     bool bUseImportTable, bool bCodeTrimmed)
{
    CMXSystemLayer* target = nullptr;
    for (std::size_t i = 0; bUseImportTable && i < m_ImportTable.GetCount(); ++i) {
        const CMXZrmImportTableRow& row = *m_ImportTable.GetAt(i);
        if (!row.IsComplete() || !MXSameTextIgnoringCase(row.ZrmLayerName(), layer.GetName()))
            continue;
        std::int16_t nFound = 0;
        std::string value = m_pDBEngine->GetValueByName(nFound, layer.GetName(), record.m_nId, row.FieldName());
        if (bCodeTrimmed && value.size() > 2)
            value = value.substr(value.size() - 2);
        if (value.empty() || value != row.AttributeValue())
            continue;
        target = FindOrAddSystemLayer(row.SystemLayerName(), row.AttributeValue(), row.IsFillOn(), row.IsByLayerOn());
        break;
    }
    if (!target)
        target = FindOrAddSystemLayer(layer.GetName(), layer.GetName(), DrawsFilled(layer), true);
    if (!target)
        return false;
    m_pVectorEngine->m_nActiveLayerId = target->m_nLayerId;
    return true;
}

bool CMXImportExportZRM::AddConverted(CMXEntity* entity, std::int32_t nRecordId, bool bByLayer)
{
    entity->m_nLayerId = m_pVectorEngine->m_nActiveLayerId;
    entity->SetByLayer(bByLayer);
    m_pVectorEngine->m_nNextEntityId = static_cast<std::uint32_t>(nRecordId);
    if (m_pVectorEngine->AddEntity(entity) != MX_RESULT_SUCCESS) {
        delete entity;
        return false;
    }
    m_nMaxIdRead = std::max<std::int64_t>(m_nMaxIdRead, nRecordId);
    return true;
}

void CMXImportExportZRM::ConvertPoint(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer)
{
    const ZrmGeometry& block = record.m_geometry;
    CMXVertex position;
    if (layer.GetDimension() == 3) {
        const ZrmVertex3D v = block.Vertex3DAt(2);
        position = CMXVertex(v.x, v.y, v.z);
    } else {
        const ZrmVertex2D v = block.Vertex2DAt(2);
        position = CMXVertex(v.x, v.y, 0.0);
    }
    // The map keeps only a symbol's name: a name the data set already knows (from the
    // seed it was opened with) brings the placed symbol back with its shape; any other
    // still comes back as a placed symbol, so that its name, size and colour are saved.
    if (const ZrmPointRepresent* style = layer.FindPointRepresent(record.m_nGraphicAttribute)) {
        m_usedPointRepresents.insert(style->m_nId);
        if (const CMXSymbol* symbol = SymbolOfRepresent(style->m_strSymbolName)) {
            auto* placed = new CMXSymbolEntity;
            placed->m_nSymbolId = symbol->m_nSymbolId;
            placed->m_vtInsertion = position;
            placed->m_dScaleX = placed->m_dScaleY = style->m_dSize;
            placed->m_crLineColor = static_cast<std::uint32_t>(style->m_nColor);
            placed->m_nLineType = m_pVectorEngine->m_nLineType;
            placed->m_nLineWidth = m_pVectorEngine->m_nLineWidth;
            if (AddConverted(placed, record.m_nId, false))
                for (auto& [nSymbolId, nPlaced] : m_madeSymbols)
                    nPlaced += nSymbolId == symbol->m_nSymbolId;
            return;
        }
        ++m_nNamelessPoints;
    }
    auto* point = new CMXPoint;
    point->m_nLineType = m_pVectorEngine->m_nLineType;
    point->m_nLineWidth = m_pVectorEngine->m_nLineWidth;
    point->m_crLineColor = m_pVectorEngine->m_crLineColor;
    point->m_vtPoint = position;
    AddConverted(point, record.m_nId, true);
}

CMXSymbol* CMXImportExportZRM::SymbolOfRepresent(const std::string& name)
{
    if (name.empty())
        return nullptr;
    std::string key = name;
    if (CMXSymbol* known = m_pVectorEngine->FindSymbolByName(key))
        return known;
    auto* symbol = new CMXSymbol;
    symbol->SetName(name.c_str());
    symbol->SetDescription(name.c_str());
    if (m_pVectorEngine->AddSymbol(symbol) != MX_RESULT_SUCCESS) {
        delete symbol;
        return nullptr;
    }
    m_madeSymbols.emplace_back(symbol->m_nSymbolId, 0);
    return symbol;
}

void CMXImportExportZRM::NotePointRepresentsNotKept(const CZrmSpatialLayer& layer)
{
    // Every written layer lists this one itself, used or not.
    const auto isWrittenAnyway = [](const ZrmPointRepresent& style) {
        return style.m_strSymbolName == "GM_0" && style.m_dSize == 0.0 && style.m_nColor == 255;
    };
    std::int64_t nUnused = 0;
    for (const ZrmPointRepresent& style : layer.GetPointRepresents())
        nUnused += !m_usedPointRepresents.contains(style.m_nId) && !isWrittenAnyway(style);
    MXReadReport& report = MXCurrentReadReport();
    if (m_nNamelessPoints > 0)
        report.NoteNotKept("레이어 " + layer.GetName() + ": 기호 이름이 없는 점 표현을 쓰는 점 " +
                           std::to_string(m_nNamelessPoints) + "개의 점 표현 (점 표현 없이 저장됩니다)");
    if (nUnused > 0)
        report.NoteNotKept("레이어 " + layer.GetName() + ": 어느 점도 쓰지 않는 점 표현 " + std::to_string(nUnused) +
                           "개 (저장되지 않습니다)");
}

void CMXImportExportZRM::TellMadeSymbols() const
{
    std::string placed;
    std::int64_t nPlaced = 0;
    for (const auto& [nSymbolId, nCount] : m_madeSymbols) {
        const CMXSymbol* symbol = m_pVectorEngine->FindSymbolById(static_cast<std::uint16_t>(nSymbolId));
        if (!symbol || nCount == 0)
            continue;
        placed += (placed.empty() ? "" : ", ") + symbol->m_pszName + " " + std::to_string(nCount) + "개";
        nPlaced += nCount;
    }
    if (nPlaced > 0)
        MXFrameServices().AddCommandMessage("Seed 파일에 모양이 정의되지 않은 기호 " + std::to_string(nPlaced) + "개(" +
                                                placed +
                                                ")는 점으로 표시합니다. 기호 이름, 크기, 색은 저장할 때 그대로 "
                                                "저장됩니다.",
                                            MX_COMMAND_INFO);
}

void CMXImportExportZRM::ConvertLine(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer, double dFixedZ,
                                     std::size_t part)
{
    auto* line = new CMXLine;
    const ZrmGeometry& block = record.m_geometry;
    const bool b3D = layer.GetDimension() == 3;
    const std::int32_t count = ZrmPartVertexCount(block, part);
    CMXVertexList& vertices = line->m_mxVertices;
    if (count > 0) {
        vertices.AllocVertices(count);
        vertices.m_nCount = count;
    }
    ReadPartVertices(block, part, count, b3D, vertices.m_arrVertex);
    for (std::int32_t i = 0; dFixedZ >= 0.0 && i < count; ++i)
        vertices.m_arrVertex[i].z = dFixedZ;
    const ZrmLineRepresent* style = layer.FindLineRepresent(record.m_nGraphicAttribute);
    if (style) {
        line->m_crLineColor = static_cast<std::uint32_t>(style->m_nColor);
        line->m_nLineWidth = style->m_nWidth;
        line->m_nLineType = GetLineTypeCode(style->m_strLineTypeName);
    } else {
        line->m_crLineColor = m_pVectorEngine->m_crLineColor;
        line->m_nLineType = m_pVectorEngine->m_nLineType;
        line->m_nLineWidth = m_pVectorEngine->m_nLineWidth;
    }
    m_pCurUserLayer->m_crLineColor = line->m_crLineColor;
    // A record with a representation of its own draws in it, not in the layer's
    // colour (which the last record read sets).
    AddConverted(line, record.m_nId, style == nullptr);
}

void CMXImportExportZRM::ConvertPolygon(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer)
{
    auto* polygon = new CMXPolygon;
    polygon->m_nLineType = m_pVectorEngine->m_nLineType;
    polygon->m_nLineWidth = m_pVectorEngine->m_nLineWidth;
    std::uint32_t fillColor = m_pVectorEngine->m_crFillColor;
    const ZrmRegionRepresent* style = layer.FindRegionRepresent(record.m_nGraphicAttribute);
    if (style) {
        polygon->m_crLineColor = static_cast<std::uint32_t>(style->m_nLineColor);
        fillColor = static_cast<std::uint32_t>(style->m_nFillColor);
    } else {
        polygon->m_crLineColor = m_pVectorEngine->m_crLineColor;
    }
    if (CMXUserLayer* named = m_pVectorEngine->FindUserLayerByName(layer.GetName().c_str())) {
        named->m_crLineColor = polygon->m_crLineColor;
        named->m_crFillColor = fillColor;
    }
    const ZrmGeometry& block = record.m_geometry;
    const bool b3D = layer.GetDimension() == 3;
    const std::int32_t partCount = block.Int32At(2);
    std::size_t part = 0;
    for (std::int32_t p = 0; p < partCount; ++p) {
        part = b3D ? ZrmNextPart3D(block, part) : ZrmNextPart2D(block, part);
        auto ring = std::make_unique<CMXVertexList>();
        const std::int32_t count = ZrmPartVertexCount(block, part);
        if (count > 0) {
            // Room for the closing vertex too.
            ring->AllocVertices(count + 1);
            ring->m_nCount = count;
        }
        ReadPartVertices(block, part, count, b3D, ring->m_arrVertex);
        // Only an open ring is closed: a stored closing vertex is not doubled.
        if (count > 0 && !(ring->m_arrVertex[count - 1] == ring->m_arrVertex[0]))
            ring->AddVertex(ring->m_arrVertex[0]);
        polygon->m_ringList.push_back(std::move(ring));
    }
    if (AddConverted(polygon, record.m_nId, style == nullptr) && polygon->m_pSystemLayer) {
        polygon->m_pSystemLayer->m_crLineColor = polygon->m_crLineColor;
        polygon->m_pSystemLayer->m_crFillColor = fillColor;
    }
}

void CMXImportExportZRM::ConvertText(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer)
{
    std::string font = DEFAULT_FONT;
    double size = 10.0;
    std::uint32_t color = 1;
    double angle = 0.0;
    std::int16_t code = 0;
    const ZrmTextRepresent* style = layer.FindTextRepresent(record.m_nGraphicAttribute);
    if (style) {
        font = style->m_strFontName;
        size = style->m_dSize;
        color = static_cast<std::uint32_t>(style->m_nColor);
        angle = style->m_dAngle;
        code = style->m_nAlignment;
    }
    CMXTextStyle* textStyle = m_pVectorEngine->FindTextStyleByFont(font.c_str(), size, size);
    if (!textStyle) {
        textStyle = new CMXTextStyle;
        textStyle->m_dHeight = size;
        textStyle->m_dWidth = size;
        textStyle->SetFontName(font.c_str());
        textStyle->SetStyleName(font.c_str());
        if (m_pVectorEngine->AddTextStyle(textStyle) != MX_RESULT_SUCCESS) {
            delete textStyle;
            return;
        }
    }
    auto* text = new CMXText;
    text->m_nLineType = m_pVectorEngine->m_nLineType;
    const ZrmGeometry& block = record.m_geometry;
    if (layer.GetDimension() == 3) {
        const ZrmVertex3D v = block.Vertex3DAt(2);
        text->m_vtInsertion = CMXVertex(v.x, v.y, v.z);
        text->SetText(ZrmGeometryText3D(block).c_str());
    } else {
        const ZrmVertex2D v = block.Vertex2DAt(2);
        text->m_vtInsertion = CMXVertex(v.x, v.y, 0.0);
        text->SetText(ZrmGeometryText2D(block).c_str());
    }
    text->m_nAngle = WholeNumber(angle);
    text->m_crLineColor = color;
    text->m_nLineWidth = WholeNumber(size);
    text->m_nTextStyleId = textStyle->m_nTextStyleId;
    text->m_byAlignment = AlignmentFromCode(code);
    if (AddConverted(text, record.m_nId, style == nullptr) && text->m_pSystemLayer) {
        text->m_pSystemLayer->m_crLineColor = color;
        if (text->m_pSystemLayer->m_pUserLayer)
            text->m_pSystemLayer->m_pUserLayer->m_crLineColor = color;
    }
}
