#include "GeoProcess/MXDelaunay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Second pair: a smooth, fold-free, non-affine image, so each triangle has its own
// mapping. The points are given relative to the origin.
CMXDelaunayVertexSet VerticesOf(const std::vector<std::pair<double, double>>& points, double dOriginX = 0.0,
                                double dOriginY = 0.0)
{
    CMXDelaunayVertexSet vertices;
    for (const auto& [x, y] : points)
        vertices.insert(CMXDelaunayVertex(dOriginX + x, dOriginY + y, dOriginX + 2 * x + 0.0001 * y * y + 100,
                                          dOriginY + y + 0.0002 * x * y - 50));
    return vertices;
}

// No vertex lies inside a triangle's circumcircle (beyond rounding).
void ExpectEmptyCircles(const CMXDelaunay& delaunay, const CMXDelaunayVertexSet& vertices)
{
    for (const CMXDelaunayTriangle& t : delaunay.GetTriangles()) {
        const double r = t.GetRadius();
        for (const CMXDelaunayVertex& v : vertices) {
            const double d = std::hypot(v.x - t.GetCentreX(), v.y - t.GetCentreY());
            EXPECT_GE(d, r * (1 - 1e-9)) << "vertex " << v.x << "," << v.y << " inside circle at " << t.GetCentreX()
                                         << "," << t.GetCentreY();
        }
    }
}

double TotalArea(const CMXDelaunay& delaunay)
{
    double dArea = 0.0;
    for (const CMXDelaunayTriangle& t : delaunay.GetTriangles()) {
        const auto& p = t.m_arrSource;
        dArea += std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x)) / 2;
    }
    return dArea;
}

// Points on the convex hull's border, those inside its edges included: from each of them
// the others leave a gap of at least half a turn.
std::size_t HullPointCount(const CMXDelaunayVertexSet& vertices)
{
    std::size_t nCount = 0;
    std::vector<double> angles;
    for (const CMXDelaunayVertex& p : vertices) {
        angles.clear();
        for (const CMXDelaunayVertex& q : vertices)
            if (&p != &q)
                angles.push_back(std::atan2(q.y - p.y, q.x - p.x));
        std::sort(angles.begin(), angles.end());
        double dGap = angles.front() + 2 * M_PI - angles.back();
        for (std::size_t i = 1; i < angles.size(); ++i)
            dGap = std::max(dGap, angles[i] - angles[i - 1]);
        if (dGap >= M_PI - 1e-12)
            ++nCount;
    }
    return nCount;
}

// Every triangle has area, every edge borders one or two triangles, and h of them one.
void ExpectOneTiling(const CMXDelaunay& delaunay, std::size_t nHull, const char* name)
{
    std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> edges;
    for (const CMXDelaunayTriangle& t : delaunay.GetTriangles()) {
        const auto& p = t.m_arrSource;
        EXPECT_NE((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x), 0.0) << name;
        for (int k = 0; k < 3; ++k) {
            std::pair<double, double> a(p[k].x, p[k].y), b(p[(k + 1) % 3].x, p[(k + 1) % 3].y);
            ++edges[std::minmax(a, b)];
        }
    }
    std::size_t nBorder = 0;
    for (const auto& [edge, nCount] : edges) {
        EXPECT_LE(nCount, 2) << name;
        nBorder += nCount == 1;
    }
    EXPECT_EQ(nBorder, nHull) << name;
}

} // namespace

TEST(MXDelaunay, TriangulationsOfSpecialSets)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::size_t triangles;
        double area;
    };
    std::vector<std::pair<double, double>> octagon;
    for (int i = 0; i < 8; ++i)
        octagon.emplace_back(std::cos(i * M_PI / 4), std::sin(i * M_PI / 4));
    const Case cases[] = {
        // Both halves of the square share one circumcentre and are still two triangles.
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 1.0},
        {"five", {{0, 0}, {2, 0}, {1, 1.5}, {3, 2}, {0.5, 3}}, 4, 6.0},
        {"grid", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, 8, 4.0},
        {"octagon", octagon, 6, 2 * std::sqrt(2.0)},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 0, 0.0},
        {"horizontal", {{0, 0}, {1, 0}, {2, 0}, {5, 0}}, 0, 0.0},
        {"collinear and apex", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.5, 1}}, 3, 1.5},
        {"two", {{0, 0}, {1, 0}}, 0, 0.0},
        // A repeated first pair is one vertex.
        {"repeat", {{0, 0}, {1, 0}, {0, 1}, {0, 0}}, 1, 0.5},
    };
    for (const Case& c : cases) {
        const CMXDelaunayVertexSet vertices = VerticesOf(c.points);
        CMXDelaunay delaunay;
        delaunay.Triangulate(vertices);
        EXPECT_EQ(delaunay.GetTriangles().size(), c.triangles) << c.name;
        EXPECT_NEAR(TotalArea(delaunay), c.area, 1e-9) << c.name;
        ExpectEmptyCircles(delaunay, vertices);
    }

    // A fine grid far from the origin: every cell's four corners are co-circular, and the
    // triangles must still tile the grid without gaps or overlaps.
    std::vector<std::pair<double, double>> grid;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            grid.emplace_back(i * 0.1, j * 0.1);
    const CMXDelaunayVertexSet vertices = VerticesOf(grid, 1000.0, 2000.0);
    CMXDelaunay delaunay;
    delaunay.Triangulate(vertices);
    EXPECT_EQ(delaunay.GetTriangles().size(), 242u);
    EXPECT_NEAR(TotalArea(delaunay), 1.21, 1e-9);
    ExpectEmptyCircles(delaunay, vertices);
}

TEST(MXDelaunay, RandomMapPointsGiveAnEmptyCircleTriangulationThatMapsControlPointsExactly)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 300; ++i)
        points.emplace_back(coordinate(random), coordinate(random));
    // Map coordinates far from the origin, where a fit in full coordinates loses digits.
    const CMXDelaunayVertexSet vertices = VerticesOf(points, 200000.0, 450000.0);
    CMXDelaunay delaunay;
    delaunay.Triangulate(vertices);
    // Euler: 2n - 2 - h triangles for n points with h on the hull.
    EXPECT_GT(delaunay.GetTriangles().size(), 2 * vertices.size() - 2 - 40);
    EXPECT_LE(delaunay.GetTriangles().size(), 2 * vertices.size() - 5);
    ExpectEmptyCircles(delaunay, vertices);
    for (const CMXDelaunayVertex& v : vertices) {
        const CMXPoint2D forward = delaunay.MapPoint(CMXPoint2D(v.x, v.y));
        EXPECT_NEAR(forward.x, v.x2, 1e-8);
        EXPECT_NEAR(forward.y, v.y2, 1e-8);
        const CMXPoint2D back = delaunay.MapPointInverse(CMXPoint2D(v.x2, v.y2));
        EXPECT_NEAR(back.x, v.x, 1e-8);
        EXPECT_NEAR(back.y, v.y, 1e-8);
    }
}

TEST(MXDelaunay, EveryTriangleUpToTheHullIsThere)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double dOriginX, dOriginY;
    };
    std::vector<Case> cases;
    for (unsigned nSeed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(nSeed);
        std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
        Case c{"random", {}, 200000.0, 450000.0};
        for (int i = 0; i < 400 * static_cast<int>(nSeed); ++i)
            c.points.emplace_back(coordinate(random), coordinate(random));
        cases.push_back(c);
    }
    {
        // Long and thin: most triangles along the hull have wide circles.
        std::mt19937 random(5);
        std::uniform_real_distribution<double> coordinate(0.0, 1.0);
        Case c{"strip", {}, 0.0, 0.0};
        for (int i = 0; i < 600; ++i)
            c.points.emplace_back(5000.0 * coordinate(random), 20.0 * coordinate(random));
        cases.push_back(c);
        Case disc{"disc", {}, 300000.0, 200000.0};
        for (int i = 0; i < 500; ++i) {
            const double dAngle = 2 * M_PI * coordinate(random);
            const double dRadius = 100.0 * std::sqrt(coordinate(random));
            disc.points.emplace_back(dRadius * std::cos(dAngle), dRadius * std::sin(dAngle));
        }
        cases.push_back(disc);
    }
    {
        // Tight clusters far apart: circles of every size meet, and no point may be left out.
        std::mt19937 random(1);
        std::uniform_real_distribution<double> centre(0.0, 1.0);
        std::normal_distribution<double> spread(0.0, 1.0);
        Case c{"clusters", {}, 0.0, 0.0};
        for (int k = 0; k < 10; ++k) {
            const double cx = 1000.0 * centre(random), cy = 1000.0 * centre(random);
            for (int i = 0; i < 400; ++i) {
                const double y = cy + spread(random);
                c.points.emplace_back(cx + spread(random), y);
            }
        }
        cases.push_back(c);
    }
    for (const auto& [nColumns, nRows, dStep] :
         {std::tuple{12, 12, 0.1}, std::tuple{40, 25, 1.0}, std::tuple{60, 3, 2.5}}) {
        Case c{"grid", {}, 150000.0, 550000.0};
        for (int i = 0; i < nColumns; ++i)
            for (int j = 0; j < nRows; ++j)
                c.points.emplace_back(i * dStep, j * dStep);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        const CMXDelaunayVertexSet vertices = VerticesOf(c.points, c.dOriginX, c.dOriginY);
        CMXDelaunay delaunay;
        delaunay.Triangulate(vertices);
        const std::size_t n = vertices.size(), h = HullPointCount(vertices);
        EXPECT_EQ(delaunay.GetTriangles().size(), 2 * n - 2 - h) << c.name << " of " << n;
        ExpectOneTiling(delaunay, h, c.name);
        ExpectEmptyCircles(delaunay, vertices);
    }
}

TEST(MXDelaunay, MappingPicksTheFirstHoldingTriangleElseTheNearest)
{
    const CMXDelaunayVertexSet vertices = VerticesOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    CMXDelaunay delaunay;
    delaunay.Triangulate(vertices);
    const std::vector<CMXDelaunayTriangle>& triangles = delaunay.GetTriangles();
    ASSERT_EQ(triangles.size(), 2u);

    // Each half maps its own points, the shared diagonal goes by the first triangle.
    struct Case
    {
        CMXPoint2D p;
        std::size_t triangle;
    };
    const auto holder = [&](const CMXPoint2D& p) {
        for (std::size_t i = 0; i < triangles.size(); ++i)
            if (triangles[i].Contains(p.x, p.y, 0))
                return i;
        return triangles.size();
    };
    const std::size_t other = holder({0.8, 0.2}) == 0 ? 1 : 0;
    const Case cases[] = {{{0.8, 0.2}, holder({0.8, 0.2})}, {{0.2, 0.8}, other}, {{0.5, 0.5}, 0}, {{0.25, 0.25}, 0}};
    for (const Case& c : cases) {
        const CMXPoint2D expected = triangles[c.triangle].MapForward(c.p);
        const CMXPoint2D mapped = delaunay.MapPoint(c.p);
        EXPECT_EQ(mapped.x, expected.x);
        EXPECT_EQ(mapped.y, expected.y);
    }

    // Outside: the nearest triangle's mapping, extended.
    const CMXPoint2D outside(3.0, 0.5);
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < triangles.size(); ++i)
        if (triangles[i].DistanceTo(outside.x, outside.y, 0) < triangles[nearest].DistanceTo(outside.x, outside.y, 0))
            nearest = i;
    EXPECT_EQ(delaunay.MapPoint(outside).x, triangles[nearest].MapForward(outside).x);

    // Empty triangulation: unchanged.
    delaunay.Clear();
    EXPECT_EQ(delaunay.MapPoint(outside).x, 3.0);
    EXPECT_EQ(delaunay.MapPointInverse(outside).y, 0.5);
}

TEST(MXDelaunay, IndexedLookupAgreesWithAScanInTriangleOrder)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 200; ++i)
        points.emplace_back(coordinate(random), 0.3 * coordinate(random));
    const CMXDelaunayVertexSet vertices = VerticesOf(points);
    CMXDelaunay delaunay;
    delaunay.Triangulate(vertices);
    const std::vector<CMXDelaunayTriangle>& triangles = delaunay.GetTriangles();

    std::uniform_real_distribution<double> query(-50.0, 150.0);
    for (int i = 0; i < 500; ++i) {
        const CMXPoint2D p(query(random), query(random));
        const CMXDelaunayTriangle* expected = nullptr;
        for (const CMXDelaunayTriangle& t : triangles)
            if (t.Contains(p.x, p.y, 0)) {
                expected = &t;
                break;
            }
        if (!expected) {
            double dBest = 1e300;
            for (const CMXDelaunayTriangle& t : triangles)
                if (t.DistanceTo(p.x, p.y, 0) < dBest) {
                    dBest = t.DistanceTo(p.x, p.y, 0);
                    expected = &t;
                }
        }
        const CMXPoint2D mapped = delaunay.MapPoint(p);
        const CMXPoint2D wanted = expected->MapForward(p);
        EXPECT_EQ(mapped.x, wanted.x) << p.x << "," << p.y;
        EXPECT_EQ(mapped.y, wanted.y) << p.x << "," << p.y;
    }
}

TEST(MXDelaunay, EdgesAreCollectedOnce)
{
    const CMXDelaunayVertexSet vertices = VerticesOf({{0, 0}, {2, 0}, {1, 1.5}, {3, 2}, {0.5, 3}});
    CMXDelaunayTriangleSet triangles;
    CMXDelaunay::BuildTriangles(vertices, triangles);
    CMXDelaunayEdgeSet edges;
    CMXDelaunay::CollectEdges(triangles, edges);
    // Four triangles on five points with four on the hull: 5 + 4 - 1 edges.
    EXPECT_EQ(edges.size(), 8u);
    for (const CMXDelaunayEdge& edge : edges)
        EXPECT_TRUE(*edge.m_pLow < *edge.m_pHigh);
}

// The triangles of BuildTriangles read their corners from the vertices until they are
// fitted; fitted, they hold their own copies and no longer need the vertices.
TEST(MXDelaunay, TrianglesAnswerFromTheirVerticesUntilFittedAndFromTheirOwnCopiesAfter)
{
    std::vector<CMXDelaunayTriangle> fitted;
    {
        const CMXDelaunayVertexSet vertices = VerticesOf({{0, 0}, {2, 0}, {1, 1.5}, {3, 2}, {0.5, 3}}, 1000.0, 2000.0);
        CMXDelaunayTriangleSet triangles;
        CMXDelaunay::BuildTriangles(vertices, triangles);
        ASSERT_EQ(triangles.size(), 4u);
        for (const CMXDelaunayTriangle& t : triangles) {
            for (int nSet = 0; nSet < 2; ++nSet)
                for (int k = 0; k < 3; ++k) {
                    const CMXDelaunayVertex& v = *t.GetVertex(k);
                    const double dX = nSet == 0 ? v.x : v.x2, dY = nSet == 0 ? v.y : v.y2;
                    EXPECT_TRUE(t.Contains(dX, dY, nSet)) << nSet << " " << k;
                    EXPECT_EQ(t.DistanceTo(dX, dY, nSet), 0.0) << nSet << " " << k;
                    EXPECT_FALSE(t.Contains(dX + 10.0, dY + 10.0, nSet)) << nSet << " " << k;
                }
            CMXDelaunayTriangle copy = t;
            ASSERT_EQ(copy.Fit(), 1);
            ASSERT_EQ(copy.m_arrSource.size(), 3u);
            ASSERT_EQ(copy.m_arrTarget.size(), 3u);
            // Fitted and not yet fitted, the same triangle in triangle order.
            EXPECT_FALSE(copy < t);
            EXPECT_FALSE(t < copy);
            for (int k = 0; k < 3; ++k) {
                const CMXDelaunayVertex& v = *t.GetVertex(k);
                EXPECT_EQ(copy.m_arrSource[k].x, v.x);
                EXPECT_EQ(copy.m_arrSource[k].y, v.y);
                EXPECT_EQ(copy.m_arrTarget[k].x, v.x2);
                EXPECT_EQ(copy.m_arrTarget[k].y, v.y2);
                const CMXPoint2D image = copy.MapForward(CMXPoint2D(v.x, v.y));
                EXPECT_NEAR(image.x, v.x2, 1e-9);
                EXPECT_NEAR(image.y, v.y2, 1e-9);
            }
            fitted.push_back(copy);
        }
    }
    // The vertices are gone: the copies answer.
    for (const CMXDelaunayTriangle& t : fitted) {
        const CMXPoint2D& a = t.m_arrTarget[0];
        EXPECT_TRUE(t.Contains(a.x, a.y, 1));
        const CMXPoint2D back = t.MapInverse(a);
        EXPECT_NEAR(back.x, t.m_arrSource[0].x, 1e-9);
        EXPECT_NEAR(back.y, t.m_arrSource[0].y, 1e-9);
    }
}

namespace {

struct TriangleSummary
{
    const CMXDelaunayVertex* corners[3];
    double dCentreX, dCentreY, dRadius;
    bool operator==(const TriangleSummary& o) const
    {
        return std::equal(corners, corners + 3, o.corners) && dCentreX == o.dCentreX && dCentreY == o.dCentreY &&
               dRadius == o.dRadius;
    }
};

std::vector<TriangleSummary> Summary(const CMXDelaunayTriangleSet& triangles)
{
    std::vector<TriangleSummary> summary;
    for (const CMXDelaunayTriangle& t : triangles)
        summary.push_back(
            {{t.GetVertex(0), t.GetVertex(1), t.GetVertex(2)}, t.GetCentreX(), t.GetCentreY(), t.GetRadius()});
    return summary;
}

CMXDelaunayVertexSet RandomVertices(int nCount, unsigned nSeed)
{
    std::mt19937 random(nSeed);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < nCount; ++i)
        points.emplace_back(coordinate(random), coordinate(random));
    return VerticesOf(points, 200000.0, 400000.0);
}

} // namespace

// The triangles of a set come from a pool of its own; sets copied, assigned, moved and
// swapped must keep their triangles and free each node once (the sanitizers watch the
// frees). Sets of a few thousand triangles span many pieces of the pool.
TEST(MXDelaunay, TriangleSetsKeepTheirTrianglesWhenCopiedMovedAndSwapped)
{
    const CMXDelaunayVertexSet first = RandomVertices(1500, 11), second = RandomVertices(700, 12);
    CMXDelaunayTriangleSet a, other;
    CMXDelaunay::BuildTriangles(first, a);
    CMXDelaunay::BuildTriangles(second, other);
    const std::vector<TriangleSummary> wantA = Summary(a), wantOther = Summary(other);
    ASSERT_GT(wantA.size(), 2900u);
    ASSERT_GT(wantOther.size(), 1300u);
    // Each triangle has the circle its corners give, whichever way it was made.
    for (const CMXDelaunayTriangle& t : a) {
        const CMXDelaunayTriangle fresh(t.GetVertex(0), t.GetVertex(1), t.GetVertex(2));
        ASSERT_EQ(fresh.GetCentreX(), t.GetCentreX());
        ASSERT_EQ(fresh.GetCentreY(), t.GetCentreY());
        ASSERT_EQ(fresh.GetRadius(), t.GetRadius());
        for (const CMXDelaunayVertex& v : first)
            ASSERT_EQ(fresh.IsInCircumcircle(v), t.IsInCircumcircle(v));
    }

    CMXDelaunayTriangleSet copy(a);
    a.clear();
    EXPECT_TRUE(Summary(copy) == wantA);

    CMXDelaunayTriangleSet assigned = other;
    assigned = copy; // over triangles of its own
    EXPECT_TRUE(Summary(assigned) == wantA);

    CMXDelaunayTriangleSet moved(std::move(assigned));
    EXPECT_TRUE(Summary(moved) == wantA);
    // The set moved from is usable again, next to the one it was moved to.
    assigned.clear();
    CMXDelaunay::BuildTriangles(second, assigned);
    EXPECT_TRUE(Summary(assigned) == wantOther);
    EXPECT_TRUE(Summary(moved) == wantA);

    CMXDelaunayTriangleSet target = other;
    target = std::move(moved);
    EXPECT_TRUE(Summary(target) == wantA);

    std::swap(target, assigned);
    EXPECT_TRUE(Summary(target) == wantOther);
    EXPECT_TRUE(Summary(assigned) == wantA);

    // Freed nodes are used again: every other triangle out, then built again.
    bool bErase = false;
    for (auto it = assigned.begin(); it != assigned.end();)
        it = (bErase = !bErase) ? assigned.erase(it) : std::next(it);
    const CMXDelaunayTriangle taken = std::move(assigned.extract(assigned.begin()).value());
    EXPECT_EQ(taken.GetVertex(0), wantA[1].corners[0]);
    CMXDelaunay::BuildTriangles(first, assigned);
    EXPECT_TRUE(Summary(assigned) == wantA);

    std::vector<CMXDelaunayTriangleSet> sets(3, copy);
    sets.push_back(std::move(copy));
    for (const CMXDelaunayTriangleSet& set : sets)
        EXPECT_TRUE(Summary(set) == wantA);
}

TEST(MXDelaunay, TriangulatingAgainKeepsTheTrianglesOnceAfterTheirVerticesAreGone)
{
    CMXDelaunay delaunay;
    {
        const CMXDelaunayVertexSet first = VerticesOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        delaunay.Triangulate(first);
    }
    const CMXDelaunayVertexSet again = VerticesOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    delaunay.Triangulate(again);
    EXPECT_EQ(delaunay.GetTriangles().size(), 2u);
    const CMXPoint2D mapped = delaunay.MapPoint(CMXPoint2D(1, 1));
    EXPECT_NEAR(mapped.x, 2 + 0.0001 + 100, 1e-9);
}

namespace {

// Exact checks on points with whole coordinates below 2^21 (around any whole origin below
// 2^52): every determinant below fits in 128 bits.
using Wide = __int128;
struct Whole
{
    std::int64_t x, y;
    bool operator<(const Whole& o) const { return x < o.x || (x == o.x && y < o.y); }
    bool operator==(const Whole& o) const { return x == o.x && y == o.y; }
};

Wide Cross(const Whole& a, const Whole& b, const Whole& c)
{
    return Wide(b.x - a.x) * (c.y - a.y) - Wide(b.y - a.y) * (c.x - a.x);
}

// Positive when d lies strictly inside the circle through a, b, c (counter-clockwise).
Wide InCircle(const Whole& a, const Whole& b, const Whole& c, const Whole& d)
{
    const Wide ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
    return (ax * ax + ay * ay) * (bx * cy - by * cx) + (bx * bx + by * by) * (cx * ay - cy * ax) +
           (cx * cx + cy * cy) * (ax * by - ay * bx);
}

// The convex hull's corners (monotone chain, points inside its edges left out), counter-clockwise.
std::vector<Whole> HullCorners(std::vector<Whole> points)
{
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<Whole> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The triangulation's triangles as coordinate triples, each turned to start at its
// smallest corner, sorted: two triangulations of one point set compare whatever the
// numbering and the order of their triangles.
using WholeTriangle = std::array<Whole, 3>;
std::vector<WholeTriangle> Canonical(std::vector<WholeTriangle> triangles)
{
    for (WholeTriangle& t : triangles)
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The triangles form the Delaunay triangulation of the distinct points: each is
// counter-clockwise with area, no point lies strictly inside its circle, together they cover
// exactly the convex hull, and there are 2n - 2 - h of them (h points on the hull's border).
// Triangles with empty circles never overlap, so the area shows that nothing is missing.
void ExpectDelaunayOf(const std::vector<WholeTriangle>& triangles, std::vector<Whole> points, const char* name)
{
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const std::vector<Whole> hull = HullCorners(points);
    std::size_t h = 0;
    for (const Whole& p : points)
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Whole &a = hull[i], &b = hull[(i + 1) % hull.size()];
            if (Cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
                std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y)) {
                ++h;
                break;
            }
        }
    ASSERT_GE(hull.size(), 3u) << name;
    EXPECT_EQ(triangles.size(), 2 * points.size() - 2 - h) << name;
    Wide hullArea = 0, area = 0;
    for (std::size_t i = 0; i < hull.size(); ++i)
        hullArea += Cross(hull[0], hull[i], hull[(i + 1) % hull.size()]);
    int nBad = 0;
    for (const WholeTriangle& t : triangles) {
        const Wide twiceArea = Cross(t[0], t[1], t[2]);
        area += twiceArea;
        nBad += twiceArea <= 0;
        for (const Whole& p : points)
            nBad += InCircle(t[0], t[1], t[2], p) > 0;
    }
    EXPECT_EQ(nBad, 0) << name;
    EXPECT_TRUE(area == hullArea) << name;
}

} // namespace

TEST(MXDelaunay, TheMeshIsTheDelaunayTriangulationAndDoesNotDependOnTheInputOrder)
{
    struct Case
    {
        const char* name;
        std::vector<Whole> points; // relative to the origin below
    };
    std::vector<Case> cases;
    std::mt19937_64 random(3);
    std::uniform_int_distribution<std::int64_t> coordinate(0, (1 << 20) - 1);
    {
        Case c{"random", {}};
        for (int i = 0; i < 300; ++i)
            c.points.push_back({coordinate(random), coordinate(random)});
        cases.push_back(c);
    }
    {
        // Points one unit apart, 2^20 wide.
        Case c{"close pairs", {}};
        for (int i = 0; i < 150; ++i) {
            const Whole p{coordinate(random), coordinate(random)};
            c.points.push_back(p);
            c.points.push_back(i % 2 ? Whole{p.x + 1, p.y} : Whole{p.x, p.y + 1});
        }
        cases.push_back(c);
    }
    {
        // Every cell's corners on one circle.
        Case c{"grid", {}};
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 20; ++j)
                c.points.push_back({i, j});
        cases.push_back(c);
    }
    {
        // 1105^2 is a sum of two squares in many ways: hundreds of whole points on one
        // circle, here with its centre. On the circle of radius 32045 (thousands of points)
        // the in-circle determinants reach beyond the digits of a double, so their signs
        // must be found exactly.
        for (const std::int64_t r : {1105, 32045}) {
            Case c{r == 1105 ? "circle and centre" : "wide circle", {}};
            if (r == 1105)
                c.points.push_back({0, 0});
            for (std::int64_t x = -r; x <= r; ++x) {
                const auto y = static_cast<std::int64_t>(std::llround(std::sqrt(double(r * r - x * x))));
                if (x * x + y * y == r * r) {
                    c.points.push_back({x, y});
                    if (y != 0)
                        c.points.push_back({x, -y});
                }
            }
            cases.push_back(c);
        }
    }
    {
        // A zigzag one unit off a line 800,000 long, and points on one line with one apex.
        Case thin{"nearly on one line", {}};
        Case line{"one line and an apex", {{1000, 900000}}};
        for (int k = 0; k < 400; ++k) {
            thin.points.push_back({2000 * k, 700 * k + (k % 3) - 1});
            line.points.push_back({2000 * k, 700 * k});
        }
        cases.push_back(thin);
        cases.push_back(line);
    }
    {
        // Every point twice (the vertex set would keep one of each).
        Case c{"repeated points", {}};
        for (int i = 0; i < 100; ++i)
            c.points.push_back({coordinate(random), coordinate(random)});
        const std::vector<Whole> once = c.points;
        c.points.insert(c.points.end(), once.rbegin(), once.rend());
        cases.push_back(c);
    }

    // Far from the origin, where differences of map coordinates lose digits in doubles.
    const std::int64_t nOrigin = std::int64_t(1) << 31;
    for (const Case& c : cases) {
        std::vector<CMXDelaunayVertex> vertices;
        for (const Whole& p : c.points)
            vertices.emplace_back(double(nOrigin + p.x), double(nOrigin + p.y), 0.0, 0.0);
        const auto triangulate = [&](const std::vector<const CMXDelaunayVertex*>& points) {
            const std::vector<std::uint32_t> corners = CMXDelaunay::TriangleCorners(points);
            std::vector<WholeTriangle> triangles;
            for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
                WholeTriangle triangle;
                for (int k = 0; k < 3; ++k) {
                    const CMXDelaunayVertex& v = *points[corners[t + k]];
                    triangle[k] = {std::int64_t(v.x) - nOrigin, std::int64_t(v.y) - nOrigin};
                }
                triangles.push_back(triangle);
            }
            return Canonical(triangles);
        };
        std::vector<const CMXDelaunayVertex*> points;
        for (const CMXDelaunayVertex& v : vertices)
            points.push_back(&v);
        const std::vector<WholeTriangle> triangles = triangulate(points);
        ExpectDelaunayOf(triangles, c.points, c.name);

        // The same points in another order: where the triangulation is not unique (points
        // on one circle), the same choice all the same.
        std::shuffle(points.begin(), points.end(), random);
        EXPECT_TRUE(triangulate(points) == triangles) << c.name;

        // The triangle set holds the same triangles.
        CMXDelaunayVertexSet set(vertices.begin(), vertices.end());
        CMXDelaunayTriangleSet built;
        CMXDelaunay::BuildTriangles(set, built);
        std::vector<WholeTriangle> fromSet;
        for (const CMXDelaunayTriangle& t : built) {
            WholeTriangle triangle;
            for (int k = 0; k < 3; ++k)
                triangle[k] = {std::int64_t(t.GetVertex(k)->x) - nOrigin, std::int64_t(t.GetVertex(k)->y) - nOrigin};
            if (Cross(triangle[0], triangle[1], triangle[2]) < 0)
                std::swap(triangle[1], triangle[2]);
            fromSet.push_back(triangle);
        }
        EXPECT_TRUE(Canonical(fromSet) == triangles) << c.name;
    }
}

// A long triangulation tells how far it is, and stops, making nothing, when told to.
TEST(MXDelaunay, TheMeshReportsItsProgressAndStopsWhenAsked)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(0.0, 1.0);
    std::vector<CMXDelaunayVertex> vertices;
    for (int i = 0; i < 50000; ++i)
        vertices.emplace_back(coordinate(random), coordinate(random), 0.0, 0.0);
    std::vector<const CMXDelaunayVertex*> points;
    for (const CMXDelaunayVertex& v : vertices)
        points.push_back(&v);

    std::vector<std::size_t> reports;
    const std::vector<std::uint32_t> corners =
        CMXDelaunay::TriangleCorners(points, [&](std::size_t nDone, std::size_t nTotal) {
            EXPECT_EQ(nTotal, points.size());
            EXPECT_TRUE(reports.empty() || nDone > reports.back());
            reports.push_back(nDone);
            return true;
        });
    EXPECT_GE(reports.size(), 2u);
    EXPECT_TRUE(corners == CMXDelaunay::TriangleCorners(points)) << "watching changes nothing";

    int nCalls = 0;
    EXPECT_TRUE(CMXDelaunay::TriangleCorners(points, [&](std::size_t, std::size_t) { return ++nCalls < 2; }).empty());
    EXPECT_EQ(nCalls, 2);
}

TEST(MXDelaunay, PointsBeyondTheDoubleRangeOfTheTestsAreLeftOut)
{
    // A square with its centre, and points a table file could hold: not a number, infinite,
    // or so large that the in-circle products overflow.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<CMXDelaunayVertex> vertices = {
        {0, 0, 0, 0},  {10, 0, 0, 0}, {nan, 5, 0, 0},  {10, 10, 0, 0},   {5, inf, 0, 0},
        {0, 10, 0, 0}, {5, 5, 0, 0},  {-inf, 0, 0, 0}, {1e200, 3, 0, 0}, {2, -1e300, 0, 0},
    };
    std::vector<const CMXDelaunayVertex*> points;
    for (const CMXDelaunayVertex& v : vertices)
        points.push_back(&v);
    const std::vector<std::uint32_t> corners = CMXDelaunay::TriangleCorners(points);
    ASSERT_EQ(corners.size(), 4u * 3);
    for (const std::uint32_t nCorner : corners)
        EXPECT_TRUE(nCorner == 0 || nCorner == 1 || nCorner == 3 || nCorner == 5 || nCorner == 6) << nCorner;
}

// Targets on one line, not finite, or spread beyond what doubles hold: the triangles that
// cannot be fitted are named, and building the look-up grids and mapping points stays
// within the grid (no coordinate becomes a cell number it does not fit).
TEST(MXDelaunay, TrianglesThatCannotBeFittedAreNamedAndMappingStaysDefined)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        std::vector<std::array<double, 4>> pairs;
        std::size_t nUnfitted;
    } cases[] = {
        {"fits", {{0, 0, 1, 1}, {10, 0, 11, 1}, {0, 10, 1, 11}, {10, 10, 12, 12}}, 0},
        {"targets on one line", {{0, 0, 0, 0}, {10, 0, 10, 10}, {0, 10, 20, 20}}, 1},
        {"one triangle of two folds", {{0, 0, 0, 0}, {10, 0, 10, 0}, {0, 10, 5, 0}, {10, 10, 10, 10}}, 1},
        {"infinite target", {{0, 0, 0, 0}, {10, 0, inf, 0}, {0, 10, 0, 10}}, 1},
        {"target not a number", {{0, 0, 0, 0}, {10, 0, 10, nan}, {0, 10, 0, 10}}, 1},
        // Fits whose numbers overflow: the corners span more than doubles hold.
        {"very uneven targets", {{0, 0, -1e308, -1e308}, {10, 0, 1e308, 0}, {0, 10, 0, 1e308}, {10, 10, 5, 5}}, 2},
        {"uneven but fitted", {{0, 0, -1e12, 0}, {10, 0, 1e-9, 0}, {0, 10, 0, 1e12}, {10, 10, 5, 5}}, 0},
    };
    for (const auto& c : cases) {
        CMXDelaunayVertexSet vertices;
        for (const auto& p : c.pairs)
            vertices.insert(CMXDelaunayVertex(p[0], p[1], p[2], p[3]));
        CMXDelaunay delaunay;
        delaunay.Triangulate(vertices);
        ASSERT_FALSE(delaunay.GetTriangles().empty()) << c.name;
        EXPECT_EQ(delaunay.GetUnfittedTriangles().size(), c.nUnfitted) << c.name;
        for (const CMXPoint2D& p :
             {CMXPoint2D(5, 5), CMXPoint2D(-1e300, 1e300), CMXPoint2D(nan, 0), CMXPoint2D(inf, 3)}) {
            delaunay.MapPoint(p);
            delaunay.MapPointInverse(p);
        }
    }
    CMXDelaunay delaunay;
    delaunay.Triangulate(CMXDelaunayVertexSet{{0, 0, 0, 0}, {10, 0, 10, 10}, {0, 10, 20, 20}});
    delaunay.Clear();
    EXPECT_TRUE(delaunay.GetUnfittedTriangles().empty());
}
