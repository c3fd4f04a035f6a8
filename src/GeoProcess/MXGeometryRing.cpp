// Functions on whole vertex lists: point in ring, rings' areas, centroids and label
// points, the simple-list and convexity tests, crossings of two lists, segment offsets.
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXVertexList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {
// In radians: how far the angle an edge subtends may differ from 0 or from a half turn while the
// point still counts as on the edge's line.
constexpr double kOnEdgeAngle = 1e-5;
// In coordinate units, applied per axis. A horizontal or vertical edge has an extent of a single
// value on one axis, and without the allowance a rounding error there would reject the point.
constexpr double kEdgeEndTolerance = 1e-6;
constexpr double kMinimumTriangleWeight = 0.001;
constexpr double kMatchTolerance = 0.001;

const double kPi = 4.0 * std::atan(1.0);

// A null list or a negative count reads as 0, so callers can test the result or loop up to it
// before they touch m_arrVertex.
int Count(const CMXVertexList* list)
{
    return (list != nullptr && list->m_nCount > 0) ? list->m_nCount : 0;
}

bool SameXY(const CMXVertex& a, const CMXVertex& b)
{
    return a.x == b.x && a.y == b.y;
}

// Mean of the vertices in x, y and z, leaving out a last vertex that repeats the first
// (exactly) when there is more than one; (0, 0, 0) for none.
template <class Iterator> CMXVertex MeanOfDistinctVertices(Iterator first, Iterator last, int nCount)
{
    // Must come first: an empty range has no front to read and no element before last.
    if (nCount == 0)
        return {0.0, 0.0, 0.0};
    const CMXVertex& front = *first;
    const CMXVertex& back = *std::prev(last);
    // A closed ring would otherwise weigh its start twice. For (0,0), (2,0), (2,2), (0,2), (0,0)
    // four vertices are used and the mean is (1, 1); with the fifth it would be (0.8, 0.8).
    const int nUsed = (nCount > 1 && back == front) ? nCount - 1 : nCount;
    CMXVertex sum(0.0, 0.0, 0.0);
    int i = 0;
    for (Iterator it = first; i < nUsed; ++it, ++i)
        sum += *it;
    return sum * (1.0 / nUsed);
}

// The on-edge rule of the point-in-ring test: P lies on the edge's line (checked by the
// caller) and within the edge's extent on both axes, with an allowance at the ends.
bool WithinEdgeExtent(double p, double a, double b)
{
    return std::fabs(a - p) < kEdgeEndTolerance || std::fabs(b - p) < kEdgeEndTolerance ||
           (std::min(a, b) <= p && p <= std::max(a, b));
}

// The angle the edge a-b subtends at (x, y), signed, as the winding sum adds it up.
double SubtendedAngle(const CMXVertex& a, const CMXVertex& b, double x, double y)
{
    // Vectors from (x, y) to the two ends; atan2 of their cross and dot products gives an angle
    // from -pi to pi. Clockwise is positive here: seen from (0,0), the edge (1,0)-(0,1) gives
    // -pi/2. The callers look at magnitudes, so the direction itself is free, but it must be the
    // same for the whole sum.
    const double ax = a.x - x, ay = a.y - y;
    const double bx = b.x - x, by = b.y - y;
    return std::atan2(ay * bx - ax * by, ax * bx + ay * by);
}

bool OnEdge(double theta, const CMXVertex& a, const CMXVertex& b, double x, double y)
{
    // Near 0 both ends lie in the same direction from the point, near pi in opposite ones. A short
    // edge seen from far away also gives nearly 0, which is why the extent has to hold as well.
    const bool onLine = std::fabs(theta) < kOnEdgeAngle || std::fabs(std::fabs(theta) - kPi) < kOnEdgeAngle;
    return onLine && WithinEdgeExtent(x, a.x, b.x) && WithinEdgeExtent(y, a.y, b.y);
}

int SideOf(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c)
{
    // Gives 1 for c left of a-b (y up), -1 for right and 0 for collinear, with no tolerance: a =
    // (0,0), b = (2,0), c = (1,1) has cross 2 and gives 1.
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return (cross > 0.0) - (cross < 0.0);
}

// p is collinear with a-b: does it lie within the segment?
bool WithinCollinearSegment(const CMXVertex& a, const CMXVertex& b, const CMXVertex& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// z of the convexity rule for the corner at j between i and k.
double TurnAt(const CMXVertex& i, const CMXVertex& j, const CMXVertex& k)
{
    return (j.x - i.x) * (k.y - j.y) - (j.y - i.y) * (k.x - j.x);
}
} // namespace

bool MXSegmentsShareAPoint(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d)
{
    const int o1 = SideOf(a, b, c);
    const int o2 = SideOf(a, b, d);
    const int o3 = SideOf(c, d, a);
    const int o4 = SideOf(c, d, b);
    // A proper crossing: the ends of either segment lie strictly on opposite sides of the other.
    // End contacts and collinear overlaps put a 0 among the sides and are left to the tests below.
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && WithinCollinearSegment(a, b, c)) || (o2 == 0 && WithinCollinearSegment(a, b, d)) ||
           (o3 == 0 && WithinCollinearSegment(c, d, a)) || (o4 == 0 && WithinCollinearSegment(c, d, b));
}

short MXPointInRing(const CMXVertexList* ring, double x, double y)
{
    // Returns 1 inside, 0 on an edge, -1 outside or for fewer than two vertices. No edge is taken
    // from the last vertex back to the first, so the list must repeat its first vertex for the
    // winding sum to be whole.
    const int n = Count(ring);
    if (n < 2)
        return -1;
    double total = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const CMXVertex& a = ring->m_arrVertex[i];
        const CMXVertex& b = ring->m_arrVertex[i + 1];
        const double theta = SubtendedAngle(a, b, x, y);
        total += theta;
        // On an edge the angle flips between pi and -pi, so the sum could not decide; the edge
        // answer has to be given before it is used.
        if (OnEdge(theta, a, b, x, y))
            return 0;
    }
    // For a simple closed ring the sum is near 0 outside and near 2 pi in magnitude inside, and pi
    // splits the two. From the centre of a square the four edges add pi/2 each.
    return std::fabs(total) > kPi ? 1 : -1;
}

bool MXPointOnRingEdge(const CMXVertex& a, const CMXVertex& b, double x, double y)
{
    return OnEdge(SubtendedAngle(a, b, x, y), a, b, x, y);
}

short MXPointInRingV(const CMXVertexList* ring, const CMXVertex& p)
{
    return MXPointInRing(ring, p.x, p.y);
}

bool MXPointInRingEvenOdd(const CMXVertexList* ring, double x, double y)
{
    const int n = Count(ring);
    bool inside = false;
    // j starts at the last vertex, so the closing edge is tested even when the list does not
    // repeat its first vertex; a repeat adds a zero-length edge that the y test skips.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const CMXVertex& vi = ring->m_arrVertex[i];
        const CMXVertex& vj = ring->m_arrVertex[j];
        // The half-open range keeps a vertex level with the point from being counted twice where
        // the ring passes through, and it leaves out horizontal edges, so the division is never by
        // zero. Crossings right of x toggle the answer: halfway up a square from 0 to 2, x = 0 is
        // inside and x = 2 is not.
        if (((vi.y <= y && y < vj.y) || (vj.y <= y && y < vi.y)) &&
            vi.x + (vj.x - vi.x) * (y - vi.y) / (vj.y - vi.y) > x)
            inside = !inside;
    }
    return inside;
}

int MXSegmentInsideRing(const CMXVertexList* ring, const CMXVertex& a, const CMXVertex& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // The number of steps is the larger extent in whole units. From (0,0) to (3,1.5) it is 3, and
    // the truncated offsets below give the samples (0,0), (1,0), (2,1) and (3,1).
    const double count = std::max(std::fabs(std::trunc(dx)), std::fabs(std::trunc(dy)));
    // A segment that cannot be sampled at whole units (an unset vertex, for one) is not
    // shown to be inside.
    if (!std::isfinite(count) || count > INT_MAX)
        return -1;
    // Shorter than one unit on both axes: there is no step to divide by, and a alone decides. As
    // in the loop below, a point on the boundary passes.
    if (count == 0.0)
        return MXPointInRing(ring, a.x, a.y) == -1 ? -1 : 1;
    const double sx = dx / count;
    const double sy = dy / count;
    const int nSamples = static_cast<int>(count);
    for (int i = 0; i <= nSamples; ++i) {
        if (MXPointInRing(ring, a.x + std::trunc(i * sx), a.y + std::trunc(i * sy)) == -1)
            return -1;
    }
    return 1;
}

short MXVertexListInsideRing(const CMXVertexList* list, const CMXVertexList* ring)
{
    // A vertex on the ring's edge (0) fails too. Vertices are tested, not the segments between
    // them, and an empty list gives 1.
    for (int i = 0; i < Count(list); ++i) {
        if (MXPointInRingV(ring, list->m_arrVertex[i]) != 1)
            return 0;
    }
    return 1;
}

short MXAnyVertexInsideRing(const CMXVertexList* ring, const CMXVertexList& list)
{
    // The answer for an empty list. When no vertex is strictly inside, the code of the last one is
    // returned: codes 0 and -1 in that order give -1.
    short code = -1;
    for (int i = 0; i < Count(&list); ++i) {
        code = MXPointInRingV(ring, list.m_arrVertex[i]);
        if (code == 1)
            return 1;
    }
    return code;
}

CMXVertex MXInteriorPointOfRing(const CMXVertexList* ring)
{
    const int n = Count(ring);
    if (n < 3)
        return {0.0, 0.0, 0.0};
    const CMXVertex* v = ring->m_arrVertex;
    CMXMBR box;
    for (int i = 0; i < n; ++i)
        box.Extend(v[i]);
    const double cx = (box.m_vtMin.x + box.m_vtMax.x) / 2.0;
    const double cy = (box.m_vtMin.y + box.m_vtMax.y) / 2.0;
    // The fallback when no pair qualifies: the centre of the bounding box, which can lie outside a
    // concave ring.
    CMXVertex result(cx, cy, 0.0);
    // The larger side exceeds the distance from the box centre to a midpoint of two vertices, at
    // most half the diagonal, so the first qualifying pair replaces the fallback.
    double best = std::max(box.GetWidth(), box.GetHeight());
    // The last vertex is left out as the repeat of the first, and k starts two on because
    // neighbours span an edge. A closed square (n = 5) gives the pairs 0-2, 0-3 and 1-3.
    for (int j = 0; j + 2 < n - 1; ++j) {
        for (int k = j + 2; k <= n - 2; ++k) {
            if (MXSegmentInsideRing(ring, v[j], v[k]) != 1)
                continue;
            const double mx = (v[j].x + v[k].x) / 2.0;
            const double my = (v[j].y + v[k].y) / 2.0;
            // Boundary samples pass the segment test, so a pair running along an edge (the
            // closing edge, a hole's side) qualifies too; its midpoint is no label point.
            if (MXPointInRing(ring, mx, my) != 1)
                continue;
            // Whole units make midpoints close to the centre tie at 0, and the strict comparison
            // then keeps the first one found.
            const double dx = std::fabs(std::trunc(mx - cx));
            const double dy = std::fabs(std::trunc(my - cy));
            const double d = std::sqrt(dx * dx + dy * dy);
            if (best > d) {
                result = CMXVertex(mx, my, 0.0);
                best = d;
            }
        }
    }
    return result;
}

double MXRingArea(const CMXVertexList* ring)
{
    const int n = Count(ring);
    if (n == 0)
        return 0.0;
    const CMXVertex* v = ring->m_arrVertex;
    // The term from last vertex to first closes an open list; if the first vertex is repeated,
    // both products are equal and cancel. The corners (0,0), (2,0), (2,2), (0,2) give s1 = 8, s2 =
    // 0 and area 4.
    double s1 = v[n - 1].x * v[0].y;
    double s2 = v[0].x * v[n - 1].y;
    for (int i = 0; i + 1 < n; ++i) {
        s1 += v[i].x * v[i + 1].y;
        s2 += v[i + 1].x * v[i].y;
    }
    return std::fabs(s1 - s2) / 2.0;
}

double MXRingAreaTrapezoid(const CMXVertexList* ring)
{
    const int n = Count(ring);
    double sum = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const CMXVertex& a = ring->m_arrVertex[i];
        const CMXVertex& b = ring->m_arrVertex[i + 1];
        const double dx = b.x - a.x;
        // The area between the edge and y = 0, a triangle on a rectangle; edges going left
        // subtract. For (1,1), (3,1), (3,3), (1,3), (1,1) the terms are 2, 0, -6, 0, so the area
        // is 4. There is no closing term as in MXRingArea, so the list must repeat its first
        // vertex.
        const double t =
            a.y != b.y ? std::fabs(dx) * std::fabs(a.y - b.y) / 2.0 + std::fabs(dx) * std::min(a.y, b.y) : dx * a.y;
        sum += a.x > b.x ? -std::fabs(t) : std::fabs(t);
    }
    return std::fabs(sum);
}

CMXVertex MXRingCentroid(const CMXVertexList* ring)
{
    const int n = Count(ring);
    if (n == 0)
        return {0.0, 0.0, 0.0};
    const CMXVertex* v = ring->m_arrVertex;
    double sum = 0.0, cx = 0.0, cy = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        // Twice the signed area of the triangle from the origin to this edge, used to weigh that
        // triangle's centroid. Direction cancels out because the area changes sign with the sums.
        // For (0,0), (3,0), (0,3), (0,0), sum is 9, cx is 27 and k is 1/27, so x = 1.
        const double o = v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
        sum += o;
        cx += (v[i].x + v[i + 1].x) * o;
        cy += (v[i].y + v[i + 1].y) * o;
    }
    const double area = sum / 2.0;
    if (area != 0.0) {
        const double k = 1.0 / (6.0 * area);
        const CMXVertex centroid(cx * k, cy * k, v[0].z);
        // A tiny area can make k overflow; such a ring falls through to the mean.
        if (std::isfinite(centroid.x) && std::isfinite(centroid.y))
            return centroid;
    }
    // No area to weigh by: the vertices' mean.
    const CMXVertex mean = MeanOfDistinctVertices(v, v + n, n);
    return {mean.x, mean.y, v[0].z};
}

CMXVertex MXTriangleWeightedCentre(const std::list<CMXVertex>& vertices)
{
    // The sums are locals: the function may run on several threads at once.
    CMXVertex sum(0.0, 0.0, 0.0);
    double weight = 0.0;
    if (vertices.size() >= 3) {
        auto k0 = vertices.begin();
        auto k1 = std::next(k0);
        auto k2 = std::next(k1);
        // Three consecutive vertices slide along the list without wrapping: four vertices give the
        // triangles 0-1-2 and 1-2-3.
        for (; k2 != vertices.end(); ++k0, ++k1, ++k2) {
            const CMXVertex centre = (*k0 + *k1 + *k2) * (1.0 / 3.0);
            const double w = MXSignedCrossLength(*k0, *k1, *k2);
            sum += centre * w;
            weight += w;
        }
    }
    // A negative total gets the vertex mean as well, and so do lists shorter than three, whose
    // weight stays 0.
    if (weight > kMinimumTriangleWeight)
        return sum * (1.0 / weight);
    return MeanOfDistinctVertices(vertices.begin(), vertices.end(), static_cast<int>(vertices.size()));
}

short MXIsSimpleVertexList(const CMXVertexList* list)
{
    const int n = Count(list);
    if (n < 3)
        return 0;
    // A repeated vertex makes a zero-length segment, not a self-contact.
    std::vector<CMXVertex> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (v.empty() || !SameXY(v.back(), list->m_arrVertex[i]))
            v.push_back(list->m_arrVertex[i]);
    }
    const int nSegments = static_cast<int>(v.size()) - 1;
    const bool closed = v.size() > 1 && SameXY(v.front(), v.back());
    for (int i = 0; i < nSegments; ++i) {
        // Starts two on because adjacent segments share a vertex and would be reported as contact.
        for (int j = i + 2; j < nSegments; ++j) {
            if (closed && i == 0 && j == nSegments - 1)
                continue; // neighbours across the closing vertex
            if (MXSegmentsShareAPoint(v[i], v[i + 1], v[j], v[j + 1]))
                return 0;
        }
    }
    return 1;
}

int MXRingConvexity(const CMXVertexList* ring)
{
    const int n = Count(ring);
    if (n < 3)
        return 0;
    bool negative = false, positive = false;
    for (int i = 0; i < n; ++i) {
        // The indices wrap, so the corners at the end of an open list are tested too. Collinear
        // vertices give 0 and set neither flag.
        const double z = TurnAt(ring->m_arrVertex[i], ring->m_arrVertex[(i + 1) % n], ring->m_arrVertex[(i + 2) % n]);
        if (z < 0.0)
            negative = true;
        else if (z > 0.0)
            positive = true;
        if (negative && positive)
            return -1;
    }
    return (negative || positive) ? 1 : 0;
}

int MXRingOrientation(const CMXVertexList* ring)
{
    const int n = Count(ring);
    if (MXRingConvexity(ring) == 1)
        return TurnAt(ring->m_arrVertex[0], ring->m_arrVertex[1], ring->m_arrVertex[2]) >= 0.0 ? 1 : -1;
    double sum = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        sum +=
            ring->m_arrVertex[i].x * ring->m_arrVertex[i + 1].y - ring->m_arrVertex[i + 1].x * ring->m_arrVertex[i].y;
    // The sum is twice the signed area, positive for counter-clockwise with y up. A list without
    // area, an empty one included, gives 1.
    return sum >= 0.0 ? 1 : -1;
}

bool MXVertexListsMatchBothWays(const CMXVertexList* a, const CMXVertexList* b)
{
    const int n = Count(a);
    if (n == 0 || n != Count(b))
        return false;
    auto near = [](const CMXVertex& p, const CMXVertex& q) {
        return std::fabs(p.x - q.x) < kMatchTolerance && std::fabs(p.y - q.y) < kMatchTolerance;
    };
    for (int i = 0; i < n; ++i) {
        if (!near(a->m_arrVertex[i], b->m_arrVertex[i]))
            return false;
    }
    // Now b is read backwards, and both passes must hold: (0,0), (5,0), (0,0) matches itself,
    // while (0,0), (5,0) does not. z plays no part.
    for (int i = 0; i < n; ++i) {
        if (!near(a->m_arrVertex[i], b->m_arrVertex[n - 1 - i]))
            return false;
    }
    return true;
}

void MXIntersectVertexLists(CMXVertexList* out, const CMXVertexList& a, const CMXVertexList& b)
{
    if (out == nullptr)
        return;
    if (out == &a || out == &b) {
        // Appending to a list that is being walked would move it under the walk.
        const CMXVertexList copyA(a), copyB(b);
        MXIntersectVertexLists(out, copyA, copyB);
        return;
    }
    // Hits follow the order of a's segments, then b's, and are added behind what out already
    // holds.
    for (int i = 0; i + 1 < Count(&a); ++i) {
        for (int j = 0; j + 1 < Count(&b); ++j) {
            CMXVertex hit(0.0, 0.0, 0.0);
            if (MXSegmentIntersectionPointV(&hit, a.m_arrVertex[i], a.m_arrVertex[i + 1], b.m_arrVertex[j],
                                            b.m_arrVertex[j + 1]) == 1)
                out->AddXYZ(hit.x, hit.y, a.m_arrVertex[i].z);
        }
    }
}

void MXOffsetSegment(const CMXVertex& a, const CMXVertex& b, CMXVertex* outA, CMXVertex* outB, double distance,
                     int side)
{
    // The normal is as long as the segment, so distance / length scales it. Side 1 is left of a-b
    // with y up, other values are right: (0,0)-(4,0) with distance 2 and side 1 gives the normal
    // (0,4), k = 0.5 and the ends (0,2) and (4,2).
    const double nx = side == 1 ? a.y - b.y : b.y - a.y;
    const double ny = side == 1 ? b.x - a.x : a.x - b.x;
    const double length = std::sqrt(nx * nx + ny * ny);
    // A zero-length segment has no direction to move across.
    const double k = length > 0.0 ? distance / length : 0.0;
    if (outA != nullptr)
        *outA = CMXVertex(a.x + nx * k, a.y + ny * k, 0.0);
    if (outB != nullptr)
        *outB = CMXVertex(b.x + nx * k, b.y + ny * k, 0.0);
}
