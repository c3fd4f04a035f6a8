/*
 * Replaces land-category polygons by their outlines and farmland polygons by the boundaries they
 * share. Run handles the land category first, then scans each farmland layer, gathering the
 * segments a polygon shares with neighbours not yet passed and chaining them into lines. Both
 * stages fill one CMXBoundaryResult, which reaches the data set only through Commit at the end, so
 * SetContext must come before Run.
 */
#include "general/MXRefineAcre.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "general/MXSharedEdges.h"

#include <vector>

void CMXRefineAcre::SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager)
{
    m_pDataSet = pDataSet;
    m_pUndoManager = pUndoManager;
}

bool CMXRefineAcre::CommonSegments(const CMXPolygon& a, const CMXPolygon& b, CMXVertexList& segments)
{
    const CMXVertexList* ringA = a.GetRing(0);
    const CMXVertexList* ringB = b.GetRing(0);
    if (!ringA || !ringB)
        return false;
    bool bFound = false;
    for (int i = 0; i + 1 < ringA->m_nCount; ++i) {
        const CMXVertex& m = ringA->m_arrVertex[i];
        const CMXVertex& n = ringA->m_arrVertex[i + 1];
        for (int j = 0; j + 1 < ringB->m_nCount; ++j) {
            const CMXVertex& o = ringB->m_arrVertex[j];
            const CMXVertex& q = ringB->m_arrVertex[j + 1];
            if ((MXVertexEqual2D(m, o) && MXVertexEqual2D(n, q)) || (MXVertexEqual2D(m, q) && MXVertexEqual2D(n, o))) {
                // Taking B's vertices fixes B's direction and z. If A runs 1-2-3 and B runs 3-2-1,
                // the list becomes 2,1,3,2, which chains into two lines; with both running 1-2-3
                // it is 1,2,2,3 and gives one.
                segments.AddVertex(o);
                segments.AddVertex(q);
                bFound = true;
            }
        }
    }
    return bFound;
}

int CMXRefineAcre::Run(CMXUserLayer* pLandCategory, CMXUserLayer* pFarmland)
{
    if (!m_pDataSet || !pLandCategory || !pFarmland)
        return 0;
    // A group given as both land category and farmland loses each polygon once.
    CMXBoundaryResult result;
    m_pNewLines = &result.m_listNewLines;
    for (CMXSystemLayer* layer : pLandCategory->m_mxSystemLayerList) {
        if (!layer)
            continue;
        for (CMXEntity* entity : layer->m_mxEntityList) {
            if (m_pProgress)
                m_pProgress->StepIt();
            if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
                continue;
            auto* polygon = static_cast<CMXPolygon*>(entity);
            if (const CMXVertexList* ring = polygon->GetRing(0))
                result.AddLine(MXLineLike(*polygon, *ring));
            // A polygon without an outer ring gives no line but is still taken out.
            result.TakeOut(polygon);
        }
    }

    int nPairs = 0;
    CMXVertexList segments;
    for (CMXSystemLayer* layer : pFarmland->m_mxSystemLayerList) {
        if (!layer)
            continue;
        const CMXPolygonNeighbours neighbours(*layer);
        // Polygons the scan has passed count as taken out of the layer already.
        std::vector<char> passed(static_cast<std::size_t>(neighbours.GetCount()), 0);
        const auto isPassed = [&passed](int j) { return passed[static_cast<std::size_t>(j)] != 0; };
        for (int i = 0; i < neighbours.GetCount(); ++i) {
            if (m_pProgress)
                m_pProgress->StepIt();
            CMXPolygon* p = neighbours.PolygonAt(i);
            if (!p)
                continue;
            // CommonSegments only appends, so the list is emptied once per polygon and then
            // gathers the segments of all its neighbours.
            segments.RemoveAll();
            const bool bGoOn = neighbours.ForEachMeeting(i, m_pProgress, isPassed, [&](const CMXPolygon& e) {
                // Of three mutually adjacent polygons, the first meets two, the second one and the
                // third none, which makes 3 pairs.
                if (CommonSegments(*p, e, segments))
                    ++nPairs;
            });
            if (!bGoOn) {
                m_pNewLines = nullptr;
                return kCancelled;
            }
            // A polygon with nothing shared leaves the list empty: no line is made, yet it is
            // taken out below like the others.
            result.AddChains(segments, *p);
            // Marked only after its own scan, so later polygons skip it and no boundary is made
            // twice.
            passed[static_cast<std::size_t>(i)] = 1;
            result.TakeOut(p);
        }
    }
    m_pNewLines = nullptr;
    result.Commit(*m_pDataSet, m_pUndoManager, kOperation);
    return nPairs;
}
