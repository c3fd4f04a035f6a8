/*
 * Checks the circle masks, rings of point offsets with an angle for each point, and the views the
 * vectorizer finds where such a circle meets ink. The mask tests use a vectorizer built without a
 * raster, while the view tests first draw strokes into a BufferPixelSource. Private steps are
 * reached through CVectorizingTestAccess, and the view lists it returns have to be handed back
 * with its Free.
 */
#include "LinetraceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(CircleMask, RadiusThreeGivesTheSixteenKnownPoints)
{
    CVectorizing v;
    CVectorizingTestAccess t(v);
    const _CIRCLE_MASK_ mask = t.FullMask(3);
    const int dx[] = {3, 3, 2, 1, 0, -1, -2, -3, -3, -3, -2, -1, 0, 1, 2, 3};
    const int dy[] = {0, 1, 2, 3, 3, 3, 2, 1, 0, -1, -2, -3, -3, -3, -2, -1};
    // Angles are rounded to whole degrees and grow with y: offset (3, 1) is 18.43 and gives 18,
    // (1, 3) is 71.57 and gives 72.
    const int angle[] = {0, 18, 45, 72, 90, 108, 135, 162, 180, 198, 225, 252, 270, 288, 315, 342};
    ASSERT_EQ(mask.count, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mask.dx[i], dx[i]) << i;
        EXPECT_EQ(mask.dy[i], dy[i]) << i;
        EXPECT_EQ(mask.angle[i], angle[i]) << i;
    }
}

TEST(CircleMask, EveryRadiusGivesAClosedRingInAngleOrder)
{
    CVectorizing v;
    CVectorizingTestAccess t(v);
    // Takes each radius up to 70, then steps of 17 (87, 104 and so on to 410) to keep the run
    // short.
    for (int r = 1; r <= 420; r += (r < 70 ? 1 : 17)) {
        const _CIRCLE_MASK_ mask = t.FullMask(r);
        ASSERT_GT(mask.count, 0) << r;
        ASSERT_EQ(mask.count % 8, 0) << r;
        ASSERT_EQ(static_cast<int>(mask.dx.size()), mask.count);
        EXPECT_EQ(mask.angle[0], 0) << r;
        for (int i = 0; i < mask.count; ++i) {
            // The modulo pairs the last point with the first, so the step checks below also prove
            // that the ring closes.
            const int j = (i + 1) % mask.count;
            const double d = std::hypot(mask.dx[i], mask.dy[i]);
            EXPECT_LT(std::abs(d - r), 1.0) << r << " point " << i;
            EXPECT_LE(std::abs(mask.dx[j] - mask.dx[i]), 1) << r << " point " << i;
            EXPECT_LE(std::abs(mask.dy[j] - mask.dy[i]), 1) << r << " point " << i;
            EXPECT_GE(mask.angle[i], 0);
            EXPECT_LE(mask.angle[i], 360);
            // The closing pair is left out because the angle drops there, for radius 3 from 342
            // back to 0.
            if (j != 0) {
                EXPECT_LE(mask.angle[i], mask.angle[j]) << r << " point " << i;
            }
        }
    }
    EXPECT_EQ(t.FullMask(0).count, 0);
}

TEST(CircleMask, ArcCoversItsSpanIncludingTheWrapAtZero)
{
    CVectorizing v;
    CVectorizingTestAccess t(v);
    for (const int r : {3, 5, 12, 60, 400}) {
        const int full = t.FullMask(r).count;
        for (int angle = 0; angle < 360; angle += 15) {
            // A span of 240 reaches 120 degrees to either side of the direction.
            const _CIRCLE_MASK_ arc = t.ArcMask(r, angle, 240);
            ASSERT_GE(arc.count, 1);
            ASSERT_LE(arc.count, full);
            // Two thirds of the circle, give or take the points at each bound.
            EXPECT_NEAR(arc.count, full * 2 / 3, 4 + full / 40) << r << " " << angle;
            bool holdsDirection = false;
            for (int i = 0; i < arc.count; ++i) {
                const int diff = std::abs(arc.angle[i] % 360 - angle);
                // Takes the difference the short way round: 345 against 0 counts as 15, not 345.
                holdsDirection |= std::min(diff, 360 - diff) <= 45;
            }
            EXPECT_TRUE(holdsDirection) << r << " " << angle;
        }
        // Direction 240: the upper bound is 0 and the arc ends at the point of angle 0.
        const _CIRCLE_MASK_ arc = t.ArcMask(r, 240, 240);
        EXPECT_EQ(arc.angle.back(), 0);
    }
}

TEST(Views, StraightLineGivesTwoOppositeViewsAndMergesTheRunAcrossZero)
{
    BufferPixelSource src(60, 40);
    src.DrawLine(2, 20, 58, 20, 3);
    CVectorizing v(&src, nullptr);
    CVectorizingTestAccess t(v);
    // The stroke covers rows 19 to 21, so a circle of radius 6 around (30, 20) meets it near x =
    // 36 and x = 24.
    _ANGLE_VECTOR_* views = t.InitialViews(30, 20, 6);
    ASSERT_EQ(CountViews(views), 2);
    // The right-hand run holds the points on both sides of angle 0: one view of angle 0 on P(0).
    EXPECT_EQ(views->angle, 0);
    EXPECT_EQ(views->x, 36);
    EXPECT_EQ(views->y, 20);
    EXPECT_EQ(views->width, 3);
    EXPECT_EQ(views->next->angle, 180);
    EXPECT_EQ(views->next->width, 3);
    // Initial views carry no connectivity rating yet; -1 marks that.
    EXPECT_EQ(views->next->connect, -1);
    t.Free(views);

    // Looking right only the right-hand run is in the arc.
    views = t.ArcViews(30, 20, 6, 0);
    ASSERT_EQ(CountViews(views), 1);
    EXPECT_EQ(views->x, 36);
    t.Free(views);
}

TEST(Views, RunsOnACrossAndNone)
{
    BufferPixelSource src(60, 60);
    src.DrawLine(5, 30, 55, 30, 3);
    src.DrawLine(30, 5, 30, 55, 3);
    CVectorizing v(&src, nullptr);
    CVectorizingTestAccess t(v);
    int count = 0;
    // Angle -1 asks for the whole circle, where a direction would limit the search to an arc.
    _ANGLE_VECTOR_* views = t.ValidViews(30, 30, 8, -1, &count);
    ASSERT_EQ(count, 4);
    const int expected[] = {0, 90, 180, 270};
    int i = 0;
    for (_ANGLE_VECTOR_* view = views; view; view = view->next, ++i) {
        EXPECT_EQ(view->angle, expected[i]);
        EXPECT_EQ(view->connect, 4);
    }
    t.Free(views);
    EXPECT_EQ(t.InitialViews(10, 10, 4), nullptr);
}
