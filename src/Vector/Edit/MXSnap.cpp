/*
 * Finds the point a click snaps to, near a pick box and by the rule in m_nSnapType. Snap gathers
 * the entities hit in the data sets, sorts them by how far their snap point lies from the pick
 * centre, and takes the first as the current one. For intersection snapping the candidates stay
 * unsorted and their outlines are crossed with one another instead. The result is left in m_vtSnap
 * and is meant only while m_bFound is 1; SnapToNextCandidate then steps through the candidates
 * that the last Snap left behind.
 */
#include "Vector/Edit/MXSnap.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Edit/MXPickSupport.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <iterator>

namespace {

double Distance(const CMXVertex& a, const CMXVertex& b)
{
    return MXDistance2D(a.x, a.y, b.x, b.y);
}

// Points, symbols and texts have no outline to cross or to snap along.
bool HasNoOutline(int nType)
{
    return nType == MX_ENTITY_POINT || nType == MX_ENTITY_SYMBOL || nType == MX_ENTITY_TEXT;
}

bool HasCentre(int nType)
{
    return nType == MX_ENTITY_CIRCLE || nType == MX_ENTITY_ELLIPSE || nType == MX_ENTITY_ARC;
}

// The point every snap type gives for a point, a symbol, a text, a circle, an ellipse
// and an arc when it has no vertex list of its own to search; the pick centre for
// entities of no type.
CMXVertex FixedSnapPoint(const CMXEntity& entity, const CMXVertex& vtCentre)
{
    const CMXVertex* place = MXEntityPlacePoint(entity);
    return place ? *place : vtCentre;
}

// The point nearest to c that the rule gives for each segment of every outline (the
// first one wins on equal distances). A list of one vertex gives that vertex; no vertex
// at all gives c.
template <typename SegmentRule>
CMXVertex NearestOnSegments(const CMXEntityOutlines& outlines, const CMXVertex& c, SegmentRule rule)
{
    CMXVertex best = c;
    // The negative value marks that nothing has been offered yet, so the first point is taken at
    // any distance and c itself never competes.
    double dBest = -1.0;
    auto offer = [&](const CMXVertex& v) {
        const double d = Distance(v, c);
        if (dBest < 0.0 || d < dBest) {
            best = v;
            dBest = d;
        }
    };
    for (const CMXVertexList* list : outlines) {
        if (list->m_nCount == 1)
            offer(list->m_arrVertex[0]);
        for (int i = 0; i + 1 < list->m_nCount; ++i)
            offer(rule(list->m_arrVertex[i], list->m_arrVertex[i + 1]));
    }
    return best;
}

} // namespace

void CMXSnap::Clear()
{
    m_bFound = 0;
    m_listPick.RemoveAll();
    m_listCurrent.RemoveAll();
    m_listCandidate.RemoveAll();
    m_arrCandidateDistance.clear();
    m_itCandidate = 0;
}

bool CMXSnap::OutlinesCross(const CMXVertexList& first, const CMXVertexList& second)
{
    return CMXSelect::OutlinesCross(first, second);
}

const CMXEntity* CMXSnap::GetCurrent() const
{
    return m_listCurrent.GetCount() > 0 ? *m_listCurrent.begin() : nullptr;
}

void CMXSnap::Snap(CMXMBR mbrPick)
{
    Clear();
    m_mbrPick = mbrPick;
    m_listPick.SetRectangle(mbrPick);
    // All data sets are searched, whichever is active. Null entries are passed on too, as
    // GatherCandidates returns at once for them.
    if (m_pMapFileSet)
        for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets)
            GatherCandidates(mbrPick, dataSet);

    const CMXVertex centre = mbrPick.GetCentre();
    if (m_listCandidate.GetCount() > 0) {
        const CMXEntity& current = **m_listCandidate.begin();
        m_listCurrent.AddTail(*m_listCandidate.begin());
        // The first candidate is in use already, so stepping goes on with the second.
        m_itCandidate = 1;
        // Without a crossing the snap falls back to the pick centre and m_bFound stays 0, although
        // the candidates and the current entity are kept.
        if (m_nSnapType == MX_SNAP_INTERSECT) {
            CMXVertex crossing;
            if (SnapIntersection(centre, crossing) == 0) {
                m_vtSnap = centre;
                return;
            }
            m_vtSnap = crossing;
        } else {
            m_vtSnap = SnapPointOf(current, centre);
        }
        m_bFound = 1;
    }

    if (m_nSnapType != MX_SNAP_END || !m_fnGetFirstVertex)
        return;
    const CMXVertex* first = m_fnGetFirstVertex();
    if (!first)
        return;
    // The vertex from the callback replaces an entity's point only when it is strictly nearer to
    // the centre. With no entity hit it has to lie in the pick box, or a click anywhere would snap
    // to it.
    if (m_bFound) {
        if (Distance(*first, centre) < Distance(m_vtSnap, centre))
            m_vtSnap = *first;
    } else if (mbrPick.ContainsVertex(*first)) {
        m_vtSnap = *first;
        m_bFound = 1;
    }
}

void CMXSnap::SnapToNextCandidate()
{
    AdvanceCandidate();
    // When the candidates have run out, m_bFound is 0 and m_vtSnap keeps its last value.
    if (m_bFound != 1)
        return;
    if (const CMXEntity* current = GetCurrent())
        m_vtSnap = SnapEndPoint(m_mbrPick.GetCentre(), *current);
}

int CMXSnap::AdvanceCandidate()
{
    m_listCurrent.RemoveAll();
    // With two candidates, Snap leaves m_itCandidate at 1; the first call takes the second entity,
    // and the next call finds none, empties the lists and withdraws the hit.
    if (m_itCandidate >= m_listCandidate.GetCount()) {
        m_listCandidate.RemoveAll();
        m_arrCandidateDistance.clear();
        m_itCandidate = 0;
        m_bFound = 0;
        return 1;
    }
    m_listCurrent.AddTail(m_listCandidate.GetAt(m_itCandidate++));
    return 1;
}

bool CMXSnap::IsHit(const CMXEntity& entity, const CMXMBR& mbrPick, const CMXVertexList& pickOutline) const
{
    const int nType = entity.GetType();
    // The caller has already found the boxes to overlap, which is enough for these types.
    if (HasNoOutline(nType))
        return true;
    if (nType == MX_ENTITY_CIRCLE)
        return MXCirclePassesNearPickCentre(static_cast<const CMXCircle&>(entity), mbrPick);
    // Lines, every ring of a polygon (a click inside a polygon does not hit it), ellipses
    // and arcs: the outline must cross the pick outline.
    const CMXEntityOutlines outlines(entity);
    for (const CMXVertexList* outline : outlines)
        if (OutlinesCross(*outline, pickOutline))
            return true;
    return false;
}

int CMXSnap::GatherCandidates(const CMXMBR& mbrPick, CMXVectorEngine* pDataSet)
{
    if (!pDataSet)
        return 1;
    CMXVertexList pickOutline;
    pickOutline.SetRectangle(mbrPick);
    // m_listCurrent serves as a work list for the hits of this data set. It is emptied again
    // below, so that Snap can put the one current entity in it.
    m_listCurrent.RemoveAll();
    for (CMXSystemLayer* layer : MXLayersInPriorityOrder(*pDataSet)) {
        if (mbrPick.GetRelation(layer->m_mxMBR) == MX_MBR_DISJOINT)
            continue;
        for (CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity || mbrPick.GetRelation(entity->m_mxMBR) == MX_MBR_DISJOINT ||
                !IsHit(*entity, mbrPick, pickOutline))
                continue;
            // Crossings are looked for among all candidates together, so for that type the hits go
            // straight into the list in arrival order, without distances.
            if (m_nSnapType == MX_SNAP_INTERSECT)
                m_listCandidate.AddTail(entity);
            else
                m_listCurrent.AddTail(entity);
        }
    }
    if (m_nSnapType == MX_SNAP_INTERSECT)
        return 1;

    // Insert this data set's hits into the sorted candidates: before the first that lies
    // farther away, so equal distances keep their arrival order.
    const CMXVertex centre = mbrPick.GetCentre();
    std::vector<CMXEntity*> sorted(m_listCandidate.begin(), m_listCandidate.end());
    // m_arrCandidateDistance runs parallel to the candidates, index by index. It carries over from
    // one data set to the next and is worked out again only when the sizes disagree.
    if (m_arrCandidateDistance.size() != sorted.size()) {
        m_arrCandidateDistance.clear();
        for (const CMXEntity* entity : sorted)
            m_arrCandidateDistance.push_back(Distance(SnapPointOf(*entity, centre), centre));
    }
    for (CMXEntity* entity : m_listCurrent) {
        const double d = Distance(SnapPointOf(*entity, centre), centre);
        // With distances 1, 3, 5 and a new hit at 3, the search passes 1 and 3 and inserts at
        // index 2, giving 1, 3, 3, 5. Entity and distance go in at the same index to keep both
        // lists in step.
        size_t nAt = 0;
        while (nAt < sorted.size() && m_arrCandidateDistance[nAt] <= d)
            ++nAt;
        sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(nAt), entity);
        m_arrCandidateDistance.insert(m_arrCandidateDistance.begin() + static_cast<std::ptrdiff_t>(nAt), d);
    }
    m_listCurrent.RemoveAll();
    m_listCandidate.RemoveAll();
    // The sorting was done on a copy, so the list is filled again in the new order.
    for (CMXEntity* entity : sorted)
        m_listCandidate.AddTail(entity);
    return 1;
}

CMXVertex CMXSnap::SnapPointOf(const CMXEntity& entity, const CMXVertex& vtCentre) const
{
    // GatherCandidates sorts by this same point, so the first candidate is the one whose snap
    // point lies nearest to the centre.
    switch (m_nSnapType) {
    case MX_SNAP_CENTER:
        return SnapCenterPoint(vtCentre, entity);
    case MX_SNAP_NEAR:
        return SnapNearPoint(vtCentre, entity);
    default:
        return SnapEndPoint(vtCentre, entity);
    }
}

CMXVertex CMXSnap::SnapEndPoint(const CMXVertex& vtCentre, const CMXEntity& entity) const
{
    const int nType = entity.GetType();
    if (HasNoOutline(nType) || HasCentre(nType))
        return FixedSnapPoint(entity, vtCentre);
    // The nearest vertex, inner vertices included, over every list of the entity.
    const CMXEntityOutlines outlines(entity);
    CMXVertex best = vtCentre;
    double dBest = -1.0;
    for (const CMXVertexList* list : outlines) {
        for (int i = 0; i < list->m_nCount; ++i) {
            const double d = Distance(list->m_arrVertex[i], vtCentre);
            if (dBest < 0.0 || d < dBest) {
                best = list->m_arrVertex[i];
                dBest = d;
            }
        }
    }
    return best;
}

CMXVertex CMXSnap::SnapCenterPoint(const CMXVertex& vtCentre, const CMXEntity& entity) const
{
    const int nType = entity.GetType();
    if (HasNoOutline(nType) || HasCentre(nType))
        return FixedSnapPoint(entity, vtCentre);
    // The middle of each segment competes, not the middle of the whole outline: a segment from
    // (0,0) to (10,4) offers (5,2), with the z of its first vertex.
    return NearestOnSegments(CMXEntityOutlines(entity), vtCentre, [](const CMXVertex& a, const CMXVertex& b) {
        return CMXVertex((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, a.z);
    });
}

CMXVertex CMXSnap::SnapNearPoint(const CMXVertex& vtCentre, const CMXEntity& entity) const
{
    // Circles, ellipses and arcs are not given their fixed point here; they go on to the outline
    // search, so the snap can lie along the curve.
    if (HasNoOutline(entity.GetType()))
        return FixedSnapPoint(entity, vtCentre);
    return NearestOnSegments(CMXEntityOutlines(entity), vtCentre, [&](const CMXVertex& a, const CMXVertex& b) {
        return MXClosestPointOnSegment(a, b, vtCentre);
    });
}

int CMXSnap::SnapIntersection(const CMXVertex& vtCentre, CMXVertex& vtOut)
{
    CMXVertexList crossings;
    int nPosition = 0;
    // nPosition is the index of the entity after this one, so each pair is met once and no entity
    // is crossed with itself. With three candidates the first meets the second and third, the
    // second meets the third, and the third meets none.
    for (const CMXEntity* entity : m_listCandidate) {
        ++nPosition;
        if (HasNoOutline(entity->GetType()))
            continue;
        const CMXEntityOutlines outlines(*entity);
        for (const CMXVertexList* outline : outlines)
            CollectIntersections(crossings, *outline, nPosition);
    }
    if (crossings.m_nCount == 0)
        return 0;
    // Of all crossings the one nearest to the pick centre wins; vtOut is not touched when there is
    // none.
    vtOut = crossings.PopNearestVertex(vtCentre);
    return 1;
}

void CMXSnap::CollectIntersections(CMXVertexList& listOut, const CMXVertexList& outline, int nFrom) const
{
    // For the last candidate nFrom equals the count and nothing is left to cross. The check also
    // keeps std::next from running past the end of the list.
    if (nFrom >= m_listCandidate.GetCount())
        return;
    for (auto it = std::next(m_listCandidate.begin(), nFrom); it != m_listCandidate.end(); ++it) {
        if (HasNoOutline((*it)->GetType()))
            continue;
        const CMXEntityOutlines others(**it);
        for (const CMXVertexList* other : others)
            MXIntersectVertexLists(&listOut, outline, *other);
    }
}
