// Filtering deletes the layers a table lists: kinds, refusals of the active layer and
// its group, the stop at a malformed row, and an edit history that never outlives the
// entities it points at.
#include "../Vector/EngineTestSupport.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/MXGenerFiltering.h"
#include "general/MXGenerTableDialogs.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Plays the table dialogs from its fields and notes what was asked, so a run needs no user at the
// screen.
class ScriptedTables : public IMXGenerTableDialogs
{
public:
    bool AskRuleTable(short nMode, std::vector<std::string>& rows) override
    {
        // The mode is noted before the Cancel check, so a test can read it even when the table is
        // refused.
        m_nAskedMode = nMode;
        if (!m_rows)
            return false;
        rows = *m_rows;
        return true;
    }
    bool AskSavePath(const std::string&, const std::string& filter, std::string& path) override
    {
        m_filters.push_back(filter);
        // Paths are handed out from the front, one per question. Once the queue is empty the
        // answer is Cancel, though the filter has been noted by then.
        if (m_paths.empty())
            return false;
        path = m_paths.front();
        m_paths.erase(m_paths.begin());
        return true;
    }
    short AskClassifySelectType() override { return MX_CLASSIFY_CANCEL; }

    // No value means Cancel; an empty vector means a confirmed table without rows. The run treats
    // the two differently, and the last test uses both.
    std::optional<std::vector<std::string>> m_rows;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_filters;
    short m_nAskedMode = 0;
};

// Three groups with four layers. "Active" in group "Work" is the active layer, so deleting that
// layer or its group must be refused, while "Roads" and "Water" may go.
class GenerFiltering : public ::testing::Test
{
protected:
    GenerFiltering()
    {
        m_pData = new CMXVectorEngine();
        m_sets.Add(m_pData);
        // The undo manager and the map file sets point at each other, so both links have to be set
        // before the first record is added or undone.
        m_sets.m_pUndoManager = &m_undo;
        m_undo.m_pMapFileSet = &m_sets;
        CMXUserLayer* roads = AddGroup(*m_pData, "Roads");
        m_nRoadA = AddLayer(*m_pData, *roads, "RoadA")->m_nLayerId;
        m_nRoadB = AddLayer(*m_pData, *roads, "RoadB")->m_nLayerId;
        CMXUserLayer* water = AddGroup(*m_pData, "Water");
        m_nRiver = AddLayer(*m_pData, *water, "River")->m_nLayerId;
        CMXUserLayer* work = AddGroup(*m_pData, "Work");
        m_nActive = AddLayer(*m_pData, *work, "Active")->m_nLayerId;
        m_pData->m_nActiveLayerId = m_nActive;
        // One point per layer, so Layers() starts with "(1)" behind each name.
        for (short nLayer : {m_nRoadA, m_nRoadB, m_nRiver, m_nActive})
            m_pData->AddEntity(MakePoint(nLayer, nLayer, 1.0));
        m_filtering.SetVectorEngine(m_pData);
        m_filtering.m_pUndoManager = &m_undo;
        m_filtering.m_pDialogs = &m_tables;
    }
    // The body runs before any member is destroyed, so the history is emptied while the sets its
    // records refer to still exist.
    ~GenerFiltering() override { m_undo.Clear(); }

    // The names of the system layers left, in order.
    std::vector<std::string> Layers() const
    {
        // The entity count follows the name, which tells an emptied layer, "RoadA(0)", from a
        // deleted one that is not listed.
        std::vector<std::string> names;
        for (const CMXUserLayer* group : m_pData->m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                names.push_back(layer->m_pszName + "(" + std::to_string(layer->m_mxEntityList.GetCount()) + ")");
        return names;
    }
    // An edit the history holds: the entity of the layer added by an earlier command.
    void RecordAdded(short nLayer)
    {
        CMXCursorList list;
        // Takes the first entity without a check, so the layer must exist and hold at least one.
        list.AddTail(*m_pData->FindSystemLayerById(nLayer)->m_mxEntityList.begin());
        m_undo.AddRecord(MX_UNDO_ADDED, &list, 0);
    }

    CMXMapFileSet m_sets;
    CMXUndoManager m_undo;
    CMXVectorEngine* m_pData = nullptr;
    short m_nRoadA = 0, m_nRoadB = 0, m_nRiver = 0, m_nActive = 0;
    ScriptedTables m_tables;
    CMXGenerFiltering m_filtering;
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;
};

TEST_F(GenerFiltering, DeletesListedGroupsAndLayersIgnoringCaseAsOneStepUndoBringsBack)
{
    RecordAdded(m_nRoadA);
    // A row is a name, a semicolon and a kind: U for a group, S for a layer, in either case. The
    // last two rows match nothing and are passed over, so four rows give a result of 2.
    m_tables.m_rows = std::vector<std::string>{"roads;u", "river;s", "Nowhere;U", "nolayer;S"};
    EXPECT_EQ(m_filtering.Run(), 2);
    EXPECT_EQ(m_tables.m_nAskedMode, 2);
    EXPECT_EQ(Layers(), (std::vector<std::string>{"Active(1)"}));
    // The earlier edit stays in the history under the run's one step.
    ASSERT_EQ(m_undo.GetUndoList().size(), 2u);
    m_undo.Undo();
    EXPECT_EQ(Layers(), (std::vector<std::string>{"RoadA(1)", "RoadB(1)", "River(1)", "Active(1)"}));
    // This step undoes the recorded edit, which takes the point out of RoadA. It can only work if
    // the first undo brought back the layer with the same entity in it.
    m_undo.Undo();
    EXPECT_EQ(Layers(), (std::vector<std::string>{"RoadA(0)", "RoadB(1)", "River(1)", "Active(1)"}));
    m_undo.Redo();
    m_undo.Redo();
    EXPECT_EQ(Layers(), (std::vector<std::string>{"Active(1)"}));
    EXPECT_TRUE(m_filtering.RefreshLayerControls());
    std::vector<std::string> lines;
    for (const auto& line : m_frame.m_arrCommand)
        lines.push_back(line.text);
    // The messages repeat the spelling of the row, "roads", not that of the group, "Roads".
    // Unmatched rows leave no line.
    EXPECT_EQ(lines, (std::vector<std::string>{"roads User Layer 삭제하였습니다. ", "river Layer 삭제하였습니다. ",
                                               "Layer 삭제를 완료하였습니다."}));
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(GenerFiltering, RefusesTheActiveLayerAndItsGroupAndGoesOn)
{
    RecordAdded(m_nActive);
    // The first row names the active layer, the second the group around it. Both refusals go to
    // the frame's error list, and the third row is still carried out, hence the result of 1.
    m_tables.m_rows = std::vector<std::string>{"Active;S", "Work;U", "RoadB;s"};
    EXPECT_EQ(m_filtering.Run(), 1);
    EXPECT_EQ(Layers(), (std::vector<std::string>{"RoadA(1)", "River(1)", "Active(1)"}));
    EXPECT_EQ(m_frame.Errors(),
              (std::vector<std::string>{"Active Layer는 지울 수 없습니다.",
                                        "Work User Layer는 Active Layer를 포함하고 있어 지울 수 없습니다."}));
    // The refusals left nothing to undo; RoadB's deletion is one step after the earlier edit.
    EXPECT_EQ(m_undo.GetUndoList().size(), 2u);
}

TEST_F(GenerFiltering, MalformedRowStopsTheRunKeepingEarlierDeletionsAndCancelDoesNothing)
{
    // One row lacks the semicolon, the other has nothing behind it. The first pass deletes RoadA;
    // in the second that row matches nothing and the bad row still stops the run. "Roads;U" is not
    // reached, so RoadB stays.
    for (const char* bad : {"Water", "Water;"}) {
        SCOPED_TRACE(bad);
        // Without this the second pass would also count the prompt of the first.
        m_prompts.Clear();
        m_tables.m_rows = std::vector<std::string>{"RoadA;S", bad, "Roads;U"};
        m_filtering.Run();
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_EQ(m_prompts.ShownTexts()[0],
                  std::string("'") + bad + "' 부분에 오류가 있어 더 이상 진행할 수 없습니다.");
    }
    EXPECT_EQ(Layers(), (std::vector<std::string>{"RoadB(1)", "River(1)", "Active(1)"}));
    for (const auto& line : m_frame.m_arrCommand)
        EXPECT_NE(line.text, "Layer 삭제를 완료하였습니다.");

    m_prompts.Clear();
    m_tables.m_rows = std::vector<std::string>{};
    EXPECT_EQ(m_filtering.Run(), 0);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"삭제할 Layer가 없습니다."}));

    RecordAdded(m_nRiver);
    // Unlike the empty table above, this is a refused dialog. The result is 0 as well, and the
    // layers and the history stay.
    m_tables.m_rows.reset(); // Cancel
    EXPECT_EQ(m_filtering.Run(), 0);
    EXPECT_TRUE(m_undo.CanUndo());
    EXPECT_EQ(Layers().size(), 3u);
}

} // namespace
