// The checks the facility runs apply to each entity as they walk the map under check.
#include "GeoProcess/MXGeometry.h"
#include "QA/QAEntityGrid.h"
#include "QA/QAErrorCode.h"
#include "QA/QAMain.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>

namespace {

// Heights below this are flat (zero).
constexpr double kZeroHeight = 1e-6;
// Contours run from just above 0 to 1900 map units.
constexpr double kHighestContour = 1900.0;
// How far two entities may lie apart and still be duplicates.
constexpr double kDuplicateTol = 0.001;

bool IsZero(double z)
{
    return std::fabs(z) < kZeroHeight;
}

// A height is a multiple of the interval when fmod leaves (almost) nothing or almost all of it.
bool IsMultipleOf(double h, double m)
{
    // With m = 5, a height of 24.999999 leaves 4.999999, which is within 1e-5 of 5 and passes;
    // 12.5 leaves 2.5 and fails. h must not be negative: fmod keeps its sign, so the first test
    // would accept it. ContourHeight rules that out beforehand.
    const double rest = std::fmod(h, m);
    return rest < 1e-5 || m - rest < 1e-5;
}

bool Near(double a, double b)
{
    return std::fabs(a - b) < kDuplicateTol;
}

bool NearXY(const CMXVertex& a, const CMXVertex& b)
{
    // Each axis has its own tolerance, so the match area is a square: offsets of 0.0009 on both
    // axes pass although the points lie about 0.0013 apart. Height is ignored.
    return Near(a.x, b.x) && Near(a.y, b.y);
}

// The same vertices within the tolerance, in the same order or reversed.
bool SameVerticesEitherWay(const CMXVertexList* a, const CMXVertexList* b)
{
    // A missing list equals nothing, not even another missing one. The equal counts let both loops
    // below index the two arrays with one n.
    if (!a || !b || a->m_nCount != b->m_nCount)
        return false;
    const int n = a->m_nCount;
    bool bForward = true;
    for (int i = 0; i < n && bForward; ++i)
        bForward = NearXY(a->m_arrVertex[i], b->m_arrVertex[i]);
    if (bForward)
        return true;
    // Vertex i is paired with n - 1 - i, so for three vertices 0, 1, 2 are held against 2, 1, 0.
    for (int i = 0; i < n; ++i)
        if (!NearXY(a->m_arrVertex[i], b->m_arrVertex[n - 1 - i]))
            return false;
    return true;
}

struct Style
{
    std::uint32_t crColor;
    int nType;
    int nWidth;
    // The defaulted comparison covers all three fields, so a difference in any one of them makes
    // two styles differ.
    bool operator==(const Style&) const = default;
};

// The entity's own style, or its layer's when it is by-layer.
Style StyleOf(const CMXEntity& entity, const CMXSystemLayer& layer)
{
    if (entity.IsByLayer())
        return {layer.m_crLineColor, layer.m_nLineType, layer.m_nLineWidth};
    return {entity.m_crLineColor, entity.m_nLineType, entity.m_nLineWidth};
}

// Only the type of e is examined and f is cast to match, so both must have the same type;
// CheckDuplicatedEntity makes sure of it. Positions and radii get the tolerance, while ids,
// rotations and arc angles must be equal.
bool SameGeometry(const CMXEntity& e, const CMXEntity& f)
{
    switch (e.GetType()) {
    case MX_ENTITY_POINT:
        return NearXY(static_cast<const CMXPoint&>(e).m_vtPoint, static_cast<const CMXPoint&>(f).m_vtPoint);
    case MX_ENTITY_LINE:
        return SameVerticesEitherWay(&static_cast<const CMXLine&>(e).m_mxVertices,
                                     &static_cast<const CMXLine&>(f).m_mxVertices);
    case MX_ENTITY_POLYGON:
        // An outline may come back null; SameVerticesEitherWay then answers false.
        return SameVerticesEitherWay(MXEntityOutline(e), MXEntityOutline(f));
    case MX_ENTITY_SYMBOL: {
        const auto& a = static_cast<const CMXSymbolEntity&>(e);
        const auto& b = static_cast<const CMXSymbolEntity&>(f);
        return NearXY(a.m_vtInsertion, b.m_vtInsertion) && a.m_nSymbolId == b.m_nSymbolId;
    }
    case MX_ENTITY_TEXT: {
        const auto& a = static_cast<const CMXText&>(e);
        const auto& b = static_cast<const CMXText&>(f);
        return NearXY(a.m_vtInsertion, b.m_vtInsertion) && a.m_nTextStyleId == b.m_nTextStyleId &&
               a.m_pszText == b.m_pszText;
    }
    case MX_ENTITY_CIRCLE: {
        const auto& a = static_cast<const CMXCircle&>(e);
        const auto& b = static_cast<const CMXCircle&>(f);
        return NearXY(a.m_vtCentre, b.m_vtCentre) && Near(a.m_dRadius, b.m_dRadius);
    }
    case MX_ENTITY_ELLIPSE: {
        const auto& a = static_cast<const CMXEllipse&>(e);
        const auto& b = static_cast<const CMXEllipse&>(f);
        return NearXY(a.m_vtCentre, b.m_vtCentre) && Near(a.m_dRadiusX, b.m_dRadiusX) &&
               Near(a.m_dRadiusY, b.m_dRadiusY) && a.m_nRotation == b.m_nRotation;
    }
    case MX_ENTITY_ARC: {
        const auto& a = static_cast<const CMXArc&>(e);
        const auto& b = static_cast<const CMXArc&>(f);
        return NearXY(a.m_vtCentre, b.m_vtCentre) && Near(a.m_dRadiusX, b.m_dRadiusX) &&
               Near(a.m_dRadiusY, b.m_dRadiusY) && a.m_nRotation == b.m_nRotation &&
               a.m_nStartAngle == b.m_nStartAngle && a.m_nEndAngle == b.m_nEndAngle;
    }
    default:
        // A type without a case above is never taken for a duplicate.
        return false;
    }
}

} // namespace

// Returns true when the entity is worth further checks. Points, circles, ellipses and arcs are
// reported and refused; null is refused without an error.
bool CQAMain::CheckUselessEntity(const CMXEntity* entity)
{
    // Null is mapped to MX_ENTITY_NONE so that it lands in the default branch, where the pointer
    // test turns it into false.
    switch (entity ? entity->GetType() : MX_ENTITY_NONE) {
    case MX_ENTITY_POINT:
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC:
        AddError(QA_ERR_USELESS_ENTITY, entity, 0);
        return false;
    default:
        return entity != nullptr;
    }
}

// The table of entity types each layer class may hold. A class without a case admits nothing, so
// CheckLayerClass reports whatever lies on it.
bool CQAMain::ClassAdmits(short nClass, int nEntityType)
{
    switch (nClass) {
    case QA_LM_L:
    case QA_LM_C:
    case QA_LM_D:
    case QA_LM_Z:
    case QA_LM_M:
    case QA_LM_K:
    case QA_LM_F:
    case QA_LM_J:
    case QA_LM_N:
    case QA_LM_U:
    case QA_LM_V:
        return nEntityType == MX_ENTITY_LINE;
    case QA_LM_B:
    case QA_LM_P:
    case QA_LM_S:
    case QA_LM_Q:
    case QA_LM_X:
    case QA_LM_Y:
        return nEntityType == MX_ENTITY_SYMBOL;
    case QA_LM_G:
    case QA_LM_W:
    case QA_LM_H:
    case QA_LM_A:
    case QA_LM_O:
        return nEntityType == MX_ENTITY_LINE || nEntityType == MX_ENTITY_POLYGON;
    case QA_LM_T:
    case QA_LM_E:
    case QA_LM_I:
        return nEntityType == MX_ENTITY_TEXT;
    case QA_LM_HASH:
        return nEntityType == MX_ENTITY_LINE || nEntityType == MX_ENTITY_CIRCLE;
    default:
        return false;
    }
}

// Returns true only for an admitted type. A refused type gives an error on the entity, null gives
// false without one.
bool CQAMain::CheckLayerClass(const CMXEntity* entity, short nClass)
{
    if (!entity)
        return false;
    if (ClassAdmits(nClass, entity->GetType()))
        return true;
    AddError(QA_ERR_LAYER_MISS, entity, 0);
    return false;
}

// Demands zero height on most classes, with Y turned the other way round. At most one error is
// added per entity.
void CQAMain::CheckZValue(const CMXEntity* entity, short nClass)
{
    // Lines of classes C and D carry real heights, which ContourHeight judges, so the zero rule
    // would report them all.
    if (!entity || nClass == QA_LM_C || nClass == QA_LM_D)
        return;
    const int nType = entity->GetType();
    if (nClass == QA_LM_Y) {
        // Symbols of this class stand for heighted features: they must have a height.
        if (nType == MX_ENTITY_SYMBOL && IsZero(static_cast<const CMXSymbolEntity*>(entity)->m_vtInsertion.z))
            AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
        // Ends class Y here, or its symbols would go on to the zero height test and fail it for
        // having the height just demanded.
        return;
    }
    const CMXVertexList* list = nullptr;
    if (nType == MX_ENTITY_LINE)
        list = &static_cast<const CMXLine*>(entity)->m_mxVertices;
    else if (nType == MX_ENTITY_POLYGON)
        list = MXEntityOutline(*entity);
    else if (nType == MX_ENTITY_SYMBOL || nType == MX_ENTITY_TEXT) {
        if (!IsZero(MXEntityPlacePoint(*entity)->z))
            AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
        return;
    }
    // Types with no vertex list leave the pointer null and the loop does not start. The first
    // vertex off zero is enough to report the entity.
    for (int i = 0; list && i < list->m_nCount; ++i)
        if (!IsZero(list->m_arrVertex[i].z)) {
            AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, i);
            return;
        }
}

// Stricter than CheckZValue: the height is compared with 0.0 without a tolerance, so 1e-7 is
// reported here and passes there. Every offending vertex gets its own error.
void CQAMain::CheckUndergroundZ(const CMXEntity* entity)
{
    if (!entity)
        return;
    const auto reportList = [this, entity](const CMXVertexList* list) {
        for (int i = 0; list && i < list->m_nCount; ++i)
            if (list->m_arrVertex[i].z != 0.0)
                AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, i);
    };
    switch (entity->GetType()) {
    case MX_ENTITY_POINT:
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT:
        if (MXEntityPlacePoint(*entity)->z != 0.0)
            AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
        break;
    case MX_ENTITY_LINE:
        reportList(&static_cast<const CMXLine*>(entity)->m_mxVertices);
        break;
    case MX_ENTITY_POLYGON: {
        const auto* polygon = static_cast<const CMXPolygon*>(entity);
        // All rings are walked, not just the outline. The vertex index in the error counts from 0
        // again in each ring.
        for (int r = 0; r < polygon->GetRingCount(); ++r)
            reportList(polygon->GetRing(r));
        break;
    }
    default:
        break;
    }
}

// The first vertex sets the height of the whole line. It is tested for range and interval, then
// the other vertices must lie level with it.
void CQAMain::ContourHeight(const CMXEntity* entity, short nClass, double dInterval, double dIndexInterval)
{
    if (!entity || entity->GetType() != MX_ENTITY_LINE)
        return;
    const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
    if (list.m_nCount < 1)
        return;
    const double h = list.m_arrVertex[0].z;
    // The chain gives vertex 0 one error at most. With intervals 5 and 25, class C accepts 35 but
    // not 37 (no multiple of 5) or 50 (an index height), while class D accepts 50 and not 35.
    // Other classes get the range test alone; 1900 itself is still allowed.
    if (h <= 0.0 || h > kHighestContour)
        AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
    else if (nClass == QA_LM_C && (!IsMultipleOf(h, dInterval) || IsMultipleOf(h, dIndexInterval)))
        AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
    else if (nClass == QA_LM_D && !IsMultipleOf(h, dIndexInterval))
        AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, 0);
    // Runs even when the first height was reported, since being level is a separate rule.
    for (int i = 1; i < list.m_nCount; ++i)
        if (std::fabs(list.m_arrVertex[i].z - h) >= kZeroHeight)
            AddError(QA_ERR_Z_VALUE_AMBIGUOUS, entity, i);
}

void CQAMain::CheckContourHeight5000(const CMXEntity* entity, short nClass)
{
    ContourHeight(entity, nClass, 5.0, 25.0);
}

void CQAMain::CheckContourHeight1000(const CMXEntity* entity, short nClass)
{
    // At this interval 12 belongs to class C and 15 to class D.
    ContourHeight(entity, nClass, 1.0, 5.0);
}

void CQAMain::CheckLineAngles(const CMXLine* line)
{
    if (!line)
        return;
    const CMXVertex* v = line->m_mxVertices.m_arrVertex;
    const int n = line->m_mxVertices.m_nCount;
    // Takes three vertices at a time, so lines of two vertices or fewer are not checked at all.
    for (int i = 0; i + 2 < n; ++i) {
        if (MXVertexEqual2D(v[i], v[i + 1]))
            AddError(QA_ERR_DUPLICATED_POINT, line, i);
        // The angle is the one at the middle vertex, so a small value means the line turns back
        // sharply on itself. The error names that vertex, i + 1.
        if (MXAngleAtVertexV(v[i], v[i + 1], v[i + 2]) < m_dAngleTol)
            AddError(QA_ERR_LINE_OVER_DEGREE, line, i + 1);
    }
    // The loop stops before the final pair: with 4 vertices it compares 0-1 and 1-2, which leaves
    // 2-3 to this test. Here the error names the second vertex of the pair, in the loop the first.
    if (n > 2 && MXVertexEqual2D(v[n - 2], v[n - 1]))
        AddError(QA_ERR_DUPLICATED_POINT, line, n - 1);
}

void CQAMain::CheckDuplicateVertices(const CMXEntity* entity)
{
    if (!entity)
        return;
    if (entity->GetType() == MX_ENTITY_LINE)
        CheckLineDuplicates(static_cast<const CMXLine*>(entity));
    else if (entity->GetType() == MX_ENTITY_POLYGON)
        CheckRingDuplicates(static_cast<const CMXPolygon*>(entity));
}

bool CQAMain::OnEALine(const CMXEntity* entity, const CMXVertex& end)
{
    // The grid is built on the first call and kept for later ones. Without a data set an empty
    // grid is stored, so the walk over the layers is not repeated. It keeps pointers to the lines,
    // which must outlive it.
    if (!m_pEALines) {
        std::vector<CMXLine*> lines;
        if (CMXVectorEngine* dataSet = GetCheckedDataSet())
            for (const CMXUserLayer* group : dataSet->m_mxUserLayerList)
                if (group->m_pszName.size() > 1 && group->m_pszName.compare(0, 2, "EA") == 0)
                    for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                        for (CMXEntity* candidate : layer->m_mxEntityList)
                            if (candidate->GetType() == MX_ENTITY_LINE)
                                lines.push_back(static_cast<CMXLine*>(candidate));
        m_pEALines = std::make_unique<CQAEntityGrid>(lines);
    }
    for (const int i : m_pEALines->Near(end)) {
        const auto* line = static_cast<const CMXLine*>(m_pEALines->GetAt(i));
        // The entity may be one of these lines and would then touch its own end, so it is left out
        // by id.
        if (line->m_nId != entity->m_nId && MXIsPointNearVertexList(end, &line->m_mxVertices, 0.0))
            return true;
    }
    return false;
}

// Only the admin code is handled here; others go to the base class.
void CQAMain::CheckOpenEnds(const CMXEntity* entity, short nCode)
{
    if (nCode != QA_ERR_ADMIN_OPEN) {
        CQA20Base::CheckOpenEnds(entity, nCode);
        return;
    }
    if (!entity || entity->GetType() != MX_ENTITY_LINE)
        return;
    const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
    const int n = list.m_nCount;
    // A closed line has no open ends. A single vertex equals itself and leaves here too, so the
    // loop below sees two different ends.
    if (n <= 0 || MXVertexEqual2D(list.m_arrVertex[0], list.m_arrVertex[n - 1]))
        return;
    // An admin boundary may also end on the boundary lines of the "EA" layer groups.
    for (const int nEnd : {0, n - 1}) {
        const CMXVertex& end = list.m_arrVertex[nEnd];
        // The frame test goes first, so the EA grid is not built until some end misses the frame
        // nodes.
        if (!IsFrameNode(end) && !OnEALine(entity, end))
            AddError(nCode, entity, nEnd);
    }
}

// k is the position of the entity in the layer's entity list. The grid is built from that list in
// the same order, so its indices and k can be compared.
void CQAMain::CheckDuplicatedEntity(const CMXEntity* entity, const CMXSystemLayer& layer, int k)
{
    if (!entity)
        return;
    // The grid is kept for the last layer seen, which makes it cheap to walk one layer after
    // another. The layer's list must not change in between, or the indices no longer match k.
    if (m_pDuplicateLayer != &layer || !m_pDuplicateGrid) {
        const std::vector<CMXEntity*> entities(layer.m_mxEntityList.begin(), layer.m_mxEntityList.end());
        m_pDuplicateGrid = std::make_unique<CQAEntityGrid>(entities);
        m_pDuplicateLayer = &layer;
    }
    const bool bCompareStyles = !layer.IsByLayer();
    for (const int i : m_pDuplicateGrid->Near(entity->m_mxMBR)) {
        // Looking only at later entities reports a pair once: if 2 and 5 are equal, the call with
        // k = 2 adds the error and the one with k = 5 skips 2.
        if (i <= k)
            continue;
        const CMXEntity* other = m_pDuplicateGrid->GetAt(i);
        if (other == entity || entity->m_mxMBR.GetRelation(other->m_mxMBR) == MX_MBR_DISJOINT ||
            entity->GetType() != other->GetType())
            continue;
        const int nType = entity->GetType();
        // Lines and polygons of equal shape but different style are not duplicates, unless the
        // layer itself is by-layer. Other types are compared without regard to style.
        if (bCompareStyles && (nType == MX_ENTITY_LINE || nType == MX_ENTITY_POLYGON) &&
            !(StyleOf(*entity, layer) == StyleOf(*other, layer)))
            continue;
        // The search goes on after a match, so an entity with two later copies gets two errors.
        if (SameGeometry(*entity, *other))
            AddError(QA_ERR_ENTITY_DUPLICATED, entity, 0);
    }
}
