// Classification, filtering and the refinements as the operator starts them from the
// map view: the tools, their shapes and engines, and what each run leaves behind.
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "Database/MXDBEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "general/MXGenerRefine.h"
#include "general/MXGenerTableDialogs.h"
#include "view/KartoviaView.h"

#include <gtest/gtest.h>

namespace {

// Starts the refinement, filtering and classification commands from the view and checks the tool,
// the selection, the undo list and the files written. The table dialogs are replaced by scripted
// answers that a test sets before it sends a command. They are registered through a global setter,
// so the fixture installs them when it is built and takes them out when it ends. Each test works
// on one data set with two groups, of which "g" holds the active layer "l".
class ScriptedTables : public IMXGenerTableDialogs
{
public:
    // Accepts the table whatever the number passed in, even when no rows are set.
    bool AskRuleTable(short, std::vector<std::string>& rows) override
    {
        rows = m_rows;
        return true;
    }
    // An empty path stands for a save dialog that was cancelled, so a test must set m_path before
    // it expects a file.
    bool AskSavePath(const std::string&, const std::string&, std::string& path) override
    {
        path = m_path;
        return !path.empty();
    }
    short AskClassifySelectType() override { return m_nType; }
    std::vector<std::string> m_rows;
    std::string m_path;
    short m_nType = MX_CLASSIFY_CANCEL;
};

class ViewRefine : public CTempFolderTest
{
public:
    ViewRefine() : CTempFolderTest("kartovia_viewrefine_"), m_view(&m_doc)
    {
        MXSetWhiteBackground(true);
        MXAppSettings().m_bFrameworkConnected = false;
        // Only a pointer is handed over, so m_tables has to outlive its registration; the
        // destructor clears it.
        MXSetGenerTableDialogs(&m_tables);
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        m_pLayer = AddLayer(*m_pDataSet, *group, "l");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        CMXUserLayer* other = AddGroup(*m_pDataSet, "h");
        m_pOther = AddLayer(*m_pDataSet, *other, "k");
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    // The tool ends first, while the dialogs are still registered, and the pointer is cleared
    // before m_tables is destroyed with the other members.
    ~ViewRefine() override
    {
        m_view.EndCurrentTool();
        MXSetGenerTableDialogs(nullptr);
    }
    void Click(double x, double y)
    {
        m_view.OnLButtonDown({}, m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)), Qt::LeftButton);
    }
    CMXSelect& Select() { return m_doc.GetSelect(); }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    ScriptedTables m_tables;
    CKartoviaDoc m_doc;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXSystemLayer* m_pOther = nullptr;
};

} // namespace

TEST_F(ViewRefine, RefinementsStartWithTheirShapeAndTheEngineOrAWarning)
{
    // The document holds no database engine yet, so each tool must start without one. Only the
    // first command does so without a warning.
    const struct
    {
        int id;
        short nMode;
        int nShape;
        bool bWarns;
    } cases[] = {{33062, 166, 2, false},
                 {33063, 167, 2, true},
                 {33064, 168, 2, true},
                 {33065, 169, 2, true},
                 {33066, 170, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Drops the warning of the command before, since the texts are compared as a whole list.
        m_prompts.Clear();
        ASSERT_TRUE(m_view.OnCommand(c.id));
        EXPECT_EQ(m_view.m_nMode, c.nMode);
        auto* tool = dynamic_cast<CMXGenerRefineCommand*>(m_view.Tool(CKartoviaView::SlotOfMode(c.nMode)));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->m_pDBEngine, nullptr);
        EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKING);
        EXPECT_EQ(Select().m_nShape, c.nShape);
        EXPECT_EQ(m_prompts.ShownTexts(),
                  c.bWarns ? std::vector<std::string>{"First, Connect Database..."} : std::vector<std::string>{});
    }
    auto* engine = new CMXDBEngine;
    // The engine carries the id of the active data set, and the tool is expected to find it for
    // that map.
    engine->m_nDataSetId = m_pDataSet->m_nDataSetId;
    engine->m_strPath = "/maps/a.zra";
    m_doc.GetDBEngines().Add(engine);
    m_prompts.Clear();
    // This command warned in the loop above; with an engine in the document it must start silently
    // and hold both the engine and its path.
    ASSERT_TRUE(m_view.OnCommand(33064));
    auto* tool = dynamic_cast<CMXGenerRefineCommand*>(m_view.Tool(CKartoviaView::SlotOfMode(168)));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->m_pDBEngine, engine);
    EXPECT_EQ(tool->m_strDBPath, "/maps/a.zra");
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(ViewRefine, FilteringDeletesLayersAsOneUndoStepAndClearsTheSelection)
{
    // The point lies on layer "k" of group "h", so it must leave the map along with that group.
    CMXEntity* point = MakePoint(m_pOther->m_nLayerId, 50, 50);
    m_pDataSet->AddEntity(point);
    CMXCursorList added;
    added.AddTail(point);
    // The point was put straight into the data set, so its undo record is made by hand to give the
    // history an earlier step.
    m_doc.GetUndoManager().AddRecord(MX_UNDO_ADDED, &added, 0);
    Select().m_listSelected.AddTail(point);
    // Both groups are named in the same way, yet only "h" may go.
    m_tables.m_rows = {"h;U", "g;U"};
    ASSERT_TRUE(m_view.OnCommand(33073));
    EXPECT_EQ(m_pDataSet->FindUserLayerByName("h"), nullptr);
    EXPECT_NE(m_pDataSet->FindUserLayerByName("g"), nullptr); // holds the active layer
    // The selected point has left the map, so the selection must not go on listing it.
    EXPECT_EQ(Select().m_listSelected.GetCount(), 0);
    // The earlier edit stays in the history under the filtering's step; the view's Undo
    // brings the group back with its point.
    EXPECT_EQ(m_doc.GetUndoManager().GetUndoList().size(), 2u);
    ASSERT_TRUE(m_view.OnCommand(57643));
    EXPECT_NE(m_pDataSet->FindUserLayerByName("h"), nullptr);
    // One Undo restores the group and, in it, the same point object, not a copy.
    EXPECT_EQ(m_pDataSet->FindEntityById(point->m_nId), point);
}

TEST_F(ViewRefine, ClassificationByTableOrBySelectionWritesTheFile)
{
    m_pDataSet->AddEntity(MakePoint(m_pLayer->m_nLayerId, 50, 50));
    m_prompts.Push(MXPromptAnswer::Yes); // no attribute store: graphics only
    ASSERT_TRUE(m_view.OnCommand(33072));
    // The scripted choice is still its default, MX_CLASSIFY_CANCEL.
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE); // Cancel ends the command

    m_tables.m_nType = MX_CLASSIFY_BY_LAYER;
    m_tables.m_rows = {"l;S"};
    m_tables.m_path = (m_dir / "table.zrm").string();
    ASSERT_TRUE(m_view.OnCommand(33072));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "table.zrm"));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_CLASSIFICATION);
    // Classifying by layer needs no picking: the file is written within the command itself, and
    // the selection stays idle although the mode remains set.
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_IDLE);

    m_tables.m_nType = MX_CLASSIFY_BY_ENTITY;
    // A new file name, so that the file of the run before cannot satisfy the last check.
    m_tables.m_path = (m_dir / "picked.zrm").string();
    m_prompts.Push(MXPromptAnswer::Yes);
    ASSERT_TRUE(m_view.OnCommand(33072));
    EXPECT_EQ(Select().m_nShape, 2);
    // The two clicks complete the shape, from (40, 40) to (60, 60), around the point at (50, 50).
    Click(40, 40);
    Click(60, 60);
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_DONE);
    // A third click, well away from the point, lets the tool act on the finished selection. Unlike
    // the run by layer, this one ends the command.
    Click(150, 80);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "picked.zrm"));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
}
