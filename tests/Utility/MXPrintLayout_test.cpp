#include "Utility/MXPrintLayout.h"

#include "../Vector/EngineTestSupport.h"
#include "Platform/Profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A page of 4800 x 6600 pixels at 600 dpi: 203.2 x 279.4 mm, 20 mm = 472 pixels.
const MXPrintPage kPage{4800, 6600, 600.0, 600.0};

MXPrintSettings Settings(bool bUseFrame, int frameSide, int frameTopBottom)
{
    MXPrintSettings s;
    s.m_bUseFrame = bUseFrame;
    s.m_nFrameLeft = s.m_nFrameRight = frameSide;
    s.m_nFrameTop = s.m_nFrameBottom = frameTopBottom;
    return s;
}

struct LayoutCase
{
    const char* name;
    MXPrintSettings settings;
    CMXMBR window;
    MXPrintRect inner;
    MXPrintRect map;
    int nFitScale;
};

TEST(MXPrintLayout, PlacesTheMapWithTheWindowsAspectAndFindsTheFitScale)
{
    const LayoutCase cases[] = {
        // Page minus 20 mm margins; a wide window fills the width and is centred up and down.
        {"margins",
         Settings(false, 20, 20),
         CMXMBR(0, 0, 1000, 500),
         {472, 472, 4328, 6128},
         {472, 2336, 4328, 4264},
         6125},
        // Page minus the 20 mm margins and the 10/30 mm frame margins; a tall window fills
        // the height; the band then follows the map by the frame margins (236 and 709
        // pixels), ending at the margins.
        {"frame",
         Settings(true, 10, 30),
         CMXMBR(5000, 7000, 5300, 7900),
         {1457, 472, 3342, 6128},
         {1693, 1181, 3106, 5419},
         5015},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        MXPrintRect inner, map;
        MXCalcPageLayout(c.settings, kPage, c.window, inner, map);
        EXPECT_EQ(inner, c.inner);
        EXPECT_EQ(map, c.map);
        EXPECT_EQ(MXFitScale(kPage, map, c.window), c.nFitScale);
    }
}

// With the frame band on, a window as wide or as tall as the page allows still leaves the
// frame line inside the margins (20 mm, 472 pixels), never on the paper's edge.
TEST(MXPrintLayout, TheFrameBandStaysInsideTheMarginsWhateverTheWindow)
{
    for (const CMXMBR& window : {CMXMBR(0, 0, 1000, 10), CMXMBR(0, 0, 10, 1000), CMXMBR(0, 0, 1000, 1000)}) {
        SCOPED_TRACE(window.GetWidth() / window.GetHeight());
        const MXPrintSettings settings = Settings(true, 10, 30);
        MXPrintRect inner, map;
        MXCalcPageLayout(settings, kPage, window, inner, map);
        EXPECT_GE(inner.left, 472);
        EXPECT_GE(inner.top, 472);
        EXPECT_LE(inner.right, 4800 - 472);
        EXPECT_LE(inner.bottom, 6600 - 472);
        // The band follows the map by the frame margins (236 and 709 pixels).
        EXPECT_EQ(map.left - inner.left, 236);
        EXPECT_EQ(inner.bottom - map.bottom, 709);
    }
}

TEST(MXPrintLayout, ScaleResizesTheWindowAboutItsCentre)
{
    MXPrintSettings settings = Settings(false, 20, 20);
    const CMXMBR window(0, 0, 1000, 500);
    struct Case
    {
        int nScale;
        int nScaleAfter;
        CMXMBR printed;
    } cases[] = {
        {0, 6125, window},                             // 0: the fit scale, the window as it is
        {6125, 6125, window},                          // the fit scale itself changes nothing
        {12250, 12250, CMXMBR(-500, -250, 1500, 750)}, // twice the fit scale: twice as wide and high
        {3062, 3062, CMXMBR(250.0408163, 125.0204082, 749.9591837, 374.9795918)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nScale);
        settings.m_nScale = c.nScale;
        const MXPrintLayoutRecord record = MXLayoutAtScale(settings, kPage, window, nullptr);
        EXPECT_EQ(settings.m_nScale, c.nScaleAfter);
        EXPECT_NEAR(record.mbrWindow.m_vtMin.x, c.printed.m_vtMin.x, 1e-6);
        EXPECT_NEAR(record.mbrWindow.m_vtMin.y, c.printed.m_vtMin.y, 1e-6);
        EXPECT_NEAR(record.mbrWindow.m_vtMax.x, c.printed.m_vtMax.x, 1e-6);
        EXPECT_NEAR(record.mbrWindow.m_vtMax.y, c.printed.m_vtMax.y, 1e-6);
        EXPECT_EQ(record.rcMap, (MXPrintRect{472, 2336, 4328, 4264}));
    }
}

TEST(MXPrintLayout, WindowsAndPagesWithoutRoomNeverDivideByZero)
{
    MXPrintSettings settings = Settings(false, 20, 20);
    const struct
    {
        const char* name;
        MXPrintPage page;
        CMXMBR window;
        int nMargin;
        bool bFits;
    } cases[] = {
        {"window without width", kPage, CMXMBR(10, 0, 10, 500), 20, false},
        // A window of no height still has a width to scale by.
        {"window without height", kPage, CMXMBR(0, 5, 1000, 5), 20, true},
        {"empty window", kPage, CMXMBR(), 20, false},
        {"margins wider than the page", kPage, CMXMBR(0, 0, 1000, 500), 150, false},
        {"printer without resolution", MXPrintPage{4800, 6600, 0.0, 0.0}, CMXMBR(0, 0, 1000, 500), 20, false},
        {"page without size", MXPrintPage{0, 0, 600.0, 600.0}, CMXMBR(0, 0, 1000, 500), 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.m_nScale = 5000;
        settings.m_nMarginLeft = settings.m_nMarginRight = c.nMargin;
        const MXPrintLayoutRecord record = MXLayoutAtScale(settings, c.page, c.window, nullptr);
        const int nFit = MXFitScale(c.page, record.rcMap, c.window);
        EXPECT_EQ(nFit > 0, c.bFits);
        EXPECT_EQ(settings.m_nScale, 5000);
        if (!c.bFits) {
            // The scale cannot be applied: the window is printed as it is.
            EXPECT_EQ(record.mbrWindow.m_vtMin.x, c.window.m_vtMin.x);
            EXPECT_EQ(record.mbrWindow.m_vtMax.y, c.window.m_vtMax.y);
        }
        for (double v : {record.mbrWindow.m_vtMin.x, record.mbrWindow.m_vtMin.y, record.mbrWindow.m_vtMax.x,
                         record.mbrWindow.m_vtMax.y})
            EXPECT_FALSE(std::isnan(v));
        const MXPrintPreviewRects preview =
            MXCalcPreviewRects({0, 0, 200, 180}, c.page.Rect(), record.rcInner, record.rcMap, 5000, nFit, false);
        EXPECT_GE(preview.paper.left, 0);
        EXPECT_LE(preview.paper.right, 200);
    }
}

TEST(MXPrintLayout, OppositeMarginsLeaveTwentyMillimetresOfPaper)
{
    // The page is 203 mm wide and 279 mm high in whole millimetres.
    struct Case
    {
        MXPrintMargin edited;
        int nValue;
        int nOpposite;
        bool bCorrected;
        int nExpected;
    } cases[] = {
        {MXPrintMargin::Top, 300, 20, true, 239},
        {MXPrintMargin::Bottom, 250, 20, true, 239},
        {MXPrintMargin::Left, 190, 20, true, 163},
        {MXPrintMargin::Right, 163, 20, false, 163},
        {MXPrintMargin::FrameTop, 250, 20, true, 239},
        {MXPrintMargin::FrameBottom, 100, 100, false, 100},
        {MXPrintMargin::FrameLeft, 170, 30, true, 153},
        {MXPrintMargin::FrameRight, 50, 40, false, 50},
        // An opposite margin too wide already: the edited one goes to 0, never below.
        {MXPrintMargin::Top, 5, 270, true, 0},
    };
    const MXPrintMargin opposites[] = {MXPrintMargin::Bottom,   MXPrintMargin::Right,       MXPrintMargin::Top,
                                       MXPrintMargin::Left,     MXPrintMargin::FrameBottom, MXPrintMargin::FrameRight,
                                       MXPrintMargin::FrameTop, MXPrintMargin::FrameLeft};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edited));
        MXPrintSettings settings;
        MXMarginValue(settings, c.edited) = c.nValue;
        MXMarginValue(settings, opposites[int(c.edited)]) = c.nOpposite;
        MXPrintSettings before = settings;
        EXPECT_EQ(MXCorrectMargin(settings, c.edited, kPage), c.bCorrected);
        EXPECT_EQ(MXMarginValue(settings, c.edited), c.nExpected);
        EXPECT_EQ(MXMarginValue(settings, opposites[int(c.edited)]), c.nOpposite);
        // The other margins stay.
        for (int m = 0; m < 8; ++m) {
            if (m != int(c.edited) && m != int(opposites[int(c.edited)])) {
                EXPECT_EQ(MXMarginValue(settings, MXPrintMargin(m)), MXMarginValue(before, MXPrintMargin(m)));
            }
        }
    }
}

TEST(MXPrintLayout, PreviewShowsThePageSmallAndTheMapAtTheChosenScale)
{
    // The page and the layout of the "margins" case in a 200 x 180 picture: the paper
    // is 127 x 174 pixels, centred.
    const MXPrintRect inner{472, 472, 4328, 6128};
    const MXPrintRect map{472, 2336, 4328, 4264};
    struct Case
    {
        const char* name;
        int nScale;
        bool bUseFrame;
        MXPrintRect inner;
        MXPrintRect map;
    } cases[] = {
        {"at the fit scale", 6125, false, {48, 15, 150, 164}, {48, 64, 150, 114}},
        {"at twice the fit scale the map is half as big", 12250, false, {48, 15, 150, 164}, {74, 77, 124, 101}},
        {"the frame band follows the map", 12250, true, {74, 28, 124, 150}, {74, 77, 124, 101}},
        {"at half the fit scale the map stays inside the band", 3062, false, {48, 15, 150, 164}, {48, 38, 150, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MXPrintPreviewRects rects =
            MXCalcPreviewRects({0, 0, 200, 180}, kPage.Rect(), inner, map, c.nScale, 6125, c.bUseFrame);
        EXPECT_EQ(rects.paper, (MXPrintRect{36, 3, 163, 177}));
        EXPECT_EQ(rects.inner, c.inner);
        EXPECT_EQ(rects.map, c.map);
    }
}

TEST(MXPrintLayout, SettingsComeFromTheProfileWithTheirDefaults)
{
    QTemporaryDir dir;
    MXProfile::SetStoragePath((dir.path() + "/profile.ini").toStdString());
    MXPrintSettings fresh;
    fresh.m_nScale = 77;
    fresh.m_bUseBoundary = false;
    fresh.Load();
    EXPECT_TRUE(fresh.m_bUseBoundary);
    EXPECT_TRUE(fresh.m_bUseFrame);
    EXPECT_EQ(fresh.m_nScale, 0);
    EXPECT_FALSE(fresh.m_bDetail);
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(MXMarginValue(fresh, MXPrintMargin(m)), 20);

    MXPrintSettings edited = fresh;
    edited.m_nScale = 5000;
    edited.m_bUseTitle = true;
    edited.m_strTitleString = "서울 도엽";
    edited.m_nFrameBottom = 7;
    edited.m_bUseBoundary = false;
    edited.Save();
    MXProfile::WriteProfileInt("PrintConfiguration", "MarginLeft", -4);
    MXPrintSettings read;
    read.Load();
    EXPECT_EQ(read.m_nScale, 5000);
    EXPECT_TRUE(read.m_bUseTitle);
    EXPECT_EQ(read.m_strTitleString, "서울 도엽");
    EXPECT_EQ(read.m_nFrameBottom, 7);
    EXPECT_FALSE(read.m_bUseBoundary);
    EXPECT_EQ(read.m_nMarginLeft, 0);
    MXProfile::SetStoragePath((dir.path() + "/closed.ini").toStdString());
}

TEST(MXPrintLayout, FrameOutlineGrowsTheSheetLayerByTheFrameMarginsAtTheScale)
{
    CMXVectorEngine dataSet;
    CMXUserLayer* group = AddGroup(dataSet, "g");
    CMXSystemLayer* roads = AddLayer(dataSet, *group, "roads");
    dataSet.AddEntity(MakePoint(roads->m_nLayerId, -100, -100));
    dataSet.AddEntity(MakePoint(roads->m_nLayerId, 900, 900));
    MXPrintSettings settings;
    settings.m_nFrameTop = 10;
    settings.m_nFrameBottom = 20;
    settings.m_nFrameLeft = 3;
    settings.m_nFrameRight = 1;
    // Without a sheet layer the data set's extent; at 1:1,000 a millimetre is a metre,
    // at 1:1,500 1.5 m, truncated.
    CMXMBR outline = MXFrameOutline(dataSet, settings, 1000);
    EXPECT_EQ(outline.m_vtMin.x, -103);
    EXPECT_EQ(outline.m_vtMax.x, 901);
    EXPECT_EQ(outline.m_vtMin.y, -120);
    EXPECT_EQ(outline.m_vtMax.y, 910);
    CMXSystemLayer* sheet = AddLayer(dataSet, *group, "7334");
    dataSet.AddEntity(MakePoint(sheet->m_nLayerId, 0, 0));
    dataSet.AddEntity(MakePoint(sheet->m_nLayerId, 500, 400));
    outline = MXFrameOutline(dataSet, settings, 1500);
    EXPECT_EQ(outline.m_vtMin.x, -4);
    EXPECT_EQ(outline.m_vtMax.x, 501);
    EXPECT_EQ(outline.m_vtMin.y, -30);
    EXPECT_EQ(outline.m_vtMax.y, 415);
    EXPECT_EQ(MXSheetLayerExtent(&dataSet).m_vtMax.x, 500);
    // "H001" comes first; scale 0 gives no band.
    CMXSystemLayer* h001 = AddLayer(dataSet, *group, "H001");
    dataSet.AddEntity(MakePoint(h001->m_nLayerId, 100, 100));
    dataSet.AddEntity(MakePoint(h001->m_nLayerId, 200, 300));
    outline = MXFrameOutline(dataSet, settings, 0);
    EXPECT_EQ(outline.m_vtMin.x, 100);
    EXPECT_EQ(outline.m_vtMax.y, 300);
    EXPECT_EQ(MXSheetLayerExtent(&dataSet).m_vtMin.x, 100);
    EXPECT_TRUE(MXSheetLayerExtent(nullptr).m_vtMin.x > MXSheetLayerExtent(nullptr).m_vtMax.x);
}

} // namespace
