#pragma once
// The program's one road to GEOS: entities become GEOS geometries (x and y only), GEOS
// answers relation questions and runs overlays, buffers and hulls, and result
// geometries become new entities. Every GEOS failure (GEOS reports errors, it does not
// throw through the C interface) ends as a false (0) result with no list; nothing is
// shown to the operator.
//
// Result lists are new CMXCursorList objects of new entities: the caller owns both and
// gives the entities id, layer and style (or deletes them with DeleteAllEntities).
#ifndef GEOS_USE_ONLY_R_API
#define GEOS_USE_ONLY_R_API
#endif
#include <geos_c.h>

#include <memory>

class CMXCursorList;
class CMXEntity;

// The GEOS context of the program, made on first use with GEOS's default settings and
// finished when the program ends. Used on the user-interface thread only.
GEOSContextHandle_t MXGeosContext();

struct MXGeosGeometryDeleter
{
    void operator()(GEOSGeometry* geometry) const;
};
using MXGeosGeometryPtr = std::unique_ptr<GEOSGeometry, MXGeosGeometryDeleter>;

enum MXGeosRelation : int
{
    MX_GEOS_EQUALS = 0,
    MX_GEOS_DISJOINT = 1,
    MX_GEOS_INTERSECTS = 2,
    MX_GEOS_TOUCHES = 3,
    MX_GEOS_CROSSES = 4,
    MX_GEOS_WITHIN = 5,
    MX_GEOS_CONTAINS = 6,
    MX_GEOS_OVERLAPS = 7,
};

enum MXGeosOverlay : int
{
    MX_GEOS_INTERSECTION = 2,
    MX_GEOS_DIFFERENCE = 3,
    MX_GEOS_SYM_DIFFERENCE = 4,
    MX_GEOS_UNION = 5,
};

enum MXGeosUnaryOperation : int
{
    MX_GEOS_BUFFER = 0,
    MX_GEOS_CONVEX_HULL = 1,
};

class CMXGeosBridge
{
public:
    // Point for a point, and for a placed symbol or a text at its insertion point; line
    // string for a line or user-style line (null below two vertices) and for the outline
    // of a circle, ellipse or arc; polygon for a polygon, its first ring the shell
    // and the others holes (null without a ring, below three vertices in the first ring,
    // or when GEOS rejects a ring, for instance an unclosed one). Null for other types.
    MXGeosGeometryPtr ToGeometry(const CMXEntity& entity) const;

    // Appends one new entity per simple part of the geometry (points, lines, polygons;
    // collections are expanded in order, empty parts give nothing). False, with the
    // list as it was, when GEOS cannot read a part.
    bool ToEntities(const GEOSGeometry* geometry, CMXCursorList& list) const;
    // The same into a new list; null on failure.
    std::unique_ptr<CMXCursorList> ToEntities(const GEOSGeometry* geometry) const;

    // The GEOS predicate of the code applied to a and b; false for a code outside 0..7,
    // when either entity gives no geometry, or when GEOS cannot decide (invalid input).
    bool TestRelation(int nRelation, const CMXEntity& a, const CMXEntity& b) const;
    // The overlay of the code (2 intersection, 3 a minus b, 4 symmetric difference,
    // 5 union). True with out = the result's entities.
    bool Overlay(int nOperation, const CMXEntity& a, const CMXEntity* b, std::unique_ptr<CMXCursorList>& out) const;
    // Operation 0: buffer by the distance with that many segments per quarter circle;
    // operation 1: convex hull (distance and segments unused).
    bool BufferOrHull(int nOperation, const CMXEntity& entity, std::unique_ptr<CMXCursorList>& out, double dDistance,
                      int nQuadrantSegments) const;
    // Buffer of the multi line string of the list's line entities.
    bool BufferLines(CMXCursorList& list, std::unique_ptr<CMXCursorList>& out, double dDistance,
                     int nQuadrantSegments) const;
    // The polygons of list A minus the polygons of list B.
    bool DifferencePolygonLists(CMXCursorList& listA, CMXCursorList& listB, std::unique_ptr<CMXCursorList>& out) const;
    // 1 with the union (intersection) of two polygon entities; 0 unless both are polygons
    // and GEOS succeeds.
    int UnionPolygons(const CMXEntity& a, const CMXEntity& b, std::unique_ptr<CMXCursorList>& out) const;
    int IntersectPolygons(const CMXEntity& a, const CMXEntity& b, std::unique_ptr<CMXCursorList>& out) const;
};
