/*
 * Turns polygons that share outline segments into lines, one system layer at a time. For each
 * polygon, Run lists its outer ring segments, lets every meeting neighbour strike out the shared
 * ones and chains the rest into lines. New lines and outgoing polygons collect in a
 * CMXBoundaryResult, and the data set changes only at the final Commit, so SetContext must come
 * before Run.
 */
#include "general/MXPolygonToLine.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "general/MXSharedEdges.h"

int CMXPolygonToLine::SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager)
{
    m_pDataSet = pDataSet;
    m_pUndoManager = pUndoManager;
    return 1;
}

bool CMXPolygonToLine::RemoveCommonSegments(const CMXPolygon& p, const CMXPolygon& e, CMXVertexList* pSegments)
{
    const CMXVertexList* ringP = p.GetRing(0);
    const CMXVertexList* ringE = e.GetRing(0);
    if (!ringP || !ringE || !pSegments)
        return false;
    bool bShared = false;
    CMXVertexList& s = *pSegments;
    // No segment is formed from the last vertex back to the first, so a ring closes only when its
    // last vertex repeats its first.
    for (int i = 0; i + 1 < ringP->m_nCount; ++i) {
        const CMXVertex& a = ringP->m_arrVertex[i];
        const CMXVertex& b = ringP->m_arrVertex[i + 1];
        for (int j = 0; j + 1 < ringE->m_nCount; ++j) {
            const CMXVertex& c = ringE->m_arrVertex[j];
            const CMXVertex& d = ringE->m_arrVertex[j + 1];
            if (!((MXVertexEqual2D(a, c) && MXVertexEqual2D(b, d)) || (MXVertexEqual2D(a, d) && MXVertexEqual2D(b, c))))
                continue;
            // Set even when an earlier neighbour has already struck the segment from the list, so
            // the pair still counts.
            bShared = true;
            // A pair that moves into the removed place is first looked at by the next
            // shared segment's scan.
            for (int k = 0; k + 1 < s.m_nCount; k += 2) {
                const CMXVertex& s0 = s.m_arrVertex[k];
                const CMXVertex& s1 = s.m_arrVertex[k + 1];
                if ((MXVertexEqual2D(a, s0) && MXVertexEqual2D(b, s1)) ||
                    (MXVertexEqual2D(b, s0) && MXVertexEqual2D(a, s1))) {
                    // Removing the start shifts the end into its place, so the same index is
                    // removed twice: with k = 2, entries 2 and 3 go.
                    s.RemoveAt(k);
                    s.RemoveAt(k);
                }
            }
        }
    }
    return bShared;
}

int CMXPolygonToLine::Run(CMXUserLayer* pLayerGroup)
{
    if (!m_pDataSet || !pLayerGroup)
        return 0;
    CMXBoundaryResult result;
    m_pNewLines = &result.m_listNewLines;
    int nPairs = 0;
    CMXVertexList segments;
    for (CMXSystemLayer* layer : pLayerGroup->m_mxSystemLayerList) {
        if (!layer)
            continue;
        // Nothing is added or removed while a layer is scanned, so positions hold.
        const CMXPolygonNeighbours neighbours(*layer);
        for (int i = 0; i < neighbours.GetCount(); ++i) {
            if (m_pProgress)
                m_pProgress->StepIt();
            CMXPolygon* p = neighbours.PolygonAt(i);
            if (!p)
                continue;
            MXOuterRingSegments(*p, segments);
            bool bShared = false;
            const bool bGoOn = neighbours.ForEachMeeting(i, m_pProgress, nullptr, [&](const CMXPolygon& e) {
                if (RemoveCommonSegments(*p, e, &segments)) {
                    ++nPairs;
                    bShared = true;
                }
            });
            if (!bGoOn) {
                // The pointer refers to the local result, which dies on return and frees its
                // uncommitted lines.
                m_pNewLines = nullptr;
                return kCancelled;
            }
            if (bShared) {
                result.TakeOut(p);
                // Ring A-B-C-A that loses B-C leaves A-B and C-A, which become two lines because C
                // is not B. When every segment is shared, no line is made and the polygon just
                // goes.
                result.AddChains(segments, *p);
            }
        }
    }
    m_pNewLines = nullptr;
    result.Commit(*m_pDataSet, m_pUndoManager, kOperation);
    return nPairs;
}
