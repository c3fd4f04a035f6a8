/*
 * Pins down the return codes, tolerances and degenerate cases of the planar measuring functions:
 * segment and line crossings, distances, boxes, orientation and angles. Most tests run a table of
 * inputs against expected results, and several feed the same row to a scalar form and a vertex
 * form so that the two cannot drift apart. Outputs are preset to marker values where a refused
 * call has to leave them alone.
 */
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXVListItem.h"

#include "../Vector/VertexTestSupport.h"
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

TEST(MXGeometryMeasure, SegmentIntersectionCodes)
{
    // In these rows the extents are compared before any crossing is computed: 2 when both the x
    // and y extents match, 0 when just one does, then 1 for a crossing and -1 for none. So 0 does
    // not mean apart: (0, 0)-(2, 2) and (0, 1)-(2, 0) share the x extent 0..2 and give 0, although
    // they cross at x = 2/3. The last two rows bracket the end tolerance between 5e-7 and 2e-6.
    struct Case
    {
        const char* what;
        double x1, y1, x2, y2, x3, y3, x4, y4;
        short expected;
    } cases[] = {
        {"identical", 0, 0, 1, 1, 0, 0, 1, 1, 2},
        {"identical, one reversed", 0, 0, 1, 1, 1, 1, 0, 0, 2},
        {"diagonals of one square", 0, 0, 1, 1, 0, 1, 1, 0, 2},
        {"x extents match", 0, 0, 2, 2, 0, 1, 2, 0, 0},
        {"y extents match, apart", 0, 0, 1, 0, 5, 0, 7, 0, 0},
        {"vertical on the same x", 0, 0, 0, 1, 0, 2, 0, 3, 0},
        {"proper crossing", 0, 0, 4, 4, 1, 3, 3, 0, 1},
        {"equal slopes", 0, 0, 1, 1, 2, 3, 3, 4, -1},
        {"vertical on different x", 0, 0, 0, 1, 1, 0, 1, 2, -1},
        {"first vertical crossing", 5, -5, 5, 5, 0, 0, 10, 1, 1},
        {"first vertical short of it", 5, 1, 5, 5, 0, 0, 10, 0.5, -1},
        {"second vertical crossing", 0, 0, 10, 1, 5, -5, 5, 5, 1},
        {"lines cross beyond the segments", 0, 0, 1, 1, 0, 4, 2, 2.5, -1},
        {"crossing 5e-7 beyond an end counts", 0, 0, 10, 0, 10 + 5e-7, 0, 12, 4, 1},
        {"crossing 2e-6 beyond an end does not", 0, 0, 10, 0, 10 + 2e-6, 0, 12, 4, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MXSegmentsIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.expected) << c.what;
        // The same row goes through the vertex form, which has to return the same code.
        const CMXVertex a(c.x1, c.y1, 0), b(c.x2, c.y2, 0), d(c.x3, c.y3, 0), e(c.x4, c.y4, 0);
        EXPECT_EQ(MXSegmentsIntersectV(a, b, d, e), c.expected) << c.what;
    }
}

TEST(MXGeometryMeasure, SegmentCrossingsByTurnDirection)
{
    // Turn directions judge the diagonals of one square, o-p and q-r, as a plain crossing with
    // code 1, where the extent-based test above gives 2. Only the identical pair gives 2 here,
    // even with its ends swapped.
    const CMXVertex o(0, 0, 0), p(2, 2, 0), q(0, 2, 0), r(2, 0, 0), far1(5, 5, 0), far2(6, 9, 0);
    EXPECT_EQ(MXSegmentsIntersectCCW(o, p, p, o), 2);
    EXPECT_EQ(MXSegmentsIntersectCCW(o, p, q, r), 1);
    EXPECT_EQ(MXSegmentsIntersectCCW(o, p, p, far1), 1); // a shared end
    EXPECT_EQ(MXSegmentsIntersectCCW(o, p, far1, far2), -1);

    // Here 0 means that an end or a collinear stretch lies on the other segment. A proper crossing
    // gives -1, the same code as segments that are apart, so this function cannot stand in for a
    // crossing test.
    struct Case
    {
        const char* what;
        CMXVertex a, b, c, d;
        int expected;
    } touches[] = {
        {"an end on the other segment", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 5, 0}, 0},
        {"proper crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, -1},
        {"collinear overlap, ends reversed", {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 0},
        {"collinear apart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, -1},
    };
    for (const Case& c : touches)
        EXPECT_EQ(MXSegmentsTouchByOrientation(c.a, c.b, c.c, c.d), c.expected) << c.what;
}

TEST(MXGeometryMeasure, SegmentIntersectionPoint)
{
    // Each point is passed as x, y, z after the two output pointers.
    double x = -1, y = -1;
    // A shared end writes the first segment's end.
    EXPECT_EQ(MXSegmentIntersectionPoint(&x, &y, 0, 0, 0, 10, 0, 0, 10, 0, 0, 10, 10, 0), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    // Ends that differ in z are not shared: the crossing is computed and lies in both boxes.
    EXPECT_EQ(MXSegmentIntersectionPoint(&x, &y, 0, 0, 0, 10, 10, 0, 10, 10, 1, 20, 0, 1), 1);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 10);
    // The lines cross outside the first segment: 0, the outputs hold the crossing.
    EXPECT_EQ(MXSegmentIntersectionPoint(&x, &y, 0, 0, 0, 1, 1, 0, 0, 4, 0, 4, 0, 0), 0);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 2);
    // Parallel and doubly vertical segments leave the outputs alone.
    x = y = -1;
    // The first pair has equal slopes and the second is vertical twice. Both return 0, and the
    // markers of -1 show that nothing was written, unlike the crossing outside the segment above,
    // which also returns 0 but does write.
    EXPECT_EQ(MXSegmentIntersectionPoint(&x, &y, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 2, 0), 0);
    EXPECT_EQ(MXSegmentIntersectionPoint(&x, &y, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0), 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);

    // The z of 42 is a marker: the vertex form fills in x and y only.
    CMXVertex out(0, 0, 42);
    EXPECT_EQ(MXSegmentIntersectionPointV(&out, {0, 0, 0}, {4, 4, 0}, {0, 4, 0}, {4, 0, 0}), 1);
    EXPECT_EQ(out, CMXVertex(2, 2, 42)); // z untouched
}

TEST(MXGeometryMeasure, LineIntersections)
{
    // These functions treat their inputs as endless lines, so a crossing counts wherever it falls.
    double x = -1, y = -1;
    EXPECT_EQ(MXLineIntersection(0, 0, 1, 1, 0, 1, 1, 0, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_EQ(MXLineIntersection(0, 0, 0, 1, 3, 0, 3, 1, &x, &y), 0); // both vertical
    EXPECT_EQ(MXLineIntersection(0, 0, 1, 1, 0, 1, 1, 2, &x, &y), 0); // parallel
    // Still the value from the first call, since both refused calls left the outputs alone.
    EXPECT_DOUBLE_EQ(x, 0.5);

    // A level line at y = 2 and an upright one at x = 3 give exact coordinates, so plain equality
    // is used.
    EXPECT_EQ(MXLineIntersectionUnchecked(0, 2, 5, 2, 3, 0, 3, 9, &x, &y), 1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(MXLineIntersectionUnchecked(0, 0, 4, 4, 0, 4, 4, 0, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 2);
    // Lines without one crossing point give no coordinates at all, never infinities.
    x = y = -1;
    EXPECT_EQ(MXLineIntersectionUnchecked(0, 0, 1, 0, 0, 5, 1, 5, &x, &y), 0);
    EXPECT_EQ(MXLineIntersectionUnchecked(0, 0, 0, 1, 5, 0, 5, 1, &x, &y), 0);
    EXPECT_EQ(MXLineIntersectionUnchecked(0, 0, 1, 1, 0, 1, 1, 2, &x, &y), 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);

    CMXVertex out(0, 0, 0);
    // The ray starts at the third point and runs through the fourth. From (0, 0) through (4, 0) it
    // meets the segment at (10, 0), and the distance of 10 counts from the start of the ray, not
    // from the point it passes through.
    EXPECT_DOUBLE_EQ(MXExtendToSegmentDistance({10, -5, 0}, {10, 5, 0}, {0, 0, 0}, {4, 0, 0}, &out), 10);
    EXPECT_EQ(out, CMXVertex(10, 0, 0));
    // A ray pointing away from the segment returns -1, and so does one that passes below it, as
    // the next call shows with a segment that begins at y = 6.
    EXPECT_EQ(MXExtendToSegmentDistance({10, -5, 0}, {10, 5, 0}, {0, 0, 0}, {-4, 0, 0}, &out), -1.0);
    EXPECT_EQ(MXExtendToSegmentDistance({10, 6, 0}, {10, 9, 0}, {0, 0, 0}, {4, 0, 0}, &out), -1.0);
}

TEST(MXGeometryMeasure, DistancesToLinesAndSegments)
{
    // Point (5, 5) beside the flat segment (0, 0)-(10, 0): projection 5, box rule to the end.
    EXPECT_DOUBLE_EQ(MXDistancePointToSegment(5, 5, 0, 0, 10, 0), 5);
    // The flat segment's box has no height, so (5, 5) falls outside it and the vertex form
    // measures to an end: the root of 25 + 25. The two forms are therefore not interchangeable.
    EXPECT_DOUBLE_EQ(MXDistancePointToSegmentV({0, 0, 0}, {10, 0, 0}, 5, 5), std::sqrt(50.0));
    // Inside a segment's box both give the perpendicular distance.
    EXPECT_DOUBLE_EQ(MXDistancePointToSegment(5, 4, 0, 0, 10, 10), std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(MXDistancePointToSegmentV({0, 0, 0}, {10, 10, 0}, 5, 4), std::sqrt(0.5));
    // Beyond either end the nearest end counts: 3 across and 4 up make 5. The endless line two
    // lines below gives 4 for the same kind of point.
    EXPECT_DOUBLE_EQ(MXDistancePointToSegment(-3, 4, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(MXDistancePointToSegment(13, 4, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(MXDistancePointToLineXY(13, 4, 0, 0, 10, 0), 4);

    // A zero-length segment or line measures to its point.
    const CMXVertex a(1, 1, 0);
    // From (1, 1) to (4, 5) is 3 across and 4 up, so each form has to return 5 instead of dividing
    // by a length of zero.
    CMXVListItem ia, ip;
    ia.Set(1, 1, 0, 0);
    ip.Set(4, 5, 0, 1);
    EXPECT_DOUBLE_EQ(MXDistancePointToLineXY(4, 5, 1, 1, 1, 1), 5);
    EXPECT_DOUBLE_EQ(MXDistancePointToLine(a, a, {4, 5, 0}), 5);
    EXPECT_DOUBLE_EQ(MXDistancePointToLineEx(ia, ia, ip), 5);
    EXPECT_DOUBLE_EQ(MXDistancePointToSegment(4, 5, 1, 1, 1, 1), 5);
    EXPECT_DOUBLE_EQ(MXDistancePointToSegmentV(a, a, 4, 5), 5);
    EXPECT_DOUBLE_EQ(MXDistancePointToSegmentV(a, a, 1, 1), 0);

    const CMXVertexList line = ListOf({{0, 0, 0}, {10, 0, 0}});
    EXPECT_TRUE(MXIsPointNearVertexList({5, 2, 0}, &line, 2)); // at most the tolerance
    EXPECT_FALSE(MXIsPointNearVertexList({5, 2, 0}, &line, 1.9));
    // A single vertex forms no segment, so nothing is near it, not even a point at the same place.
    const CMXVertexList single = ListOf({{5, 2, 0}});
    EXPECT_FALSE(MXIsPointNearVertexList({5, 2, 0}, &single, 1));
    // The distance is exactly 5, and a limit of 5 is not enough. The list test above differs: it
    // accepts a distance equal to its tolerance.
    EXPECT_FALSE(MXVertexWithinDistance({0, 0, 0}, {3, 4, 0}, 5)); // strictly less
    EXPECT_TRUE(MXPointsWithinDistance(0, 0, 3, 4, 5.0001));
}

TEST(MXGeometryMeasure, BoxTests)
{
    // Two functions accept points slightly outside the box, with a limit between 5e-7 and 2e-6.
    // MXPointInBox allows no such margin, yet a point exactly on the edge, such as (10, 5), still
    // counts as in.
    const CMXMBR box(0, 0, 10, 10);
    struct Case
    {
        double x, y;
        bool containsWithTolerance;
        short inBoxExact;
    } cases[] = {
        {5, 5, true, 1},          {10, 5, true, 1},    {10 + 5e-7, 5, true, 0},
        {10 + 2e-6, 5, false, 0}, {5, -5e-7, true, 0}, {5, -2e-6, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MXMBRContainsPoint(box, {c.x, c.y, 0}), c.containsWithTolerance) << c.x << ", " << c.y;
        EXPECT_EQ(MXMBRContainsXY(&box, c.x, c.y), c.containsWithTolerance) << c.x << ", " << c.y;
        EXPECT_EQ(MXPointInBox(box, c.x, c.y), c.inBoxExact) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(MXMBREqual(box, CMXMBR(5e-7, 0, 10, 10 - 5e-7)));
    EXPECT_FALSE(MXMBREqual(box, CMXMBR(0, 0, 10, 10 + 2e-6)));

    // An overshoot of 5e-4 passes where the segment is vertical and its box has no width. The same
    // overshoot fails beside the sloping segment, whose box is 10 wide.
    EXPECT_TRUE(MXPointWithinSegmentBox({5 + 5e-4, 3, 0}, {5, 0, 0}, {5, 10, 0}));
    EXPECT_FALSE(MXPointWithinSegmentBox({10 + 5e-4, 2, 0}, {0, 0, 0}, {10, 5, 0}));

    // A new box must take on its first vertex whole. If it began as a box around the origin, the
    // lowest y would come out as 0 instead of 2.
    CMXMBR grown;
    MXExtendMBRByVertex(&grown, {1, 2, 3});
    MXExtendMBRByXYZ(&grown, -1, 5, -4);
    EXPECT_EQ(grown.m_vtMin, CMXVertex(-1, 2, -4));
    EXPECT_EQ(grown.m_vtMax, CMXVertex(1, 5, 3));

    // The gap between the boxes is 0.2 in x, so they are apart at a tolerance of 0.1 but not at
    // 0.3.
    EXPECT_TRUE(MXBoxesApart({0, 0, 0}, {1, 1, 0}, {1.2, 0, 0}, {2, 1, 0}, 0.1));
    EXPECT_FALSE(MXBoxesApart({0, 0, 0}, {1, 1, 0}, {1.2, 0, 0}, {2, 1, 0}, 0.3));
}

TEST(MXGeometryMeasure, OrientationSlopeAndAngles)
{
    // The cross product is 4e-6 here and still counts as collinear, while MXIsCounterClockwise
    // below accepts a turn of only 1e-9.
    EXPECT_EQ(MXOrientation({0, 0, 0}, {1, 0, 0}, {2, 4e-6, 0}), 0);
    EXPECT_EQ(MXOrientation({0, 0, 0}, {1, 0, 0}, {1, 1, 0}), 1);
    EXPECT_EQ(MXOrientation({0, 0, 0}, {1, 0, 0}, {1, -1, 0}), -1);
    EXPECT_TRUE(MXIsCounterClockwise({0, 0, 0}, {1, 0, 0}, {1, 1e-9, 0}));
    EXPECT_FALSE(MXIsCounterClockwise({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
    // A vertical segment yields slope 0, just like a level one, so a caller has to tell the two
    // apart beforehand.
    EXPECT_EQ(MXSlope(0, 0, 0, 5), 0);
    EXPECT_EQ(MXSlope(0, 0, 5, 0), 0);
    EXPECT_DOUBLE_EQ(MXSlope(0, 0, 2, 1), 0.5);

    // The two angle functions differ in three kinds of row: below the x axis to the right one
    // gives -45 and the other 315, coincident points give 270 against 0, and a rise of 1e-13 is
    // flattened to 0 by the first but kept by the second.
    struct Case
    {
        double x2, y2, angle, angleXY;
    } cases[] = {
        {1, -1, -45, 315}, {-1, -1, 225, 225}, {0, 0, 270, 0},
        {0, 1, 90, 90},    {0, -2, 270, 270},  {-1, 0, 180, 180},
        {1, 1, 45, 45},    {-1, 1, 135, 135},  {1, 1e-13, 0, std::atan(1e-13) * 180 / M_PI},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MXDirectionAngle({0, 0, 0}, {c.x2, c.y2, 0}), c.angle, 1e-9) << c.x2 << ", " << c.y2;
        EXPECT_NEAR(MXDirectionAngleXY(0, 0, c.x2, c.y2), c.angleXY, 1e-9) << c.x2 << ", " << c.y2;
    }
    EXPECT_EQ(MXDirectionAngleXY(0, 0, -1, 0), 180); // exact on the axes
    EXPECT_EQ(MXDirectionAngleXY(0, 0, 0, -2), 270);
    // The difference between these two coordinates does not fit an int, so it has to be formed in
    // a wider type; otherwise the direction would be lost to overflow.
    EXPECT_EQ(MXDirectionAngleInt(INT_MIN, 0, INT_MAX, 0), 0);
    EXPECT_DOUBLE_EQ(MXDirectionAngleInt(0, 0, -3, -3), 225);

    // The middle pair of coordinates is the vertex at which the angle is measured.
    EXPECT_DOUBLE_EQ(MXAngleAtVertex(0, 0, 1, 0, 2, 0), 180); // between the others
    EXPECT_DOUBLE_EQ(MXAngleAtVertex(0, 0, 2, 0, 1, 0), 0);   // beyond both
    EXPECT_DOUBLE_EQ(MXAngleAtVertex(0, 0, 0, 0, 1, 1), 180); // coincident
    EXPECT_NEAR(MXAngleAtVertexV({1, 0, 0}, {0, 0, 0}, {0, 1, 0}), 90, 1e-12);
    // Squaring lengths this small underflows to zero, and dividing by that would produce NaN.
    EXPECT_FALSE(std::isnan(MXAngleAtVertex(0, 0, 1e-200, 0, 3e-200, 0)));
}

TEST(MXGeometryMeasure, ToleranceTests)
{
    // Each axis is compared by itself: two offsets of 9e-7 pass although the straight distance is
    // about 1.27e-6. The z of 50 is ignored in 2D.
    EXPECT_TRUE(MXVertexEqual2D({1, 1, 0}, {1 + 9e-7, 1 - 9e-7, 50}));
    EXPECT_FALSE(MXVertexEqual2D({1, 1, 0}, {1 + 1.1e-6, 1, 0}));
    EXPECT_FALSE(MXVertexEqual3D({1, 1, 0}, {1, 1, 2e-6}));
    EXPECT_TRUE(MXNearlyEqual(1, 1.05, 0.1));
}
