// The cut/fill and contour interpolation commands as the operator drives them through
// the map view: the commands start their tools in their modes, clicks and right clicks
// reach the tools, the cut/fill dialog's radio switches the running tool, picked
// contours are interpolated, and Undo takes each run back.
#include "../Vector/EngineTestSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "app/MXFrameLayout.h"
#include "general/MXCutFillTool.h"
#include "general/MXInterpolateContourTool.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the cut/fill and contour interpolation tools through the view, from the command to the
// entities they add and back through undo. A command starts a tool, with the host supplying the
// dialog's choices; left clicks then give points or pick contours, and for cut and fill a right
// click finishes a line. Each completed run leaves one undo record, and the tests read the new
// entities from that record's after list. The dialog can also switch a running tool between fill
// and cut by message, without losing what was already drawn. The fixture's document holds the
// shared map, selection and undo list.
struct CutFillChoice : IMXCutFillOptions
{
    int GetKind() override { return m_nKind; }
    // Writable so a test can set the choice before it sends the command: 0 gives fill and 1 gives
    // cut.
    int m_nKind = 0;
};

// Four lines at an interval of 5 fit exactly between the fixture's contours: 125 - 100 = 25, which
// is five steps and so four lines in between.
struct ContourChoice : IMXContourAutoOptions
{
    int GetCount() override { return 4; }
    double GetInterval() override { return 5.0; }
};

// Returns pointers to its own option members and counts the requests, so a test can tell which
// commands open a dialog.
class ToolDialogHost : public IMXViewHost
{
public:
    IMXCutFillOptions* ShowCutFill() override
    {
        ++m_nCutFillShown;
        return &m_cutFill;
    }
    IMXContourAutoOptions* ShowContourAuto() override
    {
        ++m_nContourShown;
        return &m_contour;
    }
    CutFillChoice m_cutFill;
    ContourChoice m_contour;
    int m_nCutFillShown = 0;
    int m_nContourShown = 0;
};

// A document of one data set (layer "l") with contours at 100 (y = 10) and 125 (y = 60),
// in a view of 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewCutFill : public ::testing::Test
{
public:
    // m_view takes the addresses of m_doc and m_host, so those two must stay declared before it.
    ViewCutFill() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(true);
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = new CMXVectorEngine;
        // The layer must exist before AddContour is called, because each contour takes its layer
        // id from m_pLayer.
        m_pLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "g"), "l");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        // Matches the widget size below, giving about one pixel per world unit.
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        // The contours are 50 apart in y and 25 apart in height, so evenly spaced results are easy
        // to work out by hand.
        m_p100 = AddContour(10, 100);
        m_p125 = AddContour(60, 125);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    // Ends the tool while the host and document it works with are still alive, since members are
    // destroyed after this body.
    ~ViewCutFill() override { m_view.EndCurrentTool(); }

    // Adds a horizontal line from x = 150 to x = 190, which leaves the left part of the map empty
    // for clicks that must not hit a contour.
    CMXLine* AddContour(double y, double z)
    {
        auto* line = new CMXLine;
        line->m_nLayerId = m_pLayer->m_nLayerId;
        line->m_mxVertices.AddXYZ(150, y, z);
        line->m_mxVertices.AddXYZ(190, y, z);
        line->UpdateMBR();
        m_pDataSet->AddEntity(line);
        return line;
    }
    QPoint Device(double x, double y) { return m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)); }
    void Click(double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        m_view.OnLButtonDown(modifiers, Device(x, y), Qt::LeftButton);
    }
    void RightClick(double x, double y) { m_view.OnRButtonDown({}, Device(x, y), Qt::RightButton); }
    const CMXUndoManager& Undo() { return m_doc.GetUndoManager(); }
    // Copies the entity pointers of the newest undo record in the order the tool added them. The
    // undo list must not be empty, since back() is taken unchecked; callers assert its size first.
    std::vector<CMXEntity*> Made()
    {
        const CMXCursorList& list = Undo().GetUndoList().back()->m_mxAfterList;
        return std::vector<CMXEntity*>(list.begin(), list.end());
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    ToolDialogHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXLine* m_p100 = nullptr;
    CMXLine* m_p125 = nullptr;
};

} // namespace

TEST_F(ViewCutFill, CommandsAreBuiltOfferedAndCheckedInTheirModes)
{
    // Command 33131 appears twice because its mode depends on the dialog's kind. The cut/fill
    // modes leave selection idle, as their clicks are points, while interpolation starts by
    // picking contours.
    const struct
    {
        int id;
        int nKind;
        short nMode;
        int nSelectState;
    } cases[] = {
        {33130, 0, MX_MODE_CUTFILL_LINE, MX_SELECT_IDLE},
        {33131, 0, MX_MODE_CUTFILL_FILL, MX_SELECT_IDLE},
        {33131, 1, MX_MODE_CUTFILL_CUT, MX_SELECT_IDLE},
        {33167, 0, MX_MODE_CONTOUR_INTERPOLATION, MX_SELECT_PICKING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        EXPECT_FALSE(MXIsCommandNotBuilt(c.id));
        EXPECT_NE(MXCommandMenuText(c.id), nullptr);
        // Set before the command runs, because the kind decides the mode in which the tool starts.
        m_host.m_cutFill.m_nKind = c.nKind;
        ASSERT_TRUE(m_view.OnCommand(c.id));
        EXPECT_EQ(m_view.m_nMode, c.nMode);
        // The mode is mapped to its slot, so this confirms that a tool object exists there and not
        // just that the mode number changed.
        EXPECT_NE(m_view.Tool(CKartoviaView::SlotOfMode(c.nMode)), nullptr);
        EXPECT_EQ(m_doc.GetSelect().m_nSelectState, c.nSelectState);
        bool bEnabled = false;
        bool bChecked = false;
        ASSERT_TRUE(m_view.OnUpdateCommand(c.id, bEnabled, bChecked));
        EXPECT_TRUE(bEnabled);
        EXPECT_TRUE(bChecked);
    }
    EXPECT_STREQ(MXCommandMenuText(33167), "Interpolation Contour");
    // The two 33131 cases account for both; 33130 opens no cut/fill dialog.
    EXPECT_EQ(m_host.m_nCutFillShown, 2);
    EXPECT_EQ(m_host.m_nContourShown, 1);
    // Closing the dialog ends the tool and frees it.
    m_view.HandleUserMessage(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
    EXPECT_EQ(m_view.Tool(MXToolSlot::ContourInterpolation), nullptr);
}

TEST_F(ViewCutFill, HatchStripIsDrawnIntoTheMapAndUndoneAsOne)
{
    ASSERT_TRUE(m_view.OnCommand(33130));
    Click(20, 20);
    Click(60, 20);
    // Counted before the click that completes the strip, so the rendering caused by the new
    // entities shows as an increase.
    const int nRenders = m_view.RenderCount();
    Click(40, 25.5);
    ASSERT_EQ(Undo().GetUndoList().size(), 1u);
    const std::vector<CMXEntity*> made = Made();
    // The outline and hatch lines at 2 and 4 from the base side.
    ASSERT_EQ(made.size(), 3u);
    // Read from the outline instead of assumed to be 20, because the click was rounded to a pixel.
    // Measured from the real base, the offsets can be compared exactly.
    const double base = static_cast<CMXLine*>(made[0])->m_mxVertices.m_arrVertex[0].y;
    EXPECT_DOUBLE_EQ(static_cast<CMXLine*>(made[1])->m_mxVertices.m_arrVertex[0].y, base + 2);
    EXPECT_DOUBLE_EQ(static_cast<CMXLine*>(made[2])->m_mxVertices.m_arrVertex[0].y, base + 4);
    m_view.OnDraw();
    EXPECT_GT(m_view.RenderCount(), nRenders);
    // The tool waits for the next strip.
    EXPECT_EQ(m_view.m_nMode, MX_MODE_CUTFILL_LINE);

    const int nId = made[0]->m_nId;
    // Runs undo as a view command, as the menu would. The undo list held a single record for
    // outline and hatching, so one call takes the strip back.
    m_view.OnCommand(57643);
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), nullptr);
}

TEST_F(ViewCutFill, DialogSwitchToCutKeepsTheFirstLineOfTheRunningTool)
{
    ASSERT_TRUE(m_view.OnCommand(33131));
    ASSERT_EQ(m_view.m_nMode, MX_MODE_CUTFILL_FILL);
    // Kept to show later that the switch reuses this tool object; a new one would have lost the
    // first line.
    CMXTool* tool = m_view.Tool(MXToolSlot::CutFill);
    Click(80, 50);
    Click(40, 50);
    m_view.OnMouseMove(Device(30, 45));
    // The right click finishes the first line, which moves the tool to step 1, where it waits for
    // the second.
    RightClick(30, 45);
    EXPECT_EQ(tool->GetStep(), 1);
    // The last argument is the kind, 1 for cut as in the table of the first test.
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_START_CUT_FILL, 0, 1), 1);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_CUTFILL_CUT);
    EXPECT_EQ(m_view.Tool(MXToolSlot::CutFill), tool);
    // The second line lies 10 below the first and runs left to right, opposite to the first; the
    // right click then finishes it and creates the triangles.
    Click(40, 40);
    Click(80, 40);
    RightClick(80, 40);
    ASSERT_EQ(Undo().GetUndoList().size(), 1u);
    const std::vector<CMXEntity*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    // The types are checked before the cast to a polygon below, which does no check of its own.
    for (CMXEntity* entity : made)
        ASSERT_EQ(entity->GetType(), MX_ENTITY_POLYGON);
    // The apex of a cut triangle lies on the first line.
    const CMXVertexList& ring = *static_cast<CMXPolygon*>(made[0])->GetRing(0);
    // A y of 50 is the first line's height, not the second's 40, so the line drawn in fill mode
    // was still used after the switch. The tolerance of 1 covers pixel rounding.
    EXPECT_NEAR(ring.m_arrVertex[0].x, 50.0, 1.0);
    EXPECT_NEAR(ring.m_arrVertex[0].y, 50.0, 1.0);
}

TEST_F(ViewCutFill, PickedContoursAreInterpolatedInTheOrderPicked)
{
    ASSERT_TRUE(m_view.OnCommand(33167));
    // A single pick runs the tool at once, with too little to work on.
    Click(170, 60);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    // Drops the contour picked above; otherwise it would still be part of the selection in the
    // second attempt.
    m_doc.GetSelect().Restart();
    // The 125 contour first: the new lines go down from it.
    Click(170, 60, Qt::ControlModifier);
    Click(170, 10, Qt::ControlModifier);
    // A plain click on empty map hands the two picked contours to the tool.
    Click(100, 90);
    ASSERT_EQ(Undo().GetUndoList().size(), 1u);
    const std::vector<CMXEntity*> made = Made();
    ASSERT_EQ(made.size(), 4u);
    // Height falls by 5 per line from the first pick: 125 - 5 = 120 down to 125 - 20 = 105.
    // Picking the 100 contour first would reverse the order.
    const double heights[] = {120, 115, 110, 105};
    for (int k = 0; k < 4; ++k) {
        const CMXVertexList& v = static_cast<CMXLine*>(made[k])->m_mxVertices;
        EXPECT_DOUBLE_EQ(v.m_arrVertex[0].z, heights[k]) << k;
        // The gap of 50 is split into five steps of 10, so the lines lie at y = 50, 40, 30 and 20.
        // The tolerance can be tiny because positions come from the contours' own vertices, not
        // from clicked pixels.
        EXPECT_NEAR(v.m_arrVertex[0].y, 60 - 10.0 * (k + 1), 1e-9) << k;
    }
    // Picking starts again for the next pair.
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    // The used contours must be deselected, or the next pair would be added to them.
    EXPECT_EQ(m_doc.GetSelect().m_listSelected.GetCount(), 0);
    m_view.OnCommand(57643);
    EXPECT_EQ(m_pDataSet->FindEntityById(made[0]->m_nId), nullptr);
}
