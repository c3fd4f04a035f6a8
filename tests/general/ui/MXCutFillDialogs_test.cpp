// The dialogs of the cut/fill and contour interpolation tools: the radios switch the
// running cut/fill tool and closing ends it; the contour dialog keeps what it was given,
// fractions of the interval included, and refuses a count outside 0 to 100.
#include "../../Dialog/ViewMessageRecorder.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "general/ui/MXContourAutoDlg.h"
#include "general/ui/MXCutFillDlg.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

TEST(CutFillDialog, RadiosSwitchTheToolAndCloseEndsIt)
{
    CMXCutFillDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("성절토 표현"));
    auto* fill = MXFindControl<QRadioButton>(&dialog, 1476);
    auto* cut = MXFindControl<QRadioButton>(&dialog, 1475);
    ASSERT_TRUE(fill && cut);
    EXPECT_EQ(fill->text(), QStringLiteral("성토"));
    EXPECT_EQ(cut->text(), QStringLiteral("절토"));
    EXPECT_EQ(dialog.GetKind(), 0);
    QTest::mouseClick(cut, Qt::LeftButton);
    EXPECT_EQ(dialog.GetKind(), 1);
    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_EQ(dialog.GetKind(), 0);
    EXPECT_EQ(sent, (std::vector<Message>{{UWM_MX_START_CUT_FILL, 0, 1}, {UWM_MX_START_CUT_FILL, 0, 0}}));
    // Enter does nothing; Esc ends the tool and hides the dialog.
    sent.clear();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(sent.empty());
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(sent, std::vector<Message>{kClosed});
}

TEST(ContourAutoDialog, KeepsTheValuesGivenAndRefusesACountOutOfRange)
{
    CMXScriptedPrompts prompts;
    CMXContourAutoDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("등고선 자동생성"));
    auto* count = MXFindControl<QLineEdit>(&dialog, 1577);
    auto* interval = MXFindControl<QLineEdit>(&dialog, 1150);
    ASSERT_TRUE(count && interval);
    EXPECT_EQ(dialog.GetCount(), 4);
    EXPECT_EQ(dialog.GetInterval(), 5.0);
    count->setText("3");
    interval->setText("2.5");
    EXPECT_EQ(dialog.GetCount(), 3);
    EXPECT_EQ(dialog.GetInterval(), 2.5);
    for (const char* refused : {"101", "-1", "2.5", "many"}) {
        SCOPED_TRACE(refused);
        prompts.Clear();
        count->setText(refused);
        EXPECT_EQ(dialog.GetCount(), 3);
        EXPECT_EQ(prompts.ShownTexts().size(), 1u);
    }
    count->setText("0");
    interval->setText("x");
    EXPECT_EQ(dialog.GetCount(), 0);
    EXPECT_EQ(dialog.GetInterval(), 2.5);
}
