#include "GeoProcess/MXDelaunay.h"

#include "GeoProcess/BasicMath.h"
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXVertex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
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
    double dSquaredRadius;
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
        return {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, inf, inf, inf};
    }
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    const double r2 = ux * ux + uy * uy;
    return {a.x + ux, a.y + uy, r2, std::sqrt(r2), r2 * kRadiusEnlargement};
}

bool VertexLess(const CMXDelaunayVertex* a, const CMXDelaunayVertex* b)
{
    return *a < *b;
}

// A triangle of the result with its circumcentre, waiting to be sorted into triangle
// order; corners by their place in vertex order, smallest first.
struct KeptTriangle
{
    double dCentreX;
    double dCentreY;
    double dSquaredRadius;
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

// ---- Exact signs ------------------------------------------------------------------------------------
//
// The orientation and in-circle tests decide the mesh, so they must give the true sign of
// their determinants, also for points on one line or one circle (grids). Each is computed
// in doubles first with a bound on its rounding error; only when the result lies within the
// bound is it computed again exactly, as a sum of error-free products.

// s + e == a + b exactly, s the rounded sum.
inline void TwoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    e = (a - aPart) + (b - bPart);
}

// p + e == a * b exactly, p the rounded product.
inline void TwoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    e = std::fma(a, b, -p);
}

// An exact sum of doubles, kept as parts that do not overlap bit-wise, smallest first,
// zeros left out: the sign of the sum is the sign of its largest part. Each part holds at
// least one bit of the double range of its own, which bounds the number of parts.
class ExactSum
{
public:
    void Add(double b)
    {
        if (b == 0.0)
            return;
        double q = b;
        std::size_t k = 0;
        for (std::size_t i = 0; i < m_nParts; ++i) {
            double s, e;
            TwoSum(q, m_parts[i], s, e);
            if (e != 0.0)
                m_parts[k++] = e; // k <= i: the part written was read already
            q = s;
        }
        if (q != 0.0)
            m_parts[k++] = q;
        m_nParts = k;
    }
    // The exact sum of the products of every part of x with every part of y (each two
    // parts: a difference of two doubles kept exactly).
    void AddProducts(const double* x, const double* y)
    {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                if (x[i] != 0.0 && y[j] != 0.0) {
                    double p, e;
                    TwoProduct(x[i], y[j], p, e);
                    Add(p);
                    Add(e);
                }
    }
    int Sign() const { return m_nParts == 0 ? 0 : (m_parts[m_nParts - 1] > 0.0 ? 1 : -1); }

private:
    std::array<double, 2100> m_parts; // the double range spans 2098 bit positions
    std::size_t m_nParts = 0;
};

struct Position
{
    double x;
    double y;
};

bool operator==(const Position& a, const Position& b)
{
    return a.x == b.x && a.y == b.y;
}

// a - b exactly, as a rounded difference and its error.
inline void ExactDifference(double a, double b, double* parts)
{
    TwoSum(a, -b, parts[0], parts[1]);
}

// Relative error bounds of the double computations below (with a margin over the proven
// ones, so that a doubtful case always goes to the exact computation).
constexpr double kOrientationBound = 8.0 * DBL_EPSILON / 2;
constexpr double kInCircleBound = 16.0 * DBL_EPSILON / 2;

[[gnu::noinline, gnu::cold]] int ExactOrientation(const Position& a, const Position& b, const Position& c)
{
    double ux[2], uy[2], vx[2], vy[2], minusUy[2];
    ExactDifference(b.x, a.x, ux);
    ExactDifference(b.y, a.y, uy);
    ExactDifference(c.x, a.x, vx);
    ExactDifference(c.y, a.y, vy);
    minusUy[0] = -uy[0];
    minusUy[1] = -uy[1];
    ExactSum sum;
    sum.AddProducts(ux, vy);
    sum.AddProducts(minusUy, vx);
    return sum.Sign();
}

// The sign of the orientation of a, b, c: positive when they turn counter-clockwise.
int Orientation(const Position& a, const Position& b, const Position& c)
{
    const double left = (b.x - a.x) * (c.y - a.y);
    const double right = (b.y - a.y) * (c.x - a.x);
    const double det = left - right;
    const double bound = kOrientationBound * (std::fabs(left) + std::fabs(right));
    if (det > bound)
        return 1;
    if (det < -bound)
        return -1;
    return ExactOrientation(a, b, c);
}

// The exact computations are kept out of line: their sums need a large frame, which the
// double computations that decide nearly every case should not pay for.
// The exact in-circle determinant relative to d: the sum over a, b, c (cyclically) of
// lift(a) * (b x c), lift(a) = |a - d|^2, every coordinate a difference kept in two parts.
[[gnu::noinline, gnu::cold]] int ExactInCircle(const Position& a, const Position& b, const Position& c,
                                               const Position& d)
{
    double x[3][2], y[3][2];
    const Position* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        ExactDifference(corners[i]->x, d.x, x[i]);
        ExactDifference(corners[i]->y, d.y, y[i]);
    }
    ExactSum sum;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // lift(i): the exact products of its parts.
        double lift[16];
        int nLift = 0;
        for (const auto* coordinate : {x[i], y[i]})
            for (int p = 0; p < 2; ++p)
                for (int q = 0; q < 2; ++q)
                    if (coordinate[p] != 0.0 && coordinate[q] != 0.0) {
                        TwoProduct(coordinate[p], coordinate[q], lift[nLift], lift[nLift + 1]);
                        nLift += 2;
                    }
        // x(j) * y(k) - y(j) * x(k): the exact products of its parts.
        double cross[16];
        int nCross = 0;
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q) {
                if (x[j][p] != 0.0 && y[k][q] != 0.0) {
                    TwoProduct(x[j][p], y[k][q], cross[nCross], cross[nCross + 1]);
                    nCross += 2;
                }
                if (y[j][p] != 0.0 && x[k][q] != 0.0) {
                    TwoProduct(-y[j][p], x[k][q], cross[nCross], cross[nCross + 1]);
                    nCross += 2;
                }
            }
        for (int l = 0; l < nLift; ++l)
            for (int m = 0; m < nCross; ++m)
                if (lift[l] != 0.0 && cross[m] != 0.0) {
                    double p, e;
                    TwoProduct(lift[l], cross[m], p, e);
                    sum.Add(p);
                    sum.Add(e);
                }
    }
    return sum.Sign();
}

// Whether a comes after b in vertex order (x, then y).
bool After(const Position& a, const Position& b)
{
    return a.x > b.x || (a.x == b.x && a.y > b.y);
}

// Positive when d lies inside the circle through a, b, c (counter-clockwise), negative
// outside; never zero. A point on the circle is decided as if every point were lifted
// a little above the paraboloid, the later ones in vertex order by far more: the question
// is then answered by the latest of the four alone. So four points on one circle always get
// the same diagonal, whatever order they came in.
int InCircle(const Position& a, const Position& b, const Position& c, const Position& d)
{
    const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
    const double bxcy = bx * cy, cxby = cx * by, cxay = cx * ay, axcy = ax * cy, axby = ax * by, bxay = bx * ay;
    const double aLift = ax * ax + ay * ay, bLift = bx * bx + by * by, cLift = cx * cx + cy * cy;
    const double det = aLift * (bxcy - cxby) + bLift * (cxay - axcy) + cLift * (axby - bxay);
    const double permanent = (std::fabs(bxcy) + std::fabs(cxby)) * aLift + (std::fabs(cxay) + std::fabs(axcy)) * bLift +
                             (std::fabs(axby) + std::fabs(bxay)) * cLift;
    const double bound = kInCircleBound * permanent;
    if (det > bound)
        return 1;
    if (det < -bound)
        return -1;
    if (const int nSign = ExactInCircle(a, b, c, d); nSign != 0)
        return nSign;
    // On the circle. Lifting d raises it above the plane through the lifted a, b, c: outside.
    // Lifting a corner raises the plane over d by d's barycentric weight of that corner, so
    // d is inside when the weight is positive. Four points on a circle have no three on one
    // line, so the weight is never zero.
    const Position* latest = &d;
    for (const Position* p : {&a, &b, &c})
        if (After(*p, *latest))
            latest = p;
    if (latest == &d)
        return -1;
    if (latest == &a)
        return Orientation(d, b, c);
    if (latest == &b)
        return Orientation(a, d, c);
    return Orientation(a, b, d);
}

// ---- Construction: points inserted one by one, each into the cavity of the circles it lies in ---------
//
// The mesh is a triangulation of the points plus one point at infinity: the hull's edges
// each get a "ghost" triangle with that point, so that every triangle has three neighbours and
// a point outside the hull is inserted like any other. A point is located by walking from the
// last triangle made towards it; every triangle whose circle holds it (for a ghost: every hull
// edge it lies outside of, or on) is removed and the hole is filled with triangles from the
// point to the hole's border (Bowyer-Watson). The points go in by rounds of doubling size
// taken at random, each round along a Hilbert curve, so that the walks stay short and the
// cavities small while no bad order of the input can slow it down.

class DelaunayMesh
{
public:
    // The points' first pairs; the triangles name them by their place in the vector. The
    // progress callback (optional) hears of the insertions; when it stops the work the
    // mesh is left without triangles.
    explicit DelaunayMesh(const std::vector<const CMXDelaunayVertex*>& points,
                          const MXDelaunayProgress& fnProgress = {});

    // Three corners per finite triangle, counter-clockwise, by place in the caller's vector.
    std::vector<std::uint32_t> Corners() const;
    // Calls f(a, b, c) for every finite triangle with its corners as points of the mesh's
    // own packed copy, counter-clockwise.
    template <class F> void ForEachTriangle(F&& f) const
    {
        for (const Triangle& t : m_triangles)
            if (!IsGhost(t))
                f(t.v[0], t.v[1], t.v[2]);
    }
    std::size_t TriangleCount() const { return m_triangles.size(); }
    // A point of the packed copy (numbered in insertion order) and its place in the caller's vector.
    const Position& Point(std::uint32_t i) const { return m_points[i]; }
    std::uint32_t Original(std::uint32_t i) const { return m_original[i]; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Triangle
    {
        std::uint32_t v[3]; // counter-clockwise; a ghost triangle has the point at infinity last
        std::uint32_t n[3]; // the neighbour across the edge opposite v[i]
        std::uint32_t mark; // 2k: in the cavity of insertion k; 2k + 1: looked at and kept
    };
    struct BorderEdge
    {
        std::uint32_t from; // corners of the edge, as they run in the removed triangle
        std::uint32_t to;
        std::uint32_t outside; // the kept triangle across it
        std::uint32_t slot;    // the outside triangle's neighbour place that named the removed one
    };

    bool IsGhost(const Triangle& t) const { return t.v[2] == m_nInfinity; }
    bool InConflict(const Triangle& t, const Position& p) const;
    std::uint32_t Locate(const Position& p);
    void Insert(std::uint32_t nPoint);
    void Start(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Places in points, by rounds of doubling size at random, each round along a Hilbert curve.
    static std::vector<std::uint32_t> InsertionOrder(const std::vector<Position>& points);

    std::vector<Position> m_points;        // in insertion order
    std::vector<std::uint32_t> m_original; // place in the caller's vector, by insertion order
    std::uint32_t m_nInfinity = 0;         // the point at infinity: one past the last point
    std::vector<Triangle> m_triangles;
    std::vector<std::uint32_t> m_startingAt; // a new triangle by its first corner, during one insertion
    std::vector<std::uint32_t> m_stack;
    std::vector<std::uint32_t> m_cavity;
    std::vector<BorderEdge> m_border;
    std::uint32_t m_nLast = kNone; // the last finite triangle made: where the next walk starts
    std::uint32_t m_nMark = 0;
    std::uint32_t m_nRandom = 12345;
};

// The place of a point on a Hilbert curve through a 65536 x 65536 grid.
std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t d = 0;
    for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
        const std::uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += s * s * ((3 * rx) ^ ry);
        // Turn the quadrant so that the curve inside it starts and ends where it must.
        if (ry == 0) {
            if (rx == 1) {
                x = 0xFFFF - x;
                y = 0xFFFF - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

std::vector<std::uint32_t> DelaunayMesh::InsertionOrder(const std::vector<Position>& points)
{
    const std::size_t n = points.size();
    double dMinX = DBL_MAX, dMinY = DBL_MAX, dMaxX = -DBL_MAX, dMaxY = -DBL_MAX;
    for (const Position& p : points) {
        dMinX = std::min(dMinX, p.x);
        dMaxX = std::max(dMaxX, p.x);
        dMinY = std::min(dMinY, p.y);
        dMaxY = std::max(dMaxY, p.y);
    }
    const double dSide = std::max(dMaxX - dMinX, dMaxY - dMinY);
    const double dScale = dSide > 0.0 ? 65535.0 / dSide : 0.0;
    const auto cell = [dScale](double v, double dMin) {
        return static_cast<std::uint32_t>(std::clamp((v - dMin) * dScale, 0.0, 65535.0));
    };
    // Each point's round from a hash of its place (the same on every run): the last round
    // takes half of the points, the one before a quarter, and so on. The key is the round
    // above the place on the Hilbert curve.
    constexpr int kRounds = 24;
    std::vector<std::uint64_t> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t h = (i + 1) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        const int nRound = kRounds - 1 - std::min(kRounds - 1, std::countr_zero(h | (1ull << 63)));
        keys[i] = (static_cast<std::uint64_t>(nRound) << 32) |
                  HilbertIndex(cell(points[i].x, dMinX), cell(points[i].y, dMinY));
    }
    // Sorted by key, least significant digit first, 10 bits at a time, the places alongside.
    std::vector<std::uint32_t> order(n), sortedOrder(n);
    std::vector<std::uint64_t> sortedKeys(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    constexpr int kDigitBits = 10;
    constexpr std::size_t kDigits = std::size_t(1) << kDigitBits;
    for (int nShift = 0; nShift < 40; nShift += kDigitBits) {
        std::vector<std::size_t> start(kDigits + 1, 0);
        for (const std::uint64_t key : keys)
            ++start[((key >> nShift) & (kDigits - 1)) + 1];
        for (std::size_t d = 1; d <= kDigits; ++d)
            start[d] += start[d - 1];
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t nTo = start[(keys[i] >> nShift) & (kDigits - 1)]++;
            sortedKeys[nTo] = keys[i];
            sortedOrder[nTo] = order[i];
        }
        keys.swap(sortedKeys);
        order.swap(sortedOrder);
    }
    return order;
}

DelaunayMesh::DelaunayMesh(const std::vector<const CMXDelaunayVertex*>& points, const MXDelaunayProgress& fnProgress)
{
    if (points.size() < 3)
        return;
    // Only points whose products stay in the double range can be decided exactly: a
    // coordinate that is not finite or beyond 1e60 (no map has one; a table file can) leaves
    // its point out.
    const auto usable = [](double v) { return std::fabs(v) <= 1e60; };
    std::vector<Position> given;
    std::vector<std::uint32_t> places;
    given.reserve(points.size());
    places.reserve(points.size());
    for (std::uint32_t i = 0; i < points.size(); ++i)
        if (usable(points[i]->x) && usable(points[i]->y)) {
            given.push_back({points[i]->x, points[i]->y});
            places.push_back(i);
        }
    const std::uint32_t n = static_cast<std::uint32_t>(given.size());
    if (n < 3)
        return;
    m_original = InsertionOrder(given);
    m_points.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        m_points[i] = given[m_original[i]];
        m_original[i] = places[m_original[i]];
    }
    m_nInfinity = n;

    // The first triangle: the first point, the next one apart from it, and the next one off
    // their line. The points passed over go in later like the rest.
    std::uint32_t b = 1;
    while (b < n && m_points[b] == m_points[0])
        ++b;
    std::uint32_t c = b + 1;
    while (c < n && Orientation(m_points[0], m_points[b], m_points[c]) == 0)
        ++c;
    if (c >= n)
        return; // all on one line: no triangle
    m_triangles.reserve(2 * static_cast<std::size_t>(n) + 2);
    m_startingAt.assign(static_cast<std::size_t>(n) + 1, kNone);
    Start(0, b, c);
    // Often enough for a Cancel button to answer at once, seldom enough to cost nothing.
    constexpr std::uint32_t kReportEvery = 1u << 14;
    for (std::uint32_t i = 1; i < n; ++i) {
        if (i % kReportEvery == 0 && fnProgress && !fnProgress(i, n)) {
            m_triangles.clear();
            return;
        }
        if (i != b && i != c)
            Insert(i);
    }
}

void DelaunayMesh::Start(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (Orientation(m_points[a], m_points[b], m_points[c]) < 0)
        std::swap(b, c);
    const std::uint32_t g = m_nInfinity;
    // The triangle and one ghost on each of its edges, the ghost's edge reversed.
    m_triangles.push_back({{a, b, c}, {2, 3, 1}, 0});
    m_triangles.push_back({{b, a, g}, {3, 2, 0}, 0});
    m_triangles.push_back({{c, b, g}, {1, 3, 0}, 0});
    m_triangles.push_back({{a, c, g}, {2, 1, 0}, 0});
    m_nLast = 0;
}

// Whether p lies inside the circle of t; for a ghost, outside its hull edge or inside the
// edge itself (where the finite triangle on the edge takes it too).
bool DelaunayMesh::InConflict(const Triangle& t, const Position& p) const
{
    const Position& a = m_points[t.v[0]];
    const Position& b = m_points[t.v[1]];
    if (!IsGhost(t))
        return InCircle(a, b, m_points[t.v[2]], p) > 0;
    const int nSide = Orientation(a, b, p);
    if (nSide != 0)
        return nSide > 0;
    if (a.x != b.x)
        return (p.x > a.x) == (p.x < b.x) && p.x != a.x && p.x != b.x;
    return (p.y > a.y) == (p.y < b.y) && p.y != a.y && p.y != b.y;
}

// From the last triangle made, across an edge that p lies beyond, until no edge is: the
// triangle holds p, or a ghost was reached and p lies outside the hull. Which edge is tried
// first is chosen at random, so that the walk cannot go round in circles.
std::uint32_t DelaunayMesh::Locate(const Position& p)
{
    static constexpr int kModulo3[5] = {0, 1, 2, 0, 1};
    std::uint32_t t = m_nLast, nCameFrom = kNone;
    // In a Delaunay triangulation the walk meets no triangle twice; the bound only guards
    // against a mesh that is not one.
    for (std::size_t nSteps = 0; nSteps <= m_triangles.size(); ++nSteps) {
        const Triangle& triangle = m_triangles[t];
        m_nRandom = m_nRandom * 1103515245u + 12345u;
        const int nFirst = static_cast<int>((m_nRandom >> 16) % 3);
        std::uint32_t nNext = kNone;
        for (int k = 0; k < 3; ++k) {
            const int i = kModulo3[nFirst + k];
            if (triangle.n[i] == nCameFrom)
                continue; // p lies on this side of the edge just crossed
            if (Orientation(m_points[triangle.v[kModulo3[i + 1]]], m_points[triangle.v[kModulo3[i + 2]]], p) < 0) {
                nNext = triangle.n[i];
                break;
            }
        }
        if (nNext == kNone)
            return t;
        nCameFrom = t;
        t = nNext;
        if (IsGhost(m_triangles[t]))
            return t;
    }
    return kNone;
}

void DelaunayMesh::Insert(std::uint32_t nPoint)
{
    const Position& p = m_points[nPoint];
    const std::uint32_t nStart = Locate(p);
    if (nStart == kNone)
        return;
    {
        const Triangle& t = m_triangles[nStart];
        if (!IsGhost(t) && (m_points[t.v[0]] == p || m_points[t.v[1]] == p || m_points[t.v[2]] == p))
            return; // a point met before: it is left out
    }
    m_nMark += 2;
    const std::uint32_t nIn = m_nMark, nOut = m_nMark + 1;

    // The cavity: the triangles whose circles hold p, found from the one holding p across
    // edges. Each edge between a removed and a kept triangle is a border edge.
    m_stack.clear();
    m_cavity.clear();
    m_border.clear();
    m_triangles[nStart].mark = nIn;
    m_stack.push_back(nStart);
    while (!m_stack.empty()) {
        const std::uint32_t c = m_stack.back();
        m_stack.pop_back();
        m_cavity.push_back(c);
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t nNeighbour = m_triangles[c].n[i];
            Triangle& neighbour = m_triangles[nNeighbour];
            if (neighbour.mark == nIn)
                continue;
            if (neighbour.mark != nOut) {
                if (InConflict(neighbour, p)) {
                    neighbour.mark = nIn;
                    m_stack.push_back(nNeighbour);
                    continue;
                }
                neighbour.mark = nOut;
            }
            const std::uint32_t nSlot = neighbour.n[0] == c ? 0 : (neighbour.n[1] == c ? 1 : 2);
            const Triangle& removed = m_triangles[c];
            m_border.push_back({removed.v[(i + 1) % 3], removed.v[(i + 2) % 3], nNeighbour, nSlot});
        }
    }

    // One new triangle on each border edge, in the removed triangles' places first. The
    // border is a ring around p with two edges more than the cavity has triangles.
    std::size_t nReused = 0;
    for (const BorderEdge& edge : m_border) {
        std::uint32_t id;
        if (nReused < m_cavity.size()) {
            id = m_cavity[nReused++];
        } else {
            id = static_cast<std::uint32_t>(m_triangles.size());
            m_triangles.emplace_back();
        }
        m_triangles[id] = {{edge.from, edge.to, nPoint}, {kNone, kNone, edge.outside}, nIn};
        m_triangles[edge.outside].n[edge.slot] = id;
        m_startingAt[edge.from] = id;
        m_stack.push_back(id);
    }
    // Neighbours among the new triangles: the one across (to, p) starts at "to".
    for (const std::uint32_t id : m_stack) {
        Triangle& t = m_triangles[id];
        const std::uint32_t nNext = m_startingAt[t.v[1]];
        t.n[0] = nNext;
        m_triangles[nNext].n[1] = id;
    }
    // Ghosts turned so that the point at infinity comes last.
    for (const std::uint32_t id : m_stack) {
        Triangle& t = m_triangles[id];
        if (t.v[0] == m_nInfinity)
            t = {{t.v[1], t.v[2], t.v[0]}, {t.n[1], t.n[2], t.n[0]}, t.mark};
        else if (t.v[1] == m_nInfinity)
            t = {{t.v[2], t.v[0], t.v[1]}, {t.n[2], t.n[0], t.n[1]}, t.mark};
        else
            m_nLast = id;
    }
}

std::vector<std::uint32_t> DelaunayMesh::Corners() const
{
    std::vector<std::uint32_t> corners;
    if (m_triangles.empty())
        return corners;
    corners.reserve(3 * m_triangles.size());
    for (const Triangle& t : m_triangles)
        if (!IsGhost(t))
            corners.insert(corners.end(), {m_original[t.v[0]], m_original[t.v[1]], m_original[t.v[2]]});
    return corners;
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
}

CMXDelaunayTriangle::CMXDelaunayTriangle(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB,
                                         const CMXDelaunayVertex* pC, const KnownCircle& circle)
    : m_pCorners{pA, pB, pC}, m_dCentreX(circle.m_dCentreX), m_dCentreY(circle.m_dCentreY),
      m_dRadius(std::sqrt(circle.m_dSquaredRadius)),
      m_dEnlargedSquaredRadius(circle.m_dSquaredRadius * kRadiusEnlargement)
{}

CMXDelaunayTriangle::CMXDelaunayTriangle(const CMXDelaunayVertex* pCorners)
    : CMXDelaunayTriangle(pCorners, pCorners + 1, pCorners + 2)
{}

int CMXDelaunayTriangle::Fit()
{
    LoadControlPoints();
    return CMXWarping::Fit();
}

CMXPoint2D CMXDelaunayTriangle::Corner(int i, int nSet) const
{
    if (m_arrSource.size() == 3)
        return nSet == 0 ? m_arrSource[i] : m_arrTarget[i];
    const CMXDelaunayVertex& v = *m_pCorners[i];
    return nSet == 0 ? CMXPoint2D(v.x, v.y) : CMXPoint2D(v.x2, v.y2);
}

void CMXDelaunayTriangle::LoadControlPoints()
{
    if (m_arrSource.size() == 3)
        return;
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
    // The corners' first pairs in vertex order, from the triangle's own copies once it
    // has them: the vertex set need not outlive the triangulation.
    const auto sortedCorners = [](const CMXDelaunayTriangle& t) {
        std::array<std::pair<double, double>, 3> corners;
        for (int i = 0; i < 3; ++i) {
            const CMXPoint2D p = t.Corner(i, 0);
            corners[i] = {p.x, p.y};
        }
        std::sort(corners.begin(), corners.end());
        return corners;
    };
    return sortedCorners(*this) < sortedCorners(other);
}

bool CMXDelaunayTriangle::Contains(double dX, double dY, int nSet) const
{
    const CMXPoint2D points[3] = {Corner(0, nSet), Corner(1, nSet), Corner(2, nSet)};
    const CMXVertex p(dX, dY, 0.0);
    return MXBasicPointInTriangle(p, CMXVertex(points[0].x, points[0].y, 0.0), CMXVertex(points[1].x, points[1].y, 0.0),
                                  CMXVertex(points[2].x, points[2].y, 0.0));
}

double CMXDelaunayTriangle::DistanceTo(double dX, double dY, int nSet) const
{
    const CMXPoint2D points[3] = {Corner(0, nSet), Corner(1, nSet), Corner(2, nSet)};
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

// ---- The block pool ---------------------------------------------------------------------------------

namespace {

// Pieces grow from a few blocks (a warping table makes a handful of triangles) to this
// size, small enough for the general heap to keep and reuse when they are freed: fresh
// memory from the system would cost a page fault per page every time.
constexpr std::size_t kFirstPieceBlocks = 16;
constexpr std::size_t kLargestPieceBytes = 64 * 1024;

} // namespace

CMXDelaunayBlockPool::CMXDelaunayBlockPool(std::size_t nSize, std::size_t nAlignment)
    : m_nRequested(nSize), m_nAlignment(std::max(nAlignment, alignof(FreeBlock))),
      m_nBlockSize((std::max(nSize, sizeof(FreeBlock)) + m_nAlignment - 1) / m_nAlignment * m_nAlignment),
      m_nPieceBlocks(kFirstPieceBlocks)
{}

CMXDelaunayBlockPool::~CMXDelaunayBlockPool()
{
    for (void* pPiece : m_pieces)
        ::operator delete(pPiece, std::align_val_t(m_nAlignment));
}

void CMXDelaunayBlockPool::AddPiece()
{
    // Room for the piece's address first, so that it cannot be lost.
    if (m_pieces.size() == m_pieces.capacity())
        m_pieces.reserve(2 * m_pieces.size() + 8);
    const std::size_t nBytes = m_nPieceBlocks * m_nBlockSize;
    char* pPiece = static_cast<char*>(::operator new(nBytes, std::align_val_t(m_nAlignment)));
    m_pieces.push_back(pPiece);
    m_pNext = pPiece;
    m_pEnd = pPiece + nBytes;
    if (2 * nBytes <= kLargestPieceBytes)
        m_nPieceBlocks *= 2;
    else
        m_nPieceBlocks = std::max<std::size_t>(1, kLargestPieceBytes / m_nBlockSize);
}

void* CMXDelaunayBlockPool::Allocate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFree) {
        FreeBlock* pBlock = m_pFree;
        m_pFree = pBlock->pNext;
        return pBlock;
    }
    if (m_pNext == m_pEnd)
        AddPiece();
    void* pBlock = m_pNext;
    m_pNext += m_nBlockSize;
    return pBlock;
}

void CMXDelaunayBlockPool::Deallocate(void* pBlock) noexcept
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pFree = ::new (pBlock) FreeBlock{m_pFree};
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
    const DelaunayMesh mesh(points);

    // The circles from the mesh's packed copy of the points (the same coordinates, close
    // together in memory), each triangle's corners in vertex order as the triangle will
    // compute its circle.
    std::vector<KeptTriangle> kept;
    kept.reserve(mesh.TriangleCount());
    mesh.ForEachTriangle([&](std::uint32_t i, std::uint32_t j, std::uint32_t k) {
        if (mesh.Original(j) < mesh.Original(i))
            std::swap(i, j);
        if (mesh.Original(k) < mesh.Original(j)) {
            std::swap(j, k);
            if (mesh.Original(j) < mesh.Original(i))
                std::swap(i, j);
        }
        const Position &a = mesh.Point(i), &b = mesh.Point(j), &c = mesh.Point(k);
        // A triangle too thin for its area to show in doubles has no affine warping to fit.
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0.0)
            return;
        const Circle circle = CircumcircleOf(a, b, c);
        kept.push_back({circle.dCentreX,
                        circle.dCentreY,
                        circle.dSquaredRadius,
                        {mesh.Original(i), mesh.Original(j), mesh.Original(k)}});
    });

    // Sorted first, so that each goes in at the end of the set without a search.
    std::sort(kept.begin(), kept.end(), [](const KeptTriangle& a, const KeptTriangle& b) { return KeptLess(a, b); });
    for (const KeptTriangle& t : kept)
        triangles.emplace_hint(triangles.end(), points[t.corners[0]], points[t.corners[1]], points[t.corners[2]],
                               CMXDelaunayTriangle::KnownCircle(t.dCentreX, t.dCentreY, t.dSquaredRadius));
}

std::vector<std::uint32_t> CMXDelaunay::TriangleCorners(const std::vector<const CMXDelaunayVertex*>& points,
                                                        const MXDelaunayProgress& fnProgress)
{
    if (points.size() < 3)
        return {};
    return DelaunayMesh(points, fnProgress).Corners();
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

namespace {

bool HasFiniteCoefficients(const CMXWarping& warping)
{
    const auto finite = [](const double* block) {
        return std::all_of(block, block + MX_WARP_STANDARD_ERROR_OFFSET, [](double c) { return std::isfinite(c); });
    };
    return finite(warping.m_dForward) && finite(warping.m_dInverse);
}

// The cell of a coordinate along one axis of a grid of nCount cells. The position is
// clamped while it is still a double: a coordinate far outside the grid, or one that is
// not a number, must not be converted to an int it does not fit.
int CellIndex(double dValue, double dOrigin, double dCell, int nCount)
{
    const double dIndex = std::floor((dValue - dOrigin) / dCell);
    if (!(dIndex > 0.0))
        return 0;
    return dIndex >= nCount - 1 ? nCount - 1 : static_cast<int>(dIndex);
}

// The number of cells that cover an extent, between 1 and nMaxCells (an extent that is
// not finite gets the most).
int CellCount(double dExtent, double dCell, double dMaxCells)
{
    const double dCount = std::floor(dExtent / dCell) + 1.0;
    if (dCount >= dMaxCells || std::isnan(dCount))
        return static_cast<int>(dMaxCells);
    return dCount > 1.0 ? static_cast<int>(dCount) : 1;
}

} // namespace

CMXDelaunay::CMXDelaunay() = default;

CMXDelaunay::~CMXDelaunay() = default;

void CMXDelaunay::Triangulate(const CMXDelaunayVertexSet& vertices)
{
    {
        CMXDelaunayTriangleSet all;
        BuildTriangles(vertices, all);
        for (CMXDelaunayTriangle& existing : m_triangles)
            all.insert(std::move(existing));
        m_triangles.clear();
        m_triangles.reserve(all.size());
        while (!all.empty())
            m_triangles.push_back(std::move(all.extract(all.begin()).value()));
    } // The set's pool goes here, so that the fitting can use its memory again.
    m_unfitted.clear();
    for (std::uint32_t i = 0; i < m_triangles.size(); ++i)
        if (m_triangles[i].Fit() == 0 || !HasFiniteCoefficients(m_triangles[i]))
            m_unfitted.push_back(i);
    BuildGrid(0, m_forwardGrid);
    BuildGrid(1, m_inverseGrid);
}

void CMXDelaunay::Clear()
{
    m_triangles.clear();
    m_unfitted.clear();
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
    grid.nColumns = CellCount(dWidth, dCell, dMaxCells);
    grid.nRows = CellCount(dHeight, dCell, dMaxCells);
    if (static_cast<double>(grid.nColumns) * grid.nRows > dMaxCells) {
        // A long thin spread (or one too wide for doubles): widen the cells until the
        // grid has a sensible size.
        const double dWider = std::max(dWidth, dHeight) / std::sqrt(dMaxCells);
        if (std::isfinite(dWider) && dWider > 0.0) {
            grid.dCell = dWider;
            grid.nColumns = CellCount(dWidth, grid.dCell, dMaxCells);
            grid.nRows = CellCount(dHeight, grid.dCell, dMaxCells);
        } else {
            // Corners that are not finite: one cell holds every triangle.
            grid.dCell = DBL_MAX;
            grid.nColumns = grid.nRows = 1;
        }
    }

    const auto cellRange = [&grid](double dLow, double dHigh, double dOrigin, int nCount, int& nFirst, int& nLast) {
        nFirst = CellIndex(dLow, dOrigin, grid.dCell, nCount);
        nLast = CellIndex(dHigh, dOrigin, grid.dCell, nCount);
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
        return CellIndex(dValue, dOrigin, grid.dCell, nCount);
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
