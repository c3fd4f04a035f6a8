// The option dialogs of the entity input tool driven through their controls: what they
// tell the active view, the angle spin, the number fields, the alignment byte, the
// remembered text style and the values they keep between uses.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXSymbolPreview.h"
#include "Dialog/MXCircleInputDlg.h"
#include "Dialog/MXSymbolInputDlg.h"
#include "Dialog/MXTextInputDlg.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXTextStyle.h"
#include "ViewMessageRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

// Takes one dialog through a whole use: choosing the kind, fixing the radius, a refused number,
// then closing and showing it again.
TEST(InputOptionDialogs, CircleDialogFollowsTheKindAndKeepsItsValues)
{
    CMXScriptedPrompts prompts;
    CMXCircleInputDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    dialog.show();
    auto* centre = MXFindControl<QRadioButton>(&dialog, 1068);
    auto* three = MXFindControl<QRadioButton>(&dialog, 1069);
    auto* check = MXFindControl<QCheckBox>(&dialog, 1075);
    auto* radius = MXFindControl<QLineEdit>(&dialog, 1247);
    ASSERT_TRUE(centre && three && check && radius);
    EXPECT_TRUE(centre->isChecked());
    EXPECT_FALSE(radius->isEnabled());

    three->click();
    EXPECT_EQ(sent.back(), Message(UWM_MX_SET_CIRCLE_KIND, 0, 1));
    // A circle through three points has its radius given by the points, so both the radius check
    // and its edit close.
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(radius->isEnabled());
    EXPECT_EQ(dialog.GetCircleKind(), MX_CIRCLE_BY_THREE_POINTS);
    centre->click();
    EXPECT_EQ(sent.back(), Message(UWM_MX_SET_CIRCLE_KIND, 0, 0));
    EXPECT_TRUE(check->isEnabled());
    // Going back to the centre kind opens the check but not the edit, which still waits for the
    // check to be ticked.
    EXPECT_FALSE(radius->isEnabled());
    check->click();
    EXPECT_TRUE(radius->isEnabled());
    radius->setText("2.5");
    EXPECT_EQ(sent.back(), Message(UWM_MX_RESET_INPUT_FEEDBACK, 0, 0));
    EXPECT_TRUE(dialog.IsSetRadius());
    EXPECT_DOUBLE_EQ(dialog.GetRadius(), 2.5);

    // Not a number: the radius stays, and repeated reads show the message once.
    radius->setText("abc");
    EXPECT_DOUBLE_EQ(dialog.GetRadius(), 2.5);
    EXPECT_DOUBLE_EQ(dialog.GetRadius(), 2.5);
    // Two reads of the same bad text give one message and both return 2.5, so a caller may read
    // the radius repeatedly without flooding the operator.
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"숫자를 입력하십시오."});
    // Puts a valid number back, so that the values read after the dialog returns do not rest on
    // the fallback.
    radius->setText("2.5");

    // Enter does nothing; Esc ends the tool and hides the dialog, which keeps its values.
    sent.clear();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(sent, std::vector<Message>{kClosed});
    EXPECT_FALSE(dialog.isVisible());
    // The same object is shown again. Closing had only hidden it, so the kind, the check and the
    // radius are still set.
    dialog.show();
    EXPECT_EQ(dialog.GetCircleKind(), MX_CIRCLE_BY_CENTRE);
    EXPECT_TRUE(dialog.IsSetRadius());
    EXPECT_DOUBLE_EQ(dialog.GetRadius(), 2.5);
}

TEST(InputOptionDialogs, AngleSpinWrapsAndTypedAnglesAreChecked)
{
    struct Step
    {
        double dFrom;
        int nStep;
        double dTo;
    };
    // Stepping down from 0 gives 360 here, while stepping up past the top gives 0, so both ends of
    // the range can occur. As 359.5 + 1 = 0 shows, the remainder is dropped. A step may be larger
    // than one: 10 - 3 = 7.
    for (const Step& s : {Step{359, 1, 0}, Step{0, -1, 360}, Step{359.5, 1, 0}, Step{10, -3, 7}, Step{358, 1, 359}})
        EXPECT_DOUBLE_EQ(MXStepInputAngle(s.dFrom, s.nStep), s.dTo) << s.dFrom << " " << s.nStep;

    CMXScriptedPrompts prompts;
    CMXSymbolInputDlg dialog;
    Record(dialog);
    auto* angle = MXFindControl<QLineEdit>(&dialog, 1110);
    auto* spin = MXFindControl<QSpinBox>(&dialog, 1111);
    ASSERT_TRUE(angle && spin);
    angle->setText("359");
    EXPECT_DOUBLE_EQ(dialog.GetAngle(), 359);
    spin->stepBy(1);
    EXPECT_EQ(angle->text(), "0");
    EXPECT_DOUBLE_EQ(dialog.GetAngle(), 0);
    spin->stepBy(-1);
    // The spin writes 360 into the edit, and the getter takes it as a valid angle and does not
    // turn it back to 0.
    EXPECT_DOUBLE_EQ(dialog.GetAngle(), 360);
    // A typed 360 stays; 361 is refused and the angle and the scales after it keep theirs.
    auto* scaleX = MXFindControl<QLineEdit>(&dialog, 1108);
    angle->setText("361");
    scaleX->setText("4");
    // The fields are read in order and reading stops at the first refusal. With 361 in the angle,
    // the typed scale 4 is not reached and GetScaleX still returns 1. The two reads show only one
    // message.
    EXPECT_DOUBLE_EQ(dialog.GetAngle(), 360);
    EXPECT_DOUBLE_EQ(dialog.GetScaleX(), 1);
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"0와(과) 360 사이의 숫자를 입력하십시오."});
    angle->setText("12.7");
    // Once the angle is valid, the 4 that was waiting in the edit is taken without being typed
    // again.
    EXPECT_DOUBLE_EQ(dialog.GetScaleX(), 4);
    EXPECT_DOUBLE_EQ(dialog.GetAngle(), 12.7);

    CMXTextInputDlg text;
    Record(text);
    auto* textSpin = MXFindControl<QSpinBox>(&text, 1111);
    ASSERT_NE(textSpin, nullptr);
    textSpin->stepBy(-1);
    // The text dialog's spin wraps in the same way: one step down from its starting angle gives
    // 360.
    EXPECT_DOUBLE_EQ(text.GetAngle(), 360);
}

TEST(InputOptionDialogs, SymbolDialogListsSymbolsByNameAndHandsOutNumbers)
{
    CMXVectorEngine dataSet;
    for (const char* name : {"tree", "bridge"}) {
        auto* symbol = new CMXSymbol;
        symbol->SetName(name);
        symbol->AddEntity(MakePoint(0, 0, 0));
        dataSet.AddSymbol(symbol);
    }
    // The symbol list keeps the order of adding, so "bridge" is at 1 here although it comes first
    // in the dialog's sorted list. Comparing with these pointers shows that the rows are matched
    // to the right symbols.
    const CMXSymbol* bridge = dataSet.m_mxSymbolList.GetAt(1);
    const CMXSymbol* tree = dataSet.m_mxSymbolList.GetAt(0);
    CMXSymbolInputDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    // Before the list is filled nothing is selected, and -1 stands for that.
    EXPECT_EQ(dialog.GetSelectedSymbol(), -1);
    dialog.FillSymbolList(&dataSet);
    auto* list = MXFindControl<QListWidget>(&dialog, 1114);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "bridge");
    EXPECT_EQ(dialog.GetSelectedSymbol(), bridge->m_nSymbolId);
    // Filling selects the first row, and the preview follows. It holds the very symbol of the data
    // set and not a copy.
    EXPECT_EQ(dialog.Preview()->GetSymbol(), bridge);
    list->setCurrentRow(1);
    EXPECT_EQ(sent.back(), Message(UWM_MX_RESET_INPUT_FEEDBACK, 0, 0));
    EXPECT_EQ(dialog.GetSelectedSymbol(), tree->m_nSymbolId);
    EXPECT_EQ(dialog.Preview()->GetSymbol(), tree);
    // The map closes: nothing is left to hand out.
    dialog.OnDocumentCleared();
    // The preview had pointed at a symbol owned outside the dialog, so both the selection and that
    // pointer have to be dropped when the map goes.
    EXPECT_EQ(dialog.GetSelectedSymbol(), -1);
    EXPECT_EQ(dialog.Preview()->GetSymbol(), nullptr);
    sent.clear();
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    // Enter closes this dialog and sends the closing message, whereas in the circle dialog it does
    // nothing.
    EXPECT_EQ(sent, std::vector<Message>{kClosed});
    EXPECT_FALSE(dialog.isVisible());
}

TEST(InputOptionDialogs, TextDialogGivesTheAlignmentByteAndRemembersTheStyle)
{
    CMXTextInputDlg dialog;
    std::vector<Message>& sent = Record(dialog);
    // The starting alignment is LEFT and BOTTOM, the pair that gives 0x88 in the table below.
    EXPECT_EQ(dialog.GetAlignment(), 0x88);
    auto* horizontal = MXFindControl<QComboBox>(&dialog, 1001);
    auto* vertical = MXFindControl<QComboBox>(&dialog, 1261);
    struct Alignment
    {
        const char* h;
        const char* v;
        int nByte;
    };
    // Each pair has the same digit in both halves, so these cases check the values 8, 4 and 2 but
    // not which half is horizontal. The 0x24 at the end of the test settles that.
    for (const Alignment& a : {Alignment{"H_CENTER", "V_CENTER", 0x44}, Alignment{"RIGHT", "TOP", 0x22},
                               Alignment{"LEFT", "BOTTOM", 0x88}}) {
        horizontal->setCurrentText(a.h);
        vertical->setCurrentText(a.v);
        EXPECT_EQ(dialog.GetAlignment(), a.nByte) << a.h << " " << a.v;
    }

    CMXTextStyleList three;
    for (const char* name : {"B", "A", "C"}) {
        auto style = std::make_unique<CMXTextStyle>();
        style->m_pszStyleName = name;
        // The numbers follow the order of adding: B is 10, A is 11 and C is 12. Sorted by name,
        // the first row is A, so the selected style's number is 11.
        style->m_nTextStyleId = static_cast<std::int16_t>(10 + three.GetCount());
        three.AddTail(std::move(style));
    }
    dialog.SetTextStyleList(&three);
    auto* styles = MXFindControl<QComboBox>(&dialog, 1157);
    ASSERT_EQ(styles->count(), 3);
    EXPECT_EQ(styles->itemText(0), "A");
    EXPECT_EQ(styles->itemText(1), "B");
    EXPECT_EQ(dialog.GetTextStyle(), 11);
    // Row 2 is "C" with the number 12. It is the row that is remembered, not the name or number,
    // as the next list shows.
    styles->setCurrentIndex(2);
    EXPECT_EQ(dialog.GetTextStyle(), 12);
    // Next time, with two styles, the remembered third entry becomes the last one.
    CMXTextStyleList two;
    for (const char* name : {"X", "Y"}) {
        auto style = std::make_unique<CMXTextStyle>();
        style->m_pszStyleName = name;
        style->m_nTextStyleId = static_cast<std::int16_t>(20 + two.GetCount());
        two.AddTail(std::move(style));
    }
    dialog.SetTextStyleList(&two);
    EXPECT_EQ(styles->currentText(), "Y");
    // Row 2 does not exist in a list of two, so the choice falls back to the last row, 1. That is
    // "Y", whose number is 20 + 1 = 21.
    EXPECT_EQ(dialog.GetTextStyle(), 21);

    auto* text = MXFindControl<QLineEdit>(&dialog, 1106);
    text->setText("도로");
    // Typing text asks the view for a refresh, not for the feedback reset that a symbol choice or
    // a radius sends.
    EXPECT_EQ(sent.back(), Message(UWM_MX_REFRESH_VIEW, 1, 0));
    EXPECT_EQ(dialog.GetText(), "도로");
    // Clears both the value handed out and the edit itself, so the old text cannot be read back
    // from either.
    dialog.ClearText();
    EXPECT_EQ(dialog.GetText(), "");
    EXPECT_TRUE(text->text().isEmpty());
    horizontal->setCurrentText("RIGHT");
    vertical->setCurrentText("V_CENTER");
    sent.clear();
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(sent, std::vector<Message>{kClosed});
    // The alignment chosen last is there when the dialog comes back.
    dialog.show();
    // RIGHT gives 0x20 and V_CENTER gives 0x04. The halves differ, so this also proves that the
    // horizontal part is the high one.
    EXPECT_EQ(dialog.GetAlignment(), 0x24);
}
