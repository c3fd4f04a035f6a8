// The entity edit tool without a view: the parallel offset, mirror, rotation and scale
// geometry, and the data-set changes of copy, move, delete (clip fences included),
// rotate and resize with their undo records.
#include "EngineTestSupport.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXText.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Answers the tool's distance queries without a dialog. While m_bUse is true the offset size is
// m_dDistance, and the click only decides the side.
struct FixedDistance : IMXDistanceOptions
{
    bool IsUseDistance() override { return m_bUse; }
    double GetDistance() override { return m_dDistance; }
    bool m_bUse = true;
    double m_dDistance = 1.0;
};

// Rotation settings for the in-place kind: each entity turns about its own centre by m_dAngle
// degrees, so the click positions carry no angle.
struct FixedRotation : IMXRotateOptions
{
    int GetRotateKind() override { return MX_ROTATE_IN_PLACE; }
    bool IsFixedAngle() override { return m_bFixed; }
    double GetAngle() override { return m_dAngle; }
    bool m_bFixed = true;
    double m_dAngle = 90.0;
};

// The two factors differ on purpose: a swap of the x and y scaling would change the expected
// vertices.
struct FixedScale : IMXResizeOptions
{
    bool IsUseScale() override { return true; }
    double GetScaleX() override { return 2.0; }
    double GetScaleY() override { return 3.0; }
};

CMXVertexList List(std::initializer_list<CMXVertex> vertices)
{
    CMXVertexList list;
    for (const CMXVertex& v : vertices)
        list.AddVertex(v);
    return list;
}

// UpdateMBR has to come after the vertices are assigned, because the list is written directly and
// the bounding box would otherwise not match it.
CMXLine* MakeLine(short nLayerId, std::initializer_list<CMXVertex> vertices)
{
    auto* line = new CMXLine;
    line->m_nLayerId = nLayerId;
    line->m_mxVertices = List(vertices);
    line->UpdateMBR();
    return line;
}

// Compares with a small tolerance, since rotated vertices and line crossings come out of floating
// point arithmetic.
void ExpectVertex(const CMXVertex& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.z, z, 1e-9);
}

// One data set (layer group "g", layer "l") in a file set, its undo manager and the
// document's selection.
class EditTool : public ::testing::Test
{
public:
    // The undo manager and the selection point to the same file set that Start hands to the tool,
    // so an edit, its undo and the selected entities all concern one data set. The fixture keeps
    // m_pDataSet only as a plain pointer and does not delete it.
    EditTool()
    {
        m_pDataSet = new CMXVectorEngine;
        m_pLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "g"), "l");
        m_fileSet.Add(m_pDataSet);
        m_fileSet.m_nActiveId = m_pDataSet->m_nDataSetId;
        m_undo.m_pMapFileSet = &m_fileSet;
        m_select.m_pMapFileSet = &m_fileSet;
        // Every prompt is appended and nothing clears the list, so a test that expects no prompt
        // has to check this before a later step raises one.
        m_tool.m_fnShowPrompt = [this](int n) { m_prompts.push_back(n); };
    }

    // Passes no view, so the tool works on data alone. Tests call it again to change the mode on
    // the same data set and undo history.
    void Start(short nMode) { m_tool.Init(&m_fileSet, nullptr, &m_undo, nMode); }
    // Returns the same pointer, which tests keep to tell the original object from a replacement
    // that carries the same id.
    CMXEntity* Add(CMXEntity* entity)
    {
        m_pDataSet->AddEntity(entity);
        return entity;
    }
    // A rectangle-like selection of the entities (state 3).
    void Select(std::initializer_list<CMXEntity*> entities)
    {
        // Restart comes first so that nothing of an earlier selection mixes with the new one, and
        // the state is set last. With the state done, the next Click goes straight to the tool's
        // own first step.
        m_select.Restart();
        for (CMXEntity* e : entities)
            m_select.m_listSelected.AddTail(e);
        m_select.m_nSelectState = MX_SELECT_DONE;
    }
    short Click(double x, double y) { return m_tool.OnLButtonDown(CMXVertex(x, y, 0), m_select, 0); }
    // Gives null both for an id that is not in the data set and for an entity that is not a line,
    // so tests assert on it before reading vertices.
    CMXLine* LineById(int nId) { return dynamic_cast<CMXLine*>(m_pDataSet->FindEntityById(nId)); }
    // Needs at least one undo record, as back() on an empty list is undefined. Look it up again
    // after each edit or undo instead of keeping the reference.
    const CMXUndoRecord& LastRecord() { return *m_undo.GetUndoList().back(); }

    CMXMapFileSet m_fileSet;
    CMXUndoManager m_undo;
    CMXSelect m_select;
    CMXEditEntity m_tool;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    std::vector<int> m_prompts;
};

// ---------------------------------------------------------------- parallel offset

struct OffsetCase
{
    const char* name;
    std::vector<CMXVertex> source;
    // Decides the side of the source, and also the distance unless bFixed is set.
    CMXVertex through;
    CMXVertex pick; // where the source was picked (the closed-ring reference)
    // True runs the case with the fixed distance of 1, false leaves the tool without distance
    // options so that it measures to the through point.
    bool bFixed;
    // The heights are those of the source vertices, not of the through point.
    std::vector<CMXVertex> expected;
};

TEST_F(EditTool, ParallelOffsetFollowsSideDistanceAndClosure)
{
    // In the corner case the point (5, 1) lies 1 from the bottom segment, so the offset lines are
    // y = 1 and x = 9 and the middle vertex becomes their crossing (9, 1). In the closed case the
    // pick selects the bottom edge, (5, 2) lies 2 above it, and the square from 0 to 10 shrinks to
    // 2 to 8 with its closing vertex repeated.
    const OffsetCase cases[] = {
        {"left of a two-vertex line at the point's distance",
         {{0, 0, 5}, {10, 0, 6}},
         {3, 2, 0},
         {0, 0, 0},
         false,
         {{0, 2, 5}, {10, 2, 6}}},
        {"right side", {{0, 0, 0}, {10, 0, 0}}, {3, -4, 0}, {0, 0, 0}, false, {{0, -4, 0}, {10, -4, 0}}},
        {"fixed distance whatever the point's",
         {{0, 0, 0}, {10, 0, 0}},
         {3, 7, 0},
         {0, 0, 0},
         true,
         {{0, 1, 0}, {10, 1, 0}}},
        {"three collinear vertices stay collinear",
         {{0, 0, 1}, {5, 0, 2}, {10, 0, 3}},
         {2, 3, 0},
         {0, 0, 0},
         false,
         {{0, 3, 1}, {5, 3, 2}, {10, 3, 3}}},
        {"a corner meets at the offset lines' crossing",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         {5, 1, 0},
         {0, 0, 0},
         false,
         {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},
        // Counter-clockwise square picked on its bottom edge; the through point lies
        // inside, one unit from the top edge but two from the bottom one.
        {"closed ring takes its distance from the picked segment",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         {5, 2, 0},
         {5, -0.1, 0},
         false,
         {{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}, {2, 2, 0}}},
    };
    FixedDistance fixed;
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a dialog the tool measures the distance itself. Both members are set again for
        // each case, because the one tool object serves them all.
        m_tool.m_pDistanceDlg = c.bFixed ? &fixed : nullptr;
        // OffsetVertexList is called directly here, so the base point that a first click would
        // have left is written by hand.
        m_tool.m_vtBase = c.pick;
        CMXVertexList source;
        for (const CMXVertex& v : c.source)
            source.AddVertex(v);
        CMXVertexList out;
        m_tool.OffsetVertexList(source, out, c.through);
        // The count is asserted, not just expected, because the loop below indexes the expected
        // list by the output's positions.
        ASSERT_EQ(out.GetCount(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < out.GetCount(); ++i)
            ExpectVertex(out.m_arrVertex[i], c.expected[i].x, c.expected[i].y, c.expected[i].z);
    }
}

TEST_F(EditTool, ParallelCopyAddsNewLineAndParallelMoveKeepsId)
{
    // The parallel edit takes two clicks: the first holds the source line, the second gives the
    // side and distance and makes the edit.
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 0}, {10, 0, 0}}));
    const int nId = line->m_nId;
    Start(MX_MODE_COPY_PARALLEL);
    Select({line});
    EXPECT_EQ(Click(5, 0), MX_TOOL_DONE);
    EXPECT_EQ(Click(5, 3), MX_TOOL_REDRAW);
    // The copy leaves the source in place, so the data set now holds two entities.
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
    EXPECT_EQ(LastRecord().m_nOperation, MX_MODE_COPY_PARALLEL);
    EXPECT_EQ(LastRecord().m_nKind, MX_UNDO_ADDED);
    EXPECT_NE(LastRecord().m_mxAfterList.GetAt(0)->m_nId, nId);

    Start(MX_MODE_MOVE_PARALLEL);
    Select({line});
    Click(5, 0);
    Click(5, -2);
    CMXLine* moved = LineById(nId);
    ASSERT_NE(moved, nullptr);
    // The moved line is a new object under the old id. The original is left unedited, which is why
    // undo can put the very same object back.
    EXPECT_NE(moved, line);
    ExpectVertex(moved->m_mxVertices.m_arrVertex[0], 0, -2, 0);
    EXPECT_EQ(LastRecord().m_nOperation, MX_MODE_MOVE_PARALLEL);
    EXPECT_EQ(m_undo.Undo(), 1);
    EXPECT_EQ(LineById(nId), line);
}

TEST_F(EditTool, ParallelRefusesTwoEntitiesAndWrongTypes)
{
    // The line alone would be accepted, so the first refusal comes from the number of entities.
    // The point is then tried alone to reach the refusal by type.
    CMXEntity* a = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 0}, {10, 0, 0}}));
    CMXEntity* b = Add(MakePoint(m_pLayer->m_nLayerId, 1, 1));
    Start(MX_MODE_COPY_PARALLEL);
    Select({a, b});
    EXPECT_EQ(Click(5, 0), MX_TOOL_REDRAW);
    // Checked before the point is tried, since only that second refusal raises a prompt.
    EXPECT_TRUE(m_prompts.empty());
    Select({b});
    EXPECT_EQ(Click(1, 1), MX_TOOL_REDRAW);
    EXPECT_EQ(m_prompts.back(), MX_PROMPT_WRONG_ENTITY);
    // The tool is still at its first step, so the next selection starts the edit from the
    // beginning.
    EXPECT_EQ(m_tool.m_nStep, 0);
}

// ---------------------------------------------------------------- copy and move

TEST_F(EditTool, MoveKeepsIdsAndCopyGivesNewOnes)
{
    CMXEntity* a = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 4}, {1, 0, 4}}));
    CMXEntity* b = Add(MakePoint(m_pLayer->m_nLayerId, 5, 5));
    const int nA = a->m_nId;
    const int nB = b->m_nId;

    Start(MX_MODE_COPY);
    Select({a, b});
    // The first click is the reference and the second the target. Their difference is the shift,
    // here (10, 20), applied to each selected entity.
    Click(0, 0);
    EXPECT_EQ(Click(10, 20), MX_TOOL_REDRAW);
    const CMXUndoRecord& copy = LastRecord();
    EXPECT_EQ(copy.m_nOperation, MX_MODE_COPY);
    ASSERT_EQ(copy.m_mxAfterList.GetCount(), 2);
    // For a copy the extra list refers to the source entities, in selection order, while the after
    // list holds the new ones.
    EXPECT_EQ(copy.m_mxExtraList.GetAt(0), a);
    for (CMXEntity* made : copy.m_mxAfterList) {
        EXPECT_NE(made->m_nId, nA);
        EXPECT_NE(made->m_nId, nB);
    }
    // (0, 0, 4) shifted by (10, 20) gives (10, 20, 4): the shift leaves the height alone.
    ExpectVertex(static_cast<CMXLine*>(copy.m_mxAfterList.GetAt(0))->m_mxVertices.m_arrVertex[0], 10, 20, 4);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 4);

    Start(MX_MODE_MOVE);
    Select({a, b});
    Click(0, 0);
    Click(-1, 2);
    // A move replaces entities one for one, so the two originals and two copies still make four.
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 4);
    EXPECT_EQ(LastRecord().m_nOperation, MX_MODE_MOVE);
    // The line's second vertex (1, 0, 4) shifted by (-1, 2) gives (0, 2, 4).
    ExpectVertex(LineById(nA)->m_mxVertices.m_arrVertex[1], 0, 2, 4);
    EXPECT_NE(m_pDataSet->FindEntityById(nB), b);
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(nA), a);
    EXPECT_EQ(m_pDataSet->FindEntityById(nB), b);
}

// Moving or deleting k of a map's entities touches only those k: each layer keeps its
// other entities in order, a moved entity keeps its id and stands at its layer's end
// (in selection order); undo links the original entities themselves again at their
// layers' ends, and redo gives back exactly the lists after the edit. Layers of different lengths, selections scattered
// over them in an order of their own, and entities that were moved before (so stand
// where earlier moves put them).
TEST_F(EditTool, MoveAndDeleteOfSomeEntitiesKeepOrderIdsAndUndo)
{
    // A second layer in the same group, so that one selection can span two entity lists.
    CMXSystemLayer* other = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "m");
    // Points 0, 3, 6 and so on go to layer "m" and the rest to "l", which gives 20 and 40
    // entities. All start with y = 0, and since the moves shift only y, that value records the
    // moves made to each point.
    std::vector<CMXEntity*> all;
    for (int i = 0; i < 60; ++i)
        all.push_back(Add(MakePoint(i % 3 ? m_pLayer->m_nLayerId : other->m_nLayerId, i, 0)));
    using Layers = std::vector<std::vector<std::pair<int, double>>>;
    // Snapshot by value of id and y for each layer in list order. The casts to CMXPoint hold
    // because this test adds nothing but points.
    const auto layers = [&] {
        Layers result;
        for (CMXSystemLayer* layer : {m_pLayer, other}) {
            result.emplace_back();
            for (CMXEntity* entity : layer->m_mxEntityList)
                result.back().emplace_back(entity->m_nId, static_cast<CMXPoint*>(entity)->m_vtPoint.y);
        }
        return result;
    };
    // Snapshot of the objects themselves. Ids cannot tell an original from its moved version, so
    // undo and redo are compared by pointer.
    const auto pointers = [&] {
        std::vector<std::vector<CMXEntity*>> result;
        for (CMXSystemLayer* layer : {m_pLayer, other})
            result.emplace_back(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
        return result;
    };
    struct Case
    {
        short nMode;
        std::vector<int> picked; // indexes into the entities as they stand now
    };
    // The indexes count through layer "l" first and then "m". At the first case 59 is therefore
    // the last entity of "m", while 7, 3, 0 and 30 lie in "l" and should end up there in that
    // order. The unsorted order matters: it separates selection order from list order.
    const std::vector<Case> cases = {
        {MX_MODE_MOVE, {7, 3, 59, 0, 30}},  {MX_MODE_MOVE, {3, 1, 2}},
        {MX_MODE_DELETE, {59, 10, 11, 12}}, {MX_MODE_MOVE, {0}},
        {MX_MODE_DELETE, {5, 3, 7, 0}},     {MX_MODE_MOVE, {58, 57, 1, 2, 40}},
    };
    double dStep = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked.size());
        const Layers before = layers();
        const auto beforePointers = pointers();
        // The entities as they stand, layer by layer: what is picked by index.
        std::vector<CMXEntity*> standing;
        for (const auto& list : beforePointers)
            standing.insert(standing.end(), list.begin(), list.end());
        std::vector<CMXEntity*> picked;
        // The two deletes remove eight entities, so the last case sees 52 of them and wraps 58 to
        // 6 and 57 to 5. The indexes must stay distinct after wrapping, or one entity would be
        // selected twice.
        for (int i : c.picked)
            picked.push_back(standing.at(std::size_t(i) % standing.size()));
        // What each layer should hold afterwards.
        Layers expected = before;
        // Grows with each case, deletes included, so every move uses a shift of its own.
        dStep += 1;
        for (std::size_t l = 0; l < expected.size(); ++l) {
            auto& list = expected[l];
            // Walking the picked entities, not the layer, puts the moved ones at the end in
            // selection order.
            for (CMXEntity* entity : picked) {
                const auto it = std::find(beforePointers[l].begin(), beforePointers[l].end(), entity);
                if (it == beforePointers[l].end())
                    continue;
                // Positions from the earlier snapshot stay right because entries are only appended
                // inside this loop and erased after it. The iterator is worked out anew each
                // round, as an append may reallocate the list.
                const auto at = list.begin() + (it - beforePointers[l].begin());
                // Relies on no entity having the id -1.
                at->first = -1; // marked to go
                if (c.nMode == MX_MODE_MOVE)
                    list.emplace_back(entity->m_nId, static_cast<CMXPoint*>(entity)->m_vtPoint.y + dStep);
            }
            list.erase(std::remove_if(list.begin(), list.end(), [](const auto& item) { return item.first == -1; }),
                       list.end());
        }
        Start(c.nMode);
        // Filled by hand because Select takes an initializer list and the picked entities are in a
        // vector.
        m_select.Restart();
        for (CMXEntity* entity : picked)
            m_select.m_listSelected.AddTail(entity);
        m_select.m_nSelectState = MX_SELECT_DONE;
        // A move needs a reference and a target click. A delete with a finished selection acts on
        // the first click.
        if (c.nMode == MX_MODE_MOVE) {
            Click(0, 0);
            Click(0, dStep);
        } else {
            Click(0, 0);
        }
        const Layers after = layers();
        EXPECT_EQ(after, expected);
        // Undo links the picked entities themselves again, at their layers' ends.
        auto undone = beforePointers;
        // Builds the expected order after undo: the entities that were not picked keep their
        // places, and the picked ones of this layer follow in selection order.
        for (auto& list : undone) {
            std::vector<CMXEntity*> back;
            for (CMXEntity* entity : picked)
                if (std::find(list.begin(), list.end(), entity) != list.end())
                    back.push_back(entity);
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [&](CMXEntity* e) { return std::find(back.begin(), back.end(), e) != back.end(); }),
                list.end());
            list.insert(list.end(), back.begin(), back.end());
        }
        // Taken before the undo, so that redo can be held to the same objects and not merely to
        // equal ids and positions.
        const auto afterPointers = pointers();
        m_undo.Undo();
        EXPECT_EQ(pointers(), undone);
        m_undo.Redo();
        EXPECT_EQ(pointers(), afterPointers);
    }
}

TEST_F(EditTool, FailedInsertNeverLosesTheOriginal)
{
    // Collects the messages the tool would show. It has to exist before the click that fails.
    CMXFrameServicesRecorder recorder;
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 0}, {1, 0, 0}}));
    const int nId = line->m_nId;
    // The layer goes away under the selection: the moved version has nowhere to go.
    line->m_nLayerId = 999;
    Start(MX_MODE_MOVE);
    Select({line});
    Click(0, 0);
    Click(5, 5);
    // Looks in the layer's own list, since the entity's layer id no longer leads there.
    EXPECT_EQ(m_pLayer->m_mxEntityList.FindById(nId), line);
    // A failed edit leaves no undo record, so undo has no empty step to spend.
    EXPECT_FALSE(m_undo.CanUndo());
    ASSERT_FALSE(recorder.m_arrCommand.empty());
    EXPECT_EQ(recorder.m_arrCommand.back().text, "개체생성중에 오류가 발생하였습니다.");
}

// ---------------------------------------------------------------- mirror

TEST_F(EditTool, MirrorAcrossPickedSegmentKeepsZ)
{
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{2, 3, 7}, {3, 4, 8}}));
    CMXEntity* axis = Add(MakeLine(m_pLayer->m_nLayerId, {{5, 0, 0}, {5, 10, 0}}));
    const int nId = line->m_nId;
    Start(MX_MODE_MOVE_MIRROR);
    Select({line});
    // Sets up a pick that is still open: the line is both selected and a candidate, and the state
    // is picked instead of done. The click then returns MX_TOOL_NONE but already holds the line as
    // the source.
    m_select.m_listCandidate.AddTail(line);
    m_select.m_nSelectState = MX_SELECT_PICKED;
    EXPECT_EQ(Click(2, 3), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.GetHeldEntity(), line);
    // Replaces the selection by the axis. The source is not lost, because the tool keeps it as its
    // held entity.
    Select({axis});
    EXPECT_EQ(Click(5, 5), MX_TOOL_DONE);
    // The axis click only asks for confirmation, and the third click makes the change.
    EXPECT_EQ(m_prompts.back(), MX_PROMPT_CONFIRM);
    EXPECT_EQ(Click(5, 5), MX_TOOL_REDRAW);
    CMXLine* mirrored = LineById(nId);
    ASSERT_NE(mirrored, line);
    // The axis is the line x = 5, so x becomes 10 - x: 2 turns into 8 and 3 into 7, with y and z
    // unchanged.
    ExpectVertex(mirrored->m_mxVertices.m_arrVertex[0], 8, 3, 7);
    ExpectVertex(mirrored->m_mxVertices.m_arrVertex[1], 7, 4, 8);
    EXPECT_EQ(LastRecord().m_nOperation, MX_MODE_MOVE_MIRROR);
}

TEST_F(EditTool, MirrorRefusesAReferenceThatIsNoLine)
{
    CMXFrameServicesRecorder recorder;
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{2, 3, 7}, {3, 4, 8}}));
    CMXEntity* point = Add(MakePoint(m_pLayer->m_nLayerId, 5, 5));
    Start(MX_MODE_COPY_MIRROR);
    Select({line});
    Click(2, 3);
    Select({point});
    EXPECT_EQ(Click(5, 5), MX_TOOL_NONE);
    // The step stays at 1, after the source was taken, so another reference can be picked without
    // selecting the source again.
    EXPECT_EQ(m_tool.m_nStep, 1);
    EXPECT_EQ(recorder.m_arrCommand.back().text, "선분개체만 기준이 될 수 있습니다.  다시선택하여 주십시요.");
}

// ---------------------------------------------------------------- rotate and resize

TEST_F(EditTool, RotateInPlaceByFixedAngleKeepsZ)
{
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 3}, {2, 0, 4}}));
    FixedRotation rotation;
    Start(MX_MODE_ROTATE);
    m_tool.m_pRotateDlg = &rotation;
    Select({line});
    Click(9, 9);
    EXPECT_EQ(Click(9, 9), MX_TOOL_REDRAW);
    CMXLine* rotated = LineById(line->m_nId);
    ASSERT_NE(rotated, line);
    // The line's centre is (1, 0). A quarter turn counter-clockwise takes the offset (-1, 0) to
    // (0, -1) and (1, 0) to (0, 1), which gives (1, -1) and (1, 1).
    ExpectVertex(rotated->m_mxVertices.m_arrVertex[0], 1, -1, 3);
    ExpectVertex(rotated->m_mxVertices.m_arrVertex[1], 1, 1, 4);
    EXPECT_EQ(LastRecord().m_nOperation, MX_MODE_ROTATE);
}

TEST_F(EditTool, RotationSetsTextAngleAndTurnsArcKeepingItsAxes)
{
    m_tool.m_vtBase = CMXVertex(0, 0, 0);
    CMXText text;
    text.m_nAngle = 77;
    EXPECT_TRUE(m_tool.RotateEntity(text, true, 30.9));
    // The angle replaces the old 77 instead of adding to it, and 30.9 loses its fraction without
    // rounding up.
    EXPECT_EQ(text.m_nAngle, 30);
    CMXArc arc;
    arc.m_dRadiusX = 4;
    arc.m_dRadiusY = 2;
    arc.m_nRotation = 10;
    arc.m_nStartAngle = 0;
    arc.m_nEndAngle = 90;
    EXPECT_TRUE(m_tool.RotateEntity(arc, true, 200));
    // An arc does add the angle: 10 + 200 = 210, stored as the equal angle 210 - 360 = -150. The
    // start and end angles stay, since the arc turns as a whole with its axes.
    EXPECT_EQ(arc.m_nRotation, -150);
    EXPECT_EQ(arc.m_dRadiusX, 4);
    EXPECT_EQ(arc.m_dRadiusY, 2);
    EXPECT_EQ(arc.m_nStartAngle, 0);
    EXPECT_EQ(arc.m_nEndAngle, 90);
}

TEST_F(EditTool, RotationAboutTheCentreItselfIsSkipped)
{
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 0}, {2, 0, 0}}));
    Start(MX_MODE_ROTATE_ABOUT);
    Select({line});
    Click(5, 5); // reference
    Click(5, 5); // centre on the reference: no direction
    Click(7, 7); // target
    // No record is made, and the id still leads to the original object, not to an equal copy.
    EXPECT_FALSE(m_undo.CanUndo());
    EXPECT_EQ(m_pDataSet->FindEntityById(line->m_nId), line);
}

TEST_F(EditTool, ResizeScalesAboutOwnCentreAndSkipsZeroSize)
{
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 1}, {2, 2, 1}}));
    CMXEntity* point = Add(MakePoint(m_pLayer->m_nLayerId, 5, 5));
    FixedScale scale;
    Start(MX_MODE_RESIZE);
    m_tool.m_pResizeDlg = &scale;
    // The point has no width or height to scale. It is selected along with the line to show that
    // skipping it does not stop the edit.
    Select({line, point});
    Click(0, 0);
    Click(1, 1);
    CMXLine* resized = LineById(line->m_nId);
    // The centre is (1, 1) and the factors are 2 and 3, so the offset (-1, -1) becomes (-2, -3)
    // and the vertex (-1, -2). The other end goes to (3, 4) in the same way.
    ExpectVertex(resized->m_mxVertices.m_arrVertex[0], -1, -2, 1);
    ExpectVertex(resized->m_mxVertices.m_arrVertex[1], 3, 4, 1);
    EXPECT_EQ(m_pDataSet->FindEntityById(point->m_nId), point);
    // Only the line is in the record, so undo and redo leave the skipped point alone.
    EXPECT_EQ(LastRecord().m_mxAfterList.GetCount(), 1);

    // The interactive factor of an entity without extent has no value.
    CMXLine dot;
    dot.m_mxVertices = List({{1, 1, 0}, {1, 1, 0}});
    dot.UpdateMBR();
    EXPECT_FALSE(m_tool.ScaleEntity(dot, 5, 5, false));
}

// ---------------------------------------------------------------- delete

TEST_F(EditTool, DeleteAfterPointPickWaitsForOneMoreClick)
{
    CMXEntity* point = Add(MakePoint(m_pLayer->m_nLayerId, 5, 5));
    Start(MX_MODE_DELETE);
    Select({point});
    // Overrides the done state set by Select. With a finished selection a single click would
    // delete at once.
    m_select.m_nSelectState = MX_SELECT_PICKED;
    EXPECT_EQ(Click(5, 5), MX_TOOL_DONE);
    // The first click must leave the data untouched.
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 1);
    EXPECT_EQ(Click(5, 5), MX_TOOL_REDRAW);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 0);
    EXPECT_EQ(LastRecord().m_nOperation, MX_MODE_DELETE);
    EXPECT_EQ(LastRecord().m_nKind, MX_UNDO_DELETED);
    m_undo.Undo();
    // The deleted object is kept for undo, which is also why reading its id through the old
    // pointer is valid here.
    EXPECT_EQ(m_pDataSet->FindEntityById(point->m_nId), point);
}

TEST_F(EditTool, ClipDeleteLeavesRemaindersAndUndoRestoresTheOriginal)
{
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 2}, {10, 0, 2}}));
    const int nId = line->m_nId;
    // The selection is built by hand, because Select would call Restart again and free the clip
    // records that ClipByRing makes.
    m_select.Restart();
    m_select.m_nFenceMode = 5;
    // The ring is closed by repeating its first vertex and covers x from 4 to 6, so it cuts the
    // middle out of the line from 0 to 10.
    ASSERT_EQ(m_select.ClipByRing(true, line, List({{4, -1, 0}, {6, -1, 0}, {6, 1, 0}, {4, 1, 0}, {4, -1, 0}})), 1);
    m_select.m_listSelected.AddTail(line);
    m_select.m_nSelectState = MX_SELECT_DONE;
    Start(MX_MODE_DELETE);
    EXPECT_EQ(Click(5, 0), MX_TOOL_REDRAW);

    EXPECT_EQ(m_pDataSet->FindEntityById(nId), nullptr);
    ASSERT_EQ(m_pLayer->m_mxEntityList.GetCount(), 2);
    double dLength = 0;
    // The pieces are summed so that their order in the layer does not matter: 0 to 4 and 6 to 10
    // add up to 8. Reading vertices 0 and 1 assumes each piece has two vertices and runs in the
    // source's direction.
    for (CMXEntity* piece : m_pLayer->m_mxEntityList) {
        EXPECT_NE(piece->m_nId, nId);
        dLength += static_cast<CMXLine*>(piece)->m_mxVertices.m_arrVertex[1].x -
                   static_cast<CMXLine*>(piece)->m_mxVertices.m_arrVertex[0].x;
    }
    EXPECT_NEAR(dLength, 8.0, 1e-9);
    // A clip delete has an operation code of its own, different from that of a plain delete.
    EXPECT_EQ(LastRecord().m_nOperation, MX_OPERATION_CLIP_DELETE);
    m_select.Restart(); // frees the clip records, as the view does

    m_undo.Undo();
    ASSERT_EQ(m_pLayer->m_mxEntityList.GetCount(), 1);
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), line);
    // The original comes back whole, its far end still at x = 10, because the cut made new lines
    // and did not shorten this one.
    ExpectVertex(static_cast<CMXLine*>(line)->m_mxVertices.m_arrVertex[1], 10, 0, 2);
    m_undo.Redo();
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 2);
}

TEST_F(EditTool, ClipFencesRefuseParallelMirrorRotateAndResize)
{
    // A single line would be accepted by the parallel copy, so the fence mode is what causes the
    // refusal there.
    CMXEntity* line = Add(MakeLine(m_pLayer->m_nLayerId, {{0, 0, 0}, {10, 0, 0}}));
    for (short nMode : {MX_MODE_COPY_PARALLEL, MX_MODE_MOVE_MIRROR, MX_MODE_ROTATE, MX_MODE_RESIZE}) {
        SCOPED_TRACE(nMode);
        Start(nMode);
        Select({line});
        // Set after Select, which restarts the selection.
        m_select.m_nFenceMode = 6;
        EXPECT_EQ(Click(5, 0), MX_TOOL_REDRAW);
        EXPECT_EQ(m_prompts.back(), MX_PROMPT_WRONG_FENCE);
        m_select.m_nFenceMode = 1;
    }
}

TEST_F(EditTool, RightClickBeforeAnythingIsSelectedDoesNothing)
{
    for (short nMode : {MX_MODE_COPY_PARALLEL, MX_MODE_RESIZE, MX_MODE_ROTATE}) {
        SCOPED_TRACE(nMode);
        Start(nMode);
        // The state claims a pick while nothing has been added to the selection, so the right
        // click finds no entity to take as source and none to compute a centre for.
        m_select.m_nSelectState = MX_SELECT_PICKED;
        m_tool.OnRButtonDown(CMXVertex(1, 1, 0), m_select, 0);
        EXPECT_EQ(m_tool.m_pSrcEntity, nullptr);
        EXPECT_EQ(m_tool.m_listCenter.GetCount(), 0);
    }
}

} // namespace
