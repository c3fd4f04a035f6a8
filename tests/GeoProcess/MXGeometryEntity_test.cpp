/*
 * Checks a label point picked from a polygon's vertex pairs and the width of a polygon measured at
 * the middle of a line. Two helpers build the shapes from x, y pairs at z 0 and bring the derived
 * values, box and length, up to date before a test uses them.
 */
#include "GeoProcess/MXGeometryEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"

#include <gtest/gtest.h>

namespace {

CMXPolygon Polygon(std::initializer_list<std::pair<double, double>> points)
{
    CMXPolygon polygon;
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : points)
        ring->AddXYZ(x, y, 0.0);
    polygon.m_ringList.push_back(std::move(ring));
    // Vertices go straight into the ring, so the box has to be refreshed by hand; the label point
    // is chosen by distance to the centre of that box.
    polygon.UpdateMBR();
    return polygon;
}

CMXLine Line(std::initializer_list<std::pair<double, double>> points)
{
    CMXLine line;
    for (const auto& [x, y] : points)
        line.AddVertex(x, y, 0.0);
    // The middle of the line is found from the stored length, so it must match the vertices.
    line.ComputeLength();
    return line;
}

} // namespace

TEST(GeometryEntity, InteriorPointOfPolygonIsTheInnerMidpointNearestTheBoxCentre)
{
    const CMXPolygon square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(MXInteriorPointOfPolygon(&square), CMXVertex(5, 5, 0));

    // An L shape: the box centre (10, 10) lies outside. The diagonal (0, 0)-(20, 4) of the
    // lower arm is the first pair at the least whole-unit distance (8).
    const CMXPolygon ell = Polygon({{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 20}, {0, 20}, {0, 0}});
    EXPECT_EQ(MXInteriorPointOfPolygon(&ell), CMXVertex(10, 2, 0));

    // No ring, a ring of two vertices and a null pointer all give the origin instead of a point.
    CMXPolygon none;
    EXPECT_EQ(MXInteriorPointOfPolygon(&none), CMXVertex(0, 0, 0));
    const CMXPolygon tooFew = Polygon({{0, 0}, {1, 1}});
    EXPECT_EQ(MXInteriorPointOfPolygon(&tooFew), CMXVertex(0, 0, 0));
    EXPECT_EQ(MXInteriorPointOfPolygon(nullptr), CMXVertex(0, 0, 0));
}

TEST(GeometryEntity, PolygonWidthAtLineMiddle)
{
    // The expected width is twice the distance from the middle to the edge that the probe hits.
    // From (5, 5) the top at y = 8 is 3 away, giving 6; the reversed line meets the bottom 5 away,
    // giving 10.
    const CMXPolygon band = Polygon({{0, 0}, {10, 0}, {10, 8}, {0, 8}, {0, 0}});
    struct Case
    {
        const char* name;
        CMXLine line;
        double probe;
        double width;
    };
    const Case cases[] = {
        {"probe goes up from the middle", Line({{0, 5}, {10, 5}}), 20, 6},
        {"middle on a vertex", Line({{0, 5}, {5, 5}, {10, 5}}), 20, 6},
        {"probe too short to reach", Line({{0, 5}, {10, 5}}), 2, 0},
        {"line running the other way probes down", Line({{10, 5}, {0, 5}}), 20, 10},
        {"line of one vertex", Line({{5, 5}}), 20, 0},
        {"line without length", Line({{5, 5}, {5, 5}}), 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MXPolygonWidthAtLineMiddle(&c.line, &band, c.probe), c.width, 1e-9);
    }
    // A stale length of 0 puts the middle on the first vertex; the first segment still
    // gives the probe its direction.
    CMXLine stale = Line({{0, 5}, {10, 5}});
    stale.m_dLength = 0;
    EXPECT_NEAR(MXPolygonWidthAtLineMiddle(&stale, &band, 20), 6, 1e-9);

    // A polygon without rings has no edge to hit, so the width is 0.
    CMXPolygon none;
    const CMXLine line = Line({{0, 5}, {10, 5}});
    EXPECT_EQ(MXPolygonWidthAtLineMiddle(&line, &none, 20), 0.0);
}
