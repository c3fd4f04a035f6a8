// How entities of different check classes lie against each other: entities leaving the
// boundary they belong in, parcels drawn twice, road crossings without a node entity, and
// road junctions without their crossroad polygon.
#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXGeosBridge.h"
#include "QA/QA20Main.h"
#include "QA/QAEntityIndex.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"

#include <algorithm>

namespace {

// Roads of this class are small roads, left out of the junction and node checks.
constexpr char kSmallRoad[] = "소로";

// Some entity of the index has the point inside its rectangle (borders included).
bool CoveredBy(const CQAEntityIndex& index, const CMXVertex& point, std::vector<int>& candidates)
{
    // The index only supplies candidates; the rectangle test below decides. candidates is
    // overwritten, so a caller must not pass the list it is iterating over.
    index.QueryAround(point, 0.0, candidates);
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](int i) { return MXMBRContainsPoint(index.At(i)->m_mxMBR, point); });
}

} // namespace

// Reports an inner entity when its outline properly crosses that of a bounding entity. Without a
// crossing there is no error, whether the entity lies inside or apart.
void CQA20Main::CheckOutBoundary(const QAEntityList& bounding, const QAEntityList& inner)
{
    const CQAEntityIndex index(bounding);
    const CMXGeosBridge geos;
    std::vector<int> candidates;
    for (CMXEntity* q : inner) {
        index.Query(q->m_mxMBR, candidates);
        const CMXEntity* crossed = nullptr;
        for (int i : candidates) {
            CMXEntity* p = index.At(i);
            const MXMBRRelation relation = p->m_mxMBR.GetRelation(q->m_mxMBR);
            // A contained box still needs the exact test, since the outline of an L-shaped
            // boundary can cut through an entity lying within its box.
            if (relation != MX_MBR_CONTAINS && relation != MX_MBR_INTERSECT && relation != MX_MBR_EQUAL)
                continue;
            // FindCrossingPoints appends to the shared m_vlCrossings, so the list is emptied at
            // once. Only the yes or no is needed here, and points left behind would turn up in the
            // next check that reads the list.
            const bool bCrosses = FindCrossingPoints(p, q, m_vlCrossings);
            m_vlCrossings.RemoveAll();
            if (bCrosses) {
                crossed = p;
                break;
            }
        }
        if (!crossed)
            continue;
        // A boundary entity may lie over two units at once.
        if (ClassOf(q->m_pSystemLayer) == 34 && std::any_of(candidates.begin(), candidates.end(), [&](int i) {
                const CMXEntity* other = index.At(i);
                // The crossed entity itself cannot serve as the excuse; an overlap with a second
                // candidate is required.
                return other != crossed && geos.TestRelation(MX_GEOS_OVERLAPS, *q, *other);
            }))
            continue;
        // Written at most once per inner entity, at its first vertex, however many boundaries it
        // crosses.
        AddError(QA_ERR_OUT_BOUNDARY, q, 0);
    }
}

// Takes two parcels for the same one when their boxes intersect or are equal and their areas
// nearly agree. The outlines are not compared.
void CQA20Main::CheckOneAcre(const QAEntityList& list38, const QAEntityList& list37)
{
    const CQAEntityIndex index(list38);
    std::vector<int> candidates;
    for (CMXEntity* q : list37) {
        if (q->GetType() != MX_ENTITY_POLYGON)
            continue;
        index.Query(q->m_mxMBR, candidates);
        for (int i : candidates) {
            const CMXEntity* p = index.At(i);
            if (p->GetType() != MX_ENTITY_POLYGON)
                continue;
            const MXMBRRelation relation = p->m_mxMBR.GetRelation(q->m_mxMBR);
            // Boxes in any other relation, such as one containing the other, are not compared.
            if (relation != MX_MBR_INTERSECT && relation != MX_MBR_EQUAL)
                continue;
            const double dDifference =
                static_cast<const CMXPolygon*>(q)->m_dArea - static_cast<const CMXPolygon*>(p)->m_dArea;
            // Areas of 250.004 and 250.000 differ by 0.004 and are reported; 250.02 against 250.00
            // is not. The first match ends the search, so a parcel is reported once.
            if (std::fabs(dDifference) < 0.01 && !IsFrameNodeEntity(p)) {
                AddError(QA_ERR_ONE_ACRE, q, 0);
                break;
            }
        }
    }
}

// Intersects each road that is not a small road with the area outlines and reports crossings that
// lie in no rectangle of a list34 or list45 entity.
void CQA20Main::CheckNodeMiss(const QAEntityList& list33, const QAEntityList& list17, const QAEntityList& list34,
                              const QAEntityList& list45)
{
    Progress().SetStatus("Q/A - Node Miss");
    Progress().SetRange(0, static_cast<int>(list17.size()));
    Progress().SetStep(1);
    if (list17.empty())
        return;
    // Must follow the test for an empty list, as front() needs an element. The name is read once,
    // so all roads of list17 are taken to belong to the same user layer.
    const std::string roadTable = UserLayerName(list17.front());
    const CQAEntityIndex areas(list33);
    const CQAEntityIndex nodes34(list34);
    const CQAEntityIndex nodes45(list45);
    std::vector<int> candidates;
    // A separate buffer for CoveredBy, because candidates is still being iterated over when it is
    // called.
    std::vector<int> covering;
    for (CMXEntity* road : list17) {
        // A false result ends the check early; errors written up to then remain.
        if (!StepProgress())
            return;
        if (MXSameTextIgnoringCase(m_attributes.Value(roadTable, "도로구분", road->m_nId), kSmallRoad))
            continue;
        areas.Query(road->m_mxMBR, candidates);
        for (int i : candidates) {
            const CMXEntity* area = areas.At(i);
            if (area->m_mxMBR.GetRelation(road->m_mxMBR) == MX_MBR_DISJOINT)
                continue;
            FindCrossingPoints(area, road, m_vlCrossings);
            for (int k = 0; k < m_vlCrossings.m_nCount; ++k) {
                // c refers into m_vlCrossings, so the list may be emptied only after this loop.
                const CMXVertex& c = m_vlCrossings.m_arrVertex[k];
                if (!CoveredBy(nodes34, c, covering) && !CoveredBy(nodes45, c, covering))
                    AddErrorAt(QA_ERR_NODE_MISS, road, c);
            }
            m_vlCrossings.RemoveAll();
        }
    }
}

// Applies the covering test of CheckNodeMiss to the lines of layer43, without leaving out any
// class and without progress steps. The error goes to the line, not to the area.
void CQA20Main::CheckSelfEntity(const QAEntityList& list33, const QAEntityList& layer43, const QAEntityList& list45,
                                const QAEntityList& list34)
{
    const CQAEntityIndex lines(layer43);
    const CQAEntityIndex nodes45(list45);
    const CQAEntityIndex nodes34(list34);
    std::vector<int> candidates;
    std::vector<int> covering;
    for (CMXEntity* area : list33) {
        lines.Query(area->m_mxMBR, candidates);
        for (int i : candidates) {
            CMXEntity* line = lines.At(i);
            if (area->m_mxMBR.GetRelation(line->m_mxMBR) == MX_MBR_DISJOINT)
                continue;
            // The points collect in the shared list, which has to be empty here and is emptied
            // again after each pair.
            FindCrossingPoints(area, line, m_vlCrossings);
            for (int k = 0; k < m_vlCrossings.m_nCount; ++k) {
                const CMXVertex& c = m_vlCrossings.m_arrVertex[k];
                if (!CoveredBy(nodes45, c, covering) && !CoveredBy(nodes34, c, covering))
                    AddErrorAt(QA_ERR_SELF_ENTITY, line, c);
            }
            m_vlCrossings.RemoveAll();
        }
    }
}

// Checks both directions: a junction inside an area polygon needs a list47 entity with the same
// box, and a list47 entity that no junction claims is reported at the end.
void CQA20Main::CheckCrossRoad(const QAEntityList& list33, const QAEntityList& list17, const QAEntityList& list47)
{
    // Runs parallel to list47; a mark means that some junction has claimed the entity.
    std::vector<bool> marked(list47.size(), false);
    // Road lines of the junctions, and their ends in walk order: first, then last vertex.
    std::vector<const CMXLine*> roads;
    for (CMXEntity* entity : list17) {
        // Guarantees a vertex, so that the positions 0 and m_nCount - 1 used below are valid.
        if (entity->GetType() != MX_ENTITY_LINE || static_cast<CMXLine*>(entity)->m_mxVertices.m_nCount <= 0)
            continue;
        const std::string table = entity->m_pSystemLayer ? entity->m_pSystemLayer->m_pszName : std::string();
        if (!MXSameTextIgnoringCase(m_attributes.Value(table, "도로구분", entity->m_nId), kSmallRoad))
            roads.push_back(static_cast<const CMXLine*>(entity));
    }
    struct End
    {
        int nRoad;
        int nVertex;
        CMXVertex point;
    };
    // Each road adds exactly two entries, even with a single vertex, so the ends of road r are at
    // 2 * r and 2 * r + 1: road 3 owns entries 6 and 7. Skipping an end would break that
    // arithmetic.
    std::vector<End> ends;
    std::vector<CMXMBR> endBoxes;
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const CMXVertexList& v = roads[r]->m_mxVertices;
        for (const int nVertex : {0, v.m_nCount - 1}) {
            const CMXVertex& point = v.m_arrVertex[nVertex];
            ends.push_back({static_cast<int>(r), nVertex, point});
            endBoxes.emplace_back(point.x, point.y, point.x, point.y);
        }
    }
    const CMXBoxGrid endIndex(endBoxes);
    const CQAEntityIndex areas(list33);
    const CQAEntityIndex crossroads(list47);
    std::vector<int> candidates;
    for (std::size_t r = 0; r < roads.size(); ++r) {
        for (int nEnd = 0; nEnd < 2; ++nEnd) {
            const CMXVertex& e = ends[2 * r + static_cast<std::size_t>(nEnd)].point;
            endIndex.Query(CMXMBR(e.x, e.y, e.x, e.y), candidates);
            int nCount = 0;
            // Points into ends, not into candidates, so it stays valid when candidates is refilled
            // by the area query.
            const End* meeting = nullptr;
            for (int c : candidates) {
                const End& other = ends[static_cast<std::size_t>(c)];
                // Only ends of later roads count, which also excludes the road's own other end.
                // Where roads 0, 1 and 2 meet, road 0 finds two and continues, while road 1 finds
                // one and stops. With a fourth road, both 0 and 1 find two.
                if (other.nRoad <= static_cast<int>(r) || !MXVertexEqual3D(other.point, e))
                    continue;
                // The second matching end settles the junction and becomes the place of a possible
                // error.
                if (++nCount == 2) {
                    meeting = &other;
                    break;
                }
            }
            if (!meeting)
                continue;
            // Three or more road ends meet here: the junction's polygon needs its crossroad.
            areas.QueryAround(e, 0.0, candidates);
            for (int a : candidates) {
                const CMXEntity* area = areas.At(a);
                if (area->GetType() != MX_ENTITY_POLYGON)
                    continue;
                const auto* polygon = static_cast<const CMXPolygon*>(area);
                // The ring count is tested first because ring 0 is read next. Only the outer ring
                // is considered.
                if (polygon->GetRingCount() == 0 || MXPointInRingV(polygon->GetRing(0), e) != 1)
                    continue;
                std::vector<int> matches;
                // The crossroad is recognised by an equal box alone; the shapes are not compared.
                // The match is used as a position in list47.
                crossroads.Query(area->m_mxMBR, matches);
                const auto equal = std::find_if(matches.begin(), matches.end(), [&](int k) {
                    return crossroads.At(k)->m_mxMBR.GetRelation(area->m_mxMBR) == MX_MBR_EQUAL;
                });
                if (equal != matches.end())
                    marked[static_cast<std::size_t>(*equal)] = true;
                else
                    AddError(QA_ERR_CROSS_ROAD, roads[static_cast<std::size_t>(meeting->nRoad)], meeting->nVertex);
                // The first polygon that contains the point settles the junction, so overlapping
                // areas cannot report it twice for the same end.
                break;
            }
        }
    }
    for (std::size_t k = 0; k < list47.size(); ++k)
        if (!marked[k])
            AddError(QA_ERR_CROSS_ROAD, list47[k], 0);
}
