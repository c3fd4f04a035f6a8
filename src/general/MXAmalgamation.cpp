/*
 * Finds road polygons that are too narrow by measuring their width at the middle of centre lines,
 * and moves them to an error layer. Run passes each polygon through MatchCentreLines, which tests
 * whole lines, and then MatchClippedCentreLines, which tests the pieces cut by the outline. Both
 * rely on TestCentreLine for the verdict and collect narrow polygons in m_lstRemove through List.
 * MoveListed works from that list, so it has to come after Run.
 */
#include "general/MXAmalgamation.h"

#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXGeometryEntity.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <memory>

void CMXAmalgamation::List(CMXPolygon* pPolygon)
{
    m_lstRemove.AddUniqueId(pPolygon);
}

// The lines of the layer are gathered once and reused until another layer is asked for; each call
// then only filters them by bounding box. A returned line may therefore overlap the box without
// its geometry touching it.
std::vector<CMXLine*> CMXAmalgamation::CandidateCentreLines(CMXUserLayer* pCentreLineLayer, const CMXMBR& box)
{
    if (pCentreLineLayer != m_pGatheredLayer) {
        m_pGatheredLayer = pCentreLineLayer;
        m_arrCentreLines.clear();
        if (pCentreLineLayer)
            for (CMXSystemLayer* layer : pCentreLineLayer->m_mxSystemLayerList) {
                if (!layer || layer == m_pSmallRoadLayer)
                    continue;
                for (CMXEntity* entity : layer->m_mxEntityList)
                    if (entity && entity->GetType() == MX_ENTITY_LINE)
                        m_arrCentreLines.push_back(static_cast<CMXLine*>(entity));
            }
    }
    std::vector<CMXLine*> candidates;
    for (CMXLine* line : m_arrCentreLines)
        if (CMXMBR::IsIntersectRelation(line->m_mxMBR.GetRelation(box)))
            candidates.push_back(line);
    return candidates;
}

// Lines no longer than the tolerance are refused, since both their ends could count as lying on
// the same edge.
bool CMXAmalgamation::EndOnOutline(const CMXLine& line, const CMXPolygon& polygon, bool bFirst) const
{
    const CMXVertexList& vertices = line.m_mxVertices;
    const CMXVertexList* ring = polygon.GetRing(0);
    if (!ring || vertices.m_nCount == 0 || line.m_dLength <= kOnOutline)
        return false;
    const CMXVertex& end = vertices.m_arrVertex[bFirst ? 0 : vertices.m_nCount - 1];
    // The edge's whole straight line counts, even far beyond the edge itself.
    for (int k = 0; k + 1 < ring->m_nCount; ++k)
        if (MXDistancePointToLine(ring->m_arrVertex[k], ring->m_arrVertex[k + 1], end) < kOnOutline)
            return true;
    return false;
}

// Returns 1 when the line settles the question, whether or not the polygon was listed, and 0 when
// another line should be tried. A line with both ends on the outline is judged by its own width
// alone.
int CMXAmalgamation::TestCentreLine(CMXUserLayer* pCentreLineLayer, CMXLine* pLine, CMXPolygon* pPolygon)
{
    if (!pLine || !pPolygon || pLine->m_mxVertices.m_nCount == 0)
        return 0;
    const bool bFirstOn = EndOnOutline(*pLine, *pPolygon, true);
    const bool bLastOn = EndOnOutline(*pLine, *pPolygon, false);
    if (bFirstOn && bLastOn) {
        if (IsNarrow(MXPolygonWidthAtLineMiddle(pLine, pPolygon, m_dWidth)))
            List(pPolygon);
        return 1;
    }
    if (!bFirstOn && !bLastOn)
        return 0;
    const CMXVertexList& vertices = pLine->m_mxVertices;
    const CMXVertex& inner = vertices.m_arrVertex[bFirstOn ? vertices.m_nCount - 1 : 0];
    // The free end has to lie inside the outer ring; otherwise the line leaves the road and gives
    // no verdict here.
    if (MXPointInRing(pPolygon->GetRing(0), inner.x, inner.y) != 1)
        return 0;
    // A line ending inside the road meets others there: the road is narrow only when
    // every line meeting at that end says so.
    const CMXMBR square(inner.x - kInnerEndReach, inner.y - kInnerEndReach, inner.x + kInnerEndReach,
                        inner.y + kInnerEndReach);
    int nTotal = 0;
    int nNarrow = 0;
    for (CMXLine* other : CandidateCentreLines(pCentreLineLayer, square)) {
        ++nTotal;
        if (IsNarrow(MXPolygonWidthAtLineMiddle(other, pPolygon, m_dWidth)))
            ++nNarrow;
    }
    // With three lines at the end, three narrow ones list the polygon, two settle it as wide
    // enough, and none leaves it undecided so that later lines are still tried.
    if (nTotal == 0 || nNarrow == 0)
        return 0;
    if (nNarrow == nTotal)
        List(pPolygon);
    return 1;
}

// The first line that gives a verdict ends the search, so the order of the gathered lines can
// affect the result.
void CMXAmalgamation::MatchCentreLines(CMXUserLayer* pCentreLineLayer, CMXPolygon* pPolygon)
{
    for (CMXLine* line : CandidateCentreLines(pCentreLineLayer, pPolygon->m_mxMBR))
        if (TestCentreLine(pCentreLineLayer, line, pPolygon) == 1)
            return;
}

// Handles lines that run across the outline, whose own ends need not lie on it. A polygon whose
// box meets no centre line at all is listed without any measurement.
void CMXAmalgamation::MatchClippedCentreLines(CMXUserLayer* pCentreLineLayer, CMXPolygon* pPolygon)
{
    const CMXVertexList* ring = pPolygon->GetRing(0);
    bool bFound = false;
    for (CMXLine* line : CandidateCentreLines(pCentreLineLayer, pPolygon->m_mxMBR)) {
        bFound = true;
        if (!ring || !CMXSelect::OutlinesCross(line->m_mxVertices, *ring))
            continue;
        CMXSelect clip;
        clip.ClipByRing(true, line, *ring);
        // The remaining pieces are still tested after a verdict, so a later piece of the same line
        // can list the polygon. Only further lines are skipped.
        bool bDecided = false;
        for (CMXSelectionRecord* item : clip.m_listClip) {
            auto* record = static_cast<CMXClipRecord*>(item);
            for (CMXEntity* piece : record->m_listSelectedPart)
                if (piece && piece->GetType() == MX_ENTITY_LINE &&
                    TestCentreLine(pCentreLineLayer, static_cast<CMXLine*>(piece), pPolygon) == 1)
                    bDecided = true;
        }
        if (bDecided)
            return;
    }
    if (!bFound)
        List(pPolygon);
}

void CMXAmalgamation::Run(IMXOperationProgress* pProgress)
{
    if (!m_pDataSet || !m_pRoadAreaLayer)
        return;
    // Forgetting the gathered layer makes the next query read the centre lines again, picking up
    // edits made since an earlier run.
    m_pGatheredLayer = nullptr;
    for (CMXSystemLayer* layer : m_pRoadAreaLayer->m_mxSystemLayerList) {
        if (!layer)
            continue;
        const std::vector<CMXEntity*> entities(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
        if (pProgress) {
            pProgress->SetRange(0, static_cast<int>(entities.size()));
            pProgress->SetStep(1);
        }
        for (CMXEntity* entity : entities) {
            if (pProgress)
                pProgress->StepIt();
            if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
                continue;
            auto* polygon = static_cast<CMXPolygon*>(entity);
            MatchCentreLines(m_pCentreLineLayer, polygon);
            // This pass runs even when the first one reached a verdict, so it can list a polygon
            // that the first pass left alone.
            MatchClippedCentreLines(m_pCentreLineLayer, polygon);
        }
    }
}

// The result tells whether the error layer had to be created, not whether polygons were moved: it
// is false when they go into an existing layer.
bool CMXAmalgamation::MoveListed(CMXUndoManager* pUndoManager)
{
    if (!m_pDataSet || m_lstRemove.GetCount() == 0)
        return false;
    CMXUserLayer* group = m_pDataSet->FindUserLayerByName(kErrorLayerGroup);
    if (!group) {
        auto made = std::make_unique<CMXUserLayer>();
        made->SetName(kErrorLayerGroup);
        made->SetDescription(kErrorLayerGroup);
        if (m_pDataSet->AddUserLayer(made.get()) != MX_RESULT_SUCCESS)
            return false;
        // Ownership is released only after the data set accepts the layer; on failure the
        // unique_ptr still frees it. The system layer below follows the same pattern.
        group = made.release();
    }
    bool bLayerMade = false;
    CMXSystemLayer* layer = group->FindSystemLayerByName(kErrorLayer);
    if (!layer) {
        auto made = std::make_unique<CMXSystemLayer>();
        made->SetName(kErrorLayer);
        made->m_nUserLayerId = group->m_nLayerId;
        if (m_pDataSet->AddSystemLayer(made.get()) != MX_RESULT_SUCCESS)
            return false;
        layer = made.release();
        bLayerMade = true;
    }
    // The moved polygon is a copy under the same id, so that an undo can put the
    // original back into its own layer.
    CMXCursorList before;
    // The two lists stay parallel: a polygon enters both or neither, so each original lines up
    // with its copy.
    CMXCursorList after;
    for (CMXEntity* entity : m_lstRemove) {
        auto moved = std::make_unique<CMXPolygon>(*static_cast<CMXPolygon*>(entity));
        moved->m_nId = entity->m_nId;
        moved->m_nLayerId = layer->m_nLayerId;
        // Original and copy share one id, so the original leaves the data set before the copy goes
        // in. If the insert fails, the original is put back and the copy is freed.
        m_pDataSet->RemoveEntity(entity);
        if (m_pDataSet->InsertEntity(moved.get()) != MX_RESULT_SUCCESS) {
            m_pDataSet->InsertEntity(entity);
            continue;
        }
        before.AddTail(entity);
        after.AddTail(moved.release());
    }
    // The originals are now outside the data set. The undo record needs them to restore the old
    // state; without an undo manager nothing else will use them, so they are deleted here.
    if (pUndoManager)
        pUndoManager->AddModifyRecord(&before, &after, kOperation);
    else
        before.DeleteAllEntities();
    return bLayerMade;
}
