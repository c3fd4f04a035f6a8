// The Q/A 2.0 checks of single entities: layer types, the sheet frame, heights and
// contour elevations, fixed attribute values, small areas, overlapping polygons, and the
// frame nodes of a neighbouring sheet.
#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "QA/QA20Main.h"
#include "QA/QAEntityIndex.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Distance from the frame within which a point lies on it.
constexpr double kOnFrame = 0.01;

// Ring 0 is the outer ring. The result is null for a null entity, another type or a polygon
// without rings, so callers use it as their polygon test too.
const CMXVertexList* OuterRing(const CMXEntity* entity)
{
    if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
        return nullptr;
    const auto* polygon = static_cast<const CMXPolygon*>(entity);
    return polygon->GetRingCount() > 0 ? polygon->GetRing(0) : nullptr;
}

// The insertion point of a placed symbol or text; null for other types.
const CMXVertex* InsertionPoint(const CMXEntity* entity)
{
    switch (entity->GetType()) {
    case MX_ENTITY_SYMBOL:
        return &static_cast<const CMXSymbolEntity*>(entity)->m_vtInsertion;
    case MX_ENTITY_TEXT:
        return &static_cast<const CMXText*>(entity)->m_vtInsertion;
    default:
        return nullptr;
    }
}

// True when r is a multiple of dInterval, give or take 0.00001. For interval 5, 25 leaves 0 and
// fits; 14.999999 leaves 4.999999, which is 0.000001 short of 5, and fits; 12 leaves 2 and does
// not. The second test is needed because fmod gives nearly the whole interval for a value just
// below a multiple.
bool IsOnInterval(double r, double dInterval)
{
    const double dRest = std::fmod(r, dInterval);
    return (dRest >= 0.0 && dRest < 0.00001) || std::fabs(dInterval - dRest) < 0.00001;
}

} // namespace

// ---------------------------------------------------------------- layer types

int CQA20Main::CheckLayerType(CMXEntity* entity, short nCheckClass)
{
    // Answers 1 when the entity's type suits its class and 0 when it does not; a refusal also adds
    // the layer error. The duplicate and small area checks may add further errors without changing
    // the answer.
    const CMXSystemLayer* layer = entity->m_pSystemLayer;
    if (m_nLandInfoMode && layer) {
        const std::string& name =
            layer->IsByLayer() && layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : layer->m_pszName;
        if (MXSameTextIgnoringCase(name, "A001"))
            return 1;
    }
    const int nType = entity->GetType();
    const auto refuse = [&] {
        AddError(QA_ERR_LAYER_MISS, entity, 0);
        return 0;
    };
    switch (nCheckClass) {
    case 1:
    case 11:
    case 17:
    case 36:
    case 41:
    case 43:
    case 51:
    case 53:
        if (nType != MX_ENTITY_LINE)
            return refuse();
        CheckLineDuplicates(static_cast<const CMXLine*>(entity));
        return 1;
    case 4:
        if (nType != MX_ENTITY_POLYGON)
            return refuse();
        CheckRingDuplicates(static_cast<const CMXPolygon*>(entity));
        return 1;
    case 19:
    case 33:
    case 34:
    case 35:
    case 37:
    case 38:
    case 39:
    case 40:
    case 42:
    case 44:
    case 46:
    case 47:
    case 49:
    case 52:
        if (nType != MX_ENTITY_POLYGON)
            return refuse();
        // SetUp turns the land-information codes 34 and 35 into 2 and 3, the codes CheckSmallArea
        // has limits for, so without this test the limits would apply to those sheets as well.
        if (!m_nLandInfoMode)
            CheckSmallArea(static_cast<const CMXPolygon*>(entity));
        CheckRingDuplicates(static_cast<const CMXPolygon*>(entity));
        return 1;
    case 32:
    case 54:
        return nType == MX_ENTITY_LINE ? 1 : refuse();
    // A polygon gives 1. A line gives 0 on both paths: without an error for the kind 목교, after a
    // layer error for another kind.
    case 45:
        if (nType == MX_ENTITY_POLYGON)
            return 1;
        if (nType != MX_ENTITY_LINE)
            return refuse();
        // A wooden bridge drawn as a line is allowed but not taken into the bridge list.
        if (m_attributes.Value(UserLayerName(entity), "종류", entity->m_nId) != "목교")
            refuse();
        return 0;
    case 48:
    case 50:
        return nType == MX_ENTITY_POINT || nType == MX_ENTITY_SYMBOL || nType == MX_ENTITY_TEXT ? 1 : refuse();
    case 55:
        return nType == MX_ENTITY_SYMBOL ? 1 : refuse();
    case 56:
    case 57:
        return nType == MX_ENTITY_POLYGON ? 1 : refuse();
    default:
        return refuse();
    }
}

void CQA20Main::CheckSmallArea(const CMXPolygon* polygon)
{
    if (!polygon)
        return;
    const double dArea = polygon->m_dArea;
    // The limit depends on the scale code: an area of 0.05 is reported for code 2, where the limit
    // is 0.1, but not for code 3, where it is 0.02. Other codes have no limit here.
    if ((m_nScaleCode == 2 && dArea < 0.1) || (m_nScaleCode == 3 && dArea < 0.02))
        AddError(QA_ERR_SMALL_AREA, polygon, 0);
}

// ---------------------------------------------------------------- the sheet frame

int CQA20Main::TestEndAgainstFrame(const CMXVertex& point, const CMXVertex& /*neighbour*/, CMXEntity* entity,
                                   int nVertexIndex)
{
    // The result is 1 beyond the frame, -1 just short of it, 0 on it and 2 for nothing to report.
    // A point on the frame is also stored as a frame node for the edge matching. The frame needs
    // five vertices, the four corners and the first again; without them nothing is tested or
    // stored.
    if (m_vlFrame.m_nCount < 5)
        return 2;
    const double dTolerance = std::max(m_dOverTol, m_dUnderTol);
    double dNearest = 0.0;
    for (int s = 0; s < 4; ++s) {
        const double d = MXDistancePointToLine(m_vlFrame.m_arrVertex[s], m_vlFrame.m_arrVertex[s + 1], point);
        if (s == 0 || d < dNearest)
            dNearest = d;
        // The loop does not stop at the first hit, so a point at a corner of the frame gets a node
        // in the lists of both sides that meet there.
        if (d < kOnFrame)
            InsertFrameNode(s, std::make_unique<CQAFrameNode>(entity, point, nVertexIndex));
    }
    if (dNearest < kOnFrame)
        return 0;
    const short nInside = MXPointInRingV(&m_vlFrame, point);
    // With an undershoot tolerance of 0.3 and an overshoot tolerance of 0.5, a point inside gives
    // -1 at 0.2 from the frame and 2 at 0.4, while a point outside gives 1 at either distance.
    if (dNearest == kOnFrame || dNearest >= dTolerance)
        return nInside == -1 ? 1 : 2;
    if (nInside == -1)
        return 1;
    if (nInside == 1 && dNearest < m_dUnderTol)
        return -1;
    return 2;
}

void CQA20Main::CheckFrameBoundary(CMXEntity* entity)
{
    // In land-information mode only the frame nodes are gathered.
    const auto report = [&](int nResult, int nVertex) {
        if (m_nLandInfoMode)
            return;
        if (nResult == 1)
            AddError(QA_ERR_OVER_SHOOT, entity, nVertex);
        else if (nResult == -1)
            AddError(QA_ERR_UNDER_SHOOT, entity, nVertex);
    };
    switch (entity->GetType()) {
    case MX_ENTITY_LINE: {
        const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
        const int n = list.m_nCount;
        if (n <= 1)
            return;
        const CMXVertex* v = list.m_arrVertex;
        // Inner vertices are tested as well as the ends, so a line that touches the edge midway
        // gets a frame node there. The last vertex follows on its own because it has no next one
        // to pass as neighbour.
        for (int i = 0; i + 1 < n; ++i)
            report(TestEndAgainstFrame(v[i], v[i + 1], entity, i), i);
        report(TestEndAgainstFrame(v[n - 1], v[n - 2], entity, n - 1), n - 1);
        return;
    }
    case MX_ENTITY_POLYGON: {
        const CMXVertexList* ring = OuterRing(entity);
        if (!ring)
            return;
        // Stops before the last vertex: in a closed ring it repeats the first, and its frame node
        // would be stored twice. Holes are not tested.
        for (int i = 0; i + 1 < ring->m_nCount; ++i)
            report(TestEndAgainstFrame(ring->m_arrVertex[i], ring->m_arrVertex[i + 1], entity, i), i);
        return;
    }
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT:
        if (!m_nLandInfoMode && m_vlFrame.m_nCount >= 5 && MXPointInRingV(&m_vlFrame, *InsertionPoint(entity)) == -1)
            AddError(QA_ERR_OVER_SHOOT, entity, 0);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- heights

void CQA20Main::CheckZValues(const CMXEntity* entity, short nCheckClass)
{
    const int nType = entity->GetType();
    if (nCheckClass == 50) {
        // Class 50 turns the rule round: its point, symbol or text must have a height, and one
        // within 0.000001 of zero counts as none. Further down class 32 is let through, and for
        // the rest a z other than exactly 0 is the error.
        const CMXVertex* place =
            nType == MX_ENTITY_POINT ? &static_cast<const CMXPoint*>(entity)->m_vtPoint : InsertionPoint(entity);
        if (place && std::fabs(place->z) < 1e-6)
            AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
        return;
    }
    if (nCheckClass == 32)
        return;
    if (nType == MX_ENTITY_LINE) {
        const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
        for (int i = 0; i < list.m_nCount; ++i)
            if (list.m_arrVertex[i].z != 0.0) {
                // One error is enough for a line, while a polygon gets one for each raised vertex
                // of its outer ring.
                AddError(QA_ERR_Z_VALUE_INCLUDE, entity, i);
                return;
            }
    } else if (const CMXVertexList* ring = OuterRing(entity)) {
        for (int i = 0; i < ring->m_nCount; ++i)
            if (ring->m_arrVertex[i].z != 0.0)
                AddError(QA_ERR_Z_VALUE_INCLUDE, entity, i);
    } else if (const CMXVertex* insertion = InsertionPoint(entity); insertion && insertion->z != 0.0) {
        AddError(QA_ERR_Z_VALUE_INCLUDE, entity, 0);
    }
}

void CQA20Main::QA4ZValueAmbigous(const CMXEntity* entity, const CQAAttributeRecord& conRow)
{
    const std::string& table = conRow.m_strTable;
    // The row's value list does two jobs: its first entry names the field that holds the height,
    // the rest are the kinds allowed in the row's own field. Hence the search for the kind begins
    // one past the front.
    const std::string heightField = conRow.m_values && !conRow.m_values->empty() ? conRow.m_values->front() : "";
    std::string height;
    if (m_attributes.Read(table, heightField, entity->m_nId, height) != QAAttributeRead::Found) {
        AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
        return;
    }
    // atof gives 0 for text that does not start with a number, and the range test below then
    // reports it.
    const double r = std::atof(height.c_str());
    std::string kindValue;
    if (m_attributes.Read(table, conRow.m_strField, entity->m_nId, kindValue) != QAAttributeRead::Found) {
        AddError(QA_ERR_ATTRIBUTE_FIX, entity, 0);
        return;
    }
    const std::vector<std::string>& values = conRow.m_values ? *conRow.m_values : std::vector<std::string>();
    const bool bListed = std::any_of(values.begin() + (values.empty() ? 0 : 1), values.end(),
                                     [&](const std::string& k) { return kindValue.find(k) != std::string::npos; });
    if (!bListed) {
        AddError(QA_ERR_ATTRIBUTE_FIX, entity, 0);
        return;
    }
    // The kind is found as part of the text, so longer values match too. A kind with neither word
    // gets 0 and is held to the height range alone, not to an interval.
    const int nKind = kindValue.find("주곡") != std::string::npos   ? 1
                      : kindValue.find("계곡") != std::string::npos ? 2
                                                                    : 0;
    if (r <= 0.0 || r > 1900.0) {
        AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
        return;
    }
    double dFirst = 0.0;
    double dSecond = 0.0;
    if (m_nScaleCode == 3) {
        dFirst = 1.0;
        dSecond = 5.0;
    } else if (m_nScaleCode == 2 || m_nScaleCode == 8) {
        dFirst = 5.0;
        dSecond = 25.0;
    } else {
        // The flag keeps this to one box instead of one for each entity checked.
        if (!m_bIntervalMessageShown)
            MXMessageBox("내부 오류발생 QA4ZValueAmbigous");
        m_bIntervalMessageShown = true;
        return;
    }
    // For scale code 3 the steps are 1 and 5: 주곡 fits at 12 but not at 15, because a multiple of 5
    // belongs to 계곡, which in turn fits at 15 and not at 12. For codes 2 and 8 the same holds with
    // 5 and 25.
    const bool bFits = nKind == 1   ? IsOnInterval(r, dFirst) && !IsOnInterval(r, dSecond)
                       : nKind == 2 ? IsOnInterval(r, dSecond)
                                    : true;
    if (!bFits)
        AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
}

// ---------------------------------------------------------------- fixed attributes

void CQA20Main::CheckFixAttributes(const CMXEntity* entity)
{
    if (!m_pAttributeList)
        return;
    const std::string table = UserLayerName(entity);
    for (const auto& row : *m_pAttributeList) {
        if (row->m_nKind != QA_ATTRIBUTE_FIX || !MXSameTextIgnoringCase(row->m_strTable, table))
            continue;
        const std::string value = m_attributes.Value(table, row->m_strField, entity->m_nId);
        // With a value list the attribute must equal one entry, apart from case; without one it
        // must be filled in. A list with no entries allows nothing. Each row that fails adds its
        // own error, so an entity can be reported more than once.
        const bool bAllowed =
            row->m_values
                ? std::any_of(row->m_values->begin(), row->m_values->end(),
                              [&](const std::string& allowed) { return MXSameTextIgnoringCase(allowed, value); })
                : !value.empty();
        if (!bAllowed)
            AddError(QA_ERR_ATTRIBUTE_FIX, entity, 0);
    }
}

// ---------------------------------------------------------------- overlapping entities

void CQA20Main::CheckOverlapArea(const QAEntityList& a, const QAEntityList& b)
{
    // The index is built for this one call; to test one list against several, build it once and
    // use the other overload.
    const CQAEntityIndex index(a);
    CheckOverlapArea(index, b);
}

void CQA20Main::CheckOverlapArea(const CQAEntityIndex& a, const QAEntityList& b)
{
    // The pairs in the order of a walk over a, then over b.
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> candidates;
    for (std::size_t j = 0; j < b.size(); ++j) {
        const int nType = b[j]->GetType();
        if (nType != MX_ENTITY_LINE && nType != MX_ENTITY_POLYGON)
            continue;
        a.Query(b[j]->m_mxMBR, candidates);
        for (int i : candidates)
            pairs.emplace_back(i, static_cast<int>(j));
    }
    // The queries give the pairs grouped by b. Sorting turns (2,0), (0,1), (2,1) into (0,1),
    // (2,0), (2,1), so the order of the errors does not depend on the order in which the index
    // answers.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [i, j] : pairs)
        CheckOverlapPair(a.At(i), b[static_cast<std::size_t>(j)]);
}

void CQA20Main::CheckOverlapPair(CMXEntity* s, CMXEntity* t)
{
    // Passing over equal rectangles also leaves out an entity paired with itself when both lists
    // are the same.
    const MXMBRRelation relation = s->m_mxMBR.GetRelation(t->m_mxMBR);
    if (relation == MX_MBR_DISJOINT || relation == MX_MBR_EQUAL)
        return;
    const bool bPolygons = s->GetType() == MX_ENTITY_POLYGON && t->GetType() == MX_ENTITY_POLYGON;
    const auto beyondTolerance = [&] {
        const double dArea = GetIntersectionArea(s, t);
        // A negative area counts as beyond the tolerance: with a tolerance of 0.5, the results -1
        // and 0.7 are followed up and 0.3 is not.
        return dArea < 0.0 || dArea > m_dAreaTol;
    };
    const auto reportCrossings = [&] {
        if (!beyondTolerance())
            return;
        // m_vlCrossings is a member used as scratch space, emptied before and after so that the
        // points of one pair are not reported for the next.
        m_vlCrossings.RemoveAll();
        if (FindCrossingPoints(s, t, m_vlCrossings))
            for (int k = 0; k < m_vlCrossings.m_nCount; ++k)
                AddErrorAt(QA_ERR_SELF_ENTITY, s, m_vlCrossings.m_arrVertex[k]);
        m_vlCrossings.RemoveAll();
    };
    // The inner polygon lies in the outer one; it is at fault unless it sits in a hole.
    const auto reportInner = [&](const CMXEntity* outer, const CMXEntity* inner) {
        const auto* polygon = static_cast<const CMXPolygon*>(outer);
        // Ring 0 is the outline, so the holes start at 1. Whether the inner polygon sits in a hole
        // is judged by the bounding rectangles of the two, not by their outlines.
        for (int r = 1; r < polygon->GetRingCount(); ++r) {
            CMXMBR hole;
            const CMXVertexList* ring = polygon->GetRing(r);
            for (int k = 0; k < ring->m_nCount; ++k)
                hole.Extend(ring->m_arrVertex[k]);
            const MXMBRRelation holeRelation = hole.GetRelation(inner->m_mxMBR);
            if (holeRelation == MX_MBR_CONTAINS || holeRelation == MX_MBR_EQUAL)
                return;
        }
        if (beyondTolerance())
            AddError(QA_ERR_SELF_ENTITY, inner, 0);
    };
    const auto ringInside = [](const CMXEntity* inner, const CMXEntity* outer) {
        const CMXVertexList* innerRing = OuterRing(inner);
        const CMXVertexList* outerRing = OuterRing(outer);
        return innerRing && outerRing && MXVertexListInsideRing(innerRing, outerRing) == 1;
    };
    // The relation is read from s: CONTAINS means that t's rectangle lies in that of s, WITHIN the
    // reverse, hence the swapped arguments there.
    switch (relation) {
    case MX_MBR_INTERSECT:
        reportCrossings();
        return;
    case MX_MBR_CONTAINS:
        if (bPolygons && ringInside(t, s))
            reportInner(s, t);
        return;
    case MX_MBR_WITHIN:
        if (!bPolygons)
            return;
        if (ringInside(s, t))
            reportInner(t, s);
        else
            reportCrossings();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- the neighbour's frame nodes

void CQA20Main::CollectReferenceFrameNodes(short nSide, CMXVectorEngine* reference)
{
    // The checked sheet's frame must be built first. Side n runs from frame vertex n - 1 to n, so
    // side 3 is tested between vertices 2 and 3. The nodes hold pointers to the neighbour's
    // entities and must not be used once its data set is removed.
    if (!reference || nSide < 1 || nSide > 4 || m_vlFrame.m_nCount < 5)
        return;
    const CMXVertex& a = m_vlFrame.m_arrVertex[nSide - 1];
    const CMXVertex& b = m_vlFrame.m_arrVertex[nSide];
    const auto take = [&](CMXEntity* entity, const CMXVertex& v, int nIndex) {
        if (MXDistancePointToSegmentV(a, b, v.x, v.y) < kOnFrame)
            InsertReferenceNode(nSide, std::make_unique<CQAFrameNode>(entity, v, nIndex));
    };
    for (CMXUserLayer* group : reference->m_mxUserLayerList) {
        // The marks of an earlier check of the neighbour are no part of its map.
        if (group->m_pszName == QA_ERROR_GROUP_NAME)
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            // The neighbour's own frame runs along the shared edge and would give nodes that
            // belong to no map object.
            if (ClassOf(layer) == QA_CLASS_SHEET_FRAME)
                continue;
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (entity->GetType() == MX_ENTITY_LINE) {
                    const CMXVertexList& v = static_cast<CMXLine*>(entity)->m_mxVertices;
                    if (v.m_nCount <= 0)
                        continue;
                    // Of a line just the two ends are taken, unlike a polygon, and a line with a
                    // single vertex is taken once.
                    take(entity, v.m_arrVertex[0], 0);
                    if (v.m_nCount > 1)
                        take(entity, v.m_arrVertex[v.m_nCount - 1], v.m_nCount - 1);
                } else if (const CMXVertexList* ring = OuterRing(entity)) {
                    for (int i = 0; i + 1 < ring->m_nCount; ++i)
                        take(entity, ring->m_arrVertex[i], i);
                }
            }
        }
    }
}
