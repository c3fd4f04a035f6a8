/*
 * Exercises a modal progress dialog and the bar inside it. A caller creates the dialog, shows it,
 * then steps it in a loop while polling for a cancel; those calls also let events run, which is
 * how a click gets through. While created, the dialog keeps its owner disabled, and destroying it
 * gives the owner back and resets the bar. The bar is also tested alone for its arithmetic, its
 * percentage text and its painting. The last dialog test measures the cost per step and prints it.
 */
#include "Control/MXProgressDlg.h"

#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogUtil.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>

namespace {

QPushButton* CancelButton(const CMXProgressDlg& dialog)
{
    // Looks the button up by control id and type. The result is null when nothing matches, so the
    // template test asserts on it before reading the button's text.
    return MXFindControl<QPushButton>(&dialog, MX_IDCANCEL);
}

TEST(MXProgressDlg, BuildsItsTemplate)
{
    CMXProgressDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "실행 중...");
    ASSERT_NE(CancelButton(dialog), nullptr);
    EXPECT_EQ(CancelButton(dialog)->text(), "Cancel");
    EXPECT_EQ(MXFindControl<CEstProgressCtrl>(&dialog, 1265), dialog.ProgressCtrl());
    ASSERT_NE(MXFindControl<QLabel>(&dialog, 1322), nullptr);
    ASSERT_NE(MXFindControl<QLabel>(&dialog, 1176), nullptr);
    dialog.SetStatus("교차 지점을 검색중입니다.");
    EXPECT_EQ(MXFindControl<QLabel>(&dialog, 1322)->text(), "교차 지점을 검색중입니다.");
    // Created, the dialog is still hidden until its caller shows it.
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.isVisible());
    dialog.DestroyWindow();
}

// Cancelling hides the dialog and leaves a mark that CheckCancelButton reports and clears in one
// call. A loop that needs the answer twice has to keep it itself. The Cancel button and Escape
// must behave alike.
TEST(MXProgressDlg, CancelIsSeenOnce)
{
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel button");
        CMXProgressDlg dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        EXPECT_FALSE(dialog.CheckCancelButton());
        if (byEscape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.CheckCancelButton());
        EXPECT_FALSE(dialog.CheckCancelButton());
        dialog.DestroyWindow();
    }
}

TEST(MXProgressDlg, OperatorCancelsWhileTheLoopRuns)
{
    CMXProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    // Far more steps than can run before the click is handled, yet still a limit: if the cancel
    // were lost, the loop would end and the test fail rather than hang.
    const int steps = 100000000;
    dialog.SetRange(0, steps);
    dialog.SetStep(1);
    // The click is an event: it only arrives because the loop's calls let events run.
    QTimer::singleShot(0, [&dialog] { QTest::mouseClick(CancelButton(dialog), Qt::LeftButton); });
    int done = 0;
    while (done < steps && !dialog.CheckCancelButton()) {
        dialog.StepIt();
        ++done;
    }
    EXPECT_LT(done, steps);
    EXPECT_FALSE(dialog.isVisible());
    dialog.DestroyWindow();
}

// The dialog disables its owner on creation and remembers whether it was the one to do so. An
// owner that was already disabled therefore stays disabled afterwards. Clean-up has to work
// through DestroyWindow and through the destructor alike.
TEST(MXProgressDlg, ReEnablesTheOwnerOnlyWhenItDisabledIt)
{
    struct Case
    {
        const char* name;
        bool ownerEnabled;
        bool asMainWindow; // the owner is found as the main window (no parent given)
        bool destroyExplicitly;
    } cases[] = {
        {"enabled parent", true, false, true},
        {"disabled parent", false, false, true},
        {"enabled main window", true, true, true},
        {"disabled main window", false, true, true},
        {"destroyed without DestroyWindow", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        // The dialog is given this child, yet the enclosing window is what must be disabled.
        QWidget child(&owner);
        owner.setEnabled(c.ownerEnabled);
        MXSetMainWindow(c.asMainWindow ? &owner : nullptr);
        {
            // The inner scope ends the dialog's life before the owner is checked, which is the
            // sole clean-up in the case without DestroyWindow.
            CMXProgressDlg dialog(c.asMainWindow ? nullptr : &child);
            ASSERT_TRUE(dialog.Create());
            EXPECT_FALSE(owner.isEnabled());
            EXPECT_EQ(dialog.IsOwnerDisabled(), c.ownerEnabled);
            // The dialog has to stay enabled beneath a disabled owner, or Cancel could not be
            // clicked.
            EXPECT_TRUE(dialog.isEnabled());
            EXPECT_TRUE(CMXProgressDlg::IsAnyRunning());
            if (c.destroyExplicitly)
                dialog.DestroyWindow();
        }
        EXPECT_EQ(owner.isEnabled(), c.ownerEnabled);
        EXPECT_FALSE(CMXProgressDlg::IsAnyRunning());
        // The main window is global state, and this owner dies at the end of the iteration.
        MXSetMainWindow(nullptr);
    }
}

TEST(MXProgressDlg, OtherWindowsTakeNoInputWhileItRuns)
{
    // A modeless tool window that is not a child of the owner: disabling the owner
    // alone would leave it usable.
    QWidget tool;
    QPushButton command(QStringLiteral("Run"), &tool);
    command.setGeometry(10, 10, 80, 30);
    tool.resize(200, 100);
    tool.show();
    // The clicks below need the tool's native window, which exists once it has been shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    int runs = 0;
    QObject::connect(&command, &QPushButton::clicked, [&runs] { ++runs; });
    const QPoint inCommand = command.geometry().center();

    CMXProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    // Clicking through the window handle sends the event past Qt's modality check, which is what
    // this test is about.
    QTest::mouseClick(tool.windowHandle(), Qt::LeftButton, Qt::NoModifier, inCommand);
    EXPECT_EQ(runs, 0);
    dialog.DestroyWindow();

    // The same click now works, which proves the first was blocked and did not merely miss the
    // button.
    QTest::mouseClick(tool.windowHandle(), Qt::LeftButton, Qt::NoModifier, inCommand);
    EXPECT_EQ(runs, 1);
}

// SetPos, StepIt and OffsetPos return the position before the move, so each expected value is the
// result of the previous call: 70000, then 71000 after a step of 1000, then 70000 again. The
// numbers lie above 65535, so a position cut to 16 bits would show.
TEST(MXProgressDlg, RangesAre32BitAndDestroyRestoresTheDefaults)
{
    CMXProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetRange(0, 3000000);
    dialog.SetStep(1000);
    EXPECT_EQ(dialog.SetPos(70000), 0);
    EXPECT_EQ(dialog.StepIt(), 70000);
    EXPECT_EQ(dialog.OffsetPos(-1000), 71000);
    EXPECT_EQ(dialog.ProgressCtrl()->GetPos(), 70000);
    EXPECT_EQ(dialog.ProgressCtrl()->maximum(), 3000000);
    dialog.DestroyWindow();

    // The same object can be created again and must start with the range 0..100, position 0 and
    // step 10.
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.ProgressCtrl()->minimum(), 0);
    EXPECT_EQ(dialog.ProgressCtrl()->maximum(), 100);
    EXPECT_EQ(dialog.ProgressCtrl()->GetPos(), 0);
    dialog.StepIt();
    EXPECT_EQ(dialog.ProgressCtrl()->GetPos(), 10);
    dialog.DestroyWindow();
}

// Steps wrap round while SetPos and OffsetPos clamp. In 0..100, 95 plus 10 gives 105, which wraps
// to 5, and 5 minus 10 gives -5, which wraps to 95; landing exactly on 100 stays there. The huge
// offset adds up to 3900000000, more than a signed 32-bit int holds, and must still clamp to the
// upper bound.
TEST(EstProgressCtrl, PositionsAndSteps)
{
    struct Case
    {
        const char* name;
        int lower, upper, start, step;
        int (*move)(CEstProgressCtrl&);
        int expected;
    } cases[] = {
        {"step", 0, 100, 40, 10, [](CEstProgressCtrl& b) { return b.StepIt(); }, 50},
        {"step to the end", 0, 100, 90, 10, [](CEstProgressCtrl& b) { return b.StepIt(); }, 100},
        {"step past the end starts over", 0, 100, 95, 10, [](CEstProgressCtrl& b) { return b.StepIt(); }, 5},
        {"backward step below the start", 0, 100, 5, -10, [](CEstProgressCtrl& b) { return b.StepIt(); }, 95},
        {"position above the range", 0, 100, 0, 1, [](CEstProgressCtrl& b) { return b.SetPos(500); }, 100},
        {"position below the range", 10, 100, 50, 1, [](CEstProgressCtrl& b) { return b.SetPos(-5); }, 10},
        {"offset past the end", 0, 100, 60, 1, [](CEstProgressCtrl& b) { return b.OffsetPos(70); }, 100},
        {"huge offset", 0, 2000000000, 1900000000, 1, [](CEstProgressCtrl& b) { return b.OffsetPos(2000000000); },
         2000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEstProgressCtrl bar;
        // The range goes first because SetPos clamps to it.
        bar.SetRange32(c.lower, c.upper);
        bar.SetStep(c.step);
        bar.SetPos(c.start);
        EXPECT_EQ(c.move(bar), c.start);
        EXPECT_EQ(bar.GetPos(), c.expected);
    }
}

TEST(EstProgressCtrl, ShowsThePercentageOnceAnEstimateExists)
{
    CEstProgressCtrl bar;
    bar.resize(200, 20);
    bar.SetRange32(0, 200);
    // Grabbing paints the bar at once, even though it is never shown. The text comes from
    // painting, so a new position alone does not change it.
    bar.grab();
    EXPECT_EQ(bar.GetProgressText(), ""); // painted at position 0
    bar.SetPos(75);
    EXPECT_EQ(bar.GetProgressText(), ""); // not painted since
    bar.grab();
    EXPECT_EQ(bar.GetProgressText(), "37.50%");
    std::chrono::milliseconds remaining{};
    QDateTime end;
    EXPECT_TRUE(bar.GetRemaining(remaining));
    EXPECT_TRUE(bar.GetEstimatedEnd(end));
    EXPECT_GE(remaining.count(), 0);

    // The fraction is taken against the upper bound alone.
    bar.SetRange32(100, 200);
    EXPECT_EQ(bar.GetProgressText(), ""); // a new range restarts the estimate
    EXPECT_FALSE(bar.GetRemaining(remaining));
    // 150 of 200 gives 75.00%; counting from the lower bound would give 50.00%.
    bar.SetPos(150);
    bar.grab();
    EXPECT_EQ(bar.GetProgressText(), "75.00%");

    // An empty range paints nothing done instead of dividing by zero.
    bar.SetRange32(0, 0);
    bar.grab();
    EXPECT_EQ(bar.GetFraction(), 0.0);
    EXPECT_EQ(bar.GetProgressText(), "");
}

TEST(EstProgressCtrl, PaintsTheDonePartInTheHighlightColour)
{
    CEstProgressCtrl bar;
    bar.resize(200, 20);
    bar.SetRange32(0, 100);
    bar.SetPos(50);
    const QImage image = bar.grab().toImage();
    // The samples sit near the two ends, on either side of the half-way mark and clear of the text
    // in the middle.
    EXPECT_EQ(image.pixelColor(2, 2), bar.palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(197, 2), bar.palette().color(QPalette::Button));
    // The percentage is drawn in the middle: some pixel there differs from both colours.
    bool textFound = false;
    for (int x = 60; x < 140 && !textFound; ++x)
        for (int y = 0; y < 20 && !textFound; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            textFound =
                pixel != bar.palette().color(QPalette::Highlight) && pixel != bar.palette().color(QPalette::Button);
        }
    EXPECT_TRUE(textFound);
}

// Reports a time but sets no limit, so a slow machine does not fail it. The last step lands
// exactly on the upper bound, where the bar stays instead of wrapping. Leaving the loop early
// would show up as a smaller position.
TEST(MXProgressDlg, CostPerStepOfAMillionSteps)
{
    const int steps = 1000000;
    CMXProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    dialog.SetRange(0, steps);
    dialog.SetStep(1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        dialog.StepIt();
        if (dialog.CheckCancelButton())
            break;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(dialog.ProgressCtrl()->GetPos(), steps);
    const double nsPerStep = std::chrono::duration<double, std::nano>(elapsed).count() / steps;
    std::cout << "[ progress ] StepIt + CheckCancelButton: " << nsPerStep << " ns per step over " << steps
              << " steps\n";
    // Puts the figure into the test report as well as on the console.
    RecordProperty("ns_per_step", std::to_string(nsPerStep));
    dialog.DestroyWindow();
}

} // namespace
