// Road and river clean-up: target lines are cut where they cross the road areas, the
// pieces and polygons inside a road go, those that reach beyond a road's box stay; two
// undo steps; Cancel keeps what was taken out undoable; the refusals and their messages.
#include "../Utility/ScriptedProgress.h"
#include "../Vector/PickTestSupport.h"

#include "Platform/Prompt.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/MXRefineRoadRiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test builds a small map in a fresh data set, runs MXRefineRoadRiverExecute on it and checks
// the surviving entities, the messages shown and the undo list. Group A001 holds the road polygons
// and group F001 the targets. The run first cuts target lines at the road outlines and then
// deletes what lies inside a road, so a line crossing a road is lost only between its two crossing
// points. The fixture's data set, undo manager, scripted prompts and two progress windows are
// shared by the run and the checks.
constexpr const char* kDone = "해당 Layer에 대해 도로/하천부정리를 수행하였습니다.";
constexpr const char* kCancelled = "작업을 취소하였습니다.";

class RefineRoadRiver : public ::testing::Test
{
protected:
    RefineRoadRiver()
    {
        m_pDataSet = new CMXVectorEngine;
        m_nRoads = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "A001"), "A0010000")->m_nLayerId;
        m_nStreams = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "F001"), "F0010000")->m_nLayerId;
        m_sets.Add(m_pDataSet);
        // The undo manager works on the set of map files, so the data set is added to the set
        // before the two are connected.
        m_undo.m_pMapFileSet = &m_sets;
    }
    // The destructor body runs before any member is destroyed, so the undo steps are dropped while
    // m_sets still exists.
    ~RefineRoadRiver() override { m_undo.Clear(); }

    void Execute(const std::string& base = "A001", const std::string& target = "F001")
    {
        MXRefineRoadRiverExecute(m_pDataSet, &m_undo, base, target, &m_cutProgress, &m_progress);
    }
    std::vector<std::vector<CMXVertex>> LinesOf(short nLayer) const
    {
        std::vector<std::vector<CMXVertex>> lines;
        for (CMXEntity* entity : m_pDataSet->FindSystemLayerById(nLayer)->m_mxEntityList)
            if (entity->GetType() == MX_ENTITY_LINE)
                lines.push_back(Contents(static_cast<CMXLine*>(entity)->m_mxVertices));
        // Cutting and undoing may change the order within the layer, so the lines are sorted by
        // the y and then the x of their first vertex. Starts at (50, -20), (50, 10) and (5, 68)
        // come out in that order. Each line must have at least one vertex.
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a.front().y != b.front().y ? a.front().y < b.front().y : a.front().x < b.front().x;
        });
        return lines;
    }
    // The id is read from the entity itself, so a removed entity can be asked about only while an
    // undo step still holds it. Comparing pointers also shows that undo brings back the same
    // object, not a copy.
    bool Linked(const CMXEntity* entity) const { return m_pDataSet->FindEntityById(entity->m_nId) == entity; }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    short m_nRoads = 0;
    short m_nStreams = 0;
    CMXUndoManager m_undo;
    CMXScriptedPrompts m_prompts;
    CScriptedProgress m_cutProgress;
    CScriptedProgress m_progress;
};

TEST_F(RefineRoadRiver, CutsAtTheRoadAndDeletesWhatLiesInsideItOrOnItsOutline)
{
    // A straight road, and a road with a slanted side whose box reaches beyond it.
    AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 10)}, m_nRoads);
    AddPolygonOf(*m_pDataSet, {{{0, 50, 0}, {100, 50, 0}, {100, 60, 0}, {50, 70, 0}, {0, 60, 0}, {0, 50, 0}}},
                 m_nRoads);
    AddLineThrough(*m_pDataSet, {{50, -20, 0}, {50, 30, 0}}, m_nStreams);
    // Lies on the slanted side.
    CMXEntity* onOutline = AddLineThrough(*m_pDataSet, {{60, 68, 0}, {80, 64, 0}}, m_nStreams);
    CMXEntity* insidePond = AddPolygonOf(*m_pDataSet, {Square(10, 2, 20, 8)}, m_nStreams);
    // Mostly inside the straight road, but its box sticks out and a polygon is never cut.
    CMXEntity* stickingOut = AddPolygonOf(*m_pDataSet, {Square(90, 2, 110, 8)}, m_nStreams);
    // Inside the slanted road's box and outside the road itself.
    CMXEntity* outsideRoad = AddLineThrough(*m_pDataSet, {{5, 68, 0}, {10, 69, 0}}, m_nStreams);

    Execute();

    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{kDone});
    // The line at x = 50 meets the straight road at y = 0 and y = 10, which gives three pieces;
    // the one from 0 to 10 is gone. The line from (5, 68) stays because the slanted road's edge is
    // at y = 61 for x = 5, although its box reaches up to 70.
    EXPECT_EQ(LinesOf(m_nStreams),
              (std::vector<std::vector<CMXVertex>>{
                  {{50, -20, 0}, {50, 0, 0}}, {{50, 10, 0}, {50, 30, 0}}, {{5, 68, 0}, {10, 69, 0}}}));
    EXPECT_FALSE(Linked(onOutline));
    EXPECT_FALSE(Linked(insidePond));
    EXPECT_TRUE(Linked(stickingOut));
    EXPECT_TRUE(Linked(outsideRoad));
    // The cut reports to the first progress window and the deletion to the second, each with one
    // status text.
    EXPECT_EQ(m_cutProgress.m_arrStatus, std::vector<std::string>{"Intersection 실행 중..."});
    EXPECT_EQ(m_progress.m_arrStatus,
              std::vector<std::string>{"해당 Layer에 대해 도로/하천부정리를 수행하고 있습니다."});
    EXPECT_FALSE(m_progress.m_bShown);

    // Two steps: the deletion (code 54) first, then the cut (code 96).
    ASSERT_EQ(m_undo.GetUndoList().size(), 2u);
    // The list runs from oldest to newest, so the deletion at index 1 is what the first Undo takes
    // back.
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, 96);
    EXPECT_EQ(m_undo.GetUndoList()[1]->m_nKind, MX_UNDO_DELETED);
    EXPECT_EQ(m_undo.GetUndoList()[1]->m_nOperation, 54);
    m_undo.Undo();
    EXPECT_TRUE(Linked(onOutline));
    EXPECT_TRUE(Linked(insidePond));
    // Five lines: the three pieces of the cut line, the one on the outline and the one outside the
    // road. The cut itself is still in force until the next Undo.
    EXPECT_EQ(LinesOf(m_nStreams).size(), 5u);
    m_undo.Undo();
    EXPECT_EQ(LinesOf(m_nStreams),
              (std::vector<std::vector<CMXVertex>>{
                  {{50, -20, 0}, {50, 30, 0}}, {{5, 68, 0}, {10, 69, 0}}, {{60, 68, 0}, {80, 64, 0}}}));
}

TEST_F(RefineRoadRiver, CancelDuringTheDeletionKeepsWhatWasTakenOutUndoable)
{
    AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 10)}, m_nRoads);
    // The crossing line is needed to get as far as the deletion, since a run in which nothing
    // meets stops before it.
    AddLineThrough(*m_pDataSet, {{50, -20, 0}, {50, 30, 0}}, m_nStreams);
    CMXEntity* first = AddLineThrough(*m_pDataSet, {{10, 2, 0}, {20, 2, 0}}, m_nStreams);
    CMXEntity* second = AddLineThrough(*m_pDataSet, {{30, 2, 0}, {40, 2, 0}}, m_nStreams);
    // The first target's two vertices are asked about, then Cancel.
    m_progress.m_nCancelAtPoll = 3;

    Execute();

    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{kCancelled});
    EXPECT_FALSE(Linked(first));
    EXPECT_TRUE(Linked(second));
    // Cancel does not roll back: the finished cut keeps its own step, and the deletion step holds
    // just the one entity taken out so far.
    ASSERT_EQ(m_undo.GetUndoList().size(), 2u);
    EXPECT_EQ(Items(m_undo.GetUndoList()[1]->m_mxBeforeList), std::vector<CMXEntity*>{first});
    m_undo.Undo();
    EXPECT_TRUE(Linked(first));
}

TEST_F(RefineRoadRiver, StopsWithItsMessageWhenAGroupIsMissingOrNothingMeets)
{
    // The lower-case names find groups created in upper case: "a001" gets past the base check to
    // the target message, and "a001" with "f001" gets as far as the intersection.
    const struct
    {
        const char* base;
        const char* target;
        bool bCrossing;
        std::string message;
    } cases[] = {
        {"A002", "F001", true, "Base User Layer가 존재하지 않습니다."},
        {"a001", "F002", true, "Target User Layer가 존재하지 않습니다."},
        // Inside the road, yet nothing meets: nothing is deleted.
        {"a001", "f001", false, "Intersection을 수행하였으나 결과값이 존재하지 않습니다!"},
    };
    AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 10)}, m_nRoads);
    CMXEntity* inside = AddLineThrough(*m_pDataSet, {{10, 2, 0}, {20, 2, 0}}, m_nStreams);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_prompts.Clear();
        // Where a group is missing, a line that would be cut is present, so the empty undo list
        // shows that the refusal came before any change.
        CMXEntity* crossing =
            c.bCrossing ? AddLineThrough(*m_pDataSet, {{50, -20, 0}, {50, 30, 0}}, m_nStreams) : nullptr;
        Execute(c.base, c.target);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(Linked(inside));
        EXPECT_FALSE(m_undo.CanUndo());
        // The crossing line must go before the next case, or the last one would find an
        // intersection at (50, 0).
        if (crossing)
            m_pDataSet->FindSystemLayerById(m_nStreams)->m_mxEntityList.DeleteEntityById(crossing->m_nId);
    }
}

TEST_F(RefineRoadRiver, ARoadIsNotInsideItselfWhenBaseAndTargetAreOneGroup)
{
    CMXEntity* road = AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 10)}, m_nRoads);
    AddLineThrough(*m_pDataSet, {{50, -20, 0}, {50, 30, 0}}, m_nRoads);

    Execute("A001", "A001");

    // The road is a target here as well and lies within its own outline, so it must be left out of
    // the comparison with itself. The line in the same layer is still cut and loses its middle
    // piece.
    EXPECT_TRUE(Linked(road));
    EXPECT_EQ(LinesOf(m_nRoads),
              (std::vector<std::vector<CMXVertex>>{{{50, -20, 0}, {50, 0, 0}}, {{50, 10, 0}, {50, 30, 0}}}));
}

} // namespace
