// Layer edits of the layer panels: delete with entities and the edit history, moving a
// layer to another group, the colour table, the overview switch by name and the priority
// table reader.
#include "../TempFolderTest.h"
#include "EngineTestSupport.h"

#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPriorityTable.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXRecordingDC.h"
#include "Vector/Engine/MXLayerEdit.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXViewSettings.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Returns a copy of the layer ids in list order, so a result taken before an edit can be compared
// with the list after it.
std::vector<short> Priority(const CMXVectorEngine& engine)
{
    return {engine.m_mxPriorityList.begin(), engine.m_mxPriorityList.end()};
}

class LayerEditTest : public CTempFolderTest
{
protected:
    // Two groups, roads with A and B and rivers with C, make it possible to delete a layer whose
    // group stays as well as a whole group.
    LayerEditTest() : CTempFolderTest("kartovia_layeredit_")
    {
        roads = AddGroup(engine, "roads");
        rivers = AddGroup(engine, "rivers");
        a = AddLayer(engine, *roads, "A");
        b = AddLayer(engine, *roads, "B");
        c = AddLayer(engine, *rivers, "C");
        // With A active, A and roads cannot be deleted, while B and rivers can; the tests below
        // rely on both.
        engine.m_nActiveLayerId = a->m_nLayerId;
        sets.m_dataSets[0] = &engine;
        // The undo manager reaches the data set through this directory, so the data set is entered
        // there before a test undoes anything.
        undo.m_pMapFileSet = &sets;
    }

    CMXVectorEngine engine;
    TestDataSetDirectory sets;
    CMXUserLayer* roads = nullptr;
    CMXUserLayer* rivers = nullptr;
    CMXSystemLayer* a = nullptr;
    CMXSystemLayer* b = nullptr;
    CMXSystemLayer* c = nullptr;
    // Declared last: cleared before the data set goes.
    CMXUndoManager undo;
};

TEST_F(LayerEditTest, DeleteRefusesTheActiveLayerAndItsGroupKeepingTheirEntities)
{
    engine.AddEntity(MakePoint(a->m_nLayerId, 1, 1));
    CMXCursorList added;
    // Relies on the first entity of a fresh data set having id 0.
    added.AddTail(engine.FindEntityById(0));
    undo.AddRecord(MX_UNDO_ADDED, &added, 0);

    EXPECT_EQ(MXDeleteSystemLayerWithEntities(engine, a, &undo), MX_RESULT_FAILURE);
    // The group is refused because it contains the active layer, even though B alone could go.
    EXPECT_EQ(MXDeleteUserLayerWithEntities(engine, roads, &undo), MX_RESULT_FAILURE);
    EXPECT_EQ(a->m_mxEntityList.GetCount(), 1);
    EXPECT_TRUE(undo.CanUndo()) << "a refused delete leaves the history alone";
}

TEST_F(LayerEditTest, DeletingALayerOrAGroupIsOneStepThatUndoPutsBackInItsPlace)
{
    // Records that point into the layers about to go: an addition and a modification.
    CMXPoint* added = MakePoint(b->m_nLayerId, 1, 1);
    engine.AddEntity(added);
    CMXCursorList list;
    list.AddTail(added);
    undo.AddRecord(MX_UNDO_ADDED, &list, 0);
    CMXPoint* old = MakePoint(c->m_nLayerId, 2, 2);
    engine.AddEntity(old);
    CMXPoint* replacement = MakePoint(c->m_nLayerId, 3, 3);
    // The replacement takes over the id of the old point, so a lookup by id finds whichever of the
    // two is current. The old point leaves the data set but lives on in the modify record.
    replacement->m_nId = old->m_nId;
    engine.ReplaceEntity(old, replacement);
    CMXCursorList before, after;
    before.AddTail(old);
    after.AddTail(replacement);
    undo.AddModifyRecord(&before, &after, 0);
    const std::vector<short> priority = Priority(engine);
    const std::vector<std::string> layers = {"roads/A", "roads/B", "rivers/C"};
    // Walks the live groups at each call and gives "group/layer" in list order, so a layer that
    // came back in the wrong place would show as well as a missing one.
    const auto names = [&] {
        std::vector<std::string> all;
        for (const CMXUserLayer* group : engine.m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                all.push_back(group->m_pszName + "/" + layer->m_pszName);
        return all;
    };
    ASSERT_EQ(names(), layers);
    // Cleared after the setup, so that the check further down sees only what the deletions did.
    engine.m_bModified = 0;

    ASSERT_EQ(MXDeleteSystemLayerWithEntities(engine, b, &undo), MX_RESULT_SUCCESS);
    ASSERT_EQ(MXDeleteUserLayerWithEntities(engine, rivers, &undo), MX_RESULT_SUCCESS);
    EXPECT_EQ(names(), std::vector<std::string>{"roads/A"});
    EXPECT_EQ(Priority(engine), std::vector<short>{a->m_nLayerId});
    // The point is gone from the data set, yet its id can still be read, because the history holds
    // the deleted layer with its entities.
    EXPECT_EQ(engine.FindEntityById(added->m_nId), nullptr);
    EXPECT_TRUE(engine.m_bModified);
    // Each deletion is one step, recorded as the deletion of the entities that went.
    ASSERT_EQ(undo.GetUndoList().size(), 4u);
    const CMXUndoRecord& groupStep = *undo.GetUndoList().back();
    EXPECT_EQ(groupStep.m_nKind, MX_UNDO_STRUCTURE);
    EXPECT_EQ(groupStep.m_nOperation, 54);
    // Only the replacement went with the group; the old point had already left layer C and belongs
    // to the modify record.
    EXPECT_EQ(std::vector<CMXEntity*>(groupStep.m_mxBeforeList.begin(), groupStep.m_mxBeforeList.end()),
              std::vector<CMXEntity*>{replacement});

    // Undo brings the same objects back where they were, in the drawing order too, and
    // the earlier records still undo what they recorded.
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(names(), layers);
    EXPECT_EQ(Priority(engine), priority);
    // The same object is back, so pointers to the layer held from before the deletion are good
    // again.
    EXPECT_EQ(engine.FindSystemLayerByName("B"), b);
    EXPECT_EQ(engine.FindEntityById(added->m_nId), added);
    EXPECT_EQ(engine.FindEntityById(replacement->m_nId), replacement);
    // This takes back the modification, which needs layer C in place again: the old point returns
    // under the shared id.
    undo.Undo();
    EXPECT_EQ(engine.FindEntityById(old->m_nId), old);
    // Redo runs forward through the modification, the deletion of B and the deletion of rivers.
    undo.Redo();
    undo.Redo();
    undo.Redo();
    EXPECT_EQ(names(), std::vector<std::string>{"roads/A"});
    // Under the sanitizers a layer freed twice or a record left pointing at a freed
    // entity shows here and when the history is cleared.
    undo.Undo();
    undo.Clear();
    EXPECT_EQ(names(), (std::vector<std::string>{"roads/A", "rivers/C"}));
    EXPECT_EQ(engine.FindSystemLayerByName("B"), nullptr);
}

// With a null history nothing holds the deleted layers, so b and rivers must not be used after
// their calls; the checks go by count and by name. The fixture's undo manager was not passed in
// and stays empty.
TEST_F(LayerEditTest, WithoutAHistoryADeletionIsForGood)
{
    engine.AddEntity(MakePoint(b->m_nLayerId, 1, 1));
    ASSERT_EQ(MXDeleteSystemLayerWithEntities(engine, b, nullptr), MX_RESULT_SUCCESS);
    ASSERT_EQ(MXDeleteUserLayerWithEntities(engine, rivers, nullptr), MX_RESULT_SUCCESS);
    EXPECT_EQ(engine.GetEntityCount(), 0);
    EXPECT_EQ(engine.FindUserLayerByName("rivers"), nullptr);
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(LayerEditTest, RelinkKeepsThePriorityPlaceSoTheLayerIsStillDrawn)
{
    engine.m_mxPriorityList.RemoveAll();
    // Puts B between the other two, so that dropping it from the list or moving it to the end
    // would both be noticed.
    for (const CMXSystemLayer* layer : {c, b, a})
        engine.m_mxPriorityList.AddTail(layer->m_nLayerId);
    auto* line = new CMXLine;
    line->m_nLayerId = b->m_nLayerId;
    // The line uses its own colour instead of that of the layer, which makes it recognizable among
    // the recorded primitives.
    line->SetByLayer(false);
    line->m_crLineColor = 0x123456;
    line->AddVertex(10, 10, 0);
    line->AddVertex(20, 20, 0);
    line->UpdateMBR();
    ASSERT_EQ(engine.AddEntity(line), MX_RESULT_SUCCESS);

    // The move changes the layer's group pointer, its group id and the list of the new group
    // together; the priority list stays as it was.
    ASSERT_EQ(MXRelinkSystemLayer(engine, b, rivers), MX_RESULT_SUCCESS);
    EXPECT_EQ(b->m_pUserLayer, rivers);
    EXPECT_EQ(b->m_nUserLayerId, rivers->m_nLayerId);
    EXPECT_EQ(rivers->m_mxSystemLayerList.GetCount(), 2);
    EXPECT_EQ(Priority(engine), (std::vector<short>{c->m_nLayerId, b->m_nLayerId, a->m_nLayerId}));

    MXSetWhiteBackground(true);
    CMXRecordingDC dc;
    CMXDraw draw;
    draw.m_pDC = &dc;
    draw.SetViewport(0, 0, 200, 200);
    // The line from (10,10) to (20,20) lies inside this window, so it has to appear if its layer
    // is still in the drawing order.
    draw.SetWorldWindow(CMXMBR(0, 0, 200, 200));
    draw.DrawDataSets({&engine}, &engine);
    int nDrawn = 0;
    // Each matching polyline adds 1. A layer lost from the priority list would give 0, one listed
    // twice could give 2.
    for (const auto& primitive : dc.m_primitives)
        nDrawn += primitive.kind == CMXRecordedPrimitive::Polyline && primitive.pen.crColor == 0x123456;
    EXPECT_EQ(nDrawn, 1);

    // Another data set's group is refused without a change.
    CMXVectorEngine other;
    CMXUserLayer* foreign = AddGroup(other, "foreign");
    // The group belongs to a different data set, so the layer must stay linked to rivers.
    EXPECT_EQ(MXRelinkSystemLayer(engine, b, foreign), MX_RESULT_FAILURE);
    EXPECT_EQ(b->m_pUserLayer, rivers);
}

TEST_F(LayerEditTest, ColorTableTakesLowBitsSkipsUnknownGroupsAndCountsRecords)
{
    const std::string path = (m_dir / "colors.tbl").string();
    // Red is the low byte of the colour. 256 keeps only its low eight bits and becomes 0, so ROADS
    // gets 0, 1, 2, which is 0x020100; 511 becomes 255. Names match in any case, and tabs and CRLF
    // separate fields like blanks and LF.
    WriteFile(path, "ROADS 256 1 2\nnowhere 9 9 9\nrivers\t10 20 30\r\nrivers 511 0 0\nbroken 1 2\nroads 5 5 5\n");
    // ROADS and the two lines for rivers count, the unknown group does not. The third number of
    // "broken" would have to come from the next line, where a name stands, so reading ends and
    // roads never gets 5 5 5.
    EXPECT_EQ(MXApplyColorTable(engine, path), 3) << "reading stops at the incomplete record";
    EXPECT_EQ(roads->m_crLineColor, 0x020100u);
    EXPECT_EQ(roads->m_crFillColor, 0x020100u);
    EXPECT_EQ(rivers->m_crLineColor, 0x0000FFu) << "the group named twice takes the last";
    // A file that cannot be opened gives -1, distinct from a table in which no record applied.
    EXPECT_EQ(MXApplyColorTable(engine, (m_dir / "missing.tbl").string()), -1);
}

TEST_F(LayerEditTest, IndexViewReachesTheSameNamedLayerOfEveryOtherDataSet)
{
    CMXMapFileSet fileSet;
    auto* active = new CMXVectorEngine;
    auto* reference = new CMXVectorEngine;
    auto* unrelated = new CMXVectorEngine;
    CMXSystemLayer* own = AddLayer(*active, *AddGroup(*active, "g"), "Road");
    // Differs from "Road" in case and sits in a group of another name: the match goes by layer
    // name alone and ignores case.
    CMXSystemLayer* same = AddLayer(*reference, *AddGroup(*reference, "h"), "rOAD");
    CMXSystemLayer* other = AddLayer(*unrelated, *AddGroup(*unrelated, "k"), "River");
    for (CMXVectorEngine* dataSet : {active, reference, unrelated})
        fileSet.Add(dataSet);
    fileSet.m_nActiveId = active->m_nDataSetId;

    MXSetIndexView(&fileSet, *own, 0);
    EXPECT_EQ(own->m_bIndexView, 0);
    EXPECT_EQ(same->m_bIndexView, 0);
    // The layer with another name keeps the value 1 it started with.
    EXPECT_EQ(other->m_bIndexView, 1);
    MXSetIndexView(&fileSet, *own, 1);
    EXPECT_EQ(same->m_bIndexView, 1);
}

TEST_F(LayerEditTest, PriorityTableSplitsAtLineEndRunsAndRefusesOtherFiles)
{
    struct Case
    {
        const char* name;
        const char* content;
        bool bTable;
        std::vector<std::string> lines;
    } cases[] = {
        {"lf", "Priority Table\nC\n  b  \n", true, {"C", "  b  "}},
        {"crlf and empty lines", "## Priority Table ##\r\n\r\nB\r\nA\r\n", true, {"B", "A"}},
        {"lone cr", "Priority Table\rA\rB", true, {"A", "B"}},
        {"header only", "Priority Table", true, {}},
        {"bad header", "Layer Table\nA\n", false, {}},
        {"empty", "", false, {}},
    };
    CMXScriptedPrompts prompts;
    for (const Case& c : cases) {
        // Drops the messages of the case before, so that the count below belongs to this file
        // alone.
        prompts.Clear();
        const std::string path = (m_dir / "p.tbl").string();
        WriteFile(path, c.content);
        auto lines = MXReadPriorityTable(path, "Warning!!");
        ASSERT_EQ(lines != nullptr, c.bTable) << c.name;
        if (lines) {
            EXPECT_EQ(*lines, c.lines) << c.name;
            EXPECT_TRUE(prompts.Shown().empty()) << c.name;
        } else {
            // A file with the wrong heading gives null and exactly one message, under the caption
            // passed by the caller.
            ASSERT_EQ(prompts.Shown().size(), 1u) << c.name;
            EXPECT_EQ(prompts.Shown()[0].text, "올바른 Table File이 아닙니다!.");
            EXPECT_EQ(prompts.Shown()[0].caption, "Warning!!");
        }
    }
    EXPECT_EQ(MXReadPriorityTable((m_dir / "none.tbl").string()), nullptr);

    // Applied: named layers first (padded, any case), the others after in group order.
    WriteFile((m_dir / "p.tbl").string(), "Priority Table\r\n  c \r\nnobody\r\n");
    // The reader leaves the blanks around "c" in place; they are ignored here, when names are
    // matched. "nobody" matches no layer and is passed over. The result can be used without a null
    // check because the file was just written with a valid heading.
    engine.ApplyPriorityNames(*MXReadPriorityTable((m_dir / "p.tbl").string()));
    EXPECT_EQ(Priority(engine), (std::vector<short>{c->m_nLayerId, a->m_nLayerId, b->m_nLayerId}));
}

} // namespace
