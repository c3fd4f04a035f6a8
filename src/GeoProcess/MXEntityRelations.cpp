// The members of the entity classes that are geometry algorithms: the spatial relations
// and operations (each one call of the GEOS bridge) and the polygon's area. The classes
// are declared with the data types; these members are defined here, beside the
// algorithms they use, so that the data types include nothing of the geometry core.
#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXGeosBridge.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXPolygon.h"

// The bridge object is a temporary that lives for this one call, so no bridge state carries over
// between tests. The entity is the left operand and the argument the right one, as in the
// relations below.
bool CMXEntity::Equals(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_EQUALS, *this, other);
}

bool CMXEntity::Disjoint(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_DISJOINT, *this, other);
}

bool CMXEntity::Intersects(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_INTERSECTS, *this, other);
}

bool CMXEntity::Touches(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_TOUCHES, *this, other);
}

bool CMXEntity::Crosses(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_CROSSES, *this, other);
}

// Operand order matters here: a.Within(b) asks the same question as b.Contains(a), so swapping the
// two entities changes the answer.
bool CMXEntity::Within(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_WITHIN, *this, other);
}

bool CMXEntity::Contains(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_CONTAINS, *this, other);
}

bool CMXEntity::Overlaps(const CMXEntity& other) const
{
    return CMXGeosBridge().TestRelation(MX_GEOS_OVERLAPS, *this, other);
}

bool CMXEntity::Buffer(double dDistance, int nQuadrantSegments, std::unique_ptr<CMXCursorList>& out) const
{
    return CMXGeosBridge().BufferOrHull(MX_GEOS_BUFFER, *this, out, dDistance, nQuadrantSegments);
}

// A hull takes no distance or segment count; the zeros only fill the parameters that BufferOrHull
// shares with Buffer.
bool CMXEntity::ConvexHull(std::unique_ptr<CMXCursorList>& out) const
{
    return CMXGeosBridge().BufferOrHull(MX_GEOS_CONVEX_HULL, *this, out, 0.0, 0);
}

bool CMXEntity::Intersection(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const
{
    return CMXGeosBridge().Overlay(MX_GEOS_INTERSECTION, *this, &other, out);
}

// Not symmetric: the result is the part of this entity outside the other, so the operands must
// keep this order.
bool CMXEntity::Difference(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const
{
    return CMXGeosBridge().Overlay(MX_GEOS_DIFFERENCE, *this, &other, out);
}

bool CMXEntity::SymDifference(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const
{
    return CMXGeosBridge().Overlay(MX_GEOS_SYM_DIFFERENCE, *this, &other, out);
}

bool CMXEntity::Union(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const
{
    return CMXGeosBridge().Overlay(MX_GEOS_UNION, *this, &other, out);
}

void CMXPolygon::UpdateArea()
{
    // With no rings there is no front() to read, and m_dArea keeps its previous value.
    if (m_ringList.empty())
        return;
    // The first ring is the reference that every later ring is tested against, so ring order
    // affects the result.
    const CMXVertexList* outer = m_ringList.front().get();
    double dHoles = 0.0;
    double dParts = 0.0;
    for (std::size_t i = 1; i < m_ringList.size(); ++i) {
        const CMXVertexList* ring = m_ringList[i].get();
        // Only a ring with all its vertices strictly inside the outer ring is a hole; one vertex
        // on or beyond the border makes it a separate part, which adds area.
        if (MXVertexListInsideRing(ring, outer) == 1)
            dHoles += MXRingArea(ring);
        else
            dParts += MXRingArea(ring);
    }
    // An outer ring of 100 with a hole of 10 and a separate part of 25 gives 115.
    const double dArea = MXRingArea(outer) - dHoles + dParts;
    // Hole areas are summed one by one and can exceed the outer ring: 100 - 110 gives -10, stored
    // as 0.
    m_dArea = dArea < 0.0 ? 0.0 : dArea;
}
