#include "GeoProcess/MXDelaunay.h"

#include "GeoProcess/BasicMath.h"
#include "GeoProcess/MXGeometry.h"
#include "Vector/MXVertex.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// The in-circle test accepts vertices on a circumcircle up to rounding: the squared
// radius is enlarged by a relative 1e-10, far above the rounding of the relative
// circle computation and small enough not to swallow near neighbours of the large
// circles that reach the helper triangle's corners.
constexpr double kRadiusEnlargement = 1.0 + 1e-10;
// The helper triangle stands a hundred extents away from the points. The farther its
// corners, the fewer hull triangles they cut off (a triangle with a helper corner is
// dropped at the end, so one that wins over a true hull triangle leaves a gap).
constexpr double kMarginFactor = 100.0;
constexpr double kSqrt3 = 1.7320507764816284;

struct Circle
{
    double dCentreX;
    double dCentreY;
    double dRadius;
    double dEnlargedSquaredRadius;
};

// Circumcircle of the first pairs, computed relative to the first corner so that map
// coordinates far from the origin keep their digits. Three points on one line have no
// circle and get an infinite radius: the next vertex always replaces such a triangle.
Circle CircumcircleOf(const CMXDelaunayVertex& a, const CMXDelaunayVertex& b, const CMXDelaunayVertex& c)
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

// Zero area: such a triangle maps nothing and has no affine fit.
bool IsDegenerate(const CMXDelaunayVertex& a, const CMXDelaunayVertex& b, const CMXDelaunayVertex& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0.0;
}

// A triangle of the sweep's working set: corners and circle only, the warping is made
// for the triangles that are kept.
struct SweepTriangle
{
    const CMXDelaunayVertex* corners[3];
    Circle circle;
};

SweepTriangle MakeSweepTriangle(const CMXDelaunayVertex* a, const CMXDelaunayVertex* b, const CMXDelaunayVertex* c)
{
    return {{a, b, c}, CircumcircleOf(*a, *b, *c)};
}

bool VertexLess(const CMXDelaunayVertex* a, const CMXDelaunayVertex* b)
{
    return *a < *b;
}

// An edge of the hole that a new vertex opens, with the corner of the removed triangle
// across it.
struct HoleEdge
{
    CMXDelaunayEdge edge;
    const CMXDelaunayVertex* pOpposite;
};

// Removes the edge when it is there (shared by two removed triangles), else adds it.
void RegisterEdge(const CMXDelaunayVertex* a, const CMXDelaunayVertex* b, const CMXDelaunayVertex* pOpposite,
                  std::vector<HoleEdge>& edges)
{
    const CMXDelaunayEdge edge(a, b);
    for (auto it = edges.begin(); it != edges.end(); ++it)
        if (it->edge.m_pLow == edge.m_pLow && it->edge.m_pHigh == edge.m_pHigh) {
            *it = edges.back();
            edges.pop_back();
            return;
        }
    edges.push_back({edge, pOpposite});
}

void RegisterTriangleEdges(const SweepTriangle& t, std::vector<HoleEdge>& edges)
{
    RegisterEdge(t.corners[0], t.corners[1], t.corners[2], edges);
    RegisterEdge(t.corners[1], t.corners[2], t.corners[0], edges);
    RegisterEdge(t.corners[2], t.corners[0], t.corners[1], edges);
}

double Orientation(const CMXDelaunayVertex& a, const CMXDelaunayVertex& b, const CMXDelaunayVertex& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool HasCorner(const SweepTriangle& t, const CMXDelaunayVertex* p)
{
    return t.corners[0] == p || t.corners[1] == p || t.corners[2] == p;
}

bool SharesEdge(const SweepTriangle& a, const SweepTriangle& b)
{
    return HasCorner(b, a.corners[0]) + HasCorner(b, a.corners[1]) + HasCorner(b, a.corners[2]) == 2;
}

// Inside or on the border.
bool HoldsPoint(const SweepTriangle& t, const CMXDelaunayVertex& v)
{
    const double o0 = Orientation(*t.corners[0], *t.corners[1], v);
    const double o1 = Orientation(*t.corners[1], *t.corners[2], v);
    const double o2 = Orientation(*t.corners[2], *t.corners[0], v);
    return (o0 >= 0 && o1 >= 0 && o2 >= 0) || (o0 <= 0 && o1 <= 0 && o2 <= 0);
}

void EdgesOfHole(const std::vector<SweepTriangle>& working, const std::vector<std::size_t>& hole,
                 std::vector<HoleEdge>& edges)
{
    edges.clear();
    for (std::size_t nIndex : hole)
        RegisterTriangleEdges(working[nIndex], edges);
}

std::vector<char>& CandidateMarks()
{
    thread_local std::vector<char> marks;
    return marks;
}

std::vector<std::size_t>& CandidateQueue()
{
    thread_local std::vector<std::size_t> queue;
    return queue;
}

// The triangles that the vertex v replaces. Of the candidates (those whose circle holds
// v) these are the ones connected to the triangle that holds v. Near-co-circular points
// make the rounded circle tests of neighbours disagree; a hole grown by connection, and
// widened across every edge that v does not see from inside, stays a star around v, so
// the new fan overlaps nothing. The hole goes to `hole`, its boundary to `edges`.
void SelectHole(const CMXDelaunayVertex& v, const std::vector<SweepTriangle>& working,
                const std::vector<std::size_t>& candidates, std::vector<std::size_t>& hole,
                std::vector<HoleEdge>& edges)
{
    hole.clear();
    const auto seed = std::find_if(candidates.begin(), candidates.end(),
                                   [&](std::size_t nIndex) { return HoldsPoint(working[nIndex], v); });
    if (seed == candidates.end()) {
        hole.assign(candidates.begin(), candidates.end());
        EdgesOfHole(working, hole, edges);
        return;
    }
    const auto inHole = [&hole](std::size_t nIndex) {
        return std::find(hole.begin(), hole.end(), nIndex) != hole.end();
    };
    // Grown over the candidates, marked by their place in the candidate list.
    std::vector<char>& taken = CandidateMarks();
    taken.assign(candidates.size(), 0);
    std::vector<std::size_t>& order = CandidateQueue();
    order.clear();
    order.push_back(static_cast<std::size_t>(seed - candidates.begin()));
    taken[order.back()] = 1;
    hole.push_back(*seed);
    for (std::size_t k = 0; k < order.size(); ++k)
        for (std::size_t j = 0; j < candidates.size(); ++j)
            if (!taken[j] && SharesEdge(working[candidates[order[k]]], working[candidates[j]])) {
                taken[j] = 1;
                order.push_back(j);
                hole.push_back(candidates[j]);
            }

    for (bool bWidened = true; bWidened;) {
        bWidened = false;
        EdgesOfHole(working, hole, edges);
        for (const HoleEdge& edge : edges) {
            const double dNew = Orientation(*edge.edge.m_pLow, *edge.edge.m_pHigh, v);
            const double dOld = Orientation(*edge.edge.m_pLow, *edge.edge.m_pHigh, *edge.pOpposite);
            if ((dNew > 0 && dOld > 0) || (dNew < 0 && dOld < 0))
                continue;
            for (std::size_t nIndex = 0; nIndex < working.size(); ++nIndex)
                if (!inHole(nIndex) && HasCorner(working[nIndex], edge.edge.m_pLow) &&
                    HasCorner(working[nIndex], edge.edge.m_pHigh)) {
                    hole.push_back(nIndex);
                    bWidened = true;
                    break;
                }
            if (bWidened)
                break;
        }
    }
}

// The sweep's working set. The fields the per-vertex scan reads sit in arrays of their
// own, so that the scan streams through little memory; every change is made to all of
// them alike, so the positions agree.
struct WorkingSet
{
    std::vector<SweepTriangle> triangles;
    std::vector<double> right; // circle centre x plus radius
    std::vector<double> centreX;
    std::vector<double> centreY;
    std::vector<double> enlargedSquaredRadius;

    void Add(const SweepTriangle& t)
    {
        triangles.push_back(t);
        right.push_back(t.circle.dCentreX + t.circle.dRadius);
        centreX.push_back(t.circle.dCentreX);
        centreY.push_back(t.circle.dCentreY);
        enlargedSquaredRadius.push_back(t.circle.dEnlargedSquaredRadius);
    }
    // Moves the last triangle into position i.
    void RemoveAt(std::size_t i)
    {
        triangles[i] = triangles.back();
        triangles.pop_back();
        right[i] = right.back();
        right.pop_back();
        centreX[i] = centreX.back();
        centreX.pop_back();
        centreY[i] = centreY.back();
        centreY.pop_back();
        enlargedSquaredRadius[i] = enlargedSquaredRadius.back();
        enlargedSquaredRadius.pop_back();
    }
};

// A finished triangle waiting to go into the result, with its place in the order of
// finishing: of triangles equal in triangle order the first finished is the one kept.
struct KeptTriangle
{
    const CMXDelaunayVertex* corners[3];
    double dCentreX;
    double dCentreY;
    std::size_t nOrder;
};

// Triangle order (circumcentre x, y, then the corners' positions in vertex order), then
// finishing order.
bool KeptLess(const KeptTriangle& a, const KeptTriangle& b)
{
    if (a.dCentreX != b.dCentreX)
        return a.dCentreX < b.dCentreX;
    if (a.dCentreY != b.dCentreY)
        return a.dCentreY < b.dCentreY;
    const auto sortedCorners = [](const KeptTriangle& t) {
        std::array<std::pair<double, double>, 3> corners;
        for (std::size_t i = 0; i < 3; ++i)
            corners[i] = {t.corners[i]->x, t.corners[i]->y};
        std::sort(corners.begin(), corners.end());
        return corners;
    };
    const auto cornersA = sortedCorners(a), cornersB = sortedCorners(b);
    if (cornersA != cornersB)
        return cornersA < cornersB;
    return a.nOrder < b.nOrder;
}

// ---- Completing the hull ----------------------------------------------------------------------------
//
// The helper triangle's corners stand at a finite distance, so along the hull a triangle
// with a helper corner can win over a true hull triangle, which is then dropped with it.
// The kept triangles are triangles of the points' own triangulation (their circles hold
// no point); what is missing are pockets between them and the convex hull. Each pocket is
// a polygon, and its triangles are those of the full triangulation inside it, so each is
// found as the triangle on a pocket edge whose circle holds no other pocket vertex.

using DirectedEdge = std::pair<const CMXDelaunayVertex*, const CMXDelaunayVertex*>;

struct DirectedEdgeHash
{
    std::size_t operator()(const DirectedEdge& e) const
    {
        const auto a = reinterpret_cast<std::uintptr_t>(e.first), b = reinterpret_cast<std::uintptr_t>(e.second);
        return std::hash<std::uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ (b + (a << 6) + (a >> 2)));
    }
};

using DirectedEdgeSet = std::unordered_set<DirectedEdge, DirectedEdgeHash>;

DirectedEdge Undirected(const CMXDelaunayVertex* a, const CMXDelaunayVertex* b)
{
    return VertexLess(b, a) ? DirectedEdge(b, a) : DirectedEdge(a, b);
}

// Positive when d lies inside the circle through a, b, c (counter-clockwise), computed
// relative to d so that map coordinates keep their digits.
double InCircle(const CMXDelaunayVertex& a, const CMXDelaunayVertex& b, const CMXDelaunayVertex& c,
                const CMXDelaunayVertex& d)
{
    const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    return ax * (by * c2 - b2 * cy) - ay * (bx * c2 - b2 * cx) + a2 * (bx * cy - by * cx);
}

// The convex hull counter-clockwise, with the points that lie on its edges; empty when
// all points lie on one line. The points come sorted in vertex order.
std::vector<const CMXDelaunayVertex*> ConvexHull(const CMXDelaunayVertexSet& vertices)
{
    std::vector<const CMXDelaunayVertex*> points;
    points.reserve(vertices.size());
    for (const CMXDelaunayVertex& v : vertices)
        points.push_back(&v);
    std::vector<const CMXDelaunayVertex*> hull;
    const auto chain = [&hull](auto first, auto last) {
        const std::size_t nBase = hull.size();
        for (auto it = first; it != last; ++it) {
            while (hull.size() >= nBase + 2 && Orientation(*hull[hull.size() - 2], *hull.back(), **it) < 0)
                hull.pop_back();
            hull.push_back(*it);
        }
        hull.pop_back(); // the last point starts the other chain
    };
    chain(points.begin(), points.end());
    const std::size_t nLower = hull.size();
    chain(points.rbegin(), points.rend());
    // On one line both chains run through every point.
    if (hull.size() == 2 * (points.size() - 1) && nLower == points.size() - 1) {
        bool bFlat = true;
        for (const CMXDelaunayVertex* p : points)
            if (Orientation(*points.front(), *points.back(), *p) != 0) {
                bFlat = false;
                break;
            }
        if (bFlat)
            hull.clear();
    }
    return hull;
}

// A pocket vertex c that makes the triangle p, q, c (left of p -> q) inside the polygon:
// no other vertex in or on the triangle, no polygon edge through its new sides.
bool IsEar(const std::vector<const CMXDelaunayVertex*>& polygon, std::size_t nApex)
{
    const CMXDelaunayVertex& p = *polygon[0];
    const CMXDelaunayVertex& q = *polygon[1];
    const CMXDelaunayVertex& c = *polygon[nApex];
    const auto crosses = [](const CMXDelaunayVertex& a, const CMXDelaunayVertex& b, const CMXDelaunayVertex& u,
                            const CMXDelaunayVertex& w) {
        const double o1 = Orientation(a, b, u), o2 = Orientation(a, b, w);
        const double o3 = Orientation(u, w, a), o4 = Orientation(u, w, b);
        return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
    };
    const std::size_t m = polygon.size();
    for (std::size_t i = 0; i < m; ++i) {
        const CMXDelaunayVertex* u = polygon[i];
        const CMXDelaunayVertex* w = polygon[(i + 1) % m];
        if (u != &p && u != &q && u != &c && Orientation(p, q, *u) >= 0 && Orientation(q, c, *u) >= 0 &&
            Orientation(c, p, *u) >= 0)
            return false;
        if (crosses(q, c, *u, *w) || crosses(c, p, *u, *w))
            return false;
    }
    return true;
}

// Triangulates a pocket given counter-clockwise; the triangles go to `out`.
void FillPocket(std::vector<const CMXDelaunayVertex*> polygon,
                std::vector<std::array<const CMXDelaunayVertex*, 3>>& out)
{
    std::vector<std::vector<const CMXDelaunayVertex*>> pending;
    pending.push_back(std::move(polygon));
    while (!pending.empty()) {
        std::vector<const CMXDelaunayVertex*> poly = std::move(pending.back());
        pending.pop_back();
        const std::size_t m = poly.size();
        if (m < 3)
            continue;
        std::size_t nBest = 0;
        // A base edge with nothing left of it (a straight run) passes to the next edge.
        for (std::size_t nTurn = 0; nTurn < m && nBest == 0; ++nTurn) {
            for (std::size_t j = 2; j < m; ++j) {
                if (Orientation(*poly[0], *poly[1], *poly[j]) <= 0 || !IsEar(poly, j))
                    continue;
                if (nBest == 0 || InCircle(*poly[0], *poly[1], *poly[nBest], *poly[j]) > 0)
                    nBest = j;
            }
            if (nBest == 0)
                std::rotate(poly.begin(), poly.begin() + 1, poly.end());
        }
        if (nBest == 0)
            continue; // nothing but a line is left
        out.push_back({poly[0], poly[1], poly[nBest]});
        if (nBest >= 3)
            pending.emplace_back(poly.begin() + 1, poly.begin() + static_cast<std::ptrdiff_t>(nBest) + 1);
        if (m - nBest + 1 >= 3) {
            std::vector<const CMXDelaunayVertex*> rest(poly.begin() + static_cast<std::ptrdiff_t>(nBest), poly.end());
            rest.push_back(poly[0]);
            pending.push_back(std::move(rest));
        }
    }
}

// The triangles that fill the pockets between the kept triangles and the hull. `seams`
// holds every edge of a dropped triangle between two points (a helper corner or no
// area), the only edges where the kept triangles can end.
std::vector<std::array<const CMXDelaunayVertex*, 3>> PocketTriangles(const CMXDelaunayVertexSet& vertices,
                                                                     const std::vector<KeptTriangle>& kept,
                                                                     const DirectedEdgeSet& seams)
{
    std::vector<std::array<const CMXDelaunayVertex*, 3>> result;
    const std::vector<const CMXDelaunayVertex*> hull = ConvexHull(vertices);
    if (hull.size() < 3)
        return result;
    // Hull edges with the inside on their left; a kept triangle's edge along the hull
    // takes its hull edge away, an edge where it meets a dropped triangle opens a pocket.
    DirectedEdgeSet pocketEdges;
    for (std::size_t i = 0; i < hull.size(); ++i)
        pocketEdges.insert({hull[i], hull[(i + 1) % hull.size()]});
    for (const KeptTriangle& t : kept) {
        const bool bCounterClockwise = Orientation(*t.corners[0], *t.corners[1], *t.corners[2]) > 0;
        for (int k = 0; k < 3; ++k) {
            const CMXDelaunayVertex* a = t.corners[k];
            const CMXDelaunayVertex* b = t.corners[(k + 1) % 3];
            if (!bCounterClockwise)
                std::swap(a, b);
            if (!seams.count(Undirected(a, b)))
                continue;
            if (!pocketEdges.erase({a, b}))
                pocketEdges.insert({b, a});
        }
    }
    if (pocketEdges.empty())
        return result;

    // Walk the pockets: at each vertex take the outgoing edge that turns farthest right, so
    // that pockets meeting at one vertex come out apart.
    std::unordered_multimap<const CMXDelaunayVertex*, const CMXDelaunayVertex*> outgoing;
    for (const DirectedEdge& e : pocketEdges)
        outgoing.emplace(e.first, e.second);
    std::vector<DirectedEdge> starts(pocketEdges.begin(), pocketEdges.end());
    std::sort(starts.begin(), starts.end(), [](const DirectedEdge& a, const DirectedEdge& b) {
        return *a.first < *b.first || (!(*b.first < *a.first) && *a.second < *b.second);
    });
    const auto takeEdge = [&outgoing](const CMXDelaunayVertex* a, const CMXDelaunayVertex* b) {
        auto [first, last] = outgoing.equal_range(a);
        for (auto it = first; it != last; ++it)
            if (it->second == b) {
                outgoing.erase(it);
                return true;
            }
        return false;
    };
    for (const DirectedEdge& start : starts) {
        if (!takeEdge(start.first, start.second))
            continue;
        std::vector<const CMXDelaunayVertex*> polygon{start.first};
        const CMXDelaunayVertex* previous = start.first;
        const CMXDelaunayVertex* current = start.second;
        while (current != start.first) {
            polygon.push_back(current);
            auto [first, last] = outgoing.equal_range(current);
            if (first == last)
                break; // an open chain cannot be filled
            // Clockwise angle from the way back to each way on; the smallest wins.
            const double dBack = std::atan2(previous->y - current->y, previous->x - current->x);
            auto chosen = last;
            double dChosen = 0.0;
            for (auto it = first; it != last; ++it) {
                double d = dBack - std::atan2(it->second->y - current->y, it->second->x - current->x);
                while (d <= 0.0)
                    d += 2.0 * M_PI;
                while (d > 2.0 * M_PI)
                    d -= 2.0 * M_PI;
                if (chosen == last || d < dChosen) {
                    chosen = it;
                    dChosen = d;
                }
            }
            previous = current;
            current = chosen->second;
            outgoing.erase(chosen);
        }
        if (current == start.first)
            FillPocket(std::move(polygon), result);
    }
    return result;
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
    double dMinX = vertices.begin()->x, dMaxX = vertices.rbegin()->x;
    double dMinY = vertices.begin()->y, dMaxY = dMinY;
    for (const CMXDelaunayVertex& v : vertices) {
        dMinY = std::min(dMinY, v.y);
        dMaxY = std::max(dMaxY, v.y);
    }
    double dx = dMaxX - dMinX, dy = dMaxY - dMinY;
    const double ddx = dx * kMarginFactor, ddy = dy * kMarginFactor;
    dMinX -= ddx;
    dMaxX += ddx;
    dx += 2 * ddx;
    dMinY -= ddy;
    dMaxY += ddy;
    dy += 2 * ddy;

    const CMXDelaunayVertex super[3] = {
        CMXDelaunayVertex(dMinX - dy * kSqrt3 / 3.0, dMinY, 0.0, 0.0),
        CMXDelaunayVertex(dMaxX + dy * kSqrt3 / 3.0, dMinY, 0.0, 0.0),
        CMXDelaunayVertex((dMinX + dMaxX) * 0.5, dMaxY + dx * kSqrt3 * 0.5, 0.0, 0.0),
    };
    std::vector<KeptTriangle> kept;
    kept.reserve(2 * vertices.size() + 1);
    DirectedEdgeSet seams;
    const auto isHelper = [&super](const CMXDelaunayVertex* corner) { return corner >= super && corner < super + 3; };
    const auto keep = [&](const SweepTriangle& t) {
        const bool bHelper = isHelper(t.corners[0]) || isHelper(t.corners[1]) || isHelper(t.corners[2]);
        if (!bHelper && !IsDegenerate(*t.corners[0], *t.corners[1], *t.corners[2])) {
            kept.push_back(
                {{t.corners[0], t.corners[1], t.corners[2]}, t.circle.dCentreX, t.circle.dCentreY, kept.size()});
            return;
        }
        for (int k = 0; k < 3; ++k) {
            const CMXDelaunayVertex* a = t.corners[k];
            const CMXDelaunayVertex* b = t.corners[(k + 1) % 3];
            if (!isHelper(a) && !isHelper(b))
                seams.insert(Undirected(a, b));
        }
    };

    WorkingSet working;
    working.Add(MakeSweepTriangle(&super[0], &super[1], &super[2]));
    std::vector<std::size_t> candidates, hole;
    std::vector<HoleEdge> boundary;
    for (const CMXDelaunayVertex& v : vertices) {
        candidates.clear();
        // One pass does both of the sweep's tests: a triangle whose circle lies wholly
        // left of v is finished; one whose circle holds v is a candidate for replacement.
        // Most triangles pass both tests, so blocks of them are checked together first.
        const double vx = v.x, vy = v.y;
        std::size_t i = 0;
        for (;;) {
            constexpr std::size_t kBlock = 8;
            while (i + kBlock <= working.right.size()) {
                const double* right = working.right.data() + i;
                const double* cx = working.centreX.data() + i;
                const double* cy = working.centreY.data() + i;
                const double* r2 = working.enlargedSquaredRadius.data() + i;
                bool bAny = false;
                for (std::size_t k = 0; k < kBlock; ++k)
                    bAny |= (vx > right[k]) | ((vx - cx[k]) * (vx - cx[k]) + (vy - cy[k]) * (vy - cy[k]) <= r2[k]);
                if (bAny)
                    break;
                i += kBlock;
            }
            if (i >= working.right.size())
                break;
            // One triangle at a time until the block holding a hit has been passed.
            const std::size_t nStop = std::min(working.right.size(), i + kBlock);
            while (i < nStop && i < working.right.size()) {
                if (vx > working.right[i]) {
                    keep(working.triangles[i]);
                    working.RemoveAt(i);
                    continue;
                }
                const double dx = vx - working.centreX[i], dy = vy - working.centreY[i];
                if (dx * dx + dy * dy <= working.enlargedSquaredRadius[i])
                    candidates.push_back(i);
                ++i;
            }
        }
        // The hole's edges come out of its selection.
        SelectHole(v, working.triangles, candidates, hole, boundary);
        std::sort(hole.rbegin(), hole.rend());
        for (std::size_t nIndex : hole)
            working.RemoveAt(nIndex);
        std::sort(boundary.begin(), boundary.end(),
                  [](const HoleEdge& a, const HoleEdge& b) { return a.edge < b.edge; });
        for (const HoleEdge& edge : boundary)
            working.Add(MakeSweepTriangle(edge.edge.m_pLow, edge.edge.m_pHigh, &v));
    }
    for (const SweepTriangle& t : working.triangles)
        keep(t);
    // Corners in vertex order, as the sweep makes them.
    for (std::array<const CMXDelaunayVertex*, 3> corners : PocketTriangles(vertices, kept, seams)) {
        std::sort(corners.begin(), corners.end(), VertexLess);
        const Circle circle = CircumcircleOf(*corners[0], *corners[1], *corners[2]);
        kept.push_back({{corners[0], corners[1], corners[2]}, circle.dCentreX, circle.dCentreY, kept.size()});
    }

    // Sorted first, so that each goes in at the end of the set without a search.
    std::sort(kept.begin(), kept.end(), KeptLess);
    for (const KeptTriangle& t : kept)
        triangles.emplace_hint(triangles.end(), t.corners[0], t.corners[1], t.corners[2]);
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
