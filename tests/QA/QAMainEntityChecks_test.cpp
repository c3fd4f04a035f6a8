/*
 * Builds small drawings entity by entity and holds the per-entity checks of the facility QA engine
 * to exact error lists. Each test makes an engine whose sheet holds the entities, calls one or
 * more checks directly and compares what they added to the engine's error list. That list grows
 * over the calls and keeps their order, so the expected lists depend on the order of the calls,
 * and table-driven cases take a fresh engine each. Results are compared as code and position, as
 * vertex indices, or as a bare count where only the verdict matters.
 */
#include "FacilityTestSupport.h"

#include "QA/QAErrorCode.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXEllipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace facility;

namespace {

// Turns error positions back into vertex indices, in the order of the errors. An error that
// matches no vertex of the line is dropped without notice, and a position shared by two vertices
// gives the lower index, so lines used with it need distinct vertices.
std::vector<int> VerticesOf(const CQAErrorList& errors, const CMXLine& line)
{
    std::vector<int> indices;
    for (const auto& record : errors)
        for (int i = 0; i < line.m_mxVertices.m_nCount; ++i)
            if (record->m_vtPosition == line.m_mxVertices.m_arrVertex[i]) {
                indices.push_back(i);
                // Stops at the first match, so one error gives at most one index.
                break;
            }
    return indices;
}

} // namespace

TEST(QAMainEntityChecks, LayerClassMatrixAdmitsTheTypesOfEachClass)
{
    // The classes by the entity types their layers may hold; every other class none.
    const std::vector<std::pair<std::set<short>, std::set<int>>> matrix = {
        {{1, 5, 6, 11, 12, 13, 17, 19, 22, 23, 24}, {MX_ENTITY_LINE}},
        {{2, 3, 10, 14, 25, 31}, {MX_ENTITY_SYMBOL}},
        {{4, 8, 9, 15, 20}, {MX_ENTITY_LINE, MX_ENTITY_POLYGON}},
        {{7, 16, 18}, {MX_ENTITY_TEXT}},
        {{26}, {MX_ENTITY_LINE, MX_ENTITY_CIRCLE}},
    };
    // Values outside the matrix, a negative one among them, must be refused as well as the gaps
    // between its classes.
    std::vector<short> classes = {255, 254, -1};
    for (short c = 0; c <= 40; ++c)
        classes.push_back(c);
    for (const short nClass : classes) {
        // Stays empty for a class that no row of the matrix names, so every entity type is then
        // expected to be refused.
        std::set<int> allowed;
        for (const auto& [members, types] : matrix)
            if (members.count(nClass))
                allowed = types;
        // Walks the type constants as consecutive integers from the point to the user style line;
        // a type numbered outside that range would not be tested.
        for (int nType = MX_ENTITY_POINT; nType <= MX_ENTITY_USER_STYLE_LINE; ++nType)
            EXPECT_EQ(CQAMain::ClassAdmits(nClass, nType), allowed.count(nType) == 1)
                << "class " << nClass << ", type " << nType;
    }

    Engine e;
    CMXText* text = e.m_sheet.Text("PIPE", {5, 6, 0});
    CMXLine* line = e.m_sheet.Line("PIPE", {{1, 1, 0}, {2, 2, 0}});
    // A refusal does two things: it returns false and records an error, for the text at its
    // insertion point and for the line at its first vertex. The accepted line in between adds
    // nothing.
    EXPECT_FALSE(e.m_engine.CheckLayerClass(text, QA_LM_K));
    EXPECT_TRUE(e.m_engine.CheckLayerClass(line, QA_LM_K));
    EXPECT_FALSE(e.m_engine.CheckLayerClass(line, 0));
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{QA_ERR_LAYER_MISS, 5, 6}, {QA_ERR_LAYER_MISS, 1, 1}}));
}

TEST(QAMainEntityChecks, PointsCirclesEllipsesAndArcsAreUseless)
{
    Engine e;
    auto* ellipse = e.m_sheet.Add(new CMXEllipse, "X");
    ellipse->m_vtCentre = CMXVertex(7, 8, 0);
    auto* arc = e.m_sheet.Add(new CMXArc, "X");
    arc->m_vtCentre = CMXVertex(9, 10, 0);
    const std::vector<std::pair<CMXEntity*, bool>> cases = {
        {e.m_sheet.Point("X", {1, 2, 0}), false},
        {e.m_sheet.Circle("X", {3, 4, 0}, 1), false},
        {ellipse, false},
        {arc, false},
        {e.m_sheet.Line("X", {{0, 0, 0}, {1, 0, 0}}), true},
        {e.m_sheet.Symbol("X", {5, 5, 0}), true},
        {e.m_sheet.Text("X", {6, 6, 0}), true},
    };
    for (const auto& [entity, bPasses] : cases)
        EXPECT_EQ(e.m_engine.CheckUselessEntity(entity), bPasses) << entity->GetType();
    // The four refused entities are reported at their point or centre, in the order of the table;
    // the line, symbol and text add nothing.
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{11, 1, 2}, {11, 3, 4}, {11, 7, 8}, {11, 9, 10}}));
    EXPECT_EQ(CQAMain::GetErrorTypeName(QA_ERR_USELESS_ENTITY), "USELES ENTITY");
}

TEST(QAMainEntityChecks, HeightRulesOfFlatAndUndergroundData)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<CMXVertex> vertices;
        bool bUnderground;
        // Indices of the vertices reported. Heights 0, 0, 3, 4 give {2} under the flat rule, which
        // stops at the first, and {2, 3} underground.
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"flat: the first vertex off 0", {{0, 0, 0}, {1, 0, 0}, {2, 0, 3}, {3, 0, 4}}, false, {2}},
        {"underground: every vertex off 0", {{0, 0, 0}, {1, 0, 0}, {2, 0, 3}, {3, 0, 4}}, true, {2, 3}},
        {"flat: below 1e-6 is zero", {{0, 0, 5e-7}, {1, 0, -5e-7}}, false, {}},
        {"underground: any height is off", {{0, 0, 5e-7}, {1, 0, 0}}, true, {0}},
    };
    for (const Case& c : cases) {
        Engine e;
        CMXLine* line = e.m_sheet.Line("L", c.vertices);
        // The two rules also differ in tolerance: 5e-7 passes as zero in flat data but is an error
        // underground.
        if (c.bUnderground)
            e.m_engine.CheckUndergroundZ(line);
        else
            e.m_engine.CheckZValue(line, QA_LM_L);
        EXPECT_EQ(VerticesOf(e.m_engine.m_errorList, *line), c.expected) << c.pszWhat;
    }

    // Symbols of class Y need a height; other symbols and texts must have none; polygons
    // report at their first vertex; contours are left to their own rule.
    Engine e;
    e.m_engine.CheckZValue(e.m_sheet.Symbol("Y", {1, 1, 0}), QA_LM_Y);
    e.m_engine.CheckZValue(e.m_sheet.Symbol("Y", {2, 2, 12.5}), QA_LM_Y);
    e.m_engine.CheckZValue(e.m_sheet.Symbol("S", {3, 3, 1}), QA_LM_S);
    e.m_engine.CheckZValue(e.m_sheet.Text("T", {4, 4, 1}), QA_LM_T);
    // The hole lies at height 3, yet the list below has no entry at (10, 10): the flat rule
    // reports nothing for this inner ring.
    e.m_engine.CheckZValue(e.m_sheet.Polygon("H", {Square(10, 10, 20, 20), Square(12, 12, 14, 14, 3)}), QA_LM_H);
    e.m_engine.CheckZValue(e.m_sheet.Polygon("H", {{{30, 30, 0}, {40, 30, 2}, {40, 40, 0}, {30, 30, 0}}}), QA_LM_H);
    e.m_engine.CheckZValue(e.m_sheet.Line("C", {{0, 0, 50}, {1, 1, 50}}), QA_LM_C);
    // The underground rule does look at the hole. Its closed ring has five vertices at height 3,
    // so five errors follow, all placed at the outer ring's first vertex (50, 50).
    e.m_engine.CheckUndergroundZ(e.m_sheet.Polygon("H", {Square(50, 50, 60, 60), Square(52, 52, 54, 54, 3)}));
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{4, 1, 1},
                                              {4, 3, 3},
                                              {4, 4, 4},
                                              {4, 30, 30},
                                              {4, 50, 50},
                                              {4, 50, 50},
                                              {4, 50, 50},
                                              {4, 50, 50},
                                              {4, 50, 50}}));
}

TEST(QAMainEntityChecks, ContourHeightsFollowTheIntervalsOfTheScale)
{
    struct Case
    {
        bool b5000;
        short nClass;
        double h;
        bool bError;
    };
    // At 1/5,000 class C passes at 105, a multiple of 5, but not at 125, which as a multiple of 25
    // passes for class D. At 1/1,000 class C passes at 12 and class D at 15. Being a multiple is
    // not enough: -5 fails, while 105.000001 is close enough to 105.
    const std::vector<Case> cases = {
        {true, QA_LM_C, 105, false},        {true, QA_LM_C, 125, true},   {true, QA_LM_C, 103, true},
        {true, QA_LM_D, 125, false},        {true, QA_LM_D, 130, true},   {true, QA_LM_C, 0, true},
        {true, QA_LM_D, 1900.5, true},      {true, QA_LM_D, 1900, false}, {true, QA_LM_C, -5, true},
        {true, QA_LM_C, 105.000001, false}, {false, QA_LM_C, 12, false},  {false, QA_LM_C, 15, true},
        {false, QA_LM_C, 12.5, true},       {false, QA_LM_D, 15, false},  {false, QA_LM_D, 12, true},
        {false, QA_LM_C, 1900.5, true},
    };
    for (const Case& c : cases) {
        Engine e;
        CMXLine* contour = e.m_sheet.Line("C", {{0, 0, c.h}, {1, 1, c.h}});
        if (c.b5000)
            e.m_engine.CheckContourHeight5000(contour, c.nClass);
        else
            e.m_engine.CheckContourHeight1000(contour, c.nClass);
        // Both vertices carry the wrong height, but the contour is reported once, not once per
        // vertex.
        EXPECT_EQ(e.m_engine.m_errorList.GetCount(), c.bError ? 1 : 0)
            << (c.b5000 ? "1/5,000" : "1/1,000") << " class " << c.nClass << " at " << c.h;
    }

    // A contour keeps its height: each vertex off it is reported.
    Engine e;
    CMXLine* contour = e.m_sheet.Line("C", {{0, 0, 105}, {1, 0, 105}, {2, 0, 105.1}, {3, 0, 105}, {4, 0, 104}});
    e.m_engine.CheckContourHeight5000(contour, QA_LM_C);
    EXPECT_EQ(VerticesOf(e.m_engine.m_errorList, *contour), (std::vector<int>{2, 4}));
}

TEST(QAMainEntityChecks, AdminBoundaryEndsMayLieOnTheLinesOfEALayerGroups)
{
    struct Case
    {
        const char* pszWhat;
        std::string group;
        CMXVertex lastEnd;
        // Indices of the ends reported as open: 0 for the fixed first end, 1 for the varying last
        // one.
        std::vector<int> expected;
    };
    // The boundary's first end lies on the "EA" line (10, 0) - (10, 50); the last varies.
    const std::vector<Case> cases = {
        {"both ends on the line", "EA01", {10, 40, 0}, {}},
        {"the last end on no line", "EA01", {30, 30, 0}, {1}},
        {"the last end 0.0001 beside the line", "EA01", {10.0001, 40, 0}, {1}},
        {"a group named exactly EA", "EA", {10, 40, 0}, {}},
        {"a group of one letter", "E", {10, 40, 0}, {0, 1}},
        {"a group beginning with ea", "ea01", {10, 40, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        Engine e(QA_FACILITY_NEW_ADDRESS);
        // The layer is made under its group before a line is drawn on it, because the group's name
        // decides the outcome: it must begin with a capital "EA".
        e.m_sheet.Layer("BOUNDARY", c.group);
        e.m_sheet.Line("BOUNDARY", {{10, 0, 0}, {10, 50, 0}});
        CMXLine* admin = e.m_sheet.Line("ADMIN", {{10, 20, 0}, {20, 25, 0}});
        admin->m_mxVertices.m_arrVertex[1] = c.lastEnd;
        // The ends need only lie on a segment, not on a vertex: (10, 20) is inside (10, 0) - (10,
        // 50). The test is tight, as an end 0.0001 to the side already counts as open.
        e.m_engine.CheckOpenEnds(admin, QA_ERR_ADMIN_OPEN);
        EXPECT_EQ(VerticesOf(e.m_engine.m_errorList, *admin), c.expected) << c.pszWhat;
    }

    // The other codes know no such exception; a line never ends on itself.
    Engine e;
    e.m_sheet.Layer("BOUNDARY", "EA01");
    e.m_sheet.Line("BOUNDARY", {{10, 0, 0}, {10, 50, 0}});
    CMXLine* road = e.m_sheet.Line("ROAD", {{10, 20, 0}, {20, 25, 0}});
    // Drawn on the "EA01" layer itself, so its ends would pass if the line were compared with
    // itself. Both are reported instead.
    CMXLine* own = e.m_sheet.Line("BOUNDARY", {{50, 0, 0}, {50, 10, 0}, {60, 10, 0}});
    e.m_engine.CheckOpenEnds(road, QA_ERR_ROAD_OPENED);
    e.m_engine.CheckOpenEnds(own, QA_ERR_ADMIN_OPEN);
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{20, 10, 20}, {20, 20, 25}, {21, 50, 0}, {21, 60, 10}}));
}

TEST(QAMainEntityChecks, DuplicatesByTypeAndStyle)
{
    Engine e;
    // The second and third lines are no pair either: their far ends are 0.0015 apart, over the
    // 0.001 limit. Only the first and second match, which gives the single error at (0, 0).
    e.m_sheet.Line("L", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    e.m_sheet.Line("L", {{10, 10.0005, 0}, {10, 0, 0}, {0, 0, 0}}); // reversed, within 0.001
    e.m_sheet.Line("L", {{0, 0, 0}, {10, 0, 0}, {10, 10.002, 0}});  // too far
    // Same place but different strings, so these two are not duplicates.
    e.m_sheet.Text("T", {5, 5, 0}, "가");
    e.m_sheet.Text("T", {5, 5, 0}, "나");
    e.m_sheet.Symbol("S", {7, 7, 0});
    e.m_sheet.Symbol("S", {7.0009, 7, 0});
    e.m_sheet.Symbol("S", {7, 7, 0});
    const auto check = [&e](const std::string& layerName) {
        CMXSystemLayer* layer = e.m_pDataSet->FindSystemLayerByName(layerName.c_str());
        int k = 0;
        // k is the entity's place in the layer's list, counted from 0, and must keep step with the
        // loop: it is what lets a pair be reported from its earlier member only. The three symbols
        // make three pairs, so the first is reported twice and the second, at 7.0009, once.
        for (CMXEntity* entity : layer->m_mxEntityList)
            e.m_engine.CheckDuplicatedEntity(entity, *layer, k++);
    };
    for (const char* pszLayer : {"L", "T", "S"})
        check(pszLayer);
    // The earlier entity of a pair is reported, once per later duplicate.
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{15, 0, 0}, {15, 7, 7}, {15, 7, 7}, {15, 7.0009, 7}}));

    // Lines that differ in colour only: duplicates when the layer gives both their style.
    for (const bool bByLayerLayer : {false, true}) {
        Engine styled;
        CMXLine* red = styled.m_sheet.Line("L", {{0, 0, 0}, {5, 5, 0}});
        CMXLine* blue = styled.m_sheet.Line("L", {{0, 0, 0}, {5, 5, 0}});
        red->SetByLayer(false);
        blue->SetByLayer(false);
        red->m_crLineColor = 0x0000FF;
        blue->m_crLineColor = 0xFF0000;
        CMXSystemLayer* layer = red->m_pSystemLayer;
        // The entities keep their own by-layer flag off throughout; the layer's flag alone turns
        // the two colours from a difference into a duplicate.
        layer->SetByLayer(bByLayerLayer);
        // Only the earlier line is checked, since it is the one that carries the report.
        styled.m_engine.CheckDuplicatedEntity(red, *layer, 0);
        EXPECT_EQ(styled.m_engine.m_errorList.GetCount(), bByLayerLayer ? 1 : 0) << bByLayerLayer;
    }
}

TEST(QAMainEntityChecks, LineAnglesReportSharpTurnsAndRepeatedPoints)
{
    Engine e;
    // The limit applies to the angle between the two segments at a vertex, not to the change of
    // direction. At (10, 10) the line goes back 20 degrees beside the way it came, below 30, so it
    // is reported; the corners of 90 degrees at (10, 0) and about 76 degrees at the fourth vertex
    // pass.
    e.m_engine.m_dAngleTol = 30.0;
    // 90 degrees, then 20 degrees, then a repeated vertex, then the last vertex repeated.
    CMXLine* line = e.m_sheet.Line("K", {{0, 0, 0},
                                         {10, 0, 0},
                                         {10, 10, 0},
                                         {10 - 10 * std::sin(20 * M_PI / 180), 10 - 10 * std::cos(20 * M_PI / 180), 0},
                                         {3, 3, 0},
                                         {3, 3, 0}});
    e.m_engine.CheckLineAngles(line);
    // The coinciding pair at (3, 3) gives one error with its own code, 17, and no angle error
    // besides.
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{28, 10, 10}, {17, 3, 3}}));
}
