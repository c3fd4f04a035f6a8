// Functions that construct points: perpendicular feet, closest points, nearest segments,
// mirror images, circle centres, points by ratio, distance or angle, 3D vector products.
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXVertexList.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double kVerticalTolerance = 1e-12;

// A null list and a count of zero or less both come back as 0, so callers have one number to test
// before they touch the vertex array.
int Count(const CMXVertexList* list)
{
    return (list != nullptr && list->m_nCount > 0) ? list->m_nCount : 0;
}

// a when it is strictly nearer to p in the plane, otherwise b; returned whole with its z.
CMXVertex NearerEnd(const CMXVertex& a, const CMXVertex& b, const CMXVertex& p)
{
    return a.Distance2D(p) < b.Distance2D(p) ? a : b;
}

// Index of the nearest segment by the box rule, the first on ties; the distance goes to
// *pDistance. The list holds at least two vertices.
int NearestSegment(const CMXVertexList* list, double x, double y, double* pDistance)
{
    const CMXVertex* v = list->m_arrVertex;
    int nBest = 0;
    // Vertices 0 and 1 are read before the loop, so the callers check for two vertices first. The
    // distance used is that of MXDistancePointToSegmentV, which differs from
    // MXDistancePointToSegment for points outside a segment's box.
    double dBest = MXDistancePointToSegmentV(v[0], v[1], x, y);
    for (int i = 1; i + 1 < list->m_nCount; ++i) {
        const double d = MXDistancePointToSegmentV(v[i], v[i + 1], x, y);
        if (d < dBest) {
            dBest = d;
            nBest = i;
        }
    }
    *pDistance = dBest;
    return nBest;
}
} // namespace

// Finds the foot on the endless line through a and b, so it may lie past either end;
// MXClosestPointOnVertexList tests for that afterwards. The return value is 1 on every path, even
// without an output.
short MXPerpendicularFoot(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& p)
{
    if (out == nullptr)
        return 1;
    // Lines parallel to an axis are handled first because the general case divides by b.x - a.x
    // and then by the slope itself.
    if (a.x == b.x) {
        out->x = a.x;
        out->y = p.y;
    } else if (a.y == b.y) {
        out->x = p.x;
        out->y = a.y;
    } else {
        const double m = (b.y - a.y) / (b.x - a.x);
        // The perpendicular has slope -1/m, and the foot is where it meets the line. For a (0,0),
        // b (4,4), p (4,0): m = 1, mp = -1, c = 0, cp = 4, so the foot is (2,2).
        const double mp = -1.0 / m;
        const double c = a.y - m * a.x;
        const double cp = p.y - mp * p.x;
        out->x = (cp - c) / (m - mp);
        out->y = m * out->x + c;
    }
    // This sum comes down to b.x - a.x, so z is weighted by x alone. Halfway along, with end
    // heights 0 and 8, z is 4. When a and b share an x there is nothing to weight by and z becomes
    // 0.
    const double den = (out->x - a.x) + (b.x - out->x);
    out->z = den == 0.0 ? 0.0 : ((out->x - a.x) * b.z + (b.x - out->x) * a.z) / den;
    return 1;
}

// A foot inside the segment takes its z from a without interpolation, unlike MXPerpendicularFoot.
// When an end is the answer, that end's own z is returned.
CMXVertex MXClosestPointOnSegment(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c)
{
    if (a.x == b.x) {
        if (std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y))
            return {a.x, c.y, a.z};
        return NearerEnd(a, b, c);
    }
    if (a.y == b.y) {
        if (std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x))
            return {c.x, a.y, a.z};
        return NearerEnd(a, b, c);
    }
    const double m = (b.y - a.y) / (b.x - a.x);
    const double c1 = a.y - m * a.x;
    // Intercept of the perpendicular through c, whose slope is -1/m. For a (0,0), b (4,2), c
    // (1,3): m = 0.5, intercept = 5, s.x = 5 / 2.5 = 2 and s.y = 5 - 4 = 1.
    const double intercept = c.x / m + c.y;
    CMXVertex s;
    s.x = (intercept - c1) / (m + 1.0 / m);
    s.y = intercept - s.x / m;
    s.z = a.z;
    // Checking x is enough here: on a slanted line x and y leave the segment together.
    if (s.x < std::min(a.x, b.x) || s.x > std::max(a.x, b.x))
        return NearerEnd(a, b, c);
    return s;
}

// Returns the index of the winning segment's first vertex. An empty list gives -1 and leaves the
// output alone; a single vertex is its own closest point, with index 0.
int MXClosestPointOnVertexList(CMXVertex* out, const CMXVertexList* list, double x, double y)
{
    const int n = Count(list);
    if (n == 0)
        return -1;
    const CMXVertex* v = list->m_arrVertex;
    if (n < 2) {
        if (out != nullptr)
            *out = v[0];
        return 0;
    }
    const CMXVertex p(x, y, 0.0);
    int nResult = 0;
    double dBest = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        CMXVertex foot;
        MXPerpendicularFoot(&foot, v[i], v[i + 1], p);
        // A foot beyond the segment is replaced by the nearer end, the start winning a tie. The
        // replacement is the whole vertex, so its z comes along.
        if (!MXPointWithinSegmentBox(foot, v[i], v[i + 1]))
            foot = v[i].Distance2D(p) <= v[i + 1].Distance2D(p) ? v[i] : v[i + 1];
        const double d = foot.Distance2D(p);
        // The first segment sets the starting distance. Later ones must be strictly nearer, so at
        // a shared corner the earlier segment keeps the index.
        if (i == 0 || dBest > d) {
            if (out != nullptr)
                *out = foot;
            dBest = d;
            nResult = i;
        }
    }
    return nResult;
}

int MXNearestSegmentIndex(const CMXVertexList* list, double x, double y)
{
    const int n = Count(list);
    if (n < 2)
        return -1;
    // Two vertices make one segment, so the answer is known without measuring.
    if (n == 2)
        return 0;
    double dIgnored = 0.0;
    return NearestSegment(list, x, y, &dIgnored);
}

int MXNearestSegmentWithDistance(const CMXVertexList* list, double x, double y, double* outDistance)
{
    // With no segment to measure, outDistance keeps the value it had on entry.
    if (Count(list) < 2)
        return -1;
    double d = 0.0;
    const int nIndex = NearestSegment(list, x, y, &d);
    if (outDistance != nullptr)
        *outDistance = d;
    return nIndex;
}

short MXReflectPointAcrossLine(double x1, double y1, double x2, double y2, double px, double py, double* outX,
                               double* outY)
{
    double rx, ry;
    if (std::fabs(x2 - x1) < kVerticalTolerance) {
        // A vertical mirror line has no slope or intercept: mirror x across it.
        rx = (x1 + x2) - px;
        ry = py;
    } else {
        // MXSlope returns 0 for near-vertical lines too, which is why those must be taken by the
        // branch above. The point is shifted down by the intercept b, mirrored about a line at
        // angle theta through the origin, and shifted back. Across y = x, (3,1) becomes (1,3).
        const double theta = std::atan(MXSlope(x1, y1, x2, y2));
        const double b = y1 - (y2 - y1) * x1 / (x2 - x1);
        rx = std::cos(2.0 * theta) * px + std::sin(2.0 * theta) * (py - b);
        ry = std::sin(2.0 * theta) * px - std::cos(2.0 * theta) * (py - b) + b;
    }
    if (outX != nullptr)
        *outX = rx;
    if (outY != nullptr)
        *outY = ry;
    return 1;
}

short MXCircleCentreFrom3Points(double* outX, double* outY, double x1, double y1, double x2, double y2, double x3,
                                double y3)
{
    // Circumcentre relative to the first point, by the determinant of the other two: one
    // formula for every non-collinear triple, whatever the points' order or alignment.
    const double bx = x2 - x1, by = y2 - y1;
    const double cx = x3 - x1, cy = y3 - y1;
    const double d = 2.0 * (bx * cy - by * cx);
    // Zero means the three points are collinear or some coincide, so no circle exists; the outputs
    // stay untouched. For (0,0), (4,0), (0,4): d = 32, b2 = c2 = 16, and the centre is (2,2).
    if (d == 0.0)
        return 0;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    const double ux = x1 + (cy * b2 - by * c2) / d;
    const double uy = y1 + (bx * c2 - cx * b2) / d;
    if (!std::isfinite(ux) || !std::isfinite(uy))
        return 0; // so nearly collinear that the centre lies beyond the doubles
    if (outX != nullptr)
        *outX = ux;
    if (outY != nullptr)
        *outY = uy;
    return 1;
}

// Divides a to b in the ratio m:n, so m weights b and n weights a: with x from 0 to 10, m = 1 and
// n = 3 give 2.5. The z is a's, whereas MXMidpoint averages it.
CMXVertex MXDividePoint(const CMXVertex& a, const CMXVertex& b, double m, double n)
{
    if (m + n == 0.0)
        return a;
    return {(m * b.x + n * a.x) / (m + n), (m * b.y + n * a.y) / (m + n), a.z};
}

CMXVertex MXMidpoint(const CMXVertex& a, const CMXVertex& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

// The distance is not clamped: a negative one lands before a, and one above the length lands past
// b. The result's z is 0.
CMXVertex MXPointAlongSegment(const CMXVertex& a, const CMXVertex& b, double distance)
{
    const double length = a.Distance2D(b);
    if (length == 0.0)
        return {a.x, a.y, 0.0};
    return {a.x + (b.x - a.x) * distance / length, a.y + (b.y - a.y) * distance / length, 0.0};
}

CMXVertex MXPointAlongVertexList(const CMXVertexList* list, double distance)
{
    const int n = Count(list);
    double running = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const CMXVertex& a = list->m_arrVertex[i];
        const CMXVertex& b = list->m_arrVertex[i + 1];
        const double s = a.Distance2D(b);
        running += s;
        // The first segment whose end reaches the distance holds the point. With lengths 3 and 5
        // and distance 4, running is 8 at the second segment, t = 4 - 3 = 1, and the point lies a
        // fifth of the way along it.
        if (running >= distance) {
            if (s == 0.0)
                return {a.x, a.y, 0.0};
            const double t = distance - (running - s);
            return {a.x + (b.x - a.x) * t / s, a.y + (b.y - a.y) * t / s, 0.0};
        }
    }
    // Reached when the distance exceeds the total length or the list has no segment.
    return {0.0, 0.0, 0.0};
}

// The angle is in radians, while the MXDirectionAngle functions return degrees, so their results
// need converting first.
CMXVertex MXPolarPoint(const CMXVertex& origin, double angle, double distance)
{
    return {origin.x + distance * std::cos(angle), origin.y + distance * std::sin(angle), origin.z};
}

void MXSwapDoubles(double* a, double* b)
{
    if (a != nullptr && b != nullptr)
        std::swap(*a, *b);
}

CMXVertexVector MXCrossProduct(const CMXVertexVector& u, const CMXVertexVector& v)
{
    const CMXVertex& p = u.m_vtValue;
    const CMXVertex& q = v.m_vtValue;
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

// The size is twice the area of triangle abc in space, and the sign tells its turn seen from
// above. For (0,0,0), (2,0,0), (0,3,0) it is 6; swapping b and c gives -6. A normal with z of 0
// counts as positive.
double MXSignedCrossLength(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c)
{
    const CMXVertexVector normal = MXCrossProduct(CMXVertexVector(b - a), CMXVertexVector(c - a));
    const double length = normal.Length();
    return normal.m_vtValue.z < 0.0 ? -length : length;
}
