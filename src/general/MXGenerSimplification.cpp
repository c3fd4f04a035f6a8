#include "general/MXGenerSimplification.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cmath>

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

// The first vertex of the window that leaves the corridor from the anchor to the far
// point, by distance or by direction; -1. slopes[i - a] is SlopeDegrees(v[a], v[i]) for
// every i of the window and its far point: each vertex's slope from the anchor is taken
// once however often the window grows past it.
int CorridorSearch(const CMXVertex* v, int a, int b, double dDistance, double dAngle, const double* slopes)
{
    const double dFar = slopes[b - a];
    for (int i = a + 1; i < b; ++i) {
        if (MXDistancePointToLine(v[a], v[b], v[i]) > dDistance)
            return i;
        if (std::fabs(slopes[i - a] - dFar) > dAngle)
            return i;
    }
    return -1;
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
    // The slopes from the current anchor, as far as a window has reached.
    thread_local std::vector<double> slopes;
    slopes.assign(1, 0.0);
    flags[0] = 1;
    int a = 0;
    int q = 0;
    while (a + q + 2 <= n - 1) {
        const int b = a + q + 2;
        while (static_cast<int>(slopes.size()) <= b - a)
            slopes.push_back(SlopeDegrees(v[a], v[a + static_cast<int>(slopes.size())]));
        const int r = IsDistinct(v[b], v[a]) ? CorridorSearch(v, a, b, dDistance, dAngle, slopes.data())
                                             : DistanceSearch(v, a, b, dDistance);
        if (r == -1) {
            ++q;
        } else {
            flags[r] = 1;
            a = r;
            q = 0;
            slopes.assign(1, 0.0);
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
        if (vertices.GetCount() <= 2 || MarkVertices(vertices, params, flags) == 0)
            continue;
        CMXVertexList kept;
        for (int i = 0; i < vertices.GetCount(); ++i)
            if (flags[static_cast<std::size_t>(i)] == 1)
                kept.AddVertex(vertices.m_arrVertex[i]);
        change.Replace(entity, MXGenerReplacement(*entity, kept));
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
