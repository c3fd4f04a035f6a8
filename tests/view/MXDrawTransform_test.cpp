#include "DrawTestSupport.h"

#include <QPoint>

TEST(MXDrawTransform, WorldToDeviceRoundsTowardZeroAfterAddingAHalf)
{
    CMXDraw draw;
    draw.SetViewport(10, 20, 110, 70); // 100 x 50 pixels
    draw.SetWorldWindow(CMXMBR(0, 0, 1000, 500));
    const struct
    {
        double x, y;
        QPoint expected;
    } cases[] = {
        {0, 0, {10, 70}},                               // minimum corner -> (left, bottom)
        {1000, 500, {110, 20}},                         // maximum corner -> (right, top)
        {4.9, 500, {10, 20}},                           // 0.49 + 0.5 truncates to 0
        {5.0, 500, {11, 20}},                           // 0.5 + 0.5 = 1
        {-27, 500, {8, 20}},                            // -2.7 + 0.5 = -2.2 -> -2 (toward zero, not floor)
        {-3, 500, {10, 20}},                            // -0.3 + 0.5 = 0.2 -> 0
        {-8, 500, {10, 20}},                            // -0.8 + 0.5 = -0.3 -> 0 (floor would give -1)
        {500, 250, {60, 45}},   {1000, -27, {110, 73}}, // below the window: 52.7 + 0.5 -> 53, plus top 20
    };
    for (const auto& c : cases)
        EXPECT_EQ(draw.WorldToDevice(CMXVertex(c.x, c.y, 7)), c.expected) << c.x << "," << c.y;

    const CMXVertex topLeft = draw.DeviceToWorld(QPoint(10, 20));
    EXPECT_DOUBLE_EQ(topLeft.x, 0);
    EXPECT_DOUBLE_EQ(topLeft.y, 500);
    const CMXVertex inner = draw.DeviceToWorld(QPoint(35, 45));
    EXPECT_DOUBLE_EQ(inner.x, 250);
    EXPECT_DOUBLE_EQ(inner.y, 250);
    const CMXVertex size = draw.DeviceSizeToWorld(4, 6);
    EXPECT_DOUBLE_EQ(size.x, 40);
    EXPECT_DOUBLE_EQ(size.y, 60);
}

TEST(MXDrawTransform, LengthToPixelsScalesSmallLengthsFromTheReference)
{
    const struct
    {
        double worldWidth, minX, length;
        int expected;
    } cases[] = {
        // 0.25 world units are 3 pixels: small lengths scale from the rounded reference.
        {100.0 / 12, 0, 0.5, 6},
        {100.0 / 12, 0, 1.2356, 14}, // trunc(1.2356 / 0.25 * 3)
        {100.0 / 12, 0, 2.0, 24},    // at the limit: converted directly
        {100.0 / 12, 0, 2.4712, 30}, // trunc(29.65 + 0.5)
        // The reference covers one pixel: every length is converted directly.
        {25, 0, 0.5, 2},
        {25, 0, 0.1, 0},
        // Offsets are measured from the window's left edge, so its position matters.
        {100.0 / 12, -0.04, 0.5, 6},
        {1000, 0, -400, -39}, // -40 + 0.5 truncates toward zero
    };
    for (const auto& c : cases) {
        CMXDraw draw;
        draw.SetViewport(0, 0, 100, 100);
        draw.SetWorldWindow(CMXMBR(c.minX, 0, c.minX + c.worldWidth, 100));
        EXPECT_EQ(draw.LengthToPixels(c.length, 0.25, 2.0), c.expected)
            << "width " << c.worldWidth << " length " << c.length;
    }
}

TEST(MXDrawTransform, LengthToPixelsKeepsSizesInASmallWindowAtMapCoordinates)
{
    // A 3-unit window at easting 1,000,000 on a 1,000-pixel view: 0.25 units are 83
    // pixels although both edges lie far outside the device range.
    const struct
    {
        double length;
        int expected;
    } cases[] = {{0.2, 66}, {0.5, 166}, {2.5, 833}, {1e9, 1 << 28}};
    for (const auto& c : cases) {
        CMXDraw draw;
        draw.SetViewport(0, 0, 1000, 1000);
        draw.SetWorldWindow(CMXMBR(1000000, 2000000, 1000003, 2000003));
        EXPECT_EQ(draw.LengthToPixels(c.length, 0.25, 2.0), c.expected) << c.length;
    }
}

TEST(MXDrawTransform, DegenerateWindowsAndFramesDoNotDivideByZero)
{
    CMXDraw draw;
    draw.SetViewport(0, 0, 0, 0);
    draw.SetWorldWindow(CMXMBR(5, 5, 5, 5));
    EXPECT_EQ(draw.WorldToDevice(CMXVertex(7, 7, 0)), QPoint(0, 0));
    EXPECT_EQ(draw.LengthToPixels(3, 0.25, 2.0), 0);
    const CMXVertex w = draw.DeviceToWorld(QPoint(3, 3));
    EXPECT_DOUBLE_EQ(w.x, 5);
    draw.m_mbrSymbolSource = CMXMBR(1, 1, 1, 1);
    draw.m_mbrSymbolTarget = CMXMBR(10, 10, 20, 20);
    const CMXVertex s = draw.SymbolToWorld(CMXVertex(1, 1, 0));
    EXPECT_DOUBLE_EQ(s.x, 10);
    EXPECT_DOUBLE_EQ(s.y, 10);
    // Far-away points are held inside the device range instead of overflowing.
    draw.SetViewport(0, 0, 100, 100);
    draw.SetWorldWindow(CMXMBR(0, 0, 1e-6, 1e-6));
    EXPECT_GT(draw.WorldToDevice(CMXVertex(1e12, 0, 0)).x(), 1000000);
}

TEST(MXDrawTransform, AdjustColorFollowsTheBackground)
{
    const struct
    {
        bool white;
        std::uint32_t in, out;
    } cases[] = {
        {true, 0xFFFFFF, 0x000000},  {true, 0x000000, 0x000000},  {true, 0x0000FF, 0x0000FF},
        {false, 0x000000, 0xFFFFFF}, {false, 0xFFFFFF, 0xFFFFFF}, {false, 0xFEFFFF, 0xFEFFFF},
    };
    for (const auto& c : cases) {
        MXSetWhiteBackground(c.white);
        EXPECT_EQ(CMXDraw::AdjustColor(c.in), c.out) << std::hex << c.in;
    }
    MXSetWhiteBackground(true);
}

TEST(MXDrawTransform, LinePensByTypeAndWidth)
{
    const struct
    {
        int lineType, width;
        CMXPen expected;
    } cases[] = {
        {0, 1, {MX_PS_SOLID, 1, 0xFF, false}},
        {3, 2, {MX_PS_DASHDOT, 2, 0xFF, true}}, // wide dashes: geometric pen, flat ends
        {3, 1, {MX_PS_DASHDOT, 1, 0xFF, false}},
        {7, 1, {MX_PS_SOLID, 1, 0xFF, false}}, // a user line style number draws solid
        {7, 4, {MX_PS_SOLID, 4, 0xFF, false}},
        {-1, 3, {MX_PS_SOLID, 3, 0xFF, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMXDraw::CreateLinePen(CMXDraw::MapLineType(c.lineType), c.width, 0xFF), c.expected)
            << c.lineType << "/" << c.width;
    EXPECT_EQ(MXDashPattern(MX_PS_DASHDOT), (std::vector<double>{9, 6, 3, 6}));
    EXPECT_EQ(MXDashPattern(MX_PS_DASHDOTDOT), (std::vector<double>{9, 3, 3, 3, 3, 3}));
    EXPECT_EQ(MXDashPattern(MX_PS_DASH), (std::vector<double>{18, 6}));
    EXPECT_EQ(MXDashPattern(MX_PS_DOT), (std::vector<double>{3, 3}));
}
