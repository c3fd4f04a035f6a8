#include "general/MXRefineAcre.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "general/MXGenerCommand.h"
#include "general/MXGenerProgress.h"
#include "general/MXSharedEdges.h"

#include <memory>
#include <unordered_set>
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
    CMXCursorList newLines;
    m_pNewLines = &newLines;
    std::vector<std::unique_ptr<CMXLine>> lines;
    std::vector<CMXPolygon*> removed;
    // A group given as both land category and farmland loses each polygon once.
    std::unordered_set<CMXPolygon*> listed;
    auto takeOut = [&](CMXPolygon* polygon) {
        if (listed.insert(polygon).second)
            removed.push_back(polygon);
    };
    auto keep = [&](std::size_t nFirst) {
        for (std::size_t k = nFirst; k < lines.size(); ++k)
            newLines.AddTail(lines[k].get());
    };

    for (CMXSystemLayer* layer : pLandCategory->m_mxSystemLayerList) {
        if (!layer)
            continue;
        for (CMXEntity* entity : layer->m_mxEntityList) {
            if (m_pProgress)
                m_pProgress->StepIt();
            if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
                continue;
            auto* polygon = static_cast<CMXPolygon*>(entity);
            if (const CMXVertexList* ring = polygon->GetRing(0)) {
                lines.push_back(MXLineLike(*polygon, *ring));
                keep(lines.size() - 1);
            }
            takeOut(polygon);
        }
    }

    int nPairs = 0;
    std::vector<int> candidates;
    CMXVertexList segments;
    for (CMXSystemLayer* layer : pFarmland->m_mxSystemLayerList) {
        if (!layer)
            continue;
        const CMXPolygonNeighbours neighbours(*layer);
        // Polygons the scan has passed count as taken out of the layer already.
        std::vector<char> passed(static_cast<std::size_t>(neighbours.GetCount()), 0);
        for (int i = 0; i < neighbours.GetCount(); ++i) {
            if (m_pProgress)
                m_pProgress->StepIt();
            CMXPolygon* p = neighbours.PolygonAt(i);
            if (!p)
                continue;
            segments.RemoveAll();
            neighbours.Query(p->m_mxMBR, candidates);
            for (int j : candidates) {
                if (passed[static_cast<std::size_t>(j)])
                    continue;
                if (m_pProgress && m_pProgress->CheckCancelButton()) {
                    m_pNewLines = nullptr;
                    return kCancelled;
                }
                const CMXPolygon* e = neighbours.PolygonAt(j);
                if (e->m_nId == p->m_nId || !CMXMBR::IsIntersectRelation(p->m_mxMBR.GetRelation(e->m_mxMBR)))
                    continue;
                if (CommonSegments(*p, *e, segments))
                    ++nPairs;
            }
            const std::size_t nFirst = lines.size();
            MXChainSegments(segments, *p, lines);
            keep(nFirst);
            passed[static_cast<std::size_t>(i)] = 1;
            takeOut(p);
        }
    }
    m_pNewLines = nullptr;

    CMXGenerChange change(*m_pDataSet);
    for (std::unique_ptr<CMXLine>& line : lines)
        change.Add(std::move(line));
    for (CMXPolygon* polygon : removed)
        change.Remove(polygon);
    change.Record(m_pUndoManager, kOperation);
    return nPairs;
}
