// Entities a sheet must not hold, entities drawn twice, polygons with holes, missing
// feature identifiers, administrative boundaries, bridge names and complex areas.
#include "GeoProcess/MXGeometry.h"
#include "Platform/Encoding.h"
#include "QA/QA20Main.h"
#include "QA/QAEntityIndex.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Coordinates of duplicates differ by less than this.
constexpr double kDuplicateTolerance = 0.001;

bool Near(double a, double b)
{
    return std::fabs(a - b) < kDuplicateTolerance;
}

bool NearXY(const CMXVertex& a, const CMXVertex& b)
{
    return Near(a.x, b.x) && Near(a.y, b.y);
}

// Whatever is not a line is cast to a polygon untested, so callers must pass only those two types.
// A polygon gives ring 0, or null when it has no rings; the entity keeps ownership of the list.
const CMXVertexList* VerticesOf(const CMXEntity* entity)
{
    if (entity->GetType() == MX_ENTITY_LINE)
        return &static_cast<const CMXLine*>(entity)->m_mxVertices;
    const auto* polygon = static_cast<const CMXPolygon*>(entity);
    return polygon->GetRingCount() > 0 ? polygon->GetRing(0) : nullptr;
}

// The same vertices in x and y, in the same order or in reverse.
bool SameVertices(const CMXVertexList* a, const CMXVertexList* b)
{
    const int n = a ? a->m_nCount : 0;
    if (n == 0 || n != (b ? b->m_nCount : 0))
        return false;
    bool bForward = true;
    bool bBackward = true;
    // One pass follows both directions and ends once both have failed. For A, B, C against C, B, A
    // the forward test fails at i = 0, while the backward one pairs index 0 with 2, 1 with 1 and 2
    // with 0, so the lists match.
    for (int i = 0; i < n && (bForward || bBackward); ++i) {
        bForward = bForward && NearXY(a->m_arrVertex[i], b->m_arrVertex[i]);
        bBackward = bBackward && NearXY(a->m_arrVertex[i], b->m_arrVertex[n - 1 - i]);
    }
    return bForward || bBackward;
}

// Same drawing style, unless the whole layer draws in its group's style.
bool SameLineStyle(const CMXSystemLayer* layer, const CMXEntity& a, const CMXEntity& b)
{
    if (layer && layer->IsByLayer())
        return true;
    return a.GetEffectiveLineColor() == b.GetEffectiveLineColor() &&
           a.GetEffectiveLineType() == b.GetEffectiveLineType() &&
           a.GetEffectiveLineWidth() == b.GetEffectiveLineWidth();
}

// Both entities must have the same type, because b is cast by the type of a; CheckDuplicatedEntity
// tests this before it calls. Coordinates and radii match within the tolerance, but ids, strings,
// rotations and angles must be equal.
bool SameGeometry(const CMXSystemLayer* layer, const CMXEntity& a, const CMXEntity& b)
{
    switch (a.GetType()) {
    case MX_ENTITY_POINT:
        return NearXY(static_cast<const CMXPoint&>(a).m_vtPoint, static_cast<const CMXPoint&>(b).m_vtPoint);
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
        return SameLineStyle(layer, a, b) && SameVertices(VerticesOf(&a), VerticesOf(&b));
    case MX_ENTITY_SYMBOL: {
        const auto& x = static_cast<const CMXSymbolEntity&>(a);
        const auto& y = static_cast<const CMXSymbolEntity&>(b);
        return NearXY(x.m_vtInsertion, y.m_vtInsertion) && x.m_nSymbolId == y.m_nSymbolId;
    }
    case MX_ENTITY_TEXT: {
        const auto& x = static_cast<const CMXText&>(a);
        const auto& y = static_cast<const CMXText&>(b);
        return NearXY(x.m_vtInsertion, y.m_vtInsertion) && x.m_nTextStyleId == y.m_nTextStyleId &&
               x.m_pszText == y.m_pszText;
    }
    case MX_ENTITY_CIRCLE: {
        const auto& x = static_cast<const CMXCircle&>(a);
        const auto& y = static_cast<const CMXCircle&>(b);
        return NearXY(x.m_vtCentre, y.m_vtCentre) && Near(x.m_dRadius, y.m_dRadius);
    }
    case MX_ENTITY_ELLIPSE: {
        const auto& x = static_cast<const CMXEllipse&>(a);
        const auto& y = static_cast<const CMXEllipse&>(b);
        return NearXY(x.m_vtCentre, y.m_vtCentre) && Near(x.m_dRadiusX, y.m_dRadiusX) &&
               Near(x.m_dRadiusY, y.m_dRadiusY) && x.m_nRotation == y.m_nRotation;
    }
    case MX_ENTITY_ARC: {
        const auto& x = static_cast<const CMXArc&>(a);
        const auto& y = static_cast<const CMXArc&>(b);
        return NearXY(x.m_vtCentre, y.m_vtCentre) && Near(x.m_dRadiusX, y.m_dRadiusX) &&
               Near(x.m_dRadiusY, y.m_dRadiusY) && x.m_nRotation == y.m_nRotation &&
               x.m_nStartAngle == y.m_nStartAngle && x.m_nEndAngle == y.m_nEndAngle;
    }
    default:
        return false;
    }
}

// Both ends of the remainder are tested, since a value just below a multiple leaves almost m: for
// z = 9.999999 and m = 5 the rest is 4.999999, and 5 minus that is under the limit. z must not be
// negative, as fmod keeps its sign and a negative rest would pass the first test.
bool IsMultipleOf(double z, double m)
{
    const double dRest = std::fmod(z, m);
    return dRest < 0.00001 || m - dRest < 0.00001;
}

} // namespace

short CQA20Main::CheckUselessEntity(const CMXEntity* entity)
{
    const int nType = entity->GetType();
    if (nType != MX_ENTITY_CIRCLE && nType != MX_ENTITY_ELLIPSE && nType != MX_ENTITY_ARC)
        return 1;
    AddError(QA_ERR_USELESS_ENTITY, entity, 0);
    return 0;
}

short CQA20Main::CheckUFID(const CMXEntity* entity)
{
    const std::string value = m_attributes.Value(UserLayerName(entity), "UFID", entity->m_nId);
    if (value.find_first_not_of(" \t") != std::string::npos)
        return 1;
    AddError(QA_ERR_UFID_NONE, entity, 0);
    return 0;
}

// Reports the entity once for each later entity of the layer that duplicates it, so nPosition must
// be its index in the layer's list. Three copies at positions 0, 1 and 2, each passed in turn,
// give two errors, one and none. The spatial index is kept between calls, so walking one layer
// builds it once.
void CQA20Main::CheckDuplicatedEntity(const CMXEntity* entity, const CMXSystemLayer* layer, int nPosition,
                                      CQAAttributeCache* attributes)
{
    if (!entity || !layer)
        return;
    const CMXCursorList& list = layer->m_mxEntityList;
    // The kept index is reused when the layer, the count and the first and last entities agree.
    // The counts are compared first, so once the kept list is known to have elements, the layer's
    // list has them too and its ends can be read.
    const bool bIndexed =
        m_pDuplicateLayer == layer && m_duplicateEntities.size() == static_cast<std::size_t>(list.GetCount()) &&
        (m_duplicateEntities.empty() ||
         (m_duplicateEntities.front() == *list.begin() && m_duplicateEntities.back() == *std::prev(list.end())));
    if (!bIndexed) {
        m_pDuplicateIndex.reset();
        m_duplicateEntities.assign(list.begin(), list.end());
        m_pDuplicateIndex = std::make_unique<CQAEntityIndex>(m_duplicateEntities);
        m_pDuplicateLayer = layer;
    }
    // Rectangles are compared with the tolerance of the coordinates: the rectangles of two
    // points 0.0009 apart do not meet, yet the points are one.
    const CMXMBR& box = entity->m_mxMBR;
    std::vector<int> candidates;
    m_pDuplicateIndex->Query(CMXMBR(box.m_vtMin.x - kDuplicateTolerance, box.m_vtMin.y - kDuplicateTolerance,
                                    box.m_vtMax.x + kDuplicateTolerance, box.m_vtMax.y + kDuplicateTolerance),
                             candidates);
    // Attribute rows tell two copies apart only where both have one: identical geometry
    // without a row on one side or both is a duplicate all the same.
    const std::string table = layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string();
    const auto hasRow = [&](const CMXEntity* e) { return attributes && attributes->RecordValues(table, e->m_nId); };
    for (int i : candidates) {
        if (i <= nPosition)
            continue;
        const CMXEntity* other = m_pDuplicateIndex->At(i);
        if (other == entity || other->GetType() != entity->GetType() || !SameGeometry(layer, *entity, *other))
            continue;
        if (!hasRow(entity) || !hasRow(other) || HaveSameAttributes(layer, entity, other, attributes))
            AddError(QA_ERR_ENTITY_DUPLICATED, entity, 0);
    }
}

// The kept list holds plain pointers, which must not be used after their entities are gone. With
// the layer set to null, no layer that CheckDuplicatedEntity accepts can match, so its next call
// builds afresh.
void CQA20Main::ForgetDuplicateIndex()
{
    m_pDuplicateIndex.reset();
    m_duplicateEntities.clear();
    m_pDuplicateLayer = nullptr;
}

void CQA20Main::CheckHolePolygon(const QAEntityList& list)
{
    for (const CMXEntity* entity : list)
        if (entity->GetType() == MX_ENTITY_POLYGON && static_cast<const CMXPolygon*>(entity)->GetRingCount() > 1)
            AddError(QA_ERR_HOLE_POLYGON, entity, 0);
}

// Reports a bridge at its first crossing with each river whose name differs from the river name
// stored on the bridge. A bridge that crosses two such rivers gets two errors.
void CQA20Main::CheckBridgeName(const QAEntityList& list45, const QAEntityList& list41)
{
    Progress().SetStatus("Q/A - Bridge Name");
    Progress().SetRange(0, static_cast<int>(list45.size() + list41.size()));
    Progress().SetStep(1);
    if (!list45.empty() && !list41.empty()) {
        // Each table name is read once, from the first entity, so all entities of a list must
        // belong to the same user layer for their lookups to work.
        const std::string bridgeTable = UserLayerName(list45.front());
        const std::string riverTable = UserLayerName(list41.front());
        const CQAEntityIndex rivers(list41);
        std::vector<int> candidates;
        for (CMXEntity* bridge : list45) {
            if (!StepProgress())
                return;
            if (ClassOf(bridge->m_pSystemLayer) != 45)
                continue;
            rivers.Query(bridge->m_mxMBR, candidates);
            for (int i : candidates) {
                const CMXEntity* river = rivers.At(i);
                if (FindCrossingPoints(bridge, river, m_vlCrossings) &&
                    !MXSameTextIgnoringCase(m_attributes.Value(bridgeTable, "하천명", bridge->m_nId),
                                            m_attributes.Value(riverTable, "명칭", river->m_nId)))
                    AddErrorAt(QA_ERR_BRIDGE_NAME, bridge, m_vlCrossings.m_arrVertex[0]);
                // Emptied whether or not the names agreed, so that one river's crossings are not
                // carried over to the next.
                m_vlCrossings.RemoveAll();
            }
        }
    }
    Progress().SetStatus("Q/A");
}

// One attribute record names the table and field that hold a boundary's kind and lists the kinds
// to check. Boundaries are judged one by one, and those that pass are sorted into three levels for
// CheckOutBoundary.
void CQA20Main::CheckAdminBoundary(const QAEntityList& list19)
{
    const CQAAttributeRecord* row = m_pAttributeList ? m_pAttributeList->FindFirstByKind(QA_ATTRIBUTE_ADMIN) : nullptr;
    // Each test protects the one after it. Requiring a non-empty value list also makes begin() + 1
    // valid in the search below.
    if (!row || row->m_strTable.empty() || row->m_strField.empty() || !row->m_values || row->m_values->empty() ||
        row->m_values->front().empty()) {
        AddNote("행정경계 관련 DB Table,Field중 하나가 존재하지 않습니다.");
        return;
    }
    const std::vector<std::string>& kinds = *row->m_values;
    QAEntityList provinces;
    QAEntityList cities;
    QAEntityList towns;
    for (CMXEntity* boundary : list19) {
        std::string kind;
        if (m_attributes.Read(row->m_strTable, row->m_strField, boundary->m_nId, kind) != QAAttributeRead::Found ||
            kind.empty()) {
            AddError(QA_ERR_ADMIN_ERROR, boundary, 0);
            continue;
        }
        // The search starts at the second value. A kind that is not found there is passed over
        // without an error and joins no level.
        const auto listed = std::find(kinds.begin() + 1, kinds.end(), kind);
        if (listed == kinds.end())
            continue;
        // The name ends in the kind's last character, compared as the code page's bytes.
        const std::string kindBytes = CMXEncoding::ToCp949(*listed);
        // A Hangul syllable takes two bytes in this code page: 광역시 has six, so substr starts at 4
        // and gives 시. A kind shorter than two bytes is taken whole.
        const std::string tail = kindBytes.substr(kindBytes.size() >= 2 ? kindBytes.size() - 2 : 0);
        const std::string name = m_attributes.Value(row->m_strTable, "명칭", boundary->m_nId);
        if (CMXEncoding::ToCp949(name).find(tail) == std::string::npos) {
            AddError(QA_ERR_ADMIN_ERROR, boundary, 0);
            continue;
        }
        if (kind == "특별시" || kind == "광역시" || kind == "도")
            provinces.push_back(boundary);
        else if (kind == "시" || kind == "구" || kind == "군")
            cities.push_back(boundary);
        else if (kind == "법정동" || kind == "행정동" || kind == "동" || kind == "읍" || kind == "면" || kind == "리")
            towns.push_back(boundary);
    }
    // When there are provinces, cities and towns are each compared with them; cities are compared
    // with towns only when no province was collected.
    if (!provinces.empty()) {
        CheckOutBoundary(provinces, cities);
        CheckOutBoundary(provinces, towns);
    } else if (!cities.empty() && !towns.empty()) {
        CheckOutBoundary(cities, towns);
    }
}

// Parts lying wholly inside a complex area must carry its code, a name field and four further
// filled fields, and their names must all agree. A part can be reported twice, once for an empty
// field and once for differing names.
void CQA20Main::CheckComplexCondition(const QAEntityList& list56, const QAEntityList& list57)
{
    const auto codeOf = [&](const CMXEntity* entity, std::string& code) {
        const std::string table = UserLayerName(entity);
        if (m_attributes.Read(table, "code", entity->m_nId, code) == QAAttributeRead::Found && !code.empty())
            return true;
        return m_attributes.Read(table, "CODE", entity->m_nId, code) == QAAttributeRead::Found && !code.empty();
    };
    const CQAEntityIndex parts(list57);
    std::vector<int> candidates;
    for (CMXEntity* complex : list56) {
        std::string code;
        if (!codeOf(complex, code)) {
            AddError(QA_ERR_NONE_BOUNDARY_CODE, complex, 0);
            continue;
        }
        const CMXVertexList* outline = VerticesOf(complex);
        std::vector<std::pair<std::string, CMXEntity*>> named;
        parts.Query(complex->m_mxMBR, candidates);
        for (int i : candidates) {
            CMXEntity* part = parts.At(i);
            const CMXVertexList* ring = VerticesOf(part);
            if (!outline || !ring || ring->m_nCount == 0)
                continue;
            // The box query gives only candidates. A part counts as inside when no vertex of its
            // ring yields -1, and the loop stops at the first that does.
            bool bInside = true;
            for (int k = 0; k < ring->m_nCount && bInside; ++k)
                bInside = MXPointInRingV(outline, ring->m_arrVertex[k]) != -1;
            if (!bInside)
                continue;
            std::string partCode;
            if (!codeOf(part, partCode) || partCode != code) {
                AddError(QA_ERR_COMPLEX_CONDITION_MISS, part, 0);
                continue;
            }
            const std::string table = UserLayerName(part);
            std::string name;
            if (m_attributes.Read(table, "명칭", part->m_nId, name) != QAAttributeRead::Found) {
                AddError(QA_ERR_COMPLEX_CONDITION_MISS, part, 0);
                continue;
            }
            // Added before the field checks, so a part with an empty field still takes part in the
            // name comparison.
            named.emplace_back(name, part);
            for (const char* field : {"구분", "용도", "주기", "도엽번호"}) {
                std::string value;
                if (m_attributes.Read(table, field, part->m_nId, value) != QAAttributeRead::Found || value.empty()) {
                    AddError(QA_ERR_COMPLEX_CONDITION_MISS, part, 0);
                    break;
                }
            }
        }
        // For an empty list the predicate is not called, so named.front() is not touched. Names A,
        // A and B put an error on all three parts, since nothing here tells which name is right.
        const bool bOneName = std::all_of(named.begin(), named.end(),
                                          [&](const auto& entry) { return entry.first == named.front().first; });
        if (named.size() >= 2 && !bOneName)
            for (const auto& entry : named)
                AddError(QA_ERR_COMPLEX_CONDITION_MISS, entry.second, 0);
    }
}

// Only the first vertex is judged by range and kind; the others are compared with it. A line at
// one wrong height gives a single error at vertex 0, while heights 10, 10, 12 of kind 6 give one
// at vertex 2.
void CQA20Main::CheckContourZ(const CMXEntity* entity, short nContourKind)
{
    if (!entity || entity->GetType() != MX_ENTITY_LINE)
        return;
    const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
    if (list.m_nCount <= 0)
        return;
    const double z = list.m_arrVertex[0].z;
    // The negated test also catches NaN, for which z > 0.0 is false. A height of exactly 1900 is
    // accepted.
    bool bWrong = !(z > 0.0) || z > 1900.0;
    // Kind 5 takes whole heights that are not multiples of 5, and kind 6 takes multiples of 5: 12
    // passes only as kind 5, 15 only as kind 6, and 12.5 as neither. Other kinds get the range
    // test alone.
    if (!bWrong && nContourKind == 5)
        bWrong = z != std::floor(z) || IsMultipleOf(z, 5.0);
    else if (!bWrong && nContourKind == 6)
        bWrong = !IsMultipleOf(z, 5.0);
    if (bWrong)
        AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
    for (int i = 1; i < list.m_nCount; ++i)
        if (std::fabs(list.m_arrVertex[i].z - z) >= 1e-6)
            AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, i);
}
