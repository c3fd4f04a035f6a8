// The entity's spatial relations and operations: each is one call of the GEOS bridge.
#include "GeoProcess/MXGeosBridge.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntity.h"

// Passes spatial questions and operations on to a CMXGeosBridge made for the single call, so
// nothing is kept between calls. The eight relations go through TestRelation, Buffer and
// ConvexHull through BufferOrHull, and the four operations on two entities through Overlay; a
// constant picks the operation. This entity is the first operand throughout, which matters
// wherever swapping the two changes the answer.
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

bool CMXEntity::Within(const CMXEntity& other) const
{
    // Within is the converse of Contains: a.Within(b) asks the same as b.Contains(a), so the
    // operands must not be swapped here.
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

bool CMXEntity::ConvexHull(std::unique_ptr<CMXCursorList>& out) const
{
    // A hull has neither distance nor quadrant segments, so zeros fill the two arguments that only
    // a buffer needs.
    return CMXGeosBridge().BufferOrHull(MX_GEOS_CONVEX_HULL, *this, out, 0.0, 0);
}

bool CMXEntity::Intersection(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const
{
    return CMXGeosBridge().Overlay(MX_GEOS_INTERSECTION, *this, &other, out);
}

bool CMXEntity::Difference(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const
{
    // The order decides the result: a strip from 0 to 10 minus one from 5 to 15 leaves 0 to 5, the
    // other way round 10 to 15.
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
