#include "FacilityTestSupport.h"

#include "QA/QAErrorCode.h"

#include <gtest/gtest.h>

using namespace facility;

TEST(QAMainAreas, BuildingSymbolsMustStandInsideABuilding)
{
    Engine e(QA_FACILITY_5000);
    e.m_engine.m_dDistTol = 0.1;
    // A building drawn as a line closed within 0.005, and one the right sheet edge cut
    // open near the top-right corner (both ends in the upper-right quarter).
    CMXLine* closed = e.m_sheet.Line("B", {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}, {10, 10.004, 0}});
    CMXLine* cut = e.m_sheet.Line("B", {{100, 90, 0}, {90, 90, 0}, {90, 100, 0}});
    CMXPolygon* shed = e.m_sheet.Polygon("B", {Square(30, 30, 40, 40)});
    std::vector<CMXEntity*> symbols = {
        e.m_sheet.Symbol("S", {15, 15, 0}), // inside the closed line
        e.m_sheet.Symbol("S", {20, 15, 0}), // on its edge: not inside
        e.m_sheet.Symbol("S", {95, 95, 0}), // in the part the corner closes
        e.m_sheet.Symbol("S", {35, 35, 0}), // inside the polygon
        e.m_sheet.Symbol("S", {36, 36, 0}), // a second one inside it
        e.m_sheet.Symbol("S", {60, 60, 0}), // in no building
    };
    e.m_engine.CheckBuildingSymbols({closed, cut, shed}, symbols);
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{16, 20, 15}, {16, 60, 60}}));

    CMXVertexList ring;
    e.m_engine.CloseBuildingRing(*cut, ring);
    EXPECT_EQ(Contents(ring),
              (std::vector<CMXVertex>{{100, 90, 0}, {90, 90, 0}, {90, 100, 0}, {100, 100, 0}, {100, 90, 0}}));
}

TEST(QAMainAreas, OpenBuildingRingsCloseAlongTheSheetOutline)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<CMXVertex> line;
        std::vector<CMXVertex> added;
    };
    const std::vector<Case> cases = {
        {"both ends on the bottom side", {{20, 0, 0}, {20, 10, 0}, {30, 10, 0}, {30, 0, 0}}, {{20, 0, 0}}},
        {"the start on the top side, the end on the right: the top-right corner",
         {{90, 100, 0}, {90, 90, 0}, {100, 90, 0}},
         {{100, 100, 0}, {90, 100, 0}}},
        {"the ends in different quarters: nothing", {{40, 100, 0}, {40, 90, 0}, {100, 60, 0}}, {}},
        {"the start off every side: nothing", {{90, 95, 0}, {90, 90, 0}, {100, 90, 0}}, {}},
    };
    for (const Case& c : cases) {
        Engine e;
        e.m_engine.m_dDistTol = 0.1;
        CMXLine* line = e.m_sheet.Line("B", c.line);
        CMXVertexList ring;
        e.m_engine.CloseBuildingRing(*line, ring);
        std::vector<CMXVertex> expected = c.line;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Contents(ring), expected) << c.pszWhat;
    }
    const CMXVertex centre(50, 50, 0);
    EXPECT_EQ(CQAMain::GetQuadrant(centre, {60, 60, 0}), 1);
    EXPECT_EQ(CQAMain::GetQuadrant(centre, {40, 60, 0}), 2);
    EXPECT_EQ(CQAMain::GetQuadrant(centre, {40, 40, 0}), 3);
    EXPECT_EQ(CQAMain::GetQuadrant(centre, {60, 40, 0}), 4);
    EXPECT_EQ(CQAMain::GetQuadrant(centre, {50, 60, 0}), 4);
}

TEST(QAMainAreas, LinesCrossingBuildings)
{
    Engine e(QA_FACILITY_VISUAL);
    CMXPolygon* building = e.m_sheet.Polygon("B", {Square(10, 10, 20, 20)});
    // Across two sides between their vertices; through a corner that is its own vertex.
    CMXLine* across = e.m_sheet.Line("C", {{0, 15, 50}, {30, 15, 50}});
    CMXLine* throughCorner = e.m_sheet.Line("C", {{0, 20, 50}, {10, 10, 50}, {20, 0, 50}});
    // A long line whose box holds the whole building.
    CMXPolygon* middle = e.m_sheet.Polygon("B", {Square(45, 10, 65, 20)});
    CMXLine* diagonal = e.m_sheet.Line("L", {{30, 0, 0}, {100, 70, 0}});
    e.m_engine.CheckBuildRange({building, middle}, {}, {across, throughCorner}, {diagonal});
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{30, 20, 15}, {30, 10, 15}, {30, 50, 20}, {30, 45, 15}}));
}

TEST(QAMainAreas, BlocksBuildingsAndTheirLabels)
{
    Engine e(QA_FACILITY_NEW_ADDRESS);
    CMXPolygon* block = e.m_sheet.Polygon("A", {Square(0, 0, 50, 50)});
    // Two buildings inside the block, one outside every block.
    CMXPolygon* inside1 = e.m_sheet.Polygon("H", {Square(10, 10, 20, 20)});
    CMXPolygon* inside2 = e.m_sheet.Polygon("H", {Square(30, 30, 40, 40)});
    CMXPolygon* outside = e.m_sheet.Polygon("H", {Square(60, 60, 70, 70)});
    std::vector<CMXEntity*> symbols = {e.m_sheet.Symbol("S", {15, 15, 0}), e.m_sheet.Symbol("S", {90, 90, 0})};
    std::vector<CMXEntity*> texts = {e.m_sheet.Text("E", {16, 16, 0}), e.m_sheet.Text("E", {95, 95, 0})};
    e.m_engine.CheckBlockContents({block}, {inside1, inside2, outside}, symbols, texts);
    // The block carries the symbol and text of its buildings; the building outside has
    // none of its own; what is left over stands nowhere.
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{16, 60, 60}, {26, 60, 60}, {16, 90, 90}, {26, 95, 95}}));
}

TEST(QAMainAreas, RoadTextsStandOnARoadVertex)
{
    Engine e(QA_FACILITY_NEW_ADDRESS);
    CMXLine* named = e.m_sheet.Line("F", {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}});
    CMXLine* unnamed = e.m_sheet.Line("F", {{30, 30, 0}, {40, 40, 0}});
    std::vector<CMXEntity*> texts = {e.m_sheet.Text("I", {50, 50, 0}), e.m_sheet.Text("I", {10, 0, 0})};
    e.m_engine.CheckRoadProperties({named, unnamed}, texts);
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{23, 30, 30}, {24, 50, 50}}));
    EXPECT_FALSE(CQAMain::IsVertexOfList(ListOf({{10, 0, 0}}), 10, 0));
}

TEST(QAMainAreas, AdminTextsStandInsideAnAdminBoundary)
{
    Engine e(QA_FACILITY_NEW_ADDRESS);
    CMXLine* boundary = e.m_sheet.Line("J", Square(0, 0, 50, 50));
    // Admin texts are drawn as small areas; each stands at the centre of its box.
    CMXPolygon* named = e.m_sheet.Polygon("O", {Square(20, 20, 22, 22)});
    CMXPolygon* stray = e.m_sheet.Polygon("O", {Square(60, 60, 62, 62)});
    e.m_engine.CheckAdminTexts({boundary}, {named, stray});
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{22, 60, 60}}));
}
