/*
 * Turns entities into GEOS geometries, runs relation tests, overlays, buffers and hulls on them,
 * and turns the results back into entity lists. An operation converts its inputs through
 * ToGeometry, gives the raw GEOS result to Adopt and ends in ConvertResult, which reaches
 * AppendEntities through ToEntities; a failed step comes out as null, false or 0. Only x and y
 * make the trip, and entities come back with z 0. The GEOS calls share the context of
 * MXGeosContext, which GEOS wants used by one thread at a time, so callers on several threads must
 * take turns.
 */
#include "GeoProcess/MXGeosBridge.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

#include <vector>

namespace {

// GEOS reports through these handlers; a failure reaches the bridge as a null or
// exception result, which is all the bridge passes on.
void IgnoreGeosMessage(const char*, void*) {}

// Ties the life of the GEOS context to an object; the static one in MXGeosContext keeps it open
// until the program ends.
class GeosContextHolder
{
public:
    GeosContextHolder() : m_context(GEOS_init_r())
    {
        GEOSContext_setNoticeMessageHandler_r(m_context, IgnoreGeosMessage, nullptr);
        GEOSContext_setErrorMessageHandler_r(m_context, IgnoreGeosMessage, nullptr);
    }
    ~GeosContextHolder() { GEOS_finish_r(m_context); }
    // A copy would finish the same handle a second time.
    GeosContextHolder(const GeosContextHolder&) = delete;
    GeosContextHolder& operator=(const GeosContextHolder&) = delete;

    GEOSContextHandle_t Get() const { return m_context; }

private:
    GEOSContextHandle_t m_context;
};

// Gives a raw GEOS result an owner at once, so that early returns free it. Null becomes an empty
// pointer, which callers test for.
MXGeosGeometryPtr Adopt(GEOSGeometry* geometry)
{
    return MXGeosGeometryPtr(geometry);
}

// A coordinate sequence of the vertices' x and y; null when GEOS cannot make it.
GEOSCoordSequence* SequenceOf(const CMXVertexList& vertices)
{
    GEOSContextHandle_t context = MXGeosContext();
    // A negative count is taken as empty; cast to unsigned it would become a huge size.
    const int nCount = vertices.m_nCount > 0 ? vertices.m_nCount : 0;
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(nCount), 2);
    if (!sequence)
        return nullptr;
    for (int i = 0; i < nCount; ++i)
        if (!GEOSCoordSeq_setXY_r(context, sequence, static_cast<unsigned>(i), vertices.m_arrVertex[i].x,
                                  vertices.m_arrVertex[i].y)) {
            // No geometry owns the sequence yet, so it has to be freed here. After a normal return
            // that duty passes to the caller.
            GEOSCoordSeq_destroy_r(context, sequence);
            return nullptr;
        }
    return sequence;
}

MXGeosGeometryPtr LineStringOf(const CMXVertexList& vertices)
{
    // GEOS refuses a line string of a single point.
    if (vertices.m_nCount < 2)
        return nullptr;
    GEOSCoordSequence* sequence = SequenceOf(vertices);
    if (!sequence)
        return nullptr;
    // The line string takes the sequence, also when it fails.
    return Adopt(GEOSGeom_createLineString_r(MXGeosContext(), sequence));
}

MXGeosGeometryPtr PolygonOf(const CMXPolygon& polygon)
{
    // Ring 0 is the outer ring, later ones are holes. One ring that cannot be made turns the whole
    // polygon into null.
    if (polygon.GetRingCount() == 0 || polygon.GetRing(0)->m_nCount < 3)
        return nullptr;
    GEOSContextHandle_t context = MXGeosContext();
    std::vector<MXGeosGeometryPtr> rings;
    for (int i = 0; i < polygon.GetRingCount(); ++i) {
        GEOSCoordSequence* sequence = SequenceOf(*polygon.GetRing(i));
        if (!sequence)
            return nullptr;
        // GEOS accepts a linear ring only if its last coordinate repeats the first. Nothing here
        // closes a ring, so an open one ends in null.
        MXGeosGeometryPtr ring = Adopt(GEOSGeom_createLinearRing_r(context, sequence));
        if (!ring)
            return nullptr;
        rings.push_back(std::move(ring));
    }
    // Borrowed pointers: rings stays the owner until the polygon exists. Without the release
    // further down, the polygon and the smart pointers would both free them.
    std::vector<GEOSGeometry*> holes;
    for (std::size_t i = 1; i < rings.size(); ++i)
        holes.push_back(rings[i].get());
    GEOSGeometry* result = GEOSGeom_createPolygon_r(context, rings[0].get(), holes.empty() ? nullptr : holes.data(),
                                                    static_cast<unsigned>(holes.size()));
    if (!result)
        return nullptr;
    // The polygon now owns the rings.
    for (MXGeosGeometryPtr& ring : rings)
        (void)ring.release();
    return Adopt(result);
}

MXGeosGeometryPtr PointOf(const CMXVertex& point)
{
    return Adopt(GEOSGeom_createPointFromXY_r(MXGeosContext(), point.x, point.y));
}

// A collection of the given type that takes the geometries; null (with the geometries
// released) when GEOS refuses.
MXGeosGeometryPtr CollectionOf(int nType, std::vector<MXGeosGeometryPtr>& members)
{
    std::vector<GEOSGeometry*> raw;
    for (MXGeosGeometryPtr& member : members)
        raw.push_back(member.get());
    // No members is allowed and gives an empty collection, which DifferencePolygonLists needs when
    // a list holds no polygon.
    GEOSGeometry* result = GEOSGeom_createCollection_r(MXGeosContext(), nType, raw.empty() ? nullptr : raw.data(),
                                                       static_cast<unsigned>(raw.size()));
    if (result)
        for (MXGeosGeometryPtr& member : members)
            (void)member.release();
    // The caller's vector ends up empty either way; after a failure this is what frees the
    // geometries.
    members.clear();
    return Adopt(result);
}

bool IsPolygon(const GEOSGeometry* geometry)
{
    // Null counts as no polygon, so callers need no separate test for a failed ToGeometry.
    return geometry && GEOSGeomTypeId_r(MXGeosContext(), geometry) == GEOS_POLYGON;
}

// Appends a vertex (x, y, 0) per coordinate of the sequence.
bool ReadSequence(const GEOSGeometry* geometry, CMXVertexList& vertices)
{
    GEOSContextHandle_t context = MXGeosContext();
    // Borrowed from the geometry and not to be destroyed here. GEOS gives a sequence for points,
    // line strings and linear rings, which is why polygons are read ring by ring.
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context, geometry);
    unsigned nSize = 0;
    if (!sequence || !GEOSCoordSeq_getSize_r(context, sequence, &nSize))
        return false;
    for (unsigned i = 0; i < nSize; ++i) {
        double x = 0.0, y = 0.0;
        // Vertices read so far stay in the list; callers discard it on false.
        if (!GEOSCoordSeq_getXY_r(context, sequence, i, &x, &y))
            return false;
        vertices.AddXYZ(x, y, 0.0);
    }
    return true;
}

bool AppendEntities(const GEOSGeometry* geometry, std::vector<std::unique_ptr<CMXEntity>>& entities)
{
    GEOSContextHandle_t context = MXGeosContext();
    // GEOS answers 1 for empty and 2 for an error. Empty is a success that adds nothing, so the
    // intersection of two disjoint polygons is an empty list and not a failure. It also keeps an
    // empty point away from the coordinate reads below.
    const char cEmpty = GEOSisEmpty_r(context, geometry);
    if (cEmpty == 2)
        return false;
    if (cEmpty == 1)
        return true;
    switch (GEOSGeomTypeId_r(context, geometry)) {
    case GEOS_POINT: {
        double x = 0.0, y = 0.0;
        if (!GEOSGeomGetX_r(context, geometry, &x) || !GEOSGeomGetY_r(context, geometry, &y))
            return false;
        auto point = std::make_unique<CMXPoint>();
        point->m_vtPoint.Set(x, y, 0.0);
        entities.push_back(std::move(point));
        return true;
    }
    case GEOS_LINESTRING:
    // A ring standing on its own comes back as a line, not as a polygon.
    case GEOS_LINEARRING: {
        CMXVertexList vertices;
        if (!ReadSequence(geometry, vertices))
            return false;
        auto line = std::make_unique<CMXLine>();
        for (int i = 0; i < vertices.m_nCount; ++i)
            line->AddVertex(vertices.m_arrVertex[i].x, vertices.m_arrVertex[i].y, 0.0);
        entities.push_back(std::move(line));
        return true;
    }
    case GEOS_POLYGON: {
        auto polygon = std::make_unique<CMXPolygon>();
        const int nHoles = GEOSGetNumInteriorRings_r(context, geometry);
        if (nHoles < 0)
            return false;
        // The index -1 stands for the outer ring, so it is stored ahead of the holes, the order
        // PolygonOf uses as well.
        for (int i = -1; i < nHoles; ++i) {
            const GEOSGeometry* ring =
                i < 0 ? GEOSGetExteriorRing_r(context, geometry) : GEOSGetInteriorRingN_r(context, geometry, i);
            auto vertices = std::make_unique<CMXVertexList>();
            if (!ring || !ReadSequence(ring, *vertices))
                return false;
            polygon->m_ringList.push_back(std::move(vertices));
        }
        entities.push_back(std::move(polygon));
        return true;
    }
    case GEOS_MULTIPOINT:
    case GEOS_MULTILINESTRING:
    case GEOS_MULTIPOLYGON:
    case GEOS_GEOMETRYCOLLECTION: {
        // Collections are flattened by recursion, nested ones too: a multipolygon of two parts
        // adds two entities. If a member fails, those already added stay in the vector, and
        // ToEntities drops them.
        const int nMembers = GEOSGetNumGeometries_r(context, geometry);
        if (nMembers < 0)
            return false;
        for (int i = 0; i < nMembers; ++i) {
            const GEOSGeometry* member = GEOSGetGeometryN_r(context, geometry, i);
            if (!member || !AppendEntities(member, entities))
                return false;
        }
        return true;
    }
    // Other geometry types are passed over without an error.
    default:
        return true;
    }
}

// Result geometry to a new list in out; false (out null) when conversion fails.
bool ConvertResult(const CMXGeosBridge& bridge, const MXGeosGeometryPtr& result, std::unique_ptr<CMXCursorList>& out)
{
    // out is not touched here; the callers have reset it, so it is null on this path.
    if (!result)
        return false;
    out = bridge.ToEntities(result.get());
    return out != nullptr;
}

// The geometries of the list's entities of one entity type whose GEOS type is geosType.
std::vector<MXGeosGeometryPtr> GeometriesOf(const CMXGeosBridge& bridge, CMXCursorList& list, int nEntityType,
                                            int nGeosType)
{
    std::vector<MXGeosGeometryPtr> geometries;
    // The walk uses the list's own cursor, so the caller's position in the list is lost.
    list.MoveFirst();
    for (int i = 0, n = list.GetCount(); i < n; ++i) {
        const CMXEntity* entity = list.GetNext();
        // An nEntityType of 0 admits entities of every type.
        if (!entity || (nEntityType != 0 && entity->GetType() != nEntityType))
            continue;
        MXGeosGeometryPtr geometry = bridge.ToGeometry(*entity);
        // Entities that cannot be converted, or convert to another GEOS type, are left out without
        // notice to the caller.
        if (geometry && GEOSGeomTypeId_r(MXGeosContext(), geometry.get()) == nGeosType)
            geometries.push_back(std::move(geometry));
    }
    return geometries;
}

int CombinePolygons(const CMXGeosBridge& bridge, const CMXEntity& a, const CMXEntity& b, bool bUnion,
                    std::unique_ptr<CMXCursorList>& out)
{
    // Emptied before a and b are read, so neither may belong to a list that out owns on entry.
    out.reset();
    std::vector<MXGeosGeometryPtr> first, second;
    first.push_back(bridge.ToGeometry(a));
    // The GEOS type decides, not the entity type: circles and ellipses become line strings and end
    // here with 0.
    if (!IsPolygon(first[0].get()))
        return 0;
    second.push_back(bridge.ToGeometry(b));
    if (!IsPolygon(second[0].get()))
        return 0;
    const MXGeosGeometryPtr multiA = CollectionOf(GEOS_MULTIPOLYGON, first);
    const MXGeosGeometryPtr multiB = CollectionOf(GEOS_MULTIPOLYGON, second);
    if (!multiA || !multiB)
        return 0;
    GEOSContextHandle_t context = MXGeosContext();
    const MXGeosGeometryPtr result = Adopt(bUnion ? GEOSUnion_r(context, multiA.get(), multiB.get())
                                                  : GEOSIntersection_r(context, multiA.get(), multiB.get()));
    // An empty overlay still gives 1, with an empty list in out.
    return ConvertResult(bridge, result, out) ? 1 : 0;
}

} // namespace

GEOSContextHandle_t MXGeosContext()
{
    // Built on the first call, which the language guards against concurrent callers, and finished
    // at program exit. A geometry freed after that would use a dead handle, so none should be kept
    // in a static that outlives this one.
    static const GeosContextHolder holder;
    return holder.Get();
}

void MXGeosGeometryDeleter::operator()(GEOSGeometry* geometry) const
{
    GEOSGeom_destroy_r(MXGeosContext(), geometry);
}

MXGeosGeometryPtr CMXGeosBridge::ToGeometry(const CMXEntity& entity) const
{
    // The casts rely on GetType naming the real class. Types without a case give null, which the
    // operations on single entities report as failure and the list operations skip.
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        return PointOf(static_cast<const CMXPoint&>(entity).m_vtPoint);
    case MX_ENTITY_LINE:
        return LineStringOf(static_cast<const CMXLine&>(entity).m_mxVertices);
    case MX_ENTITY_POLYGON:
        return PolygonOf(static_cast<const CMXPolygon&>(entity));
    // Curves become line strings even when closed, so tests and overlays see the outline and not
    // the area: a point at the centre of a circle is disjoint from it.
    case MX_ENTITY_CIRCLE: {
        CMXVertexList outline;
        MXVertexListSetCircle(outline, static_cast<const CMXCircle&>(entity));
        return LineStringOf(outline);
    }
    case MX_ENTITY_ELLIPSE: {
        CMXVertexList outline;
        MXVertexListSetEllipse(outline, static_cast<const CMXEllipse&>(entity));
        return LineStringOf(outline);
    }
    case MX_ENTITY_ARC: {
        CMXVertexList outline;
        MXVertexListAddArc(outline, static_cast<const CMXArc&>(entity));
        return LineStringOf(outline);
    }
    // Symbols and texts are reduced to their insertion point; their drawn extent plays no part.
    case MX_ENTITY_SYMBOL:
        return PointOf(static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion);
    case MX_ENTITY_TEXT:
        return PointOf(static_cast<const CMXText&>(entity).m_vtInsertion);
    case MX_ENTITY_USER_STYLE_LINE:
        return LineStringOf(static_cast<const CMXUserStyleLine&>(entity).m_mxVertices);
    default:
        return nullptr;
    }
}

bool CMXGeosBridge::ToEntities(const GEOSGeometry* geometry, CMXCursorList& list) const
{
    // Entities are gathered apart first, so a failure halfway leaves list as it was.
    std::vector<std::unique_ptr<CMXEntity>> entities;
    if (!geometry || !AppendEntities(geometry, entities))
        return false;
    // The release gives up the vector's ownership; otherwise the entities in the list would be
    // deleted on return.
    for (std::unique_ptr<CMXEntity>& entity : entities)
        list.AddTail(entity.release());
    return true;
}

std::unique_ptr<CMXCursorList> CMXGeosBridge::ToEntities(const GEOSGeometry* geometry) const
{
    auto list = std::make_unique<CMXCursorList>();
    if (!ToEntities(geometry, *list))
        return nullptr;
    return list;
}

bool CMXGeosBridge::TestRelation(int nRelation, const CMXEntity& a, const CMXEntity& b) const
{
    const MXGeosGeometryPtr geometryA = ToGeometry(a);
    const MXGeosGeometryPtr geometryB = ToGeometry(b);
    // A pair that cannot be converted is false for every relation, so false for MX_GEOS_DISJOINT
    // does not prove that the two meet.
    if (!geometryA || !geometryB)
        return false;
    GEOSContextHandle_t context = MXGeosContext();
    const GEOSGeometry* ga = geometryA.get();
    const GEOSGeometry* gb = geometryB.get();
    char cAnswer = 0;
    switch (nRelation) {
    case MX_GEOS_EQUALS:
        cAnswer = GEOSEquals_r(context, ga, gb);
        break;
    case MX_GEOS_DISJOINT:
        cAnswer = GEOSDisjoint_r(context, ga, gb);
        break;
    case MX_GEOS_INTERSECTS:
        cAnswer = GEOSIntersects_r(context, ga, gb);
        break;
    case MX_GEOS_TOUCHES:
        cAnswer = GEOSTouches_r(context, ga, gb);
        break;
    case MX_GEOS_CROSSES:
        cAnswer = GEOSCrosses_r(context, ga, gb);
        break;
    // Argument order matters from here: a within b, and in the next case a containing b.
    case MX_GEOS_WITHIN:
        cAnswer = GEOSWithin_r(context, ga, gb);
        break;
    case MX_GEOS_CONTAINS:
        cAnswer = GEOSContains_r(context, ga, gb);
        break;
    case MX_GEOS_OVERLAPS:
        cAnswer = GEOSOverlaps_r(context, ga, gb);
        break;
    default:
        return false;
    }
    // 2 is GEOS's answer for an error.
    return cAnswer == 1;
}

bool CMXGeosBridge::Overlay(int nOperation, const CMXEntity& a, const CMXEntity* b,
                            std::unique_ptr<CMXCursorList>& out) const
{
    // Reset first, so that a false return leaves out null. An entity passed in must not belong to
    // the list being dropped.
    out.reset();
    if (!b)
        return false;
    const MXGeosGeometryPtr geometryA = ToGeometry(a);
    const MXGeosGeometryPtr geometryB = ToGeometry(*b);
    if (!geometryA || !geometryB)
        return false;
    GEOSContextHandle_t context = MXGeosContext();
    GEOSGeometry* result = nullptr;
    switch (nOperation) {
    case MX_GEOS_INTERSECTION:
        result = GEOSIntersection_r(context, geometryA.get(), geometryB.get());
        break;
    // Not symmetric: this is the part of a outside b.
    case MX_GEOS_DIFFERENCE:
        result = GEOSDifference_r(context, geometryA.get(), geometryB.get());
        break;
    case MX_GEOS_SYM_DIFFERENCE:
        result = GEOSSymDifference_r(context, geometryA.get(), geometryB.get());
        break;
    case MX_GEOS_UNION:
        result = GEOSUnion_r(context, geometryA.get(), geometryB.get());
        break;
    default:
        return false;
    }
    return ConvertResult(*this, Adopt(result), out);
}

bool CMXGeosBridge::BufferOrHull(int nOperation, const CMXEntity& entity, std::unique_ptr<CMXCursorList>& out,
                                 double dDistance, int nQuadrantSegments) const
{
    out.reset();
    const MXGeosGeometryPtr geometry = ToGeometry(entity);
    if (!geometry)
        return false;
    GEOSContextHandle_t context = MXGeosContext();
    // Stays null for an unknown operation, which ConvertResult then turns into false.
    GEOSGeometry* result = nullptr;
    // nQuadrantSegments counts the segments per quarter circle: 8 puts 32 around a buffered point.
    // A negative distance shrinks polygons and leaves nothing of lines and points, which is a
    // success with an empty list.
    if (nOperation == MX_GEOS_BUFFER)
        result = GEOSBuffer_r(context, geometry.get(), dDistance, nQuadrantSegments);
    else if (nOperation == MX_GEOS_CONVEX_HULL)
        result = GEOSConvexHull_r(context, geometry.get());
    return ConvertResult(*this, Adopt(result), out);
}

bool CMXGeosBridge::BufferLines(CMXCursorList& list, std::unique_ptr<CMXCursorList>& out, double dDistance,
                                int nQuadrantSegments) const
{
    out.reset();
    // Circles, ellipses and arcs also convert to line strings; the entity type keeps them out.
    std::vector<MXGeosGeometryPtr> lines = GeometriesOf(*this, list, MX_ENTITY_LINE, GEOS_LINESTRING);
    if (lines.empty())
        return false;
    // Buffering the lines as one geometry merges buffers that overlap, where separate calls would
    // return a polygon per line.
    const MXGeosGeometryPtr multiLine = CollectionOf(GEOS_MULTILINESTRING, lines);
    if (!multiLine)
        return false;
    return ConvertResult(*this, Adopt(GEOSBuffer_r(MXGeosContext(), multiLine.get(), dDistance, nQuadrantSegments)),
                         out);
}

bool CMXGeosBridge::DifferencePolygonLists(CMXCursorList& listA, CMXCursorList& listB,
                                           std::unique_ptr<CMXCursorList>& out) const
{
    out.reset();
    // Admits whatever converts to a polygon. Unlike in BufferLines an empty selection is no
    // failure: without polygons in listB those of listA remain, and without polygons in listA the
    // result is an empty list.
    std::vector<MXGeosGeometryPtr> polygonsA = GeometriesOf(*this, listA, 0, GEOS_POLYGON);
    std::vector<MXGeosGeometryPtr> polygonsB = GeometriesOf(*this, listB, 0, GEOS_POLYGON);
    // GEOS expects the parts of a multipolygon not to overlap. Overlaps within one list can make
    // the difference fail, and the call then returns false.
    const MXGeosGeometryPtr multiA = CollectionOf(GEOS_MULTIPOLYGON, polygonsA);
    const MXGeosGeometryPtr multiB = CollectionOf(GEOS_MULTIPOLYGON, polygonsB);
    if (!multiA || !multiB)
        return false;
    return ConvertResult(*this, Adopt(GEOSDifference_r(MXGeosContext(), multiA.get(), multiB.get())), out);
}

int CMXGeosBridge::UnionPolygons(const CMXEntity& a, const CMXEntity& b, std::unique_ptr<CMXCursorList>& out) const
{
    // Gives 1 with the pieces in out, or 0 with out null. Polygons that lie apart come back as two
    // entities.
    return CombinePolygons(*this, a, b, true, out);
}

int CMXGeosBridge::IntersectPolygons(const CMXEntity& a, const CMXEntity& b, std::unique_ptr<CMXCursorList>& out) const
{
    // Polygons that merely touch can yield points or lines here, since the conversion takes
    // whatever kind of geometry GEOS returns.
    return CombinePolygons(*this, a, b, false, out);
}
