#include "Dialog/MXChangeToolDialogs.h"

#include "Dialog/MXChangeEntityInfoDlg.h"
#include "Dialog/MXChangeHeightDlg.h"
#include "Dialog/MXChangeTextDlg.h"
#include "Dialog/MXMakeHolePolygonDlg.h"
#include "app/MainFrame.h"

namespace {
template <class Dialog> void Register()
{
    CMainFrame::RegisterModelessDialog(Dialog::IDD,
                                       [](CMainFrame&, QWidget* pParent) -> QWidget* { return new Dialog(pParent); });
}
} // namespace

void MXInstallChangeToolDialogs()
{
    Register<CMXChangeHeightDlg>();
    Register<CMXChangeEntityInfoDlg>();
    Register<CMXChangeTextDlg>();
    Register<CMXMakeHolePolygonDlg>();
}
