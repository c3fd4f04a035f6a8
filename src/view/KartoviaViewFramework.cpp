// The view's framework database commands: connecting and extracting features.
#include "Control/MXDialogUtil.h"
#include "FrameworkData/MXFWDFeatureInfoTool.h"
#include "FrameworkData/ui/MXConnectDBMSDlg.h"
#include "FrameworkData/ui/MXFWDDeleteFeaturesDlg.h"
#include "FrameworkData/ui/MXFWDExtractFeaturesDlg.h"
#include "FrameworkData/ui/MXFWDInsertFeaturesDlg.h"
#include "FrameworkData/ui/MXFWDInsertUFIDDlg.h"
#include "FrameworkData/ui/MXFWDJoinDlg.h"
#include "FrameworkData/ui/MXFWDTransDlg.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QApplication>

#include <memory>

namespace {

// Runs framework commands by id. OnFrameworkCommand tests the ids one after another and returns
// true once it has recognised one, even if the command then stops at a missing connection or
// document. The shared state is m_bFrameworkConnected: the Connect branch sets it from its dialog,
// and the other commands except the transform test it before doing their work.
// SendEditsToFramework also asks the host whether the connection is still alive, and calls back
// into OnFrameworkCommand to reconnect. Extract and join share the end of the function, which
// refreshes the view, the index and the layer controls.
constexpr int MX_ID_FWD_CONNECT = 33047;
constexpr int MX_ID_FWD_EXTRACT = 33056;
constexpr int MX_ID_FWD_INSERT = 33055;
constexpr int MX_ID_FWD_MODIFY = 33078;
constexpr int MX_ID_FWD_FEATURE_INFO = 33054;
constexpr int MX_ID_FWD_DELETE = 33057;
constexpr int MX_ID_FWD_INSERT_UFID = 33133;
constexpr int MX_ID_FWD_JOIN = 33114;
constexpr int MX_ID_FWD_TRANSFORM = 33135;
constexpr char MSG_CONNECT_FIRST[] = "기본지리정보(Framework) DBMS를 연결하여 주십시오.";
constexpr char MSG_CONNECTION_LOST[] =
    "기본지리정보(Framework) DBMS와의 연결이 끊어져 편집 내용을 보내지 않았습니다. 편집 내역은 그대로 남아 "
    "있습니다.\n다시 접속하시겠습니까?";

} // namespace

void CKartoviaView::SendEditsToFramework()
{
    // CanUndo stands for there being anything to send, so an empty undo history ends the call
    // without a prompt.
    if (!m_pDoc || !MXAppSettings().m_bFrameworkConnected || !m_pDoc->GetUndoManager().CanUndo())
        return;
    // The flag is the Connect dialog's: a connection the server ended since leaves it set.
    if (!Host().IsFrameworkConnectionAlive()) {
        if (MXPrompt(MSG_CONNECTION_LOST, MXPromptButtons::YesNo, MXPromptAnswer::No, "Warning!!",
                     MXPromptIcon::Warning) != MXPromptAnswer::Yes)
            return;
        OnFrameworkCommand(MX_ID_FWD_CONNECT);
        // Both the flag and the live connection are tested again, because cancelling the Connect
        // dialog leaves the flag as it was, still true, over a dead connection.
        if (!MXAppSettings().m_bFrameworkConnected || !Host().IsFrameworkConnectionAlive())
            return;
    }
    const MXPromptAnswer answer =
        MXPromptKeeping("현재까지의 작업이 DBMS에 모두 업데이트 됩니다. 계속하시겠습니까?", MXPromptButtons::OkCancel,
                        MXPromptAnswer::Cancel, MXPromptAnswer::Cancel, "Warning!!", MXPromptIcon::Question);
    if (answer == MXPromptAnswer::Ok)
        Host().ApplyFrameworkEdits();
}

void CKartoviaView::OnFeatureInfoUpdate()
{
    // The cast gives null when the slot is empty or holds another type, so an update that arrives
    // without a feature info tool is ignored.
    if (auto* tool = dynamic_cast<CMXFWDFeatureInfoTool*>(Tool(MXToolSlot::FeatureInfo))) {
        tool->UpdateAttributes();
        Invalidate();
    }
}

bool CKartoviaView::OnFrameworkCommand(int id)
{
    if (id == MX_ID_FWD_MODIFY) {
        // Like the other framework commands it says what it needs rather than doing nothing.
        if (!MXAppSettings().m_bFrameworkConnected)
            MXMessageBox(MSG_CONNECT_FIRST);
        else
            SendEditsToFramework();
        return true;
    }
    if (id == MX_ID_FWD_FEATURE_INFO) {
        // The running tool ends before the connection is tested, so it is gone even when the
        // command stops at the message.
        EndCurrentTool();
        if (!MXAppSettings().m_bFrameworkConnected) {
            MXMessageBox(MSG_CONNECT_FIRST);
            return true;
        }
        if (!m_pDoc)
            return true;
        auto tool = std::make_unique<CMXFWDFeatureInfoTool>();
        // The dialog is set before the move, since the local pointer is null once SetTool has
        // taken ownership.
        tool->m_pDialog = Host().FeatureInfoDialog();
        SetTool(MXToolSlot::FeatureInfo, std::move(tool));
        CMXSelect& select = m_pDoc->GetSelect();
        select.SetAllFiles(false);
        select.SetShape(&m_draw, 1);
        select.Restart();
        m_nMode = MX_MODE_FEATURE_INFO;
        UpdateCursor();
        return true;
    }
    if (id == MX_ID_FWD_INSERT) {
        if (!MXAppSettings().m_bFrameworkConnected) {
            MXMessageBox(MSG_CONNECT_FIRST);
            return true;
        }
        CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetMapFileSet().GetActive() : nullptr;
        CMXFWDInsertFeaturesDlg dialog(nullptr);
        dialog.SetDataSet(dataSet);
        // A non-null data set implies a document, so m_pDoc needs no test of its own here. Without
        // a data set the dialog still opens, with null for both.
        dialog.SetAttributeEngine(dataSet ? m_pDoc->GetDBEngines().FindByDataSetId(dataSet->m_nDataSetId) : nullptr);
        dialog.SetImageEngine(Host().ImageEngine());
        dialog.SetElevationModel(Host().ElevationModel());
        dialog.DoModal();
        return true;
    }
    if (id == MX_ID_FWD_DELETE) {
        if (!MXAppSettings().m_bFrameworkConnected) {
            MXMessageBox(MSG_CONNECT_FIRST);
            return true;
        }
        CMXFWDDeleteFeaturesDlg dialog(nullptr);
        dialog.DoModal();
        return true;
    }
    if (id == MX_ID_FWD_INSERT_UFID) {
        if (!MXAppSettings().m_bFrameworkConnected) {
            MXMessageBox("Framework DBMS를 연결하여 주십시오.");
            return true;
        }
        CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetMapFileSet().GetActive() : nullptr;
        CMXDBEngine* engine = dataSet ? m_pDoc->GetDBEngines().FindByDataSetId(dataSet->m_nDataSetId) : nullptr;
        // A null engine covers three cases at once: no document, no active data set, or no engine
        // found under the data set's id. Past this test m_pDoc and dataSet are known to be
        // non-null as well.
        if (!engine) {
            MXMessageBox("Access DB이 파일을 연결하여 주십시오.");
            return true;
        }
        CMXFWDInsertUFIDDlg dialog(nullptr);
        dialog.SetDataSet(dataSet);
        dialog.SetUndoManager(&m_pDoc->GetUndoManager());
        dialog.SetAttributeEngine(engine);
        dialog.DoModal();
        return true;
    }
    if (id == MX_ID_FWD_TRANSFORM) {
        // The copy opens its own connections: no framework connection is needed.
        CMXFWDTransDlg dialog(nullptr);
        dialog.DoModal();
        return true;
    }
    if (id == MX_ID_FWD_CONNECT) {
        CMXConnectDBMSDlg dialog(this);
        // Only OK touches the flag: cancelling keeps the earlier state, while OK with
        // IsConnected() at 0 clears it.
        if (dialog.DoModal() == MX_IDOK)
            MXAppSettings().m_bFrameworkConnected = dialog.IsConnected() != 0;
        return true;
    }
    // Past this point only extract and join remain, and false tells the caller that the id was not
    // a framework command.
    if (id != MX_ID_FWD_EXTRACT && id != MX_ID_FWD_JOIN)
        return false;
    if (!MXAppSettings().m_bFrameworkConnected) {
        MXMessageBox(MSG_CONNECT_FIRST);
        return true;
    }
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetMapFileSet().GetActive() : nullptr;
    if (!dataSet)
        return true;
    // Taken before the dialog runs so that the join can compare afterwards: 120 entities before
    // and 150 after zooms, 120 and 120 does not. Extract goes by the dialog's OK instead.
    const int nBefore = dataSet->GetEntityCount();
    bool bZoom = false;
    if (id == MX_ID_FWD_JOIN) {
        // The join reads the map's sheet frames; "Extract" loads features into it.
        CMXFWDJoinDlg dialog(nullptr);
        dialog.SetDataSet(dataSet);
        dialog.SetUndoManager(&m_pDoc->GetUndoManager());
        dialog.DoModal();
        bZoom = dataSet->GetEntityCount() != nBefore;
    } else {
        CMXFWDExtractFeaturesDlg dialog(nullptr);
        dialog.SetDataSet(dataSet);
        bZoom = dialog.DoModal() == MX_IDOK;
    }
    if (bZoom) {
        // Qt keeps override cursors on a stack, so this call needs the matching restore below; a
        // return placed between them would leave the wait cursor showing.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dataSet->RecalcExtent();
        OnCommand(MX_ID_VIEW_ZOOM_ALL);
        QApplication::restoreOverrideCursor();
    }
    // Reached after a cancelled dialog too; only the zoom above depends on the outcome.
    MarkStale();
    Invalidate();
    Host().RedrawIndex();
    // A main window that is not a message target gives null and is skipped. The message carries
    // the address of the data set's own layer list as an integer, not a copy of the list.
    if (auto* frame = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow()))
        frame->HandleUserMessage(UWM_MX_UPDATE_LAYER_CONTROLS,
                                 reinterpret_cast<std::uintptr_t>(&dataSet->m_mxUserLayerList), 0);
    return true;
}
