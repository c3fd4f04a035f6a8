// The view's attribute tools: attribute input (30703), attribute search (30709),
// attribute copy (33107), UFID creation (33108), attribute auto output (33021) and auto
// insertion (33022), each on the document's attribute stores. Input, copy and the auto
// output take map clicks; search, UFID creation and the auto insertion are dialogs.
#include "Database/MXCopyAttribute.h"
#include "Database/MXDBEngine.h"
#include "Database/MXInputAttribute.h"
#include "Database/ui/MXAttributeAutoOutputDlg.h"
#include "Database/ui/MXDBAttributeAutoInsertionDlg.h"
#include "Database/ui/MXUFIDCreateDlg.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QString>

namespace {

constexpr int MX_ID_ATTRIBUTE_INPUT = 30703;
constexpr int MX_ID_ATTRIBUTE_SEARCH = 30709;
constexpr int MX_ID_ATTRIBUTE_COPY = 33107;
constexpr int MX_ID_UFID_CREATE = 33108;
constexpr int MX_ID_ATTRIBUTE_AUTO_OUTPUT = 33021;
constexpr int MX_ID_ATTRIBUTE_AUTO_INSERT = 33022;

constexpr char MSG_CONNECT_FIRST[] = "First, Connect Database...";
constexpr char MSG_UFID_CONNECT_FIRST[] = "Database에 연결하신 후에 다시 시도하십시오.";
constexpr char MSG_UFID_SAVE_FIRST[] = "작업중인 파일이 저장됩니다. 진행하시겠습니까?";
constexpr char MSG_UFID_SAVE_DECLINED[] = "작업중인 파일을 저장하신 후에 다시 시도하십시오.";

void ShowConnectFirst()
{
    MXMessageBox(MSG_CONNECT_FIRST, "Warning!!", MXPromptIcon::Information);
}

// The default map number code: the data set's file name, lower-cased, its first 9
// characters.
std::string MapNumberOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const QString name = QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
    return name.toLower().left(9).toStdString();
}

// The value-to-symbol table of the auto output, in the installation's "Tables" folder.
std::string SymbolMapPath()
{
    return MXProfile::GetProfileString(std::string(), MXAppKey::SetupPath) + "/Tables/SymbolExtractMap.tbl";
}

} // namespace

bool CKartoviaView::OnAttributeToolCommand(int id)
{
    switch (id) {
    case MX_ID_ATTRIBUTE_INPUT:
        EndCurrentTool();
        if (!m_pDoc)
            return true;
        if (m_pDoc->GetDBEngines().GetSize() == 0) {
            ShowConnectFirst();
            return true;
        }
        StartAttributeInput();
        return true;
    case MX_ID_ATTRIBUTE_SEARCH:
        OnAttributeSearch();
        return true;
    case MX_ID_ATTRIBUTE_COPY:
        OnAttributeCopy();
        return true;
    case MX_ID_UFID_CREATE:
        OnUfidCreate();
        return true;
    case MX_ID_ATTRIBUTE_AUTO_OUTPUT:
        OnAttributeAutoOutput();
        return true;
    case MX_ID_ATTRIBUTE_AUTO_INSERT:
        OnAttributeAutoInsert();
        return true;
    default:
        return false;
    }
}

bool CKartoviaView::OnUpdateAttributeToolCommand(int id, bool& bEnabled, bool& bChecked)
{
    short nMode = 0;
    switch (id) {
    case MX_ID_ATTRIBUTE_INPUT:
        nMode = MX_MODE_ATTRIBUTE_INPUT;
        break;
    case MX_ID_ATTRIBUTE_SEARCH:
        nMode = MX_MODE_ATTRIBUTE_SEARCH;
        break;
    case MX_ID_ATTRIBUTE_COPY:
        nMode = MX_MODE_ATTRIBUTE_COPY;
        break;
    case MX_ID_ATTRIBUTE_AUTO_OUTPUT:
        nMode = MX_MODE_ATTRIBUTE_AUTO_OUTPUT;
        break;
    case MX_ID_UFID_CREATE:
    case MX_ID_ATTRIBUTE_AUTO_INSERT:
        break;
    default:
        return false;
    }
    bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
    bChecked = nMode != 0 && m_nMode == nMode;
    return true;
}

// Binds a new attribute input tool when none runs: the frame's dialog, the document's
// file set and engines; point picks in the active data set.
void CKartoviaView::StartAttributeInput()
{
    if (Tool(MXToolSlot::AttributeInput))
        return;
    auto tool = std::make_unique<CMXInputAttribute>();
    tool->Init(Host().AttributeInputForm(), &m_pDoc->GetMapFileSet(), &m_pDoc->GetDBEngines());
    SetTool(MXToolSlot::AttributeInput, std::move(tool));
    Host().ToolDialog(MXToolDialog::ChangeEntity, MXDialogAction::Hide);
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.m_nShape = 1;
    select.Restart();
    m_nMode = MX_MODE_ATTRIBUTE_INPUT;
    UpdateCursor();
}

std::intptr_t CKartoviaView::OnAttributeToolMessage(int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (id == UWM_MX_APPLY_ATTRIBUTES) {
        // The tool names what it could not store; a stored row marks the map edited. The
        // answer tells the dialog whether the row was stored: a refused one stays on screen.
        auto* tool = dynamic_cast<CMXInputAttribute*>(Tool(MXToolSlot::AttributeInput));
        // The dialog is shared by the windows: its record may have been loaded by the tool
        // of another window of the map, which then applies it.
        if (!tool && m_pDoc)
            for (QWidget* window : m_pDoc->Views())
                if (auto* other = qobject_cast<CKartoviaView*>(window); other && other != this) {
                    CMXTool* input = other->Tool(MXToolSlot::AttributeInput);
                    if (input && input->GetHeldEntity())
                        return other->OnAttributeToolMessage(id, wParam, lParam);
                }
        const bool bStored = tool && tool->Apply();
        if (bStored)
            Host().UpdateTitle();
        Invalidate();
        return bStored ? 1 : 0;
    }
    // UWM_MX_EDIT_ENTITY_ATTRIBUTES: another window opens the input tool on an entity.
    auto* entity = reinterpret_cast<CMXEntity*>(lParam);
    if (wParam == 1 || !entity || !m_pDoc)
        return 1;
    if (CMXAttributeInputForm* form = Host().AttributeInputForm())
        form->ClearFields();
    StartAttributeInput();
    // The tool is given this entity alone, not whatever candidates an earlier pick left.
    CMXCursorList only;
    only.AddTail(entity);
    if (auto* tool = dynamic_cast<CMXInputAttribute*>(Tool(MXToolSlot::AttributeInput)))
        tool->SetEntities(only);
    Invalidate();
    m_pDoc->GetSelect().Restart();
    return 1;
}

void CKartoviaView::OnAttributeSearch()
{
    EndCurrentTool();
    m_nMode = MX_MODE_ATTRIBUTE_SEARCH;
    if (!m_pDoc || m_pDoc->GetDBEngines().GetSize() == 0) {
        ShowConnectFirst();
        return;
    }
    Host().ShowAttributeSearch(&m_pDoc->GetMapFileSet(), &m_pDoc->GetDBEngines());
}

void CKartoviaView::OnAttributeCopy()
{
    EndCurrentTool();
    if (!m_pDoc)
        return;
    if (!Tool(MXToolSlot::AttributeCopy)) {
        auto tool = std::make_unique<CMXCopyAttribute>();
        tool->Init(&m_pDoc->GetMapFileSet(), &m_pDoc->GetUndoManager(), MX_MODE_ATTRIBUTE_COPY);
        tool->SetEngines(&m_pDoc->GetDBEngines());
        SetTool(MXToolSlot::AttributeCopy, std::move(tool));
    }
    m_nMode = MX_MODE_ATTRIBUTE_COPY;
    CMXSelect& select = m_pDoc->GetSelect();
    // Picks reach every data set shown; each target is written through its own store.
    select.SetAllFiles(true);
    select.Restart();
    if (m_pDoc->GetDBEngines().GetSize() == 0)
        ShowConnectFirst();
    else
        Tool(MXToolSlot::AttributeCopy)->m_pDBEngine = ActiveDBEngine();
    UpdateCursor();
    Invalidate();
}

void CKartoviaView::OnUfidCreate()
{
    EndCurrentTool();
    CMXDBEngine* engine = ActiveDBEngine();
    if (!engine) {
        MXMessageBox(MSG_UFID_CONNECT_FIRST, std::string(), MXPromptIcon::Information);
        return;
    }
    if (MXPrompt(MSG_UFID_SAVE_FIRST, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) != MXPromptAnswer::Ok) {
        MXMessageBox(MSG_UFID_SAVE_DECLINED, std::string(), MXPromptIcon::Information);
        return;
    }
    // As the save command: a map that could not be saved stops here (the save said why).
    CMXVectorEngine* dataSet = m_pDoc->GetActiveVectorEngine();
    if (!dataSet || !m_pDoc->SaveActive())
        return;
    m_viewHistory.Clear();
    CMXUFIDCreateDlg dialog(this);
    dialog.SetDataSet(engine, dataSet);
    dialog.SetHistory(&m_pDoc->GetDBEngines(), &m_pDoc->GetUndoManager());
    dialog.m_strManagementCode = "1000";
    dialog.m_strMapNumber = MapNumberOf(dataSet->m_pszFilePath);
    dialog.DoModal();
}

void CKartoviaView::OnAttributeAutoOutput()
{
    EndCurrentTool();
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    CMXDBEngine* engine = ActiveDBEngine();
    if (!dataSet || !engine) {
        ShowConnectFirst();
        return;
    }
    m_nMode = MX_MODE_ATTRIBUTE_AUTO_OUTPUT;
    m_pAutoOutputDlg = new CMXAttributeAutoOutputDlg(this);
    m_pAutoOutputDlg->SetDataSet(dataSet, engine, &m_pDoc->GetUndoManager());
    // A missing or foreign table leaves the map empty, and nothing is said.
    m_pAutoOutputDlg->Map().Load(SymbolMapPath());
    m_pAutoOutputDlg->m_onClosed = [this] { OnAttributeAutoOutputClosed(); };
    m_pAutoOutputDlg->Create();
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.m_nShape = 1;
    select.Restart();
    ShowBesideTarget(m_pAutoOutputDlg);
    UpdateCursor();
}

void CKartoviaView::OnAttributeAutoOutputClosed()
{
    if (!m_pAutoOutputDlg || !m_pDoc)
        return;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.m_nSelectState = MX_SELECT_DONE;
    m_pAutoOutputDlg->Map().Save(SymbolMapPath());
    m_pAutoOutputDlg->Map().Clear();
}

void CKartoviaView::EndAttributeAutoOutput()
{
    if (m_pAutoOutputDlg) {
        m_pAutoOutputDlg->hide();
        m_pAutoOutputDlg->deleteLater();
    }
    m_pAutoOutputDlg = nullptr;
}

void CKartoviaView::AutoOutputClick(const CMXVertex& point)
{
    CMXSelect& select = m_pDoc->GetSelect();
    if (!m_pAutoOutputDlg || select.m_nSelectState != MX_SELECT_PICKED)
        return;
    CMXEntity* entity = nullptr;
    if (m_pAutoOutputDlg->GetClickStep() == 0 && select.m_listSelected.GetCount() > 0)
        entity = *select.m_listSelected.begin();
    const short nResult = m_pAutoOutputDlg->OnMapClick(entity, point.x, point.y);
    if (nResult == -1) {
        select.Restart();
        Invalidate();
    } else if (m_pAutoOutputDlg->GetClickStep() == 0) {
        select.Restart();
        MarkStale();
        Invalidate();
    }
}

void CKartoviaView::AutoOutputRightClick()
{
    if (!m_pAutoOutputDlg || m_pAutoOutputDlg->GetClickStep() != 1)
        return;
    m_pAutoOutputDlg->SetClickStep(0);
    Invalidate();
    m_pDoc->GetSelect().Restart();
}

void CKartoviaView::OnAttributeAutoInsert()
{
    EndCurrentTool();
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    CMXDBEngine* engine = ActiveDBEngine();
    if (!dataSet || !engine) {
        ShowConnectFirst();
        return;
    }
    CMXDBAttributeAutoInsertionDlg dialog(engine, dataSet, this);
    dialog.SetHistory(&m_pDoc->GetDBEngines(), &m_pDoc->GetUndoManager());
    dialog.DoModal();
}
