// The vertex, change and hole-polygon commands as the operator drives them through the map
// view: the commands are built, picks and clicks reach the tools, and the dialogs' apply
// messages change the map.
#include "../Vector/EngineTestSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXChangeOptions.h"
#include "Vector/Edit/MXEditVertex.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the vertex, change and hole-polygon tools the way an operator would, by sending command
// ids, mouse presses and dialog messages to a real view over an in-memory document. Commands go in
// through OnCommand, which starts a tool; clicks then pass through the document's selection to
// that tool, and a dialog's apply message makes the tool change the map. The host stands in for
// the frame: it supplies the options and records what the view reports back. Results are read from
// the data set, the selection state and the undo list, all owned by the fixture's document. A
// command has to run before any click or apply message means something to its tool.
struct InfoOptions : IMXChangeEntityInfoOptions
{
    // The width flag is the one returned, so the zeros from the other getters are placeholders and
    // 7 is the value the change test looks for.
    int GetChangeFlags() override { return MX_CHANGE_WIDTH; }
    int GetByLayerChoice() override { return MX_BYLAYER_SET; }
    short GetLayerNumber() override { return 0; }
    std::uint32_t GetColor() override { return 0; }
    int GetLineType() override { return 0; }
    int GetWidth() override { return 7; }
    void EnableApply(bool) override {}
};

// Hands out a pointer to its own m_info, so the host has to outlive any tool that holds the
// options.
class ChangeHost : public IMXViewHost
{
public:
    IMXChangeEntityInfoOptions* ShowChangeEntityInfo(CMXVectorEngine*) override { return &m_info; }
    void ShowHolePolygon() override { ++m_nHoleShown; }
    void SetLastPoint(const CMXVertex& point) override { m_lastPoints.push_back(point); }
    InfoOptions m_info;
    int m_nHoleShown = 0;
    // Keeps the points in the order reported, so a test can read the latest with back().
    std::vector<CMXVertex> m_lastPoints;
};

// Returns a closed ring of five vertices, the first repeated at the end. With x0 < x1 and y0 < y1
// it runs counter-clockwise from the lower left corner.
CMXVertexList Ring(double x0, double y0, double x1, double y1)
{
    CMXVertexList ring;
    for (const CMXVertex& v :
         {CMXVertex(x0, y0, 0), CMXVertex(x1, y0, 0), CMXVertex(x1, y1, 0), CMXVertex(x0, y1, 0), CMXVertex(x0, y0, 0)})
        ring.AddVertex(v);
    return ring;
}

// A document of one data set (layer "l") with a line from (20, 50) to (80, 50), in a
// view of 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewChange : public ::testing::Test
{
public:
    // The view is given the addresses of m_doc and m_host, which works because both are declared,
    // and so constructed, before m_view.
    ViewChange() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(false);
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = new CMXVectorEngine;
        m_pLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "g"), "l");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        // The id is read after Add, so the active id matches the one the data set carries once it
        // is in the set.
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        // The window has the same 200 by 100 extent as the widget size set below, so one world
        // unit is about one pixel and clicks can be written in map coordinates.
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        auto* line = new CMXLine;
        line->m_nLayerId = m_pLayer->m_nLayerId;
        // Both vertices have height 3 while clicks are made from points at height 0, so a test can
        // tell whether an edit kept the height.
        line->m_mxVertices.AddXYZ(20, 50, 3);
        line->m_mxVertices.AddXYZ(80, 50, 3);
        m_pDataSet->AddEntity(line);
        m_pLine = line;
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    // Runs before the members are destroyed, so the tool ends while the view, host and document
    // still exist.
    ~ViewChange() override { m_view.EndCurrentTool(); }

    // Rounds to whole pixels, so a point clicked this way comes back with a small error; tests
    // allow for it with a tolerance.
    QPoint Device(double x, double y) { return m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)); }
    void Click(double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        // A press alone is enough for these tools; no release is sent.
        m_view.OnLButtonDown(modifiers, Device(x, y), Qt::LeftButton);
    }
    CMXPolygon* AddSquare(double x0, double y0, double x1, double y1)
    {
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = m_pLayer->m_nLayerId;
        // The list owns its rings, so the ring is moved into a new heap object. One ring means a
        // plain polygon without a hole.
        polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(Ring(x0, y0, x1, y1)));
        m_pDataSet->AddEntity(polygon);
        return polygon;
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    ChangeHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXEntity* m_pLine = nullptr;
};

} // namespace

TEST_F(ViewChange, CommandsAreBuiltEnabledAndCheckedInTheirMode)
{
    // Pairs of command id and the mode number the view must report after it.
    const std::pair<int, short> commands[] = {{30510, 85}, {30511, 86}, {30509, 87}, {33151, 92},
                                              {30506, 88}, {30508, 89}, {30507, 90}, {30812, 98}};
    for (const auto& [id, nMode] : commands) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(MXIsCommandNotBuilt(id));
        // Each command starts while the previous one's tool is still running, so the loop also
        // covers switching directly from tool to tool.
        ASSERT_TRUE(m_view.OnCommand(id));
        EXPECT_EQ(m_view.m_nMode, nMode);
        EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
        // Both flags start false, so a true can only come from OnUpdateCommand.
        bool bEnabled = false;
        bool bChecked = false;
        ASSERT_TRUE(m_view.OnUpdateCommand(id, bEnabled, bChecked));
        EXPECT_TRUE(bEnabled);
        EXPECT_TRUE(bChecked);
    }
    // The direction arrows and the unfilled polygons go with their tools.
    m_view.OnCommand(33151);
    EXPECT_EQ(m_view.m_draw.m_nViewMode, MX_MODE_REVERSE_DIRECTION);
    m_view.OnCommand(30812);
    EXPECT_EQ(m_view.m_draw.m_nViewMode, MX_MODE_HOLE_POLYGON);
    // The hole tool restricts picking to edges, which is why the hole test below clicks on the
    // squares' edges. The restriction must be gone once the tool closes, or it would carry over to
    // later picks.
    EXPECT_EQ(m_doc.GetSelect().m_bEdgePickOnly, 1);
    // The message a tool dialog sends on closing; it resets the view's mode, the drawing mode and
    // the edge restriction together.
    m_view.HandleUserMessage(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
    EXPECT_EQ(m_view.m_draw.m_nViewMode, MX_MODE_NONE);
    EXPECT_EQ(m_doc.GetSelect().m_bEdgePickOnly, 0);
}

TEST_F(ViewChange, MoveVertexByPickAndTarget)
{
    // The edit puts a different object in the map under the same id, so the id is kept to find the
    // result.
    const int nId = m_pLine->m_nId;
    ASSERT_TRUE(m_view.OnCommand(30509));
    Click(79, 50); // picks the line near its end vertex
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKED);
    ASSERT_FALSE(m_host.m_lastPoints.empty());
    // The reported point is the vertex itself, height included, not the clicked (79, 50): one
    // click both picked the line and took its nearest end.
    EXPECT_EQ(m_host.m_lastPoints.back(), (CMXVertex{80, 50, 3}));
    // The mouse stops at (90, 70) but the click is at (90, 80), so the result shows that the
    // vertex goes to the click and not to the last preview position.
    m_view.OnMouseMove(Device(90, 70));
    Click(90, 80);
    auto* moved = static_cast<CMXLine*>(m_pDataSet->FindEntityById(nId));
    ASSERT_NE(moved, m_pLine);
    EXPECT_NEAR(moved->m_mxVertices.m_arrVertex[1].x, 90, 1.5);
    EXPECT_NEAR(moved->m_mxVertices.m_arrVertex[1].y, 80, 1.5);
    EXPECT_EQ(moved->m_mxVertices.m_arrVertex[1].z, 3);
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    m_doc.GetUndoManager().Undo();
    // The same pointer is back, so undo restores the original object instead of building a copy.
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), m_pLine);
}

TEST_F(ViewChange, ChangeEntityAppliesThroughTheDialogsMessage)
{
    ASSERT_TRUE(m_view.OnCommand(30506));
    // A plain click on the middle of the line selects it; nothing changes until the apply message
    // arrives.
    Click(50, 50);
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_APPLY_ENTITY_INFO, 0, 0), 1);
    // Looked up by id, so the check holds whether the line was changed in place or replaced.
    EXPECT_EQ(m_pDataSet->FindEntityById(m_pLine->m_nId)->m_nLineWidth, 7);
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    EXPECT_EQ(m_doc.GetUndoManager().GetUndoList().back()->m_nOperation, MX_MODE_CHANGE_ENTITY);
}

TEST_F(ViewChange, HolePolygonFromCtrlPickedEdgesAndMake)
{
    // The small square lies wholly inside the big one, with 30 units free to its left and right
    // and 30 above and below.
    CMXPolygon* big = AddSquare(100, 10, 190, 90);
    CMXPolygon* small = AddSquare(130, 40, 160, 60);
    ASSERT_TRUE(m_view.OnCommand(30812));
    EXPECT_EQ(m_host.m_nHoleShown, 1);
    // Ctrl keeps adding to the selection without handing it to the tool. At y = 70 the point is
    // clear of the small square, which spans 40 to 60.
    Click(100, 70, Qt::ControlModifier); // the big square's left edge
    Click(130, 50, Qt::ControlModifier); // the small square's left edge
    Click(5, 5);                         // reaches the tool with both picked
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_MAKE_HOLE_POLYGON, 0, 0), 1);
    // Both sources leave the map, yet their ids can still be read here because the removed objects
    // stay alive.
    EXPECT_EQ(m_pDataSet->FindEntityById(big->m_nId), nullptr);
    EXPECT_EQ(m_pDataSet->FindEntityById(small->m_nId), nullptr);
    const CMXUndoRecord& record = *m_doc.GetUndoManager().GetUndoList().back();
    // 0x62 is 98, the mode number the first test expects for command 30812, so the record is
    // tagged with the tool's mode.
    EXPECT_EQ(record.m_nOperation, 0x62);
    auto* made = static_cast<CMXPolygon*>(record.m_mxAfterList.GetAt(0));
    ASSERT_NE(made, nullptr);
    // One outer ring from the big square and one hole from the small one.
    EXPECT_EQ(made->GetRingCount(), 2);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Hole Polygon 생성을 완료하였습니다.");
}
