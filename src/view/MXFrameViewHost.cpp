/*
 * Connects a map view and its tools to the main window around them: a call goes either to the
 * frame itself or to a dialog the frame keeps under a resource id. Dialogs are looked up afresh at
 * each call and cast to their class, so one that is not registered, or is of another class, comes
 * out as null. The join and intersection check dialogs are the exception: they are created on
 * demand here, handed to the frame's registry and found there again by id. Where a dialog depends
 * on the data set, its lists and pointers are set before it is shown.
 */
#include "view/MXFrameViewHost.h"

#include "Database/ui/MXAttributeInputDlg.h"
#include "Database/ui/MXAttributeSearchDlg.h"
#include "Dialog/MXChangeEntityInfoDlg.h"
#include "Dialog/MXChangeHeightDlg.h"
#include "Dialog/MXChangeTextDlg.h"
#include "Dialog/MXCircleInputDlg.h"
#include "Dialog/MXDistanceSettingDlg.h"
#include "Dialog/MXJoinDlg.h"
#include "Dialog/MXMakeHolePolygonDlg.h"
#include "Dialog/MXReferenceDlg.h"
#include "Dialog/MXResizeDlg.h"
#include "Dialog/MXRotateDlg.h"
#include "Dialog/MXSymbolInputDlg.h"
#include "Dialog/MXSymbolSettingDlg.h"
#include "Dialog/MXTextInputDlg.h"
#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/ui/MXFWDFeatureInfoDlg.h"
#include "FrameworkData/ui/MXFWDProgressWindow.h"
#include "ImageEngine/MXImgEngine.h"
#include "Platform/UserMessages.h"
#include "Utility/ui/MXIntersectionCheckDlg.h"
#include "Utility/ui/MXLineCloseDlg.h"
#include "Utility/ui/MXMakePolygonDlg.h"
#include "Utility/ui/MXNetworkDlgs.h"
#include "Vector/Edit/MXTool.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/ChildFrame.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"
#include "app/XTPActiveLayerToolBar.h"
#include "general/ui/MXContourAutoDlg.h"
#include "general/ui/MXCutFillDlg.h"
#include "view/KartoviaView.h"

#include <QDockWidget>
#include <QWidget>

namespace {
// The dialogs of the join and the intersection check, which take map clicks themselves.
constexpr int kJoinDialog = 239;
constexpr int kIntersectionCheckDialog = CMXIntersectionCheckDlg::IDD;

// Null when nothing is registered under the id or the window is of another class; both callers
// test for it.
CMXSymbolSettingDlg* SymbolLibraryOf(const CMainFrame& frame)
{
    return dynamic_cast<CMXSymbolSettingDlg*>(frame.ModelessDialog(CMXSymbolSettingDlg::IDD));
}
} // namespace

// These numbers must agree with the ids under which the frame registers its dialogs: ToolDialog
// uses the result as the lookup key, so a wrong id would end another tool's window or find none.
int CMXFrameViewHost::ResourceId(MXToolDialog dialog)
{
    switch (dialog) {
    case MXToolDialog::CircleInput:
        return 253;
    case MXToolDialog::SymbolInput:
        return 137;
    case MXToolDialog::TextInput:
        return 136;
    case MXToolDialog::CutFill:
        return 347;
    case MXToolDialog::DistanceSetting:
        return 183;
    case MXToolDialog::Resize:
        return 234;
    case MXToolDialog::Rotate:
        return 255;
    case MXToolDialog::Join:
        return kJoinDialog;
    case MXToolDialog::IntersectionCheck:
        return kIntersectionCheckDialog;
    case MXToolDialog::ChangeEntity:
        return 240;
    case MXToolDialog::ChangeHeight:
        return 241;
    case MXToolDialog::ChangeText:
        return 242;
    case MXToolDialog::ContourInterpolation:
        return 9164;
    case MXToolDialog::MakePolygon:
        return 250;
    case MXToolDialog::HolePolygon:
        return 267;
    case MXToolDialog::AngleResult:
        return 245;
    case MXToolDialog::DistanceResult:
        return 244;
    case MXToolDialog::AreaResult:
        return 243;
    case MXToolDialog::LineClosing:
        return 9154;
    case MXToolDialog::FeatureInfo:
        return 279;
    case MXToolDialog::NetworkOrder:
        return 9157;
    case MXToolDialog::AttributeInput:
        return 273;
    case MXToolDialog::AttributeSearch:
        return 141;
    case MXToolDialog::Warping:
        return 282;
    case MXToolDialog::SymbolLibrary:
        return CMXSymbolSettingDlg::IDD;
    // EntityInfoPane also ends up here. That does no harm in ToolDialog, which fetches the pane by
    // its pane id and does not call this method for it.
    default:
        return 0;
    }
}

void CMXFrameViewHost::SetStatusText(const std::string& text)
{
    m_frame.SetStatusText(text);
}

void CMXFrameViewHost::RedrawIndex()
{
    m_frame.HandleUserMessage(UWM_MX_REDRAW_INDEX, 0, 0);
}

void CMXFrameViewHost::RebuildIndex()
{
    m_frame.RequestIndexRedraw(true);
}

// Looked up on each call rather than stored, so the result follows whatever the command pane holds
// at the moment. It is null without a pane window or when that window does not take command input,
// and the callers below then do without it.
IMXCommandInput* CMXFrameViewHost::CommandInput() const
{
    return dynamic_cast<IMXCommandInput*>(m_frame.PaneWindow(MX_PANE_COMMAND));
}

void CMXFrameViewHost::SetLastPoint(const CMXVertex& point)
{
    if (IMXCommandInput* input = CommandInput())
        input->SetLastPoint(point);
}

bool CMXFrameViewHost::IsCommandInputEmpty()
{
    IMXCommandInput* input = CommandInput();
    // With no command window there can be no half-typed command, so the input counts as empty.
    return !input || input->IsInputEmpty();
}

void CMXFrameViewHost::ForwardChar(int nChar)
{
    if (IMXCommandInput* input = CommandInput())
        input->TypeChar(nChar);
}

std::uint8_t CMXFrameViewHost::IsByLayer()
{
    return m_frame.ActiveLayerToolBar().IsActiveLayerByLayer() ? 1 : 0;
}

// Ends a tool's window in a fixed order: the window is told first, then disabled if asked, hidden,
// and last of all deleted if asked. A dialog is hidden whatever the action; Disable and Destroy
// only add to that.
void CMXFrameViewHost::ToolDialog(MXToolDialog dialog, MXDialogAction action)
{
    QWidget* window = dialog == MXToolDialog::EntityInfoPane ? m_frame.PaneWindow(MX_PANE_ENTITY_INFO)
                                                             : m_frame.ModelessDialog(ResourceId(dialog));
    if (!window)
        return;
    // Told while the window is still as the operator left it. Windows that do not implement the
    // interface are simply hidden.
    if (auto* tool = dynamic_cast<IMXToolDialogWindow*>(window))
        tool->OnToolEnded(action);
    // The pane hears that the tool has ended but stays visible and enabled, since it is a part of
    // the frame and not a window of the tool.
    if (dialog == MXToolDialog::EntityInfoPane)
        return;
    // The disabled state outlasts the hiding, so a dialog ended this way has to be enabled again
    // when it is next shown, as ShowChangeEntityInfo and ShowChangeText do.
    if (action == MXDialogAction::Disable)
        window->setEnabled(false);
    window->hide();
    // Deletion waits for the event loop. The dialog may itself be the running tool (see
    // DialogTool), and deleting it at once could destroy the object whose method is still on the
    // call stack.
    if (action == MXDialogAction::Destroy)
        window->deleteLater();
}

// In these three modes the dialog is itself the tool: the registered window is cast across from
// QWidget to CMXTool. Null for other modes, and also for these while their dialog is not
// registered.
CMXTool* CMXFrameViewHost::DialogTool(short nMode)
{
    if (nMode == MX_MODE_JOIN)
        return dynamic_cast<CMXTool*>(m_frame.ModelessDialog(kJoinDialog));
    if (nMode == MX_MODE_INTERSECTION_CHECK)
        return dynamic_cast<CMXTool*>(m_frame.ModelessDialog(kIntersectionCheckDialog));
    if (nMode == MX_MODE_WARPING)
        return dynamic_cast<CMXTool*>(m_frame.ModelessDialog(ResourceId(MXToolDialog::Warping)));
    return nullptr;
}

// Needs a data set, as its layer list is read without a test; the other two pointers are only
// passed on.
bool CMXFrameViewHost::ShowJoinDialog(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager)
{
    // No parent window: the command makes it, ending the join tool destroys it.
    auto* dialog = new CMXJoinDlg(nullptr);
    dialog->SetTarget(pDataSet, pDBEngine, pUndoManager);
    dialog->FillTargetLayers(pDataSet->m_mxUserLayerList);
    // Registered before it is shown, so that DialogTool and ToolDialog can find it by its id as
    // soon as the operator can use it.
    m_frame.AdoptModelessDialog(kJoinDialog, dialog);
    dialog->show();
    return true;
}

void CMXFrameViewHost::UpdateModifiedMark()
{
    m_frame.UpdateChildCaptions();
}

bool CMXFrameViewHost::ShowIntersectionCheck(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager,
                                             CMXDBEngine* pDBEngine)
{
    // The command makes it and ending the tool destroys it; the frame as its parent keeps
    // it above the map while the operator picks.
    auto* dialog = new CMXIntersectionCheckDlg(&m_frame);
    dialog->SetContext(pDataSet, pUndoManager, pDBEngine);
    // Called by hand, because Qt sends no such message. It follows SetContext so that the
    // initialisation already has the data set and engines to work with.
    dialog->OnInitDialog();
    m_frame.AdoptModelessDialog(kIntersectionCheckDialog, dialog);
    dialog->show();
    return true;
}

// A missing data set does not stop the dialog from being shown; it then gets a null layer list.
// Null is returned only when the dialog is not registered.
IMXLineCloseOptions* CMXFrameViewHost::ShowLineClosing(CMXVectorEngine* pDataSet)
{
    auto* dialog = dynamic_cast<CMXLineCloseDlg*>(m_frame.ModelessDialog(CMXLineCloseDlg::IDD));
    if (!dialog)
        return nullptr;
    dialog->SetUserLayerList(pDataSet ? &pDataSet->m_mxUserLayerList : nullptr);
    dialog->show();
    dialog->raise();
    return dialog;
}

void CMXFrameViewHost::UpdateTitle()
{
    m_frame.UpdateTitle();
}

// The window is requested through EnsurePaneWindow whether or not the pane is to come forward, so
// information can be filled in without disturbing the operator's layout.
IMXEntityInfoPane* CMXFrameViewHost::EntityInfoPane(bool bBringForward)
{
    QWidget* window = m_frame.EnsurePaneWindow(MX_PANE_ENTITY_INFO);
    if (bBringForward)
        if (QDockWidget* pane = m_frame.Pane(MX_PANE_ENTITY_INFO)) {
            // Both calls are needed: show reopens a dock that was closed, raise brings it to the
            // front when it is tabbed behind others.
            pane->show();
            pane->raise();
        }
    return dynamic_cast<IMXEntityInfoPane*>(window);
}

void CMXFrameViewHost::ShowCommandPrompt(int nPrompt)
{
    m_frame.ShowCommandPrompt(nPrompt);
}

void CMXFrameViewHost::ShowSymbolLibrary(CMXVectorEngine* pDataSet)
{
    CMXSymbolSettingDlg* dialog = SymbolLibraryOf(m_frame);
    if (!dialog)
        return;
    // Without a data set the dialog keeps the engine it was given before.
    if (pDataSet)
        dialog->SetVectorEngine(pDataSet);
    dialog->show();
    dialog->raise();
}

short CMXFrameViewHost::CreateSymbol(const CMXVertex& point, CMXCursorList& entities)
{
    CMXSymbolSettingDlg* dialog = SymbolLibraryOf(m_frame);
    // Only x and y are passed on; the point's height is not used. Without the dialog nothing is
    // created and the caller gets MX_TOOL_NONE.
    return dialog ? dialog->CreateSymbol(point.x, point.y, entities) : short(MX_TOOL_NONE);
}

CXTPActiveLayerToolBar* CMXFrameViewHost::ActiveLayerToolBar()
{
    return &m_frame.ActiveLayerToolBar();
}

namespace {
// Takes the id from the dialog class itself, so class and id cannot be mixed up. It neither
// creates nor fills a dialog: methods whose dialog needs current data set that first and then call
// this. For a dialog already open, show changes nothing and raise brings it above the windows
// covering it.
template <class Dialog> Dialog* ShownDialog(const CMainFrame& frame)
{
    auto* dialog = dynamic_cast<Dialog*>(frame.ModelessDialog(Dialog::IDD));
    if (dialog) {
        dialog->show();
        dialog->raise();
    }
    return dialog;
}
} // namespace

IMXCircleInputOptions* CMXFrameViewHost::ShowCircleInput()
{
    return ShownDialog<CMXCircleInputDlg>(m_frame);
}

IMXSymbolInputOptions* CMXFrameViewHost::ShowSymbolInput(CMXVectorEngine* pDataSet)
{
    auto* dialog = dynamic_cast<CMXSymbolInputDlg*>(m_frame.ModelessDialog(CMXSymbolInputDlg::IDD));
    if (!dialog)
        return nullptr;
    // Filled before ShownDialog looks the same dialog up again and shows it, so the operator does
    // not see the list of an earlier data set.
    dialog->FillSymbolList(pDataSet);
    return ShownDialog<CMXSymbolInputDlg>(m_frame);
}

CSDM* CMXFrameViewHost::ElevationModel()
{
    // Not null, unlike the dialogs, being the address of an object the frame returns by reference.
    // That says nothing about whether a grid is loaded.
    return &m_frame.ElevationModel();
}

const CMXLegendTable* CMXFrameViewHost::ElevationLegend()
{
    return &m_frame.ElevationLegend();
}

bool CMXFrameViewHost::LoadElevationLegend()
{
    return m_frame.LoadElevationLegend();
}

IMXTextInputOptions* CMXFrameViewHost::ShowTextInput(CMXVectorEngine* pDataSet)
{
    auto* dialog = dynamic_cast<CMXTextInputDlg*>(m_frame.ModelessDialog(CMXTextInputDlg::IDD));
    if (!dialog)
        return nullptr;
    dialog->SetTextStyleList(pDataSet ? &pDataSet->m_mxTextStyleList : nullptr);
    return ShownDialog<CMXTextInputDlg>(m_frame);
}

IMXDistanceOptions* CMXFrameViewHost::ShowDistanceSetting(bool bCopy)
{
    auto* dialog = dynamic_cast<CMXDistanceSettingDlg*>(m_frame.ModelessDialog(CMXDistanceSettingDlg::IDD));
    if (!dialog)
        return nullptr;
    // A copy starts with a distance of 1 and the use of the distance switched off. Otherwise the
    // distance starts at 0 and the use setting is not touched here.
    if (bCopy) {
        dialog->SetDistance(1.0);
        dialog->ClearUseDistance();
    } else {
        dialog->SetDistance(0.0);
    }
    // Comes after the values are set, and replaces the plain show used for the other dialogs.
    dialog->ShowWithDistanceState();
    return dialog;
}

IMXRotateOptions* CMXFrameViewHost::ShowRotate()
{
    return ShownDialog<CMXRotateDlg>(m_frame);
}

IMXResizeOptions* CMXFrameViewHost::ShowResize()
{
    return ShownDialog<CMXResizeDlg>(m_frame);
}

IMXChangeHeightOptions* CMXFrameViewHost::ShowChangeHeight()
{
    return ShownDialog<CMXChangeHeightDlg>(m_frame);
}

IMXChangeEntityInfoOptions* CMXFrameViewHost::ShowChangeEntityInfo(CMXVectorEngine* pDataSet)
{
    auto* dialog = dynamic_cast<CMXChangeEntityInfoDlg*>(m_frame.ModelessDialog(CMXChangeEntityInfoDlg::IDD));
    if (!dialog)
        return nullptr;
    // Disabled when its tool last ended.
    dialog->setEnabled(true);
    // Filled again at each showing, because the dialog object is reused while the data set may be
    // another one.
    dialog->FillLayerCombo(pDataSet ? &pDataSet->m_mxUserLayerList : nullptr);
    return ShownDialog<CMXChangeEntityInfoDlg>(m_frame);
}

IMXChangeTextOptions* CMXFrameViewHost::ShowChangeText(CMXVectorEngine* pDataSet)
{
    auto* dialog = dynamic_cast<CMXChangeTextDlg*>(m_frame.ModelessDialog(CMXChangeTextDlg::IDD));
    if (!dialog)
        return nullptr;
    // Disabled when its tool last ended.
    dialog->setEnabled(true);
    dialog->FillTextStyles(pDataSet ? &pDataSet->m_mxTextStyleList : nullptr);
    return ShownDialog<CMXChangeTextDlg>(m_frame);
}

void CMXFrameViewHost::ShowHolePolygon()
{
    ShownDialog<CMXMakeHolePolygonDlg>(m_frame);
}

IMXMakePolygonOptions* CMXFrameViewHost::ShowMakePolygon(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager)
{
    auto* dialog = dynamic_cast<CMXMakePolygonDlg*>(m_frame.ModelessDialog(CMXMakePolygonDlg::IDD));
    if (!dialog)
        return nullptr;
    // Set at each showing, since the dialog is reused and would otherwise still hold the pointers
    // of the previous call.
    dialog->m_pDataSet = pDataSet;
    dialog->m_pUndoManager = pUndoManager;
    dialog->SetUserLayerList(pDataSet ? &pDataSet->m_mxUserLayerList : nullptr);
    return ShownDialog<CMXMakePolygonDlg>(m_frame);
}

void CMXFrameViewHost::ShowNetworkOrder()
{
    ShownDialog<CMXNetworkOrderDlg>(m_frame);
}

IMXCutFillOptions* CMXFrameViewHost::ShowCutFill()
{
    return ShownDialog<CMXCutFillDlg>(m_frame);
}

IMXContourAutoOptions* CMXFrameViewHost::ShowContourAuto()
{
    return ShownDialog<CMXContourAutoDlg>(m_frame);
}

CMXImgEngine* CMXFrameViewHost::ImageEngine()
{
    return &m_frame.ImgEngine();
}

QWidget* CMXFrameViewHost::ModelessDialog(int nResourceId)
{
    return m_frame.ModelessDialog(nResourceId);
}

void MXInstallMapView()
{
    // Only stores the factory; the views are made later, when it is called for a child window. The
    // detach handler inside captures the view as a plain pointer, so the child must not call it
    // once the view is deleted.
    CChildFrame::SetViewFactory([](CChildFrame& child) -> QWidget* {
        auto* view = new CKartoviaView(child.GetDocument());
        // The view takes ownership of the host, which itself holds no more than a reference to the
        // main frame.
        view->AdoptHost(std::make_unique<CMXFrameViewHost>(child.MainFrame()));
        // A window closing itself outlives its document until its deletion is posted.
        child.SetDocumentDetachedHandler([view] { view->SetDocument(nullptr); });
        // The first map window serves the drawing channel; later ones find it taken.
        view->OpenMailslot();
        return view;
    });
}

CMXReferenceDlg* CMXFrameViewHost::ReferenceDialog()
{
    return dynamic_cast<CMXReferenceDlg*>(m_frame.ModelessDialog(CMXReferenceDlg::IDD));
}

void CMXFrameViewHost::UpdateLayerControls(CMXVectorEngine* pDataSet)
{
    // Without a data set the controls keep what they show; they are not emptied.
    if (pDataSet)
        m_frame.UpdateLayerControls(&pDataSet->m_mxUserLayerList, 0);
}

CMXAttributeInputForm* CMXFrameViewHost::AttributeInputForm()
{
    // Only looked up, neither shown nor filled; null when the dialog is not registered.
    return dynamic_cast<CMXAttributeInputDlg*>(m_frame.ModelessDialog(CMXAttributeInputDlg::IDD));
}

bool CMXFrameViewHost::ShowAttributeSearch(CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pEngines)
{
    auto* dialog = dynamic_cast<CMXAttributeSearchDlg*>(m_frame.ModelessDialog(CMXAttributeSearchDlg::IDD));
    if (!dialog)
        return false;
    // Both pointers have to be in place before Refresh, and Refresh runs before show, so the
    // dialog appears with the state of the current maps.
    dialog->m_pDBEngines = pEngines;
    dialog->m_pMapFileSet = pMapFileSet;
    dialog->Refresh();
    dialog->show();
    dialog->raise();
    return true;
}

void CMXFrameViewHost::ApplyFrameworkEdits()
{
    // The host knows the frame but not its own view's document, so the edits applied are those of
    // whichever document is active.
    CKartoviaDoc* document = m_frame.GetActiveDocument();
    if (!document)
        return;
    // The sync clears the history: the attribute tables take their edits from it first.
    CMXDBEngineArray& engines = document->GetDBEngines();
    CMXFWDProgressWindow progress("Modify Features");
    // The lambda is handed over, not run here, and skips empty slots in the array. Its reference
    // to the engines and the pointer to the progress window, a local object, are good only during
    // this call.
    MXFWDApplyEditRecords(
        document->GetUndoManager(),
        [&engines] {
            for (int i = 0; i < engines.GetSize(); ++i)
                if (CMXDBEngine* engine = engines.GetAt(i))
                    engine->CatchUpWithEditHistory();
        },
        &progress);
}

IMXFWDFeatureInfoView* CMXFrameViewHost::FeatureInfoDialog()
{
    return dynamic_cast<CMXFWDFeatureInfoDlg*>(m_frame.ModelessDialog(CMXFWDFeatureInfoDlg::IDD));
}
