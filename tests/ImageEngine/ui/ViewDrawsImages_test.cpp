// The program's map view draws the main frame's raster images under the map.
#include "../../app/DocumentTestSupport.h"
#include "../RasterFixtures.h"
#include "ImageEngine/MXImgEngine.h"
#include "MXStartup.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "view/KartoviaView.h"

#include <QImage>

namespace {

class ViewDrawsImages : public DocumentTest
{
};

TEST_F(ViewDrawsImages, AnImageOfTheFrameShowsUnderTheRoadsAndGoesWithIt)
{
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
    // A scan of the sheet: its right half white.
    RasterFixture scan;
    scan.nWidth = 200;
    scan.nHeight = 200;
    scan.nBits = 1;
    scan.nRowsPerStrip = 8;
    scan.bNorthUp = true;
    scan.aTransform = {0, 5, 0, 1000, 0, -5};
    scan.pixel = [](int, int x, int) { return x >= 100 ? 1 : 0; };
    const std::string scanPath = Path("scan.tif");
    ASSERT_TRUE(WriteRasterFixture(scanPath, scan));
    const std::string original = FileBytes(scanPath);

    CKartoviaApp app;
    MXConnectMainFrame(app);
    ASSERT_TRUE(app.InitInstance({Path("sheet.zrm")}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    auto* view = qobject_cast<CKartoviaView*>(frame->ActiveChildFrame()->View());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(frame->ImgEngine().AddImage(scanPath), 1);
    view->resize(400, 300);
    view->MarkStale();
    view->OnDraw();

    const QImage& image = view->ClientImage();
    const QRgb background = MXIsWhiteBackground() ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    const QRgb inverse = background ^ 0x00FFFFFFu;
    // The white half shows (inverted on a white background), the black half leaves the
    // background, and the road is drawn over the image.
    EXPECT_EQ(image.pixel(view->m_draw.WorldToDevice(CMXVertex(850, 150, 0))), inverse);
    EXPECT_EQ(image.pixel(view->m_draw.WorldToDevice(CMXVertex(150, 850, 0))), background);
    const QRgb onRoad = image.pixel(view->m_draw.WorldToDevice(CMXVertex(750, 750, 0)));
    EXPECT_NE(onRoad, inverse);

    // Unloaded, the image is gone at the next render; its file never changed.
    frame->ImgEngine().UnloadAll();
    view->MarkStale();
    view->OnDraw();
    EXPECT_EQ(view->ClientImage().pixel(view->m_draw.WorldToDevice(CMXVertex(850, 150, 0))), background);
    EXPECT_EQ(FileBytes(scanPath), original);

    app.ExitInstance();
    CChildFrame::SetDocumentCloser(nullptr);
    CChildFrame::SetViewFactory(nullptr);
}

} // namespace
