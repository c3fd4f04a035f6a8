// The over- and undershoot check: which line ends count as short of or past another
// line, what is marked and printed, and which layers the check sees.
#include "../Vector/PickTestSupport.h"
#include "ScriptedProgress.h"

#include "Platform/FrameServices.h"
#include "Utility/MXUnderOverCheck.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXUserLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Vertices = std::vector<CMXVertex>;

struct Outcome
{
    int nUnder = 0;
    int nOver = 0;
    // The error points, in finding order.
    Vertices points;
};

// Runs the check on every line of a fresh data set's one layer (limit 0.01).
Outcome Check(const std::vector<Vertices>& lines, bool bOver = true, bool bUnder = true)
{
    CMXMapFileSet sets;
    CMXVectorEngine* dataSet = AddDataSet(sets);
    for (const Vertices& line : lines)
        AddLineThrough(*dataSet, line);
    CMXUnderOverCheck check;
    check.m_bOverShoot = bOver ? 1 : 0;
    check.m_bUnderShoot = bUnder ? 1 : 0;
    check.TakeLayers({dataSet->m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0)});
    CScriptedProgress progress;
    EXPECT_EQ(check.CheckEnds(*dataSet, progress), 1);
    return {check.m_nUnderShootCount, check.m_nOverShootCount, Contents(check.m_listError)};
}

} // namespace

TEST(UnderOverCheck, ClassifiesEachEndByItsDistanceAndWhetherItRunsPast)
{
    const Vertices road = {{0, 0, 0}, {10, 0, 0}};
    // The diagonal (0,0)-(10,10) and a point 0.005 below it, off its middle.
    const Vertices diagonal = {{0, 0, 0}, {10, 10, 0}};
    const double d = 0.005 / std::sqrt(2.0);
    const struct Case
    {
        const char* name;
        std::vector<Vertices> lines;
        bool bOver, bUnder;
        int nUnder, nOver;
        Vertices points;
    } cases[] = {
        {"short by less than the limit", {road, {{5, 5, 0}, {5, 0.005, 0}}}, true, true, 1, 0, {{5, 0.005, 0}}},
        {"past by less than the limit", {road, {{5, 5, 0}, {5, -0.005, 0}}}, true, true, 0, 1, {{5, -0.005, 0}}},
        {"short of an oblique line", {diagonal, {{8, 2, 0}, {5 + d, 5 - d, 0}}}, true, true, 1, 0, {{5 + d, 5 - d, 0}}},
        {"past an oblique line", {diagonal, {{8, 2, 0}, {5 - d, 5 + d, 0}}}, true, true, 0, 1, {{5 - d, 5 + d, 0}}},
        // The end segments span the road's x extent: the road's end is past the line too.
        {"past, the two segments' x extents coinciding",
         {road, {{10, 3, 0}, {0, -0.006, 0}}},
         true,
         true,
         0,
         2,
         {{0, 0, 0}, {0, -0.006, 0}}},
        {"on the line (nearer than 1e-5)", {road, {{5, 5, 0}, {5, 0.000001, 0}}}, true, true, 0, 0, {}},
        {"exactly at the limit", {road, {{5, 5, 0}, {5, 0.01, 0}}}, true, true, 0, 0, {}},
        {"farther than the limit", {road, {{5, 5, 0}, {5, 0.02, 0}}}, true, true, 0, 0, {}},
        {"near two lines: one finding each, at the same end",
         {road, {{4, -0.988, 0}, {6, 1.012, 0}}, {{5, 5, 0}, {5, 0.009, 0}}},
         true,
         true,
         1,
         1,
         {{5, 0.009, 0}, {5, 0.009, 0}}},
        {"an undershoot not asked for is neither counted nor marked",
         {road, {{5, 5, 0}, {5, 0.005, 0}}},
         true,
         false,
         0,
         0,
         {}},
        {"an overshoot not asked for", {road, {{5, 5, 0}, {5, -0.005, 0}}}, false, true, 0, 0, {}},
        {"a line of one vertex is passed over", {road, {{5, 0.005, 0}}}, true, true, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Check(c.lines, c.bOver, c.bUnder);
        EXPECT_EQ(outcome.nUnder, c.nUnder);
        EXPECT_EQ(outcome.nOver, c.nOver);
        EXPECT_EQ(outcome.points, c.points);
    }
}

TEST(UnderOverCheck, SeesLayersThatAreOnAndSwitchesTheChosenOnesOn)
{
    CMXMapFileSet sets;
    CMXVectorEngine* dataSet = AddDataSet(sets);
    CMXUserLayer* group = dataSet->m_mxUserLayerList.GetAt(0);
    CMXSystemLayer* chosen = group->m_mxSystemLayerList.GetAt(0);
    CMXSystemLayer* hidden = AddLayer(*dataSet, *group, "hidden");
    CMXSystemLayer* shown = AddLayer(*dataSet, *group, "shown");
    chosen->m_bOn = 0;
    hidden->m_bOn = 0;
    // Two chosen lines: one ends 0.005 short of a line on a layer that is off, the other
    // 0.005 short of a line on a layer that is on; neither of those layers is chosen.
    AddLineThrough(*dataSet, {{5, 5, 0}, {5, 0.005, 0}}, chosen->m_nLayerId);
    AddLineThrough(*dataSet, {{25, 5, 0}, {25, 0.005, 0}}, chosen->m_nLayerId);
    AddLineThrough(*dataSet, {{0, 0, 0}, {10, 0, 0}}, hidden->m_nLayerId);
    AddLineThrough(*dataSet, {{20, 0, 0}, {30, 0, 0}}, shown->m_nLayerId);
    // A third ends 0.005 short of a Q/A error mark (a closed line on a layer that is on):
    // the marks are no lines of the map.
    CMXUserLayer* marks = AddGroup(*dataSet, "QA_Error");
    CMXSystemLayer* markLayer = AddLayer(*dataSet, *marks, "UnderShoot");
    AddLineThrough(*dataSet, {{45, 5, 0}, {45, 0.005, 0}}, chosen->m_nLayerId);
    AddLineThrough(*dataSet, {{40, 0, 0}, {50, 0, 0}, {50, -5, 0}, {40, -5, 0}, {40, 0, 0}}, markLayer->m_nLayerId);

    CMXUnderOverCheck check;
    check.TakeLayers({chosen});
    CScriptedProgress progress;
    ASSERT_EQ(check.CheckEnds(*dataSet, progress), 1);

    EXPECT_EQ(chosen->m_bOn, 1);
    EXPECT_EQ(hidden->m_bOn, 0);
    EXPECT_EQ(Contents(check.m_listError), (Vertices{{25, 0.005, 0}}));
    EXPECT_EQ(progress.m_nSteps, 3);
}

TEST(UnderOverCheck, MarksTheEndsOnTheErrorLayerAndPrintsTheCounts)
{
    CMXMapFileSet sets;
    CMXVectorEngine* dataSet = AddDataSet(sets);
    CMXSystemLayer* layer = dataSet->m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0);
    AddLineThrough(*dataSet, {{0, 0, 0}, {10, 0, 0}});
    AddLineThrough(*dataSet, {{5, 5, 0}, {5, 0.005, 0}});
    AddLineThrough(*dataSet, {{8, 5, 0}, {8, -0.005, 0}});
    dataSet->m_crLineColor = 0x00FF00;
    CMXFrameServicesRecorder services;

    CMXUnderOverCheck check;
    check.m_bUnderShoot = 0;
    check.TakeLayers({layer});
    CScriptedProgress progress;
    ASSERT_EQ(check.CheckEnds(*dataSet, progress), 1);
    bool bMade = false;
    ASSERT_TRUE(check.MarkErrors(*dataSet, &bMade));

    EXPECT_TRUE(bMade);
    const CMXUserLayer* group = dataSet->FindUserLayerByName("Error");
    ASSERT_NE(group, nullptr);
    const CMXSystemLayer* errors = group->FindSystemLayerByName("UnderOverErr");
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->m_mxEntityList.GetCount(), 1);
    const auto* circle = static_cast<const CMXCircle*>(errors->m_mxEntityList.GetAt(0));
    EXPECT_EQ(circle->m_vtCentre, CMXVertex(8, -0.005, 0));
    EXPECT_EQ(circle->m_dRadius, 4.0);
    EXPECT_EQ(circle->m_crLineColor, 0x00FF00u);
    EXPECT_FALSE(circle->IsByLayer());
    // Only the kind that was asked for is printed.
    ASSERT_EQ(services.m_arrCommand.size(), 1u);
    EXPECT_EQ(services.m_arrCommand[0].text, "OverShoot 발생개수 : 1");

    // A second run with both kinds adds beside the first circle on the same layer.
    check.m_bUnderShoot = 1;
    check.TakeLayers({layer});
    ASSERT_EQ(check.CheckEnds(*dataSet, progress), 1);
    ASSERT_TRUE(check.MarkErrors(*dataSet, &bMade));
    EXPECT_FALSE(bMade);
    EXPECT_EQ(errors->m_mxEntityList.GetCount(), 3);
    EXPECT_EQ(services.m_arrCommand.back().text, "UnderShoot 발생개수 : 1");
}

TEST(UnderOverCheck, NothingIsMadeWithoutFindingsOnCancelOrWithFewerThanTwoLines)
{
    CMXMapFileSet sets;
    CMXVectorEngine* dataSet = AddDataSet(sets);
    CMXSystemLayer* layer = dataSet->m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0);
    CMXSystemLayer* other = AddLayer(*dataSet, *dataSet->m_mxUserLayerList.GetAt(0), "other");
    AddLineThrough(*dataSet, {{5, 5, 0}, {5, 0.005, 0}});
    AddLineThrough(*dataSet, {{0, 0, 0}, {10, 0, 0}}, other->m_nLayerId);
    CMXFrameServicesRecorder services;
    CMXUnderOverCheck check;
    CScriptedProgress progress;

    // One candidate line: the check does not run.
    check.TakeLayers({layer});
    EXPECT_EQ(check.CheckEnds(*dataSet, progress), 0);
    // Cancel at the first line.
    check.TakeLayers({layer, other});
    progress.m_nCancelAtPoll = 1;
    EXPECT_EQ(check.CheckEnds(*dataSet, progress), 0);
    EXPECT_EQ(check.m_listError.GetCount(), 0);
    EXPECT_EQ(check.m_listCandidate.GetCount(), 0);
    // Ends apart from every line.
    AddLineThrough(*dataSet, {{50, 50, 0}, {60, 60, 0}}, other->m_nLayerId);
    check.TakeLayers({other});
    progress.m_nCancelAtPoll = 0;
    EXPECT_EQ(check.CheckEnds(*dataSet, progress), 1);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(check.MarkErrors(*dataSet));
    EXPECT_EQ(dataSet->FindUserLayerByName("Error"), nullptr);
    EXPECT_TRUE(services.m_arrCommand.empty());
}
