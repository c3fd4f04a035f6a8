/*
 * Checks plane geometry helpers: feet and closest points on segments and vertex lists, points at a
 * given distance, mirror images, circle centres and vector products. Most of the work is in x and
 * y, so many expected values exist to pin down which z a result carries, and that rule differs
 * from helper to helper. Tables of cases pass a label into each assertion so that a failure names
 * its row. The tests share no state and can run in any order.
 */
#include "GeoProcess/MXGeometry.h"

#include "../Vector/VertexTestSupport.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The EXPECT macros do not stop the test, so one bad vertex reports every coordinate that is off,
// each tagged with the label.
void ExpectNear(const CMXVertex& actual, const CMXVertex& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}
} // namespace

// The foot lies on the infinite line, so x = 15 past an end at 10 still succeeds and extrapolates
// z to 15. When a and b share the same x, z comes back as 0, not the 2 that interpolating along y
// would give. The z of p plays no part: 99 still yields 5.
TEST(MXGeometryConstruct, PerpendicularFootCarriesZ)
{
    struct Case
    {
        const char* what;
        CMXVertex a, b, p, foot;
    } cases[] = {
        {"interpolated along x", {0, 0, 0}, {10, 0, 10}, {5, 5, 0}, {5, 0, 5}},
        {"extrapolated beyond the end", {0, 0, 0}, {10, 0, 10}, {15, 5, 0}, {15, 0, 15}},
        {"vertical segment: z 0", {0, 0, 1}, {0, 10, 3}, {5, 5, 0}, {0, 5, 0}},
        {"sloping segment", {0, 0, 0}, {10, 10, 10}, {0, 10, 99}, {5, 5, 5}},
        {"sloping, reversed ends", {10, 10, 10}, {0, 0, 0}, {0, 10, 99}, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        CMXVertex foot;
        EXPECT_EQ(MXPerpendicularFoot(&foot, c.a, c.b, c.p), 1) << c.what;
        ExpectNear(foot, c.foot, c.what);
    }
}

// Unlike the perpendicular foot, the result is clamped to the segment and z is not interpolated.
// An inner foot takes a's z, so (5, 0) between z 1 and z 2 gives 1, while a point past an end
// returns that end with its own z.
TEST(MXGeometryConstruct, ClosestPointOnSegmentKeepsZAsStated)
{
    struct Case
    {
        const char* what;
        CMXVertex a, b, c, closest;
    } cases[] = {
        {"beyond the end: the end whole", {0, 0, 1}, {10, 0, 2}, {15, 5, 0}, {10, 0, 2}},
        {"on the horizontal: a's z", {0, 0, 1}, {10, 0, 2}, {5, 5, 0}, {5, 0, 1}},
        {"vertical, inside the range", {0, 0, 1}, {0, 10, 2}, {3, 4, 0}, {0, 4, 1}},
        {"vertical, below: a whole", {0, 0, 1}, {0, 10, 2}, {3, -5, 0}, {0, 0, 1}},
        {"sloping: a's z", {0, 0, 3}, {10, 10, 7}, {0, 10, 0}, {5, 5, 3}},
        {"sloping, beyond the start", {0, 0, 3}, {10, 10, 7}, {-5, -3, 0}, {0, 0, 3}},
        {"equally near ends give b", {0, 0, 1}, {10, 0, 2}, {5, 0, 0}, {5, 0, 1}},
    };
    for (const Case& c : cases)
        ExpectNear(MXClosestPointOnSegment(c.a, c.b, c.c), c.closest, c.what);
}

TEST(MXGeometryConstruct, ClosestPointOnVertexList)
{
    CMXVertex out(-1, -1, -1);
    const CMXVertexList corner = ListOf({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(MXClosestPointOnVertexList(&out, &corner, 12, 5), 1);
    ExpectNear(out, {10, 5, 0}, "foot on the second segment");

    // Here z is interpolated: x = 15 on the second segment gives 15, where the single-segment
    // helper would give its start's z, 10.
    const CMXVertexList rising = ListOf({{0, 0, 0}, {10, 0, 10}, {20, 0, 20}});
    EXPECT_EQ(MXClosestPointOnVertexList(&out, &rising, 15, 3), 1);
    ExpectNear(out, {15, 0, 15}, "z from the foot");
    EXPECT_EQ(MXClosestPointOnVertexList(&out, &rising, 25, 3), 1);
    ExpectNear(out, {20, 0, 20}, "the end vertex whole");
    EXPECT_EQ(MXClosestPointOnVertexList(&out, &rising, 10, 3), 0); // first segment wins the tie
    ExpectNear(out, {10, 0, 10}, "tie");

    const CMXVertexList single = ListOf({{1, 2, 3}});
    EXPECT_EQ(MXClosestPointOnVertexList(&out, &single, 50, 50), 0);
    EXPECT_EQ(out, CMXVertex(1, 2, 3));
    // Fresh values make it visible that an empty list returns -1 and leaves the output untouched.
    out = CMXVertex(7, 7, 7);
    const CMXVertexList empty;
    EXPECT_EQ(MXClosestPointOnVertexList(&out, &empty, 0, 0), -1);
    EXPECT_EQ(out, CMXVertex(7, 7, 7));
}

TEST(MXGeometryConstruct, NearestSegment)
{
    const CMXVertexList straight = ListOf({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    EXPECT_EQ(MXNearestSegmentIndex(&straight, 10, 5), 0); // equally near: the lower index
    EXPECT_EQ(MXNearestSegmentIndex(&straight, 15, 0), 1);
    // Segment 1 passes directly below at distance 1, but its box has no height and the point is
    // outside it. Both segments therefore measure sqrt(26) to the shared vertex (10, 0), and the
    // tie goes to index 0.
    EXPECT_EQ(MXNearestSegmentIndex(&straight, 15, 1), 0); // beside a flat box: measured to the ends
    double d = -1;
    EXPECT_EQ(MXNearestSegmentWithDistance(&straight, 10, 5, &d), 0);
    EXPECT_DOUBLE_EQ(d, 5);

    const CMXVertexList two = ListOf({{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(MXNearestSegmentIndex(&two, 500, 500), 0);
    EXPECT_EQ(MXNearestSegmentWithDistance(&two, 5, 5, &d), 0);
    EXPECT_DOUBLE_EQ(d, std::sqrt(50.0)); // the box rule: the point is beside the flat box

    const CMXVertexList one = ListOf({{0, 0, 0}});
    const CMXVertexList empty;
    // Earlier calls wrote to d, so it is reset to show that lists without a segment leave it
    // alone.
    d = -1;
    EXPECT_EQ(MXNearestSegmentIndex(&one, 0, 0), -1);
    EXPECT_EQ(MXNearestSegmentIndex(&empty, 0, 0), -1);
    EXPECT_EQ(MXNearestSegmentWithDistance(&one, 0, 0, &d), -1);
    EXPECT_EQ(MXNearestSegmentWithDistance(&empty, 0, 0, &d), -1);
    EXPECT_EQ(d, -1);
}

TEST(MXGeometryConstruct, PointsAlongSegmentsAndLists)
{
    // The path is 20 long and its vertices have z 5, yet results have z 0. Distance 15 uses 10 on
    // the first leg and 5 on the second, giving (10, 5). Distance 25 overruns the path and gives
    // the origin, not the last vertex.
    const CMXVertexList corner = ListOf({{0, 0, 5}, {10, 0, 5}, {10, 10, 5}});
    struct Case
    {
        double distance;
        CMXVertex expected;
    } cases[] = {{15, {10, 5, 0}}, {25, {0, 0, 0}}, {0, {0, 0, 0}}, {10, {10, 0, 0}}, {20, {10, 10, 0}}};
    for (const Case& c : cases)
        ExpectNear(MXPointAlongVertexList(&corner, c.distance), c.expected, "along the corner");
    // The first segment has zero length and must be passed over without dividing by it.
    const CMXVertexList repeated = ListOf({{3, 3, 0}, {3, 3, 0}, {13, 3, 0}});
    EXPECT_EQ(MXPointAlongVertexList(&repeated, 0), CMXVertex(3, 3, 0));
    EXPECT_EQ(MXPointAlongVertexList(&repeated, 5), CMXVertex(8, 3, 0));

    // A single segment is not clamped, so 15 and -5 run past its ends. With coinciding ends there
    // is no direction, and the start comes back with z 0.
    EXPECT_EQ(MXPointAlongSegment({0, 0, 4}, {10, 0, 4}, 15), CMXVertex(15, 0, 0));
    EXPECT_EQ(MXPointAlongSegment({0, 0, 4}, {10, 0, 4}, -5), CMXVertex(-5, 0, 0));
    EXPECT_EQ(MXPointAlongSegment({2, 3, 4}, {2, 3, 4}, 5), CMXVertex(2, 3, 0));
    // The ratio 1 to 3 puts the point at 10 * 1 / (1 + 3) = 2.5 with a's z. Parts that sum to
    // zero, as 1 and -1 do, return a.
    EXPECT_EQ(MXDividePoint({0, 0, 7}, {10, 0, 9}, 1, 3), CMXVertex(2.5, 0, 7));
    EXPECT_EQ(MXDividePoint({1, 2, 7}, {10, 0, 9}, 1, -1), CMXVertex(1, 2, 7));
    EXPECT_EQ(MXMidpoint({0, 0, 0}, {2, 4, 6}), CMXVertex(1, 2, 3));
    ExpectNear(MXPolarPoint({1, 1, 4}, std::acos(-1.0) / 2, 2), {1, 3, 4}, "polar");
}

TEST(MXGeometryConstruct, MirrorImages)
{
    struct Case
    {
        const char* what;
        double x1, y1, x2, y2, px, py, ex, ey;
    } cases[] = {
        {"horizontal line", 0, 1, 10, 1, 3, 4, 3, -2},
        {"diagonal", 0, 0, 1, 1, 2, 0, 0, 2},
        {"vertical line mirrors x", 5, 0, 5, 10, 3, 7, 7, 7},
        {"nearly vertical line", 5, 0, 5 + 1e-13, 10, 3, 7, 7, 7},
    };
    for (const Case& c : cases) {
        // NAN fails any EXPECT_NEAR, so an output that was never written cannot pass.
        double x = NAN, y = NAN;
        EXPECT_EQ(MXReflectPointAcrossLine(c.x1, c.y1, c.x2, c.y2, c.px, c.py, &x, &y), 1) << c.what;
        EXPECT_NEAR(x, c.ex, 1e-9) << c.what;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.what;
    }
}

// Points sharing a y have no finite slope for their perpendicular bisector, hence the rows with
// two points on one level. Collinear or coinciding points return 0 and leave both outputs at -1.
TEST(MXGeometryConstruct, CircleCentreFromThreePoints)
{
    struct Case
    {
        const char* what;
        double x1, y1, x2, y2, x3, y3;
        short expected;
        double cx, cy;
    } cases[] = {
        {"general", 0, 0, 3, 1, 1, 5, 1, 6.0 / 7, 17.0 / 7},
        {"first and third on one level", 0, 0, 1, 1, 2, 0, 1, 1, 0},
        {"first and second on one level", 0, 0, 2, 0, 1, 1, 1, 1, 0},
        {"collinear", 0, 0, 1, 1, 2, 2, 0, -1, -1},
        {"two points coincide", 0, 0, 0, 0, 1, 1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(MXCircleCentreFrom3Points(&x, &y, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.expected) << c.what;
        EXPECT_NEAR(x, c.cx, 1e-12) << c.what;
        EXPECT_NEAR(y, c.cy, 1e-12) << c.what;
    }
}

TEST(MXGeometryConstruct, VectorProducts)
{
    const CMXVertexVector n = MXCrossProduct(CMXVertexVector(1, 0, 0), CMXVertexVector(0, 1, 0));
    EXPECT_EQ(CMXVertex(n), CMXVertex(0, 0, 1));
    // Swapping the last two points reverses the turn and flips the sign: counterclockwise is
    // positive.
    EXPECT_DOUBLE_EQ(MXSignedCrossLength({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1);
    EXPECT_DOUBLE_EQ(MXSignedCrossLength({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), -1);
    double a = 1, b = 2;
    MXSwapDoubles(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}
