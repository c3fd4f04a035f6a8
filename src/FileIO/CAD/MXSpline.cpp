#include "FileIO/CAD/MXSpline.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"

std::vector<CMXVertex> g_arrSplinePoints;

namespace {

// Each halving halves the control point's distance from the chord; past this many the
// distance is below what a double can tell from the chord for any coordinate, so a
// piece that still counts as bent (non-finite input) stops refining here.
constexpr int kMaxHalvings = 64;

CMXVertex Mid(const CMXVertex& u, const CMXVertex& v)
{
    return MXDividePoint(u, v, 1.0, 1.0);
}

// 2V - U in x and y, U's z.
CMXVertex Mirror(const CMXVertex& u, const CMXVertex& v)
{
    return MXDividePoint(u, v, 2.0, -1.0);
}

void FlattenPiece(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, double dTolerance, int nDepth)
{
    const CMXVertex end = Mid(b, c);
    const CMXVertex rightStart = Mid(Mid(end, b), Mid(a, b));
    const CMXVertex rightControl = Mid(end, b);

    // The left half, refined towards A: each kept point is nearer to A than the last.
    std::vector<CMXVertex> kept;
    CMXVertex control = b;
    CMXVertex leftEnd = end;
    double dDistance = MXDistancePointToLine(a, end, b);
    while (dDistance > dTolerance && static_cast<int>(kept.size()) < kMaxHalvings) {
        leftEnd = Mid(Mid(leftEnd, control), Mid(a, control));
        kept.push_back(leftEnd);
        control = Mid(a, control);
        dDistance = MXDistancePointToLine(a, leftEnd, control);
    }
    g_arrSplinePoints.insert(g_arrSplinePoints.end(), kept.rbegin(), kept.rend());

    if (MXDistancePointToLine(rightStart, end, rightControl) > dTolerance && nDepth < kMaxHalvings)
        FlattenPiece(rightStart, rightControl, end, dTolerance, nDepth + 1);
    g_arrSplinePoints.push_back(end);
}

} // namespace

void MXFlattenSplinePiece(CMXVertex a, CMXVertex b, CMXVertex c, double dTolerance)
{
    FlattenPiece(a, b, c, dTolerance, 0);
}

bool MXSmoothSpline(const CMXLine* line, double dTolerance)
{
    if (!line || line->m_mxVertices.m_nCount < 3)
        return false;
    const CMXVertex* p = line->m_mxVertices.m_arrVertex;
    const int n = line->m_mxVertices.m_nCount;
    if (!MXVertexEqual3D(p[0], p[n - 1])) {
        g_arrSplinePoints.push_back(p[0]);
        MXFlattenSplinePiece(p[0], p[1], p[2], dTolerance);
        for (int i = 1; i <= n - 3; ++i)
            MXFlattenSplinePiece(Mid(p[i], p[i + 1]), p[i + 1], p[i + 2], dTolerance);
        // On the straight line of the last edge, ending at the last vertex.
        MXFlattenSplinePiece(Mid(p[n - 2], p[n - 1]), p[n - 2], Mirror(p[n - 2], p[n - 1]), dTolerance);
        return true;
    }
    const std::size_t nBefore = g_arrSplinePoints.size();
    MXFlattenSplinePiece(p[0], p[1], p[2], dTolerance);
    // The curve of a closed polygon starts inside its first piece, where its last
    // piece comes back to.
    const std::size_t nAdded = g_arrSplinePoints.size() - nBefore;
    const std::size_t nDropped = nAdded / 4 + 1;
    g_arrSplinePoints.erase(g_arrSplinePoints.begin() + static_cast<std::ptrdiff_t>(nBefore),
                            g_arrSplinePoints.begin() + static_cast<std::ptrdiff_t>(nBefore + nDropped));
    for (int i = 1; i <= n - 3; ++i)
        MXFlattenSplinePiece(Mid(p[i], p[i + 1]), p[i + 1], p[i + 2], dTolerance);
    // A first piece that left no point closes on the first vertex instead.
    const CMXVertex first = g_arrSplinePoints.size() > nBefore ? g_arrSplinePoints[nBefore] : p[0];
    MXFlattenSplinePiece(Mid(p[n - 2], p[n - 1]), p[n - 1], Mirror(p[n - 1], first), dTolerance);
    return true;
}
