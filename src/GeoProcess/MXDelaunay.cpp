#include "GeoProcess/MXDelaunay.h"

#include "GeoProcess/BasicMath.h"
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXVertex.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The in-circle test of a finished triangle accepts vertices on its circumcircle up to
// rounding: the squared radius is enlarged by a relative 1e-10, far above the rounding of
// the relative circle computation.
constexpr double kRadiusEnlargement = 1.0 + 1e-10;

struct Circle
{
    double dCentreX;
    double dCentreY;
    double dRadius;
    double dEnlargedSquaredRadius;
};

// Circumcircle of the first pairs, computed relative to the first corner so that map
// coordinates far from the origin keep their digits. Three points on one line have no
// circle and get an infinite radius.
template <class Point> Circle CircumcircleOf(const Point& a, const Point& b, const Point& c)
{
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2.0 * (bx * cy - by * cx);
    if (d == 0.0) {
        const double inf = std::numeric_limits<double>::infinity();
        return {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, inf, inf};
    }
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    const double r2 = ux * ux + uy * uy;
    return {a.x + ux, a.y + uy, std::sqrt(r2), r2 * kRadiusEnlargement};
}

bool VertexLess(const CMXDelaunayVertex* a, const CMXDelaunayVertex* b)
{
    return *a < *b;
}

template <class Point> double Orientation(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A triangle of the result with its circumcentre, waiting to be sorted into triangle
// order; corners by their place in vertex order, smallest first.
struct KeptTriangle
{
    double dCentreX;
    double dCentreY;
    std::uint32_t corners[3];
};

// Triangle order: circumcentre x, y, then the corners in vertex order.
bool KeptLess(const KeptTriangle& a, const KeptTriangle& b)
{
    if (a.dCentreX != b.dCentreX)
        return a.dCentreX < b.dCentreX;
    if (a.dCentreY != b.dCentreY)
        return a.dCentreY < b.dCentreY;
    return std::lexicographical_compare(a.corners, a.corners + 3, b.corners, b.corners + 3);
}

// Positive when d lies inside the circle through a, b, c (counter-clockwise), computed
// relative to d so that map coordinates keep their digits.
template <class Point> double InCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    return ax * (by * c2 - b2 * cy) - ay * (bx * c2 - b2 * cx) + a2 * (bx * cy - by * cx);
}

// ---- Construction: a hull swept outward, with edge flips ---------------------------------------------
//
// The points are added in the order of their distance from the circumcentre of a small
// seed triangle near the middle, so each one lies outside the triangulation made so far. It is
// joined to the hull edges it sees, and every edge across from it is flipped while the
// point on its other side lies inside its triangle's circle. Each triangle keeps its three
// corners counter-clockwise; "half-edges" (three per triangle, from one corner to the next)
// know their twin in the neighbouring triangle, so an edge is flipped in constant time. The
// hull is a ring of points, and a table by angle around the seed finds the part of it a
// new point faces.

class HullSweep
{
public:
    // The points in vertex order; the triangles name them by their place in it.
    explicit HullSweep(const std::vector<const CMXDelaunayVertex*>& points);

    // Three corners per triangle, counter-clockwise.
    const std::vector<std::uint32_t>& Triangles() const { return m_triangles; }

    // A point's first pair by its place in vertex order, from a packed copy (the sweep
    // itself works on a copy in its own order).
    struct Position
    {
        double x;
        double y;
    };
    const Position& Point(std::uint32_t i) const { return m_positions[i]; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t nAb, std::uint32_t nBc,
                              std::uint32_t nCa);
    void Link(std::uint32_t a, std::uint32_t b)
    {
        m_twins[a] = b;
        if (b != kNone)
            m_twins[b] = a;
    }
    void Legalize(std::uint32_t a);
    std::size_t AngleKey(const Position& p) const;
    void Insert(std::uint32_t i);

    std::vector<Position> m_positions;
    std::vector<std::uint32_t> m_triangles;
    std::vector<std::uint32_t> m_twins; // per half-edge, kNone on the hull
    // The hull ring, counter-clockwise: next and previous point, and the half-edge inside
    // the triangulation that runs along the hull from each point. A point taken off the
    // hull is its own next.
    std::vector<std::uint32_t> m_hullNext;
    std::vector<std::uint32_t> m_hullPrevious;
    std::vector<std::uint32_t> m_hullEdge;
    std::vector<std::uint32_t> m_angleTable;
    std::vector<std::uint32_t> m_flipStack;
    double m_dCentreX = 0.0;
    double m_dCentreY = 0.0;
};

HullSweep::HullSweep(const std::vector<const CMXDelaunayVertex*>& points)
{
    const std::uint32_t n = static_cast<std::uint32_t>(points.size());
    if (n < 3)
        return;
    m_positions.reserve(n);
    for (const CMXDelaunayVertex* p : points)
        m_positions.push_back({p->x, p->y});
    double dMinX = points.front()->x, dMaxX = points.back()->x;
    double dMinY = points.front()->y, dMaxY = dMinY;
    for (const CMXDelaunayVertex* p : points) {
        dMinY = std::min(dMinY, p->y);
        dMaxY = std::max(dMaxY, p->y);
    }
    const double dMiddleX = (dMinX + dMaxX) / 2, dMiddleY = (dMinY + dMaxY) / 2;
    const auto squaredDistance = [](const Position& a, double x, double y) {
        return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
    };
    // The seed: the point nearest the middle, its nearest neighbour, and the third point
    // that makes the smallest circle with them.
    std::uint32_t i0 = 0, i1 = kNone, i2 = kNone;
    double dBest = DBL_MAX;
    for (std::uint32_t i = 0; i < n; ++i)
        if (const double d = squaredDistance(Point(i), dMiddleX, dMiddleY); d < dBest) {
            dBest = d;
            i0 = i;
        }
    dBest = DBL_MAX;
    for (std::uint32_t i = 0; i < n; ++i)
        if (const double d = squaredDistance(Point(i), Point(i0).x, Point(i0).y); i != i0 && d < dBest) {
            dBest = d;
            i1 = i;
        }
    dBest = DBL_MAX;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (i == i0 || i == i1)
            continue;
        const Circle circle = CircumcircleOf(Point(i0), Point(i1), Point(i));
        if (std::isfinite(circle.dRadius) && circle.dRadius < dBest) {
            dBest = circle.dRadius;
            i2 = i;
        }
    }
    if (i2 == kNone)
        return; // all points on one line
    if (Orientation(Point(i0), Point(i1), Point(i2)) < 0)
        std::swap(i1, i2);
    const Circle seed = CircumcircleOf(Point(i0), Point(i1), Point(i2));
    m_dCentreX = seed.dCentreX;
    m_dCentreY = seed.dCentreY;

    std::vector<std::pair<double, std::uint32_t>> order(n);
    for (std::uint32_t i = 0; i < n; ++i)
        order[i] = {squaredDistance(Point(i), m_dCentreX, m_dCentreY), i};
    std::sort(order.begin(), order.end());
    // The sweep numbers the points in the order it takes them, so that the points it works
    // on at one time lie together in memory; the triangles get the callers' numbers back.
    std::vector<std::uint32_t> original(n), rank(n);
    std::vector<Position> byDistance(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        original[k] = order[k].second;
        rank[order[k].second] = k;
        byDistance[k] = m_positions[order[k].second];
    }
    m_positions.swap(byDistance);
    i0 = rank[i0];
    i1 = rank[i1];
    i2 = rank[i2];

    const std::size_t nTriangles = 2 * static_cast<std::size_t>(n);
    m_triangles.reserve(3 * nTriangles);
    m_twins.reserve(3 * nTriangles);
    m_hullNext.assign(n, kNone);
    m_hullPrevious.assign(n, kNone);
    m_hullEdge.assign(n, kNone);
    m_angleTable.assign(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n)))), kNone);

    m_hullNext[i0] = m_hullPrevious[i2] = i1;
    m_hullNext[i1] = m_hullPrevious[i0] = i2;
    m_hullNext[i2] = m_hullPrevious[i1] = i0;
    m_hullEdge[i0] = 0;
    m_hullEdge[i1] = 1;
    m_hullEdge[i2] = 2;
    for (std::uint32_t i : {i0, i1, i2})
        m_angleTable[AngleKey(Point(i))] = i;
    AddTriangle(i0, i1, i2, kNone, kNone, kNone);

    for (std::uint32_t i = 0; i < n; ++i)
        if (i != i0 && i != i1 && i != i2)
            Insert(i);
    for (std::uint32_t& nCorner : m_triangles)
        nCorner = original[nCorner];
    m_positions.swap(byDistance);
}

std::uint32_t HullSweep::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t nAb,
                                     std::uint32_t nBc, std::uint32_t nCa)
{
    const std::uint32_t t = static_cast<std::uint32_t>(m_triangles.size());
    m_triangles.insert(m_triangles.end(), {a, b, c});
    m_twins.insert(m_twins.end(), {kNone, kNone, kNone});
    Link(t, nAb);
    Link(t + 1, nBc);
    Link(t + 2, nCa);
    return t;
}

// Pseudo-angle of the direction from the seed's centre, cut into as many steps as the table has.
std::size_t HullSweep::AngleKey(const Position& p) const
{
    const double dx = p.x - m_dCentreX, dy = p.y - m_dCentreY;
    const double dSum = std::fabs(dx) + std::fabs(dy);
    const double dRatio = dSum > 0.0 ? dx / dSum : 0.0;
    const double dAngle = (dy > 0.0 ? 3.0 - dRatio : 1.0 + dRatio) / 4.0; // 0 .. 1
    const std::size_t nSize = m_angleTable.size();
    return static_cast<std::size_t>(std::floor(dAngle * static_cast<double>(nSize))) % nSize;
}

void HullSweep::Insert(std::uint32_t i)
{
    const Position& p = Point(i);
    // A hull point near p's direction, then the first hull edge that p sees (p right of it).
    std::uint32_t nStart = kNone;
    const std::size_t nKey = AngleKey(p), nSize = m_angleTable.size();
    for (std::size_t j = 0; j < nSize; ++j) {
        nStart = m_angleTable[(nKey + j) % nSize];
        if (nStart != kNone && m_hullNext[nStart] != nStart)
            break;
    }
    nStart = m_hullPrevious[nStart];
    std::uint32_t e = nStart;
    while (Orientation(Point(e), Point(m_hullNext[e]), p) >= 0) {
        e = m_hullNext[e];
        if (e == nStart)
            return; // inside the hull: only rounding puts a point there
    }

    std::uint32_t t = AddTriangle(e, i, m_hullNext[e], kNone, kNone, m_hullEdge[e]);
    m_hullEdge[e] = t;
    m_hullEdge[i] = t + 1;
    Legalize(t + 2);
    // On along the hull while p sees the next edge too,
    std::uint32_t nLast = m_hullNext[e];
    for (std::uint32_t q = m_hullNext[nLast]; Orientation(Point(nLast), Point(q), p) < 0; q = m_hullNext[nLast]) {
        t = AddTriangle(nLast, i, q, m_hullEdge[i], kNone, m_hullEdge[nLast]);
        m_hullEdge[i] = t + 1;
        Legalize(t + 2);
        m_hullNext[nLast] = nLast;
        nLast = q;
    }
    // and back, when the first edge seen was the first one tried.
    if (e == nStart) {
        for (std::uint32_t q = m_hullPrevious[e]; Orientation(Point(q), Point(e), p) < 0; q = m_hullPrevious[e]) {
            t = AddTriangle(q, i, e, kNone, m_hullEdge[e], m_hullEdge[q]);
            m_hullEdge[q] = t;
            Legalize(t + 2);
            m_hullNext[e] = e;
            e = q;
        }
    }
    m_hullPrevious[i] = e;
    m_hullNext[e] = i;
    m_hullPrevious[nLast] = i;
    m_hullNext[i] = nLast;
    m_angleTable[AngleKey(p)] = i;
    m_angleTable[AngleKey(Point(e))] = e;
}

// Flips the half-edge a, and the edges that come across from the new point after a flip,
// while the point beyond lies inside the circle. The new point is the corner across from
// every edge looked at, so each flip adds an edge at it and the flips come to an end.
void HullSweep::Legalize(std::uint32_t a)
{
    m_flipStack.clear();
    for (;;) {
        const std::uint32_t b = m_twins[a];
        if (b != kNone) {
            const std::uint32_t a0 = a - a % 3, b0 = b - b % 3;
            const std::uint32_t al = a0 + (a + 1) % 3, ar = a0 + (a + 2) % 3;
            const std::uint32_t bl = b0 + (b + 2) % 3, br = b0 + (b + 1) % 3;
            const std::uint32_t p0 = m_triangles[ar], pr = m_triangles[a], pl = m_triangles[al];
            const std::uint32_t p1 = m_triangles[bl];
            if (InCircle(Point(pr), Point(pl), Point(p0), Point(p1)) > 0) {
                // Triangles (pr, pl, p0) and (pl, pr, p1) become (p1, pl, p0) and (p0, pr, p1).
                m_triangles[a] = p1;
                m_triangles[b] = p0;
                const std::uint32_t nOuterB = m_twins[bl], nOuterA = m_twins[ar];
                // A hull edge that moves to another half-edge takes the hull's reference along.
                if (nOuterB == kNone)
                    m_hullEdge[p1] = a;
                if (nOuterA == kNone)
                    m_hullEdge[p0] = b;
                Link(a, nOuterB);
                Link(b, nOuterA);
                Link(ar, bl);
                m_flipStack.push_back(br);
                continue; // a itself is the next edge across from p0
            }
        }
        if (m_flipStack.empty())
            break;
        a = m_flipStack.back();
        m_flipStack.pop_back();
    }
}

} // namespace

// ---- Vertex, edge, triangle -------------------------------------------------------------------------

void CMXDelaunayVertex::Init(double dX, double dY)
{
    x = dX;
    y = dY;
    x2 = 0.0;
    y2 = 0.0;
}

CMXDelaunayEdge::CMXDelaunayEdge(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB)
    : m_pLow(VertexLess(pB, pA) ? pB : pA), m_pHigh(VertexLess(pB, pA) ? pA : pB)
{}

bool CMXDelaunayEdge::operator<(const CMXDelaunayEdge& other) const
{
    if (m_pLow == other.m_pLow)
        return VertexLess(m_pHigh, other.m_pHigh);
    return VertexLess(m_pLow, other.m_pLow);
}

CMXDelaunayTriangle::CMXDelaunayTriangle(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB,
                                         const CMXDelaunayVertex* pC)
    : m_pCorners{pA, pB, pC}
{
    const Circle circle = CircumcircleOf(*pA, *pB, *pC);
    m_dCentreX = circle.dCentreX;
    m_dCentreY = circle.dCentreY;
    m_dRadius = circle.dRadius;
    m_dEnlargedSquaredRadius = circle.dEnlargedSquaredRadius;
    SetControlPoints();
}

CMXDelaunayTriangle::CMXDelaunayTriangle(const CMXDelaunayVertex* pCorners)
    : CMXDelaunayTriangle(pCorners, pCorners + 1, pCorners + 2)
{}

void CMXDelaunayTriangle::SetControlPoints()
{
    m_arrSource.clear();
    m_arrTarget.clear();
    m_arrSource.reserve(3);
    m_arrTarget.reserve(3);
    for (const CMXDelaunayVertex* corner : m_pCorners) {
        m_arrSource.emplace_back(corner->x, corner->y);
        m_arrTarget.emplace_back(corner->x2, corner->y2);
    }
}

bool CMXDelaunayTriangle::operator<(const CMXDelaunayTriangle& other) const
{
    if (m_dCentreX != other.m_dCentreX)
        return m_dCentreX < other.m_dCentreX;
    if (m_dCentreY != other.m_dCentreY)
        return m_dCentreY < other.m_dCentreY;
    // The corners by their own copies of the first pairs, in vertex order: the vertex set
    // need not outlive the triangulation.
    const auto sortedCorners = [](const std::vector<CMXPoint2D>& points) {
        std::array<std::pair<double, double>, 3> corners;
        for (std::size_t i = 0; i < 3; ++i)
            corners[i] = {points[i].x, points[i].y};
        std::sort(corners.begin(), corners.end());
        return corners;
    };
    return sortedCorners(m_arrSource) < sortedCorners(other.m_arrSource);
}

bool CMXDelaunayTriangle::Contains(double dX, double dY, int nSet) const
{
    const std::vector<CMXPoint2D>& points = nSet == 0 ? m_arrSource : m_arrTarget;
    const CMXVertex p(dX, dY, 0.0);
    return MXBasicPointInTriangle(p, CMXVertex(points[0].x, points[0].y, 0.0), CMXVertex(points[1].x, points[1].y, 0.0),
                                  CMXVertex(points[2].x, points[2].y, 0.0));
}

double CMXDelaunayTriangle::DistanceTo(double dX, double dY, int nSet) const
{
    const std::vector<CMXPoint2D>& points = nSet == 0 ? m_arrSource : m_arrTarget;
    double dBest = DBL_MAX;
    for (int i = 0; i < 3; ++i) {
        const CMXPoint2D& a = points[i];
        const CMXPoint2D& b = points[(i + 1) % 3];
        dBest = std::min(dBest, MXDistancePointToSegment(dX, dY, a.x, a.y, b.x, b.y));
    }
    return dBest;
}

bool CMXDelaunayTriangle::IsInCircumcircle(const CMXDelaunayVertex& vertex) const
{
    const double dx = vertex.x - m_dCentreX, dy = vertex.y - m_dCentreY;
    return dx * dx + dy * dy <= m_dEnlargedSquaredRadius;
}

// ---- Construction -----------------------------------------------------------------------------------

void CMXDelaunay::BuildTriangles(const CMXDelaunayVertexSet& vertices, CMXDelaunayTriangleSet& triangles)
{
    if (vertices.size() < 3)
        return;
    std::vector<const CMXDelaunayVertex*> points;
    points.reserve(vertices.size());
    for (const CMXDelaunayVertex& v : vertices)
        points.push_back(&v);
    const HullSweep sweep(points);
    const std::vector<std::uint32_t>& corners = sweep.Triangles();

    std::vector<KeptTriangle> kept;
    kept.reserve(corners.size() / 3);
    for (std::size_t t = 0; t < corners.size(); t += 3) {
        // Corners in vertex order, the circle computed from them as the triangle will.
        KeptTriangle k{0.0, 0.0, {corners[t], corners[t + 1], corners[t + 2]}};
        std::sort(k.corners, k.corners + 3);
        const auto& a = sweep.Point(k.corners[0]);
        const auto& b = sweep.Point(k.corners[1]);
        const auto& c = sweep.Point(k.corners[2]);
        if (Orientation(a, b, c) == 0.0)
            continue; // no area
        const Circle circle = CircumcircleOf(a, b, c);
        k.dCentreX = circle.dCentreX;
        k.dCentreY = circle.dCentreY;
        kept.push_back(k);
    }

    // Sorted first, so that each goes in at the end of the set without a search.
    std::sort(kept.begin(), kept.end(), KeptLess);
    for (const KeptTriangle& t : kept)
        triangles.emplace_hint(triangles.end(), points[t.corners[0]], points[t.corners[1]], points[t.corners[2]]);
}

std::vector<std::uint32_t> CMXDelaunay::TriangleCorners(const std::vector<const CMXDelaunayVertex*>& points)
{
    if (points.size() < 3)
        return {};
    const HullSweep sweep(points);
    return sweep.Triangles();
}

void CMXDelaunay::CollectEdges(const CMXDelaunayTriangleSet& triangles, CMXDelaunayEdgeSet& edges)
{
    for (const CMXDelaunayTriangle& t : triangles) {
        AddEdge(t.GetVertex(1), t.GetVertex(0), edges);
        AddEdge(t.GetVertex(2), t.GetVertex(1), edges);
        AddEdge(t.GetVertex(0), t.GetVertex(2), edges);
    }
}

void CMXDelaunay::AddEdge(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB, CMXDelaunayEdgeSet& edges)
{
    edges.insert(CMXDelaunayEdge(pA, pB));
}

// ---- The mapping ------------------------------------------------------------------------------------

CMXDelaunay::CMXDelaunay() = default;

CMXDelaunay::~CMXDelaunay() = default;

void CMXDelaunay::Triangulate(const CMXDelaunayVertexSet& vertices)
{
    CMXDelaunayTriangleSet all;
    BuildTriangles(vertices, all);
    for (CMXDelaunayTriangle& existing : m_triangles)
        all.insert(std::move(existing));
    m_triangles.clear();
    m_triangles.reserve(all.size());
    while (!all.empty())
        m_triangles.push_back(std::move(all.extract(all.begin()).value()));
    for (CMXDelaunayTriangle& triangle : m_triangles)
        triangle.Fit();
    BuildGrid(0, m_forwardGrid);
    BuildGrid(1, m_inverseGrid);
}

void CMXDelaunay::Clear()
{
    m_triangles.clear();
    m_forwardGrid = TriangleGrid();
    m_inverseGrid = TriangleGrid();
}

CMXPoint2D CMXDelaunay::MapPoint(const CMXPoint2D& p) const
{
    const CMXDelaunayTriangle* triangle = FindTriangle(m_forwardGrid, 0, p.x, p.y);
    return triangle ? triangle->MapForward(p) : p;
}

CMXPoint2D CMXDelaunay::MapPointInverse(const CMXPoint2D& p) const
{
    const CMXDelaunayTriangle* triangle = FindTriangle(m_inverseGrid, 1, p.x, p.y);
    return triangle ? triangle->MapInverse(p) : p;
}

void CMXDelaunay::BuildGrid(int nSet, TriangleGrid& grid) const
{
    grid = TriangleGrid();
    if (m_triangles.empty())
        return;
    const auto pointsOf = [nSet](const CMXDelaunayTriangle& t) -> const std::vector<CMXPoint2D>& {
        return nSet == 0 ? t.m_arrSource : t.m_arrTarget;
    };
    grid.dMinX = grid.dMinY = DBL_MAX;
    grid.dMaxX = grid.dMaxY = -DBL_MAX;
    for (const CMXDelaunayTriangle& t : m_triangles)
        for (const CMXPoint2D& p : pointsOf(t)) {
            grid.dMinX = std::min(grid.dMinX, p.x);
            grid.dMinY = std::min(grid.dMinY, p.y);
            grid.dMaxX = std::max(grid.dMaxX, p.x);
            grid.dMaxY = std::max(grid.dMaxY, p.y);
        }
    // About one cell per triangle.
    const double dWidth = grid.dMaxX - grid.dMinX, dHeight = grid.dMaxY - grid.dMinY;
    const double dCount = static_cast<double>(m_triangles.size());
    double dCell = std::sqrt(dWidth * dHeight / dCount);
    if (!(dCell > 0.0) || !std::isfinite(dCell))
        dCell = std::max(dWidth, dHeight) / dCount;
    if (!(dCell > 0.0) || !std::isfinite(dCell))
        dCell = 1.0;
    const double dMaxCells = 4.0 * dCount + 16.0;
    grid.dCell = dCell;
    grid.nColumns = static_cast<int>(std::min(dMaxCells, std::floor(dWidth / dCell) + 1.0));
    grid.nRows = static_cast<int>(std::min(dMaxCells, std::floor(dHeight / dCell) + 1.0));
    if (static_cast<double>(grid.nColumns) * grid.nRows > dMaxCells) {
        // A long thin spread: widen the cells until the grid has a sensible size.
        grid.dCell = std::max(dWidth, dHeight) / std::sqrt(dMaxCells);
        grid.nColumns = static_cast<int>(std::floor(dWidth / grid.dCell)) + 1;
        grid.nRows = static_cast<int>(std::floor(dHeight / grid.dCell)) + 1;
    }

    const auto cellRange = [&grid](double dLow, double dHigh, double dOrigin, int nCount, int& nFirst, int& nLast) {
        nFirst = std::clamp(static_cast<int>(std::floor((dLow - dOrigin) / grid.dCell)), 0, nCount - 1);
        nLast = std::clamp(static_cast<int>(std::floor((dHigh - dOrigin) / grid.dCell)), 0, nCount - 1);
    };
    const std::size_t nCells = static_cast<std::size_t>(grid.nColumns) * grid.nRows;
    std::vector<std::uint32_t> counts(nCells + 1, 0);
    // Two passes over the boxes: count, then place.
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (std::uint32_t id = 0; id < m_triangles.size(); ++id) {
            const std::vector<CMXPoint2D>& points = pointsOf(m_triangles[id]);
            const double dLowX = std::min({points[0].x, points[1].x, points[2].x});
            const double dHighX = std::max({points[0].x, points[1].x, points[2].x});
            const double dLowY = std::min({points[0].y, points[1].y, points[2].y});
            const double dHighY = std::max({points[0].y, points[1].y, points[2].y});
            int nColumn0, nColumn1, nRow0, nRow1;
            cellRange(dLowX, dHighX, grid.dMinX, grid.nColumns, nColumn0, nColumn1);
            cellRange(dLowY, dHighY, grid.dMinY, grid.nRows, nRow0, nRow1);
            for (int r = nRow0; r <= nRow1; ++r)
                for (int c = nColumn0; c <= nColumn1; ++c) {
                    const std::size_t nCell = static_cast<std::size_t>(r) * grid.nColumns + c;
                    if (nPass == 0)
                        ++counts[nCell + 1];
                    else
                        grid.triangleIds[counts[nCell]++] = id;
                }
        }
        if (nPass == 0) {
            for (std::size_t i = 1; i <= nCells; ++i)
                counts[i] += counts[i - 1];
            grid.cellStart = counts;
            grid.triangleIds.resize(counts[nCells]);
        }
    }
}

const CMXDelaunayTriangle* CMXDelaunay::FindTriangle(const TriangleGrid& grid, int nSet, double dX, double dY) const
{
    if (m_triangles.empty())
        return nullptr;
    const auto cellOf = [&grid](double dValue, double dOrigin, int nCount) {
        const double dIndex = std::floor((dValue - dOrigin) / grid.dCell);
        return static_cast<int>(std::clamp(dIndex, 0.0, static_cast<double>(nCount - 1)));
    };
    const auto visitCell = [&grid](int c, int r, auto&& visit) {
        const std::size_t nCell = static_cast<std::size_t>(r) * grid.nColumns + c;
        for (std::uint32_t k = grid.cellStart[nCell]; k < grid.cellStart[nCell + 1]; ++k)
            visit(grid.triangleIds[k]);
    };
    const int nColumn = cellOf(dX, grid.dMinX, grid.nColumns);
    const int nRow = cellOf(dY, grid.dMinY, grid.nRows);

    // Triangle order is storage order, so the smallest id holding the point is the first.
    const bool bInside = dX >= grid.dMinX && dX <= grid.dMaxX && dY >= grid.dMinY && dY <= grid.dMaxY;
    if (bInside) {
        std::uint32_t nFirst = UINT32_MAX;
        visitCell(nColumn, nRow, [&](std::uint32_t id) {
            if (id < nFirst && m_triangles[id].Contains(dX, dY, nSet))
                nFirst = id;
        });
        if (nFirst != UINT32_MAX)
            return &m_triangles[nFirst];
    }

    // Nearest triangle, searched ring by ring around the cell of p', the point moved
    // onto the grid's box. A triangle not yet seen after ring k lies at least k cells
    // from p', and from p at least the root of |p - p'|^2 plus that squared (p' is the
    // nearest point of the box), so the search ends once the best is nearer.
    const double dOutX = dX - std::clamp(dX, grid.dMinX, grid.dMaxX);
    const double dOutY = dY - std::clamp(dY, grid.dMinY, grid.dMaxY);
    const double dOutside2 = dOutX * dOutX + dOutY * dOutY;
    double dBest = DBL_MAX;
    std::uint32_t nBest = UINT32_MAX;
    const auto consider = [&](std::uint32_t id) {
        const double d = m_triangles[id].DistanceTo(dX, dY, nSet);
        if (d < dBest || (d == dBest && id < nBest)) {
            dBest = d;
            nBest = id;
        }
    };
    const int nMaxRing = std::max(grid.nColumns, grid.nRows);
    for (int k = 0; k <= nMaxRing; ++k) {
        for (int r = nRow - k; r <= nRow + k; ++r) {
            if (r < 0 || r >= grid.nRows)
                continue;
            const bool bEdgeRow = r == nRow - k || r == nRow + k;
            for (int c = nColumn - k; c <= nColumn + k; c += (bEdgeRow || k == 0) ? 1 : 2 * k) {
                if (c >= 0 && c < grid.nColumns)
                    visitCell(c, r, consider);
            }
        }
        const double dReach = k * grid.dCell;
        if (nBest != UINT32_MAX && dBest * dBest < dOutside2 + dReach * dReach)
            break;
    }
    return nBest == UINT32_MAX ? nullptr : &m_triangles[nBest];
}
