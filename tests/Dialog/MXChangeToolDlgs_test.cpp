// The dialogs of the change-height, change-entity, change-text and hole-polygon tools
// driven through their controls: what they tell the active view, the values and flags
// the tools read, the angle spin's wrap and the refused inputs.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXColorChooser.h"
#include "Control/MXDialogUtil.h"
#include "Dialog/MXChangeEntityInfoDlg.h"
#include "Dialog/MXChangeHeightDlg.h"
#include "Dialog/MXChangeTextDlg.h"
#include "Dialog/MXMakeHolePolygonDlg.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXChangeHeight.h"
#include "ViewMessageRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Clicks the button on its box, as an operator does: a wide check box only takes clicks on
// its indicator and label.
void Tick(QAbstractButton* button)
{
    // A click without a point would land on the widget's centre, which in a wide check box can be
    // blank space to the right of the label. The point used is 6 pixels in from the left edge and
    // halfway down, so it does not depend on the width.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

// Checks the wrap twice: first in the bare step function, then through the spin box, where the
// result has to show up in the angle edit beside it.
TEST(ChangeToolDialogs, TextAngleSpinWrapsAtAFullTurn)
{
    struct Case
    {
        double dAngle;
        int nStep;
        double dExpected;
    };
    // The wrap lands on a fixed value and does not carry the remainder over: 359.5 + 1 gives 0 and
    // not 0.5, and 0.5 - 1 gives 359 and not 359.5. Steps that stay inside the turn are plain
    // sums, as in 10 + 1 = 11. The numbers are exact in binary, so comparing with EXPECT_EQ is
    // sound.
    for (const Case& c : {Case{359, 1, 0}, Case{0, -1, 359}, Case{359.5, 1, 0}, Case{10, 1, 11}, Case{0.5, -1, 359}})
        EXPECT_EQ(MXStepChangeTextAngle(c.dAngle, c.nStep), c.dExpected) << c.dAngle << " " << c.nStep;
    CMXChangeTextDlg dialog;
    auto* angle = MXFindControl<QLineEdit>(&dialog, 1110);
    auto* spin = MXFindControl<QSpinBox>(&dialog, 1111);
    ASSERT_TRUE(angle && spin);
    angle->setText("359");
    // The first step takes 359 to 0, which leaves 399. Of these, 360 make one full turn back to 0
    // and the last 39 give 39.
    for (int i = 0; i < 400; ++i)
        spin->stepUp(); // never stops at an end of the spin's own range
    EXPECT_EQ(angle->text(), "39");
    // The text is set directly, without the spin, so the next step has to start from what the edit
    // holds and not from the spin's own count.
    angle->setText("0");
    spin->stepDown();
    EXPECT_EQ(angle->text(), "359");
}

TEST(ChangeToolDialogs, TextDialogFlagsAlignmentAndApply)
{
    // Declared before the dialog, so it is destroyed after it and is there for any message the
    // dialog shows.
    CMXScriptedPrompts prompts;
    CMXChangeTextDlg dialog;
    // This is a reference to the live list: messages the dialog sends later appear in it, so the
    // same variable can be compared again after each action.
    std::vector<Message>& sent = Record(dialog);
    dialog.show();
    auto* checkAngle = MXFindControl<QCheckBox>(&dialog, 1078);
    auto* checkAlignment = MXFindControl<QCheckBox>(&dialog, 1076);
    auto* angle = MXFindControl<QLineEdit>(&dialog, 1110);
    auto* horizontal = MXFindControl<QComboBox>(&dialog, 1259);
    auto* vertical = MXFindControl<QComboBox>(&dialog, 1260);
    auto* apply = MXFindControl<QPushButton>(&dialog, 1207);
    ASSERT_TRUE(checkAngle && checkAlignment && angle && horizontal && vertical && apply);
    // Apply and the angle edit both start disabled. Apply waits for EnableApply, the angle edit
    // for its own check box.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(angle->isEnabled());
    dialog.EnableApply(true);
    // Apply is enabled but no change is ticked, so the click has to end in one prompt and no
    // message to the view.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"Check Box를 선택해 주세요."});
    EXPECT_TRUE(sent.empty());

    Tick(checkAlignment);
    EXPECT_TRUE(horizontal->isEnabled() && vertical->isEnabled());
    horizontal->setCurrentIndex(horizontal->findText("H_CENTER"));
    vertical->setCurrentIndex(vertical->findText("TOP"));
    // The horizontal choice fills the high four bits and the vertical choice the low four:
    // H_CENTER gives 0x40 and TOP gives 0x02, together 0x42.
    EXPECT_EQ(dialog.GetAlignment(), 0x42);
    Tick(checkAngle);
    EXPECT_TRUE(angle->isEnabled());
    // 400 is more than a full turn. The edit takes the text as it is; the refusal comes with the
    // Apply click, which shows one prompt and sends nothing, although the alignment change is
    // valid.
    angle->setText("400");
    // Drops the prompt of the first Apply click, so the count below covers this click alone.
    prompts.Clear();
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(prompts.ShownTexts().size(), 1u);
    EXPECT_TRUE(sent.empty());
    angle->setText("45.7");
    QTest::mouseClick(apply, Qt::LeftButton);
    // The message carries no values. Its receiver has to ask the dialog for the flags, the
    // alignment and the angle, which is what the next lines do.
    EXPECT_EQ(sent, (std::vector<Message>{{UWM_MX_APPLY_TEXT_INFO, 0, 0}}));
    int nFlags = 0;
    // The flags come back through the reference and the return value says whether they may be
    // used, so the result has to be tested before nFlags is read.
    ASSERT_TRUE(dialog.GetChangeFlags(nFlags));
    EXPECT_EQ(nFlags, MX_CHANGE_ALIGNMENT | MX_CHANGE_ANGLE);
    // The fraction survives: the angle is not cut to a whole degree, although the spin moves in
    // whole steps.
    EXPECT_EQ(dialog.GetAngle(), 45.7);
    dialog.reject();
    EXPECT_EQ(sent.back(), kClosed);
}

TEST(ChangeToolDialogs, TextStylesAreListedByNameWithTheirNumbers)
{
    CMXTextStyleList styles;
    for (const char* name : {"도로", "강", "Bridge"}) {
        auto style = std::make_unique<CMXTextStyle>();
        style->m_pszStyleName = name;
        // The count is taken before the style is added, so the numbers run 10, 11, 12 in order of
        // adding, and "Bridge", added last, gets 12.
        style->m_nTextStyleId = static_cast<std::int16_t>(styles.GetCount() + 10);
        styles.AddTail(std::move(style));
    }
    CMXChangeTextDlg dialog;
    dialog.FillTextStyles(&styles);
    auto* combo = MXFindControl<QComboBox>(&dialog, 1157);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Bridge");
    // Sorting puts "Bridge" in row 0, and that row is selected after the fill. The getter returns
    // the style's own number, 12, not the row.
    EXPECT_EQ(dialog.GetTextStyleNumber(), 12);
    // A null list is a valid argument: it leaves no style to choose, and the getter reports that
    // as -1.
    dialog.FillTextStyles(nullptr);
    EXPECT_EQ(dialog.GetTextStyleNumber(), -1);
}

TEST(ChangeToolDialogs, EntityInfoDialogEnablesByItsChecksAndTakesTheFirstLayer)
{
    CMXScriptedColorChooser colors;
    // Declared before the dialog, which is filled from its layer list, so the layers outlive the
    // dialog.
    CMXVectorEngine dataSet;
    CMXUserLayer* group = AddGroup(dataSet, "g");
    CMXSystemLayer* first = AddLayer(dataSet, *group, "도로");
    // The colour, line type and width are set to recognisable values, so the checks after the fill
    // can tell that they came from this layer.
    first->m_crLineColor = 0x0000FF;
    first->m_nLineType = 2;
    first->m_nLineWidth = 3;
    CMXSystemLayer* second = AddLayer(dataSet, *group, "하천");

    CMXChangeEntityInfoDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    dialog.show();
    auto* byLayerChange = MXFindControl<QCheckBox>(&dialog, 1139);
    auto* byLayer = MXFindControl<QRadioButton>(&dialog, 1096);
    auto* byEntity = MXFindControl<QRadioButton>(&dialog, 1073);
    auto* layer = MXFindControl<QCheckBox>(&dialog, 1077);
    auto* layers = MXFindControl<QComboBox>(&dialog, 1137);
    auto* color = MXFindControl<QCheckBox>(&dialog, 1078);
    auto* width = MXFindControl<QCheckBox>(&dialog, 1081);
    auto* widths = MXFindControl<QComboBox>(&dialog, 1017);
    auto* colorButton = MXFindControl<QPushButton>(&dialog, 1015);
    auto* apply = MXFindControl<QPushButton>(&dialog, 1207);
    ASSERT_TRUE(byLayerChange && byLayer && byEntity && layer && layers && color && width && widths && colorButton &&
                apply);
    // Until it is filled, the layer combo shows a placeholder. Filling replaces it: the count is
    // then 2 for the two layers, not 3.
    EXPECT_EQ(layers->itemText(0), "<None>");
    dialog.FillLayerCombo(&dataSet.m_mxUserLayerList);
    ASSERT_EQ(layers->count(), 2);
    EXPECT_EQ(dialog.GetLayerNumber(), first->m_nLayerId);
    EXPECT_EQ(dialog.GetColor(), 0x0000FFu);
    EXPECT_EQ(dialog.GetLineType(), 2);
    EXPECT_EQ(widths->currentText(), "3");

    // Without "By Layer Setting Change" the radios and the layer check are off.
    EXPECT_FALSE(byLayer->isEnabled() || byEntity->isEnabled() || layer->isEnabled() || apply->isEnabled());
    // The width check works without the by-layer check, and the flags then hold the width bit
    // alone. The width itself is still the 3 taken from the first layer.
    Tick(width);
    EXPECT_EQ(dialog.GetChangeFlags(), MX_CHANGE_WIDTH);
    EXPECT_EQ(dialog.GetWidth(), 3);
    Tick(byLayerChange);
    EXPECT_TRUE(byLayer->isEnabled() && layer->isEnabled());
    // The colour check is closed while the by-layer radio is in force; it opens further down, when
    // the by-entity radio is clicked.
    EXPECT_FALSE(color->isEnabled());
    Tick(layer);
    EXPECT_TRUE(layers->isEnabled());
    layers->setCurrentIndex(1);
    // The width ticked earlier still counts, so the flags add up over all three checks.
    EXPECT_EQ(dialog.GetChangeFlags(), MX_CHANGE_LAYER | MX_CHANGE_BYLAYER | MX_CHANGE_WIDTH);
    EXPECT_EQ(dialog.GetLayerNumber(), second->m_nLayerId);
    EXPECT_EQ(dialog.GetByLayerChoice(), MX_BYLAYER_SET);
    // Choosing by-entity turns the enabling round: the colour check opens, while the layer check
    // and its combo close, even though the layer check was ticked.
    Tick(byEntity);
    EXPECT_TRUE(color->isEnabled());
    EXPECT_FALSE(layer->isEnabled() || layers->isEnabled());
    EXPECT_EQ(dialog.GetByLayerChoice(), MX_BYLAYER_CLEAR);
    // Queues the answer before the click, because the chooser is asked while the click is being
    // handled.
    colors.Push(0x00FF00);
    QTest::mouseClick(colorButton, Qt::LeftButton);
    // The chooser was opened once and was given 0 as its starting colour, not the first layer's
    // 0x0000FF; the second layer has been selected since.
    EXPECT_EQ(colors.Asked(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(dialog.GetColor(), 0x00FF00u);

    dialog.EnableApply(true);
    QTest::mouseClick(apply, Qt::LeftButton);
    // The whole list is compared, so this also proves that the ticks, the layer choice and the
    // colour choice sent nothing before Apply.
    EXPECT_EQ(sent, (std::vector<Message>{{UWM_MX_APPLY_ENTITY_INFO, 0, 0}}));
    dialog.OnToolEnded(MXDialogAction::Disable);
    EXPECT_FALSE(apply->isEnabled());
    dialog.reject();
    EXPECT_EQ(sent.back(), kClosed);
}

TEST(ChangeToolDialogs, HeightAndHolePolygonDialogs)
{
    CMXScriptedPrompts prompts;
    CMXChangeHeightDlg height;
    auto* edit = MXFindControl<QLineEdit>(&height, 1148);
    ASSERT_NE(edit, nullptr);
    // Starts from a value that the edit never holds, so the 12.5 below must have been written by
    // GetHeight.
    double z = -1;
    edit->setText("12.5");
    ASSERT_TRUE(height.GetHeight(z));
    EXPECT_EQ(z, 12.5);
    edit->setText("높이");
    EXPECT_FALSE(height.GetHeight(z));
    EXPECT_FALSE(height.GetHeight(z));
    EXPECT_EQ(prompts.ShownTexts().size(), 2u) << "each refused click is told";

    CMXMakeHolePolygonDlg hole;
    std::vector<Message>& sent = Record(hole);
    QTest::mouseClick(MXFindControl<QPushButton>(&hole, 1267), Qt::LeftButton);
    hole.reject();
    // Comparing the whole list fixes the order too: first the request to make the hole, then the
    // closing message.
    EXPECT_EQ(sent, (std::vector<Message>{{UWM_MX_MAKE_HOLE_POLYGON, 0, 0}, kClosed}));
}

// A height of 0 counts as none, and one past the coordinate limit (or no finite number at
// all) is damage: the field refuses them as soon as the operator leaves it, and the
// change-height tool's click refuses them again and stays armed. The field starts empty.
TEST(ChangeToolDialogs, HeightZeroIsRefusedWhereItIsTyped)
{
    const std::string kZero = "변경 높이로 0은 쓸 수 없습니다. 높이 0은 높이값이 없는 것으로 여겨집니다. 0이 아닌 "
                              "높이를 입력하십시오.";
    const std::string kPastLimit = "변경 높이는 -1e12에서 1e12 사이의 숫자여야 합니다.";
    const std::string kNoNumber = "숫자를 입력하십시오.";
    // In these cases blanks around a zero and its sign make no difference, the limit 1e12 itself
    // is still taken, and "inf" and "nan" get the not-a-number text rather than the limit text.
    const struct
    {
        const char* text;
        std::string refusal; // empty: taken
    } cases[] = {{"0", kZero},          {"0.000", kZero},   {"-0", kZero},     {" 0 ", kZero},
                 {"0.5", ""},           {"-12", ""},        {"1e12", ""},      {"1e13", kPastLimit},
                 {"-2e12", kPastLimit}, {"inf", kNoNumber}, {"nan", kNoNumber}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Prompts and dialog are built anew for each case, so neither a typed text nor a message
        // already told can affect the next one.
        CMXScriptedPrompts prompts;
        CMXChangeHeightDlg dialog;
        auto* edit = MXFindControl<QLineEdit>(&dialog, 1148);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "");
        edit->setText(c.text);
        // setText does not emit editingFinished in Qt; only Enter or a loss of focus does. The
        // test therefore emits it by hand to stand for leaving the field.
        emit edit->editingFinished();
        // Leaving the field again (the message box takes the focus and gives it back)
        // does not tell it twice.
        emit edit->editingFinished();
        const std::vector<std::string> told =
            c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal};
        EXPECT_EQ(prompts.ShownTexts(), told);

        // Clears what leaving the field told, so the same expected list can be used again for the
        // tool's clicks alone.
        prompts.Clear();
        CMXChangeHeight tool;
        tool.Init(nullptr, nullptr, nullptr);
        tool.m_pHeightDlg = &dialog;
        EXPECT_EQ(tool.OnLButtonDown(0, 0, nullptr), MX_TOOL_DONE); // arms
        // The second click reads the height. A good one is reported as a change and returns the
        // tool to step 0; a refused one leaves it at step 1, so the next click tries again without
        // arming first.
        EXPECT_EQ(tool.OnLButtonDown(0, 0, nullptr), c.refusal.empty() ? MX_TOOL_CHANGED : MX_TOOL_DONE);
        EXPECT_EQ(tool.GetStep(), c.refusal.empty() ? 0 : 1);
        EXPECT_EQ(prompts.ShownTexts(), told);
    }
}
