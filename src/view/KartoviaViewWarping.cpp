// The map view's image and warping commands: the Images dialog, the Warping dialog with
// its control-point picking, and table warping.
#include "view/KartoviaView.h"

#include "ImageEngine/ui/MXImageDlg.h"
#include "ImageEngine/ui/MXTableWarpingDlg.h"
#include "ImageEngine/ui/MXWarpingDlg.h"
#include "Platform/Prompt.h"
#include "view/MXViewHost.h"

namespace {
constexpr int kImagesCommand = 32969;
constexpr int kWarpingCommand = 33083;
constexpr int kTableWarpingCommand = 33162;
} // namespace

bool CKartoviaView::OnWarpingCommand(int id)
{
    switch (id) {
    case kImagesCommand:
        EndCurrentTool();
        // The host may have no such dialog, which makes the cast null. The command still counts as
        // handled.
        if (auto* dialog = dynamic_cast<CMXImageDlg*>(Host().ModelessDialog(CMXImageDlg::IDD))) {
            dialog->FillList();
            dialog->show();
            dialog->raise();
        }
        return true;
    case kWarpingCommand: {
        EndCurrentTool();
        auto* dialog = dynamic_cast<CMXWarpingDlg*>(Host().ModelessDialog(CMXWarpingDlg::IDD));
        if (!dialog)
            return true;
        // Set after EndCurrentTool and only when the dialog was found, so a missing dialog does
        // not leave the view in warping mode.
        m_nMode = MX_MODE_WARPING;
        // Handed over at each opening, since the active data set may have changed; null tells the
        // dialog there is none. Points left from an earlier use are cleared before it is shown.
        dialog->SetDataSet(m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr);
        dialog->SetUndoManager(m_pDoc ? &m_pDoc->GetUndoManager() : nullptr);
        dialog->ClearPoints();
        dialog->show();
        dialog->raise();
        UpdateCursor();
        return true;
    }
    case kTableWarpingCommand: {
        // An active data set implies a document, so the undo manager below is reached without
        // another test.
        CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
        if (!active)
            return true;
        CMXTableWarpingDlg dialog(this);
        dialog.SetDataSet(active);
        dialog.SetUndoManager(&m_pDoc->GetUndoManager());
        if (dialog.exec() != QDialog::Accepted)
            return true;
        // Runs after an accepted dialog; cancelling leaves the view and the index as they are.
        MarkStale();
        Invalidate();
        Host().RedrawIndex();
        MXMessageBox("테이블 와핑이 끝났습니다.", std::string(), MXPromptIcon::Information);
        return true;
    }
    default:
        return false;
    }
}

bool CKartoviaView::OnUpdateWarpingCommand(int id, bool& bEnabled, bool& bChecked)
{
    switch (id) {
    case kImagesCommand:
    case kWarpingCommand:
    case kTableWarpingCommand:
        bEnabled = true;
        // Of the three commands only Warping can show a check mark, and it does so while its mode
        // is on.
        bChecked = id == kWarpingCommand && m_nMode == MX_MODE_WARPING;
        return true;
    default:
        return false;
    }
}
