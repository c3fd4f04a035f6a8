// The map view inside the main frame: its tool dialogs close through the frame's
// dialog registry, and new map windows show a map view of the document.
#include "../app/UiTestSupport.h"
#include "app/ChildFrame.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"
#include "view/KartoviaView.h"
#include "view/MXFrameViewHost.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

// Serves as both a Qt window and a tool dialog: the test reads its visibility as a widget and the
// actions it was told as a list, in their order of arrival.
class RecordingDialog : public QDialog, public IMXToolDialogWindow
{
public:
    using QDialog::QDialog;
    void OnToolEnded(MXDialogAction action) override { m_actions.push_back(action); }
    std::vector<MXDialogAction> m_actions;
};

TEST(FrameViewHost, EndingToolsClosesTheFramesDialogs)
{
    CTestProfile profile;
    const int kRotate = CMXFrameViewHost::ResourceId(MXToolDialog::Rotate);
    const int kArea = CMXFrameViewHost::ResourceId(MXToolDialog::AreaResult);
    const int kChangeEntity = CMXFrameViewHost::ResourceId(MXToolDialog::ChangeEntity);
    // The factories are registered before the frame is built, so that it can hand out these
    // dialogs.
    for (int id : {kRotate, kArea, kChangeEntity})
        CMainFrame::RegisterModelessDialog(
            id, [](CMainFrame&, QWidget* parent) -> QWidget* { return new RecordingDialog(parent); });
    {
        // Destruction runs backwards from the view to the frame, so the view goes before the
        // document and host it points to.
        CMainFrame frame;
        CMXFrameViewHost host(frame);
        CKartoviaDoc doc;
        CKartoviaView view(&doc, &host);
        auto* area = dynamic_cast<RecordingDialog*>(frame.ModelessDialog(kArea));
        ASSERT_NE(area, nullptr);
        for (int id : {kRotate, kArea, kChangeEntity})
            frame.ModelessDialog(id)->show();

        // Setting the mode directly stands for a running tool, as EndCurrentTool goes by the mode
        // to choose what happens to which dialog.
        view.m_nMode = MX_MODE_ROTATE;
        view.EndCurrentTool();
        EXPECT_FALSE(frame.ModelessDialog(kRotate)->isVisible());
        view.m_nMode = MX_MODE_AREA_RECTANGLE;
        view.EndCurrentTool();
        EXPECT_FALSE(area->isVisible());
        // Besides being hidden, the area dialog must be told exactly once to store its fields.
        EXPECT_EQ(area->m_actions, (std::vector<MXDialogAction>{MXDialogAction::StoreFields}));
        view.m_nMode = MX_MODE_CHANGE_ENTITY;
        view.EndCurrentTool();
        EXPECT_FALSE(frame.ModelessDialog(kChangeEntity)->isVisible());
        EXPECT_FALSE(frame.ModelessDialog(kChangeEntity)->isEnabled());
        // A dialog the frame does not have is simply skipped.
        view.m_nMode = MX_MODE_JOIN;
        view.EndCurrentTool();
        EXPECT_EQ(view.m_nMode, MX_MODE_NONE);
    }
    // The registry is static and outlasts this test, so the factories are taken out again.
    for (int id : {kRotate, kArea, kChangeEntity})
        CMainFrame::RegisterModelessDialog(id, nullptr);
}

TEST(FrameViewHost, MapWindowsShowAMapViewOfTheDocument)
{
    CTestProfile profile;
    CKartoviaDoc doc;
    MXInstallMapView();
    {
        CMainFrame frame;
        CChildFrame* child = frame.CreateChildFrame(&doc);
        auto* view = dynamic_cast<CKartoviaView*>(child->View());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDocument(), &doc);
        // Zoom commands of the frame reach the view.
        frame.OnCommand(MX_ID_VIEW_ZOOM_OUT);
        EXPECT_EQ(view->m_nZoomMode, MX_ZOOM_OUT);
        // The document is a local of the test and outlives the window, so the window lets go of it
        // before it is deleted, while the frame still exists.
        child->DetachDocument();
        delete child;
    }
    // Undoes MXInstallMapView, since the view factory is shared by later tests.
    CChildFrame::SetViewFactory(nullptr);
}

} // namespace
