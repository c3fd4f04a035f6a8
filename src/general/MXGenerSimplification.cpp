#include "general/MXGenerSimplification.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The vertices differ by 1e-6 or more in x, y or z.
bool IsDistinct(const CMXVertex& a, const CMXVertex& b)
{
    return std::fabs(a.x - b.x) >= 1e-6 || std::fabs(a.y - b.y) >= 1e-6 || std::fabs(a.z - b.z) >= 1e-6;
}

// The slope angle of a->b in degrees with the one-argument arctangent, so that opposite
// directions agree and a vertical one gives +-90; a point onto itself gives 0.
double SlopeDegrees(const CMXVertex& a, const CMXVertex& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0.0)
        return dy > 0.0 ? 90.0 : (dy < 0.0 ? -90.0 : 0.0);
    return std::atan(dy / dx) * 180.0 / (4.0 * std::atan(1.0));
}

// The first vertex after the anchor that lies farther than the tolerance from it; -1.
int DistanceSearch(const CMXVertex* v, int a, int b, double dDistance)
{
    for (int i = a + 1; i < b; ++i)
        if (MXDistance2D(v[a].x, v[a].y, v[i].x, v[i].y) > dDistance)
            return i;
    return -1;
}

// The direction test of the corridor: whether the slopes of a->i and a->b (SlopeDegrees)
// differ by more than the angle tolerance. Taking the two arctangents for every vertex
// of every window is most of the work, so the test first compares the cosine of that
// difference with the tolerance's cosine: the one-argument arctangent measures a
// direction turned into the half-plane x > 0, so with the unit vectors of the two
// directions so turned, their dot product is the cosine of the difference of the two
// slopes, which lies between 0 and 180 degrees, where the cosine falls. Only where the
// dot product is within kCosineMargin of the tolerance's cosine (far beyond the
// rounding of either way), or where a direction is vertical, unset or not finite, do the
// slopes themselves decide, so the answer is always SlopeDegrees'.
class CDirectionTest
{
public:
    explicit CDirectionTest(double dAngle)
        : m_dAngle(dAngle), m_bByCosine(dAngle >= 0.0 && dAngle <= 180.0),
          m_dCosine(std::cos(dAngle * (4.0 * std::atan(1.0)) / 180.0))
    {}

    struct Direction
    {
        double x;
        double y;
    };

    // The unit vector of a->b turned into x > 0; NaN where the slope is not the
    // arctangent's (dx = 0) or the length is out of safe range.
    static Direction Of(const CMXVertex& a, const CMXVertex& b)
    {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double dLength = std::sqrt(dx * dx + dy * dy);
        if (dx == 0.0 || !(dLength > 1e-150 && dLength < 1e150))
            return {std::nan(""), std::nan("")};
        const double dTurn = dx > 0.0 ? 1.0 / dLength : -1.0 / dLength;
        return {dx * dTurn, dy * dTurn};
    }

    bool Leaves(const CMXVertex& a, const CMXVertex& i, const CMXVertex& b, const Direction& toI,
                const Direction& toB) const
    {
        if (m_bByCosine) {
            const double dCosine = toI.x * toB.x + toI.y * toB.y;
            if (dCosine < m_dCosine - kCosineMargin)
                return true;
            if (dCosine > m_dCosine + kCosineMargin)
                return false;
        }
        return std::fabs(SlopeDegrees(a, i) - SlopeDegrees(a, b)) > m_dAngle;
    }

private:
    static constexpr double kCosineMargin = 1e-9;
    double m_dAngle;
    bool m_bByCosine;
    double m_dCosine;
};

// The first vertex of the window that leaves the corridor from the anchor to the far
// point, by distance or by direction; -1. directions[i - a] is the direction of a->i
// for every i of the window and its far point: each vertex's direction from the anchor
// is taken once however often the window grows past it.
int CorridorSearch(const CMXVertex* v, int a, int b, double dDistance, const CDirectionTest& test,
                   const CDirectionTest::Direction* directions)
{
    const CDirectionTest::Direction& toFar = directions[b - a];
    // The terms of the distance from the line through v[a] and v[b] (MXDistancePointToLine,
    // the same operations in the same order, so the same values) are the window's, taken
    // once instead of once per vertex.
    const double dy = v[b].y - v[a].y;
    const double dx = v[b].x - v[a].x;
    const double den = std::sqrt(dy * dy + dx * dx);
    if (den == 0.0) {
        // The far point differs from the anchor in z alone.
        for (int i = a + 1; i < b; ++i)
            if (MXDistancePointToLine(v[a], v[b], v[i]) > dDistance ||
                test.Leaves(v[a], v[i], v[b], directions[i - a], toFar))
                return i;
        return -1;
    }
    const double offset = dy * v[a].x - dx * v[a].y;
    for (int i = a + 1; i < b; ++i) {
        if (std::fabs(dy * v[i].x - dx * v[i].y - offset) / den > dDistance)
            return i;
        if (test.Leaves(v[a], v[i], v[b], directions[i - a], toFar))
            return i;
    }
    return -1;
}

// What MXGenerReplacement makes of the line with the kept vertices, once linked, without
// copying the old line's own vertices on the way: they are set aside while its other
// members are copied, and are back in place before this returns.
std::unique_ptr<CMXEntity> ReplacementLine(CMXLine& line, CMXVertexList&& kept)
{
    struct SetAside
    {
        CMXVertexList& place;
        CMXVertexList held;
        ~SetAside() { place = std::move(held); }
    } own{line.m_mxVertices, std::move(line.m_mxVertices)};
    auto replacement = std::make_unique<CMXLine>(line);
    replacement->m_mxVertices = std::move(kept);
    replacement->m_nId = line.m_nId;
    // Its rectangle and length are taken when the data set links it (CMXGenerChange::
    // Replace inserts it), as MXGenerReplacement takes them beforehand: the same values.
    return replacement;
}

int CountDropped(const std::vector<short>& flags)
{
    return static_cast<int>(std::count(flags.begin(), flags.end(), short(0)));
}

} // namespace

int CMXGenerSimplification::MarkByDistanceAndAngle(const CMXVertexList& vertices, double dDistance, double dAngle,
                                                   std::vector<short>& flags)
{
    const int n = vertices.GetCount();
    const CMXVertex* v = vertices.m_arrVertex;
    const CDirectionTest test(dAngle);
    // The directions from the current anchor, as far as a window has reached.
    thread_local std::vector<CDirectionTest::Direction> directions;
    directions.assign(1, CDirectionTest::Direction{0.0, 0.0});
    flags[0] = 1;
    int a = 0;
    int q = 0;
    while (a + q + 2 <= n - 1) {
        const int b = a + q + 2;
        while (static_cast<int>(directions.size()) <= b - a)
            directions.push_back(CDirectionTest::Of(v[a], v[a + static_cast<int>(directions.size())]));
        const int r = IsDistinct(v[b], v[a]) ? CorridorSearch(v, a, b, dDistance, test, directions.data())
                                             : DistanceSearch(v, a, b, dDistance);
        if (r == -1) {
            ++q;
        } else {
            flags[r] = 1;
            a = r;
            q = 0;
            directions.assign(1, CDirectionTest::Direction{0.0, 0.0});
        }
    }
    flags[n - 1] = 1;
    return CountDropped(flags);
}

int CMXGenerSimplification::MarkByLang(const CMXVertexList& vertices, int nLookAhead, double dTolerance,
                                       std::vector<short>& flags)
{
    const int n = vertices.GetCount();
    const CMXVertex* v = vertices.m_arrVertex;
    const int nReach = std::max(nLookAhead, 1);
    flags[0] = 1;
    int a = 0;
    while (a < n - 1) {
        int f = std::min(a + nReach, n - 1);
        for (; f > a + 1; --f) {
            bool bFits = true;
            for (int i = a + 1; i < f && bFits; ++i)
                bFits = MXDistancePointToSegment(v[i].x, v[i].y, v[a].x, v[a].y, v[f].x, v[f].y) <= dTolerance;
            if (bFits)
                break;
        }
        flags[f] = 1;
        a = f;
    }
    return CountDropped(flags);
}

int CMXGenerSimplification::MarkByDouglas(const CMXVertexList& vertices, double dTolerance, std::vector<short>& flags)
{
    const int n = vertices.GetCount();
    const CMXVertex* v = vertices.m_arrVertex;
    flags[0] = flags[n - 1] = 1;
    // Stretches still to split, as (first, last); a stack keeps the depth off the call stack.
    std::vector<std::pair<int, int>> stretches{{0, n - 1}};
    while (!stretches.empty()) {
        const auto [first, last] = stretches.back();
        stretches.pop_back();
        int nFarthest = -1;
        double dFarthest = dTolerance;
        for (int i = first + 1; i < last; ++i) {
            const double d = MXDistancePointToSegment(v[i].x, v[i].y, v[first].x, v[first].y, v[last].x, v[last].y);
            if (d > dFarthest) {
                dFarthest = d;
                nFarthest = i;
            }
        }
        if (nFarthest < 0)
            continue;
        flags[nFarthest] = 1;
        stretches.emplace_back(first, nFarthest);
        stretches.emplace_back(nFarthest, last);
    }
    return CountDropped(flags);
}

int CMXGenerSimplification::MarkVertices(const CMXVertexList& vertices, const MXSimplificationParams& params,
                                         std::vector<short>& flags)
{
    const int n = vertices.GetCount();
    flags.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    if (n < 2) {
        std::fill(flags.begin(), flags.end(), short(1));
        return 0;
    }
    switch (params.nMethod) {
    case MX_SIMPLIFY_LANG:
        return MarkByLang(vertices, params.nLookAhead, params.dLangTolerance, flags);
    case MX_SIMPLIFY_DOUGLAS:
        return MarkByDouglas(vertices, params.dDouglasTolerance, flags);
    default:
        return MarkByDistanceAndAngle(vertices, params.dDistanceTolerance, params.dAngleTolerance, flags);
    }
}

void CMXGenerSimplification::SimplifyLines(const CMXCursorList& selected, const MXSimplificationParams& params)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return;
    CMXGenerChange change(*dataSet);
    std::vector<short> flags;
    for (CMXEntity* entity : selected) {
        if (!entity || entity->GetType() != MX_ENTITY_LINE)
            continue;
        const CMXVertexList& vertices = static_cast<CMXLine*>(entity)->m_mxVertices;
        if (vertices.GetCount() <= 2)
            continue;
        const int nDropped = MarkVertices(vertices, params, flags);
        if (nDropped == 0)
            continue;
        CMXVertexList kept;
        kept.AllocVertices(vertices.GetCount() - nDropped);
        for (int i = 0; i < vertices.GetCount(); ++i)
            if (flags[static_cast<std::size_t>(i)] == 1)
                kept.AddVertex(vertices.m_arrVertex[i]);
        change.Replace(entity, ReplacementLine(*static_cast<CMXLine*>(entity), std::move(kept)));
    }
    change.Record(m_pUndoManager, MX_MODE_SIMPLIFICATION);
}

short CMXGenerSimplification::Run(CMXSelect* pSelect)
{
    if (!pSelect || pSelect->m_listSelected.GetCount() == 0)
        return MX_TOOL_CHANGED;
    MXSimplificationParams params;
    if (Dialogs().AskSimplification(params))
        SimplifyLines(pSelect->m_listSelected, params);
    return MX_TOOL_CHANGED;
}
