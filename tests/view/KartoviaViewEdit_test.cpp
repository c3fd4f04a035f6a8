// The entity edit tool as the operator drives it through the map view: the edit
// commands, picks and clicks, the XOR previews while the mouse moves, and the rotate
// dialog's kind switching the running tool.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Dialog/MXResizeDlg.h"
#include "Dialog/MXRotateDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct RotateOptions : IMXRotateOptions
{
    int GetRotateKind() override { return m_nKind; }
    bool IsFixedAngle() override { return false; }
    double GetAngle() override { return 0; }
    int m_nKind = MX_ROTATE_IN_PLACE;
};

// Factors as a dialog would give them if a 0 ever got through it.
struct ResizeOptions : IMXResizeOptions
{
    bool IsUseScale() override { return true; }
    double GetScaleX() override { return m_dScaleX; }
    double GetScaleY() override { return 1.0; }
    double m_dScaleX = 0.0;
};

// The rotate and resize options: the frame's own dialogs where a test makes them, else
// the stand-ins.
class EditHost : public IMXViewHost
{
public:
    void ShowCommandPrompt(int nPrompt) override { m_prompts.push_back(nPrompt); }
    IMXRotateOptions* ShowRotate() override
    {
        return m_pRotateDlg ? static_cast<IMXRotateOptions*>(m_pRotateDlg.get()) : &m_rotate;
    }
    IMXResizeOptions* ShowResize() override
    {
        return m_pResizeDlg ? static_cast<IMXResizeOptions*>(m_pResizeDlg.get()) : &m_resize;
    }
    RotateOptions m_rotate;
    ResizeOptions m_resize;
    std::unique_ptr<CMXRotateDlg> m_pRotateDlg;
    std::unique_ptr<CMXResizeDlg> m_pResizeDlg;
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

namespace {

const std::string kScaleRefusedInField = "Scale X와 Scale Y에는 0보다 큰 숫자를 입력하십시오. 배율 0은 객체를 납작하게 "
                                         "만들고, 음수 배율은 객체를 뒤집고 원의 반지름을 깨뜨립니다.";
const std::string kScaleRefusedAtClick =
    "크기 변경 배율은 0보다 커야 합니다. 배율 0은 객체를 납작하게 만들고, 음수 배율은 객체를 뒤집고 원의 반지름을 "
    "깨뜨립니다. 크기 변경 대화상자에서 0보다 큰 배율을 입력하여 주십시요.";
const std::string kScaleOne =
    "배율이 가로 세로 모두 1이어서 크기가 바뀌는 객체가 없습니다. 크기 변경 대화상자에서 배율을 입력하여 주십시요.";
const std::string kAngleRefusedInField =
    "회전각에는 0보다 크고 360보다 작은 숫자를 입력하십시오. 0°나 360°로는 객체가 돌지 않습니다.";
const std::string kNoTurnAngle = "회전각이 0°나 360°여서 돌아가는 객체가 없습니다. 객체 회전 대화상자에서 0보다 크고 "
                                 "360보다 작은 회전각을 입력하여 주십시요.";
const std::string kNothingTurned = "회전으로 바뀌는 객체가 없습니다. 기준 방향과 다른 방향을 클릭하여 주십시요.";

// A building (a 40 x 20 square from (30, 30)) next to the line, the map saved as it is.
class ViewEditRefusals : public ViewEdit
{
public:
    ViewEditRefusals()
    {
        auto* building = new CMXPolygon;
        building->m_nLayerId = m_pLayer->m_nLayerId;
        auto ring = std::make_unique<CMXVertexList>();
        for (auto [x, y] : {std::pair{30.0, 30.0}, {70.0, 30.0}, {70.0, 10.0}, {30.0, 10.0}, {30.0, 30.0}})
            ring->AddXYZ(x, y, 0);
        building->m_ringList.push_back(std::move(ring));
        m_pDataSet->AddEntity(building);
        m_pBuilding = building;
        m_pDataSet->m_bModified = 0;
        m_view.OnDraw();
    }
    // The building was picked at its edge and the tool was then clicked at the target:
    // the operator was told why, and the map is as it was, with nothing to undo or save.
    void ExpectRefused(const std::vector<std::string>& told)
    {
        EXPECT_EQ(m_prompts.ShownTexts(), told);
        EXPECT_EQ(m_pDataSet->FindEntityById(m_pBuilding->m_nId), m_pBuilding);
        EXPECT_EQ(m_pBuilding->m_mxMBR.GetWidth(), 40.0);
        EXPECT_TRUE(m_doc.GetUndoManager().GetUndoList().empty());
        EXPECT_FALSE(m_doc.IsModified());
    }

    CMXEntity* m_pBuilding = nullptr;
};

} // namespace

// Resize as the operator does it: "확대/축소 비율" on, a factor typed, the building picked,
// the target clicked. A 0 typed in Scale X is refused where it is typed (the field gives
// way to the factor the tool uses), and the click then changes nothing; a 0 that reached
// the tool some other way is refused at the click. The tool still waits for a target.
TEST_F(ViewEditRefusals, ZeroScaleIsRefusedAtThePrompt)
{
    m_host.m_pResizeDlg = std::make_unique<CMXResizeDlg>();
    CMXResizeDlg& dialog = *m_host.m_pResizeDlg;
    ASSERT_TRUE(m_view.OnCommand(30112));
    MXFindControl<QCheckBox>(&dialog, CMXResizeDlg::IDC_USE_SCALE)->click();
    auto* scaleX = MXFindControl<QLineEdit>(&dialog, CMXResizeDlg::IDC_SCALE_X);
    scaleX->setText("0");
    emit scaleX->editingFinished();
    EXPECT_EQ(scaleX->text(), "1");
    Click(30, 20); // picks the building at its left edge and takes the base point
    Click(60, 20);
    ExpectRefused({kScaleRefusedInField, kScaleOne});
    EXPECT_EQ(m_view.Tool(MXToolSlot::Edit)->GetStep(), 1);
    m_view.EndCurrentTool();

    m_prompts.Clear();
    m_host.m_pResizeDlg.reset();
    ASSERT_TRUE(m_view.OnCommand(30112));
    Click(30, 20);
    Click(60, 20);
    ExpectRefused({kScaleRefusedAtClick});
    EXPECT_EQ(m_view.Tool(MXToolSlot::Edit)->GetStep(), 1);
}

// Rotate in place with the fixed angle: 0 and 360 are refused where they are typed, and a
// click with no angle that turns changes nothing; without the fixed angle a target in the
// reference direction turns nothing either.
TEST_F(ViewEditRefusals, ZeroRotationIsRefusedAtThePrompt)
{
    for (const char* angle : {"0", "360"}) {
        SCOPED_TRACE(angle);
        m_prompts.Clear();
        m_host.m_pRotateDlg = std::make_unique<CMXRotateDlg>();
        CMXRotateDlg& dialog = *m_host.m_pRotateDlg;
        ASSERT_TRUE(m_view.OnCommand(30110));
        MXFindControl<QCheckBox>(&dialog, CMXRotateDlg::IDC_FIXED_ANGLE)->click();
        auto* field = MXFindControl<QLineEdit>(&dialog, CMXRotateDlg::IDC_ANGLE);
        EXPECT_EQ(field->text(), "") << "no angle is given until one is typed";
        field->setText(angle);
        emit field->editingFinished();
        EXPECT_EQ(field->text(), "");
        Click(30, 20);
        Click(60, 20);
        ExpectRefused({kAngleRefusedInField, "숫자를 입력하십시오.", kNoTurnAngle});
        EXPECT_EQ(m_view.Tool(MXToolSlot::Edit)->GetStep(), 1);
        m_view.EndCurrentTool();
    }

    m_prompts.Clear();
    m_host.m_pRotateDlg.reset();
    ASSERT_TRUE(m_view.OnCommand(30110));
    Click(30, 20); // the reference direction runs from the building's centre (50, 20) to the left
    Click(10, 20);
    ExpectRefused({kNothingTurned});
}
