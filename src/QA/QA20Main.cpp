// The Q/A 2.0 engine's set-up, the runs on the open document and on a batch, loading a
// batch sheet with its neighbours, the sheet frame, and finishing a sheet.
#include "QA/QA20Main.h"

#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "QA/QAEntityIndex.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXStoreLink.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// The least a reference entry of a seed file takes (a counted path and a visibility byte).
constexpr std::size_t kReferenceEntryMin = 4;

constexpr char kNoFrameInTable[] = "검수 Layer에 도곽선에 대한 정보가 없습니다!";
constexpr char kNoFrameInFile[] = "현재 검수중인 파일에 도곽이 존재하지 않아 현재 파일의 검수를 수행할 수 없습니다.!";
constexpr char kNoIndex[] = "현재 검수중인 파일에 Index가 존재하지 않아 검수를 계속 수행할 수 없습니다.";
constexpr char kCloseForBatch[] = "파일단위검수(Q/A)를 위해 현재파일을 닫습니다.\n\n 확인을 하시면 계속 진행됩니다.";
constexpr char kNoDatabase[] = "DataBase가 연결되어 있지 않습니다.";

// The file name after the last folder separator of either kind.
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why the reader gave the file up, with the place its report names.
std::string DamageReason(const MXReadReport& report)
{
    std::string reason = "지도 파일이 아니거나 손상되었습니다.";
    if (report.HasStopped())
        reason += " (" + report.Place(report.StoppedAt()) + ": " + report.StopReason() + ")";
    else if (!report.DroppedAt().empty())
        reason += " (손상된 레코드: " + report.Place(report.DroppedAt().front()) + ")";
    return reason;
}

// Reads a map file of the command table (seed file or ZRM pair) into the empty data set,
// with its attribute store when an engine is given. For the checked map, which is saved
// again, a seed file's references go to *pReferences and its layer priority to the data
// set through the file set that holds it as its active one. False with the reason otherwise.
bool LoadMapFile(CMXVectorEngine& dataSet, const std::string& path, CMXDBEngine* engine, std::string& why,
                 CMXMapFileSet* holder = nullptr, std::vector<QASeedReference>* pReferences = nullptr)
{
    why = MXUnreadableFileReason(path, true);
    if (!why.empty())
        return false;
    const std::string extension = MXPathExtension(path);
    // Set before reading: the ZRM and ZRB imports below are given no path, so the data set has to
    // hold it by then.
    dataSet.m_pszFilePath = path;
    CMXReadReportScope scope;
    if (extension == "kvs" || extension == "zrd") {
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS || dataSet.ReadSeed(reader) != MX_RESULT_SUCCESS) {
            why = DamageReason(scope.Report());
            return false;
        }
        std::int32_t nReferences = 0;
        // The count is read just when both targets are given, so the references of a neighbour are
        // left alone. It is checked before use: 1000 entries need room for at least 4000 bytes,
        // and a damaged count fails here instead of driving the loop.
        if (holder && pReferences && reader.ReadInt32(nReferences) && nReferences >= 0 &&
            reader.HasRoomFor(nReferences, kReferenceEntryMin)) {
            for (std::int32_t i = 0; i < nReferences; ++i) {
                QASeedReference reference;
                if (!reader.ReadCountedString(reference.path) || !reader.ReadByte(reference.byVisible))
                    break;
                pReferences->push_back(std::move(reference));
            }
            holder->ReadTrailer(reader);
        }
        if (engine) {
            MXStoreLink().SetKindForMapExtension(*engine, extension);
            // Read in place: the check reads attributes and never writes them.
            dataSet.ConnectDatabase(engine, true);
        }
    } else if (extension == "zrm" || extension == "zrb") {
        const int nResult = extension == "zrb" ? dataSet.ImportZrb(engine) : dataSet.ImportZrm(engine);
        if (nResult != MX_RESULT_SUCCESS) {
            why = DamageReason(scope.Report());
            return false;
        }
    } else {
        why = "지원하지 않는 확장자 입니다.";
        return false;
    }
    // A map read in part keeps its file: the check's marks are not saved over it unasked.
    dataSet.NoteReadInPart(path, scope.Report());
    // A partly damaged map still counts as loaded and goes on to be checked, so this message is
    // the user's notice that part of it is absent.
    if (scope.Report().IsDamaged())
        MXFrameServices().AddCommandMessage(path + ": 파일의 일부만 읽었습니다. " + scope.Report().Summary(),
                                            MX_COMMAND_INFO);
    return true;
}

} // namespace

// Without a run's own choice the application-wide land-information value holds.
CQA20Main::CQA20Main() : m_nLandInfoMode(MXAppSettings().m_nQAOption) {}

CQA20Main::~CQA20Main() = default;

// The lists are kept as pointers, not copied, so they must outlive the run. Codes 34 and 35 stand
// for 2 and 3 in land-information mode: 35 gives scale code 3 with the mode on. This replaces the
// application-wide value taken by the constructor. An engine left from an earlier batch sheet is
// dropped as well.
int CQA20Main::SetUp(short nScaleCode, CQACommandList* commands, CQAIndexList* index, CQAGraphicList* graphic,
                     int nFrameFromLayer, CQAAttributeList* attributes)
{
    m_nLandInfoMode = 0;
    if (nScaleCode == 34 || nScaleCode == 35) {
        nScaleCode = nScaleCode == 34 ? 2 : 3;
        m_nLandInfoMode = 1;
    }
    m_nScaleCode = nScaleCode;
    m_pCommandList = commands;
    m_pIndexList = index;
    m_pGraphicList = graphic;
    m_nFrameFromLayer = nFrameFromLayer;
    m_pAttributeList = attributes;
    m_pDBEngine = nullptr;
    m_pOwnedDBEngine.reset();
    m_attributes.Reset(nullptr);
    return 1;
}

// The argument, not m_nDocumentMode, chooses the source: Run passes 1 before a batch too, to find
// out whether a document is open. In a batch the checked sheet has the id 0.
CMXVectorEngine* CQA20Main::GetCheckedDataSet(int nDocumentMode)
{
    if (nDocumentMode)
        return m_pDocument ? m_pDocument->GetActiveDataSet() : nullptr;
    return m_mapFileSet.FindById(0);
}

short CQA20Main::ClassOf(const CMXSystemLayer* layer) const
{
    return layer && m_pGraphicList ? m_pGraphicList->GetCodeByName(layer->m_pszName) : 0;
}

std::string CQA20Main::UserLayerName(const CMXEntity* entity) const
{
    if (!entity || !entity->m_pSystemLayer || !entity->m_pSystemLayer->m_pUserLayer)
        return std::string();
    return entity->m_pSystemLayer->m_pUserLayer->m_pszName;
}

double CQA20Main::JoinTolerance() const
{
    return MXAppSettings().Join_Tol;
}

void CQA20Main::ShowSheetMessage(const std::string& text)
{
    // A batch message names the sheet, since several are checked in one run, and goes to the
    // command window too, where it can be read after the box is closed. For a document the text
    // stands alone.
    const CMXVectorEngine* checked = m_nDocumentMode ? nullptr : m_mapFileSet.FindById(0);
    if (!checked) {
        MXMessageBox(text);
        return;
    }
    MXMessageBox(text + "\n" + checked->m_pszFilePath);
    MXFrameServices().AddCommandMessage(checked->m_pszFilePath + ": " + text, MX_COMMAND_ERROR);
}

// ---------------------------------------------------------------- runs

short CQA20Main::Run()
{
    // An empty command list means the open document; otherwise the listed sheets are checked one
    // by one. The result is 1 once the batch loop has run, even if it was cancelled, and 0 after a
    // document check or when the open document was not closed for the batch.
    ClearCancel();
    m_summary.Clear();
    Progress().Create("Q/A");
    if (!m_pCommandList || m_pCommandList->IsEmpty()) {
        m_nDocumentMode = 1;
        if (GetCheckedDataSet(1)) {
            // GetCheckedDataSet(1) gave a data set, so m_pDocument is not null here. The engine is
            // borrowed from the document: the pointer and the cache are cleared afterwards, and
            // the engine itself is not closed.
            m_pDBEngine = m_pDocument->GetActiveDatabase();
            if (!m_pDBEngine) {
                MXMessageBox(kNoDatabase);
            } else {
                CheckDocument();
                m_pDBEngine = nullptr;
            }
        }
        m_attributes.Reset(nullptr);
        if (IsCancelled())
            m_summary.SetCancelled();
        Progress().DestroyWindow();
        return 0;
    }

    m_nDocumentMode = 0;
    std::string reopen;
    if (CMXVectorEngine* active = GetCheckedDataSet(1)) {
        if (MXPrompt(kCloseForBatch, MXPromptButtons::OkCancel, MXPromptAnswer::Ok, "Q/A", MXPromptIcon::Information) ==
            MXPromptAnswer::Cancel) {
            Progress().DestroyWindow();
            return 0;
        }
        // Copied before the document is closed, as active must not be used after that. The same
        // map is reopened after the loop, also when the batch was cancelled.
        reopen = active->m_pszFilePath;
        if (!m_pDocument->CloseAllDocuments()) {
            Progress().DestroyWindow();
            return 0;
        }
    }

    const int nRows = m_pCommandList->GetCount();
    int nRow = 0;
    for (const auto& row : *m_pCommandList) {
        ++nRow;
        if (!PollCancel()) {
            m_summary.SetCancelled();
            ResetForNextFile(true);
            break;
        }
        if (!LoadCommandRow(row.get())) {
            ResetForNextFile(true);
            continue;
        }
        char status[64];
        std::snprintf(status, sizeof status, " (%d/%d)", nRow, nRows);
        Progress().SetStatus(FileNameOf(row->m_strTarget) + status);
        if (m_nScaleCode != 8) {
            const bool bFrame = m_nFrameFromLayer ? BuildSheetFrameFromLayer(GetCheckedDataSet(0))
                                                  : BuildSheetFrameFromIndex(row->m_nIndex);
            if (!bFrame) {
                ResetForNextFile(true);
                continue;
            }
        }
        RunScalePasses();
        // Must come before the reset, which empties the error list and the file set that marking
        // and saving work on.
        FinishBatchFile();
        ResetForNextFile(true);
    }
    Progress().DestroyWindow();
    if (!reopen.empty())
        m_pDocument->ReopenDocument(reopen);
    return 1;
}

// Codes 2 and 3 share their passes, and a code not listed runs none. Except for code 8, the
// callers build the sheet frame first.
void CQA20Main::RunScalePasses()
{
    switch (m_nScaleCode) {
    case 2:
    case 3:
        RunPasses5000And1000();
        break;
    case 8:
        RunPasses8();
        break;
    case 9:
        RunRoadHolePass();
        break;
    default:
        break;
    }
}

// Run must have set m_pDBEngine first. Unlike FinishBatchFile, this does not save the map: the
// marks stay in the open document.
void CQA20Main::CheckDocument()
{
    CMXVectorEngine* checked = GetCheckedDataSet(1);
    if (!checked)
        return;
    m_attributes.Reset(m_pDBEngine);
    if (m_nScaleCode != 8 && !BuildSheetFrameFromLayer(checked)) {
        ResetForNextFile(false);
        return;
    }
    RunScalePasses();
    const bool bMarked = CreateErrCircle(checked) == 1;
    const bool bWritten = WriteErrFile(checked, m_nScaleCode) == 1;
    // The summary has to be filled before the error list is emptied below. After a cancel the
    // sheet is left out of it, though marking it and writing its error file have been tried.
    if (!IsCancelled())
        m_summary.AddSheet(checked->m_pszFilePath, bWritten ? QAErrorFilePath(checked->m_pszFilePath) : std::string(),
                           m_errorList, &QAGetErrorTypeName, bMarked ? QAMarksPlace::OpenMap : QAMarksPlace::None);
    m_errorList.RemoveAll();
    m_vlFrame.RemoveAll();
    RemoveAllFrameNodes();
    if (m_pDocument)
        m_pDocument->UpdateLayerControls(*checked);
}

// ---------------------------------------------------------------- one batch sheet

int CQA20Main::LoadCommandRow(const CQACommandRecord* row)
{
    // Column 0 is the sheet to check, 1 to 4 are its neighbours. An empty path or * in a
    // neighbour's column means there is none, and the row goes on; column 0 has no such way out. A
    // neighbour that is named but cannot be loaded fails the whole row, as does the sheet itself.
    if (m_mapFileSet.GetCount() > 0)
        m_mapFileSet.RemoveAll();
    if (!row)
        return 0;
    for (int k = 0; k <= 4; ++k) {
        const std::string path = QATrimmedPath(row->GetPath(k));
        if (k > 0 && (path.empty() || path == "*")) {
            m_arrReferenceFlags[static_cast<std::size_t>(k)] = 0;
            continue;
        }
        // The set numbers its data sets in order; the neighbours keep their column's number.
        auto* dataSet = new CMXVectorEngine;
        // With columns 1 and 2 empty, a neighbour in column 3 gets the id 3, not 1, and that is
        // the id FinishBatchFile removes it by.
        m_mapFileSet.m_nNextDataSetId = static_cast<short>(k);
        m_mapFileSet.Add(dataSet);
        std::unique_ptr<CMXDBEngine> engine;
        if (k == 0) {
            // Set before loading, because the end of a seed file is read into the set's active
            // data set. Just the checked sheet gets an engine here; the neighbours are loaded
            // without one.
            m_mapFileSet.m_nActiveId = 0;
            engine = std::make_unique<CMXDBEngine>();
        }
        std::string why;
        if (!LoadMapFile(*dataSet, path, engine.get(), why, k == 0 ? &m_mapFileSet : nullptr,
                         k == 0 ? &m_keptReferences : nullptr)) {
            MXFrameServices().AddCommandMessage(path + ": " + why, MX_COMMAND_ERROR);
            // Drops the sheets loaded so far. The engine of column 0, if already taken over, is
            // left to the ResetForNextFile call that Run makes after a failed row.
            m_mapFileSet.RemoveAll();
            m_keptReferences.clear();
            return 0;
        }
        if (k == 0) {
            if (!engine->IsOpen())
                MXFrameServices().AddCommandMessage(path + ": 속성 파일을 열 수 없어 속성 없이 검수합니다.",
                                                    MX_COMMAND_INFO);
            m_pOwnedDBEngine = std::move(engine);
            m_pDBEngine = m_pOwnedDBEngine.get();
            m_attributes.Reset(m_pDBEngine);
        } else {
            m_arrReferenceFlags[static_cast<std::size_t>(k)] = 1;
        }
    }
    return 1;
}

// The data sets and the attribute cache were given the engine, so they are let go before it. The
// frame nodes are cleared too, since they point to entities of the sheets removed. After a
// document check there is no owned engine, and the document's own is merely forgotten.
void CQA20Main::ResetForNextFile(bool bCloseDatabase)
{
    m_mapFileSet.RemoveAll();
    m_keptReferences.clear();
    m_errorList.RemoveAll();
    m_attributes.Reset(nullptr);
    if (m_pOwnedDBEngine) {
        // The document's own engine is never closed here; the batch's goes with its sheet.
        if (bCloseDatabase)
            m_pOwnedDBEngine->Close();
        m_pOwnedDBEngine.reset();
    }
    m_pDBEngine = nullptr;
    m_arrReferenceFlags.fill(0);
    m_vlFrame.RemoveAll();
    RemoveAllFrameNodes();
}

int CQA20Main::FinishBatchFile()
{
    CMXVectorEngine* checked = GetCheckedDataSet(0);
    const short nMarked = CreateErrCircle(checked);
    // Without marks neither the error file nor the map is written. The sheet still enters the
    // summary with its errors, unless the run was cancelled or there is no data set.
    if (nMarked != 1) {
        if (checked && !IsCancelled())
            m_summary.AddSheet(checked->m_pszFilePath, std::string(), m_errorList, &QAGetErrorTypeName,
                               QAMarksPlace::None);
        return nMarked;
    }
    // Without an error file the marked map is not saved here either, and the summary names no
    // place for the marks.
    if (WriteErrFile(checked, m_nScaleCode) == 0) {
        m_summary.AddSheet(checked->m_pszFilePath, std::string(), m_errorList, &QAGetErrorTypeName, QAMarksPlace::None);
        return 0;
    }
    // The other data sets of the set are written as the seed file's references, so the neighbours
    // loaded for the check must leave it before the save.
    for (short k = 1; k <= 4; ++k) {
        if (!m_arrReferenceFlags[static_cast<std::size_t>(k)])
            continue;
        m_mapFileSet.RemoveById(k);
        m_arrReferenceFlags[static_cast<std::size_t>(k)] = 0;
    }
    // A ZRM pair is written with its attribute file; a seed file's store is not touched.
    CMXDBEngine* mapEngine =
        m_pDBEngine && m_pDBEngine->IsOpen() && m_pDBEngine->m_nKind != MX_DBKIND_ACCESS ? m_pDBEngine : nullptr;
    // The seed file keeps the references it had: they stand in the set while it is written.
    std::vector<short> standIns;
    // Each reference gets a bare data set with path and visibility, and nothing is loaded into it.
    // Add gives out the ids, which are noted so that just these are removed after the save.
    for (const QASeedReference& reference : m_keptReferences) {
        auto* standIn = new CMXVectorEngine;
        standIn->m_pszFilePath = reference.path;
        standIn->m_bVisible = reference.byVisible;
        m_mapFileSet.Add(standIn);
        standIns.push_back(standIn->m_nDataSetId);
    }
    const int nSaved = m_mapFileSet.SaveActiveWithDatabase(mapEngine, false);
    for (short nId : standIns)
        m_mapFileSet.RemoveById(nId);
    if (nSaved != MX_RESULT_SUCCESS)
        MXFrameServices().AddCommandMessage(checked->m_pszFilePath + ": 검수 결과를 지도 파일에 저장하지 못했습니다.",
                                            MX_COMMAND_ERROR);
    m_summary.AddSheet(checked->m_pszFilePath, QAErrorFilePath(checked->m_pszFilePath), m_errorList,
                       &QAGetErrorTypeName, nSaved == MX_RESULT_SUCCESS ? QAMarksPlace::MapFile : QAMarksPlace::None);
    return nSaved;
}

// ---------------------------------------------------------------- the sheet frame

bool CQA20Main::BuildSheetFrameFromLayer(CMXVectorEngine* dataSet)
{
    std::string frameLayer;
    // Without a frame layer in the table a batch sheet is given up, while a document goes on with
    // the fixed names below.
    if (const auto name = m_pGraphicList ? m_pGraphicList->GetSheetFrameLayerName() : std::nullopt) {
        frameLayer = *name;
    } else {
        ShowSheetMessage(kNoFrameInTable);
        if (!m_nDocumentMode)
            return false;
    }
    if (!dataSet) {
        ShowSheetMessage(kNoFrameInFile);
        return false;
    }
    const CMXSystemLayer* layer = nullptr;
    // The first of these layers that holds an entity is used, even if no fitting line is then
    // found on it.
    for (const std::string& name : {frameLayer, std::string("ZD001"), std::string("7334"), std::string("H001")}) {
        const CMXSystemLayer* found = dataSet->FindSystemLayerByName(name.c_str());
        if (found && found->m_mxEntityList.GetCount() > 0) {
            layer = found;
            break;
        }
    }
    // A closed four-sided line has five vertices, the first repeated at the end, so a frame needs
    // at least five and its two ends must meet.
    const CMXLine* frame = nullptr;
    if (layer)
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity->GetType() == MX_ENTITY_LINE && static_cast<const CMXLine*>(entity)->m_mxVertices.m_nCount > 4) {
                frame = static_cast<const CMXLine*>(entity);
                break;
            }
    const CMXVertexList* v = frame ? &frame->m_mxVertices : nullptr;
    if (!v || !MXVertexEqual3D(v->m_arrVertex[0], v->m_arrVertex[v->m_nCount - 1])) {
        ShowSheetMessage(kNoFrameInFile);
        return false;
    }

    const int n = v->m_nCount;
    const CMXVertex* p = v->m_arrVertex;
    const auto same = [](const CMXVertex& a, const CMXVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // The line may start at any corner and the sheet may be slightly turned. Take (0, 0), (1000,
    // 2), (1001, 801), (1, 800): the lowest is (0, 0), and the vertex nearest to it in height is
    // (1000, 2), which is more than 10 away in x and so becomes the other lower corner.
    CMXVertex ll = p[0];
    for (int i = 1; i < n; ++i)
        if (p[i].y < ll.y)
            ll = p[i];
    CMXVertex lr = ll;
    double dBest = DBL_MAX;
    for (int i = 0; i < n; ++i) {
        if (same(p[i], ll))
            continue;
        const double dy = std::fabs(p[i].y - ll.y);
        if (dy < dBest) {
            dBest = dy;
            if (std::fabs(p[i].x - ll.x) > 10.0)
                lr = p[i];
        }
    }
    if (ll.x > lr.x)
        std::swap(ll, lr);
    // The upper pair starts from the highest vertex and leaves out the two lower corners. In the
    // example that is (1001, 801) with (1, 800) as its partner, and the swap then makes (1, 800)
    // the left one.
    CMXVertex ul = p[0];
    for (int i = 1; i < n; ++i)
        if (p[i].y > ul.y)
            ul = p[i];
    CMXVertex ur = ul;
    dBest = DBL_MAX;
    for (int i = 0; i < n; ++i) {
        if (same(p[i], ll) || same(p[i], lr) || same(p[i], ul))
            continue;
        const double dy = std::fabs(p[i].y - ul.y);
        if (dy < dBest && std::fabs(p[i].x - ul.x) > 10.0) {
            ur = p[i];
            dBest = dy;
        }
    }
    if (ul.x > ur.x)
        std::swap(ul, ur);

    // The order is lower left, lower right, upper right, upper left and the first again. Sides 0
    // to 3 are thus bottom, right, top and left, and the side numbers 1 to 4 of the edge matching
    // rest on this order. Heights are dropped.
    m_vlFrame.RemoveAll();
    for (const CMXVertex* corner : {&ll, &lr, &ur, &ul, &ll})
        m_vlFrame.AddXYZ(corner->x, corner->y, 0.0);
    // These two give the extent of the frame and need not be corners of it: the example gives (0,
    // 0) and (1001, 801).
    m_vtLowerCorner = CMXVertex(std::min(ll.x, ul.x), std::min(ll.y, lr.y), 0.0);
    m_vtUpperCorner = CMXVertex(std::max(ur.x, lr.x), std::max(ur.y, ul.y), 0.0);
    return true;
}

bool CQA20Main::BuildSheetFrameFromIndex(int nSheetNumber)
{
    const CQAIndexRecord* row = m_pIndexList ? m_pIndexList->FindByNumber(nSheetNumber) : nullptr;
    if (!row) {
        ShowSheetMessage(kNoIndex);
        return false;
    }
    // The corners are used as they come, without the sorting done for a frame line. The extent
    // below is right when corner 0 is the lower left and the others follow as lower right, upper
    // right and upper left.
    const CMXVertex c1 = row->GetCorner(0);
    const CMXVertex c2 = row->GetCorner(1);
    const CMXVertex c3 = row->GetCorner(2);
    const CMXVertex c4 = row->GetCorner(3);
    m_vlFrame.RemoveAll();
    for (const CMXVertex* corner : {&c1, &c2, &c3, &c4, &c1})
        m_vlFrame.AddXYZ(corner->x, corner->y, 0.0);
    m_vtLowerCorner = CMXVertex(std::min(c1.x, c4.x), std::min(c1.y, c2.y), 0.0);
    m_vtUpperCorner = CMXVertex(std::max(c2.x, c3.x), std::max(c3.y, c4.y), 0.0);
    return true;
}
