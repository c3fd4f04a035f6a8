// Line closing: which lines are closed, that a closed line keeps its id and UFID, the one
// undo step of a run, picked lines, and lines the data set cannot take.
#include "../Vector/PickTestSupport.h"

#include "Platform/Prompt.h"
#include "Utility/MXLineCloseTool.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vertices = std::vector<CMXVertex>;

// The completion box, with the number of lines closed.
std::string Complete(int nClosed)
{
    // The count goes in after a fixed title line, and zero is a valid count: Complete(0) is the
    // box of a run that looked at lines and closed none.
    return "Line Close Complete\n선 " + std::to_string(nClosed) + "개를 폐합하였습니다.";
}
// Comes before Complete(0) when there were lines to look at but none was closed. A run that finds
// no lines at all shows a different text and returns 0.
constexpr const char* kNoResult = "결과값이 존재하지 않습니다!";

// Takes the place of the dialog and hands out whatever layers a test puts in m_layers.
// IsSelectionMode stays false even for the tests that call Run(1), where the picked lines are used
// all the same, so there the argument of Run decides the source and not this answer.
class ChosenLayers : public IMXLineCloseOptions
{
public:
    bool IsSelectionMode() override { return false; }
    std::vector<CMXSystemLayer*> GetChosenLayers() override { return m_layers; }
    std::vector<CMXSystemLayer*> m_layers;
};

// The tool gets raw pointers to the data set, the undo manager and the options. Members are
// destroyed in reverse order of declaration, so m_sets, declared first, outlives the undo manager
// and the tool.
class LineClose : public ::testing::Test
{
protected:
    LineClose()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_undo.m_pMapFileSet = &m_sets;
        m_pLayer = m_pDataSet->m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0);
        m_tool.Init(m_pDataSet, nullptr, &m_undo);
        m_options.m_layers = {m_pLayer};
        m_tool.m_pDialog = &m_options;
    }
    // The body of a destructor runs before any member is destroyed, so the undo records go while
    // the data set and the tool still exist.
    ~LineClose() override { m_undo.Clear(); }

    std::vector<CMXEntity*> Entities() const { return Items(m_pLayer->m_mxEntityList); }
    // The cast is unchecked: pass lines only, and no null. A lookup by id is often handed straight
    // in, so that entity has to exist.
    static Vertices VerticesOf(const CMXEntity* entity)
    {
        return Contents(static_cast<const CMXLine*>(entity)->m_mxVertices);
    }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXUndoManager m_undo;
    CMXLineCloseTool m_tool;
    ChosenLayers m_options;
    CMXScriptedPrompts m_prompts;
};

} // namespace

// The third and fourth arguments to closing are the gap and the vertex count. A gap of exactly
// 0.001 in x is open and gets a fourth vertex, while 0.0005 in both x and y is closed, so the
// limit lies between them.
TEST_F(LineClose, ClosesOpenLinesOfThreeVerticesOrMore)
{
    const struct Case
    {
        const char* name;
        Vertices line;
        // The line afterwards; empty: unchanged.
        Vertices closed;
    } cases[] = {
        {"open: the first vertex, z included, is appended",
         {{0, 0, 7}, {10, 0, 0}, {10, 10, 0}},
         {{0, 0, 7}, {10, 0, 0}, {10, 10, 0}, {0, 0, 7}}},
        {"ends 0.001 apart in x count as open",
         {{0, 0, 0}, {10, 0, 0}, {0.001, 0, 0}},
         {{0, 0, 0}, {10, 0, 0}, {0.001, 0, 0}, {0, 0, 0}}},
        {"ends 0.0005 apart in x and y count as closed", {{0, 0, 0}, {10, 0, 0}, {0.0005, 0.0005, 0}}, {}},
        {"closed already", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, {}},
        {"two vertices are never closed", {{0, 0, 0}, {10, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record of the previous case has to go before the next run, or CanUndo would be true
        // for a line that was left unchanged.
        m_undo.Clear();
        m_pLayer->m_mxEntityList.DeleteAllEntities();
        m_prompts.Clear();
        CMXEntity* line = AddLineThrough(*m_pDataSet, c.line);
        line->m_strUFID = "UFID-0001";
        const int nId = line->m_nId;

        // The result 1 means that there were lines to work on, not that one was closed: the line
        // of two vertices gives 1 as well, with a reported count of 0.
        EXPECT_EQ(m_tool.Run(0), 1);

        ASSERT_EQ(Entities().size(), 1u);
        CMXEntity* after = Entities()[0];
        if (c.closed.empty()) {
            // The same pointer shows that a line which needs no closing is not swapped for an
            // equal copy.
            EXPECT_EQ(after, line);
            EXPECT_EQ(VerticesOf(after), c.line);
            EXPECT_FALSE(m_undo.CanUndo());
            EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{kNoResult, Complete(0)}));
        } else {
            // Closing puts a new object in the layer, so a pointer taken before the run no longer
            // names the line there. Its id does, which is why id, UFID and layer number must be
            // carried over.
            EXPECT_NE(after, line);
            EXPECT_EQ(VerticesOf(after), c.closed);
            EXPECT_EQ(after->m_nId, nId);
            EXPECT_EQ(after->m_strUFID, "UFID-0001");
            EXPECT_EQ(after->m_nLayerId, m_pLayer->m_nLayerId);
            EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{Complete(1)});
            EXPECT_EQ(m_prompts.Shown().back().icon, MXPromptIcon::Information);
        }
    }
}

TEST_F(LineClose, OneUndoStepReopensEveryLineAndRedoClosesThemAgain)
{
    CMXEntity* a = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CMXEntity* b = AddLineThrough(*m_pDataSet, {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {25, 12, 0}});
    // First and last vertex are equal, so this line must stay out of the undo record and keep its
    // object through run, undo and redo.
    CMXEntity* closed = AddLineThrough(*m_pDataSet, {{40, 0, 0}, {50, 0, 0}, {40, 10, 0}, {40, 0, 0}});

    ASSERT_EQ(m_tool.Run(0), 1);
    const std::vector<CMXEntity*> closedLines = Entities();
    ASSERT_EQ(closedLines.size(), 3u);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    const CMXUndoRecord& record = *m_undo.GetUndoList().front();
    EXPECT_EQ(record.m_nKind, MX_UNDO_MODIFIED);
    EXPECT_EQ(record.m_nOperation, 105);
    // The record holds the original objects in layer order, and these are what Undo links in
    // again.
    EXPECT_EQ(Items(record.m_mxBeforeList), (std::vector<CMXEntity*>{a, b}));

    m_undo.Undo();
    EXPECT_EQ(VerticesOf(m_pDataSet->FindEntityById(a->m_nId)), (Vertices{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    // Comparing pointers is stricter than comparing vertices: undo must bring back the original
    // object, not a rebuilt one.
    EXPECT_EQ(m_pDataSet->FindEntityById(a->m_nId), a);
    EXPECT_EQ(m_pDataSet->FindEntityById(b->m_nId), b);
    EXPECT_EQ(m_pDataSet->FindEntityById(closed->m_nId), closed);
    EXPECT_EQ(Entities().size(), 3u);

    m_undo.Redo();
    EXPECT_EQ(VerticesOf(m_pDataSet->FindEntityById(a->m_nId)),
              (Vertices{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}));
    // Four vertices and the repeated first one make five.
    EXPECT_EQ(VerticesOf(m_pDataSet->FindEntityById(b->m_nId)).size(), 5u);
    EXPECT_EQ(Entities().size(), 3u);
}

TEST_F(LineClose, PickedLinesAreTakenFromTwoEntitiesOnAndClosedOnce)
{
    CMXEntity* a = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CMXEntity* b = AddLineThrough(*m_pDataSet, {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}});
    CMXEntity* untouched = AddLineThrough(*m_pDataSet, {{40, 0, 0}, {50, 0, 0}, {50, 10, 0}});
    CMXEntity* point = AddPointAt(*m_pDataSet, 5, 5);

    CMXSelect select;
    select.m_nSelectState = MX_SELECT_DONE;
    select.m_listSelected.AddTail(a);
    // One picked entity is not enough for the tool to accept the selection; the next click finds
    // four entries and is accepted.
    EXPECT_EQ(m_tool.OnLButtonDown(CMXVertex(0, 0, 0), select, 0), MX_TOOL_NONE);
    select.m_listSelected.AddTail(point);
    select.m_listSelected.AddTail(b);
    select.m_listSelected.AddTail(a);
    EXPECT_EQ(m_tool.OnLButtonDown(CMXVertex(0, 0, 0), select, 0), MX_TOOL_DONE);

    // The four entries hold two different lines, a point and a repeat. The point is passed over
    // and the repeat of a is dropped, so a ends with 3 + 1 = 4 vertices and stands once in the
    // record.
    ASSERT_EQ(m_tool.Run(1), 1);
    EXPECT_EQ(VerticesOf(m_pDataSet->FindEntityById(a->m_nId)).size(), 4u);
    EXPECT_EQ(VerticesOf(m_pDataSet->FindEntityById(b->m_nId)).size(), 4u);
    EXPECT_EQ(m_pDataSet->FindEntityById(untouched->m_nId), untouched);
    EXPECT_EQ(Items(m_undo.GetUndoList().front()->m_mxBeforeList), (std::vector<CMXEntity*>{a, b}));

    // The picks are used once: the next run has nothing to close.
    m_prompts.Clear();
    EXPECT_EQ(m_tool.Run(1), 0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"실행할 개체가 없습니다!."});
}

TEST_F(LineClose, ALineTheDataSetCannotTakeStaysAsItWas)
{
    // A line whose layer number names no layer of the data set: its closed copy cannot go
    // in, so the line is not unlinked either.
    CMXEntity* stray = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CMXEntity* open = AddLineThrough(*m_pDataSet, {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}});
    // The number is changed after the line was added, so the line stays in the layer's list while
    // its number finds no layer.
    stray->m_nLayerId = 999;
    // A picked line of another data set that has this data set's layer number and the id
    // of a line here: it is not this data set's to close.
    CMXVectorEngine* other = AddDataSet(m_sets);
    CMXEntity* foreign = AddLineThrough(*other, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
    ASSERT_EQ(foreign->m_nLayerId, m_pLayer->m_nLayerId);

    CMXSelect select;
    select.m_nSelectState = MX_SELECT_DONE;
    for (CMXEntity* entity : {stray, foreign, open})
        select.m_listSelected.AddTail(entity);
    // The two lines that cannot be closed come before the good one, so the run must go on past
    // them.
    ASSERT_EQ(m_tool.OnLButtonDown(CMXVertex(0, 0, 0), select, 0), MX_TOOL_DONE);
    EXPECT_EQ(m_tool.Run(1), 1);

    EXPECT_EQ(Entities().size(), 2u);
    EXPECT_EQ(Entities()[0], stray);
    EXPECT_EQ(VerticesOf(stray).size(), 3u);
    EXPECT_EQ(VerticesOf(m_pDataSet->FindEntityById(open->m_nId)).size(), 4u);
    EXPECT_EQ(VerticesOf(foreign).size(), 3u);
    EXPECT_EQ(other->GetEntityCount(), 1);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(Items(m_undo.GetUndoList().front()->m_mxBeforeList), std::vector<CMXEntity*>{open});
    // Only the stray line counts as one that could not be put in. The foreign line is left out
    // without a word, so the first text says 1 and not 2.
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"1개의 선은 데이터에 넣을 수 없어 폐합하지 못했습니다.", Complete(1)}));
}

TEST_F(LineClose, NothingToCloseSaysSo)
{
    m_options.m_layers.clear();
    EXPECT_EQ(m_tool.Run(0), 0);
    m_options.m_layers = {m_pLayer};
    AddPointAt(*m_pDataSet, 1, 1);
    EXPECT_EQ(m_tool.Run(0), 0);
    // No chosen layer and a layer that holds only a point end alike: result 0, this one text and
    // no completion box.
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>(2, "실행할 개체가 없습니다!.")));
}
