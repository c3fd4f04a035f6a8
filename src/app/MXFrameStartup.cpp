/*
 * Registers callbacks that create and fit the main frame, open a document in it and close the open
 * ones. The opener and closer look the frame up when called, so each copes with there being none.
 */
#include "app/MXFrameStartup.h"

#include "Control/MXCommandTarget.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/MainFrame.h"

namespace {

CMainFrame* FrameOf(const CKartoviaApp& app)
{
    return qobject_cast<CMainFrame*>(app.MainWindow());
}

} // namespace

void MXConnectFrameToApp(CKartoviaApp& app, std::function<void(CMainFrame&)> fnFitFrame)
{
    app.SetMainWindowFactory([fnFitFrame = std::move(fnFitFrame)] {
        auto* frame = new CMainFrame;
        if (fnFitFrame)
            fnFitFrame(*frame);
        frame->StartAutosaveTimer();
        return frame;
    });
    app.SetDocumentOpener([&app](const std::string& path, bool bPrint) {
        CMainFrame* frame = FrameOf(app);
        if (!frame || !frame->OpenDocumentFile(path))
            return false;
        // The print is optional: without an active child or a command-taking view, the result is
        // still true.
        if (bPrint)
            if (CChildFrame* child = frame->ActiveChildFrame())
                if (auto* view = dynamic_cast<IMXCommandTarget*>(child->View()))
                    view->OnCommand(MX_ID_FILE_PRINT_DIRECT);
        return true;
    });
    CChildFrame::SetDocumentCloser([&app] {
        CMainFrame* frame = FrameOf(app);
        // No frame counts as a successful close.
        return !frame || frame->CloseAllDocuments();
    });
}
