/*
 * Builds real CMainFrame windows and checks them through the frame's own accessors and through Qt
 * lookups, where panes, bars and status fields are found by a decimal id used as object name. Each
 * test declares its CTestProfile ahead of any frame, so the profile is destroyed after the frames
 * that use it. Commands go in through OnCommand, the services interface or HandleUserMessage, and
 * the result is read back from docks, actions, menu titles and the command window text. Pane
 * factories, dialog factories and skin styles are static members of CMainFrame, so a test that
 * changes them has to put them back for the tests that follow in the process.
 */
#include "app/MainFrame.h"

#include "CommandWindowLines.h"
#include "Control/EstProgressCtrl.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "UiTestSupport.h"
#include "app/ChildFrame.h"
#include "app/MXFrameLayout.h"
#include "app/MXPanePlaceholder.h"
#include "app/XTPActiveLayerToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Titles come in menu bar order with their ampersands kept, so an expected list must spell the
// mnemonics too, as in "파일(&F)".
QStringList MenuTitles(const CMainFrame& frame)
{
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        titles << action->text();
    return titles;
}

QString CommandWindowText(CMainFrame& frame)
{
    return PrintedCommandLines(frame);
}

TEST(MainFrame, PanesCarryTheirIdsTitlesAndStartingState)
{
    CTestProfile profile;
    CMainFrame frame;
    frame.show();
    const struct
    {
        int id;
        const char* title;
        Qt::DockWidgetArea area;
        bool shown;
    } panes[] = {{MX_PANE_INDEX, "작게보기", Qt::LeftDockWidgetArea, false},
                 {MX_PANE_LAYER, "레이어", Qt::LeftDockWidgetArea, true},
                 {MX_PANE_ENTITY_INFO, "객체정보", Qt::RightDockWidgetArea, false},
                 {MX_PANE_COMMAND, "결과창", Qt::BottomDockWidgetArea, true}};
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.id);
        // Looked up by object name and then compared with Pane(), so the number in the name and
        // the frame's own table must agree. The assertion on the next line stops the test before a
        // null dock is used.
        QDockWidget* dock = frame.findChild<QDockWidget*>(QString::number(pane.id));
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock, frame.Pane(pane.id));
        EXPECT_EQ(dock->windowTitle(), QString::fromUtf8(pane.title));
        EXPECT_EQ(frame.dockWidgetArea(dock), pane.area);
        EXPECT_EQ(frame.IsPaneShown(pane.id), pane.shown);
        // A pane gets its window at its first showing only.
        EXPECT_EQ(frame.PaneWindow(pane.id) != nullptr, pane.shown);
    }
    EXPECT_EQ(frame.windowTitle(), "Kartovia 1.0 (공개버전)");
}

TEST(MainFrame, TenToolBarsInThreeRowsWithTheirButtons)
{
    CTestProfile profile;
    CMainFrame frame;
    // The ids, the titles and MXFrameToolBars() are all read with the same index, so a new bar has
    // to go in at the same place in each.
    const std::vector<int> barIds = {MX_BAR_FILE,         MX_BAR_EDIT,     MX_BAR_VIEW,    MX_BAR_DRAW,
                                     MX_BAR_MODIFY,       MX_BAR_DATABASE, MX_BAR_SETTING, MX_BAR_UTILITY,
                                     MX_BAR_ACTIVE_LAYER, MX_BAR_IMAGE};
    const char* const titles[] = {"File",     "Edit",    "View",    "Draw",         "Modify",
                                  "Database", "Setting", "Utility", "Active Layer", "Image"};
    // An assertion, not an expectation, because the loop indexes MXFrameToolBars() up to this
    // size.
    ASSERT_EQ(MXFrameToolBars().size(), barIds.size());
    for (std::size_t i = 0; i < barIds.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        QToolBar* bar = frame.findChild<QToolBar*>(QString::number(barIds[i]));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->windowTitle(), titles[i]);
        EXPECT_EQ(frame.toolBarArea(bar), Qt::TopToolBarArea);
        // Rows begin with File, Draw and Setting.
        const bool bRowStart = barIds[i] == MX_BAR_DRAW || barIds[i] == MX_BAR_SETTING;
        // toolBarBreak tells whether a break stands before the bar. File opens the top row and
        // needs none, so the two breaks before Draw and Setting give three rows.
        EXPECT_EQ(frame.toolBarBreak(bar), bRowStart);

        // The buttons in order, 0 for a separator; the active-layer bar holds controls.
        std::vector<int> buttons;
        // widgetForAction also returns the tool button of an ordinary action, so the bar's id
        // decides whether the number is read from the widget or from the action.
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                buttons.push_back(0);
            else if (QWidget* control = bar->widgetForAction(action); control && barIds[i] == MX_BAR_ACTIVE_LAYER)
                buttons.push_back(control->objectName().toInt());
            else
                buttons.push_back(action->objectName().toInt());
        }
        const auto expected = MXFrameToolBars()[i].buttons;
        EXPECT_EQ(buttons, std::vector<int>(expected.begin(), expected.end()));
    }
    // "File" cannot be closed; a button and its menu item are one command.
    EXPECT_FALSE(frame.ToolBar(MX_BAR_FILE)->toggleViewAction()->isEnabled());
    EXPECT_TRUE(frame.ToolBar(MX_BAR_EDIT)->toggleViewAction()->isEnabled());
    // Pointers are compared, not texts: the second entry of the File bar must be the very QAction
    // that CommandAction returns.
    EXPECT_EQ(frame.ToolBar(MX_BAR_FILE)->actions().at(1), frame.CommandAction(57601));
    // A command with a shortcut shows it in parentheses after its text, as 57601 and 30401 do;
    // 30402 has none shown and ends with its text.
    EXPECT_EQ(frame.CommandAction(57601)->toolTip(), "열기(O)... (Ctrl+O)");
    EXPECT_EQ(frame.CommandAction(30401)->toolTip(), "점 생성(P) (Shift+P)");
    EXPECT_EQ(frame.CommandAction(30402)->toolTip(), "선 생성(L)");
    EXPECT_FALSE(frame.CommandAction(57601)->icon().isNull());
}

TEST(MainFrame, StatusBarPanesInOrderWithTheProgressRange)
{
    CTestProfile profile;
    CMainFrame frame;
    // isVisible is true only once the parent window is shown too; without this call the list of
    // panes below would stay empty.
    frame.show();
    QStatusBar* bar = frame.findChild<QStatusBar*>("59393");
    ASSERT_EQ(bar, frame.statusBar());
    std::vector<std::pair<int, int>> panes; // id, left edge
    // Only direct children count, so a numbered widget nested inside a pane would not be taken for
    // a pane of its own.
    for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // toInt returns 0 on failure and 0 is also one of the expected ids, so only this flag
        // tells that pane from a child without a numeric name.
        bool bNumber = false;
        const int id = child->objectName().toInt(&bNumber);
        if (bNumber && child->isVisible())
            panes.emplace_back(child->x(), id);
    }
    // Pairs compare by their first member, which is the child's x, so this gives the order from
    // left to right however findChildren listed them.
    std::sort(panes.begin(), panes.end());
    std::vector<int> order;
    for (const auto& pane : panes)
        order.push_back(pane.second);
    EXPECT_EQ(order, (std::vector<int>{0, 61454, 59137, 59138, 59139}));

    CEstProgressCtrl* progress = frame.ProgressCtrl();
    ASSERT_EQ(progress, bar->findChild<CEstProgressCtrl*>("61454"));
    EXPECT_EQ(progress->width(), 100);
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 5000);
    EXPECT_EQ(progress->GetPos(), 0);
    progress->StepIt();
    EXPECT_EQ(progress->GetPos(), 1); // step 1
}

TEST(MainFrame, FrameServicesDriveProgressStatusAndCommandWindow)
{
    CTestProfile profile;
    CMainFrame frame;
    // Shows that the global accessor hands out this very frame, so what is called through the
    // interface below can be checked on the frame.
    ASSERT_EQ(&MXFrameServices(), &frame);

    IMXFrameServices& services = MXFrameServices();
    services.SetProgressRange(0, 200);
    services.SetProgressStep(5);
    services.SetProgressPos(40);
    // One step adds the step size to the position: 40 + 5 = 45, inside the range 0 to 200.
    services.StepProgress();
    EXPECT_EQ(frame.ProgressCtrl()->maximum(), 200);
    EXPECT_EQ(frame.ProgressCtrl()->GetPos(), 45);
    services.SetStatusText("자동저장을 하였습니다");
    EXPECT_EQ(frame.StatusPane(MX_ID_STATUS_MESSAGE)->text(), "자동저장을 하였습니다");

    // The kind picks the prefix: 0 puts " :" before the text, 1 puts "[Error] ", and 2 prints the
    // text as given, here with a colon of its own.
    const struct
    {
        const char* text;
        int kind;
        const char* line;
    } lines[] = {{"원본개체를 선택하여 주십시요.", 0, " :원본개체를 선택하여 주십시요."},
                 {"실행할 수 없는 개체를 선택하셨습니다!", 1, "[Error] 실행할 수 없는 개체를 선택하셨습니다!"},
                 {":표준 코드 변환기를 실행합니다.", 2, ":표준 코드 변환기를 실행합니다."}};
    QStringList expected;
    for (const auto& line : lines) {
        services.AddCommandMessage(line.text, line.kind);
        expected << QString::fromUtf8(line.line);
    }
    // The whole text is compared, so the window must hold these three lines and nothing printed
    // before them.
    EXPECT_EQ(CommandWindowText(frame), expected.join('\n'));

    // The same services as messages from other windows; text is copied from the pointer.
    std::string text = "측정 완료";
    frame.HandleUserMessage(UWM_MX_COMMAND_MESSAGE, reinterpret_cast<std::uintptr_t>(text.c_str()), 1);
    text = "상태";
    frame.HandleUserMessage(UWM_MX_SET_STATUS_TEXT, reinterpret_cast<std::uintptr_t>(text.c_str()), 0);
    // Emptied before the checks, so a frame that kept the pointer instead of the text could not
    // pass them.
    text.clear();
    frame.HandleUserMessage(UWM_MX_PROGRESS_SET_RANGE, 0, 5000);
    frame.HandleUserMessage(UWM_MX_PROGRESS_SET_STEP, 10, 0);
    // 0x10000 + 100 is 65636, whose low 16 bits are 100; the step of 10 set above then brings the
    // position to 110.
    frame.HandleUserMessage(UWM_MX_PROGRESS_SET_POS, 0x10000 + 100, 0); // the low 16 bits count
    frame.HandleUserMessage(UWM_MX_PROGRESS_STEP, 0, 0);
    EXPECT_TRUE(CommandWindowText(frame).endsWith("\n[Error] 측정 완료"));
    EXPECT_EQ(frame.StatusPane(MX_ID_STATUS_MESSAGE)->text(), "상태");
    EXPECT_EQ(frame.ProgressCtrl()->maximum(), 5000);
    EXPECT_EQ(frame.ProgressCtrl()->GetPos(), 110);
}

TEST(MainFrame, MenuFollowsTheMapWindows)
{
    CTestProfile profile;
    CMainFrame frame;
    frame.show();
    const QStringList noDocument = {"파일(&F)",         "보기(&V)", "포맷 변환(&C)", "표준 코드 변환기",
                                    "기본지리정보(&B)", "Q/A(&Q)",  "도구(&S)",      "정보(&H)"};
    // The tools menu has the mnemonic K here and S in the other list, since S belongs to 속성 정보 in
    // this menu.
    const QStringList withDocument = {"파일(&F)",      "보기(&V)",         "편집(&E)",        "입력(&D)",
                                      "속성 정보(&S)", "기본지리정보(&B)", "측정(&M)",        "포맷 변환(&C)",
                                      "좌표 변환(&T)", "표준 코드 변환기", "&Generalization", "Q/A(&Q)",
                                      "도구(&K)",      "정보(&H)"};
    EXPECT_EQ(frame.CurrentMenuId(), MX_IDR_MAINFRAME);
    EXPECT_EQ(MenuTitles(frame), noDocument);
    // Without a map the map's commands are off; grayed items stay off.
    EXPECT_FALSE(frame.CommandAction(30213)->isEnabled());
    EXPECT_TRUE(frame.CommandAction(57601)->isEnabled());
    EXPECT_FALSE(frame.CommandAction(57616)->isEnabled());
    EXPECT_FALSE(frame.ActiveLayerToolBar().IsEnabled());
    EXPECT_EQ(frame.CommandAction(MX_ID_APP_ABOUT)->text(), "&About Kartovia...");
    EXPECT_TRUE(frame.CommandAction(MX_ID_APP_ABOUT)->isEnabled());

    // No events are processed between this call and the checks, so the frame has to switch its
    // menu, commands and layer bar before the call returns.
    CChildFrame* child = frame.CreateChildFrame();
    EXPECT_EQ(frame.ChildFrameCount(), 1);
    EXPECT_EQ(frame.CurrentMenuId(), MX_IDR_KARTOVIATYPE);
    EXPECT_EQ(MenuTitles(frame), withDocument);
    EXPECT_TRUE(frame.CommandAction(30213)->isEnabled());
    // An item the menu itself greys (disconnecting, with no store connected) stays greyed.
    EXPECT_FALSE(frame.CommandAction(30705)->isEnabled());
    EXPECT_TRUE(frame.ActiveLayerToolBar().IsEnabled());
    EXPECT_TRUE(frame.findChild<QComboBox*>("33168")->isEnabled());

    // The checks follow at once, so the frame must drop the child from its count and restore the
    // menu while the child is being destroyed, not in a later event.
    delete child;
    EXPECT_EQ(frame.ChildFrameCount(), 0);
    EXPECT_EQ(MenuTitles(frame), noDocument);
    EXPECT_FALSE(frame.ActiveLayerToolBar().IsEnabled());
    EXPECT_FALSE(frame.findChild<QComboBox*>("33168")->isEnabled());
}

TEST(MainFrame, PaneCommandsToggleAndMark)
{
    CTestProfile profile;
    CMainFrame frame;
    frame.show();
    const struct
    {
        int command;
        int pane;
    } toggles[] = {{MX_ID_VIEW_INDEX, MX_PANE_INDEX},
                   {MX_ID_VIEW_COMMAND, MX_PANE_COMMAND},
                   {MX_ID_VIEW_LAYER, MX_PANE_LAYER},
                   {MX_ID_VIEW_ENTITY_INFO, MX_PANE_ENTITY_INFO}};
    for (const auto& toggle : toggles) {
        SCOPED_TRACE(toggle.command);
        // The starting state is read, not assumed, because the table mixes panes that start shown
        // with panes that start hidden. The second command must bring back both the pane and its
        // check mark.
        const bool bShown = frame.IsPaneShown(toggle.pane);
        frame.OnCommand(toggle.command);
        EXPECT_EQ(frame.IsPaneShown(toggle.pane), !bShown);
        EXPECT_EQ(frame.CommandAction(toggle.command)->isChecked(), !bShown);
        frame.OnCommand(toggle.command);
        EXPECT_EQ(frame.IsPaneShown(toggle.pane), bShown);
        EXPECT_EQ(frame.CommandAction(toggle.command)->isChecked(), bShown);
    }
    // The index pane has its window from its first showing on.
    EXPECT_NE(frame.PaneWindow(MX_PANE_INDEX), nullptr);

    // Options: the close button twice restores it; each mark follows its option.
    QDockWidget* pane = frame.Pane(MX_PANE_LAYER);
    EXPECT_TRUE(frame.CommandAction(MX_ID_PANE_CLOSE_BUTTON)->isChecked());
    frame.OnCommand(MX_ID_PANE_CLOSE_BUTTON);
    EXPECT_FALSE(pane->features() & QDockWidget::DockWidgetClosable);
    EXPECT_FALSE(frame.CommandAction(MX_ID_PANE_CLOSE_BUTTON)->isChecked());
    frame.OnCommand(MX_ID_PANE_CLOSE_BUTTON);
    EXPECT_TRUE(pane->features() & QDockWidget::DockWidgetClosable);
    // With the close button back, only the menu button's bit is set: a visible close button adds
    // no bit. That is why switching the menu button off below leaves 0.
    EXPECT_EQ(frame.PaneOptions(), MX_PANE_MENU_BUTTON);

    frame.OnCommand(MX_ID_PANE_MENU_BUTTON);
    EXPECT_EQ(frame.PaneOptions(), 0);
    EXPECT_FALSE(frame.CommandAction(MX_ID_PANE_MENU_BUTTON)->isChecked());
    frame.OnCommand(MX_ID_PANE_MAXIMIZE_BUTTON);
    EXPECT_FALSE(frame.IsMaximizeButtonShown());
    EXPECT_FALSE(frame.CommandAction(MX_ID_PANE_MAXIMIZE_BUTTON)->isChecked());
}

TEST(MainFrame, BarAndPaneStateRoundTripUnderOneKey)
{
    CTestProfile profile;
    {
        // The block destroys this frame before the next one is built, while the profile outside it
        // keeps what closing stored.
        CMainFrame frame;
        frame.show();
        EXPECT_FALSE(MXProfile::HasProfileValue("CommandBars", "Layout"));
        frame.OnCommand(MX_ID_VIEW_COMMAND); // hide the command window
        frame.OnCommand(MX_ID_VIEW_INDEX);   // show the index window
        frame.OnCommand(MX_ID_PANE_HIDE_BUTTON);
        frame.ToolBar(MX_BAR_UTILITY)->hide();
        frame.close(); // closing stores the state
    }
    EXPECT_TRUE(MXProfile::HasProfileValue("CommandBars", "Layout"));
    CMainFrame restored;
    restored.show();
    EXPECT_FALSE(restored.IsPaneShown(MX_PANE_COMMAND));
    EXPECT_TRUE(restored.IsPaneShown(MX_PANE_INDEX));
    EXPECT_TRUE(restored.IsPaneShown(MX_PANE_LAYER));
    EXPECT_FALSE(restored.ToolBar(MX_BAR_UTILITY)->isVisible());
    EXPECT_TRUE(restored.ToolBar(MX_BAR_EDIT)->isVisible());
    // The menu button's bit was set already; hiding the hide button adds the second one. A checked
    // mark means the button is visible, so its mark is off below.
    EXPECT_EQ(restored.PaneOptions(), MX_PANE_MENU_BUTTON | MX_PANE_NO_HIDE_BUTTON);
    // The hide button is carried by Qt's floatable feature, so the restored option has to reach
    // the docks themselves and not just the option word.
    EXPECT_FALSE(restored.Pane(MX_PANE_LAYER)->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_FALSE(restored.CommandAction(MX_ID_PANE_HIDE_BUTTON)->isChecked());

    // An unreadable stored layout leaves the built layout as it is.
    MXProfile::WriteProfileString("CommandBars", "Layout", "not base64 !");
    // The two panes checked below had the opposite state in the layout stored earlier, so they
    // show that the frame came up with its starting layout.
    CMainFrame fresh;
    fresh.show();
    EXPECT_TRUE(fresh.IsPaneShown(MX_PANE_COMMAND));
    EXPECT_FALSE(fresh.IsPaneShown(MX_PANE_INDEX));
}

TEST(MainFrame, SkinFallsBackOnceWhenMissing)
{
    CTestProfile profile;
    // In place before the frame is built, so a message raised while the constructor loads the
    // starting skin would be recorded and fail the check for none.
    CMXScriptedPrompts prompts;
    CMainFrame frame;
    EXPECT_EQ(frame.SkinIndex(), 1);
    EXPECT_TRUE(prompts.Shown().empty());

    frame.OnCommand(MX_ID_SKIN_WINXP);
    EXPECT_EQ(frame.SkinIndex(), 2);
    EXPECT_TRUE(frame.CommandAction(MX_ID_SKIN_WINXP)->isChecked());
    EXPECT_FALSE(frame.CommandAction(MX_ID_SKIN_VISTA)->isChecked());

    // True although the file is missing, because the fallback skin loads in its place: one
    // message, and the index goes from 2 back to 1.
    EXPECT_TRUE(frame.LoadSkin("Missing.cjstyles"));
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"스킨 파일이 존재 하지 않습니다."});
    EXPECT_EQ(frame.SkinIndex(), 1);

    // Without the fallback either, the message comes twice and the loading stops.
    prompts.Clear();
    // A copy, since SkinStyles() gives access to the shared table itself and the next line removes
    // an entry from it.
    const auto saved = CMainFrame::SkinStyles();
    CMainFrame::SkinStyles().erase("Vista.cjstyles");
    // The first message is for the skin asked for, the second for the fallback, which is now
    // missing as well.
    EXPECT_FALSE(frame.LoadSkin("Office2007.missing"));
    EXPECT_EQ(prompts.Shown().size(), 2u);
    prompts.Clear();
    // Here the skin asked for is the fallback itself, so nothing is left to try and the message
    // comes once.
    EXPECT_FALSE(frame.LoadSkin("Vista.cjstyles"));
    EXPECT_EQ(prompts.Shown().size(), 1u);
    // The checks since the removal are expectations, which do not leave the test on failure, so
    // this line is still reached and later tests get the full table.
    CMainFrame::SkinStyles() = saved;
}

TEST(MainFrame, PanesAndDialogsComeFromTheirFactories)
{
    CTestProfile profile;
    // The Images dialog opens where the operator left it; every dialog is owned by the frame.
    MXProfile::WriteProfileInt("DialogPosition", "ImagesX", 40);
    MXProfile::WriteProfileInt("DialogPosition", "ImagesY", 60);
    std::vector<int> made;
    // Makes a factory for one caption. Each run adds 1 to the list if the frame passed a parent
    // and 0 if not. The list is captured by reference, so the factory must not run after this test
    // ends.
    auto factory = [&made](const char* caption) {
        return [&made, caption](CMainFrame&, QWidget* parent) -> QWidget* {
            auto* dialog = new QDialog(parent);
            dialog->setWindowTitle(QString::fromUtf8(caption));
            made.push_back(parent ? 1 : 0);
            return dialog;
        };
    };
    // The layer pane, which starts shown, shows its stand-in, whatever an earlier test in
    // the same process installed.
    CMainFrame::SetPaneFactory(MX_PANE_LAYER, nullptr);
    CMainFrame::RegisterModelessDialog(229, factory("Images"));
    CMainFrame::RegisterModelessDialog(386, factory("분류 결과"));
    // Made ahead so that the test can compare pointers; the factory returns this same label each
    // time and so suits a single frame.
    auto* pane = new QLabel("index");
    CMainFrame::SetPaneFactory(MX_PANE_INDEX, [pane](CMainFrame&) { return pane; });

    {
        CMainFrame frame;
        frame.show();
        QWidget* images = frame.ModelessDialog(229);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->objectName(), "229");
        EXPECT_FALSE(images->isVisible());
        QWidget* classify = frame.ModelessDialog(386);
        ASSERT_NE(classify, nullptr);
        // Both dialogs exist and the list has two entries, so each factory ran exactly once, and
        // with a parent.
        EXPECT_EQ(made, (std::vector<int>{1, 1})); // in the frame's order
        EXPECT_EQ(frame.ModelessDialog(233), nullptr);

        // The index pane starts hidden, so its factory has not been used yet; the command below
        // shows the pane and brings in the label.
        EXPECT_EQ(frame.PaneWindow(MX_PANE_INDEX), nullptr);
        frame.OnCommand(MX_ID_VIEW_INDEX);
        EXPECT_EQ(frame.PaneWindow(MX_PANE_INDEX), pane);
        // The other panes keep their stand-ins.
        EXPECT_NE(dynamic_cast<CMXPanePlaceholder*>(frame.PaneWindow(MX_PANE_LAYER)), nullptr);

        // Closing the last map window hides the tool dialogs.
        images->show();
        EXPECT_EQ(images->geometry().topLeft(), QPoint(40, 60));
        // Goes from one map window to none in a single statement, which is what makes the frame
        // hide the dialog.
        delete frame.CreateChildFrame();
        EXPECT_FALSE(images->isVisible());
    }
    // A null factory withdraws the registration. Left in place, it would let a frame in a later
    // test call a lambda whose reference to the local list no longer holds.
    CMainFrame::RegisterModelessDialog(229, nullptr);
    CMainFrame::RegisterModelessDialog(386, nullptr);
    CMainFrame::SetPaneFactory(MX_PANE_INDEX, nullptr);
    EXPECT_EQ(CMainFrame::ModelessDialogIds().size(), 28u);
}

} // namespace
