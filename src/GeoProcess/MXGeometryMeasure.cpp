// Distances, box tests, orientation, angles and segment and line intersections.
#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXVector2D.h"
#include "Vector/Data/MXVListItem.h"
#include "Vector/Data/MXVertexList.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kCoordinateTolerance = 1e-6;
// Compared with a cross product, which is twice a triangle's area, so it is not a distance.
constexpr double kCollinearTolerance = 1e-5;
constexpr double kSlopeTolerance = 1e-12;
// Slack for an axis along which a segment has almost no extent; see AxisWithinSegment.
constexpr double kSegmentBoxAllowance = 0.001;

const double kPi = 4.0 * std::atan(1.0);

// Distance from P to the line through A and B; to A itself when A and B coincide.
double PointToLine(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dy = y2 - y1;
    const double dx = x2 - x1;
    const double den = std::sqrt(dy * dy + dx * dx);
    if (den == 0.0)
        return MXDistance2D(px, py, x1, y1);
    // Twice the area of the triangle divided by its base. For P (5,0) and the line from (0,0) to
    // (4,3), this is 15 / 5 = 3.
    return std::fabs(dy * px - dx * py - (dy * x1 - dx * y1)) / den;
}

// The allowance needs both ends close to p, so it helps only where the segment is nearly flat on
// this axis. With ends 5 and 5, p = 5.0001 passes; with ends 0 and 10, p = 10.0005 fails.
bool AxisWithinSegment(double p, double a, double b)
{
    if (std::min(a, b) <= p && p <= std::max(a, b))
        return true;
    return std::fabs(a - p) < kSegmentBoxAllowance && std::fabs(b - p) < kSegmentBoxAllowance;
}

// Direction from the coordinate differences, in [0, 360); 0 when both are 0.
double DirectionFromDeltas(double dx, double dy)
{
    if (dx == 0.0 && dy > 0.0)
        return 90.0;
    if (dx == 0.0 && dy < 0.0)
        return 270.0;
    if (dx > 0.0 && dy == 0.0)
        return 0.0;
    if (dx < 0.0 && dy == 0.0)
        return 180.0;
    if (dx == 0.0)
        return 0.0; // the same point: no direction
    // The arctangent covers only -90 to 90 degrees, so the signs of dx and dy pick the quadrant.
    // For (-1,-1) it gives 45, raised to 225; for (1,-1) it gives -45, raised to 315.
    const double theta = std::atan(dy / dx) * 180.0 / kPi;
    if (dx < 0.0)
        return theta + 180.0;
    if (dy < 0.0)
        return theta + 360.0;
    return theta;
}

struct XY
{
    double x;
    double y;
};

// Writes the point to the outputs that are given; 1.
short WritePoint(const XY& p, double* outX, double* outY)
{
    if (outX != nullptr)
        *outX = p.x;
    if (outY != nullptr)
        *outY = p.y;
    return 1;
}

// The x and y outputs of the vertex forms; none without a vertex.
double* XOf(CMXVertex* out)
{
    return out != nullptr ? &out->x : nullptr;
}

double* YOf(CMXVertex* out)
{
    return out != nullptr ? &out->y : nullptr;
}

// The point where the two lines meet, by the slope-intercept forms. False for doubly
// vertical lines and for equal slopes. The segment tests take a horizontal line's y as it
// stands (bHorizontalForms), so that a crossing on a horizontal segment lies exactly on it.
bool SlopeCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                   bool bHorizontalForms, XY& p)
{
    // Vertical lines have no slope, so each is taken before a division by its x difference. The
    // crossing belongs to the endless lines; callers that want segments test the range themselves.
    if (x1 == x2) {
        if (x3 == x4)
            return false;
        const double m2 = (y4 - y3) / (x4 - x3);
        const double c2 = y3 - m2 * x3;
        p = {x1, m2 * x1 + c2};
        return true;
    }
    const double m1 = (y2 - y1) / (x2 - x1);
    const double c1 = y1 - m1 * x1;
    if (x3 == x4) {
        p = {x3, m1 * x3 + c1};
        return true;
    }
    const double m2 = (y4 - y3) / (x4 - x3);
    const double c2 = y3 - m2 * x3;
    // An exact comparison: lines that are merely close to parallel go on and may meet very far
    // away.
    if (m1 == m2)
        return false;
    // This must follow the equal-slope test. If one line is horizontal the other's slope is then
    // not 0, so the division is defined. For y = 5 and a line through (0,0) and (4,8), the point
    // is (2.5, 5) with y copied, not computed.
    if (bHorizontalForms && y1 == y2)
        p = {(y1 - c2) / m2, y1};
    else if (bHorizontalForms && y3 == y4)
        p = {(y3 - c1) / m1, y3};
    else {
        p.x = (c2 - c1) / (m1 - m2);
        p.y = m2 * p.x + c2;
    }
    return true;
}
} // namespace

// The comparison is strict, so a tolerance of 0 rejects even equal values.
bool MXNearlyEqual(double a, double b, double tol)
{
    return std::fabs(a - b) < tol;
}

// Each axis is judged alone, so the accepted area is a square: points 0.9e-6 apart on both axes
// are equal though their distance is about 1.27e-6. Use MXVertexWithinDistance for a round
// tolerance.
bool MXVertexEqual2D(const CMXVertex& a, const CMXVertex& b)
{
    return MXNearlyEqual(a.x, b.x, kCoordinateTolerance) && MXNearlyEqual(a.y, b.y, kCoordinateTolerance);
}

bool MXVertexEqual3D(const CMXVertex& a, const CMXVertex& b)
{
    return MXVertexEqual2D(a, b) && MXNearlyEqual(a.z, b.z, kCoordinateTolerance);
}

bool MXVertexWithinDistance(const CMXVertex& a, const CMXVertex& b, double tol)
{
    return MXDistance2D(a.x, a.y, b.x, b.y) < tol;
}

bool MXPointsWithinDistance(double x1, double y1, double x2, double y2, double tol)
{
    return MXDistance2D(x1, y1, x2, y2) < tol;
}

double MXDistance2D(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double MXDistancePointToLineXY(double px, double py, double x1, double y1, double x2, double y2)
{
    return PointToLine(px, py, x1, y1, x2, y2);
}

double MXDistancePointToLine(const CMXVertex& a, const CMXVertex& b, const CMXVertex& p)
{
    return PointToLine(p.x, p.y, a.x, a.y, b.x, b.y);
}

double MXDistancePointToLineEx(const CMXVListItem& a, const CMXVListItem& b, const CMXVListItem& p)
{
    return PointToLine(p.x, p.y, a.x, a.y, b.x, b.y);
}

// Measures to the true nearest point of the segment by projecting P onto it, where t / m is the
// position along the segment from 0 to 1.
double MXDistancePointToSegment(double px, double py, double x1, double y1, double x2, double y2)
{
    const CMXVector2D toPoint(px - x1, py - y1, x1, y1);
    const CMXVector2D along(x2 - x1, y2 - y1, x1, y1);
    const double t = toPoint.Dot(along);
    const double m = along.Dot(along);
    // Before the start, the start is nearest. Coincident ends make both t and m 0 and also stop
    // here, so the line formula is not reached with a zero length.
    if (t <= 0.0)
        return MXDistance2D(px, py, x1, y1);
    // Past the end, the end is nearest. For (0,0) to (10,0) and P (12,5), t = 120 and m = 100, so
    // the distance is to (10,0), about 5.39.
    if (t >= m)
        return MXDistance2D(px, py, x2, y2);
    return PointToLine(px, py, x1, y1, x2, y2);
}

// The box rule: the perpendicular distance counts only when the point lies in the segment's own
// rectangle, otherwise the nearer end does. For (0,0) to (10,10) and the point (12,0) this gives
// about 10.2, where MXDistancePointToSegment gives about 8.49. The two are not interchangeable,
// and the nearest-segment searches depend on this one.
double MXDistancePointToSegmentV(const CMXVertex& a, const CMXVertex& b, double px, double py)
{
    CMXMBR box;
    MXExtendMBRByVertex(&box, a);
    MXExtendMBRByVertex(&box, b);
    if (MXPointInBox(box, px, py) == 1)
        return PointToLine(px, py, a.x, a.y, b.x, b.y);
    return std::min(MXDistance2D(px, py, a.x, a.y), MXDistance2D(px, py, b.x, b.y));
}

bool MXIsPointNearVertexList(const CMXVertex& p, const CMXVertexList* list, double tol)
{
    if (list == nullptr)
        return false;
    for (int i = 0; i + 1 < list->m_nCount; ++i) {
        const CMXVertex& a = list->m_arrVertex[i];
        const CMXVertex& b = list->m_arrVertex[i + 1];
        // The limit is inclusive, and the walk stops at the first segment close enough. A list
        // with fewer than two vertices has no segment and yields false.
        if (MXDistancePointToSegment(p.x, p.y, a.x, a.y, b.x, b.y) <= tol)
            return true;
    }
    return false;
}

bool MXMBRContainsPoint(const CMXMBR& box, const CMXVertex& p)
{
    return MXMBRContainsXY(&box, p.x, p.y);
}

bool MXMBRContainsXY(const CMXMBR* box, double x, double y)
{
    if (box == nullptr)
        return false;
    // Each side is widened by just under 1e-6, which absorbs rounding in computed points.
    // MXPointInBox is the exact counterpart.
    auto axisPasses = [](double v, double lo, double hi) {
        return (v > lo || MXNearlyEqual(v, lo, kCoordinateTolerance)) &&
               (v < hi || MXNearlyEqual(v, hi, kCoordinateTolerance));
    };
    return axisPasses(x, box->m_vtMin.x, box->m_vtMax.x) && axisPasses(y, box->m_vtMin.y, box->m_vtMax.y);
}

// Only x and y are compared; boxes that differ in z alone are equal.
bool MXMBREqual(const CMXMBR& a, const CMXMBR& b)
{
    return MXNearlyEqual(a.m_vtMax.x, b.m_vtMax.x, kCoordinateTolerance) &&
           MXNearlyEqual(a.m_vtMax.y, b.m_vtMax.y, kCoordinateTolerance) &&
           MXNearlyEqual(a.m_vtMin.x, b.m_vtMin.x, kCoordinateTolerance) &&
           MXNearlyEqual(a.m_vtMin.y, b.m_vtMin.y, kCoordinateTolerance);
}

short MXPointInBox(const CMXMBR& box, double x, double y)
{
    return (box.m_vtMin.x <= x && x <= box.m_vtMax.x && box.m_vtMin.y <= y && y <= box.m_vtMax.y) ? 1 : 0;
}

void MXExtendMBRByVertex(CMXMBR* box, const CMXVertex& v)
{
    MXExtendMBRByXYZ(box, v.x, v.y, v.z);
}

void MXExtendMBRByXYZ(CMXMBR* box, double x, double y, double z)
{
    if (box == nullptr)
        return;
    const CMXVertex v(x, y, z);
    // The box only ever grows, z included, so each new shape needs a fresh box.
    for (int axis = 0; axis < 3; ++axis) {
        box->m_vtMin[axis] = std::min(box->m_vtMin[axis], v[axis]);
        box->m_vtMax[axis] = std::max(box->m_vtMax[axis], v[axis]);
    }
}

bool MXPointWithinSegmentBox(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b)
{
    return AxisWithinSegment(p.x, a.x, b.x) && AxisWithinSegment(p.y, a.y, b.y);
}

// True only for a gap wider than tol on x or y. Boxes that touch, or lie exactly tol apart, are
// not apart: with maxA.x = 10, minB.x = 10.5 and tol = 0.5, the test 10 > 10 fails.
bool MXBoxesApart(const CMXVertex& minA, const CMXVertex& maxA, const CMXVertex& minB, const CMXVertex& maxB,
                  double tol)
{
    return minA.x > maxB.x + tol || minA.y > maxB.y + tol || minB.x - tol > maxA.x || minB.y - tol > maxA.y;
}

int MXOrientation(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c)
{
    // Twice the signed area of abc, positive for a left turn: (0,0), (4,0), (2,1) gives 4. The
    // tolerance on it is absolute, so the longer ab is, the closer c must be to the line to count
    // as collinear.
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(cross) < kCollinearTolerance)
        return 0;
    return cross > 0.0 ? 1 : -1;
}

// Compares the turn without division or tolerance. Collinear points give false, just like a
// clockwise turn, so false alone does not prove clockwise.
bool MXIsCounterClockwise(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c)
{
    return (b.x - a.x) * (c.y - b.y) > (b.y - a.y) * (c.x - b.x);
}

// Returns 0 for near-vertical lines as well as horizontal ones. A caller that must tell them apart
// checks the x difference first, as MXDirectionAngle and MXReflectPointAcrossLine do.
double MXSlope(double x1, double y1, double x2, double y2)
{
    if (std::fabs(x1 - x2) < kSlopeTolerance || std::fabs(y1 - y2) < kSlopeTolerance)
        return 0.0;
    return (y2 - y1) / (x2 - x1);
}

// Results run from -90 to 270, not 0 to 360: from (0,0) to (1,-1) this gives -45, where
// MXDirectionAngleXY gives 315. Coincident points give 270 here and 0 there.
double MXDirectionAngle(const CMXVertex& a, const CMXVertex& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0.0)
        return dy > 0.0 ? 90.0 : 270.0;
    const double theta = std::atan(MXSlope(a.x, a.y, b.x, b.y)) * 180.0 / kPi;
    return dx > 0.0 ? theta : theta + 180.0;
}

double MXDirectionAngleXY(double x1, double y1, double x2, double y2)
{
    return DirectionFromDeltas(x2 - x1, y2 - y1);
}

double MXDirectionAngleInt(int x1, int y1, int x2, int y2)
{
    // 64-bit differences: two ints may be further apart than an int can hold.
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    return DirectionFromDeltas(static_cast<double>(dx), static_cast<double>(dy));
}

double MXAngleAtVertex(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double g = MXDistance2D(x1, y1, x2, y2);
    const double h = MXDistance2D(x2, y2, x3, y3);
    const double l = MXDistance2D(x1, y1, x3, y3);
    // A side of length 0 has no direction and would divide by zero below; the angle is then taken
    // as straight.
    if (g == 0.0 || h == 0.0)
        return 180.0;
    // Law of cosines at the second point. Sides 3 and 4 with 5 opposite give 0 / 24, hence 90
    // degrees. Rounding can push the quotient just outside -1 to 1, where acos would return NaN,
    // so it is clamped. The result is unsigned, from 0 to 180.
    const double c = std::clamp((g * g + h * h - l * l) / (2.0 * g * h), -1.0, 1.0);
    return std::acos(c) * 180.0 / std::acos(-1.0);
}

double MXAngleAtVertexV(const CMXVertex& p1, const CMXVertex& p2, const CMXVertex& p3)
{
    return MXAngleAtVertex(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
}

// A miss is reported as -1, which is non-zero, so callers must compare with the code they want
// instead of testing for truth.
short MXSegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    const bool xMatch = (x1 == x3 && x2 == x4) || (x1 == x4 && x2 == x3);
    const bool yMatch = (y1 == y3 && y2 == y4) || (y1 == y4 && y2 == y3);
    if (xMatch && yMatch)
        return 2;
    if (xMatch || yMatch)
        return 0;

    CMXMBR box1, box2;
    box1.ExtendXY(x1, y1);
    box1.ExtendXY(x2, y2);
    box2.ExtendXY(x3, y3);
    box2.ExtendXY(x4, y4);

    XY p{};
    // The horizontal forms keep y exact on a horizontal segment, which the range tests below
    // benefit from. Parallel lines end here, including collinear segments that overlap.
    if (!SlopeCrossing(x1, y1, x2, y2, x3, y3, x4, y4, true, p))
        return -1;
    const CMXVertex point(p.x, p.y, 0.0);
    if (x1 == x2 || x3 == x4) // a vertical segment: exact closed box test
        return (box1.ContainsVertex(point) && box2.ContainsVertex(point)) ? 1 : -1;
    // A crossing computed from two slopes carries rounding error, so this test allows the
    // tolerance of MXMBRContainsXY.
    return (MXMBRContainsPoint(box1, point) && MXMBRContainsPoint(box2, point)) ? 1 : -1;
}

short MXSegmentsIntersectV(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d)
{
    return MXSegmentsIntersect(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

bool MXSegmentsCrossCCW(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d)
{
    // Shared ends are answered first. A triple with a repeated point has no turn and counts as not
    // counter-clockwise, so the side tests could see both ends on one side and report no crossing.
    if (a == c || a == d || b == c || b == d)
        return true;
    // The segments cross when c and d lie on different sides of ab and a and b lie on different
    // sides of cd; one condition alone only shows that a segment meets the other's line.
    return MXIsCounterClockwise(a, b, c) != MXIsCounterClockwise(a, b, d) &&
           MXIsCounterClockwise(c, d, a) != MXIsCounterClockwise(c, d, b);
}

short MXSegmentsIntersectCCW(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d)
{
    if (!MXSegmentsCrossCCW(a, b, c, d))
        return -1;
    // Identical segments share ends, so they have already passed the crossing test and only need
    // their own code, 2.
    const bool identical = (a == c && b == d) || (a == d && b == c);
    return identical ? 2 : 1;
}

// Returns 0 when the segments touch or overlap along one line, and -1 otherwise. The vertices are
// taken by value because they are reordered here.
int MXSegmentsTouchByOrientation(CMXVertex a, CMXVertex b, CMXVertex c, CMXVertex d)
{
    auto orderByX = [](CMXVertex& p, CMXVertex& q) {
        if (p.x > q.x) {
            std::swap(p.x, q.x);
            std::swap(p.y, q.y);
        }
    };
    // Sorting each pair by x lets the checks below use a.x to b.x and c.x to d.x as ready ranges.
    // Leaving z unswapped does no harm, since the orientation reads only x and y.
    orderByX(a, b);
    orderByX(c, d);
    const int o1 = MXOrientation(a, b, c);
    const int o2 = MXOrientation(a, b, d);
    const int o3 = MXOrientation(c, d, a);
    const int o4 = MXOrientation(c, d, b);
    auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi ? 0 : -1; };
    // All four points are on one line, so the segments meet unless their x ranges are disjoint.
    if (o1 == 0 && o2 == 0)
        return (b.x < c.x || a.x > d.x) ? -1 : 0;
    // One end lies on the other segment's line and touches the segment if its x is in range. For
    // (0,0) to (4,0) and (2,0) to (2,3), o1 is 0 and 2 lies within 0 to 4, so the result is 0.
    if (o1 == 0)
        return within(c.x, a.x, b.x);
    if (o2 == 0)
        return within(d.x, a.x, b.x);
    if (o3 == 0)
        return within(a.x, c.x, d.x);
    if (o4 == 0)
        return within(b.x, c.x, d.x);
    // No end lies on the other line. A proper crossing also comes here;
    // MXSegmentsCrossByOrientation is the one that detects it.
    return -1;
}

int MXSegmentsCrossByOrientation(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d)
{
    const int o1 = MXOrientation(a, b, c);
    const int o2 = MXOrientation(a, b, d);
    const int o3 = MXOrientation(c, d, a);
    const int o4 = MXOrientation(c, d, b);
    // Each product is negative only when both orientations are non-zero and opposite, so a mere
    // touch gives 0. The diagonals (0,0) to (4,4) and (0,4) to (4,0) give 1 and -1, then -1 and 1,
    // hence 1.
    return o1 * o2 < 0 && o3 * o4 < 0 ? 1 : 0;
}

short MXLineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double* outX, double* outY)
{
    XY p{};
    // Treats both pairs as endless lines. When they do not meet in a single point, the outputs are
    // left as they were.
    if (!SlopeCrossing(x1, y1, x2, y2, x3, y3, x4, y4, false, p))
        return 0;
    return WritePoint(p, outX, outY);
}

short MXLineIntersectionV(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c,
                          const CMXVertex& d)
{
    return MXLineIntersection(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, XOf(out), YOf(out));
}

short MXLineIntersectionUnchecked(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4, double* outX, double* outY)
{
    const bool firstHorizontal = y1 == y2, secondHorizontal = y3 == y4;
    const bool firstVertical = x1 == x2, secondVertical = x3 == x4;
    XY p{};
    if (firstHorizontal && secondVertical)
        p = {x3, y1};
    else if (secondHorizontal && firstVertical)
        p = {x1, y3};
    else if ((firstHorizontal && secondHorizontal) || (firstVertical && secondVertical))
        return 0; // parallel: no single crossing point
    else {
        // The 0.0 for a vertical line only avoids the division; the branches below do not use that
        // line's slope.
        const double m1 = firstVertical ? 0.0 : (y2 - y1) / (x2 - x1);
        const double m2 = secondVertical ? 0.0 : (y4 - y3) / (x4 - x3);
        if (firstHorizontal)
            p = {(y1 - y3 + m2 * x3) / m2, y1};
        else if (secondHorizontal)
            p = {(y3 - y1 + m1 * x1) / m1, y3};
        else if (firstVertical)
            p = {x1, (x1 - x3) * m2 + y3};
        else if (secondVertical)
            p = {x3, (x3 - x1) * m1 + y1};
        else if (m1 == m2)
            return 0;
        else {
            // Both lines in point-slope form, solved for x. Through (0,0), (1,1) and (0,4), (4,0)
            // the slopes are 1 and -1, so x = 4 / 2 = 2 and y = 2.
            p.x = (m1 * x1 - m2 * x3 - y1 + y3) / (m1 - m2);
            p.y = m1 * p.x - m1 * x1 + y1;
        }
    }
    // Slopes that differ very little can push the quotient beyond the range of a double; this
    // counts as no crossing, and the outputs stay untouched.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return 0;
    return WritePoint(p, outX, outY);
}

short MXLineIntersectionUncheckedV(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c,
                                   const CMXVertex& d)
{
    return MXLineIntersectionUnchecked(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, XOf(out), YOf(out));
}

short MXSegmentIntersectionPoint(double* outX, double* outY, double x1, double y1, double z1, double x2, double y2,
                                 double z2, double x3, double y3, double z3, double x4, double y4, double z4)
{
    const CMXVertex first[2] = {{x1, y1, z1}, {x2, y2, z2}};
    const CMXVertex second[2] = {{x3, y3, z3}, {x4, y4, z4}};
    for (const CMXVertex& end : first) {
        for (const CMXVertex& other : second) {
            // A shared end, matched in z too, is accepted before any slope is computed, so
            // collinear segments that join end to end still yield a point. The coordinates written
            // are those of the first segment's end.
            if (MXVertexEqual3D(end, other)) {
                return WritePoint({end.x, end.y}, outX, outY);
            }
        }
    }
    if (x1 == x2 && x3 == x4)
        return 0;

    CMXMBR box1, box2;
    MXExtendMBRByXYZ(&box1, x1, y1, z1);
    MXExtendMBRByXYZ(&box1, x2, y2, z2);
    MXExtendMBRByXYZ(&box2, x3, y3, z3);
    MXExtendMBRByXYZ(&box2, x4, y4, z4);

    XY p{};
    if (!SlopeCrossing(x1, y1, x2, y2, x3, y3, x4, y4, true, p))
        return 0;
    // The point is written before the range test, so a return of 0 may still leave the crossing of
    // the extended lines in the outputs. Only the return value says whether it lies on both
    // segments. Parallel lines write nothing.
    WritePoint(p, outX, outY);
    return (MXPointInBox(box1, p.x, p.y) == 1 && MXPointInBox(box2, p.x, p.y) == 1) ? 1 : 0;
}

// Only x and y of the output are set; its z keeps the caller's value.
short MXSegmentIntersectionPointV(CMXVertex* out, const CMXVertex& a, const CMXVertex& b, const CMXVertex& c,
                                  const CMXVertex& d)
{
    return MXSegmentIntersectionPoint(XOf(out), YOf(out), a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z);
}

// Extends the segment from c through d until it meets segment ab, and returns the distance from c,
// not from d, or -1 when it does not get there. For c (0,0), d (2,0) and ab from (5,-1) to (5,3),
// the result is 5.
double MXExtendToSegmentDistance(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, const CMXVertex& d,
                                 CMXVertex* out)
{
    CMXVertex hit(0.0, 0.0, 0.0);
    // Starting from the caller's vertex preserves its z, because the intersection fills in only x
    // and y.
    if (out != nullptr)
        hit = *out;
    if (MXLineIntersectionV(&hit, a, b, c, d) == 0)
        return -1.0;
    // Stored before the checks below, so the output can hold the crossing even when the result is
    // -1.
    if (out != nullptr)
        *out = hit;
    const CMXVertex p(hit.x, hit.y, 0.0);
    if (!MXPointWithinSegmentBox(p, a, b))
        return -1.0;
    // The crossing must lie at d or farther along the direction from c to d. On an axis where c
    // and d are equal the crossing has the same coordinate, so the <= form passes and the other
    // axis decides.
    const bool beyondX = d.x > c.x ? p.x >= d.x : p.x <= d.x;
    const bool beyondY = d.y > c.y ? p.y >= d.y : p.y <= d.y;
    if (!(beyondX && beyondY))
        return -1.0;
    return MXDistance2D(c.x, c.y, p.x, p.y);
}
