/*
 * Checks how CMXIndexDlgBar fits and draws its overview map and how it turns mouse input into new
 * view windows. The fixture tests send mouse events and menu commands to a bar over two data sets,
 * then read back the windows, the pixels of a grabbed picture, or the counts of view refreshes and
 * overview rebuilds. Building and painting are separate steps: a repaint reuses the built overview
 * and draws the outline anew, until a request, a resize or a changed extent calls for another
 * build. A local object lent to the fixture's bar is detached before it goes out of scope.
 */
#include "../ImageEngine/RasterFixtures.h"
#include "../view/DrawTestSupport.h"
#include "DialogBar/MXIndexDlgBar.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXAppSettings.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Returns a reference, so the tests both place a data set's view window and read back what a click
// made of it.
CMXMBR& WindowOf(CMXVectorEngine& dataSet)
{
    return dataSet.m_mxPriorityList.m_mxViewWindow;
}

// The tolerance takes up rounding: a zoomed edge such as 50 - 19.2 = 30.8 has no exact binary
// form. The label tells apart the checks within one test.
void ExpectWindow(const CMXMBR& window, double x1, double y1, double x2, double y2, const char* what)
{
    EXPECT_NEAR(window.m_vtMin.x, x1, 1e-6) << what;
    EXPECT_NEAR(window.m_vtMin.y, y1, 1e-6) << what;
    EXPECT_NEAR(window.m_vtMax.x, x2, 1e-6) << what;
    EXPECT_NEAR(window.m_vtMax.y, y2, 1e-6) << what;
}

// A file set of two data sets over (0, 0)-(200, 100), shown in a 200 x 200 bar: the
// overview maps world (0, -50)-(200, 150) onto the bar, so device (x, y) is world
// (x, 150 - y).
class IndexBarTest : public ::testing::Test
{
protected:
    // Background and zoom rate are global settings, so they are fixed before the overview is first
    // built and the old rate is kept for the destructor. At a rate of 20 a zoom multiplies a
    // window's sides by 0.8 or 1.2.
    IndexBarTest()
    {
        MXSetWhiteBackground(true);
        m_nKeptZoomRate = MXAppSettings().m_nZoomRate;
        MXAppSettings().m_nZoomRate = 20;
        for (int i = 0; i < 2; ++i) {
            auto* dataSet = new CMXVectorEngine;
            CMXUserLayer* group = AddGroup(*dataSet, "g");
            m_layers[i] = AddLayer(*dataSet, *group, "roads");
            // Both data sets draw the same line, so it leaves the picture only when the layers of
            // both are hidden. 0x0000FF is red, because the low byte holds the red component.
            AddLineTo(*dataSet, *m_layers[i], {{0, 0}, {200, 100}}, 0x0000FF);
            m_files.Add(dataSet);
            m_dataSets[i] = dataSet;
        }
        m_files.m_nActiveId = m_dataSets[0]->m_nDataSetId;
        // The two windows differ in place, size and shape, so a test can tell a shared shift from
        // a shared centre, and a kept size from a common one.
        WindowOf(*m_dataSets[0]) = CMXMBR(40, 20, 80, 60);
        WindowOf(*m_dataSets[1]) = CMXMBR(0, 0, 20, 10);
        m_bar.m_fnIsDocumentOpen = [this] { return m_bDocumentOpen; };
        m_bar.m_fnRefreshView = [this] { ++m_nViewRefreshes; };
        m_bar.resize(200, 200);
        m_bar.SetMapFileSet(&m_files);
        m_bar.show();
        // Builds the overview at the size set above and leaves it clean. This is the one build
        // that RebuildCount() still reports as 1 after a series of clicks.
        m_bar.RebuildIfDirty();
    }
    ~IndexBarTest() override
    {
        MXAppSettings().m_nZoomRate = m_nKeptZoomRate;
        MXSetWhiteBackground(true);
    }
    void Click(int x, int y) { QTest::mouseClick(&m_bar, Qt::LeftButton, {}, QPoint(x, y)); }
    // grab() paints the widget into a pixmap, so a rebuild that is due is carried out by this
    // call.
    QImage Picture() { return m_bar.grab().toImage(); }

    // Declared before m_bar and so destroyed after it, which keeps the bar's pointer to the file
    // set valid to the end.
    CMXMapFileSet m_files;
    CMXVectorEngine* m_dataSets[2] = {};
    CMXSystemLayer* m_layers[2] = {};
    CMXIndexDlgBar m_bar;
    bool m_bDocumentOpen = true;
    int m_nViewRefreshes = 0;
    int m_nKeptZoomRate = 20;
};

TEST(IndexBarFit, WidensToTheAspectAndGuardsDegenerateExtents)
{
    struct Case
    {
        CMXMBR in;
        int w, h;
        double x1, y1, x2, y2;
    } cases[] = {
        {CMXMBR(0, 0, 200, 100), 200, 200, 0, -50, 200, 150},  // taller client: y padded
        {CMXMBR(0, 0, 100, 200), 200, 100, -150, 0, 250, 200}, // wider client: x padded
        {CMXMBR(0, 0, 100, 50), 200, 100, 0, 0, 100, 50},      // same ratio: unchanged
        {CMXMBR(5, 5, 5, 5), 100, 100, 4.5, 4.5, 5.5, 5.5},    // a point: one unit square
        {CMXMBR(0, 5, 10, 5), 100, 100, 0, 0, 10, 10},         // a horizontal line
    };
    // The fit keeps the centre and only widens. For the first case a square client needs a height
    // of 200 instead of 100, so 50 is added below and above: y runs from -50 to 150.
    for (const Case& c : cases) {
        const CMXMBR r = CMXIndexDlgBar::FitToAspect(c.in, c.w, c.h);
        ExpectWindow(r, c.x1, c.y1, c.x2, c.y2, "fit");
        // An extent without height would make this quotient infinite, or NaN for a single point.
        EXPECT_TRUE(std::isfinite(r.GetWidth() / r.GetHeight()));
    }
    // A collapsed bar leaves the rectangle as it is rather than dividing by zero.
    ExpectWindow(CMXIndexDlgBar::FitToAspect(CMXMBR(0, 0, 10, 20), 0, 50), 0, 0, 10, 20, "zero width");
    ExpectWindow(CMXIndexDlgBar::FitToAspect(CMXMBR(0, 0, 10, 20), 50, 0), 0, 0, 10, 20, "zero height");
}

TEST_F(IndexBarTest, OverviewFitsTheWholeMapAndOutlinesTheViewInGreen)
{
    const QImage picture = Picture();
    // The line from (0, 0) to (200, 100) runs from device (0, 150) to (200, 50).
    EXPECT_EQ(picture.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(100, 20), QColor(255, 255, 255));
    // The active window (40, 20)-(80, 60): its left edge at device x 40, y 90..130.
    EXPECT_EQ(picture.pixelColor(40, 110), QColor(0, 255, 0));
    // The top edge: world y 60 is device y 150 - 60 = 90. The red line passes x 60 at y 120, so it
    // can't hide the outline here.
    EXPECT_EQ(picture.pixelColor(60, 90), QColor(0, 255, 0));
}

TEST_F(IndexBarTest, EveryClickModeActsOnEveryDataSet)
{
    // Pan: the active window is centred on (100, 50), the other moves along.
    Click(100, 100);
    // The active centre moves from (60, 40) to (100, 50). The other window takes the same shift of
    // (40, 10), not the same centre.
    ExpectWindow(WindowOf(*m_dataSets[0]), 80, 30, 120, 70, "pan active");
    ExpectWindow(WindowOf(*m_dataSets[1]), 40, 10, 60, 20, "pan other keeps its offset");
    EXPECT_EQ(m_nViewRefreshes, 1);

    // Zoom in by 20 %: each keeps its own size, all centred on the click.
    ASSERT_TRUE(m_bar.OnCommand(MX_ID_INDEX_ZOOM_IN));
    Click(100, 100);
    ExpectWindow(WindowOf(*m_dataSets[0]), 84, 34, 116, 66, "zoom in active");
    ExpectWindow(WindowOf(*m_dataSets[1]), 92, 46, 108, 54, "zoom in other");

    ASSERT_TRUE(m_bar.OnCommand(MX_ID_INDEX_ZOOM_OUT));
    Click(50, 140); // world (50, 10)
    // The side of 32 left by zooming in becomes 32 * 1.2 = 38.4, not 40 again, with 19.2 on each
    // side of (50, 10).
    ExpectWindow(WindowOf(*m_dataSets[0]), 30.8, -9.2, 69.2, 29.2, "zoom out active");

    // Window zoom: the first click changes nothing, the second sets every window.
    ASSERT_TRUE(m_bar.OnCommand(MX_ID_INDEX_ZOOM_WINDOW));
    const int nRefreshes = m_nViewRefreshes;
    Click(20, 130); // world (20, 20)
    EXPECT_TRUE(m_bar.IsCornerSet());
    EXPECT_EQ(m_nViewRefreshes, nRefreshes);
    ExpectWindow(WindowOf(*m_dataSets[0]), 30.8, -9.2, 69.2, 29.2, "after the first corner");
    Click(60, 110); // world (60, 40)
    EXPECT_FALSE(m_bar.IsCornerSet());
    for (CMXVectorEngine* dataSet : m_dataSets)
        ExpectWindow(WindowOf(*dataSet), 20, 20, 60, 40, "window zoom");
    EXPECT_EQ(m_nViewRefreshes, nRefreshes + 1);
    EXPECT_EQ(m_bar.RebuildCount(), 1) << "clicks move the outline only";
}

TEST_F(IndexBarTest, RightClickCancelsAWindowZoomOrShowsTheMenu)
{
    ASSERT_TRUE(m_bar.OnCommand(MX_ID_INDEX_ZOOM_WINDOW));
    Click(20, 130);
    QTest::mouseMove(&m_bar, QPoint(60, 110));
    QTest::mouseClick(&m_bar, Qt::RightButton, {}, QPoint(60, 110));
    EXPECT_FALSE(m_bar.IsCornerSet());
    EXPECT_EQ(m_bar.ContextMenu(), nullptr);
    // With the corner dropped, this click counts as a new first corner and leaves the window
    // alone. Had the corner survived, it would be the second one and set the window to (20,
    // 20)-(60, 40).
    Click(60, 110);
    ExpectWindow(WindowOf(*m_dataSets[0]), 40, 20, 80, 60, "a cancelled window zoom changes nothing");
    ASSERT_TRUE(m_bar.IsCornerSet());
    ASSERT_TRUE(m_bar.OnCommand(MX_ID_INDEX_ZOOM_WINDOW));
    EXPECT_FALSE(m_bar.IsCornerSet()) << "choosing a mode abandons a window zoom";

    QTest::mouseClick(&m_bar, Qt::RightButton, {}, QPoint(50, 50));
    QMenu* menu = m_bar.ContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->findChild<QAction*>("33088")->isChecked());
    EXPECT_FALSE(menu->findChild<QAction*>("33087")->isChecked());
    menu->close();

    m_bDocumentOpen = false;
    QTest::mouseClick(&m_bar, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(m_bar.ContextMenu(), nullptr) << "no menu without a document";
}

TEST_F(IndexBarTest, RepaintsReuseTheOverviewUntilARebuildIsAsked)
{
    const int nBuilt = m_bar.RebuildCount();
    WindowOf(*m_dataSets[0]) = CMXMBR(100, 40, 140, 80);
    m_bar.RequestRedraw(0);
    const QImage moved = Picture();
    EXPECT_EQ(m_bar.RebuildCount(), nBuilt);
    EXPECT_EQ(moved.pixelColor(100, 90), QColor(0, 255, 0)) << "the outline follows without a rebuild";

    // A layer switched off for the overview disappears only after a rebuild.
    m_layers[0]->m_bIndexView = 0;
    // Both layers have to go, since either one would still draw the line through device (50, 125),
    // which is world (50, 25).
    m_layers[1]->m_bIndexView = 0;
    EXPECT_EQ(Picture().pixelColor(50, 125), QColor(255, 0, 0));
    m_bar.RequestRedraw(0x100); // only the low byte counts
    EXPECT_EQ(Picture().pixelColor(50, 125), QColor(255, 0, 0));
    m_bar.RequestRedraw(1);
    EXPECT_EQ(Picture().pixelColor(50, 125), QColor(255, 255, 255));
    EXPECT_EQ(m_bar.RebuildCount(), nBuilt + 1);
    EXPECT_EQ(m_layers[0]->m_bOn, 1) << "the map view's flag is not touched";

    m_bar.resize(300, 200);
    Picture();
    EXPECT_EQ(m_bar.RebuildCount(), nBuilt + 2) << "a resize rebuilds";
}

TEST_F(IndexBarTest, OverviewLeavesOutPolygonsTextsAndSymbols)
{
    auto* style = new CMXTextStyle;
    m_dataSets[0]->AddTextStyle(style);
    auto* text = new CMXText;
    text->m_nLayerId = m_layers[0]->m_nLayerId;
    text->m_nTextStyleId = style->m_nTextStyleId;
    text->m_vtInsertion = CMXVertex(150, 10, 0);
    text->m_pszText = "X";
    ASSERT_EQ(m_dataSets[0]->AddEntity(text), 1);
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = m_layers[0]->m_nLayerId;
    polygon->SetByLayer(false);
    // Blue in the red-lowest byte order, a colour nothing else in the picture uses, so one blue
    // pixel is enough to show that the polygon was drawn.
    polygon->m_crLineColor = 0xFF0000;
    polygon->m_ringList.clear();
    polygon->m_ringList.push_back(
        std::make_unique<CMXVertexList>(MakeRing({{150, 60}, {190, 60}, {190, 90}, {150, 60}})));
    polygon->UpdateMBR();
    ASSERT_EQ(m_dataSets[0]->AddEntity(polygon), 1);
    m_bar.RequestRedraw(1);
    const QImage picture = Picture();
    // The polygon would cover device x 150..190 and y 60..90; the scan adds a margin of about 5
    // pixels. The red line crosses this area too, so the check is for blue alone and not for an
    // empty background.
    for (int y = 55; y < 95; ++y)
        for (int x = 145; x < 195; ++x)
            ASSERT_NE(picture.pixelColor(x, y), QColor(0, 0, 255)) << x << "," << y;
}

TEST_F(IndexBarTest, GreyWithoutDocumentAndBackgroundWithoutDataSets)
{
    m_bDocumentOpen = false;
    EXPECT_EQ(Picture().pixelColor(10, 10), QColor(192, 192, 192));
    Click(100, 100);
    m_bDocumentOpen = true;
    CMXMapFileSet empty;
    m_bar.SetMapFileSet(&empty);
    EXPECT_EQ(Picture().pixelColor(10, 10), QColor(255, 255, 255));
    MXSetWhiteBackground(false);
    m_bar.SetWhiteBackground(0);
    EXPECT_EQ(Picture().pixelColor(10, 10), QColor(0, 0, 0));
    Click(100, 100);
    // Covers both clicks above: neither a closed document nor an empty file set may lead to a
    // refresh of the view.
    EXPECT_EQ(m_nViewRefreshes, 0);
    // The empty set is a local that dies before the fixture's bar, so the bar must let go of it
    // first.
    m_bar.SetMapFileSet(nullptr);
}

TEST_F(IndexBarTest, PanDragFollowsTheMouseAndTheWheelDoesNothing)
{
    QTest::mousePress(&m_bar, Qt::LeftButton, {}, QPoint(100, 100));
    // The move event is built by hand so that it carries the left button as held down, which is
    // what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 90), QPointF(120, 90), m_bar.mapToGlobal(QPointF(120, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_bar, &move);
    ExpectWindow(WindowOf(*m_dataSets[0]), 100, 40, 140, 80, "dragged");
    QTest::mouseRelease(&m_bar, Qt::LeftButton, {}, QPoint(120, 90));
    // One refresh for the press, which already pans to (100, 50), and one for the move to world
    // (120, 60). The release adds none.
    EXPECT_EQ(m_nViewRefreshes, 2);
    QWheelEvent wheel(QPointF(50, 50), m_bar.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&m_bar, &wheel);
    ExpectWindow(WindowOf(*m_dataSets[0]), 100, 40, 140, 80, "the wheel changes nothing");
}

} // namespace

// Maps and model together span 350 x 300. The square bar pads the height to 350 around y 0, which
// gives -175 to 175.
TEST_F(IndexBarTest, TheLoadedElevationModelWidensTheOverview)
{
    // A model of 3 x 3 nodes 100 apart from (-100, -100): its cells cover (-150, -150)-(150, 150).
    CSDM model;
    ASSERT_TRUE(model.Assign(3, 3, -100, -100, 100, 100, std::vector<double>(9, 5.0), "dem"));
    m_bar.SetElevationModel(&model);
    m_bar.RequestRedraw(1);
    m_bar.RebuildIfDirty();
    // The whole extent (-150, -150)-(200, 150), fitted to the square bar.
    ExpectWindow(m_bar.Renderer().m_mbrWorld, -150, -175, 200, 175, "with the model");

    // Without a loaded model the overview is the maps' again.
    model.Init();
    m_bar.RequestRedraw(1);
    m_bar.RebuildIfDirty();
    ExpectWindow(m_bar.Renderer().m_mbrWorld, 0, -50, 200, 150, "model unloaded");
    m_bar.SetElevationModel(nullptr);
}

namespace {

// A raster image 200 x 100 m west of the maps, (-300, 0)-(-100, 100), in a GeoTIFF.
std::string WriteWestImage(const QTemporaryDir& dir)
{
    RasterFixture image;
    image.nWidth = 20;
    image.nHeight = 10;
    image.bNorthUp = true;
    // Origin x, pixel width, row rotation, origin y, column rotation, pixel height. The origin is
    // the top left corner, so the height is negative: 20 columns of 10 reach x -100 and 10 rows of
    // 10 go down from y 100 to 0.
    image.aTransform = {-300, 10, 0, 100, 0, -10};
    const std::string path = dir.filePath("west.tif").toStdString();
    EXPECT_TRUE(WriteRasterFixture(path, image));
    return path;
}

} // namespace

// Loaded raster images are part of what the overview fits; the repaint that follows
// loading or unloading one (no rebuild asked for) fits the new extent.
TEST_F(IndexBarTest, LoadedRasterImagesWidenTheOverview)
{
    QTemporaryDir dir;
    const std::string path = WriteWestImage(dir);
    CMXImgEngine images;
    m_bar.SetImageEngine(&images);
    ASSERT_EQ(images.AddImage(path), 1);
    // 0 asks for a repaint only, yet the overview is fitted again because the extent has changed:
    // 500 x 100 becomes 500 x 500 around y 50, hence y -200 to 300.
    m_bar.RequestRedraw(0);
    m_bar.RebuildIfDirty();
    // The whole extent (-300, 0)-(200, 100), fitted to the square bar.
    ExpectWindow(m_bar.Renderer().m_mbrWorld, -300, -200, 200, 300, "with the image");

    ASSERT_TRUE(images.RemoveImage(path));
    m_bar.RequestRedraw(0);
    m_bar.RebuildIfDirty();
    ExpectWindow(m_bar.Renderer().m_mbrWorld, 0, -50, 200, 150, "image unloaded");
    m_bar.SetImageEngine(nullptr);
}

TEST(IndexBarImage, AMapWithOneRasterImageFitsTheImagesExtent)
{
    QTemporaryDir dir;
    CMXImgEngine images;
    ASSERT_EQ(images.AddImage(WriteWestImage(dir)), 1);
    CMXMapFileSet files;
    // A map without entities must add nothing to the extent. If it counted as a point at the
    // origin, the fit would reach x 0 instead of ending at -100.
    files.Add(new CMXVectorEngine); // a new, empty map
    // Declared after the images and the file set and so destroyed before them, which is why
    // nothing is detached at the end.
    CMXIndexDlgBar bar;
    bar.resize(200, 200);
    bar.SetMapFileSet(&files);
    bar.SetImageEngine(&images);
    bar.RebuildIfDirty();
    ExpectWindow(bar.Renderer().m_mbrWorld, -300, -50, -100, 150, "the image alone");
}
