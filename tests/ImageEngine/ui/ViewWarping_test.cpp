// The map view's warping command as the operator drives it: control points picked in
// the view, drawn as crosses, the vector data warped and taken back by the Undo command.
#include "../../app/DocumentTestSupport.h"
#include "ImageEngine/ui/MXImageDlg.h"
#include "ImageEngine/ui/MXWarpingDlg.h"
#include "MXStartup.h"
#include "Vector/Draw/MXViewCodes.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "view/KartoviaView.h"

#include <QRadioButton>

namespace {

class ViewWarping : public DocumentTest
{
};

TEST_F(ViewWarping, PickedPointsWarpTheMapAndUndoTakesItBack)
{
    {
        CMXVectorEngine* dataSet = MakeRoads(m_dir / "sheet.zrm", {{100, 100}, {900, 900}});
        ASSERT_TRUE(WriteSeedFile({dataSet}));
    }
    CKartoviaApp app;
    MXConnectMainFrame(app);
    ASSERT_TRUE(app.InitInstance({Path("sheet.zrm")}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    auto* view = qobject_cast<CKartoviaView*>(frame->ActiveChildFrame()->View());
    ASSERT_NE(view, nullptr);
    view->resize(400, 400);
    view->OnDraw();
    auto* dialog = dynamic_cast<CMXWarpingDlg*>(frame->ModelessDialog(CMXWarpingDlg::IDD));
    ASSERT_NE(dialog, nullptr);

    bool bEnabled = false, bChecked = false;
    ASSERT_TRUE(view->OnUpdateCommand(33083, bEnabled, bChecked));
    EXPECT_TRUE(bEnabled);
    frame->OnCommand(33083);
    EXPECT_EQ(view->m_nMode, MX_MODE_WARPING);
    EXPECT_TRUE(dialog->isVisible());

    // Three source points, a right click, three target points 50 to the right.
    const CMXVertex sources[] = {{200, 200, 0}, {800, 200, 0}, {200, 800, 0}};
    for (const CMXVertex& p : sources)
        view->DispatchClick(p, false, false);
    view->OnRButtonDown(Qt::NoModifier, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(dialog->EditMode(), 1);
    for (const CMXVertex& p : sources)
        view->DispatchClick(CMXVertex(p.x + 50, p.y, 0), false, false);
    ASSERT_EQ(dialog->SourcePoints().size(), 3u);
    ASSERT_EQ(dialog->TargetPoints().size(), 3u);
    EXPECT_DOUBLE_EQ(dialog->TargetPoints()[2].x, 250);

    // Source crosses in red, target crosses in green.
    view->OnDraw();
    const QPoint source = view->m_draw.WorldToDevice(sources[0]);
    const QPoint target = view->m_draw.WorldToDevice(CMXVertex(250, 200, 0));
    EXPECT_EQ(view->ClientImage().pixel(source + QPoint(6, 6)), qRgb(255, 0, 0));
    EXPECT_EQ(view->ClientImage().pixel(target + QPoint(6, -6)), qRgb(0, 255, 0));

    dialog->findChild<QRadioButton*>(QString::number(CMXWarpingDlg::IDC_VECTOR))->click();
    dialog->OnWarp();
    CMXVectorEngine* dataSet = frame->GetActiveDocument()->GetActiveVectorEngine();
    EXPECT_NEAR(dataSet->m_mxMBR.m_vtMin.x, 150, 1e-6);
    EXPECT_NEAR(dataSet->m_mxMBR.m_vtMax.x, 950, 1e-6);
    EXPECT_EQ(dataSet->m_bModified, 1);
    ASSERT_TRUE(view->OnUpdateCommand(57643, bEnabled, bChecked));
    EXPECT_TRUE(bEnabled);
    frame->OnCommand(57643);
    EXPECT_EQ(dataSet->m_mxMBR.m_vtMin.x, 100);
    EXPECT_EQ(dataSet->m_mxMBR.m_vtMax.x, 900);

    // Another command ends the picking: the dialog goes and its points with it.
    frame->OnCommand(32969);
    EXPECT_EQ(view->m_nMode, MX_MODE_NONE);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->SourcePoints().empty());
    EXPECT_TRUE(frame->ModelessDialog(CMXImageDlg::IDD)->isVisible());

    app.ExitInstance();
    CChildFrame::SetDocumentCloser(nullptr);
    CChildFrame::SetViewFactory(nullptr);
}

} // namespace
