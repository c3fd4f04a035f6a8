/*
 * Offers a loop that passes the outline of each selected building to a given function and gathers
 * the replacements in one change, and the outline function that reduction plugs into it.
 * ReduceOutline fixes a centre once, then alternates between finding the closest pair of vertices
 * and dropping one of the two until no pair is within the tolerance. Run only supplies the
 * tolerance and the selection. An empty optional from the outline function means that the entity
 * stays as it is.
 */
#include "general/MXGenerReduce.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerDialogs.h"

#include <cfloat>

void MXGenerReplaceOutlines(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, const CMXCursorList& selected,
                            const MXOutlineFunction& outlineFunction, short nOperation)
{
    CMXGenerChange change(dataSet);
    for (CMXEntity* entity : selected) {
        if (!entity)
            continue;
        const CMXVertexList* outline = MXGenerBuildingOutline(*entity);
        if (!outline)
            continue;
        std::optional<CMXVertexList> reshaped = outlineFunction(*outline);
        if (!reshaped)
            continue;
        change.Replace(entity, MXGenerReplacement(*entity, *reshaped));
    }
    // Recorded once after the loop, so that all replacements share one undo step.
    change.Record(pUndoManager, nOperation);
}

CMXVertex CMXGenerReduce::OutlineCentre(const CMXVertexList& outline)
{
    const int n = outline.GetCount();
    const CMXVertex* v = outline.m_arrVertex;
    if (n < 2)
        return n == 1 ? v[0] : CMXVertex(0.0, 0.0, 0.0);
    const int nDistinct = n - 1;
    int nBestI = 0;
    int nBestW = 0;
    double dBest = -1.0;
    // Every pair of distinct vertices is measured, and the strict comparison keeps the first of
    // equally long ones. With two vertices the inner loop never runs, and the result falls on
    // v[0].
    for (int i = 0; i < nDistinct; ++i)
        for (int j = 1; j < nDistinct; ++j) {
            const int w = (i + j) % nDistinct;
            const double d = MXDistance2D(v[i].x, v[i].y, v[w].x, v[w].y);
            if (d > dBest) {
                dBest = d;
                nBestI = i;
                nBestW = w;
            }
        }
    return MXDividePoint(v[nBestI], v[nBestW], 1.0, 1.0);
}

std::pair<int, int> CMXGenerReduce::FindClosestVertexPair(const CMXVertexList& outline, double dTolerance)
{
    const int n = outline.GetCount();
    const CMXVertex* v = outline.m_arrVertex;
    std::pair<int, int> best{-1, -1};
    if (n < 3)
        return best;
    double dBest = DBL_MAX;
    for (int i = 0; i <= n - 2; ++i)
        for (int j = i + 1; j <= n - 1; ++j) {
            // The first vertex and its repetition lie at distance 0, so they would win every
            // search and hide the real closest pair.
            if (i == 0 && j == n - 1)
                continue;
            const double d = MXDistance2D(v[i].x, v[i].y, v[j].x, v[j].y);
            if (d < dBest) {
                dBest = d;
                best = {i, j};
            }
        }
    // A pair exactly at the tolerance still counts as close.
    if (dBest > dTolerance)
        return {-1, -1};
    return best;
}

namespace {

// Removes the vertex; the first vertex and its repetition at the end are one corner, so
// removing either removes both, and the ring is closed again on the new first vertex.
void RemoveCorner(CMXVertexList& ring, int nIndex)
{
    const int nLast = ring.GetCount() - 1;
    if (nIndex != 0 && nIndex != nLast) {
        ring.RemoveAt(nIndex);
        return;
    }
    // The last vertex goes first, while its index is still valid. Removing A from A B C D A leaves
    // B C D, and the new closing vertex makes it B C D B.
    ring.RemoveAt(nLast);
    ring.RemoveAt(0);
    if (ring.GetCount() > 0)
        ring.AddVertex(ring.m_arrVertex[0]);
}

} // namespace

std::optional<CMXVertexList> CMXGenerReduce::ReduceOutline(const CMXVertexList& outline, double dTolerance)
{
    CMXVertexList working(outline);
    // Taken from the untouched outline, so the point of reference does not drift as vertices
    // disappear.
    const CMXVertex centre = OutlineCentre(outline);
    bool bRemoved = false;
    // Each pass removes a vertex and a ring of fewer than three yields no pair, so the loop ends.
    for (;;) {
        const auto [a, b] = FindClosestVertexPair(working, dTolerance);
        if (a < 0)
            break;
        const CMXVertex& p = working.m_arrVertex[a];
        const CMXVertex& q = working.m_arrVertex[b];
        // On equal distances the later vertex b is dropped.
        const bool bFirstNearer =
            MXDistance2D(p.x, p.y, centre.x, centre.y) < MXDistance2D(q.x, q.y, centre.x, centre.y);
        RemoveCorner(working, bFirstNearer ? a : b);
        bRemoved = true;
    }
    // The count includes the closing vertex, so more than 4 means at least four corners. A
    // rectangle has 5 vertices; losing one leaves 4, and the building keeps its old outline.
    if (working.GetCount() > 4 && bRemoved)
        return working;
    return std::nullopt;
}

short CMXGenerReduce::Run(CMXSelect* pSelect)
{
    double dTolerance = 12.5;
    if (!Dialogs().AskReduce(dTolerance))
        return MX_TOOL_CHANGED;
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet || !pSelect)
        return MX_TOOL_CHANGED;
    MXGenerReplaceOutlines(
        *dataSet, m_pUndoManager, pSelect->m_listSelected,
        [dTolerance](const CMXVertexList& outline) { return ReduceOutline(outline, dTolerance); }, MX_MODE_REDUCE);
    return MX_TOOL_CHANGED;
}
