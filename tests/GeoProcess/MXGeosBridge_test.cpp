/*
 * Runs entity pairs through the GEOS bridge and checks both halves of the trip: entities turned
 * into geometries for relation tests, and results turned back into entities for overlays, buffers
 * and hulls. Small factories build the inputs, and ResultList owns whatever a call hands back.
 * Results are compared by a short shape string and by area, since the start vertex and the order
 * of the parts are up to GEOS. Inputs that yield no geometry must fail without leaving a list
 * behind.
 */
#include "GeoProcess/MXGeosBridge.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Coordinates = std::vector<std::pair<double, double>>;

// Nothing is closed here; the caller repeats the first point at the end, and the unclosed case
// below relies on being able to omit it.
std::unique_ptr<CMXVertexList> Ring(const Coordinates& points)
{
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : points)
        ring->AddXYZ(x, y, 0.0);
    return ring;
}

// Five corners, anticlockwise, with the first repeated so that the ring is closed.
Coordinates Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The first ring is the outer boundary and the following ones are holes.
std::shared_ptr<CMXEntity> Polygon(const std::vector<Coordinates>& rings)
{
    auto polygon = std::make_shared<CMXPolygon>();
    for (const Coordinates& ring : rings)
        polygon->m_ringList.push_back(Ring(ring));
    polygon->UpdateMBR();
    return polygon;
}

std::shared_ptr<CMXEntity> Square(double x0, double y0, double x1, double y1)
{
    return Polygon({Box(x0, y0, x1, y1)});
}

// Also accepts a single point, which the tests use as a line that cannot become a geometry.
std::shared_ptr<CMXEntity> Line(const Coordinates& points)
{
    auto line = std::make_shared<CMXLine>();
    for (const auto& [x, y] : points)
        line->AddVertex(x, y, 0.0);
    return line;
}

std::shared_ptr<CMXEntity> Point(double x, double y)
{
    auto point = std::make_shared<CMXPoint>();
    point->m_vtPoint.Set(x, y, 0.0);
    return point;
}

std::shared_ptr<CMXEntity> Circle(double x, double y, double r)
{
    auto circle = std::make_shared<CMXCircle>();
    circle->m_vtCentre.Set(x, y, 0.0);
    circle->m_dRadius = r;
    return circle;
}

std::shared_ptr<CMXEntity> Text(double x, double y)
{
    auto text = std::make_shared<CMXText>();
    text->m_vtInsertion.Set(x, y, 0.0);
    return text;
}

std::shared_ptr<CMXEntity> Symbol(double x, double y)
{
    auto symbol = std::make_shared<CMXSymbolEntity>();
    symbol->m_vtInsertion.Set(x, y, 0.0);
    return symbol;
}

std::shared_ptr<CMXEntity> StyledLine(const Coordinates& points)
{
    auto line = std::make_shared<CMXUserStyleLine>();
    for (const auto& [x, y] : points)
        line->AddVertex(x, y, 0.0);
    return line;
}

// The list and its entities are deleted with the holder.
struct ResultList
{
    // The list holds plain pointers, so its entities have to be deleted while it still exists; the
    // body of a destructor runs before the unique_ptr member releases the list.
    ~ResultList()
    {
        if (list)
            list->DeleteAllEntities();
    }
    std::vector<const CMXEntity*> Entities() const
    {
        std::vector<const CMXEntity*> entities;
        // The null check sits in the loop condition, so a refused operation simply yields an empty
        // vector.
        for (int i = 0; list && i < list->GetCount(); ++i)
            entities.push_back(list->GetAt(i));
        return entities;
    }
    // One letter per entity: P point, L line, A polygon, followed by its ring count.
    std::string Shape() const
    {
        std::string shape;
        // An entity of another type adds no letter, so it would show up as a string that is too
        // short.
        for (const CMXEntity* entity : Entities()) {
            if (entity->GetType() == MX_ENTITY_POINT)
                shape += "P";
            else if (entity->GetType() == MX_ENTITY_LINE)
                shape += "L";
            else if (entity->GetType() == MX_ENTITY_POLYGON)
                shape += "A" + std::to_string(static_cast<const CMXPolygon*>(entity)->GetRingCount());
        }
        return shape;
    }
    std::unique_ptr<CMXCursorList> list;
};

// Half the absolute cross product sum, independent of the ring's direction. The loop does not join
// the last vertex to the first, so the ring must repeat its start. Box(3, 3, 7, 7) gives 16.
double RingArea(const CMXVertexList& ring)
{
    double dArea = 0.0;
    for (int i = 0; i + 1 < ring.m_nCount; ++i)
        dArea += ring.m_arrVertex[i].x * ring.m_arrVertex[i + 1].y - ring.m_arrVertex[i + 1].x * ring.m_arrVertex[i].y;
    return std::fabs(dArea) / 2;
}

// Covers 100 - 16 = 84, with the hole from 3 to 7 on both axes.
const auto kHoled = Polygon({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
// The edges (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5), which makes the polygon invalid
// for overlays.
const auto kBowtie = Polygon({{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}});

} // namespace

TEST(MXGeosBridge, RelationsBetweenEntities)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<CMXEntity> a;
        std::shared_ptr<CMXEntity> b;
        int relation;
        bool expected;
    };
    const auto square = Square(0, 0, 10, 10);
    // One vertex makes no line geometry, so every relation has to be false, even disjoint. A
    // caller must not read false as proof of the opposite relation.
    const auto onePoint = Line({{1, 1}});
    // The last vertex differs from the first. The point (5, 5) would lie within the closed shape,
    // so the false expected below comes from the refused ring.
    const auto unclosed = Polygon({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    // Touching needs a shared boundary without shared interior: the squares side by side at x = 10
    // touch, the overlapping ones do not. A circle takes part as its outline, and text and symbols
    // as their insertion points. Codes 8 and -1 name no relation and give false, even for a square
    // compared with itself.
    const Case cases[] = {
        {"point within square", Point(5, 5), square, MX_GEOS_WITHIN, true},
        {"square contains point", square, Point(5, 5), MX_GEOS_CONTAINS, true},
        {"point in the hole is outside", Point(5, 5), kHoled, MX_GEOS_WITHIN, false},
        {"point in the hole is disjoint", Point(5, 5), kHoled, MX_GEOS_DISJOINT, true},
        {"point on the hole's edge touches", Point(3, 5), kHoled, MX_GEOS_TOUCHES, true},
        {"square in the hole is disjoint", Square(4, 4, 6, 6), kHoled, MX_GEOS_DISJOINT, true},
        {"line crosses square", Line({{-5, 5}, {15, 5}}), square, MX_GEOS_CROSSES, true},
        {"overlapping squares", Square(5, 5, 15, 15), square, MX_GEOS_OVERLAPS, true},
        {"overlapping squares do not touch", Square(5, 5, 15, 15), square, MX_GEOS_TOUCHES, false},
        {"adjacent squares touch", Square(10, 0, 20, 10), square, MX_GEOS_TOUCHES, true},
        {"same square, other start", Polygon({{{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}}), square, MX_GEOS_EQUALS,
         true},
        {"circle outline within square", Circle(5, 5, 2), square, MX_GEOS_WITHIN, true},
        {"circle outline intersects line", Circle(5, 5, 2), Line({{0, 5}, {10, 5}}), MX_GEOS_INTERSECTS, true},
        {"text at its insertion point", Text(5, 5), square, MX_GEOS_WITHIN, true},
        {"placed symbol at its insertion point", Symbol(15, 5), square, MX_GEOS_DISJOINT, true},
        {"styled line crosses square", StyledLine({{-5, 5}, {15, 5}}), square, MX_GEOS_CROSSES, true},
        {"one-vertex styled line gives no geometry", StyledLine({{5, 5}}), square, MX_GEOS_INTERSECTS, false},
        {"one-vertex line is not even disjoint", onePoint, square, MX_GEOS_DISJOINT, false},
        {"unclosed ring gives no geometry", unclosed, Point(5, 5), MX_GEOS_INTERSECTS, false},
        {"relation code out of range", square, square, 8, false},
        {"negative relation code", square, square, -1, false},
    };
    const CMXGeosBridge bridge;
    for (const Case& c : cases)
        EXPECT_EQ(bridge.TestRelation(c.relation, *c.a, *c.b), c.expected) << c.name;

    // The entity's own operations answer the same.
    EXPECT_TRUE(Point(5, 5)->Within(*square));
    EXPECT_TRUE(square->Contains(*Point(5, 5)));
    // Through the entity as well, a line of one vertex is not disjoint from anything.
    EXPECT_FALSE(onePoint->Disjoint(*square));
    EXPECT_TRUE(Square(10, 0, 20, 10)->Touches(*square));
}

TEST(MXGeosBridge, OverlaysBecomeEntities)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<CMXEntity> a;
        std::shared_ptr<CMXEntity> b;
        int operation;
        bool succeeds;
        const char* shape;
        // 0 means that no area is checked. Where two polygons result they are equal in size, so it
        // does not matter which comes first.
        double firstArea;
    };
    const auto square = Square(0, 0, 10, 10);
    // The union is 100 + 100 less the shared 25. Cutting the strip from x = 4 to 6 out of the
    // holed square leaves a left part of 40 less the 4 that belong to the hole, thus 36, and the
    // same on the right. The line through the hole keeps x from 0 to 3 and from 7 to 10. An empty
    // intersection is a success with an empty list, unlike the refused rows, which give no list.
    const Case cases[] = {
        {"union of overlapping squares", square, Square(5, 5, 15, 15), MX_GEOS_UNION, true, "A1", 175},
        {"union of apart squares is two polygons", square, Square(20, 0, 30, 10), MX_GEOS_UNION, true, "A1A1", 100},
        {"difference leaves a hole", square, Square(3, 3, 7, 7), MX_GEOS_DIFFERENCE, true, "A2", 84},
        {"difference across the hole splits", kHoled, Square(4, -1, 6, 11), MX_GEOS_DIFFERENCE, true, "A1A1", 36},
        {"symmetric difference", square, Square(5, 0, 15, 10), MX_GEOS_SYM_DIFFERENCE, true, "A1A1", 50},
        {"intersection with the hole is empty", kHoled, Square(4, 4, 6, 6), MX_GEOS_INTERSECTION, true, "", 0},
        {"line through the hole is two lines", Line({{-5, 5}, {15, 5}}), kHoled, MX_GEOS_INTERSECTION, true, "LL", 0},
        {"zigzag meets a line in three points", Line({{0, 0}, {1, 2}, {2, 0}, {3, 2}}), Line({{0, 1}, {3, 1}}),
         MX_GEOS_INTERSECTION, true, "PPP", 0},
        {"self-crossing polygon is refused", kBowtie, square, MX_GEOS_INTERSECTION, false, "", 0},
        {"operation code out of range", square, square, 1, false, "", 0},
    };
    const CMXGeosBridge bridge;
    for (const Case& c : cases) {
        ResultList result;
        EXPECT_EQ(bridge.Overlay(c.operation, *c.a, c.b.get(), result.list), c.succeeds) << c.name;
        // The list exists exactly when the call succeeds, so a caller can tell an empty result
        // from a failure.
        EXPECT_EQ(result.list != nullptr, c.succeeds) << c.name;
        EXPECT_EQ(result.Shape(), c.shape) << c.name;
        if (c.firstArea > 0) {
            // With at(), an unexpectedly empty result throws and fails the test instead of reading
            // past the end.
            const auto* polygon = static_cast<const CMXPolygon*>(result.Entities().at(0));
            // Ring 0 is the outer boundary, and the areas of all further rings are taken off as
            // holes.
            double dArea = RingArea(*polygon->GetRing(0));
            for (int i = 1; i < polygon->GetRingCount(); ++i)
                dArea -= RingArea(*polygon->GetRing(i));
            EXPECT_NEAR(dArea, c.firstArea, 1e-9) << c.name;
        }
    }

    ResultList missing;
    // The holder starts with a list on purpose: a call without a second operand has to clear it,
    // so that no earlier result passes for a new one.
    missing.list = std::make_unique<CMXCursorList>();
    EXPECT_FALSE(bridge.Overlay(MX_GEOS_UNION, *square, nullptr, missing.list));
    EXPECT_EQ(missing.list, nullptr);
}

TEST(MXGeosBridge, ConvertedEntitiesCarryTheResultCoordinates)
{
    ResultList result;
    // An assertion that stops the test, because the lines below reach into the first entity.
    ASSERT_TRUE(Square(0, 0, 10, 10)->Difference(*Square(3, 3, 7, 7), result.list));
    const auto* polygon = static_cast<const CMXPolygon*>(result.Entities().at(0));
    ASSERT_EQ(polygon->GetRingCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const CMXVertexList& ring = *polygon->GetRing(i);
        // Four corners plus the repeated start, for the outer ring as well as for the hole.
        ASSERT_EQ(ring.m_nCount, 5);
        EXPECT_EQ(ring.m_arrVertex[0], ring.m_arrVertex[4]);
        for (int k = 0; k < ring.m_nCount; ++k)
            EXPECT_EQ(ring.m_arrVertex[k].z, 0.0);
    }
    EXPECT_NEAR(RingArea(*polygon->GetRing(1)), 16.0, 1e-12);

    ResultList points;
    // The zigzag meets y = 1 halfway along each of its three segments, at x = 0.5, 1.5 and 2.5.
    ASSERT_TRUE(Line({{0, 0}, {1, 2}, {2, 0}, {3, 2}})->Intersection(*Line({{0, 1}, {3, 1}}), points.list));
    std::vector<double> xs;
    for (const CMXEntity* entity : points.Entities())
        xs.push_back(static_cast<const CMXPoint*>(entity)->m_vtPoint.x);
    // GEOS decides the order of the points.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{0.5, 1.5, 2.5}));

    ResultList line;
    ASSERT_TRUE(Line({{-5, 5}, {15, 5}})->Intersection(*Square(0, 0, 10, 10), line.list));
    const auto* clipped = static_cast<const CMXLine*>(line.Entities().at(0));
    EXPECT_EQ(clipped->m_mxVertices.m_nCount, 2);
    // The line was cut at the square's edge. Its box has to be computed from the new vertices; the
    // input line reached to 15.
    EXPECT_EQ(clipped->m_mxMBR.m_vtMax.x, 10.0);
}

TEST(MXGeosBridge, BuffersHullsAndPolygonLists)
{
    const CMXGeosBridge bridge;
    ResultList hull;
    // The hull closes the bent line into a right triangle with legs of 10, so its area is 50.
    ASSERT_TRUE(Line({{0, 0}, {10, 0}, {10, 10}})->ConvexHull(hull.list));
    ASSERT_EQ(hull.Shape(), "A1");
    EXPECT_NEAR(RingArea(*static_cast<const CMXPolygon*>(hull.Entities()[0])->GetRing(0)), 50.0, 1e-12);

    ResultList buffer;
    ASSERT_TRUE(Point(0, 0)->Buffer(1.0, 4, buffer.list));
    ASSERT_EQ(buffer.Shape(), "A1");
    // Four segments per quarter circle make 16 vertices, and the closing one makes 17.
    EXPECT_EQ(static_cast<const CMXPolygon*>(buffer.Entities()[0])->GetRing(0)->m_nCount, 17);
    ResultList noBuffer;
    // An input without geometry is refused, and the list stays null.
    EXPECT_FALSE(Line({{1, 1}})->Buffer(1.0, 4, noBuffer.list));
    EXPECT_EQ(noBuffer.list, nullptr);

    // Only the list's line entities take part in the line buffer.
    const auto near = Line({{0, 0}, {10, 0}});
    const auto far = Line({{0, 100}, {10, 100}});
    const auto square = Square(0, 0, 10, 10);
    // The cursor lists receive plain pointers, and the shared pointers above keep the entities
    // alive for the whole test.
    CMXCursorList lines;
    lines.AddTail(near.get());
    lines.AddTail(far.get());
    lines.AddTail(square.get());
    ResultList bufferedLines;
    ASSERT_TRUE(bridge.BufferLines(lines, bufferedLines.list, 1.0, 8));
    EXPECT_EQ(bufferedLines.Shape(), "A1A1");
    // A list holding nothing but a polygon leaves no line to buffer, and the call fails.
    CMXCursorList noLines;
    noLines.AddTail(square.get());
    ResultList none;
    EXPECT_FALSE(bridge.BufferLines(noLines, none.list, 1.0, 8));

    // The small square cuts a hole into the first polygon, giving two rings, while the distant one
    // passes through unchanged. The line in the first list is left out of the result.
    CMXCursorList listA, listB;
    const auto big = Square(0, 0, 10, 10), other = Square(20, 0, 30, 10), hole = Square(2, 2, 4, 4);
    listA.AddTail(big.get());
    listA.AddTail(other.get());
    listA.AddTail(near.get());
    listB.AddTail(hole.get());
    ResultList difference;
    ASSERT_TRUE(bridge.DifferencePolygonLists(listA, listB, difference.list));
    EXPECT_EQ(difference.Shape(), "A2A1");

    ResultList unionList, intersection, refused;
    // These two return 1 or 0 instead of a bool. The squares share x from 5 to 10, so the union is
    // a single polygon and the intersection covers 5 by 10.
    EXPECT_EQ(bridge.UnionPolygons(*big, *Square(5, 0, 15, 10), unionList.list), 1);
    EXPECT_EQ(unionList.Shape(), "A1");
    EXPECT_EQ(bridge.IntersectPolygons(*big, *Square(5, 0, 15, 10), intersection.list), 1);
    EXPECT_NEAR(RingArea(*static_cast<const CMXPolygon*>(intersection.Entities()[0])->GetRing(0)), 50.0, 1e-12);
    // Both operands have to be polygons. The line is refused as the second operand here and as the
    // first operand in the last call.
    EXPECT_EQ(bridge.UnionPolygons(*big, *near, refused.list), 0);
    EXPECT_EQ(refused.list, nullptr);
    EXPECT_EQ(bridge.IntersectPolygons(*near, *big, refused.list), 0);
}
