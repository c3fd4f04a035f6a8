/*
 * Exercises the functions that work on whole vertex lists: point and segment containment, area,
 * centroid and label point, simplicity, convexity, matching, crossings and offsets. A few shared
 * rings, plain, notched and holed, are turned into lists by ListOf and reused, often in both
 * directions, because most results must not depend on which way a ring runs. The expected values
 * are worked out by hand from the shapes.
 */
#include "GeoProcess/MXGeometry.h"

#include "../Vector/VertexTestSupport.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <list>
#include <thread>
#include <vector>

namespace {
// The first and closing vertices have z 3 and the others 0, which shows whether a result takes its
// z from the first vertex.
const std::vector<CMXVertex> kSquare = {{0, 0, 3}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 3}};

// A U shape: the square 0..30 with the notch x 10..20, y 10..30 cut from its top.
const std::vector<CMXVertex> kU = {{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0}, {20, 10, 0},
                                   {10, 10, 0}, {10, 30, 0}, {0, 30, 0},  {0, 0, 0}};

// The square 0..30 with the hole 10..20 as one ring: a slit at x = 15 leads from the outer
// boundary to the hole, which runs the other way round.
const std::vector<CMXVertex> kHoled = {{0, 0, 0},   {15, 0, 0},  {15, 10, 0}, {10, 10, 0}, {10, 20, 0},
                                       {20, 20, 0}, {20, 10, 0}, {15, 10, 0}, {15, 0, 0},  {30, 0, 0},
                                       {30, 30, 0}, {0, 30, 0},  {0, 0, 0}};

// Takes the ring by value, so the shared constant is left as it is.
std::vector<CMXVertex> Reversed(std::vector<CMXVertex> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}
} // namespace

TEST(MXGeometryRing, PointInRingCodesInBothDirections)
{
    // 1 is inside, 0 on the boundary and -1 outside. (20, 0) lies on the extended bottom edge and
    // must not count as boundary. The boundary has a tolerance: 5e-7 off the corner is still 0,
    // while 2e-6 is -1.
    struct Case
    {
        double x, y;
        short expected;
    } cases[] = {
        {5, 5, 1},   {15, 5, -1},        {10, 5, 0},    {0, 0, 0},           {5, 0, 0},
        {20, 0, -1}, {10, 10 + 5e-7, 0}, {-5e-7, 5, 0}, {10, 10 + 2e-6, -1}, {-1, -1, -1},
    };
    for (const auto& ring : {ListOf(kSquare), ListOf(Reversed(kSquare))}) {
        for (const Case& c : cases) {
            EXPECT_EQ(MXPointInRing(&ring, c.x, c.y), c.expected) << c.x << ", " << c.y;
            EXPECT_EQ(MXPointInRingV(&ring, {c.x, c.y, 0}), c.expected) << c.x << ", " << c.y;
            // The even-odd test returns only true or false and has no answer for the boundary, so
            // the boundary rows are left out for it.
            if (c.expected != 0) {
                EXPECT_EQ(MXPointInRingEvenOdd(&ring, c.x, c.y), c.expected == 1) << c.x << ", " << c.y;
            }
        }
    }
    // One vertex encloses nothing, so even the point at that very vertex is outside; a null ring
    // answers the same.
    const CMXVertexList single = ListOf({{5, 5, 0}});
    EXPECT_EQ(MXPointInRing(&single, 5, 5), -1);
    EXPECT_EQ(MXPointInRing(nullptr, 5, 5), -1);

    // Rings with a notch and with a hole.
    const CMXVertexList u = ListOf(kU), holed = ListOf(kHoled);
    // (15, 20) is in the middle of the notch: within the ring's box, but outside the ring. (15,
    // 10) is on the notch's floor and so on the boundary.
    EXPECT_EQ(MXPointInRing(&u, 15, 20), -1);
    EXPECT_EQ(MXPointInRing(&u, 5, 20), 1);
    EXPECT_EQ(MXPointInRing(&u, 15, 10), 0);
    EXPECT_EQ(MXPointInRing(&holed, 15, 15), -1);
    EXPECT_EQ(MXPointInRing(&holed, 5, 25), 1);
    EXPECT_EQ(MXPointInRing(&holed, 12, 20), 0);
    EXPECT_EQ(MXPointInRing(&holed, 15, 5), 0); // on the slit
}

TEST(MXGeometryRing, SegmentsAndListsAgainstRing)
{
    const CMXVertexList q = ListOf(kSquare);
    EXPECT_EQ(MXSegmentInsideRing(&q, {1, 1, 0}, {9, 9, 0}), 1);
    EXPECT_EQ(MXSegmentInsideRing(&q, {5, 5, 0}, {15, 5, 0}), -1);
    EXPECT_EQ(MXSegmentInsideRing(&q, {0, 0, 0}, {10, 0, 0}), 1);    // every sample on the boundary
    EXPECT_EQ(MXSegmentInsideRing(&q, {5, 5, 0}, {5.5, 5.9, 0}), 1); // judged by its start
    // The start lies left of the square and the end inside it. The segment spans less than one
    // unit on each axis and, like the one before, is judged by its start alone.
    EXPECT_EQ(MXSegmentInsideRing(&q, {-0.5, 5, 0}, {0.3, 5.9, 0}), -1);
    EXPECT_EQ(MXSegmentInsideRing(&q, CMXVertex(), {5, 5, 0}), -1); // an unset end

    const CMXVertexList inside = ListOf({{1, 1, 0}, {9, 9, 0}});
    // One vertex on the right-hand edge is enough to lower the result for the whole list from 1 to
    // 0.
    const CMXVertexList touching = ListOf({{1, 1, 0}, {10, 5, 0}});
    const CMXVertexList outsideThenBoundary = ListOf({{20, 20, 0}, {10, 5, 0}});
    const CMXVertexList outsideThenInside = ListOf({{20, 20, 0}, {5, 5, 0}, {30, 30, 0}});
    EXPECT_EQ(MXVertexListInsideRing(&inside, &q), 1);
    EXPECT_EQ(MXVertexListInsideRing(&touching, &q), 0);
    // A missing list has no vertex that lies outside, and the result is 1.
    EXPECT_EQ(MXVertexListInsideRing(nullptr, &q), 1);
    EXPECT_EQ(MXAnyVertexInsideRing(&q, outsideThenBoundary), 0);
    // One inside vertex between two outside ones is enough, so the search must not stop at the
    // first vertex. An empty list gives -1.
    EXPECT_EQ(MXAnyVertexInsideRing(&q, outsideThenInside), 1);
    EXPECT_EQ(MXAnyVertexInsideRing(&q, CMXVertexList()), -1);
}

TEST(MXGeometryRing, AreaCentroidAndInteriorPoint)
{
    // The U covers 900 less the notch of 200, and its centroid height is (900 * 15 - 200 * 20) /
    // 700, about 13.57, which falls in the notch. The holed square covers 900 less 100; its slit
    // is walked once each way and adds nothing, and its centroid lies in the hole.
    struct Case
    {
        const char* what;
        std::vector<CMXVertex> ring;
        double area;
        CMXVertex centroid;
        bool centroidInside;
    } cases[] = {
        {"square", kSquare, 100, {5, 5, 3}, true},
        {"square clockwise", Reversed(kSquare), 100, {5, 5, 3}, true},
        {"U shape", kU, 700, {15, 9500.0 / 700, 0}, false},
        {"square with a hole", kHoled, 800, {15, 15, 0}, false},
    };
    for (const Case& c : cases) {
        const CMXVertexList ring = ListOf(c.ring);
        EXPECT_DOUBLE_EQ(MXRingArea(&ring), c.area) << c.what;
        EXPECT_DOUBLE_EQ(MXRingAreaTrapezoid(&ring), c.area) << c.what;
        const CMXVertex centroid = MXRingCentroid(&ring);
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-9) << c.what;
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-9) << c.what;
        // The centroid carries the z of the first vertex, here 3 for the squares, while the label
        // point has z 0.
        EXPECT_EQ(centroid.z, c.centroid.z) << c.what;
        EXPECT_EQ(MXPointInRingV(&ring, centroid) == 1, c.centroidInside) << c.what;
        // The label point lies inside even where the centroid does not.
        const CMXVertex label = MXInteriorPointOfRing(&ring);
        EXPECT_EQ(MXPointInRingV(&ring, label), 1) << c.what;
        EXPECT_EQ(label.z, 0) << c.what;
    }
    const CMXVertexList q = ListOf(kSquare);
    EXPECT_EQ(MXInteriorPointOfRing(&q), CMXVertex(5, 5, 0));

    std::vector<CMXVertex> open = kSquare;
    // Without its last vertex the ring lacks the edge from (0, 10) to (0, 0). That edge runs along
    // x = 0 through the origin and adds nothing to the area sum, so 100 stands.
    open.pop_back();
    const CMXVertexList openSquare = ListOf(open);
    EXPECT_DOUBLE_EQ(MXRingArea(&openSquare), 100);
    const CMXVertexList single = ListOf({{3, 4, 0}});
    EXPECT_EQ(MXRingArea(&single), 0);
    // A ring too short for a label point gives the origin, not its only vertex.
    EXPECT_EQ(MXInteriorPointOfRing(&single), CMXVertex(0, 0, 0));
}

TEST(MXGeometryRing, BoundaryMidpointIsNotALabelPoint)
{
    // Pairs running along the boundary pass the sampled segment test. The only pair of this
    // closed triangle is its closing edge (0, 0)-(5, 8); the box centre (5, 4) stands.
    const CMXVertexList triangle = ListOf({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {0, 0, 0}});
    const CMXVertex label = MXInteriorPointOfRing(&triangle);
    EXPECT_EQ(label, CMXVertex(5, 4, 0));
    EXPECT_EQ(MXPointInRingV(&triangle, label), 1);

    // In the holed square the hole's bottom side (10, 10)-(20, 10) would put the label at
    // (15, 10), on the boundary and nearest the box centre.
    const CMXVertexList holed = ListOf(kHoled);
    EXPECT_EQ(MXPointInRingV(&holed, MXInteriorPointOfRing(&holed)), 1);
}

TEST(MXGeometryRing, ZeroAreaCentroidIsTheVertexMean)
{
    // The ring encloses no area, so dividing by it is impossible and the mean of the vertices is
    // used. The closing vertex is left out: (0 + 1 + 5) / 3 is 2, whereas counting it would give
    // 1.5.
    const CMXVertexList line = ListOf({{0, 0, 7}, {1, 1, 0}, {5, 5, 0}, {0, 0, 7}});
    const CMXVertex centroid = MXRingCentroid(&line);
    EXPECT_DOUBLE_EQ(centroid.x, 2);
    EXPECT_DOUBLE_EQ(centroid.y, 2);
    EXPECT_EQ(centroid.z, 7);
    const CMXVertexList point = ListOf({{4, 4, 1}});
    EXPECT_EQ(MXRingCentroid(&point), CMXVertex(4, 4, 1));
}

TEST(MXGeometryRing, TriangleWeightedCentre)
{
    // A right triangle with legs of 6 has its centre a third of the way along each leg, at (2, 2).
    const std::list<CMXVertex> triangle = {{0, 0, 0}, {6, 0, 3}, {0, 6, 0}, {0, 0, 0}};
    const CMXVertex centre = MXTriangleWeightedCentre(triangle);
    EXPECT_NEAR(centre.x, 2, 1e-12);
    EXPECT_NEAR(centre.y, 2, 1e-12);
    // Points in one line have no area to weigh by, so the plain mean is expected, z included: x is
    // 6 / 3 and z is 3 / 3.
    const std::list<CMXVertex> collinear = {{0, 0, 0}, {1, 0, 3}, {5, 0, 0}};
    EXPECT_EQ(MXTriangleWeightedCentre(collinear), CMXVertex(2, 0, 1));
    EXPECT_EQ(MXTriangleWeightedCentre({}), CMXVertex(0, 0, 0));
    EXPECT_EQ(MXTriangleWeightedCentre({{1, 2, 3}}), CMXVertex(1, 2, 3));

    // Several threads at once each get their own list's centre.
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the counters need no lock. They are compared
    // once all threads have been joined.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value, because it changes while the threads run. The
        // counters are captured by reference and outlive the threads.
        threads.emplace_back([t, &wrong] {
            // Every thread has a triangle of its own size, with legs 3, 6, 9 and 12 and centres at
            // 1, 2, 3 and 4. A result kept in storage shared between calls would show up as
            // another thread's centre.
            const double s = 3.0 * (t + 1);
            const std::list<CMXVertex> own = {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {0, 0, 0}};
            for (int i = 0; i < 2000; ++i) {
                if (std::fabs(MXTriangleWeightedCentre(own).x - s / 3) > 1e-9)
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(MXGeometryRing, SimpleVertexList)
{
    // 1 means that the list neither crosses nor touches itself. Closing at the start vertex is
    // allowed, and so is a vertex repeated directly after itself. In the bow-tie the crossing
    // segments are the diagonals of one square, which MXSegmentsIntersect reports as 2, so a check
    // for code 1 alone would miss them. Two vertices are too few and give 0.
    struct Case
    {
        const char* what;
        std::vector<CMXVertex> list;
        short expected;
    } cases[] = {
        {"square", kSquare, 1},
        {"U shape", kU, 1},
        {"open zigzag", {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 10, 0}}, 1},
        {"crossing ring", {{0, 0, 0}, {10, 10, 0}, {10, 2, 0}, {1, 9, 0}, {0, 0, 0}}, 0},
        {"bow-tie with diagonals of one square", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}, 0},
        {"last segment crosses a middle one", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, -5, 0}}, 0},
        {"end touches an earlier segment", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}}, 0},
        {"ring touching itself at a vertex",
         {{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 0}, {0, 0, 0}},
         0},
        {"repeated vertex", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 1},
        {"two vertices", {{0, 0, 0}, {10, 10, 0}}, 0},
    };
    for (const Case& c : cases) {
        const CMXVertexList list = ListOf(c.list);
        EXPECT_EQ(MXIsSimpleVertexList(&list), c.expected) << c.what;
    }
}

TEST(MXGeometryRing, ConvexityAndOrientation)
{
    // The corner at (5, 5) turns right while the others turn left, and this mix is what makes the
    // ring concave. Reversing it swaps all turns, so the convexity stays -1 and only the
    // orientation changes sign.
    const std::vector<CMXVertex> l = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    struct Case
    {
        const char* what;
        std::vector<CMXVertex> ring;
        int convexity;
        int orientation;
    } cases[] = {
        {"square", kSquare, 1, 1},
        {"square clockwise", Reversed(kSquare), 1, -1},
        {"L shape", l, -1, 1},
        {"L shape clockwise", Reversed(l), -1, -1},
        {"collinear", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        const CMXVertexList ring = ListOf(c.ring);
        EXPECT_EQ(MXRingConvexity(&ring), c.convexity) << c.what;
        EXPECT_EQ(MXRingOrientation(&ring), c.orientation) << c.what;
    }
}

TEST(MXGeometryRing, ListsMatchBothWays)
{
    // A match needs the second list to fit the first both forwards and backwards, so only lists
    // that read the same from either end can pass. Deviations of 0.0005 and 0.0009 are accepted,
    // 0.002 is not. Lists of different length and empty lists never match here.
    const CMXVertexList palindrome = ListOf({{0, 0, 0}, {5, 5, 0}, {0, 0, 0}});
    const CMXVertexList nearPalindrome = ListOf({{0.0005, 0, 0}, {5, 5.0009, 0}, {0, 0, 0}});
    const CMXVertexList line = ListOf({{0, 0, 0}, {5, 5, 0}});
    const CMXVertexList farther = ListOf({{0, 0, 0}, {5, 5.002, 0}, {0, 0, 0}});
    EXPECT_TRUE(MXVertexListsMatchBothWays(&palindrome, &nearPalindrome));
    EXPECT_FALSE(MXVertexListsMatchBothWays(&line, &line)); // forwards only
    EXPECT_FALSE(MXVertexListsMatchBothWays(&palindrome, &farther));
    EXPECT_FALSE(MXVertexListsMatchBothWays(&palindrome, &line));
    const CMXVertexList empty;
    EXPECT_FALSE(MXVertexListsMatchBothWays(&empty, &empty));
}

TEST(MXGeometryRing, IntersectVertexListsAppendsCrossings)
{
    const CMXVertexList q = ListOf(kSquare);
    // The first segment enters at (0, 5) and the second leaves at (10, 5). Each crossing takes the
    // z from the start of its segment in this list, 7 and 8, not a value in between.
    const CMXVertexList crossing = ListOf({{-5, 5, 7}, {5, 5, 8}, {15, 5, 9}});
    // The vertex already present shows that crossings are appended and nothing is cleared.
    CMXVertexList out = ListOf({{100, 100, 100}});
    MXIntersectVertexLists(&out, crossing, q);
    EXPECT_EQ(Contents(out), (std::vector<CMXVertex>{{100, 100, 100}, {0, 5, 7}, {10, 5, 8}}));

    // The output may be one of the inputs.
    CMXVertexList self = ListOf({{-5, 5, 1}, {15, 5, 1}});
    MXIntersectVertexLists(&self, self, q);
    // Two original vertices and two crossings. If the appended vertices were read as further
    // input, the segment back from (15, 5) would add more.
    EXPECT_EQ(self.m_nCount, 4);
}

TEST(MXGeometryRing, OffsetSegment)
{
    CMXVertex a, b;
    // Side 1 is the left as seen from start to end, so a segment running towards positive x moves
    // up by 2. Side 0 moves it to the right, and 7 behaves like 0. The z of 5 is replaced by 0 in
    // each result.
    MXOffsetSegment({0, 0, 5}, {10, 0, 5}, &a, &b, 2, 1);
    EXPECT_EQ(a, CMXVertex(0, 2, 0));
    EXPECT_EQ(b, CMXVertex(10, 2, 0));
    MXOffsetSegment({0, 0, 5}, {10, 0, 5}, &a, &b, 2, 0);
    EXPECT_EQ(a, CMXVertex(0, -2, 0));
    EXPECT_EQ(b, CMXVertex(10, -2, 0));
    MXOffsetSegment({0, 0, 5}, {10, 0, 5}, &a, &b, 2, 7);
    EXPECT_EQ(a, CMXVertex(0, -2, 0));
    MXOffsetSegment({3, 4, 5}, {3, 4, 5}, &a, &b, 2, 1); // no direction: stays put
    EXPECT_EQ(a, CMXVertex(3, 4, 0));
    EXPECT_EQ(b, CMXVertex(3, 4, 0));
}
