/*
 * Does the curve arithmetic of a CAD import: affine maps, arcs as images of the unit circle, and
 * B-splines with optional weights. Curves are placed by mapping their defining vectors, so nothing
 * is lost until the last step, where MXExactCurveEntity finds an entity that holds an arc, or
 * MXStrokeArc and MXStrokeSpline append chord points to the caller's list. Evaluating or stroking
 * a spline indexes its knots by degree and control count without checks, so Normalise must have
 * returned true first, or Through must have been given at least two points. No state is kept
 * between calls.
 */
#include "FileIO/CAD/MXCadGeometry.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// No arc or spline span is cut into more strokes than this, whatever its size.
constexpr int kMaxStrokes = 100000;
// Halvings of a spline span: at least kMinDepth (so that a wave inside one span is
// seen), at most kMaxDepth.
constexpr int kMinDepth = 2;
// Sixteen halvings give at most 65536 strokes for a span, which stays below kMaxStrokes without a
// counter in the recursion.
constexpr int kMaxDepth = 16;
// CAD programs draw splines of degree 1 to 11; a larger one is held to this.
constexpr int kMaxSplineDegree = 31;

double Dot(const CMXVertex& a, const CMXVertex& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CMXVertex Cross(const CMXVertex& a, const CMXVertex& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const CMXVertex& v)
{
    return std::sqrt(Dot(v, v));
}

CMXVertex Unit(const CMXVertex& v)
{
    const double length = Length(v);
    // A zero vector comes back unchanged instead of being divided by zero, so a caller can still
    // recognise it by its length.
    return length > 0.0 ? v * (1.0 / length) : v;
}

// Distance of p from the segment a-b, in 3D.
double DistanceToSegment(const CMXVertex& p, const CMXVertex& a, const CMXVertex& b)
{
    const CMXVertex ab = b - a;
    const double lengthSquared = Dot(ab, ab);
    // The parameter of the foot of the perpendicular; the clamp below moves it to the nearer end
    // when it falls outside. A segment of no length measures to a.
    double t = lengthSquared > 0.0 ? Dot(p - a, ab) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + ab * t));
}

// Whole degrees 0..359 nearest to the angle.
int NearestDegrees(double dDegrees)
{
    // Adding a half and taking the floor rounds negative angles properly as well: -90 gives fmod
    // -90 and then 270, while 359.6 rounds to 360 and wraps to 0.
    double whole = std::fmod(std::floor(dDegrees + 0.5), 360.0);
    if (whole < 0.0)
        whole += 360.0;
    return static_cast<int>(whole);
}

double PolarDegrees(double dx, double dy)
{
    return std::atan2(dy, dx) * 180.0 / kPi;
}

// How far a point of radius r moves when turned by the angle (degrees).
double TurnDisplacement(double dRadius, double dDegrees)
{
    return 2.0 * dRadius * std::sin(std::fabs(dDegrees) * kPi / 360.0);
}

} // namespace

CMXVertex MXCadAffine::Apply(const CMXVertex& p) const
{
    return ApplyVector(p) + t;
}

// Leaves t out: directions and the semi-diameters of an arc turn and scale with the map but must
// not shift with its origin.
CMXVertex MXCadAffine::ApplyVector(const CMXVertex& v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

MXCadAffine MXCadAffine::After(const MXCadAffine& first) const
{
    MXCadAffine product;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            product.m[i][j] = m[i][0] * first.m[0][j] + m[i][1] * first.m[1][j] + m[i][2] * first.m[2][j];
    // Substituting gives m * (first.m * x + first.t) + t, so the new offset is this whole map
    // applied to first.t, translation included.
    product.t = Apply(first.t);
    return product;
}

double MXCadAffine::PlanDeterminant() const
{
    return m[0][0] * m[1][1] - m[0][1] * m[1][0];
}

bool MXCadAffine::KeepsPlan() const
{
    const double scale = std::fabs(m[0][0]) + std::fabs(m[0][1]) + std::fabs(m[1][0]) + std::fabs(m[1][1]);
    // The limit grows with the plan's scale, so rounding left over in a map with large factors
    // does not count as tilt; below a scale of 1 it stays at 1e-12.
    const double limit = 1e-12 * std::max(scale, 1.0);
    return std::fabs(m[0][2]) <= limit && std::fabs(m[1][2]) <= limit && std::fabs(m[2][0]) <= limit &&
           std::fabs(m[2][1]) <= limit;
}

MXCadAffine MXCadAffine::FromExtrusion(const CMXVertex& extrusion)
{
    MXCadAffine map;
    const CMXVertex n = Unit(extrusion);
    // No direction at all: the drawing's default plan.
    if (Length(n) == 0.0 || !std::isfinite(n.x + n.y + n.z))
        return map;
    // An upward normal of whatever length gives the exact identity, with no rounding from the
    // cross products.
    if (n.x == 0.0 && n.y == 0.0 && n.z > 0.0)
        return map;
    // The arbitrary-axis rule: the object x axis is world y (or, for a normal far from
    // the world z axis, world z) crossed with the normal.
    const double kNearZ = 1.0 / 64.0;
    // For the normal (0, 0, -1) this gives the x axis (-1, 0, 0) and below it the y axis (0, 1,
    // 0): the plan is mirrored in x, and PlanDeterminant of the map is -1.
    const CMXVertex ax = Unit(std::fabs(n.x) < kNearZ && std::fabs(n.y) < kNearZ ? Cross(CMXVertex(0, 1, 0), n)
                                                                                 : Cross(CMXVertex(0, 0, 1), n));
    const CMXVertex ay = Unit(Cross(n, ax));
    for (int i = 0; i < 3; ++i) {
        map.m[i][0] = ax[i];
        map.m[i][1] = ay[i];
        map.m[i][2] = n[i];
    }
    return map;
}

MXCadAffine MXCadAffine::Placement(const CMXVertex& base, const CMXVertex& insertion, double dScaleX, double dScaleY,
                                   double dScaleZ, double dRotationDegrees, const CMXVertex& extrusion)
{
    const double q = dRotationDegrees * kPi / 180.0;
    const double c = std::cos(q);
    const double s = std::sin(q);
    MXCadAffine local;
    local.m[0][0] = c * dScaleX;
    local.m[0][1] = -s * dScaleY;
    local.m[1][0] = s * dScaleX;
    local.m[1][1] = c * dScaleY;
    local.m[2][2] = dScaleZ;
    // Chosen so that the base point lands on the insertion point; the matrix must be filled in by
    // now. With base (1, 0, 0), scale 2, 90 degrees and insertion (10, 10, 0), the base maps to
    // (0, 2, 0), t becomes (10, 8, 0), and the two add up to the insertion point.
    local.t = insertion - local.ApplyVector(base);
    return FromExtrusion(extrusion).After(local);
}

CMXVertex MXCadEllipseArc::At(double t) const
{
    return centre + u * std::cos(t) + v * std::sin(t);
}

bool MXCadEllipseArc::IsFull() const
{
    // A sweep of more than one turn counts as full too; the small margin absorbs rounding in
    // angles converted from degrees.
    return std::fabs(t1 - t0) >= kTwoPi - 1e-9;
}

// The parameter range stays as it is. A mirroring map shows only in the turning sense from u to v,
// and an uneven scale can leave u and v no longer at right angles; MXExactCurveEntity deals with
// both.
void MXCadEllipseArc::Transform(const MXCadAffine& map)
{
    centre = map.Apply(centre);
    u = map.ApplyVector(u);
    v = map.ApplyVector(v);
}

MXCadEllipseArc MXBulgeArc(const CMXVertex& from, const CMXVertex& to, double dBulge)
{
    MXCadEllipseArc arc;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // The centre lies off the chord's middle along its left normal.
    const double offset = (1.0 - dBulge * dBulge) / (4.0 * dBulge);
    // The bulge must not be 0, as the offset divides by it. From (0, 0) to (2, 0) with bulge 0.5
    // the offset is 0.75 / 2 = 0.375, the centre (1, 0.75) and the radius 1.25. Bulge 1 gives
    // offset 0: a half circle about the chord's middle.
    const CMXVertex centre(from.x + dx / 2.0 - dy * offset, from.y + dy / 2.0 + dx * offset, from.z);
    const double radius = std::hypot(from.x - centre.x, from.y - centre.y);
    arc.centre = centre;
    arc.u = CMXVertex(radius, 0.0, 0.0);
    arc.v = CMXVertex(0.0, radius, 0.0);
    arc.t0 = std::atan2(from.y - centre.y, from.x - centre.x);
    // A negative bulge makes t1 less than t0, so the arc runs clockwise and still ends at the
    // second point.
    arc.t1 = arc.t0 + 4.0 * std::atan(dBulge);
    return arc;
}

bool MXCadSpline::Normalise()
{
    const int nCount = static_cast<int>(control.size());
    if (nCount < 2)
        return false;
    // Settled before the knots, whose required count depends on it. At least two points make the
    // upper bound 1 or more, as clamp needs.
    nDegree = std::clamp(nDegree, 1, std::min(nCount - 1, kMaxSplineDegree));
    // Written as not greater than zero so that a NaN weight is caught as well. One bad weight
    // drops them all, and the spline goes on unweighted.
    if (weights.size() != control.size() ||
        std::any_of(weights.begin(), weights.end(), [](double w) { return !(w > 0.0); }))
        weights.clear();
    const std::size_t nKnots = static_cast<std::size_t>(nCount + nDegree + 1);
    // The size test comes first because the last test indexes the knots. That one asks for a range
    // of some length between the knots where the curve starts and ends; without it there would be
    // nothing to draw.
    bool bKnotsUsable = knots.size() == nKnots && std::is_sorted(knots.begin(), knots.end()) &&
                        knots[static_cast<std::size_t>(nDegree)] < knots[static_cast<std::size_t>(nCount)];
    if (!bKnotsUsable) {
        // Five points of degree 3 need nine knots with nInner = 2: 0, 0, 0, 0, 0.5, 1, 1, 1, 1.
        // The repeated ends make the curve start and finish on its end points. nInner is at least
        // 1, since the degree is below the count.
        knots.assign(nKnots, 0.0);
        const int nInner = nCount - nDegree;
        for (std::size_t i = 0; i < nKnots; ++i) {
            const int k = static_cast<int>(i) - nDegree;
            knots[i] = static_cast<double>(std::clamp(k, 0, nInner)) / nInner;
        }
    }
    return true;
}

CMXVertex MXCadSpline::At(double u) const
{
    const int n = static_cast<int>(control.size()) - 1;
    const int p = nDegree;
    // The span k with knots[k] <= u < knots[k + 1], held to p..n.
    int k = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
    // At the last knot the search runs past the end of the knots; the clamp brings it back to span
    // n, so the curve's end is evaluated like an inner point. It also keeps the control indexes
    // below in range.
    k = std::clamp(k, p, n);
    // de Boor in homogeneous coordinates (x w, y w, z w, w).
    double work[kMaxSplineDegree + 1][4];
    for (int j = 0; j <= p; ++j) {
        const CMXVertex& c = control[static_cast<std::size_t>(j + k - p)];
        const double w = weights.empty() ? 1.0 : weights[static_cast<std::size_t>(j + k - p)];
        work[j][0] = c.x * w;
        work[j][1] = c.y * w;
        work[j][2] = c.z * w;
        work[j][3] = w;
    }
    for (int r = 1; r <= p; ++r) {
        // Goes downwards because each entry needs its lower neighbour from the previous round;
        // upwards, that one would already be overwritten.
        for (int j = p; j >= r; --j) {
            const double left = knots[static_cast<std::size_t>(j + k - p)];
            const double right = knots[static_cast<std::size_t>(j + 1 + k - r)];
            // Repeated knots can make the interval empty; alpha is then 0 rather than the result
            // of a division by zero.
            const double alpha = right > left ? (u - left) / (right - left) : 0.0;
            for (int c = 0; c < 4; ++c)
                work[j][c] = (1.0 - alpha) * work[j - 1][c] + alpha * work[j][c];
        }
    }
    const double w = work[p][3];
    return w != 0.0 ? CMXVertex(work[p][0] / w, work[p][1] / w, work[p][2] / w)
                    : CMXVertex(work[p][0], work[p][1], work[p][2]);
}

MXCadSpline MXCadSpline::Through(const std::vector<CMXVertex>& points)
{
    MXCadSpline spline;
    const int n = static_cast<int>(points.size()) - 1;
    // A single point or none comes back as bare control points without knots, which neither At nor
    // MXStrokeSpline can take.
    if (n < 1) {
        spline.control = points;
        return spline;
    }
    // Two points give a straight line and three a parabola; from four points on the degree is 3.
    const int p = std::min(3, n);
    spline.nDegree = p;
    // Chord-length parameters of the points.
    std::vector<double> params(static_cast<std::size_t>(n + 1), 0.0);
    double total = 0.0;
    for (int k = 1; k <= n; ++k)
        total += Length(points[static_cast<std::size_t>(k)] - points[static_cast<std::size_t>(k - 1)]);
    for (int k = 1; k <= n; ++k)
        params[static_cast<std::size_t>(k)] =
            total > 0.0
                ? params[static_cast<std::size_t>(k - 1)] +
                      Length(points[static_cast<std::size_t>(k)] - points[static_cast<std::size_t>(k - 1)]) / total
                : static_cast<double>(k) / n;
    // The summed fractions may miss 1 by rounding; the last point has to sit exactly on the end
    // knot.
    params[static_cast<std::size_t>(n)] = 1.0;
    // Knots by averaging the parameters, clamped at both ends.
    const std::size_t nKnots = static_cast<std::size_t>(n + p + 2);
    spline.knots.assign(nKnots, 0.0);
    for (std::size_t i = nKnots - static_cast<std::size_t>(p + 1); i < nKnots; ++i)
        spline.knots[i] = 1.0;
    // Five evenly spaced points have the parameters 0, 0.25, 0.5, 0.75, 1; the one inner knot is
    // (0.25 + 0.5 + 0.75) / 3 = 0.5, stored at index 4.
    for (int j = 1; j <= n - p; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i)
            sum += params[static_cast<std::size_t>(i)];
        spline.knots[static_cast<std::size_t>(j + p)] = sum / p;
    }
    // The basis functions at each parameter form a banded system: row k holds the p + 1
    // functions of the span that contains params[k].
    struct Row
    {
        int first = 0;
        std::vector<double> value;
    };
    std::vector<Row> rows(static_cast<std::size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const double u = params[static_cast<std::size_t>(k)];
        int span =
            static_cast<int>(std::upper_bound(spline.knots.begin(), spline.knots.end(), u) - spline.knots.begin()) - 1;
        // The last parameter equals the end knots and would be given a span past the last one; it
        // belongs to span n.
        span = std::clamp(span, p, n);
        // Cox-de Boor: the p + 1 functions that are not zero in the span.
        std::vector<double> basis(static_cast<std::size_t>(p + 1), 0.0);
        std::vector<double> left(static_cast<std::size_t>(p + 1)), right(static_cast<std::size_t>(p + 1));
        basis[0] = 1.0;
        for (int j = 1; j <= p; ++j) {
            // The distances from u back to the knots on its left and on to those on its right.
            // Each round raises the degree by one from them, using only the values of the round
            // before, with saved carrying the share that passes to the next function.
            left[static_cast<std::size_t>(j)] = u - spline.knots[static_cast<std::size_t>(span + 1 - j)];
            right[static_cast<std::size_t>(j)] = spline.knots[static_cast<std::size_t>(span + j)] - u;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                const double denominator =
                    right[static_cast<std::size_t>(r + 1)] + left[static_cast<std::size_t>(j - r)];
                const double temp = denominator != 0.0 ? basis[static_cast<std::size_t>(r)] / denominator : 0.0;
                basis[static_cast<std::size_t>(r)] = saved + right[static_cast<std::size_t>(r + 1)] * temp;
                saved = left[static_cast<std::size_t>(j - r)] * temp;
            }
            basis[static_cast<std::size_t>(j)] = saved;
        }
        rows[static_cast<std::size_t>(k)] = Row{span - p, basis};
    }
    // Solve by elimination without pivoting (the matrix is totally positive), on a band
    // wide enough for every row.
    int width = 0;
    for (int k = 0; k <= n; ++k) {
        const Row& row = rows[static_cast<std::size_t>(k)];
        // The farthest that a row's first or last entry lies from the diagonal, so the band covers
        // both ends of each row.
        width = std::max({width, std::abs(row.first - k), std::abs(row.first + p - k)});
    }
    const int bandSize = 2 * width + 1;
    std::vector<double> band(static_cast<std::size_t>((n + 1) * bandSize), 0.0);
    // Each row stores only the columns i - width to i + width, the diagonal in the middle. A
    // column outside that range would land in another row's storage, so the loops below stop at i
    // + width.
    auto at = [&](int i, int j) -> double& { return band[static_cast<std::size_t>(i * bandSize + (j - i + width))]; };
    std::vector<CMXVertex> rhs = points;
    for (int k = 0; k <= n; ++k) {
        const Row& row = rows[static_cast<std::size_t>(k)];
        for (int j = 0; j <= p; ++j)
            at(k, row.first + j) = row.value[static_cast<std::size_t>(j)];
    }
    for (int i = 0; i <= n; ++i) {
        const double pivot = at(i, i);
        // Neighbouring points that coincide share a parameter and so give equal rows, which can
        // cancel to a zero pivot. The curve made here then need not pass through the inner points.
        if (pivot == 0.0) {
            // A system that cannot be solved this way: the points as the control polygon.
            spline.control = points;
            spline.knots.clear();
            spline.Normalise();
            return spline;
        }
        // Without row exchanges the elimination fills in nothing outside the band, so rows beyond
        // i + width have no entry in this column.
        for (int r = i + 1; r <= std::min(n, i + width); ++r) {
            const double factor = at(r, i) / pivot;
            if (factor == 0.0)
                continue;
            for (int c = i; c <= std::min(n, i + width); ++c)
                at(r, c) -= factor * at(i, c);
            rhs[static_cast<std::size_t>(r)] -= rhs[static_cast<std::size_t>(i)] * factor;
        }
    }
    spline.control.assign(static_cast<std::size_t>(n + 1), CMXVertex(0.0, 0.0, 0.0));
    // Back substitution from the last row up: each row needs the control points after it, which
    // are known by then.
    for (int i = n; i >= 0; --i) {
        CMXVertex sum = rhs[static_cast<std::size_t>(i)];
        for (int c = i + 1; c <= std::min(n, i + width); ++c)
            sum -= spline.control[static_cast<std::size_t>(c)] * at(i, c);
        spline.control[static_cast<std::size_t>(i)] = sum * (1.0 / at(i, i));
    }
    return spline;
}

void MXStrokeArc(const MXCadEllipseArc& arc, double dTolerance, bool bIncludeStart, std::vector<CMXVertex>& out)
{
    const double sweep = arc.t1 - arc.t0;
    // A parameter step h strays at most h^2 a / 8 from the curve, a the largest radius.
    const double radius = std::sqrt(Dot(arc.u, arc.u) + Dot(arc.v, arc.v));
    double step = MX_ARC_STEP_DEGREES * kPi / 180.0;
    // Solves h^2 a / 8 = tolerance for h. A circle of radius 100 gives a = 141.4, so with
    // tolerance 0.1 the step is about 0.0752 radians and a full turn takes 84 strokes, unless the
    // fixed step is finer. Using the root of both squared lengths overstates the radius, which
    // only makes the strokes shorter.
    if (radius > 0.0 && dTolerance > 0.0)
        step = std::min(step, std::sqrt(8.0 * dTolerance / radius));
    // The small subtraction saves a stroke when rounding puts the quotient just above a whole
    // number. An empty sweep still makes one stroke, and the upper limit takes precedence over the
    // tolerance.
    const int nSteps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / step - 1e-9)), 1, kMaxStrokes);
    if (bIncludeStart)
        out.push_back(arc.At(arc.t0));
    // The last point uses t1 itself rather than the summed steps, so the end is free of
    // accumulated rounding.
    for (int i = 1; i <= nSteps; ++i)
        out.push_back(arc.At(i == nSteps ? arc.t1 : arc.t0 + sweep * i / nSteps));
}

namespace {

void StrokeSpan(const MXCadSpline& spline, double a, const CMXVertex& pa, double b, const CMXVertex& pb,
                double dTolerance, int nDepth, std::vector<CMXVertex>& out)
{
    // Appends only the end of each final piece; the start is already in the list. The left half
    // goes first, which keeps the points in curve order.
    const double middle = (a + b) / 2.0;
    const CMXVertex pm = spline.At(middle);
    // An S-shaped span can have its middle exactly on the chord, so the distance is not trusted
    // before two halvings, which make at least four pieces.
    if (nDepth < kMaxDepth && (nDepth < kMinDepth || DistanceToSegment(pm, pa, pb) > dTolerance)) {
        StrokeSpan(spline, a, pa, middle, pm, dTolerance, nDepth + 1, out);
        StrokeSpan(spline, middle, pm, b, pb, dTolerance, nDepth + 1, out);
        return;
    }
    out.push_back(pb);
}

} // namespace

void MXStrokeSpline(const MXCadSpline& spline, double dTolerance, std::vector<CMXVertex>& out)
{
    const int n = static_cast<int>(spline.control.size()) - 1;
    const int p = spline.nDegree;
    const double first = spline.knots[static_cast<std::size_t>(p)];
    CMXVertex previous = spline.At(first);
    out.push_back(previous);
    double a = first;
    for (int k = p + 1; k <= n + 1; ++k) {
        const double b = spline.knots[static_cast<std::size_t>(k)];
        // Repeated knots enclose no curve; skipping them avoids doubled points.
        if (b <= a)
            continue;
        const CMXVertex pb = spline.At(b);
        // A span of degree 1 is straight.
        if (p == 1)
            out.push_back(pb);
        else
            StrokeSpan(spline, a, previous, b, pb, dTolerance, 0, out);
        previous = pb;
        a = b;
    }
}

std::unique_ptr<CMXEntity> MXExactCurveEntity(const MXCadEllipseArc& arc, double dTolerance)
{
    const double size = Length(arc.u) + Length(arc.v);
    // Written so that a NaN size is refused too. The slope out of the plan is judged against the
    // curve's own size; the centre's z may be anything.
    if (!(size > 0.0) || std::fabs(arc.u.z) > 1e-9 * size || std::fabs(arc.v.z) > 1e-9 * size)
        return nullptr;
    const CMXVertex p(arc.u.x, arc.u.y, 0.0);
    const CMXVertex q(arc.v.x, arc.v.y, 0.0);
    const double cross = p.x * q.y - p.y * q.x;
    // The cross product is the product of the two half axes, so a value near zero means an ellipse
    // flattened to a line.
    if (std::fabs(cross) <= 1e-12 * size * size)
        return nullptr;
    // The principal axes of the conjugate semi-diameters p and q.
    double tMajor = 0.5 * std::atan2(2.0 * Dot(p, q), Dot(p, p) - Dot(q, q));
    // With p = (1, 0) and q = (1, 1), tMajor is half of atan2(2, -1), about 58.3 degrees; the axes
    // come out about 1.618 and 0.618 long, and their product is the cross product 1. The parameter
    // already picks the longer axis, so the swap below only settles near ties.
    CMXVertex major = p * std::cos(tMajor) + q * std::sin(tMajor);
    CMXVertex minor = q * std::cos(tMajor) - p * std::sin(tMajor);
    if (Length(minor) > Length(major))
        std::swap(major, minor);
    const double a = Length(major);
    const double b = Length(minor);
    // Within this margin the direction of the major axis is mostly rounding noise, so a circle is
    // given no rotation.
    const bool bCircle = a - b <= 1e-9 * a;
    const CMXVertex& centre = arc.centre;
    // The angle of the major axis, in whole degrees when they hold it.
    const double rotation = bCircle ? 0.0 : PolarDegrees(major.x, major.y);
    const int nRotation = bCircle ? 0 : NearestDegrees(rotation);
    if (!bCircle && TurnDisplacement(a, rotation - nRotation) > dTolerance)
        return nullptr;

    if (arc.IsFull()) {
        if (bCircle) {
            auto circle = std::make_unique<CMXCircle>();
            circle->m_vtCentre = centre;
            circle->m_dRadius = a;
            return circle;
        }
        auto ellipse = std::make_unique<CMXEllipse>();
        ellipse->m_vtCentre = centre;
        ellipse->m_dRadiusX = a;
        ellipse->m_dRadiusY = b;
        ellipse->m_nRotation = nRotation;
        return ellipse;
    }
    // The program's arcs run counter-clockwise: a clockwise one starts at its end.
    CMXVertex start = arc.At(std::min(arc.t0, arc.t1));
    // Taking the smaller and larger parameter drops the drawing direction: the entity covers the
    // same points whichever way the curve ran.
    CMXVertex end = arc.At(std::max(arc.t0, arc.t1));
    // The cross product is negative when the turn from u to v is clockwise, as after a mirroring;
    // growing t then runs clockwise as well.
    if (cross < 0.0)
        std::swap(start, end);
    const double turn = -nRotation * kPi / 180.0;
    // Turns the point back by the ellipse's whole-degree rotation and takes its angle from the
    // major axis. On an ellipse this differs from the parameter t, so t0 and t1 cannot be used
    // directly.
    const auto ownAngle = [&](const CMXVertex& at) {
        const double dx = at.x - centre.x;
        const double dy = at.y - centre.y;
        return PolarDegrees(dx * std::cos(turn) - dy * std::sin(turn), dx * std::sin(turn) + dy * std::cos(turn));
    };
    const int nStart = NearestDegrees(ownAngle(start));
    const int nEnd = NearestDegrees(ownAngle(end));
    // Equal angles would make the whole ellipse.
    if (nStart == nEnd)
        return nullptr;
    // How far an end moves when its angle is held in whole degrees. On a circle of radius 100, an
    // end at 30.5 degrees is held at 31 and moves by 0.87, so a tolerance of 0.1 turns the arc
    // down.
    const auto moved = [&](int nDegrees, const CMXVertex& at) {
        const CMXVertex held = MXEllipsePointAtAngle(a, b, nRotation, nDegrees);
        return std::hypot(centre.x + held.x - at.x, centre.y + held.y - at.y);
    };
    if (moved(nStart, start) > dTolerance || moved(nEnd, end) > dTolerance)
        return nullptr;
    auto entity = std::make_unique<CMXArc>();
    entity->m_vtCentre = centre;
    entity->m_dRadiusX = a;
    entity->m_dRadiusY = bCircle ? a : b;
    entity->m_nRotation = nRotation;
    entity->m_nStartAngle = nStart;
    entity->m_nEndAngle = nEnd;
    return entity;
}
