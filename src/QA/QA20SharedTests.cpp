// The pairwise questions several Q/A 2.0 passes ask: where two entities cross properly,
// how large the overlap of two polygons is, how many corners two polygons share, and
// whether two entities carry the same attribute values. None of them writes an error.
#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXGeosBridge.h"
#include "QA/QA20Main.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"

#include <algorithm>

namespace {

// A line's vertices or a polygon's outer ring; null for other entities.
const CMXVertexList* VerticesOf(const CMXEntity* entity)
{
    // Accepts null, so the functions below can pass their arguments on and test only the returned
    // list.
    if (!entity)
        return nullptr;
    if (entity->GetType() == MX_ENTITY_LINE)
        return &static_cast<const CMXLine*>(entity)->m_mxVertices;
    if (entity->GetType() == MX_ENTITY_POLYGON) {
        const auto* polygon = static_cast<const CMXPolygon*>(entity);
        return polygon->GetRingCount() > 0 ? polygon->GetRing(0) : nullptr;
    }
    return nullptr;
}

CMXMBR BoxOf(const CMXVertex& a, const CMXVertex& b)
{
    return CMXMBR(a.x, a.y, b.x, b.y);
}

// Has to agree with the names skipped in AttributeSignature; otherwise lines that compare equal
// here would get different signatures.
bool IsKeyField(const std::string& name)
{
    return MXSameTextIgnoringCase(name, "ID") || MXSameTextIgnoringCase(name, "UFID") ||
           MXSameTextIgnoringCase(name, "UGID");
}

} // namespace

// Appends the proper crossings to out and tells whether it added any. It does not empty out first;
// callers that reuse a list must do so.
bool CQA20Main::FindCrossingPoints(const CMXEntity* a, const CMXEntity* b, CMXVertexList& out)
{
    const CMXVertexList* first = VerticesOf(a);
    const CMXVertexList* second = VerticesOf(b);
    if (!first || !second)
        return false;
    const double dTolerance = JoinTolerance();
    const CMXVertex* A = first->m_arrVertex;
    const CMXVertex* B = second->m_arrVertex;
    bool bFound = false;
    for (int i = 0; i + 1 < first->m_nCount; ++i) {
        const CMXMBR segmentA = BoxOf(A[i], A[i + 1]);
        // Saves the inner loop for a segment that is clear of the whole of b.
        if (segmentA.GetRelation(b->m_mxMBR) == MX_MBR_DISJOINT)
            continue;
        for (int j = 0; j + 1 < second->m_nCount; ++j) {
            // Segments sharing an end vertex meet there by construction, which is not a crossing.
            if (MXVertexEqual2D(A[i], B[j]) || MXVertexEqual2D(A[i], B[j + 1]) || MXVertexEqual2D(A[i + 1], B[j]) ||
                MXVertexEqual2D(A[i + 1], B[j + 1]))
                continue;
            if (segmentA.GetRelation(BoxOf(B[j], B[j + 1])) == MX_MBR_DISJOINT)
                continue;
            CMXVertex p(0.0, 0.0, 0.0);
            if (MXSegmentIntersectionPointV(&p, A[i], A[i + 1], B[j], B[j + 1]) != 1)
                continue;
            const double dNearestEnd =
                std::min({p.Distance2D(A[i]), p.Distance2D(A[i + 1]), p.Distance2D(B[j]), p.Distance2D(B[j + 1])});
            // A crossing near any of the four ends is only a touch. In the negated form, a NaN
            // distance is rejected as well.
            if (!(dNearestEnd > dTolerance))
                continue;
            // Both ends of the second segment must be clear of the first one's line, which
            // excludes segments that merely run along it.
            if (!(MXDistancePointToLine(A[i], A[i + 1], B[j]) > dTolerance &&
                  MXDistancePointToLine(A[i], A[i + 1], B[j + 1]) > dTolerance))
                continue;
            // Drops nearly parallel segments, whose intersection point is unstable: a smaller
            // angle of 1.5 is rejected, one of 30 is kept.
            const double dAngle = std::min(MXAngleAtVertexV(A[i], p, B[j]), MXAngleAtVertexV(A[i], p, B[j + 1]));
            if (!(dAngle > 2.0 && dAngle < 178.0))
                continue;
            out.AddXYZ(p.x, p.y, 0.0);
            bFound = true;
        }
    }
    return bFound;
}

// Returns -1 when there is no single overlapping polygon to measure, so callers must treat a
// negative result as no answer, not as an area.
double CQA20Main::GetIntersectionArea(const CMXEntity* a, const CMXEntity* b)
{
    if (!a || !b || a->GetType() != MX_ENTITY_POLYGON || b->GetType() != MX_ENTITY_POLYGON)
        return -1.0;
    std::unique_ptr<CMXCursorList> pieces;
    if (!CMXGeosBridge().IntersectPolygons(*a, *b, pieces) || !pieces)
        return -1.0;
    double dArea = -1.0;
    // An overlap in several pieces also gives -1; the pieces are not added up.
    if (pieces->GetCount() == 1 && pieces->GetAt(0)->GetType() == MX_ENTITY_POLYGON) {
        auto* overlap = static_cast<CMXPolygon*>(pieces->GetAt(0));
        overlap->UpdateArea();
        dArea = overlap->m_dArea;
    }
    // Comes after the area has been copied, because overlap points to an entity of this list.
    pieces->DeleteAllEntities();
    return dArea;
}

// Leaves out the last vertex of each ring, which repeats the first in a closed ring: two identical
// squares of five vertices give 4. Pairs are counted, so a corner close to two others counts
// twice.
int CQA20Main::CountCoincidentVertices(const CMXPolygon* a, const CMXPolygon* b)
{
    const CMXVertexList* first = VerticesOf(a);
    const CMXVertexList* second = VerticesOf(b);
    if (!first || !second)
        return 0;
    const double dTolerance = JoinTolerance();
    int nCount = 0;
    for (int i = 0; i + 1 < first->m_nCount; ++i)
        for (int j = 0; j + 1 < second->m_nCount; ++j)
            if (first->m_arrVertex[i].Distance2D(second->m_arrVertex[j]) <= dTolerance)
                ++nCount;
    return nCount;
}

// Compares field by field, ignoring case and key fields. Entities outside the given layer,
// entities with equal ids and missing records give false, so false does not prove that values
// differ.
bool CQA20Main::HaveSameAttributes(const CMXSystemLayer* layer, const CMXEntity* a, const CMXEntity* b,
                                   CQAAttributeCache* attributes)
{
    if (!layer || !a || !b || !attributes || a->m_nLayerId != layer->m_nLayerId || b->m_nLayerId != layer->m_nLayerId ||
        a->m_nId == b->m_nId)
        return false;
    const std::string table = layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string();
    const CQAAttributeCache::Strings* fields = attributes->FieldNames(table);
    const CQAAttributeCache::Strings* first = attributes->RecordValues(table, a->m_nId);
    const CQAAttributeCache::Strings* second = attributes->RecordValues(table, b->m_nId);
    if (!fields || !first || !second)
        return false;
    for (std::size_t i = 0; i < fields->size(); ++i) {
        if (IsKeyField((*fields)[i]))
            continue;
        // A missing value counts as empty. The conditional yields a temporary string, which the
        // reference keeps alive until the end of the iteration.
        const std::string& x = i < first->size() ? (*first)[i] : std::string();
        const std::string& y = i < second->size() ? (*second)[i] : std::string();
        if (!MXSameTextIgnoringCase(x, y))
            return false;
    }
    return true;
}

// Answers 1 or -1, never 0, so the result must be compared with 1 and not used as a condition.
int CQA20Main::VertexListsCross(const CMXVertexList& a, const CMXVertexList& b)
{
    for (int i = 0; i + 1 < a.m_nCount; ++i)
        for (int j = 0; j + 1 < b.m_nCount; ++j) {
            const short nCross =
                MXSegmentsIntersectV(a.m_arrVertex[i], a.m_arrVertex[i + 1], b.m_arrVertex[j], b.m_arrVertex[j + 1]);
            if (nCross == 1 || nCross == 2)
                return 1;
        }
    return -1;
}

// Requires every segment to lie inside the outer ring; holes are not considered. A list with fewer
// than two vertices has no segment to fail and gives 1, provided the polygon has a ring.
int CQA20Main::IsVertexListInsidePolygon(const CMXVertexList& list, const CMXPolygon* polygon)
{
    const CMXVertexList* ring = VerticesOf(polygon);
    if (!ring)
        return -1;
    for (int i = 0; i + 1 < list.m_nCount; ++i)
        if (MXSegmentInsideRing(ring, list.m_arrVertex[i], list.m_arrVertex[i + 1]) != 1)
            return -1;
    return 1;
}
