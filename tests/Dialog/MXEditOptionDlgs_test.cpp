// The option dialogs of the entity edit tool driven through their controls: what they
// tell the active view, the values the tool reads, and the refused angle.
#include "Control/MXDialogUtil.h"
#include "Dialog/MXDistanceSettingDlg.h"
#include "Dialog/MXResizeDlg.h"
#include "Dialog/MXRotateDlg.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "ViewMessageRecorder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// The message expected after an edit or a check changes an option, so that the view can drop
// feedback drawn with the old value.
const Message kReset{UWM_MX_RESET_EDIT_FEEDBACK, 0, 0};

} // namespace

// Follows the distance check both ways: the operator ticks it with the mouse, then the code clears
// it again while a typed distance is in the edit.
TEST(EditOptionDialogs, DistanceDialogEnablesItsEditByTheCheck)
{
    CMXDistanceSettingDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    auto* use = MXFindControl<QCheckBox>(&dialog, 1043);
    auto* distance = MXFindControl<QLineEdit>(&dialog, 1044);
    ASSERT_TRUE(use && distance);
    // The distance is set before the dialog is shown through its own show method, and the edit
    // then starts disabled because the check is off.
    dialog.SetDistance(0.0);
    dialog.ShowWithDistanceState();
    EXPECT_FALSE(distance->isEnabled());
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_TRUE(distance->isEnabled());
    distance->setText("2.5");
    EXPECT_TRUE(dialog.IsUseDistance());
    EXPECT_EQ(dialog.GetDistance(), 2.5);
    // A parallel copy starts from 1.0 with the check off.
    dialog.SetDistance(1.0);
    // Clears the check from code and leaves the number alone: the edit shows the 1.0 just set,
    // written as "1", in place of the typed 2.5.
    dialog.ClearUseDistance();
    EXPECT_FALSE(dialog.IsUseDistance());
    EXPECT_EQ(distance->text(), "1");
    dialog.reject();
    // One message in all: ticking, typing and setting the distance told the view nothing, only
    // closing did.
    EXPECT_EQ(sent, std::vector<Message>{kClosed});
    EXPECT_TRUE(dialog.isHidden());
}

TEST(EditOptionDialogs, RotateDialogSwitchesKindAndRefusesAnglesBeyondATurn)
{
    CMXScriptedPrompts prompts;
    CMXRotateDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    dialog.show();
    auto* inPlace = MXFindControl<QRadioButton>(&dialog, 1135);
    auto* about = MXFindControl<QRadioButton>(&dialog, 1134);
    auto* fixed = MXFindControl<QCheckBox>(&dialog, 1075);
    auto* angle = MXFindControl<QLineEdit>(&dialog, 1244);
    ASSERT_TRUE(inPlace && about && fixed && angle);
    // The angle edit stays closed until the fixed-angle check is ticked, whichever kind of
    // rotation is chosen.
    EXPECT_FALSE(angle->isEnabled());
    QTest::mouseClick(about, Qt::LeftButton);
    EXPECT_EQ(dialog.GetRotateKind(), MX_ROTATE_ABOUT_POINT);
    QTest::mouseClick(fixed, Qt::LeftButton);
    EXPECT_TRUE(angle->isEnabled());
    angle->setText("45");
    EXPECT_TRUE(dialog.IsFixedAngle());
    EXPECT_EQ(dialog.GetAngle(), 45.0);
    // 400 stays in the edit but is not taken: the getter shows a prompt and returns the last good
    // angle, 45. A caller therefore gets a usable number even after a refusal.
    angle->setText("400");
    EXPECT_EQ(dialog.GetAngle(), 45.0);
    EXPECT_FALSE(prompts.Shown().empty());
    // The first message came from the click on the radio and carries the new kind. The last is a
    // reset, from the later changes to the check or the angle.
    EXPECT_EQ(sent.front(), Message(UWM_MX_SET_ROTATE_KIND, 0, MX_ROTATE_ABOUT_POINT));
    EXPECT_EQ(sent.back(), kReset);
    // Enter goes on rotating in place with the dialog hidden.
    sent.clear();
    // Accepting sends a kind message whose middle value is 1, where the radio click sent 0, and it
    // sends no closing message. The list was cleared just before so that this one stands alone.
    dialog.accept();
    EXPECT_EQ(sent, std::vector<Message>{Message(UWM_MX_SET_ROTATE_KIND, 1, MX_ROTATE_IN_PLACE)});
    EXPECT_TRUE(dialog.isHidden());
    // Accepting also sets the dialog's own kind back to in place, although the other radio had
    // been chosen.
    EXPECT_EQ(dialog.GetRotateKind(), MX_ROTATE_IN_PLACE);
}

TEST(EditOptionDialogs, ResizeDialogCouplesScaleYToScaleX)
{
    CMXResizeDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    dialog.show();
    auto* use = MXFindControl<QCheckBox>(&dialog, 1251);
    auto* same = MXFindControl<QCheckBox>(&dialog, 1075);
    auto* x = MXFindControl<QLineEdit>(&dialog, 1248);
    auto* y = MXFindControl<QLineEdit>(&dialog, 1249);
    ASSERT_TRUE(use && same && x && y);
    // All three depend on the use check: until it is ticked, neither scale can be typed and the
    // two cannot be tied together.
    EXPECT_FALSE(same->isEnabled() || x->isEnabled() || y->isEnabled());
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_TRUE(same->isEnabled() && x->isEnabled() && y->isEnabled());
    // Ticking "same" closes the Y edit, which from then on is written only by the coupling.
    QTest::mouseClick(same, Qt::LeftButton);
    EXPECT_FALSE(y->isEnabled());
    // Typing X copies the text to Y at once, so GetScaleY returns 2.5 although the Y edit is
    // disabled.
    x->setText("2.5");
    EXPECT_EQ(y->text(), "2.5");
    EXPECT_TRUE(dialog.IsUseScale());
    EXPECT_EQ(dialog.GetScaleY(), 2.5);
    EXPECT_EQ(sent.back(), kReset);
    dialog.reject();
    EXPECT_EQ(sent.back(), kClosed);
}
