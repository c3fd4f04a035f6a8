#include "LinetraceTestSupport.h"

#include <gtest/gtest.h>

TEST(CalculateAngle, DirectionsInWholeDegreesClockwiseAsDisplayed)
{
    CVectorizing v;
    const struct
    {
        int dx, dy, angle;
    } cases[] = {{1, 1, 45}, {-1, 0, 180}, {0, -1, 270}, {1, -1, 315},  {3, 1, 18},
                 {0, 5, 90}, {4, 0, 0},    {-1, 1, 135}, {-3, -1, 198}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(v.CalculateAngle(10, 10, 10 + c.dx, 10 + c.dy), c.angle) << c.dx << "," << c.dy;
    }
}

TEST(FindStartPoint, TakesTheTopMostThenLeftMostLinePixelOfTheWindow)
{
    BufferPixelSource src = BufferPixelSource::FromRows({
        "..........",
        "..........",
        ".....#....",
        "...#####..",
        "..........",
    });
    CVectorizing v(&src, nullptr);
    LinetracePoint out{-7, -7};
    ASSERT_TRUE(v.FindStartPoint({4, 3}, out));
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 2);

    // Only paper in reach: no start, the output is untouched.
    out = {-7, -7};
    EXPECT_FALSE(v.FindStartPoint({8, 0}, out) && out.x < 6);
    BufferPixelSource blank(10, 10);
    CVectorizing onBlank(&blank, nullptr);
    EXPECT_FALSE(onBlank.FindStartPoint({0, 0}, out));
    EXPECT_EQ(out.x, -7);
    EXPECT_EQ(out.y, -7);
    EXPECT_EQ(blank.outOfBoundsReads, 0);

    // A black background makes the white paper the line.
    onBlank.m_crBackground = 0;
    ASSERT_TRUE(onBlank.FindStartPoint({0, 0}, out));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
}

TEST(CheckLineFollow, AcceptsAThickStraightLineAndRefusesAJunctionOrTheEdge)
{
    BufferPixelSource src(240, 200);
    src.DrawLine(20, 60, 220, 60, 5);    // straight line
    src.DrawLine(20, 140, 180, 140, 5);  // T: bar ...
    src.DrawLine(100, 140, 100, 195, 5); // ... and stem
    src.DrawLine(0, 20, 120, 20, 5);     // runs off the left edge
    RecordingHost host;
    CVectorizing v(&src, &host);

    // At the T's centre three directions show at once.
    EXPECT_EQ(v.CheckLineFollow(100, 140), 2);
    EXPECT_EQ(v.m_pCurrentArc, nullptr);
    EXPECT_EQ(v.m_pFrontList, nullptr);
    EXPECT_EQ(host.pauses, 0);

    // Two pixels from the edge the start views reach outside the raster.
    EXPECT_EQ(v.CheckLineFollow(3, 20), 2);
    EXPECT_EQ(v.m_pFrontList, nullptr);

    // On the straight line the trace starts, runs to an end and waits there.
    EXPECT_EQ(v.CheckLineFollow(120, 60), -1);
    EXPECT_EQ(host.pauses, 1);
    EXPECT_TRUE(v.m_bWaiting);
    EXPECT_EQ(v.m_nResumeState, 2);
    EXPECT_EQ(v.m_nLineWidth, 5);
    ASSERT_NE(v.m_pFrontList, nullptr);
    EXPECT_EQ(v.m_pFrontList->x, 120);
    EXPECT_EQ(v.m_pFrontList->y, 60);
    const LinetracePoint centre = v.GetImageCenter();
    EXPECT_GT(centre.x, 200);
    EXPECT_EQ(centre.y, 60);
    EXPECT_EQ(v.m_ptLast.x, centre.x);
    EXPECT_EQ(src.outOfBoundsReads, 0);
}
