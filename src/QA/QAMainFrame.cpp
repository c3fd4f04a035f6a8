// The sheet-frame check of every entity and the edge match with the neighbouring sheets.
#include "GeoProcess/MXGeometry.h"
#include "QA/QAErrorCode.h"
#include "QA/QAMain.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>

namespace {

// CheckReferenceFile pairs two nodes when x and y each agree within this, then holds z to the same
// limit: a height difference of 1e-6 or more is reported.
constexpr double kSamePoint = 1e-6;

} // namespace

// A point, symbol or text is judged by its placing point, a polygon by ring 0 and a line by its
// vertices. Line ends on the frame are no error: they are filed by side as nodes that
// CheckReferenceFile compares with the neighbouring sheet, so this has to run over the sheet
// before the edge match.
void CQAMain::CheckSheetFrame(CMXEntity* entity)
{
    // The loop over the sides reads corners[s + 1] up to index 4, the vertex that closes the
    // fourth side, so fewer than five vertices cannot be used.
    if (!entity || m_mxOutline.m_nCount < 5)
        return;
    const CMXVertexList* outline = &m_mxOutline;
    // Only -1 counts as outside; any other result of the ring test passes.
    const auto outside = [outline](const CMXVertex& v) { return MXPointInRingV(outline, v) == -1; };
    switch (entity->GetType()) {
    case MX_ENTITY_POINT:
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT:
        if (outside(*MXEntityPlacePoint(*entity)))
            AddError(QA_ERR_OVER_SHOOT, entity, 0);
        return;
    case MX_ENTITY_POLYGON: {
        const auto* polygon = static_cast<const CMXPolygon*>(entity);
        const CMXVertexList* ring = polygon->GetRingCount() > 0 ? polygon->GetRing(0) : nullptr;
        // The last vertex is left out because a closed ring repeats its first one there: a ring of
        // five vertices is tested at 0 to 3, which avoids a second error at the same place.
        for (int i = 0; ring && i + 1 < ring->m_nCount; ++i)
            if (outside(ring->m_arrVertex[i]))
                AddError(QA_ERR_OVER_SHOOT, entity, i);
        return;
    }
    case MX_ENTITY_LINE:
        break;
    default:
        return;
    }
    auto* line = static_cast<CMXLine*>(entity);
    const CMXVertex* v = line->m_mxVertices.m_arrVertex;
    const int n = line->m_mxVertices.m_nCount;
    // The ends are judged below; the vertex before the last is not looked at.
    for (int i = 1; i <= n - 3; ++i)
        if (outside(v[i]))
            AddError(QA_ERR_OVER_SHOOT, entity, i);
    // A single vertex has no neighbour to form an end segment with, and v[n - 2] below would read
    // before the array.
    if (n < 2)
        return;
    // Example with m_dOverTol 0.2, m_dUnderTol 0.5 and a smaller kOnFrame: dTol is 0.5. An end
    // inside the sheet and 0.3 from its side is an overshoot if its segment crosses the side,
    // otherwise an undershoot. At 0.1 the crossing end passes and the other is still an
    // undershoot. At 0.6 neither is reported.
    const double dTol = std::max(m_dOverTol, m_dUnderTol);
    const CMXVertex* corners = m_mxOutline.m_arrVertex;
    for (const int nEnd : {0, n - 1}) {
        const CMXVertex& end = v[nEnd];
        const CMXVertex& next = v[nEnd == 0 ? 1 : n - 2];
        const short nInRing = MXPointInRing(outline, end.x, end.y);
        int nSide = 0;
        double dNearest = MXDistancePointToLine(corners[0], corners[1], end);
        // Only a strictly smaller distance replaces the side, so an end equally near two sides at
        // a corner is filed under the lower number, and under that one alone.
        for (int s = 1; s < 4; ++s) {
            const double d = MXDistancePointToLine(corners[s], corners[s + 1], end);
            if (d < dNearest) {
                dNearest = d;
                nSide = s;
            }
        }
        // This comes before the ring test, so an end within kOnFrame becomes a node even when the
        // ring test puts it just outside.
        if (dNearest < kOnFrame) {
            InsertFrameNode(nSide, std::make_unique<CQAFrameNode>(line, end, nEnd));
        } else if (nInRing == -1) {
            AddError(QA_ERR_OVER_SHOOT, entity, nEnd);
        } else if (dNearest > kOnFrame && dNearest < dTol) {
            // An end segment crossing the side: the line left the sheet and came back.
            const CMXVertex& p = corners[nSide];
            const CMXVertex& q = corners[nSide + 1];
            if (MXSegmentsIntersect(end.x, end.y, next.x, next.y, p.x, p.y, q.x, q.y) == 1) {
                if (dNearest >= m_dOverTol)
                    AddError(QA_ERR_OVER_SHOOT, entity, nEnd);
            } else if (dNearest < m_dUnderTol) {
                AddError(QA_ERR_UNDER_SHOOT, entity, nEnd);
            }
        }
    }
}

// Fills the reference list with the neighbour's line ends that lie on the shared side. nSide
// counts from 1 while the outline counts from 0, so side 1 runs from vertex 0 to vertex 1 and side
// 4 from vertex 3 to vertex 4.
void CQAMain::CollectReferenceNodes(short nSide, CMXVectorEngine& reference)
{
    if (nSide < 1 || nSide > 4 || m_mxOutline.m_nCount < 5)
        return;
    const CMXVertex& p = m_mxOutline.m_arrVertex[nSide - 1];
    const CMXVertex& q = m_mxOutline.m_arrVertex[nSide];
    for (const CMXUserLayer* group : reference.m_mxUserLayerList) {
        if (group->m_pszName == QA_ERROR_GROUP_NAME)
            continue;
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            // The layers left out here must not take part in matching, or their line ends would
            // show up as ends the checked sheet lacks.
            if ((m_pClasses && m_pClasses->GetCodeByName(layer->m_pszName) == QA_LM_Z) || IsSkippedLayer(*layer))
                continue;
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (entity->GetType() != MX_ENTITY_LINE)
                    continue;
                auto* line = static_cast<CMXLine*>(entity);
                for (const int nEnd : EndsOf(line->m_mxVertices)) {
                    const CMXVertex& end = line->m_mxVertices.m_arrVertex[nEnd];
                    if (MXDistancePointToSegmentV(p, q, end.x, end.y) < kOnFrame)
                        InsertReferenceNode(nSide, std::make_unique<CQAFrameNode>(line, end, nEnd));
                }
            }
        }
    }
}

// Reports the half-open range from..to, so equal positions report nothing. With bOnEntity false
// the error carries only the place, which suits nodes whose entity belongs to the neighbour's data
// set.
void CQAMain::ReportNodes(short nCode, Position from, Position to, bool bOnEntity)
{
    for (; from != to; ++from)
        AddErrorAt(nCode, bOnEntity ? (*from)->m_pEntity : nullptr, (*from)->m_vtPoint);
}

// Walks the two node lists side by side like a merge. Both positions only move forward, so the
// lists have to run along the side in the same order. CollectReferenceNodes must have filled the
// reference list for this same side.
void CQAMain::CheckReferenceFile(short nSide)
{
    if (nSide < 1 || nSide > 4)
        return;
    const NodeList& sheetNodes = GetNodeList(static_cast<short>(nSide - 1));
    const NodeList& referenceNodes = GetNodeList(kReferenceList);
    CMXVectorEngine* checked = GetCheckedDataSet();
    CMXVectorEngine* reference = m_referenceSet.FindById(nSide);
    // Layer ids are resolved in the data set the entity came from, and the names are compared. A
    // layer that is not found gives an empty name.
    const auto layerName = [](CMXVectorEngine* dataSet, const CMXEntity* entity) -> std::string {
        const CMXSystemLayer* layer = dataSet && entity ? dataSet->FindSystemLayerById(entity->m_nLayerId) : nullptr;
        return layer ? layer->m_pszName : std::string();
    };
    BeginStage("Q/A - Reference File", static_cast<int>(sheetNodes.size()));
    Position pa = sheetNodes.begin();
    Position pr = referenceNodes.begin();
    while (pa != sheetNodes.end()) {
        // With the neighbour's nodes used up, the rest of this sheet's nodes have no partner.
        if (pr == referenceNodes.end()) {
            for (; pa != sheetNodes.end(); ++pa) {
                AddErrorAt(QA_ERR_EDGE_MATCH_MISS, (*pa)->m_pEntity, (*pa)->m_vtPoint);
                if (!StepProgress())
                    return;
            }
            break;
        }
        const CQAFrameNode& a = **pa;
        const CQAFrameNode& r = **pr;
        if (MXNearlyEqual(a.m_vtPoint.x, r.m_vtPoint.x, kSamePoint) &&
            MXNearlyEqual(a.m_vtPoint.y, r.m_vtPoint.y, kSamePoint)) {
            // The pair is already matched by x and y, so height and layer are judged separately
            // and one pair can give both errors.
            if (std::fabs(a.m_vtPoint.z - r.m_vtPoint.z) >= kSamePoint)
                AddErrorAt(QA_ERR_REF_Z_MISS, a.m_pEntity, a.m_vtPoint);
            if (layerName(checked, a.m_pEntity) != layerName(reference, r.m_pEntity))
                AddErrorAt(QA_ERR_REF_LAYER_MISS, a.m_pEntity, a.m_vtPoint);
        } else {
            // The neighbour has ends this sheet lacks before the partner of a.
            const Position partner = FindFrameNode(pr, kReferenceList, a.m_vtPoint);
            // Example: this sheet has A, C and the neighbour A, B, C. After the A pair, C meets B;
            // the search finds C further on, B is reported, and the next round pairs C with C.
            if (partner != referenceNodes.end()) {
                ReportNodes(QA_ERR_ENTITY_NONE, pr, partner, false);
                pr = partner;
                continue;
            }
            // This sheet has ends the neighbour lacks before the partner of r.
            const Position own = FindFrameNode(pa, static_cast<short>(nSide - 1), r.m_vtPoint);
            // The mirror case: the skipped nodes are this sheet's own, so their errors name the
            // entity.
            if (own != sheetNodes.end()) {
                ReportNodes(QA_ERR_EDGE_MATCH_MISS, pa, own, true);
                pa = own;
                continue;
            }
            // Neither node has a partner further on, so both are reported and both lists advance
            // by one. The first error has no entity because r belongs to the neighbour.
            AddErrorAt(QA_ERR_EDGE_MATCH_MISS, nullptr, r.m_vtPoint);
            AddErrorAt(QA_ERR_EDGE_MATCH_MISS, a.m_pEntity, a.m_vtPoint);
        }
        ++pa;
        ++pr;
        if (!StepProgress())
            return;
    }
    // What is left in the neighbour's list has no counterpart here.
    ReportNodes(QA_ERR_ENTITY_NONE, pr, referenceNodes.end(), false);
    SetCaption("Q/A");
}
