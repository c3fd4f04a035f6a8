// The modify tool as the operator drives it through the map view: extend, trim (by
// point and by line string), break and explode with their picks, confirming clicks and
// right clicks.
#include "../Vector/EngineTestSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Edit/MXModifyEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the extend, trim, break and explode commands through a real view and document, and checks
// what they do to the lines of one layer. The host records the prompt numbers the view shows,
// while the fixture turns map coordinates into mouse presses. Tests that edit add their lines and
// draw before the first command; clicks then walk the tool through its steps, up to the one that
// confirms. Results are read back from the layer as text, and from the undo list.
class ModifyHost : public IMXViewHost
{
public:
    void ShowCommandPrompt(int nPrompt) override { m_prompts.push_back(nPrompt); }
    std::vector<int> m_prompts;
};

// Writes the vertices as rounded pairs, so the base line reads "60,10 60,90 120,90 120,10".
// Offsets under half a unit do not show. Null, or an entity that is not a line, gives "?", which
// matches no shape expected here.
std::string Shape(const CMXEntity* entity)
{
    std::string text;
    if (!entity || entity->GetType() != MX_ENTITY_LINE)
        return "?";
    const CMXVertexList& v = static_cast<const CMXLine*>(entity)->m_mxVertices;
    for (int i = 0; i < v.GetCount(); ++i)
        text += (i ? " " : "") + std::to_string(int(std::lround(v.m_arrVertex[i].x))) + "," +
                std::to_string(int(std::lround(v.m_arrVertex[i].y)));
    return text;
}

// A document of one data set (layer "l") with a base line crossing y = 50 at x = 60
// and x = 120, in a view of 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewModify : public ::testing::Test
{
public:
    ViewModify() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(false);
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = new CMXVectorEngine;
        m_nLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "g"), "l")->m_nLayerId;
        m_pDataSet->m_nActiveLayerId = m_nLayer;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        // With the view resized to the same 200 by 100, one map unit is one pixel, so a click one
        // unit beside a line is one pixel off it.
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_pBase = AddLine({{60, 10}, {60, 90}, {120, 90}, {120, 10}});
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    // The tool is ended here because the body of a destructor runs before the members go, so the
    // view and the document are both still whole.
    ~ViewModify() override { m_view.EndCurrentTool(); }

    CMXLine* AddLine(std::initializer_list<std::pair<double, double>> points)
    {
        auto* line = new CMXLine;
        line->m_nLayerId = m_nLayer;
        for (const auto& [x, y] : points)
            line->m_mxVertices.AddXYZ(x, y, 0);
        m_pDataSet->AddEntity(line);
        return line;
    }
    QPoint Device(double x, double y) { return m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)); }
    // Sends the press alone, with no release after it: the tools are stepped by presses.
    void Click(double x, double y) { m_view.OnLButtonDown({}, Device(x, y), Qt::LeftButton); }
    void RightClick(double x, double y) { m_view.OnRButtonDown({}, Device(x, y), Qt::RightButton); }
    // Gives null when the slot holds no modify tool, so it is to be dereferenced only once a
    // modify command has started.
    CMXModifyEntity* Tool() { return dynamic_cast<CMXModifyEntity*>(m_view.Tool(MXToolSlot::Modify)); }
    // Follows the order of the layer's entity list, on which the expected lists depend. The base
    // is left out by its pointer, not its shape, so the pieces it explodes into are listed.
    std::vector<std::string> Shapes()
    {
        std::vector<std::string> shapes;
        for (CMXEntity* e : m_pDataSet->FindSystemLayerById(m_nLayer)->m_mxEntityList)
            if (e != m_pBase)
                shapes.push_back(Shape(e));
        return shapes;
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    // The document and the host stand before the view, which is given pointers to both: they are
    // built before it and destroyed after it.
    CKartoviaDoc m_doc;
    ModifyHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    short m_nLayer = 0;
    CMXLine* m_pBase = nullptr;
};

} // namespace

TEST_F(ViewModify, ModifyCommandsAreBuiltAndStartPointPicking)
{
    struct Case
    {
        int id;
        short nMode;
        // False for explode: the prompt to pick a base must then not be the last one shown.
        bool bPrompt;
    };
    for (const Case& c : {Case{30501, MX_MODE_EXTEND, true}, Case{30502, MX_MODE_TRIM, true},
                          Case{30504, MX_MODE_BREAK, true}, Case{30505, MX_MODE_EXPLODE, false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_FALSE(MXIsCommandNotBuilt(c.id));
        // Starts from a shape other than 1, so that the check below proves the command itself sets
        // point picking.
        m_doc.GetSelect().SetShape(&m_view.m_draw, 3);
        // Otherwise the prompt left by the command before could still be the last one and satisfy
        // the check.
        m_host.m_prompts.clear();
        ASSERT_TRUE(m_view.OnCommand(c.id));
        EXPECT_EQ(m_view.m_nMode, c.nMode);
        ASSERT_NE(Tool(), nullptr);
        EXPECT_EQ(m_doc.GetSelect().m_nShape, 1);
        EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
        EXPECT_EQ(!m_host.m_prompts.empty() && m_host.m_prompts.back() == MX_PROMPT_MODIFY_PICK_BASE, c.bPrompt);
        bool bEnabled = false;
        bool bChecked = false;
        ASSERT_TRUE(m_view.OnUpdateCommand(c.id, bEnabled, bChecked));
        EXPECT_TRUE(bEnabled);
        EXPECT_TRUE(bChecked);
    }
}

TEST_F(ViewModify, TrimByPointPicksTheBaseThenTheSpanThenConfirms)
{
    CMXLine* line = AddLine({{20, 50}, {180, 50}});
    m_view.OnDraw();
    ASSERT_TRUE(m_view.OnCommand(30502));
    // The pick is on the left leg, 20 units below the crossing at y = 50, so it cannot be taken
    // for the line to be trimmed.
    Click(60, 30); // the base
    EXPECT_EQ(Tool()->m_nStep, 1);
    EXPECT_EQ(m_host.m_prompts.back(), MX_PROMPT_MODIFY_PICK_SOURCE);
    Click(90, 50); // the span between the base's crossings
    EXPECT_EQ(Tool()->m_nStep, 2);
    EXPECT_EQ(m_host.m_prompts.back(), MX_PROMPT_MODIFY_CONFIRM);
    // At step 2 the cut is only proposed; the layer must still hold the whole line.
    EXPECT_EQ(Shapes(), std::vector<std::string>{"20,50 180,50"});
    // The right click goes back to picking the line; nothing changes.
    RightClick(10, 10);
    EXPECT_EQ(Tool()->m_nStep, 1);
    EXPECT_EQ(Shapes(), std::vector<std::string>{"20,50 180,50"});
    Click(90, 50);
    Click(10, 10); // confirm anywhere
    // The pick at x = 90 lies between the crossings at 60 and 120, so that span goes and the two
    // outer pieces stay.
    EXPECT_EQ(Shapes(), (std::vector<std::string>{"20,50 60,50", "120,50 180,50"}));
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    EXPECT_EQ(Tool()->m_nStep, 0);
    m_doc.GetUndoManager().Undo();
    // Undo must bring back the very same object under its old id, not an equal copy.
    EXPECT_EQ(m_pDataSet->FindEntityById(line->m_nId), line);
}

TEST_F(ViewModify, TrimByLineStringCutsEveryLineTheFenceCrosses)
{
    AddLine({{20, 40}, {180, 40}});
    AddLine({{20, 60}, {180, 60}});
    m_view.OnDraw();
    ASSERT_TRUE(m_view.OnCommand(30502));
    Click(60, 30);
    ASSERT_EQ(Tool()->m_nStep, 1);
    // The operator switches to line-string picking and draws a fence across the span
    // beyond the base on both lines, finished with the right button.
    m_doc.GetSelect().SetShape(&m_view.m_draw, 3);
    // The fence runs along x = 150 from y = 30 to y = 70, and so crosses the lines at y = 40 and y
    // = 60 in one stroke.
    Click(150, 30);
    Click(150, 70);
    RightClick(150, 70);
    // The right click only finishes the fence; the tool takes up the selection with the next left
    // click.
    ASSERT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_DONE);
    Click(150, 70); // the tool cuts
    EXPECT_EQ(Tool()->m_nStep, 2);
    Click(10, 10); // and confirms
    // Only the span under the fence goes, from x = 120 to 180. The crossing at x = 60 leaves no
    // break in what remains.
    EXPECT_EQ(Shapes(), (std::vector<std::string>{"20,40 120,40", "20,60 120,60"}));
    // Two lines are cut, yet one Undo must be enough to take it all back.
    EXPECT_EQ(m_doc.GetUndoManager().GetUndoList().size(), 1u);
    EXPECT_EQ(m_doc.GetSelect().m_nShape, 1);
}

TEST_F(ViewModify, ExtendBreakAndExplodeThroughTheView)
{
    CMXLine* shortLine = AddLine({{20, 50}, {40, 50}});
    m_view.OnDraw();
    ASSERT_TRUE(m_view.OnCommand(30501));
    Click(60, 30);
    Click(30, 50);
    Click(10, 10);
    // The end at x = 40 is carried to the nearer leg at x = 60 and no further. Looking the line up
    // by its id also shows that extending keeps the id.
    EXPECT_EQ(Shape(m_pDataSet->FindEntityById(shortLine->m_nId)), "20,50 60,50");

    ASSERT_TRUE(m_view.OnCommand(30504));
    Click(40, 50); // the line
    // Both gap points are one unit off the line, at y = 51 and y = 49; the pieces must still end
    // on y = 50, at x = 30 and x = 50.
    Click(30, 51); // start of the gap
    Click(50, 49); // its end
    EXPECT_EQ(Shapes(), (std::vector<std::string>{"20,50 30,50", "50,50 60,50"}));

    ASSERT_TRUE(m_view.OnCommand(30505));
    Click(60, 30); // a plain pick of the base waits for a second click
    EXPECT_EQ(m_pDataSet->FindEntityById(m_pBase->m_nId), m_pBase);
    Click(10, 10);
    EXPECT_EQ(m_pDataSet->FindEntityById(m_pBase->m_nId), nullptr);
    // The two pieces of the broken line, plus one line for each of the three segments between the
    // base's four vertices.
    EXPECT_EQ(Shapes().size(), 2u + 3u);
    EXPECT_EQ(m_doc.GetUndoManager().GetUndoList().back()->m_nOperation, MX_MODE_EXPLODE);
}
