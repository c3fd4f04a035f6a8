// The generalisation commands as the operator drives them through the map view: the
// command starts the tool with its selection shape, the clicks pick and run it, and the
// view restarts picking after each run.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "general/MXGenerDialogs.h"
#include "general/ui/MXAmalgamationDlg.h"
#include "general/ui/MXPolygonToLineDlg.h"
#include "general/ui/MXRefineAcreDlg.h"
#include "view/KartoviaView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers Reduce with a tolerance of 2 and Separate with the default limit.
class AnsweringDialogs : public IMXGenerDialogs
{
public:
    bool AskSimplification(MXSimplificationParams&) override { return false; }
    bool AskSmoothing(MXSmoothingParams&) override { return false; }
    bool AskReduce(double& dTolerance) override
    {
        ++m_nAsked;
        if (m_fnWhileAsking)
            m_fnWhileAsking();
        dTolerance = 2.0;
        return true;
    }
    bool AskSeparate(double&) override
    {
        ++m_nAsked;
        return true;
    }
    bool AskAggregation(MXAggregationParams&) override { return false; }
    int m_nAsked = 0;
    // What the window does while the modal dialog runs its own event loop.
    std::function<void()> m_fnWhileAsking;
};

CMXPolygon* AddPolygon(CMXVectorEngine& dataSet, short nLayer, const std::vector<CMXVertex>& ring)
{
    auto* polygon = new CMXPolygon;
    auto list = std::make_unique<CMXVertexList>();
    for (const CMXVertex& v : ring)
        list->AddVertex(v);
    polygon->m_ringList.push_back(std::move(list));
    polygon->m_nLayerId = nLayer;
    static_cast<CMXEntity&>(*polygon).UpdateMBR();
    dataSet.AddEntity(polygon);
    return polygon;
}

std::vector<CMXVertex> Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// A document of one data set (group "g", layer "l") in a view of 200 x 100 pixels
// showing (0, 0)-(200, 100).
class ViewGeneral : public ::testing::Test
{
public:
    ViewGeneral() : m_view(&m_doc)
    {
        MXSetWhiteBackground(true);
        MXAppSettings().m_bFrameworkConnected = false;
        MXSetGenerDialogs(&m_dialogs);
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        m_pLayer = AddLayer(*m_pDataSet, *group, "l");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        // Renders once, so that map points convert to the pixels they are shown at.
        m_view.OnDraw();
    }
    ~ViewGeneral() override
    {
        m_view.EndCurrentTool();
        MXSetGenerDialogs(nullptr);
    }
    // A left click on the map point.
    void Click(double x, double y)
    {
        m_view.OnLButtonDown({}, m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)), Qt::LeftButton);
    }
    CMXSelect& Select() { return m_doc.GetSelect(); }
    const CMXUndoManager& Undo() { return m_doc.GetUndoManager(); }
    CMXPolygon* Polygon(int nId) const { return static_cast<CMXPolygon*>(m_pDataSet->FindEntityById(nId)); }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    AnsweringDialogs m_dialogs;
    CKartoviaDoc m_doc;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
};

} // namespace

TEST_F(ViewGeneral, CommandsStartTheirToolWithTheirSelectionShape)
{
    const struct
    {
        int id;
        short nMode;
        int nShape;
    } cases[] = {{33060, 164, 1}, {33061, 165, 2}, {33068, 172, 4}, {33070, 161, 2}, {33071, 162, 1}, {33106, 175, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Select().SetAllFiles(true);
        ASSERT_TRUE(m_view.OnCommand(c.id));
        EXPECT_EQ(m_view.m_nMode, c.nMode);
        EXPECT_NE(m_view.Tool(CKartoviaView::SlotOfMode(c.nMode)), nullptr);
        EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKING);
        EXPECT_EQ(Select().m_nShape, c.nShape);
        EXPECT_EQ(Select().m_bAllFiles, 0);
    }
    // Only the acre edit tool is checked while it runs.
    bool bEnabled = false;
    bool bChecked = false;
    EXPECT_FALSE(m_view.OnUpdateCommand(33060, bEnabled, bChecked));
    ASSERT_TRUE(m_view.OnUpdateCommand(33106, bEnabled, bChecked));
    EXPECT_TRUE(bEnabled);
    EXPECT_TRUE(bChecked);
    m_view.EndCurrentTool();
    EXPECT_EQ(m_view.Tool(CKartoviaView::SlotOfMode(175)), nullptr);
}

TEST_F(ViewGeneral, ReduceRunsOnTheClickThatPicksAndPickingGoesOn)
{
    // A 20 x 20 building with a notch of two units in its top wall.
    CMXPolygon* building = AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId,
                                      {{50, 20, 0}, {70, 20, 0}, {70, 40, 0}, {52, 40, 0}, {50, 40, 0}, {50, 20, 0}});
    ASSERT_TRUE(m_view.OnCommand(33060));
    // The dialog's event loop repaints the view, here after the window was resized.
    m_dialogs.m_fnWhileAsking = [this] {
        m_view.resize(240, 120);
        m_view.OnDraw();
    };
    // A click beside everything selects nothing and runs nothing.
    Click(150, 80);
    EXPECT_EQ(m_dialogs.m_nAsked, 0);
    Click(60, 20);
    EXPECT_EQ(m_dialogs.m_nAsked, 1);
    CMXPolygon* reduced = Polygon(building->m_nId);
    ASSERT_NE(reduced, building);
    EXPECT_EQ(reduced->GetRing(0)->GetCount(), 5);
    EXPECT_EQ(Undo().GetUndoList().size(), 1u);
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKING);
    EXPECT_EQ(m_view.m_nMode, 164);
}

TEST_F(ViewGeneral, SeparateRunsOnTheClickAfterTheRectangle)
{
    CMXPolygon* building = AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId, Box(50, 20, 60, 30));
    ASSERT_TRUE(m_view.OnCommand(33061));
    Click(40, 10);
    Click(80, 50);
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_DONE);
    EXPECT_EQ(m_dialogs.m_nAsked, 0);
    Click(150, 80);
    EXPECT_EQ(m_dialogs.m_nAsked, 1);
    CMXPolygon* square = Polygon(building->m_nId);
    ASSERT_NE(square, building);
    EXPECT_DOUBLE_EQ(square->GetRing(0)->m_arrVertex[0].x, 48.75);
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKING);
}

// The operator is told what the tool wants, what was selected, that a right click
// dropped the selection, and what the run changed.
TEST_F(ViewGeneral, TheToolSaysWhatItWantsWhatItSelectedAndWhatItChanged)
{
    const auto lines = [this] {
        std::vector<std::string> texts;
        for (const auto& line : m_services.m_arrCommand)
            texts.push_back(line.text);
        m_services.m_arrCommand.clear();
        return texts;
    };
    AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId, Box(50, 20, 60, 30));
    CMXPolygon* second = AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId, Box(120, 20, 130, 30));
    ASSERT_TRUE(m_view.OnCommand(33061));
    EXPECT_EQ(lines(), std::vector<std::string>{"독립건물로 바꿀 건물을 사각형으로 선택하여 주십시요."});
    Click(40, 10);
    Click(80, 50);
    EXPECT_EQ(lines(), std::vector<std::string>{"객체 1개를 선택하였습니다."});
    // The right button drops the selection, and says so.
    m_view.OnRButtonDown({}, m_view.m_draw.WorldToDevice(CMXVertex(150, 80, 0)), Qt::RightButton);
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKING);
    EXPECT_EQ(lines(), (std::vector<std::string>{"선택한 객체 1개의 선택을 취소하였습니다.",
                                                 "독립건물로 바꿀 건물을 사각형으로 선택하여 주십시요."}));
    EXPECT_EQ(m_dialogs.m_nAsked, 0);
    // Both buildings, then the confirming click: the result window counts the change.
    Click(40, 10);
    Click(140, 50);
    lines();
    Click(150, 80);
    EXPECT_EQ(m_dialogs.m_nAsked, 1);
    EXPECT_NE(Polygon(second->m_nId), second);
    EXPECT_EQ(lines(), std::vector<std::string>{"독립건물 - 객체 2개 변경하였습니다."});
    // A run that changes nothing (here its dialog is cancelled) says that too.
    ASSERT_TRUE(m_view.OnCommand(33070));
    Click(40, 10);
    Click(140, 50);
    lines();
    Click(150, 80);
    EXPECT_EQ(lines(), std::vector<std::string>{"단순화 - 바뀐 객체가 없습니다."});
}

TEST_F(ViewGeneral, AcreEditWaitsForTheConfirmingClick)
{
    CMXPolygon* a = AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId, Box(10, 10, 60, 60));
    CMXPolygon* b = AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId, Box(61, 10, 111, 60));
    ASSERT_TRUE(m_view.OnCommand(33106));
    Click(10, 30);
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKING);
    Click(111, 30);
    // The second parcel stays picked until the confirming click, which may fall anywhere.
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKED);
    EXPECT_FALSE(Undo().CanUndo());
    Click(180, 90);
    EXPECT_EQ(Undo().GetUndoList().size(), 1u);
    EXPECT_DOUBLE_EQ(Polygon(a->m_nId)->GetRing(0)->m_arrVertex[1].x, 60.5);
    EXPECT_DOUBLE_EQ(Polygon(b->m_nId)->GetRing(0)->m_arrVertex[0].x, 60.5);
    EXPECT_EQ(Select().m_nSelectState, MX_SELECT_PICKING);
}

// The dialogs that change whole layer groups: each command opens its dialog on the active
// data set, the operator runs it, and the view shows the result; polygon to line leaves
// its mode word behind.
TEST_F(ViewGeneral, LayerGroupDialogsRunFromTheirCommands)
{
    AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId, Box(10, 10, 20, 20));
    AddPolygon(*m_pDataSet, m_pLayer->m_nLayerId, Box(20, 10, 30, 20));
    CMXSystemLayer* farm = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "h"), "farm");
    AddPolygon(*m_pDataSet, farm->m_nLayerId, Box(10, 50, 20, 60));
    AddPolygon(*m_pDataSet, farm->m_nLayerId, Box(20, 50, 30, 60));
    m_view.OnDraw();
    const struct
    {
        int id;
        short nMode;
        std::function<void(QWidget*)> operate;
        int nEntitiesAfter;
    } cases[] = {
        {33126, 192,
         [](QWidget* dialog) {
             MXFindControl<QPushButton>(dialog, 1029)->click();
             MXFindControl<QPushButton>(dialog, 1031)->click();
             MXFindControl<QPushButton>(dialog, 1)->click();
         },
         5},
        {33128, 255,
         [](QWidget* dialog) {
             MXFindControl<QLineEdit>(dialog, 1470)->setText("g");
             MXFindControl<QLineEdit>(dialog, 1006)->setText("h");
             MXFindControl<QPushButton>(dialog, 1481)->click();
             MXFindControl<QPushButton>(dialog, 2)->click();
         },
         4},
        {33109, 255, [](QWidget* dialog) { MXFindControl<QPushButton>(dialog, 2)->click(); }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        bool bShown = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            bShown = dialog != nullptr;
            if (dialog)
                c.operate(dialog);
        });
        ASSERT_TRUE(m_view.OnCommand(c.id));
        EXPECT_TRUE(bShown);
        EXPECT_EQ(m_view.m_nMode, c.nMode);
        EXPECT_EQ(m_pDataSet->GetEntityCount(), c.nEntitiesAfter);
    }
    // Polygon to line and refine acre: one undo step each.
    EXPECT_EQ(Undo().GetUndoList().size(), 2u);
    m_view.OnDraw();
}
