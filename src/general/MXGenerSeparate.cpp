/*
 * Replaces small buildings by a square of fixed size that keeps their place and direction.
 * SeparateOutline tests the area, takes the angle from MainWallDirection and the position from
 * SeparateCentre, and builds the rotated square. Run hands it to the replacement loop shared with
 * reduction, which also records the undo step.
 */
#include "general/MXGenerSeparate.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerDialogs.h"
#include "general/MXGenerReduce.h"

#include <cmath>

namespace {

double EdgeLength(const CMXVertex* v, int i)
{
    return MXDistance2D(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y);
}

// The midpoint of the two vertices farthest apart among vertices 0 .. n - 3.
CMXVertex SeparateCentre(const CMXVertexList& outline)
{
    const int n = outline.GetCount();
    const CMXVertex* v = outline.m_arrVertex;
    const int nCount = n - 2;
    int nBestI = 0;
    int nBestW = 0;
    double dBest = -1.0;
    for (int i = 0; i < nCount; ++i)
        for (int j = 1; j < nCount; ++j) {
            const int w = (i + j) % nCount;
            const double d = MXDistance2D(v[i].x, v[i].y, v[w].x, v[w].y);
            if (d > dBest) {
                dBest = d;
                nBestI = i;
                nBestW = w;
            }
        }
    return MXDividePoint(v[nBestI], v[nBestW], 1.0, 1.0);
}

} // namespace

// The outline needs at least two vertices, as the first edge is read at once. h holds the length
// of the best wall so far, and nStart and nEnd its ends.
double CMXGenerSeparate::MainWallDirection(const CMXVertexList& outline)
{
    const int n = outline.GetCount();
    const CMXVertex* v = outline.m_arrVertex;
    int nStart = 0;
    int nEnd = 1;
    double h = EdgeLength(v, 0);
    for (int i = 1; i <= n - 3; ++i) {
        const double u = EdgeLength(v, i);
        if (u <= h)
            continue;
        // A longer edge that runs straight on extends the wall: 10 followed by 12 gives h = 22
        // from vertex 0 to 2. After a corner, an edge of 30 starts a new wall at its own first
        // vertex.
        if (MXDistancePointToLine(v[i - 1], v[i + 1], v[i]) < kStraightness) {
            h += u;
        } else {
            h = u;
            nStart = i;
        }
        nEnd = i + 1;
    }
    const double dx = v[nEnd].x - v[nStart].x;
    const double dy = v[nEnd].y - v[nStart].y;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // A vertical wall is handled apart, since the slope would divide by zero.
    if (dx == 0.0)
        return dy > 0.0 ? M_PI / 2.0 : -M_PI / 2.0;
    // Opposite directions give the same angle, (1, 1) and (-1, -1) both pi/4. That is enough here,
    // because a square turned by half a circle is unchanged.
    return std::atan(dy / dx);
}

std::optional<CMXVertexList> CMXGenerSeparate::SeparateOutline(const CMXVertexList& outline, double dAreaLimit)
{
    // A building exactly at the limit is still replaced.
    if (outline.GetCount() < 3 || MXRingArea(&outline) > dAreaLimit)
        return std::nullopt;
    const double t = MainWallDirection(outline);
    const CMXVertex c = SeparateCentre(outline);
    const double dCos = std::cos(t);
    const double dSin = std::sin(t);
    static constexpr double kCorners[4][2] = {
        {-kHalfSide, -kHalfSide}, {kHalfSide, -kHalfSide}, {kHalfSide, kHalfSide}, {-kHalfSide, kHalfSide}};
    CMXVertexList square;
    square.AllocVertices(5);
    // The fifth pass repeats corner 0 through k % 4, so the closing vertex equals the first
    // exactly.
    for (int k = 0; k < 5; ++k) {
        const double dx = kCorners[k % 4][0];
        const double dy = kCorners[k % 4][1];
        // Turns the corner offset by t about the centre. With t = 0 and a centre of (100, 100),
        // the first corner is (93.75, 93.75) and the third (106.25, 106.25).
        square.AddXYZ(c.x + dCos * dx - dSin * dy, c.y + dSin * dx + dCos * dy, c.z);
    }
    return square;
}

short CMXGenerSeparate::Run(CMXSelect* pSelect)
{
    // The selection is checked before the dialog, so no question is asked when there is nothing to
    // work on.
    if (!pSelect || pSelect->m_nSelectState != MX_SELECT_DONE)
        return MX_TOOL_CHANGED;
    if (pSelect->m_listSelected.GetCount() == 0)
        return MX_TOOL_NONE;
    // The initial limit equals the area of the new square, 12.5 times 12.5.
    double dAreaSize = 156.25;
    if (!Dialogs().AskSeparate(dAreaSize))
        return MX_TOOL_CHANGED;
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return MX_TOOL_CHANGED;
    MXGenerReplaceOutlines(
        *dataSet, m_pUndoManager, pSelect->m_listSelected,
        [dAreaSize](const CMXVertexList& outline) { return SeparateOutline(outline, dAreaSize); }, MX_MODE_SEPARATE);
    return MX_TOOL_CHANGED;
}
