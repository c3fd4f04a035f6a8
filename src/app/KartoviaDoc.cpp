#include "app/KartoviaDoc.h"

#include "Vector/Draw/MXViewCodes.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBConnect.h"
#include "FileIO/Common/MXExportLosses.h"
#include "FileIO/ZRM/MXZrmSaveCheck.h"
#include "FrameworkData/MXFWDModifyFeatures.h"
#include "Platform/FileError.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPriorityTable.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXSeedReadFault.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/MainFrame.h"

#include <QString>
#include <algorithm>
#include <cassert>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr char kReadFailure[] = "파일을 읽는데 실패하였습니다.";
constexpr char kSeedMissing[] = "Seed 파일이 없습니다.\n기본 파일을 생성합니다.";

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

constexpr char kNotReadable[] = "읽을 수 있는 레코드가 하나도 없습니다.";
constexpr char kNotMapFormat[] = "지도 파일이 아닙니다. 열 수 있는 형식: zrm, zrb, kvs, zrd, dxf, dwg, dgn, shp";

bool IsMapExtension(const std::string& extension)
{
    for (const char* known : {"zrm", "zrb", "kvs", "zrd", "dxf", "dwg", "dgn", "shp"})
        if (extension == known)
            return true;
    return false;
}

// Why a reader refused a file: where the damage is, as its report tells.
std::string RefusalReason(const MXReadReport& report)
{
    std::string reason = "지도 파일이 아니거나 손상되었습니다. " + std::string(kNotReadable);
    if (report.HasStopped())
        reason += "\n" + report.Place(report.StoppedAt()) + ": " + report.StopReason();
    else if (!report.DroppedAt().empty())
        reason += "\n손상된 레코드: " + report.Place(report.DroppedAt().front());
    return reason;
}

// Whether Save As writes a map in the format it was read from.
bool WritesOwnFormat(const std::string& extension)
{
    for (const char* written : {"kvs", "zrd", "zrm", "zrb", "dxf", "shp"})
        if (extension == written)
            return true;
    return false;
}

// The extent a new or empty map starts with.
void GiveStartExtent(CMXVectorEngine& dataSet)
{
    dataSet.m_mxMBR.SetRect(0, 0, 1000, 1000);
    dataSet.m_mxPriorityList.m_mxViewWindow = dataSet.m_mxMBR;
}

void ApplyPriorityTable(CMXVectorEngine& dataSet)
{
    const std::string& table = MXAppSettings().ZRMPriorityTablePath;
    if (table.empty())
        return;
    if (auto names = MXReadPriorityTable(table))
        dataSet.ApplyPriorityNames(*names);
}

} // namespace

std::string MXDocumentExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

namespace {

// A save the operator declined says so in the command window; one that failed, in an
// error box naming the file.
void TellSaveEnded(int nResult, const std::string& path)
{
    if (nResult == MX_RESULT_CANCELLED)
        MXFrameServices().AddCommandMessage(MXSaveDeclinedMessage(path), MX_COMMAND_INFO);
    else if (nResult != MX_RESULT_SUCCESS)
        MXMessageBox(MXSaveFailedMessage(path), std::string(), MXPromptIcon::Error);
}

} // namespace

bool MXWriteBackStore(CMXDBEngine& engine)
{
    engine.ApplyEditHistory();
    if (engine.m_nKind != MX_DBKIND_ACCESS || engine.m_strPath.empty() || !engine.IsOpen())
        return true;
    const std::string working = MXWorkingCopyOf(engine.m_strPath);
    if (working.empty() || !FileExists(working))
        return true; // the engine works on the store itself
    const std::string driver = engine.m_strDriver;
    const std::string store = engine.m_strPath;
    engine.Close();
    const bool ok = MXSaveBackStore(working, store) == MXSaveBackStatus::Saved;
    engine.Open(working, driver, false);
    // Opening names the file opened: the engine goes on naming its store, which the next
    // save writes back to.
    engine.m_strPath = store;
    if (!ok)
        MXFrameServices().AddCommandMessage(store + " 속성 저장소를 저장하지 못했습니다.", MX_COMMAND_ERROR);
    return ok;
}

void MXTellAttributeFileLeft(const CMXVectorEngine& dataSet, const CMXDBEngineArray& engines)
{
    if (engines.FindByDataSetId(dataSet.m_nDataSetId))
        return;
    const std::string extension = MXDocumentExtension(dataSet.m_pszFilePath);
    const char* store = extension == "zrm"                         ? "zra"
                        : extension == "zrb"                       ? "zrn"
                        : extension == "kvs" || extension == "zrd" ? "mdb"
                                                                   : nullptr;
    const std::string file = store ? MXFindCompanion(dataSet.m_pszFilePath, store) : std::string();
    if (file.empty() || !FileExists(file))
        return;
    const std::string told = dataSet.m_pszFilePath + " 파일을 저장하였습니다. 이 지도에는 연결된 속성 저장소가 없어 " +
                             "속성 파일 " + file + "은(는) 저장하지 않고 그대로 두었습니다.";
    MXFrameServices().AddCommandMessage(told, MX_COMMAND_INFO);
}

CKartoviaDoc::CKartoviaDoc(CMainFrame* pFrame) : m_pFrame(pFrame)
{
    m_select.m_pMapFileSet = &m_mapFileSet;
    m_snap.m_pMapFileSet = &m_mapFileSet;
    m_undoManager.m_pMapFileSet = &m_mapFileSet;
    m_undoManager.m_pFollower = &m_attributeFollower;
    m_undoManager.m_pMadeRows = &m_madeRows;
    m_mapFileSet.m_pUndoManager = &m_undoManager;
}

CKartoviaDoc::~CKartoviaDoc()
{
    // The views still attached let go while everything they may hold of the map is whole.
    while (!m_attachedViews.empty()) {
        IMXDocumentView* view = m_attachedViews.back();
        m_attachedViews.pop_back();
        view->OnDocumentGone(*this);
    }
    // The engines belong to the document; the array frees only itself.
    for (int i = 0; i < m_dbEngines.GetSize(); ++i) {
        CMXDBEngine* engine = m_dbEngines.GetAt(i);
        if (engine && engine->IsOpen())
            engine->Close();
        delete engine;
    }
    // What the framework client kept of the rows its entities were read from goes with them.
    MXFWDForgetRowVersions(m_mapFileSet, m_undoManager);
    // The history may hold entities of the data sets: it goes first.
    m_undoManager.Clear();
}

std::vector<QWidget*> CKartoviaDoc::Views() const
{
    std::vector<QWidget*> views;
    if (!m_pFrame)
        return views;
    for (CChildFrame* child : m_pFrame->ChildFrames())
        if (child->GetDocument() == this && child->View())
            views.push_back(child->View());
    return views;
}

void CKartoviaDoc::AttachView(IMXDocumentView* pView)
{
    if (pView && std::find(m_attachedViews.begin(), m_attachedViews.end(), pView) == m_attachedViews.end())
        m_attachedViews.push_back(pView);
}

void CKartoviaDoc::DetachView(IMXDocumentView* pView)
{
    std::erase(m_attachedViews, pView);
}

bool CKartoviaDoc::HasOtherView(const IMXDocumentView* pView) const
{
    return std::any_of(m_attachedViews.begin(), m_attachedViews.end(),
                       [pView](const IMXDocumentView* view) { return view != pView; });
}

bool CKartoviaDoc::OnNewDocument()
{
    DeleteContents();
    m_strPath = g_szMainWindowTitle;
    if (m_pFrame)
        m_pFrame->SetMapFileSet(&m_mapFileSet);
    return true;
}

void CKartoviaDoc::DeleteContents()
{
    if (m_pFrame && !MXAppSettings().m_bPrintMode)
        m_pFrame->ClearDocumentControls();
}

CMXVectorEngine* CKartoviaDoc::CreateFromSeed(const std::string& path, bool& bSeedMissing)
{
    auto* dataSet = new CMXVectorEngine();
    const std::optional<std::string>& seed = MXAppSettings().SeedFilePath;
    if (!seed || dataSet->LoadSeedFile(*seed) != MX_RESULT_SUCCESS) {
        // A seed file that is there but refused is named with its fault.
        if (seed && FileExists(*seed))
            m_strOpenWarning = *seed + " " + kReadFailure + "\n" + MXSeedReadFault() + "\n기본 파일을 생성합니다.";
        else
            bSeedMissing = true;
        if (!dataSet->EnsureDefaultLayer()) {
            delete dataSet;
            return nullptr;
        }
    }
    GiveStartExtent(*dataSet);
    dataSet->m_pszFilePath = path;
    return dataSet;
}

bool CKartoviaDoc::ImportByExtension(CMXVectorEngine& dataSet, const std::string& extension)
{
    const std::string& path = dataSet.m_pszFilePath;
    if (extension == "shp") {
        // The .dbf beside the shapefile becomes the data set's dBase attribute engine.
        CMXDBEngineArray made;
        const unsigned long nPromptsBefore = MXPromptsShown();
        const bool bRead =
            dataSet.LoadShapefile(path, &made) == MX_RESULT_SUCCESS && dataSet.m_mxUserLayerList.GetCount() > 0;
        for (int i = 0; i < made.GetSize(); ++i) {
            CMXDBEngine* engine = made.GetAt(i);
            if (bRead) {
                engine->m_pUndoManager = &m_undoManager;
                m_dbEngines.Add(engine);
            } else {
                delete engine;
            }
        }
        if (!bRead) {
            if (MXPromptsShown() == nPromptsBefore)
                MXMessageBox(path + " 파일을 불러오는데 실패하였습니다.\n" + kNotReadable, std::string(),
                             MXPromptIcon::Error);
            return false;
        }
        dataSet.RecalcExtent();
        return true;
    }
    if (extension == "dxf" || extension == "dwg" || extension == "dgn") {
        const unsigned long nPromptsBefore = MXPromptsShown();
        const bool bRead =
            MXRunFormatHandler(MXFormatOperation::Read, extension, dataSet, nullptr, path) == MX_RESULT_SUCCESS;
        if (extension == "dgn")
            dataSet.RecalcExtent();
        if (bRead)
            return true;
        // A failed import that read nothing is refused; one that read part goes on. The
        // reader's own message, when it gave one, is the only one.
        const bool bNothingRead = dataSet.GetEntityCount() == 0;
        if (MXPromptsShown() != nPromptsBefore)
            return !bNothingRead;
        MXMessageBox(path + " 파일을 불러오는데 실패하였습니다." +
                         (bNothingRead ? "\n" + std::string(kNotReadable) : std::string()),
                     std::string(), MXPromptIcon::Error);
        return !bNothingRead;
    }
    auto* engine = new CMXDBEngine();
    const bool bBinary = extension == "zrb";
    const int nResult = bBinary ? dataSet.ImportZrb(engine) : dataSet.ImportZrm(engine);
    if (nResult != MX_RESULT_SUCCESS) {
        delete engine;
        // The reader keeps nothing of a file it could not read: the map is refused.
        MXMessageBox(std::string(bBinary ? "File Open Fail" : "File open Fail") + "\n" + path + "\n" +
                         RefusalReason(MXCurrentReadReport()),
                     std::string(), MXPromptIcon::Error);
        return false;
    }
    if (engine->IsOpen()) {
        engine->m_pUndoManager = &m_undoManager;
        m_dbEngines.Add(engine);
        // An attribute file read only in part is said at once: which file, what was left out.
        if (!engine->GetOpenProblem().empty())
            m_strStoreWarning = engine->GetOpenProblem();
    } else {
        // A map without its attribute file opens without attributes, and says so.
        if (engine->m_strPath.empty())
            MXFrameServices().AddCommandMessage(MXReplaceExtension(path, bBinary ? "zrn" : "zra") +
                                                    " 속성 파일이 없어 지도를 속성 없이 열었습니다.",
                                                MX_COMMAND_INFO);
        // An attribute file that cannot be used is said at once, with its reason; the
        // map opens without it and names no store it does not use.
        if (!engine->GetOpenProblem().empty())
            m_strStoreWarning = engine->m_strPath + " 속성 파일을 사용할 수 없습니다.\n" + engine->GetOpenProblem() +
                                "\n지도는 속성 없이 열었습니다. 속성 파일은 저장할 때 덮어쓰지 않습니다.";
        if (!engine->m_strPath.empty() && dataSet.m_pszDescription.rfind(engine->m_strPath + ";", 0) == 0)
            dataSet.SetDescription("");
        delete engine;
    }
    ApplyPriorityTable(dataSet);
    return true;
}

CMXSystemLayer* CKartoviaDoc::FindStartLayer(CMXVectorEngine& dataSet)
{
    if (CMXSystemLayer* layer = dataSet.FindSystemLayerById(dataSet.m_nActiveLayerId))
        return layer;
    bool bFirstGroupHasLayer = false;
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        if (group)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                bFirstGroupHasLayer = bFirstGroupHasLayer || layer != nullptr;
        break;
    }
    if (!bFirstGroupHasLayer)
        dataSet.EnsureDefaultLayer();
    // The first layer of the groups in order: an empty first group does not hide the
    // default layer made behind it.
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer) {
                    dataSet.m_nActiveLayerId = layer->m_nLayerId;
                    return dataSet.FindSystemLayerById(layer->m_nLayerId);
                }
    return nullptr;
}

bool CKartoviaDoc::OnOpenDocument(const std::string& path)
{
    return ReadDocument(path, m_pFrame ? m_pFrame->m_nOpenMode : 0) && ShowDocument();
}

bool CKartoviaDoc::ReadDocument(const std::string& requested, int nOpenMode)
{
    // The map keeps its whole path: a later save or reopen from another folder finds it.
    const std::string path = MXAbsolutePath(requested);
    m_bNewMap = nOpenMode == 1;
    m_bSeedMissing = false;
    m_strOpenWarning.clear();
    m_strStoreWarning.clear();
    if (const std::string why = MXUnreadableFileReason(path, !m_bNewMap); !why.empty()) {
        MXMessageBox(path + "\n" + why, std::string(), MXPromptIcon::Error);
        return false;
    }
    const std::string extension = MXDocumentExtension(path);
    if (!m_bNewMap && !IsMapExtension(extension)) {
        MXMessageBox(path + "\n" + kNotMapFormat, std::string(), MXPromptIcon::Error);
        return false;
    }
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::RecentFile, path);
    m_strPath = path;

    CMXReadReportScope readReport;
    if (m_bNewMap) {
        CMXVectorEngine* dataSet = CreateFromSeed(path, m_bSeedMissing);
        if (!dataSet)
            return false;
        m_mapFileSet.Add(dataSet);
    } else if (extension == "zrd" || extension == "kvs") {
        // The file set opens the seed file with its references and fits every data
        // set's view to the union extent widened by a fiftieth on each side.
        // The file set reports a seed file it cannot read.
        if (m_mapFileSet.OpenFile(path, &m_dbEngines, false) != 1) {
            m_mapFileSet.RemoveAll();
            return false;
        }
        for (int i = 0; i < m_dbEngines.GetSize(); ++i)
            if (CMXDBEngine* engine = m_dbEngines.GetAt(i); engine && !engine->m_pUndoManager)
                engine->m_pUndoManager = &m_undoManager;
    } else {
        auto* dataSet = new CMXVectorEngine();
        GiveStartExtent(*dataSet);
        dataSet->m_pszFilePath = path;
        const int nEngines = m_dbEngines.GetSize();
        m_mapFileSet.NoteFilesBeforeRead(path);
        if (!ImportByExtension(*dataSet, extension)) {
            delete dataSet;
            return false;
        }
        // Adding grows the union extent by what was read; the engine takes the
        // number the set gives the data set.
        m_mapFileSet.Add(dataSet);
        for (int i = nEngines; i < m_dbEngines.GetSize(); ++i)
            m_dbEngines.GetAt(i)->m_nDataSetId = dataSet->m_nDataSetId;
    }
    // The readers' "reading ..." line has done its work.
    MXFrameServices().SetStatusText(std::string());
    const MXReadReport& report = readReport.Report();
    if (report.IsDamaged() || !report.NotKept().empty()) {
        if (report.IsDamaged())
            m_strOpenWarning = path + " 파일의 일부만 읽었습니다.\n" + report.Summary();
        if (!report.NotKept().empty()) {
            m_strOpenWarning += (m_strOpenWarning.empty() ? path : std::string()) +
                                "\n이 지도에 저장하면 다음 내용은 그대로 저장되지 않습니다:";
            for (const std::string& what : report.NotKept())
                m_strOpenWarning += "\n- " + what;
        }
        // A save over the file would lose what was not read or cannot be kept: the savers
        // ask first.
        if (CMXVectorEngine* read = m_mapFileSet.GetActive(); read && !m_bNewMap) {
            // The reader may have noted the file (or its attribute file) read in part already.
            read->NoteReadInPart(path, report);
            std::string& leftOut = read->m_filesReadInPart[path];
            for (const std::string& what : report.NotKept())
                leftOut += (leftOut.empty() ? "" : ", ") + what;
        }
    }
    if (!m_strStoreWarning.empty())
        m_strOpenWarning += (m_strOpenWarning.empty() ? "" : "\n\n") + m_strStoreWarning;

    CMXVectorEngine* active = m_mapFileSet.GetActive();
    m_pStartLayer = active ? FindStartLayer(*active) : nullptr;
    if (!m_pStartLayer) {
        MXMessageBox("파일을 읽는데 실패하였습니다", std::string(), MXPromptIcon::Error);
        return false;
    }
    // Edits a program left without saving, taken back, are this map's unsaved work.
    const CMXDBEngine* engine = m_dbEngines.FindByDataSetId(active->m_nDataSetId);
    active->m_bModified = engine && engine->m_bDbaseEditsRestored ? 1 : 0;
    return true;
}

bool CKartoviaDoc::ShowDocument()
{
    CMXVectorEngine* active = m_mapFileSet.GetActive();
    if (!active || !m_pStartLayer)
        return false;
    DeleteContents();
    if (m_pFrame) {
        m_pFrame->SetMapFileSet(&m_mapFileSet);
        m_pFrame->UpdateLayerControls(&active->m_mxUserLayerList, 0);
        m_pFrame->UpdateSymbolDialogs(active);
        m_pFrame->RequestIndexRedraw(true);
    }
    SetActiveSystemLayer(m_pStartLayer);
    if (m_pFrame)
        m_pFrame->UpdateChildCaptions();

    const std::vector<QWidget*> views = Views();
    for (QWidget* view : views)
        if (auto* documentView = dynamic_cast<IMXDocumentView*>(view))
            documentView->OnDocumentOpened(*this);
    if (!views.empty())
        if (auto* target = dynamic_cast<IMXCommandTarget*>(views.front()))
            target->OnCommand(MX_ID_VIEW_ZOOM_ALL);

    m_undoManager.Clear();
    if (m_bNewMap)
        if (const int nSaved = m_mapFileSet.SaveActive(true); nSaved != MX_RESULT_SUCCESS)
            TellSaveEnded(nSaved, m_strPath);
    if (m_bSeedMissing)
        MXMessageBox(kSeedMissing, "Error", MXPromptIcon::Error);
    if (!m_strOpenWarning.empty())
        MXMessageBox(m_strOpenWarning, std::string(), MXPromptIcon::Warning);
    return true;
}

bool CKartoviaDoc::OnCloseDocument()
{
    if (m_pFrame) {
        if (!m_pFrame->m_bClosingApplication) {
            if (m_pFrame->QueryCloseDocument() == 0) {
                m_pFrame->m_bCloseRefused = true;
                return false;
            }
            m_pFrame->m_bCloseRefused = false;
        }
        if (!MXAppSettings().m_bPrintMode)
            m_pFrame->RequestIndexRedraw(false);
        // Nothing may keep pointing into the document once it is gone.
        m_pFrame->SetMapFileSet(nullptr);
        m_pFrame->SetActiveLayer(nullptr);
        m_pFrame->UpdateSymbolDialogs(nullptr);
        m_pFrame->setWindowTitle(QString::fromUtf8(g_szMainWindowTitle));
    }
    return true;
}

void CKartoviaDoc::SetPathName(const std::string& path, bool bAddToRecent)
{
    m_strPath = path;
    if (bAddToRecent && m_pFrame)
        m_pFrame->AddToRecentFileList(path);
}

void CKartoviaDoc::SetActiveSystemLayer(CMXSystemLayer* pActiveLayer)
{
    assert(pActiveLayer != nullptr && "pActiveLayer != NULL");
    if (!pActiveLayer)
        return;
    if (m_pFrame)
        m_pFrame->SetActiveLayer(pActiveLayer);
    if (CMXVectorEngine* active = m_mapFileSet.GetActive()) {
        active->m_nActiveLayerId = pActiveLayer->m_nLayerId;
        active->m_crLineColor = pActiveLayer->m_crLineColor;
        active->m_crFillColor = pActiveLayer->m_crFillColor;
        active->m_nLineType = pActiveLayer->m_nLineType;
        active->m_nLineWidth = pActiveLayer->m_nLineWidth;
    }
}

namespace {

// Saves the active data set under the new name, in the format of that name, and makes
// the new name the document's. MX_RESULT_CANCELLED when the operator declined a question
// on the way (nothing written); a failure has been reported.
int SaveActiveUnder(CKartoviaDoc& document, CMainFrame* pFrame, const std::string& newPath)
{
    CMXMapFileSet& fileSet = document.GetMapFileSet();
    CMXVectorEngine* active = fileSet.GetActive();
    if (!active)
        return MX_RESULT_FAILURE;
    const std::string oldPath = active->m_pszFilePath;
    const bool bOldHeldElsewhere = !fileSet.HeldElsewhereBy(*active).empty();
    // A question declined on the way wrote nothing and is no failure.
    if (const int nResult = fileSet.SaveActiveAs(newPath, &document.GetDBEngines(), MX_SEED_VERSION_CURRENT);
        nResult != MX_RESULT_SUCCESS) {
        if (nResult != MX_RESULT_CANCELLED)
            MXMessageBox(MXSaveFailedMessage(newPath), std::string(), MXPromptIcon::Error);
        return nResult == MX_RESULT_CANCELLED ? MX_RESULT_CANCELLED : MX_RESULT_FAILURE;
    }
    // The autosave file of the old name has no use any more (unless it is its holder's).
    if (MXDocumentExtension(oldPath) != "kvk" && !bOldHeldElsewhere) {
        std::error_code error;
        std::filesystem::remove(MXReplaceExtension(oldPath, "kvk"), error);
    }
    document.SetPathName(newPath);
    // The other data sets' edits are not saved: they stay undoable.
    document.GetUndoManager().ForgetDataSet(active->m_nDataSetId);
    if (pFrame) {
        pFrame->SetMapFileSet(&fileSet);
        pFrame->UpdateLayerControls(&active->m_mxUserLayerList, 0);
        pFrame->UpdateTitle();
        pFrame->UpdateChildCaptions();
    }
    return MX_RESULT_SUCCESS;
}

// The seed form is written under a name the operator did not choose: a seed file already
// there (with its store) is replaced only when the operator says so.
bool ConfirmSeedFormTarget(const std::string& seedPath)
{
    if (!FileExists(seedPath))
        return true;
    const std::string store = MXFindCompanion(seedPath, "mdb");
    return MXPromptDefaultNo(seedPath + " 파일이 이미 있습니다." +
                                 (FileExists(store) ? "\n저장하면 이 파일과 속성 저장소 " + store + "이(가) 바뀝니다."
                                                    : std::string("\n저장하면 이 파일이 바뀝니다.")) +
                                 "\n\n바꾸시겠습니까?\n아니요: 저장하지 않습니다.",
                             "저장경고") == MXPromptAnswer::Yes;
}

} // namespace

bool CKartoviaDoc::OnFileSaveAs()
{
    const CMXVectorEngine* active = m_mapFileSet.GetActive();
    const std::string path = active ? active->m_pszFilePath : std::string();
    const int nResult = SaveAsResult();
    if (nResult == MX_RESULT_CANCELLED)
        MXFrameServices().AddCommandMessage(path + " 파일을 다른 이름으로 저장하지 않았습니다.", MX_COMMAND_INFO);
    return nResult == MX_RESULT_SUCCESS;
}

int CKartoviaDoc::SaveAsResult()
{
    CMXVectorEngine* active = m_mapFileSet.GetActive();
    if (!active)
        return MX_RESULT_FAILURE;
    const std::string oldPath = active->m_pszFilePath;
    std::string fileName = CMXCommonUtil::GetPathPart(oldPath, 0x0011);
    const std::size_t dot = oldPath.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : oldPath.substr(dot + 1);
    // The dialog offers only what Save As writes: the map's own format, or the seed form
    // for a map of a format that has no writer here.
    if (!WritesOwnFormat(MXDocumentExtension(oldPath))) {
        extension = "kvs";
        fileName = MXReplaceExtension(fileName, extension);
    }
    const std::string filter = "Map Files(*." + extension + ")|*." + extension + "|";
    CMXFileDialog dialog(false, extension.c_str(), fileName.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         filter.c_str(), m_pFrame);
    if (dialog.DoModal() != MX_IDOK)
        return MX_RESULT_CANCELLED;
    std::string newPath = dialog.GetPathName();
    const std::string newExtension = MXDocumentExtension(newPath);
    if (newExtension == "zrm" || newExtension == "zrb") {
        const MXZrmSaveChoice choice = MXConfirmZrmSave(*active, newPath);
        if (choice == MXZrmSaveChoice::Cancel)
            return MX_RESULT_CANCELLED;
        if (choice == MXZrmSaveChoice::SaveSeedForm) {
            newPath = MXReplaceExtension(newPath, "kvs");
            if (!ConfirmSeedFormTarget(newPath))
                return MX_RESULT_CANCELLED;
        } else if (!MXConfirmZrmAttributeLosses(*active, m_dbEngines.FindByDataSetId(active->m_nDataSetId), newPath))
            return MX_RESULT_CANCELLED;
    }
    // What a ZRM map leaves out has been asked about with the seed form's offer.
    std::optional<CMXExportLossesAsked> asked;
    if (const std::string written = MXDocumentExtension(newPath); written == "zrm" || written == "zrb")
        asked.emplace(*active, newPath);
    return SaveActiveUnder(*this, m_pFrame, newPath);
}

bool CKartoviaDoc::SaveActive()
{
    const CMXVectorEngine* active = m_mapFileSet.GetActive();
    const std::string path = active ? active->m_pszFilePath : std::string();
    // A failure has been reported where it happened, naming what failed.
    const int nResult = SaveActiveResult();
    if (nResult == MX_RESULT_CANCELLED)
        MXFrameServices().AddCommandMessage(MXSaveDeclinedMessage(path), MX_COMMAND_INFO);
    return nResult == MX_RESULT_SUCCESS;
}

int CKartoviaDoc::SaveActiveResult()
{
    CMXVectorEngine* active = m_mapFileSet.GetActive();
    if (!active)
        return MX_RESULT_FAILURE;
    // An edited map read only in part keeps its file: the operator may save it under
    // another name. (Unedited, the file set writes nothing.)
    const std::string leftOut = active->ReadInPart(active->m_pszFilePath);
    if (!leftOut.empty() && active->m_bModified)
        return MXPrompt(MXPartlyReadLossText(active->m_pszFilePath, leftOut) +
                            "\n\n이 파일은 그대로 두고 다른 이름으로 저장하시겠습니까?\n아니요: 저장하지 않습니다.",
                        MXPromptButtons::YesNo, MXPromptAnswer::No, "저장경고",
                        MXPromptIcon::Warning) == MXPromptAnswer::Yes
                   ? SaveAsResult()
                   : MX_RESULT_CANCELLED;
    // A map another program holds, or whose files another has changed since, is written as
    // the operator says before any other question.
    if (const int nChecked = m_mapFileSet.CheckBeforeWrite(*active); nChecked != MX_RESULT_SUCCESS)
        return nChecked;
    CMXDBEngine* engine = m_dbEngines.FindByDataSetId(active->m_nDataSetId);
    // A store used through a working copy is written back to the store it stands for;
    // other stores are written by the map's own writer.
    CMXDBEngine* mapEngine = engine && engine->m_nKind != MX_DBKIND_ACCESS ? engine : nullptr;
    // A shapefile map without a store the writer takes keeps its .dbf: only a new name
    // writes a new one.
    if (const std::string dbf = MXUnboundDbaseOf(*active, mapEngine); !dbf.empty())
        return MXPrompt(MXUnboundDbaseText(active->m_pszFilePath, dbf) +
                            "\n\n다른 이름으로 저장하시겠습니까?\n아니요: 저장하지 않습니다.",
                        MXPromptButtons::YesNo, MXPromptAnswer::No, "저장경고",
                        MXPromptIcon::Warning) == MXPromptAnswer::Yes
                   ? SaveAsResult()
                   : MX_RESULT_CANCELLED;
    // A ZRM map cannot hold symbol shapes, curves or user line styles: the operator
    // chooses between the seed form, the ZRM map without them, and not saving; the
    // writer then does not ask again.
    std::optional<CMXExportLossesAsked> asked;
    if (const std::string extension = MXDocumentExtension(active->m_pszFilePath);
        leftOut.empty() && (extension == "zrm" || extension == "zrb")) {
        switch (MXConfirmZrmSave(*active, active->m_pszFilePath)) {
        case MXZrmSaveChoice::Cancel:
            return MX_RESULT_CANCELLED;
        case MXZrmSaveChoice::SaveSeedForm: {
            const std::string seedPath = MXReplaceExtension(active->m_pszFilePath, "kvs");
            if (!ConfirmSeedFormTarget(seedPath))
                return MX_RESULT_CANCELLED;
            if (const int nSaved = SaveActiveUnder(*this, m_pFrame, seedPath); nSaved != MX_RESULT_SUCCESS)
                return nSaved;
            RemoveAutosaveFile();
            return MX_RESULT_SUCCESS;
        }
        case MXZrmSaveChoice::WriteZrm:
            if (!MXConfirmZrmAttributeLosses(*active, m_dbEngines.FindByDataSetId(active->m_nDataSetId),
                                             active->m_pszFilePath))
                return MX_RESULT_CANCELLED;
            asked.emplace(*active, active->m_pszFilePath);
            break;
        }
    }
    // A question of the writer that the operator declined wrote nothing: no failure.
    if (const int nWritten = m_mapFileSet.SaveActiveWithDatabase(mapEngine, true); nWritten != MX_RESULT_SUCCESS) {
        if (nWritten != MX_RESULT_CANCELLED)
            TellSaveEnded(MX_RESULT_FAILURE, active->m_pszFilePath);
        return nWritten == MX_RESULT_CANCELLED ? MX_RESULT_CANCELLED : MX_RESULT_FAILURE;
    }
    // The map is written; the store that could not be written back is the file that failed.
    if (engine && !engine->m_strPath.empty() && !MXWriteBackStore(*engine)) {
        TellSaveEnded(MX_RESULT_FAILURE, engine->m_strPath);
        return MX_RESULT_FAILURE;
    }
    MXTellAttributeFileLeft(*active, m_dbEngines);
    // The store written back is the map's own as well.
    m_mapFileSet.NoteFilesWritten(*active);
    m_undoManager.ForgetDataSet(active->m_nDataSetId);
    RemoveAutosaveFile();
    return MX_RESULT_SUCCESS;
}

int CKartoviaDoc::ExportActive(const std::string& path)
{
    CMXVectorEngine* active = m_mapFileSet.GetActive();
    if (!active)
        return MX_RESULT_FAILURE;
    const std::string oldPath = active->m_pszFilePath;
    const int nResult = m_mapFileSet.ExportActive(path, &m_dbEngines);
    if (nResult != MX_RESULT_SUCCESS || active->m_pszFilePath == oldPath)
        return nResult;
    SetPathName(active->m_pszFilePath);
    // The exported file holds the edits: they cannot be undone into the file left behind.
    m_undoManager.ForgetDataSet(active->m_nDataSetId);
    if (m_pFrame) {
        m_pFrame->SetMapFileSet(&m_mapFileSet);
        m_pFrame->UpdateTitle();
    }
    return nResult;
}

bool CKartoviaDoc::SaveAll()
{
    // A ZRM or shapefile map is written with its tables, as Save writes it; a store used
    // through a working copy is written back as soon as its map is written. Each map is
    // saved whole, its edits leaving the history with it; one that cannot be saved stops
    // the run and keeps its files and its history, as every map after it does.
    CMXDBEngineArray mapEngines;
    for (int i = 0; i < m_dbEngines.GetSize(); ++i)
        if (CMXDBEngine* engine = m_dbEngines.GetAt(i); engine && engine->m_nKind != MX_DBKIND_ACCESS)
            mapEngines.Add(engine);
    bool bStoresSaved = true;
    const auto saved = [this, &bStoresSaved](CMXVectorEngine& dataSet) {
        if (CMXDBEngine* engine = m_dbEngines.FindByDataSetId(dataSet.m_nDataSetId);
            engine && !engine->m_strPath.empty())
            bStoresSaved = MXWriteBackStore(*engine) && bStoresSaved;
        MXTellAttributeFileLeft(dataSet, m_dbEngines);
        m_undoManager.ForgetDataSet(dataSet.m_nDataSetId);
    };
    CMXVectorEngine* stopped = nullptr;
    if (const int nResult = m_mapFileSet.SaveAll(true, &mapEngines, saved, &stopped); nResult != MX_RESULT_SUCCESS) {
        // The map the run stopped at is the one named, and the maps left unsaved after it.
        const std::string path = stopped ? stopped->m_pszFilePath : m_strPath;
        std::string after;
        bool bPast = false;
        for (const CMXVectorEngine* dataSet : m_mapFileSet.m_dataSets) {
            if (dataSet && bPast && dataSet->m_bModified)
                after += "\n- " + dataSet->m_pszFilePath;
            bPast = bPast || dataSet == stopped;
        }
        if (!after.empty())
            after = "\n그 뒤의 다음 파일도 저장하지 않았습니다:" + after;
        if (nResult == MX_RESULT_CANCELLED)
            MXFrameServices().AddCommandMessage(MXSaveDeclinedMessage(path) + after, MX_COMMAND_INFO);
        else
            MXMessageBox(MXSaveFailedMessage(path) + after, std::string(), MXPromptIcon::Error);
        return false;
    }
    RemoveAutosaveFile();
    return bStoresSaved;
}

bool CKartoviaDoc::IsModified() const
{
    for (const CMXVectorEngine* dataSet : m_mapFileSet.m_dataSets)
        if (dataSet && dataSet->m_bModified)
            return true;
    return false;
}

void CKartoviaDoc::RemoveAutosaveFile()
{
    const CMXVectorEngine* active = m_mapFileSet.GetActive();
    // A map kept under the autosave extension itself is never removed, nor the autosave
    // file of a map another program holds.
    if (!active || active->m_pszFilePath.empty() || MXDocumentExtension(active->m_pszFilePath) == "kvk" ||
        !m_mapFileSet.HeldElsewhereBy(*active).empty())
        return;
    std::error_code error;
    std::filesystem::remove(MXReplaceExtension(active->m_pszFilePath, "kvk"), error);
}
