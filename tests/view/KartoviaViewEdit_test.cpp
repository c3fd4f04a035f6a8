// The entity edit tool as the operator drives it through the map view: the edit
// commands, picks and clicks, the XOR previews while the mouse moves, and the rotate
// dialog's kind switching the running tool.
#include "../Vector/EngineTestSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RotateOptions : IMXRotateOptions
{
    int GetRotateKind() override { return m_nKind; }
    bool IsFixedAngle() override { return false; }
    double GetAngle() override { return 0; }
    int m_nKind = MX_ROTATE_IN_PLACE;
};

class EditHost : public IMXViewHost
{
public:
    void ShowCommandPrompt(int nPrompt) override { m_prompts.push_back(nPrompt); }
    IMXRotateOptions* ShowRotate() override { return &m_rotate; }
    RotateOptions m_rotate;
    std::vector<int> m_prompts;
};

// A document of one data set (layer "l") with a horizontal line from (20, 50) to
// (80, 50), in a view of 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewEdit : public ::testing::Test
{
public:
    ViewEdit() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(false);
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = new CMXVectorEngine;
        m_pLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "g"), "l");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        auto* line = new CMXLine;
        line->m_nLayerId = m_pLayer->m_nLayerId;
        line->m_mxVertices.AddXYZ(20, 50, 3);
        line->m_mxVertices.AddXYZ(80, 50, 3);
        m_pDataSet->AddEntity(line);
        m_pLine = line;
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    ~ViewEdit() override { m_view.EndCurrentTool(); }

    QPoint Device(double x, double y) { return m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)); }
    void Click(double x, double y) { m_view.OnLButtonDown({}, Device(x, y), Qt::LeftButton); }
    void Move(double x, double y) { m_view.OnMouseMove(Device(x, y)); }
    CMXText* AddText(double x, double y)
    {
        auto* style = new CMXTextStyle;
        style->m_pszStyleName = "A";
        style->m_pszFontName = "굴림체";
        style->m_dWidth = style->m_dHeight = 6;
        m_pDataSet->AddTextStyle(style);
        auto* text = new CMXText;
        text->m_nLayerId = m_pLayer->m_nLayerId;
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->m_pszText = "도로";
        text->m_vtInsertion = CMXVertex(x, y, 0);
        m_pDataSet->AddEntity(text);
        return text;
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    EditHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXEntity* m_pLine = nullptr;
};

} // namespace

TEST_F(ViewEdit, EditCommandsAreBuiltAndEnabled)
{
    for (int id : {30102, 30103, 30105, 30107, 30108, 30109, 30110, 30111, 30112}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(MXIsCommandNotBuilt(id));
        bool bEnabled = false;
        bool bChecked = false;
        ASSERT_TRUE(m_view.OnUpdateCommand(id, bEnabled, bChecked));
        EXPECT_TRUE(bEnabled);
        EXPECT_FALSE(bChecked);
    }
}

TEST_F(ViewEdit, MoveByPickAndTargetKeepsIdAndUndoes)
{
    const int nId = m_pLine->m_nId;
    ASSERT_TRUE(m_view.OnCommand(30107));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_MOVE);
    EXPECT_EQ(m_host.m_prompts.back(), MX_PROMPT_PICK_SOURCE);
    Click(50, 50); // picks the line and takes the base point
    EXPECT_EQ(m_host.m_prompts.back(), MX_PROMPT_PICK_TARGET);
    Move(60, 60);
    Click(60, 70);
    CMXEntity* moved = m_pDataSet->FindEntityById(nId);
    ASSERT_NE(moved, m_pLine);
    const CMXVertex& start = static_cast<CMXLine*>(moved)->m_mxVertices.m_arrVertex[0];
    EXPECT_NEAR(start.x, 30, 1.5);
    EXPECT_NEAR(start.y, 70, 1.5);
    EXPECT_EQ(start.z, 3);
    EXPECT_EQ(m_doc.GetUndoManager().GetUndoList().back()->m_nOperation, MX_MODE_MOVE);
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    m_doc.GetUndoManager().Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), m_pLine);
}

TEST_F(ViewEdit, PreviewFollowsTheMouseWithoutRenderingTheMap)
{
    AddText(30, 20);
    m_view.OnDraw();
    ASSERT_TRUE(m_view.OnCommand(30102));
    // A rectangle takes the line and the text.
    m_doc.GetSelect().SetShape(&m_view.m_draw, 2);
    Click(10, 10);
    Click(90, 60);
    Click(50, 50); // base point
    m_view.OnDraw();
    const QImage before = m_view.ClientImage().copy();
    const int nRenders = m_view.RenderCount();
    for (int i = 0; i < 20; ++i)
        Move(50 + i, 80);
    m_view.OnDraw();
    EXPECT_EQ(m_view.RenderCount(), nRenders);
    // Far away, the preview leaves nothing behind where it was drawn before.
    Move(150, 5);
    m_view.OnDraw();
    const QImage after = m_view.ClientImage();
    // The line's previews ran along y = 80, the text's along y = 50.
    const QRect old(QPoint(Device(20, 95).x(), Device(20, 95).y()), QPoint(Device(110, 45).x(), Device(110, 45).y()));
    EXPECT_EQ(before.copy(old), after.copy(old));
}

TEST_F(ViewEdit, RotateKindFromTheDialogSwitchesTheRunningTool)
{
    m_host.m_rotate.m_nKind = MX_ROTATE_ABOUT_POINT;
    ASSERT_TRUE(m_view.OnCommand(30110));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_ROTATE_ABOUT);
    auto* edit = dynamic_cast<CMXEditEntity*>(m_view.Tool(MXToolSlot::Edit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->m_pRotateDlg, &m_host.m_rotate);
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_SET_ROTATE_KIND, 0, MX_ROTATE_IN_PLACE), 1);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_ROTATE);
    EXPECT_EQ(edit->m_nMode, MX_MODE_ROTATE);
    EXPECT_EQ(edit->m_pRotateDlg, &m_host.m_rotate);
    bool bEnabled = false;
    bool bChecked = false;
    m_view.OnUpdateCommand(30110, bEnabled, bChecked);
    EXPECT_TRUE(bChecked);
    m_view.HandleUserMessage(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
    EXPECT_EQ(m_view.Tool(MXToolSlot::Edit), nullptr);
}
