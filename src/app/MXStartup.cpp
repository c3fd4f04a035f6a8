/*
 * Wires the application object to the main frame through callbacks: one builds the frame, one
 * opens a document and can print it, one closes the documents.
 */
#include "app/MXStartup.h"

#include "Dialog/MXSymbolSettingDlg.h"
#include "DialogBar/MXInstallPanes.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/MainFrame.h"
#include "view/MXFrameViewHost.h"

namespace {

CMainFrame* FrameOf(const CKartoviaApp& app)
{
    // Null while there is no main window or it is of another class, so callers check it.
    return qobject_cast<CMainFrame*>(app.MainWindow());
}

} // namespace

void MXConnectMainFrame(CKartoviaApp& app)
{
    // Every map window shows its document through a map view.
    MXInstallMapView();
    MXInstallInformationPanes();
    // The CMainFrame constructor creates its modeless dialogs from the factories registered by
    // then; a later registration would be missed.
    MXInstallSymbolSettingDialog();
    app.SetMainWindowFactory([] {
        auto* frame = new CMainFrame;
        MXAttachLayerDlgBar(*frame);
        frame->StartAutosaveTimer();
        return frame;
    });
    app.SetDocumentOpener([&app](const std::string& path, bool bPrint) {
        CMainFrame* frame = FrameOf(app);
        if (!frame || !frame->OpenDocumentFile(path))
            return false;
        // Printing does not affect the result: an opened file returns true even when no view takes
        // the command.
        if (bPrint)
            if (CChildFrame* child = frame->ActiveChildFrame())
                if (auto* view = dynamic_cast<IMXCommandTarget*>(child->View()))
                    view->OnCommand(MX_ID_FILE_PRINT_DIRECT);
        return true;
    });
    CChildFrame::SetDocumentCloser([&app] {
        CMainFrame* frame = FrameOf(app);
        // Without a frame nothing is open, so closing may proceed; false means a merge or the save
        // question kept the map open.
        return !frame || frame->CloseAllDocuments();
    });
}
