#include "GeoProcess/MXDelaunay.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <tuple>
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
