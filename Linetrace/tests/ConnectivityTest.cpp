/*
 * Checks how the vectorizer rates the connection between two pixels, on bitmaps small enough to
 * follow by eye. Each bitmap is written as rows of text, turned into a BufferPixelSource and rated
 * through CVectorizingTestAccess. The two helpers behind the rating, the test of a diagonal step
 * and the list of pixels on a segment, have tests of their own.
 */
#include "LinetraceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The expected rating is 4 when ink joins the ends by side steps, 8 when some step is possible
// only across a corner, and 0 when the ink is broken.
struct RatingCase
{
    const char* name;
    std::vector<std::string> rows;
    LinetracePoint from;
    LinetracePoint to;
    int rating;
};

} // namespace

TEST(PixelCheck, RatesSegmentsOverSmallBitmaps)
{
    const RatingCase cases[] = {
        {"solid bar", {"..........", ".########.", ".########.", ".........."}, {1, 1}, {8, 1}, 4},
        {"staircase joined only at corners",
         {"..........", ".##.......", "...##.....", ".....##...", ".........."},
         {1, 1},
         {6, 3},
         8},
        {"stair with side steps", {"..........", ".####.....", "....####..", ".........."}, {1, 1}, {7, 2}, 4},
        {"hole inside a thick stroke",
         {"..........", ".########.", ".###..###.", ".###..###.", ".########.", ".........."},
         {2, 2},
         {7, 2},
         4},
        {"one pixel break in a thin line", {"..........", "..........", ".###.####.", ".........."}, {1, 2}, {8, 2}, 0},
        {"break bridged by a side arch", {"..........", "...###....", ".###.####.", ".........."}, {1, 2}, {8, 2}, 4},
        {"break bridged only diagonally", {"..........", "....#.....", ".###.####.", ".........."}, {1, 2}, {8, 2}, 8},
        {"wide break between two strokes",
         {"...............", ".###.......###.", "..............."},
         {1, 1},
         {13, 1},
         0},
    };
    for (const RatingCase& c : cases) {
        BufferPixelSource src = BufferPixelSource::FromRows(c.rows);
        CVectorizing v(&src, nullptr);
        CVectorizingTestAccess t(v);
        // Starts at -1 so that a call which never writes the step count fails the check below.
        int steps = -1;
        EXPECT_EQ(t.PixelCheck(c.from.x, c.from.y, c.to.x, c.to.y, &steps), c.rating) << c.name;
        EXPECT_GE(steps, 0) << c.name;
        if (c.rating == 0) {
            EXPECT_EQ(steps, 0) << c.name;
        }
        EXPECT_EQ(src.outOfBoundsReads, 0) << c.name;
    }
}

TEST(PixelCheck, DiagonalStepNeedsALinePixelBeside)
{
    BufferPixelSource src = BufferPixelSource::FromRows({"....", ".#..", "..#.", "...."});
    CVectorizing v(&src, nullptr);
    CVectorizingTestAccess t(v);
    EXPECT_FALSE(t.BackgroundCheck(1, 1, 2, 2));
    EXPECT_TRUE(t.BackgroundCheck(1, 1, 1, 3));  // same column
    EXPECT_FALSE(t.BackgroundCheck(1, 1, 3, 3)); // not neighbours
    // Pixel (2, 1) shares a side with both (1, 1) and (2, 2), which turns the refused diagonal
    // into an accepted one.
    src.Set(2, 1);
    EXPECT_TRUE(t.BackgroundCheck(1, 1, 2, 2));
}

TEST(PixelCheck, SegmentPixelsIncludeBothEnds)
{
    CVectorizing v;
    CVectorizingTestAccess t(v);
    std::vector<LinetracePoint> points;
    const struct
    {
        int x1, y1, x2, y2;
    } segments[] = {{0, 0, 7, 3}, {5, 5, -2, 9}, {3, 3, 3, 3}, {0, 0, -4, -4}, {2, 8, 2, -3}};
    for (const auto& s : segments) {
        const int n = t.LinePixels(s.x1, s.y1, s.x2, s.y2, points);
        // The longer axis sets the count, both ends included: (0, 0) to (7, 3) gives 8 points, and
        // a segment of no length gives 1.
        ASSERT_EQ(n, std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1);
        EXPECT_EQ(points.front().x, s.x1);
        EXPECT_EQ(points.front().y, s.y1);
        EXPECT_EQ(points.back().x, s.x2);
        EXPECT_EQ(points.back().y, s.y2);
        for (int i = 1; i < n; ++i) {
            EXPECT_LE(std::abs(points[i].x - points[i - 1].x), 1);
            EXPECT_LE(std::abs(points[i].y - points[i - 1].y), 1);
        }
    }
}
