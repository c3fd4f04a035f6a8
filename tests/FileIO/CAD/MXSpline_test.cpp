/*
 * Tests the smoothing of a polygon into points of a quadratic curve. MXSmoothSpline handles a
 * whole line and MXFlattenSplinePiece one piece of three vertices, and both leave their points in
 * the global g_arrSplinePoints. The fixture empties that array around each test, and a test that
 * flattens twice clears it in between, because a piece adds to what is already there.
 */
#include "FileIO/CAD/MXSpline.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr double kTolerance = 0.2617;

CMXLine MakeLine(std::initializer_list<CMXVertex> vertices)
{
    CMXLine line;
    for (const CMXVertex& v : vertices)
        line.AddVertex(v.x, v.y, v.z);
    return line;
}

// Only x and y are compared; a wrong z would pass.
void ExpectNear(const CMXVertex& a, const CMXVertex& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

class MXSpline : public ::testing::Test
{
protected:
    void SetUp() override { g_arrSplinePoints.clear(); }
    void TearDown() override { g_arrSplinePoints.clear(); }
};

TEST_F(MXSpline, FewerThanThreeVerticesAreLeftAlone)
{
    const CMXLine line = MakeLine({{0, 0, 0}, {5, 5, 0}});
    EXPECT_FALSE(MXSmoothSpline(&line, kTolerance));
    EXPECT_TRUE(g_arrSplinePoints.empty());
}

TEST_F(MXSpline, CollinearOpenPolygonGivesItsEndsAndOneMiddlePoint)
{
    const CMXLine line = MakeLine({{0, 0, 0}, {4, 0, 0}, {10, 0, 0}});
    ASSERT_TRUE(MXSmoothSpline(&line, kTolerance));
    ASSERT_EQ(g_arrSplinePoints.size(), 3u);
    ExpectNear(g_arrSplinePoints[0], {0, 0, 0});
    // A piece ends at the midpoint of its second and third vertices, here (4 + 10) / 2 = 7. Being
    // straight it gives that one point, and the line's two ends make three.
    ExpectNear(g_arrSplinePoints[1], {7, 0, 0});
    ExpectNear(g_arrSplinePoints[2], {10, 0, 0});
}

TEST_F(MXSpline, OpenCurveRunsFromFirstToLastVertexWithinTheHull)
{
    const CMXLine line = MakeLine({{0, 0, 0}, {10, 20, 0}, {20, -20, 0}, {30, 10, 0}, {40, 0, 0}});
    ASSERT_TRUE(MXSmoothSpline(&line, kTolerance));
    ASSERT_GT(g_arrSplinePoints.size(), 10u);
    ExpectNear(g_arrSplinePoints.front(), {0, 0, 0});
    ExpectNear(g_arrSplinePoints.back(), {40, 0, 0});
    for (std::size_t i = 1; i < g_arrSplinePoints.size(); ++i) {
        // Quadratic pieces of this polygon run left to right, inside its box.
        EXPECT_GE(g_arrSplinePoints[i].x, g_arrSplinePoints[i - 1].x - 1e-9) << i;
        EXPECT_LE(std::fabs(g_arrSplinePoints[i].y), 20.0) << i;
    }
}

TEST_F(MXSpline, FlatWithinTheToleranceIncludesADistanceEqualToIt)
{
    const CMXVertex a(0, 0, 0);
    const CMXVertex b(5, kTolerance, 0);
    const CMXVertex c(10, -kTolerance, 0); // M = (7.5, 0): B is exactly t off the chord
    // Confirms the setup first: if rounding moved the distance, the test would no longer stand on
    // the boundary.
    ASSERT_DOUBLE_EQ(MXDistancePointToLine(a, MXMidpoint(b, c), b), kTolerance);
    MXFlattenSplinePiece(a, b, c, kTolerance);
    ASSERT_EQ(g_arrSplinePoints.size(), 1u);
    ExpectNear(g_arrSplinePoints[0], {7.5, 0, 0});
    // A hair more bend refines the piece.
    g_arrSplinePoints.clear();
    // Scaling both y values alike keeps the midpoint on the x axis, so only the distance grows, to
    // 1.01 times the tolerance.
    MXFlattenSplinePiece(a, {5, kTolerance * 1.01, 0}, {10, -kTolerance * 1.01, 0}, kTolerance);
    EXPECT_GT(g_arrSplinePoints.size(), 1u);
}

TEST_F(MXSpline, ClosedPolygonDropsTheStartOfItsFirstPieceAndClosesOnWhatRemains)
{
    // The last vertex misses the first by 0.0000005 in y and z and still counts as closing the
    // polygon.
    const CMXLine line = MakeLine({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0.0000005, 0.0000005}});
    // The first piece alone, to know how many points it gives.
    MXFlattenSplinePiece({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, kTolerance);
    const std::size_t k = g_arrSplinePoints.size();
    const std::vector<CMXVertex> first(g_arrSplinePoints.begin(), g_arrSplinePoints.end());
    g_arrSplinePoints.clear();

    ASSERT_TRUE(MXSmoothSpline(&line, kTolerance));
    // A quarter of the first piece's points plus one is dropped: with k = 8 that is 3, so the
    // curve starts at index 3 and returns to that point at its end.
    const std::size_t nDropped = k / 4 + 1;
    ASSERT_LT(nDropped, k);
    ExpectNear(g_arrSplinePoints.front(), first[nDropped]);
    ExpectNear(g_arrSplinePoints.back(), first[nDropped]);
}

TEST_F(MXSpline, StraightClosedTriangleWhoseFirstPieceLeavesNothingClosesOnTheFirstVertex)
{
    // Collinear first piece: one point, which the closing removes.
    const CMXLine line = MakeLine({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}});
    // With k = 1 the drop is 1 / 4 + 1 = 1, the piece's only point, so no remaining point can
    // close the curve and the first vertex does.
    ASSERT_TRUE(MXSmoothSpline(&line, kTolerance));
    ASSERT_FALSE(g_arrSplinePoints.empty());
    ExpectNear(g_arrSplinePoints.back(), {0, 0, 0});
}

} // namespace
