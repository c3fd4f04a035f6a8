/*
 * Hands the frame's registry one creation function per tool dialog, keyed by the dialog's own IDD.
 */
#include "Dialog/MXChangeToolDialogs.h"

#include "Control/MXModelessDialogs.h"
#include "Dialog/MXChangeEntityInfoDlg.h"
#include "Dialog/MXChangeHeightDlg.h"
#include "Dialog/MXChangeTextDlg.h"
#include "Dialog/MXMakeHolePolygonDlg.h"

namespace {
template <class Dialog> void Register()
{
    // The lambda captures nothing and ignores the frame; the parent it is given owns the new
    // dialog.
    MXRegisterModelessDialog(Dialog::IDD,
                             [](IMXDialogFrame&, QWidget* pParent) -> QWidget* { return new Dialog(pParent); });
}
} // namespace

void MXInstallChangeToolDialogs()
{
    Register<CMXChangeHeightDlg>();
    Register<CMXChangeEntityInfoDlg>();
    Register<CMXChangeTextDlg>();
    Register<CMXMakeHolePolygonDlg>();
}
