#include "app/KartoviaDoc.h"

#include "Vector/MXViewCodes.h"

#include "Control/MXDialogUtil.h"
#include "Database/MXDBConnect.h"
#include "Platform/FrameServices.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Utility/MXAppSettings.h"
#include "Utility/MXCommonUtil.h"
#include "Vector/MXFormatHandlers.h"
#include "Vector/MXPriorityTable.h"
#include "Vector/MXResultCode.h"
#include "Vector/MXSystemLayer.h"
#include "Vector/MXUserLayer.h"
#include "Vector/MXVectorEngine.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/MXFileDialog.h"
#include "app/MainFrame.h"

#include <QString>
#include <cassert>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

constexpr char kReadFailure[] = "파일을 읽는데 실패하였습니다.";
constexpr char kSeedMissing[] = "Seed 파일이 없습니다.\n기본 파일을 생성합니다.";

bool IsReadableFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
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

bool MXWriteBackStore(CMXDBEngine& engine)
{
    engine.ApplyEditHistory();
    if (engine.m_nKind != MX_DBKIND_ACCESS || engine.m_strPath.empty() || !engine.IsOpen())
        return true;
    const std::string working = MXWorkingCopyOf(engine.m_strPath);
    if (working.empty() || !FileExists(working))
        return true; // the engine works on the store itself
    const std::string driver = engine.m_strDriver;
    engine.Close();
    const bool ok = MXSaveBackStore(working, engine.m_strPath) == MXSaveBackStatus::Saved;
    engine.Open(working, driver, false);
    if (!ok)
        MXFrameServices().AddCommandMessage(engine.m_strPath + " 속성 저장소를 저장하지 못했습니다.", MX_COMMAND_ERROR);
    return ok;
}

CKartoviaDoc::CKartoviaDoc(CMainFrame* pFrame) : m_pFrame(pFrame)
{
    m_select.m_pMapFileSet = &m_mapFileSet;
    m_snap.m_pMapFileSet = &m_mapFileSet;
    m_undoManager.m_pMapFileSet = &m_mapFileSet;
    m_mapFileSet.m_pUndoManager = &m_undoManager;
}

CKartoviaDoc::~CKartoviaDoc()
{
    // The engines belong to the document; the array frees only itself.
    for (int i = 0; i < m_dbEngines.GetSize(); ++i) {
        CMXDBEngine* engine = m_dbEngines.GetAt(i);
        if (engine && engine->IsOpen())
            engine->Close();
        delete engine;
    }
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

void CKartoviaDoc::ImportByExtension(CMXVectorEngine& dataSet, const std::string& extension)
{
    const std::string& path = dataSet.m_pszFilePath;
    if (extension == "dxf" || extension == "dwg" || extension == "dgn" || extension == "shp") {
        if (MXRunFormatHandler(MXFormatOperation::Read, extension, dataSet, nullptr, path) != MX_RESULT_SUCCESS)
            MXMessageBox(path + " 파일을 불러오는데 실패하였습니다.", std::string(), MXPromptIcon::Error);
        if (extension == "dgn" || extension == "shp")
            dataSet.RecalcExtent();
        return;
    }
    if (extension != "zrm" && extension != "zrb")
        return; // any other file opens as an empty map
    auto* engine = new CMXDBEngine();
    const bool bBinary = extension == "zrb";
    const int nResult = bBinary ? dataSet.ImportZrb(engine) : dataSet.ImportZrm(engine);
    if (nResult != MX_RESULT_SUCCESS) {
        delete engine;
        MXMessageBox(bBinary ? "File Open Fail" : "File open Fail", std::string(), MXPromptIcon::Error);
        return;
    }
    if (engine->IsOpen()) {
        engine->m_pUndoManager = &m_undoManager;
        m_dbEngines.Add(engine);
    } else {
        delete engine;
    }
    ApplyPriorityTable(dataSet);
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
    DeleteContents();
    if (!IsReadableFile(path)) {
        MXMessageBox(path + " " + kReadFailure, std::string(), MXPromptIcon::Error);
        return false;
    }
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::RecentFile, path);
    if (m_pFrame)
        m_pFrame->SetMapFileSet(&m_mapFileSet);
    SetPathName(path, false);

    const int nOpenMode = m_pFrame ? m_pFrame->m_nOpenMode : 0;
    const bool bNewMap = nOpenMode == 1;
    const std::string extension = MXDocumentExtension(path);
    bool bSeedMissing = false;
    if (bNewMap) {
        CMXVectorEngine* dataSet = CreateFromSeed(path, bSeedMissing);
        if (!dataSet)
            return false;
        m_mapFileSet.Add(dataSet);
    } else if (extension == "zrd" || extension == "kvs") {
        // The file set opens the seed file with its references and fits every data
        // set's view to the union extent widened by a fiftieth on each side.
        if (m_mapFileSet.OpenFile(path, &m_dbEngines, false) != 1) {
            m_mapFileSet.RemoveAll();
            return false;
        }
        for (int i = 0; i < m_dbEngines.GetSize(); ++i)
            if (CMXDBEngine* engine = m_dbEngines.GetAt(i); engine && !engine->m_pUndoManager)
                engine->m_pUndoManager = &m_undoManager;
        if (m_pFrame)
            m_pFrame->UpdateTitle();
    } else {
        auto* dataSet = new CMXVectorEngine();
        GiveStartExtent(*dataSet);
        dataSet->m_pszFilePath = path;
        const int nEngines = m_dbEngines.GetSize();
        ImportByExtension(*dataSet, extension);
        // Adding grows the union extent by what was read; the engine takes the
        // number the set gives the data set.
        m_mapFileSet.Add(dataSet);
        for (int i = nEngines; i < m_dbEngines.GetSize(); ++i)
            m_dbEngines.GetAt(i)->m_nDataSetId = dataSet->m_nDataSetId;
    }

    CMXVectorEngine* active = m_mapFileSet.GetActive();
    CMXSystemLayer* layer = active ? FindStartLayer(*active) : nullptr;
    if (!layer) {
        MXMessageBox("파일을 읽는데 실패하였습니다", std::string(), MXPromptIcon::Error);
        return false;
    }
    active->m_bModified = 0;

    if (m_pFrame) {
        m_pFrame->SetMapFileSet(&m_mapFileSet);
        m_pFrame->UpdateLayerControls(&active->m_mxUserLayerList, 0);
        m_pFrame->UpdateSymbolDialogs(active);
        m_pFrame->RequestIndexRedraw(true);
    }
    SetActiveSystemLayer(layer);

    const std::vector<QWidget*> views = Views();
    for (QWidget* view : views)
        if (auto* documentView = dynamic_cast<IMXDocumentView*>(view))
            documentView->OnDocumentOpened(*this);
    if (!views.empty())
        if (auto* target = dynamic_cast<IMXCommandTarget*>(views.front()))
            target->OnCommand(MX_ID_VIEW_ZOOM_ALL);

    m_undoManager.Clear();
    if (bNewMap)
        m_mapFileSet.SaveActive(true);
    if (bSeedMissing)
        MXMessageBox(kSeedMissing, "Error", MXPromptIcon::Error);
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

void CKartoviaDoc::OnFileSaveAs()
{
    CMXVectorEngine* active = m_mapFileSet.GetActive();
    if (!active)
        return;
    const std::string oldPath = active->m_pszFilePath;
    const std::string fileName = CMXCommonUtil::GetPathPart(oldPath, 0x0011);
    const std::size_t dot = oldPath.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : oldPath.substr(dot + 1);
    const std::string filter = "Map Files(*." + extension + ")|*." + extension + "|";
    CMXFileDialog dialog(false, extension.c_str(), fileName.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         filter.c_str(), m_pFrame);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string newPath = dialog.GetPathName();
    if (m_mapFileSet.SaveActiveAs(newPath, &m_dbEngines, MX_SEED_VERSION_CURRENT) != MX_RESULT_SUCCESS)
        return;
    SetPathName(newPath);
    m_undoManager.Clear();
    if (m_pFrame) {
        m_pFrame->SetMapFileSet(&m_mapFileSet);
        m_pFrame->UpdateLayerControls(&active->m_mxUserLayerList, 0);
        m_pFrame->UpdateTitle();
    }
}
