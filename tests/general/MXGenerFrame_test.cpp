// The shape every generalisation run shares: the state and selection checks, Cancel, and
// one undo step that restores the run exactly, ids and UFIDs kept.
#include "GenerTestSupport.h"

#include "Platform/Prompt.h"

#include "general/MXGenerAggregation.h"
#include "general/MXGenerReduce.h"
#include "general/MXGenerSeparate.h"
#include "general/MXGenerSimplification.h"
#include "general/MXGenerSmooth.h"

#include <functional>
#include <memory>

namespace {

class GenerFrame : public GenerTest
{
protected:
    // A building of 20 x 20 units whose last wall has two corners close together and a
    // nearly straight stretch, which every command changes.
    CMXEntity* AddBuilding()
    {
        return AddLineThrough(*m_pDataSet,
                              {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0.1, 10, 0}, {0, 1, 0}, {0, 0, 0}});
    }
    // Every question answered with parameters that change the building.
    void AnswerEverything()
    {
        m_dialogs.m_simplification = MXSimplificationParams{};
        m_dialogs.m_smoothing = MXSmoothingParams{};
        m_dialogs.m_reduce = 2.5;
        m_dialogs.m_separate = 1000.0;
        MXAggregationParams aggregation;
        aggregation.strDrawingLayer = "block";
        aggregation.dRatio = 0.0;
        m_dialogs.m_aggregation = aggregation;
    }
};

struct CommandCase
{
    const char* name;
    std::function<std::unique_ptr<CMXGenerCommand>()> make;
    // What Run answers with an empty selection, and whether it then asks at all.
    short nEmptyResult;
    bool bAsksWhenEmpty;
    // Whether Run tests for selection state 3 itself.
    bool bNeedsStateDone;
};

const CommandCase kCommands[] = {
    {"simplification", [] { return std::make_unique<CMXGenerSimplification>(); }, MX_TOOL_CHANGED, false, false},
    {"smoothing", [] { return std::make_unique<CMXGenerSmooth>(); }, MX_TOOL_CHANGED, false, false},
    {"reduce", [] { return std::make_unique<CMXGenerReduce>(); }, MX_TOOL_CHANGED, true, false},
    {"separate", [] { return std::make_unique<CMXGenerSeparate>(); }, MX_TOOL_NONE, false, true},
    {"aggregation", [] { return std::make_unique<CMXGenerAggregation>(); }, MX_TOOL_NONE, false, true},
};

TEST_F(GenerFrame, WrongStateEmptySelectionAndCancelChangeNothing)
{
    CMXEntity* building = AddBuilding();
    const std::vector<CMXVertex> before = VerticesOf(building->m_nId);
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMXGenerCommand> command = c.make();
        Bind(*command);
        AnswerEverything();

        if (c.bNeedsStateDone) {
            Select({building}, MX_SELECT_PICKED);
            m_dialogs.m_nAsked = 0;
            EXPECT_EQ(command->Run(&m_select), MX_TOOL_CHANGED);
            EXPECT_EQ(m_dialogs.m_nAsked, 0);
        }

        Select({});
        m_dialogs.m_nAsked = 0;
        EXPECT_EQ(command->Run(&m_select), c.nEmptyResult);
        EXPECT_EQ(m_dialogs.m_nAsked, c.bAsksWhenEmpty ? 1 : 0);

        m_dialogs = ScriptedGenerDialogs{};
        Select({building});
        EXPECT_EQ(command->Run(&m_select), MX_TOOL_CHANGED);
        EXPECT_EQ(m_dialogs.m_nAsked, 1);

        EXPECT_FALSE(m_undo.CanUndo());
        EXPECT_EQ(Find(building->m_nId), building);
        EXPECT_EQ(VerticesOf(building->m_nId), before);
        EXPECT_EQ(m_pDataSet->GetEntityCount(), 1);
    }
}

TEST_F(GenerFrame, OneUndoStepRestoresEachRunAndTheReplacementKeepsIdAndUfid)
{
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        CMXEntity* building = AddBuilding();
        building->m_strUFID = "UFID-OF-THE-BUILDING-0000000000001";
        CMXEntity* other = AddBuilding();
        other->m_strUFID = "UFID-OF-THE-BUILDING-0000000000002";
        const std::vector<CMXVertex> before = VerticesOf(building->m_nId);
        const int nCount = m_pDataSet->GetEntityCount();

        std::unique_ptr<CMXGenerCommand> command = c.make();
        Bind(*command);
        AnswerEverything();
        Select({building, other});
        EXPECT_EQ(command->Run(&m_select), MX_TOOL_CHANGED);
        ASSERT_EQ(m_undo.GetUndoList().size(), 1u);

        // The aggregation adds; every other command replaces in place.
        if (std::string(c.name) != "aggregation") {
            CMXEntity* replacement = Find(building->m_nId);
            ASSERT_NE(replacement, nullptr);
            EXPECT_NE(replacement, building);
            EXPECT_EQ(replacement->m_strUFID, building->m_strUFID);
            EXPECT_EQ(Find(other->m_nId)->m_strUFID, other->m_strUFID);
            EXPECT_NE(VerticesOf(building->m_nId), before);
            EXPECT_EQ(m_pDataSet->GetEntityCount(), nCount);
        } else {
            EXPECT_EQ(m_pDataSet->GetEntityCount(), nCount + 1);
        }

        m_undo.Undo();
        EXPECT_EQ(Find(building->m_nId), building);
        EXPECT_EQ(VerticesOf(building->m_nId), before);
        EXPECT_EQ(m_pDataSet->GetEntityCount(), nCount);
        m_undo.Clear();
    }
}

TEST_F(GenerFrame, RunThatChangesNothingRecordsNoStep)
{
    // A point and an open two-vertex line: no command finds anything to change.
    CMXEntity* point = AddPointAt(*m_pDataSet, 5, 5);
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});
    CMXScriptedPrompts prompts;
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMXGenerCommand> command = c.make();
        Bind(*command);
        AnswerEverything();
        Select({point, line});
        command->Run(&m_select);
        EXPECT_FALSE(m_undo.CanUndo());
        EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
    }
}

} // namespace
