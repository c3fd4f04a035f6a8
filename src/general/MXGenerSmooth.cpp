/*
 * Rounds the corners of the selected lines by replacing their vertices with points on curve
 * pieces. Run asks for the tolerance, SmoothLine walks one line's corners in order, and
 * SubdivideCorner appends each piece's points to the shared output vector. A piece ends on a
 * segment midpoint, where the next one starts, and leaves its own start point to the caller. The
 * pieces therefore have to be made in line order.
 */
#include "general/MXGenerSmooth.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerDialogs.h"

namespace {

// The midpoint with the first point's z.
CMXVertex Mid(const CMXVertex& p, const CMXVertex& q)
{
    return CMXVertex((p.x + q.x) / 2.0, (p.y + q.y) / 2.0, p.z);
}

// The point beyond q as far from q as p is, with p's z.
CMXVertex Reflect(const CMXVertex& p, const CMXVertex& q)
{
    return CMXVertex(2.0 * q.x - p.x, 2.0 * q.y - p.y, p.z);
}

} // namespace

void CMXGenerSmooth::SubdivideCorner(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, double dTolerance,
                                     std::vector<CMXVertex>& out, int nDepth)
{
    const CMXVertex q = Mid(b, c);
    double d = MXDistancePointToLine(a, q, b);
    const CMXVertex r = Mid(q, b);
    // t is the curve's halfway point: a=(0,0), b=(8,0), c=(8,16) give q=(8,8), r=(8,4) and
    // t=(6,2). With a tolerance of 2 the call adds (6,2), then (8,8).
    const CMXVertex t = Mid(r, Mid(a, b));

    CMXVertex stack[kStackSize];
    int nStacked = 0;
    CMXVertex w = b;
    CMXVertex p = q;
    while (d > dTolerance && nStacked < kStackSize) {
        const CMXVertex x = Mid(p, w);
        const CMXVertex wHalf = Mid(a, w);
        p = Mid(wHalf, x);
        stack[nStacked++] = p;
        w = wHalf;
        d = MXDistancePointToLine(a, p, w);
    }
    // The loop halves towards a, so the point nearest a was stacked last; popping restores the
    // order along the curve.
    while (nStacked > 0)
        out.push_back(stack[--nStacked]);

    if (nDepth < kMaxDepth && MXDistancePointToLine(t, q, r) > dTolerance)
        SubdivideCorner(t, r, q, dTolerance, out, nDepth + 1);
    out.push_back(q);
}

bool CMXGenerSmooth::SmoothLine(const CMXVertexList& vertices, double dTolerance, std::vector<CMXVertex>& out)
{
    out.clear();
    const int n = vertices.GetCount();
    const CMXVertex* v = vertices.m_arrVertex;
    if (n < 3)
        return false;
    const bool bClosed = MXVertexEqual3D(v[0], v[n - 1]);
    if (bClosed && n == 3)
        return false;
    if (!bClosed) {
        out.push_back(v[0]);
        SubdivideCorner(v[0], v[1], v[2], dTolerance, out);
    }
    for (int i = 1; i <= n - 3; ++i)
        SubdivideCorner(Mid(v[i], v[i + 1]), v[i + 1], v[i + 2], dTolerance, out);
    if (!bClosed) {
        // The reflection makes the midpoint taken inside the call land on the last vertex: (0,0)
        // and (10,0) reflect to (20,0), whose midpoint with (0,0) is (10,0). All these points are
        // in line, so apart from rounding only that end is added.
        SubdivideCorner(Mid(v[n - 2], v[n - 1]), v[n - 2], Reflect(v[n - 2], v[n - 1]), dTolerance, out);
        return true;
    }
    const CMXVertex first = out.front();
    SubdivideCorner(Mid(v[n - 2], v[n - 1]), v[n - 1], Reflect(v[n - 1], first), dTolerance, out);
    // The closing piece ends on the first point in x and y; its z is made the first
    // point's too, so that the smoothed ring is closed in all three and smooths again.
    out.back() = first;
    return true;
}

void CMXGenerSmooth::SmoothLines(const CMXCursorList& selected, double dTolerance)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return;
    CMXGenerChange change(*dataSet);
    for (CMXEntity* entity : selected) {
        if (!entity || entity->GetType() != MX_ENTITY_LINE)
            continue;
        const CMXVertexList& vertices = static_cast<CMXLine*>(entity)->m_mxVertices;
        if (!SmoothLine(vertices, dTolerance, m_NewVertexList))
            continue;
        CMXVertexList smoothed;
        smoothed.AllocVertices(static_cast<int>(m_NewVertexList.size()));
        for (const CMXVertex& point : m_NewVertexList)
            smoothed.AddVertex(point);
        change.Replace(entity, MXGenerReplacement(*entity, smoothed));
    }
    change.Record(m_pUndoManager, 0);
}

short CMXGenerSmooth::Run(CMXSelect* pSelect)
{
    if (!pSelect || pSelect->m_listSelected.GetCount() == 0)
        return MX_TOOL_CHANGED;
    MXSmoothingParams params;
    // At a tolerance of 0 a curved corner would stop only at the caps, with up to 11 points from
    // each of 41 nested calls.
    if (Dialogs().AskSmoothing(params) && params.nMethod == 0 && params.fTolerance > 0.0f)
        SmoothLines(pSelect->m_listSelected, static_cast<double>(params.fTolerance));
    return MX_TOOL_CHANGED;
}
