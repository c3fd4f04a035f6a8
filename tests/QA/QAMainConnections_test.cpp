#include "FacilityTestSupport.h"

#include "QA/QAErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace facility;

namespace {

std::vector<CMXLine*> Lines(std::initializer_list<CMXLine*> lines)
{
    return std::vector<CMXLine*>(lines);
}

std::vector<CMXEntity*> Entities(std::initializer_list<CMXEntity*> entities)
{
    return std::vector<CMXEntity*>(entities);
}

// The point at the distance from p in the direction of the angle (degrees from +x).
CMXVertex Towards(const CMXVertex& p, double dDegrees, double dDistance)
{
    const double a = dDegrees * M_PI / 180.0;
    return CMXVertex(p.x + dDistance * std::cos(a), p.y + dDistance * std::sin(a), 0.0);
}

} // namespace

TEST(QAMainConnections, PipeEndsNeedASymbolTheSheetEdgeOrASkipLayersPartner)
{
    struct Case
    {
        const char* pszWhat;
        short nSkipClass; // of the pipe layer in the skip table; -1: no table
        std::vector<Found> expected;
    };
    const std::vector<Case> cases = {
        {"no skip table", -1, {{19, 30, 10}}},
        {"skip table listing the layer with class 0", 0, {{19, 30, 10}}},
        {"skip table listing the layer with a class", 5, {}},
    };
    for (const Case& c : cases) {
        Engine e;
        CQAGraphicList skip;
        if (c.nSkipClass >= 0) {
            FillClasses(skip, {{"PIPE", c.nSkipClass}});
            e.m_engine.SetSkipLayerTable(&skip);
        }
        // Valves at (10, 10), (30, 30) and (20, 5); one pipe ends on the sheet's right side.
        std::vector<CMXEntity*> valves;
        for (const CMXVertex& at : {CMXVertex(10, 10, 0), CMXVertex(30, 30, 0), CMXVertex(20, 5, 0)})
            valves.push_back(e.m_sheet.Symbol("VALVE", at));
        CMXLine* edge = e.m_sheet.Line("PIPE", {{30, 30, 0}, {100, 30, 0}});
        CMXLine* bent = e.m_sheet.Line("PIPE", {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}});
        CMXLine* onMiddle = e.m_sheet.Line("PIPE", {{20, 5, 0}, {30, 10, 0}});
        for (CMXLine* pipe : {edge, bent, onMiddle})
            e.m_engine.CheckSheetFrame(pipe);
        e.m_engine.CheckPipeConnection(valves, Lines({edge, bent, onMiddle}));
        EXPECT_EQ(e.Errors(), c.expected) << c.pszWhat;
    }
}

TEST(QAMainConnections, ElectronicCablesAndTheSymbolsTheyMustReach)
{
    Engine e(QA_FACILITY_ELECTRONIC);
    FillClasses(e.m_classes, {{"POLE", QA_LM_B}, {"BOX", QA_LM_Q}, {"CABLE", QA_LM_K}});
    std::vector<CMXEntity*> symbols;
    for (const CMXVertex& at :
         {CMXVertex(10, 10, 0), CMXVertex(20, 20, 0), CMXVertex(50, 50, 0), CMXVertex(60, 60, 0), CMXVertex(70, 70, 0)})
        symbols.push_back(e.m_sheet.Symbol("POLE", at));
    symbols.push_back(e.m_sheet.Symbol("BOX", {30, 10, 0}));
    symbols.push_back(e.m_sheet.Symbol("BOX", {80, 80, 0}));
    CMXLine* through = e.m_sheet.Line("CABLE", {{10, 10, 0}, {20, 10, 0}, {30, 10, 0}});
    CMXLine* toMiddle = e.m_sheet.Line("CABLE", {{20, 20, 0}, {20, 10, 0}});
    CMXLine* toEnd = e.m_sheet.Line("CABLE", {{50, 50, 0}, {60, 50, 0}});
    CMXLine* fromEnd = e.m_sheet.Line("CABLE", {{60, 50, 0}, {60, 60, 0}});
    e.m_engine.CheckElectronicConnection(symbols, Lines({through, toMiddle, toEnd, fromEnd}));
    // A cable end on another cable's middle vertex is reported, on its end not; the pole
    // that no cable reaches is reported, the box beside it not.
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{19, 20, 10}, {19, 70, 70}}));
}

TEST(QAMainConnections, DistanceLabelsStandSquareOnTheLineTheyMeasure)
{
    Engine e(QA_FACILITY_ELECTRONIC);
    // Slanted segments: a point beside an axis-parallel segment measures to its ends.
    CMXLine* measured = e.m_sheet.Line("DIM", {{0, 0, 0}, {100, 10, 0}, {90, 40, 0}});
    const auto label = [&e](const CMXVertex& foot, const CMXVertex& segmentStart, double dAngle) {
        const double dToStart = std::atan2(segmentStart.y - foot.y, segmentStart.x - foot.x) * 180.0 / M_PI;
        return e.m_sheet.Line("LABEL", {foot, Towards(foot, dToStart - dAngle, 10)});
    };
    // First ends 0.005 off the first segment: leaving it at 87 degrees passes, at 85.9
    // (85.9 - 90 = -4.1, whole -4) not.
    const CMXVertex normal(-0.1 / std::sqrt(1.01), 1.0 / std::sqrt(1.01), 0);
    const auto offLine = [&normal](double x) { return CMXVertex(x + 0.005 * normal.x, 0.1 * x + 0.005 * normal.y, 0); };
    CMXLine* square = label(offLine(10), {0, 0, 0}, 87);
    CMXLine* slanted = label(offLine(40), {0, 0, 0}, 85.9);
    CMXLine* away = e.m_sheet.Line("LABEL", {{200, 200, 0}, {210, 210, 0}});
    // A last end on the second segment, leaving it at 110 degrees.
    const CMXVertex foot(95, 25, 0);
    const double dToStart = std::atan2(10.0 - 25.0, 100.0 - 95.0) * 180.0 / M_PI;
    CMXLine* lastEnd = e.m_sheet.Line("LABEL", {Towards(foot, dToStart + 110, 30), foot});
    e.m_engine.CheckDistanceLabels(Lines({square, slanted, away, lastEnd}), Lines({measured}));
    const CMXVertex& slantedNext = slanted->m_mxVertices.m_arrVertex[1];
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{29, slantedNext.x, slantedNext.y}, {29, 210, 210}, {29, 95, 25}}));
}

TEST(QAMainConnections, WaterPipesMeetInThreeDimensions)
{
    Engine e(QA_FACILITY_WATER);
    FillClasses(e.m_classes, {{"MAIN", QA_LM_K}, {"SERVICE", QA_LM_V}});
    std::vector<CMXEntity*> facilities;
    for (const CMXVertex& at : {CMXVertex(10, 10, 0), CMXVertex(30, 10, -0.5), CMXVertex(40, 40, 0),
                                CMXVertex(45, 30, 0), CMXVertex(60, 60, 0)})
        facilities.push_back(e.m_sheet.Symbol("VALVE", at));
    // Ends at one point in x and y but 0.5 apart in height.
    CMXLine* upper = e.m_sheet.Line("SERVICE", {{10, 10, 0}, {20, 10, 0}});
    CMXLine* lower = e.m_sheet.Line("SERVICE", {{20, 10, -0.5}, {30, 10, -0.5}});
    // A main ends only on another pipe's end; a service pipe anywhere on it.
    CMXLine* trunk = e.m_sheet.Line("SERVICE", {{45, 30, 0}, {50, 50, 0}, {55, 52, 0}, {60, 60, 0}});
    CMXLine* main = e.m_sheet.Line("MAIN", {{40, 40, 0}, {50, 50, 0}});
    CMXLine* service = e.m_sheet.Line("SERVICE", {{60, 40, 0}, {55, 52, 0}});
    e.m_engine.m_dDistTol = 5.0;
    e.m_engine.CheckPipeLineConnection(Lines({upper, lower, trunk, main, service}), facilities, {});
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{19, 20, 10}, {19, 20, 10}, {19, 50, 50}, {19, 60, 40}}));
}

TEST(QAMainConnections, WaterLineSymbolsSitNearAPipeEnd)
{
    for (const double dTol : {5.0, 2.0}) {
        Engine e(QA_FACILITY_WATER);
        CMXLine* pipe = e.m_sheet.Line("SERVICE", {{0, 60, 0}, {3, 60, 0}, {53, 60, 0}});
        CMXEntity* meter = e.m_sheet.Symbol("METER", {3, 60, 0});
        CMXEntity* offPipe = e.m_sheet.Symbol("METER", {3, 61, 0});
        std::vector<CMXEntity*> ends = {e.m_sheet.Symbol("VALVE", {0, 60, 0}), e.m_sheet.Symbol("VALVE", {53, 60, 0})};
        e.m_engine.m_dDistTol = dTol;
        e.m_engine.CheckPipeLineConnection(Lines({pipe}), ends, Entities({meter, offPipe}));
        std::vector<Found> expected;
        if (dTol < 3.0)
            expected.push_back({19, 3, 60});
        expected.push_back({19, 3, 61});
        EXPECT_EQ(e.Errors(), expected) << "tolerance " << dTol;
    }
}

TEST(QAMainConnections, WaterPipesCrossingInTheirMiddleSegments)
{
    Engine e(QA_FACILITY_WATER);
    // Interior segments cross at (50, 50); a crossing in an end segment is left out.
    CMXLine* a = e.m_sheet.Line("SERVICE", {{0, 40, 0}, {10, 40, 0}, {40, 50, 0}, {60, 50, 0}, {70, 50, 0}});
    CMXLine* b = e.m_sheet.Line("SERVICE", {{50, 0, 0}, {50, 10, 0}, {50, 30, 0}, {50, 70, 0}, {50, 80, 0}});
    CMXLine* endCrossing = e.m_sheet.Line("SERVICE", {{5, 30, 0}, {5, 45, 0}, {6, 46, 0}, {7, 47, 0}});
    // A pipe crossing itself: two reports, both on it.
    CMXLine* loop =
        e.m_sheet.Line("SERVICE", {{80, 80, 0}, {81, 81, 0}, {90, 90, 0}, {90, 85, 0}, {85, 90, 0}, {80, 95, 0}});
    e.m_engine.CheckPipeCrossings(Lines({a, b, endCrossing, loop}));
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{13, 50, 50}, {13, 50, 50}, {13, 87.5, 87.5}, {13, 87.5, 87.5}}));
}
