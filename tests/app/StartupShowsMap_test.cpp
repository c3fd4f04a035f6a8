// The program started on a map file shows that map in its window.
#include "DocumentTestSupport.h"
#include "MXStartup.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "view/KartoviaView.h"

#include <QImage>

namespace {

class StartupShowsMap : public DocumentTest
{
};

// Pixels within two pixels of the point that differ from the background.
int InkNear(const QImage& image, QPoint at, QRgb background)
{
    int nInk = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixel(p) != background)
                ++nInk;
        }
    return nInk;
}

TEST_F(StartupShowsMap, AZrmMapNamedOnTheCommandLineIsDrawn)
{
    // A diagonal road across a 1000 x 1000 sheet, saved as a ZRM text pair.
    {
        CMXVectorEngine* dataSet = MakeRoads(m_dir / "sheet.zrm", {});
        auto* road = new CMXLine;
        road->m_nLayerId = dataSet->FindSystemLayerByName("A")->m_nLayerId;
        road->AddVertex(0, 0, 0);
        road->AddVertex(1000, 1000, 0);
        road->SetByLayer(false);
        road->m_crLineColor = 0x0000FF;
        road->UpdateMBR();
        dataSet->AddEntity(road);
        ASSERT_TRUE(WriteSeedFile({dataSet}));
    }

    CKartoviaApp app;
    MXConnectMainFrame(app);
    ASSERT_TRUE(app.InitInstance({Path("sheet.zrm")}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->ActiveChildFrame(), nullptr);
    auto* view = qobject_cast<CKartoviaView*>(frame->ActiveChildFrame()->View());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDocument(), frame->GetOpenDocument());
    view->resize(400, 300);
    view->OnDraw();

    const QImage& image = view->ClientImage();
    ASSERT_FALSE(image.isNull());
    const QRgb background = MXIsWhiteBackground() ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    // The road's middle is drawn; a corner of the window away from it is not.
    EXPECT_GT(InkNear(image, view->m_draw.WorldToDevice(CMXVertex(500, 500, 0)), background), 0);
    EXPECT_GT(InkNear(image, view->m_draw.WorldToDevice(CMXVertex(250, 250, 0)), background), 0);
    EXPECT_EQ(InkNear(image, view->m_draw.WorldToDevice(CMXVertex(900, 100, 0)), background), 0);

    app.ExitInstance();
    CChildFrame::SetDocumentCloser(nullptr);
    CChildFrame::SetViewFactory(nullptr);
}

} // namespace
