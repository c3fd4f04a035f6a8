/*
 * Takes map sheets one at a time through loading, outlining, checking, marking and saving, as the
 * command table lists them. Run drives the order: OpenFileRecord fills the checked and reference
 * sets, MakeSheetOutline needs them because the frame may be read from the loaded map, and
 * RunCheck follows once the outline exists. Errors collect in m_errorList through AddError, and
 * FinishFile turns them into circles and an error file before it saves. ResetFile ends each row,
 * since the sets, the error list, the outline and the layer caches are shared members that the
 * next sheet reuses. Reasons for a skipped sheet travel in m_strOpenError and m_strSheetProblem to
 * the summary.
 */
#include "QA/QAMain.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "QA/QAEntityGrid.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "QA/QARecords.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr char MSG_NO_FRAME_CLASS[] = "검수 Layer에 도곽선에 대한 정보가 없습니다!";
constexpr char MSG_NO_FRAME[] = "현재 검수중인 파일에 도곽이 존재하지 않아 현재 파일의 검수를 수행할 수 없습니다.!";
constexpr char MSG_NO_INDEX[] = "현재 검수중인 파일에 Index를 추출하는데 실패하였습니다.\r\n 도곽레이어에 도곽외 다른 "
                                "개체가 존재하는지 확인하여주십시요!";
// Layers tried for the frame when the class table's frame layer is not in the map.
constexpr const char* kFrameLayerFallbacks[] = {"ZD001", "7334", "H001"};
// A frame corner is at least this far (x) from the corner it pairs with.
constexpr double kFrameCornerSpan = 10.0;
// The smallest reference entry: an empty counted string (length, NUL) and its flag byte.
constexpr std::size_t kReferenceEntryMin = 4;

// The part of the path after its last folder separator.
std::string FileNameOf(const std::string& path)
{
    // Both separators count, so "C:\maps/a.kvs" gives "a.kvs"; a path that ends in a separator
    // gives an empty name.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// CQAEntityGrid, and the unique_ptr members need the complete type to delete it.
CQAMain::CQAMain() = default;

CQAMain::~CQAMain() = default;

int CQAMain::SetUp(short nKind, const CQACommandList* commands, const CQAIndexList* index,
                   const CQAGraphicList* classes, int nSheetFrameOption)
{
    // The tables are kept as pointers, so they must outlive Run. A null command table gives a run
    // of no rows; a null index or class table makes the outline step that needs it fail with a
    // message.
    m_nKind = nKind;
    m_pCommands = commands;
    m_pIndex = index;
    m_pClasses = classes;
    m_nSheetFrameOption = nSheetFrameOption;
    return 1;
}

CMXVectorEngine* CQAMain::GetCheckedDataSet()
{
    return m_mapFileSet.FindById(0);
}

// ---------------------------------------------------------------- the run

void CQAMain::SetCaption(const std::string& caption)
{
    // During a row the caption follows the row status, as in "a.kvs (3/12) - Q/A"; between runs
    // the status is empty and the caption stands alone.
    Progress().SetStatus(m_strRowStatus.empty() ? caption : m_strRowStatus + " - " + caption);
}

void CQAMain::BeginStage(const std::string& caption, int nCount)
{
    SetCaption(caption);
    Progress().SetRange(0, nCount);
    Progress().SetStep(1);
    Progress().SetPos(0);
}

// Returns 1 even after a cancel or when rows were skipped; the outcome is read from the summary
// and IsCancelled().
int CQAMain::Run()
{
    ClearCancel();
    m_summary.Clear();
    Progress().Create("Q/A");
    const int nRows = m_pCommands ? m_pCommands->GetCount() : 0;
    for (int i = 0; i < nRows; ++i) {
        // Polled before the row is opened, so a cancel between two sheets loads nothing more and
        // leaves the finished ones as they are.
        if (!PollCancel()) {
            m_summary.SetCancelled();
            ResetFile();
            break;
        }
        const CQACommandRecord* row = m_pCommands->GetAt(i);
        // An unreadable row does not end the batch: its reason goes to the command window and the
        // summary, and the loop moves on. The printed number is i + 1, so index 0 is reported as
        // row 1.
        if (!OpenFileRecord(*row)) {
            char prefix[64];
            std::snprintf(prefix, sizeof prefix, "%d번째 행을 검수하지 못했습니다: ", i + 1);
            MXFrameServices().AddCommandMessage(prefix + m_strOpenError, MX_COMMAND_ERROR);
            m_summary.AddSkippedSheet(QATrimmedPath(row->m_strTarget), m_strOpenError);
            ResetFile();
            continue;
        }
        char counter[32];
        std::snprintf(counter, sizeof counter, " (%d/%d)", i + 1, nRows);
        m_strRowStatus = FileNameOf(QATrimmedPath(row->m_strTarget)) + counter;
        Progress().SetStatus(m_strRowStatus);
        if (!MakeSheetOutline(*row)) {
            m_summary.AddSkippedSheet(QATrimmedPath(row->m_strTarget), m_strSheetProblem);
            ResetFile();
            continue;
        }
        RunCheck();
        // Must come before FinishFile: a cancelled check leaves a partial error list, which must
        // not be marked, written or saved.
        if (IsCancelled()) {
            m_summary.SetCancelled();
            ResetFile();
            break;
        }
        FinishFile();
        ResetFile();
    }
    m_strRowStatus.clear();
    Progress().DestroyWindow();
    return 1;
}

// ---------------------------------------------------------------- loading a row

int CQAMain::OpenFileRecord(const CQACommandRecord& row)
{
    // Emptied before loading as well as after a failure, so the call does not depend on ResetFile
    // having run.
    m_mapFileSet.RemoveAll();
    m_referenceSet.RemoveAll();
    m_arrReferencePresent.fill(0);
    m_strOpenError.clear();
    // Clears everything again because earlier files of the row may already be loaded. If the
    // neighbour at k = 3 cannot be read, the target and the neighbours before it are dropped too.
    const auto fail = [this](const std::string& path, const char* pszWhy) {
        m_mapFileSet.RemoveAll();
        m_referenceSet.RemoveAll();
        m_arrReferencePresent.fill(0);
        m_strOpenError = path + " " + pszWhy;
        return 0;
    };
    // Index 0 is the target and 1 to 4 are the neighbours by side. For a neighbour, an empty path
    // or "*" means there is none on that side, and its present flag stays 0.
    for (short k = 0; k <= 4; ++k) {
        const std::string path = QATrimmedPath(row.GetPath(k));
        if (k == 0 && path.empty())
            return fail("(이름 없음)", "검수할 파일의 이름이 없습니다.");
        if (path.empty() || path == "*")
            continue;
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS)
            return fail(path, "파일을 열 수 없습니다 (없거나 읽을 수 없거나 비어 있습니다).");
        auto dataSet = std::make_unique<CMXVectorEngine>();
        CMXReadReportScope read;
        if (dataSet->ReadSeed(reader) != MX_RESULT_SUCCESS)
            return fail(path, "파일이 Seed 파일(.kvs)이 아니거나 손상되었습니다.");
        dataSet->m_pszFilePath = path;
        // A sheet read in part keeps its file: the check's marks are not saved over it unasked.
        dataSet->NoteReadInPart(path, read.Report());
        if (read.Report().IsDamaged())
            MXFrameServices().AddCommandMessage(path + ": 파일의 일부만 읽었습니다. " + read.Report().Summary(),
                                                MX_COMMAND_INFO);
        // The raw pointer is taken now because release() below hands the data set to its file set
        // and leaves the unique_ptr null.
        CMXVectorEngine* loaded = dataSet.get();
        if (k == 0) {
            m_mapFileSet.Add(dataSet.release());
            // Continues with the same reader, which ReadSeed has moved past the data set. It runs
            // after Add so that the target comes before its placeholders in the set.
            if (!ReadReferenceList(reader, *loaded))
                return fail(path, "파일의 참조 파일 목록이 손상되었습니다.");
        } else {
            m_referenceSet.Add(dataSet.release());
            loaded->m_nDataSetId = k;
            m_arrReferencePresent[static_cast<std::size_t>(k)] = 1;
        }
    }
    return 1;
}

// On false some placeholders may already be in the checked set; OpenFileRecord removes them
// through its fail path.
bool CQAMain::ReadReferenceList(CMXRecordReader& reader, CMXVectorEngine& target)
{
    // A file that ends with its data set has neither list nor trailer.
    if (reader.GetRemains() == 0) {
        target.CheckLayerPriority();
        return true;
    }
    std::int32_t nCount = 0;
    // The count comes from the file, so it is tested against the smallest entry size before the
    // loop. With 10 bytes left, a count of 3 needs at least 12 and is refused before any
    // placeholder is made.
    if (!reader.ReadInt32(nCount) || !reader.HasRoomFor(nCount, kReferenceEntryMin))
        return false;
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::string path;
        std::uint8_t byVisible = 0;
        if (!reader.ReadCountedString(path) || !reader.ReadByte(byVisible))
            return false;
        // An empty data set holding only the path, so that a save writes the entry back.
        auto* placeholder = new CMXVectorEngine();
        placeholder->m_pszFilePath = path;
        placeholder->m_bVisible = byVisible;
        m_mapFileSet.Add(placeholder);
    }
    // A list that ends the file has no trailer, so the layer priority is checked directly, as for
    // a file without a list.
    if (reader.GetRemains() == 0) {
        target.CheckLayerPriority();
        return true;
    }
    return m_mapFileSet.ReadTrailer(reader) == MX_RESULT_SUCCESS;
}

// ---------------------------------------------------------------- the sheet outline

void CQAMain::ShowSheetMessage(const char* pszMessage)
{
    // Only the bare message is kept for the summary, which gets the path separately; the box adds
    // the path on a second line.
    m_strSheetProblem = pszMessage;
    // The message as it stands, then the sheet it is about.
    const CMXVectorEngine* checked = GetCheckedDataSet();
    MXMessageBox(checked && !checked->m_pszFilePath.empty() ? std::string(pszMessage) + "\n" + checked->m_pszFilePath
                                                            : std::string(pszMessage));
}

void CQAMain::SetSheetOutline(const CMXVertex& bl, const CMXVertex& br, const CMXVertex& tr, const CMXVertex& tl)
{
    // Five vertices are stored, the first repeated, so side k runs from vertex k to k + 1 for k =
    // 0 to 3.
    m_mxOutline.RemoveAll();
    for (const CMXVertex* corner : {&bl, &br, &tr, &tl, &bl})
        m_mxOutline.AddXYZ(corner->x, corner->y, 0.0);
    // The extent is the upright box around a possibly skewed outline. Corners (0,0), (100,2),
    // (101,80), (-1,79) give (-1,0) to (101,80). It relies on the corners coming in the stated
    // order.
    m_vtExtentMin = CMXVertex(std::min(bl.x, tl.x), std::min(bl.y, br.y), 0.0);
    m_vtExtentMax = CMXVertex(std::max(tr.x, br.x), std::max(tr.y, tl.y), 0.0);
}

bool CQAMain::MakeSheetOutline(const CQACommandRecord& row)
{
    return m_nSheetFrameOption ? MakeOutlineFromFrame() : MakeOutlineFromIndex(row.m_nIndex);
}

bool CQAMain::MakeOutlineFromIndex(int nIndex)
{
    // A missing table and an unlisted number end the same way. The record's corners 0 to 3 are
    // passed on as bottom-left, bottom-right, top-right and top-left without being sorted.
    const CQAIndexRecord* record = m_pIndex ? m_pIndex->FindByNumber(nIndex) : nullptr;
    if (!record) {
        ShowSheetMessage(MSG_NO_INDEX);
        return false;
    }
    SetSheetOutline(record->GetCorner(0), record->GetCorner(1), record->GetCorner(2), record->GetCorner(3));
    return true;
}

bool CQAMain::MakeOutlineFromFrame()
{
    const std::optional<std::string> frameLayer = m_pClasses ? m_pClasses->GetSheetFrameLayerName() : std::nullopt;
    if (!frameLayer) {
        ShowSheetMessage(MSG_NO_FRAME_CLASS);
        return false;
    }
    CMXVectorEngine* dataSet = GetCheckedDataSet();
    CMXSystemLayer* layer = dataSet ? dataSet->FindSystemLayerByName(frameLayer->c_str()) : nullptr;
    // The fallbacks are tried in order and only while no layer is found, so the class table's
    // layer wins when the map has it.
    for (const char* pszFallback : kFrameLayerFallbacks)
        if (dataSet && !layer)
            layer = dataSet->FindSystemLayerByName(pszFallback);
    const CMXLine* frame = nullptr;
    // The first line with more than four vertices is taken as the frame, because a closed
    // rectangle has five. Shorter lines on the layer are passed over and later candidates are not
    // compared.
    if (layer)
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity->GetType() == MX_ENTITY_LINE && static_cast<const CMXLine*>(entity)->m_mxVertices.m_nCount > 4) {
                frame = static_cast<const CMXLine*>(entity);
                break;
            }
    if (!frame) {
        ShowSheetMessage(MSG_NO_FRAME);
        return false;
    }
    const CMXVertex* v = frame->m_mxVertices.m_arrVertex;
    const int n = frame->m_mxVertices.m_nCount;
    // Corners are copied, so the swaps below leave the map's vertices alone. On equal heights the
    // first vertex wins, so this may be the right-hand corner until the swap.
    CMXVertex bl = v[0];
    for (int i = 1; i < n; ++i)
        if (v[i].y < bl.y)
            bl = v[i];
    // The bottom-right corner: the lowest of the vertices far enough from it in x. The
    // nearest height is lowered by every vertex, taken or not.
    const CMXVertex* br = nullptr;
    double dBest = DBL_MAX;
    for (int i = 0; i < n; ++i) {
        if (v[i] == bl || !(std::fabs(v[i].y - bl.y) < dBest))
            continue;
        dBest = std::fabs(v[i].y - bl.y);
        if (std::fabs(v[i].x - bl.x) > kFrameCornerSpan)
            br = &v[i];
    }
    CMXVertex tl = v[0];
    for (int i = 1; i < n; ++i)
        if (v[i].y > tl.y)
            tl = v[i];
    // Without a bottom-right corner there is no frame to speak of: stop before the others.
    if (!br) {
        ShowSheetMessage(MSG_NO_FRAME);
        return false;
    }
    // The two picks are merely low vertices; the swap puts the smaller x on the left.
    CMXVertex brCorner = *br;
    if (bl.x > brCorner.x)
        std::swap(bl, brCorner);
    // The partner of the highest vertex. For (0,0), (100,0), (100,80), (0,80), (0,0) the highest
    // is first taken as (100,80), its partner becomes (0,80), and the swap below makes (0,80) the
    // top-left corner. Unlike the bottom search, the best height changes only when a vertex is
    // taken.
    const CMXVertex* tr = nullptr;
    dBest = DBL_MAX;
    for (int i = 0; i < n; ++i) {
        if (v[i] == bl || v[i] == brCorner || v[i] == tl)
            continue;
        if (std::fabs(v[i].y - tl.y) < dBest && std::fabs(v[i].x - tl.x) > kFrameCornerSpan) {
            tr = &v[i];
            dBest = std::fabs(v[i].y - tl.y);
        }
    }
    if (!tr) {
        ShowSheetMessage(MSG_NO_FRAME);
        return false;
    }
    CMXVertex trCorner = *tr;
    if (tl.x > trCorner.x)
        std::swap(tl, trCorner);
    SetSheetOutline(bl, brCorner, trCorner, tl);
    return true;
}

// ---------------------------------------------------------------- one sheet's end

void CQAMain::FinishFile()
{
    const CMXVectorEngine* checked = GetCheckedDataSet();
    const std::string mapPath = checked ? checked->m_pszFilePath : std::string();
    // A sheet without errors also takes this branch, since CreateErrCircle returns 0 for an empty
    // list. If only the error file fails, the circles exist in memory and go when ResetFile
    // empties the set.
    if (CreateErrCircle() != 1 || WriteErrFile() != 1) {
        m_summary.AddSheet(mapPath, std::string(), m_errorList, &QAGetFacilityErrorTypeName, QAMarksPlace::None);
        return;
    }
    // A failed save still reports the error file, which is already written; only the place of the
    // marks becomes None.
    const bool bSaved = m_mapFileSet.SaveActive(false) == MX_RESULT_SUCCESS;
    m_summary.AddSheet(mapPath, QAErrorFilePath(mapPath), m_errorList, &QAGetFacilityErrorTypeName,
                       bSaved ? QAMarksPlace::MapFile : QAMarksPlace::None);
}

void CQAMain::ResetFile()
{
    m_mapFileSet.RemoveAll();
    m_referenceSet.RemoveAll();
    m_errorList.RemoveAll();
    m_arrReferencePresent.fill(0);
    m_mxOutline.RemoveAll();
    RemoveAllFrameNodes();
    // The class cache and the duplicate layer hold pointers to layers of the map just removed.
    // Kept, they could match a new layer at the same address and give it the old sheet's data.
    m_layerClasses.clear();
    m_pDuplicateLayer = nullptr;
    m_pDuplicateGrid.reset();
    m_pEALines.reset();
}

// ---------------------------------------------------------------- errors, marks, error file

int CQAMain::AddError(short nCode, const CMXEntity* entity, int nVertex, int /*nRing*/)
{
    // Null and non-polygon entities go to the base engine with ring 0. For a polygon the vertex
    // index is ignored as well as the ring.
    if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
        return CQA20Base::AddError(nCode, entity, nVertex, 0);
    const CMXVertexList* outer = MXEntityOutline(*entity);
    auto record = std::make_unique<CQAErrorRecord>();
    record->m_nCode = nCode;
    record->m_nEntityId = entity->m_nId;
    if (entity->m_pSystemLayer)
        record->m_strText = entity->m_pSystemLayer->m_pszName;
    // A polygon without an outer vertex is still reported, with the record's default position.
    if (outer && outer->m_nCount > 0)
        record->m_vtPosition = outer->m_arrVertex[0];
    m_errorList.Add(std::move(record));
    return 1;
}

short CQAMain::CreateErrCircle()
{
    CMXVectorEngine* checked = GetCheckedDataSet();
    if (!checked || IsCancelled())
        return 0;
    return QAMakeErrorMarks(*checked, m_errorList, QAErrorMarkShape::Circle);
}

std::string CQAMain::GetErrFileHeader(short nKind)
{
    switch (nKind) {
    case QA_FACILITY_UNDERGROUND:
        return "## Mirox V2.0 UnderGround Facilities Err File ##\r\n\r\n";
    case QA_FACILITY_5000:
        return "## Mirox V2.0 1/5,000 Facilities Err File ##\r\n\r\n";
    case QA_FACILITY_1000:
        return "## Mirox V2.0 1/1,000 Facilities Err File ##\r\n\r\n";
    case QA_FACILITY_NEW_ADDRESS:
        return "## Mirox V2.0 New Address Facilities Err File ##\r\n\r\n";
    case QA_FACILITY_ELECTRONIC:
        return "## Mirox V2.0 UnderGround Elertonic Facilities Err File ##\r\n\r\n";
    case QA_FACILITY_VISUAL:
        return "## Mirox V2.0 Visual Assurance Facilities Err File ##\r\n\r\n";
    default:
        return std::string();
    }
}

std::string CQAMain::GetErrorTypeName(short nCode)
{
    return QAGetFacilityErrorTypeName(nCode);
}

short CQAMain::WriteErrFile()
{
    CMXVectorEngine* checked = GetCheckedDataSet();
    if (!checked || IsCancelled())
        return 0;
    // The error file's path is derived from the map's path, so a map without one cannot have an
    // error file.
    if (checked->m_pszFilePath.empty()) {
        MXMessageBox(std::string(QA_MSG_CANNOT_CREATE) + "\n검수한 지도에 파일 경로가 없습니다.");
        return 0;
    }
    const std::string text = QAErrorFileText(GetErrFileHeader(m_nKind), m_errorList, &QAGetFacilityErrorTypeName);
    return QAWriteErrorFile(QAErrorFilePath(checked->m_pszFilePath), text) ? 1 : 0;
}
