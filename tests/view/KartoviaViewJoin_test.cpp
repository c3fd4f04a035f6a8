// The join as the operator drives it: the join command opens the join dialog, Ctrl
// picks collect lines in the map, 병합 joins them, and closing the dialog ends the tool.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Dialog/MXJoinDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "app/MXCommandsNotBuilt.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the join dialog as the main frame would.
class JoinHost : public IMXViewHost
{
public:
    // Builds a new dialog, points it at the data set and fills its layer list before wiring it to
    // the view. The dialog's messages go through m_pView, looked up when they are sent, so the
    // fixture has to set that pointer before the command runs.
    bool ShowJoinDialog(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager) override
    {
        m_dialog = std::make_unique<CMXJoinDlg>();
        m_dialog->SetTarget(pDataSet, pDBEngine, pUndoManager);
        m_dialog->FillTargetLayers(pDataSet->m_mxUserLayerList);
        m_dialog->m_fnSend = [this](int id, std::uintptr_t w, std::intptr_t l) {
            return m_pView->HandleUserMessage(id, w, l);
        };
        return true;
    }
    // The dialog itself acts as the tool for the join mode. Once it has been moved to m_ended this
    // gives null, so an ended dialog is no longer handed out.
    CMXTool* DialogTool(short nMode) override { return nMode == MX_MODE_JOIN ? m_dialog.get() : nullptr; }
    void ToolDialog(MXToolDialog dialog, MXDialogAction action) override
    {
        // The frame deletes it later: the dialog may be the one that asked.
        if (dialog == MXToolDialog::Join && action == MXDialogAction::Destroy && m_dialog)
            m_ended.push_back(std::move(m_dialog));
    }
    std::unique_ptr<CMXJoinDlg> m_dialog;
    // Dialogs that have ended stay alive here until the host is destroyed, so a dialog that asked
    // for its own end can still finish the call it is in.
    std::vector<std::unique_ptr<CMXJoinDlg>> m_ended;
    CKartoviaView* m_pView = nullptr;
};

// Layers "b" and "a" of group "g"; lines A (20,50)-(60,50) and B (60,50)-(100,50) on "a"
// and a 0.5 long line C, in a view of 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewJoin : public ::testing::Test
{
public:
    // The host is built before the view and gets its pointer to it here in the body. The tolerance
    // of 1.0 is chosen to lie above the length of line C.
    ViewJoin() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(false);
        MXAppSettings().Join_Tol = 1.0;
        m_host.m_pView = &m_view;
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        // Added before "a" on purpose, so that the dialog's list shows whether it is sorted by
        // name or by order of creation.
        AddLayer(*m_pDataSet, *group, "b");
        m_pLayer = AddLayer(*m_pDataSet, *group, "a");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        // A and B share the end point (60, 50), which makes them joinable; C lies apart from both.
        m_pA = Line(20, 50, 60, 50);
        m_pB = Line(60, 50, 100, 50);
        m_pC = Line(150, 20, 150.5, 20);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    ~ViewJoin() override
    {
        // The tool ends while the host still holds the dialog. The tolerance is a setting of the
        // whole program, so it is put back for tests that run later.
        m_view.EndCurrentTool();
        MXAppSettings().Join_Tol = 0.0;
    }

    // The layer id is set before the line is added, so it lands in layer "a". The returned pointer
    // lets a test check that undo brings back the same object.
    CMXLine* Line(double x1, double y1, double x2, double y2)
    {
        auto* line = new CMXLine;
        line->m_nLayerId = m_pLayer->m_nLayerId;
        line->m_mxVertices.AddXYZ(x1, y1, 0);
        line->m_mxVertices.AddXYZ(x2, y2, 0);
        m_pDataSet->AddEntity(line);
        return line;
    }
    // Converts with the view's own drawing transform, so tests can give clicks in map coordinates
    // and still hit the lines.
    QPoint Device(double x, double y) { return m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)); }
    void Click(double x, double y, bool bCtrl)
    {
        m_view.OnLButtonDown(bCtrl ? Qt::ControlModifier : Qt::NoModifier, Device(x, y), Qt::LeftButton);
    }
    // Finds a control of the open dialog by its number; the join command must have run first.
    template <class T> T* Control(int id) { return MXFindControl<T>(m_host.m_dialog.get(), id); }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    JoinHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXLine* m_pA = nullptr;
    CMXLine* m_pB = nullptr;
    CMXLine* m_pC = nullptr;
};

} // namespace

TEST_F(ViewJoin, JoinCommandOpensTheDialogOnLayerBase)
{
    EXPECT_FALSE(MXIsCommandNotBuilt(30503));
    bool bEnabled = false;
    bool bChecked = false;
    ASSERT_TRUE(m_view.OnUpdateCommand(30503, bEnabled, bChecked));
    EXPECT_TRUE(bEnabled);
    ASSERT_TRUE(m_view.OnCommand(30503));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_JOIN);
    ASSERT_TRUE(m_host.m_dialog);
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    EXPECT_EQ(m_host.m_dialog->windowTitle(), "객체 합치기");
    EXPECT_TRUE(Control<QRadioButton>(1123)->isChecked());
    // The layer list and check box 1122 belong to the choice of radio button 1072, so they stay
    // disabled until it is clicked below. Button 1198 waits for lines to be picked.
    EXPECT_FALSE(Control<QComboBox>(1137)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(1122)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(1198)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(1075)->isHidden());
    auto* combo = Control<QComboBox>(1137);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "a"); // sorted by name
    QTest::mouseClick(Control<QRadioButton>(1072), Qt::LeftButton);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(1122)->isEnabled());
}

TEST_F(ViewJoin, CtrlPicksCollectLinesAndMergeJoinsThemInOneUndoStep)
{
    ASSERT_TRUE(m_view.OnCommand(30503));
    // Clicks the middle of A, away from the end it shares with B, so the pick cannot mean the
    // other line.
    Click(40, 50, true);
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_DONE);
    // One pick with Ctrl only changes the selection; the dialog has not received it yet.
    EXPECT_FALSE(Control<QPushButton>(1198)->isEnabled());
    Click(80, 50, true);
    Click(80, 50, false); // the click without Ctrl hands the picks to the dialog
    ASSERT_TRUE(Control<QPushButton>(1198)->isEnabled());
    QTest::mouseClick(Control<QPushButton>(1198), Qt::LeftButton);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Join을 완료하였습니다!"});
    // Three lines minus A and B plus the joined one gives two.
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 2); // the joined line and C
    const CMXUndoRecord& record = *m_doc.GetUndoManager().GetUndoList().back();
    EXPECT_EQ(record.m_nOperation, MX_MODE_JOIN);
    // After the merge the dialog is ready for the next pick, with an empty selection and its
    // button disabled.
    EXPECT_EQ(m_doc.GetSelect().m_nSelectState, MX_SELECT_PICKING);
    EXPECT_FALSE(Control<QPushButton>(1198)->isEnabled());
    // A single undo must remove the joined line and restore both parts, with A found under its old
    // id as the same object.
    m_doc.GetUndoManager().Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(m_pA->m_nId), m_pA);
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 3);
}

TEST_F(ViewJoin, LinesShorterThanTheToleranceAreNotCollectedAndRightClickDrops)
{
    ASSERT_TRUE(m_view.OnCommand(30503));
    CMXJoinDlg& dialog = *m_host.m_dialog;
    CMXCursorList picked;
    picked.AddTail(m_pA);
    picked.AddTail(m_pC);
    // Called directly, without clicks in the view, to control exactly which lines arrive. C is 0.5
    // long, below the tolerance of 1.0, so only A is collected, and one line is not enough to
    // join.
    dialog.OnMapClick(picked);
    EXPECT_FALSE(Control<QPushButton>(1198)->isEnabled());
    // The list now holds A, C and B. A arrives for the second time and must not be collected
    // twice, so the count is 2.
    picked.AddTail(m_pB);
    dialog.OnMapClick(picked);
    EXPECT_TRUE(Control<QPushButton>(1198)->isEnabled());
    EXPECT_EQ(dialog.m_join.m_listLineA.GetCount(), 2); // A once, B
    // The right click drops the whole collection, not just the last pick.
    dialog.OnMapRButtonDown(MX_SELECT_DONE);
    EXPECT_FALSE(Control<QPushButton>(1198)->isEnabled());
    EXPECT_EQ(dialog.m_join.m_listLineA.GetCount(), 0);
}

TEST_F(ViewJoin, AttributeBaseWithoutStoreRestartsAndClosingEndsTheTool)
{
    ASSERT_TRUE(m_view.OnCommand(30503));
    CMXJoinDlg& dialog = *m_host.m_dialog;
    CMXCursorList picked;
    picked.AddTail(m_pA);
    picked.AddTail(m_pB);
    dialog.OnMapClick(picked);
    // This choice joins on attributes, but the fixture connects no store. The merge button is
    // enabled all the same, and the refusal comes only when it is pressed.
    QTest::mouseClick(Control<QRadioButton>(1074), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(1198), Qt::LeftButton);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"DataBase가 연결되어있지 않습니다!"});
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 3);
    // The refusal also drops the collected lines, so the operator starts again from an empty
    // selection.
    EXPECT_FALSE(Control<QPushButton>(1198)->isEnabled());
    // Closing makes the view end the tool, and the host moves the dialog to m_ended during this
    // very call. That is why m_dialog is empty afterwards while the object itself still exists.
    m_host.m_dialog->reject();
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
    EXPECT_FALSE(m_host.m_dialog);
}
