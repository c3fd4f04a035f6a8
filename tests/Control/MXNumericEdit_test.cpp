/*
 * Drives a line edit through the three ways its text can change and checks the text left behind.
 * Typing and pasting refuse input that could not become a number, but leave a value outside the
 * range alone. Clamping waits until the value is committed, by Commit, Enter or loss of focus.
 * Each test is a table of cases, and each case builds a fresh edit, so no text or caret carries
 * over.
 */
#include "Control/MXNumericEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TypingCase
{
    const char* name;
    // Selects the rule set: the tables use 1 for plain text, 2 for integers and 3 for reals.
    int kind;
    double min, max;
    const char* initial;
    int cursor;
    const char* typed;
    const char* expected;
};

// GoogleTest finds this by argument lookup and prints the case name on failure instead of the
// struct's raw bytes.
void PrintTo(const TypingCase& c, std::ostream* out)
{
    *out << c.name;
}

// Types text key by key; characters beyond ASCII arrive as an input method would send them.
void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, ch.toLatin1());
            continue;
        }
        // The character travels in the event's text, since no key code stands for it. sendEvent
        // delivers at once, so the next character already meets the updated text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

class MXNumericEditTyping : public ::testing::TestWithParam<TypingCase>
{
};

TEST_P(MXNumericEditTyping, KeepsOnlyTextThatCanBecomeANumber)
{
    const TypingCase& c = GetParam();
    // The second argument limits the length. It cuts twelve typed letters to ten in the text
    // cases; the number cases stay below it.
    CMXNumericEdit edit(c.kind, 10, c.min, c.max);
    edit.setText(QString::fromUtf8(c.initial));
    // Must follow setText, which moves the cursor to the end.
    edit.setCursorPosition(c.cursor);
    TypeText(&edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.text().toStdString(), c.expected);
}

// Integers and reals part ways on a leading zero: typing 007 ends as 7 for an integer but as 0 for
// a real, where further digits after the zero are refused until a point comes. A refused key
// leaves the rest of the text as it was, so 1.2.3 ends as 1.23.
INSTANTIATE_TEST_SUITE_P(Rules, MXNumericEditTyping,
                         ::testing::Values(
                             // Integers: nothing is clamped while typing, so 50 can be typed into 10..100.
                             TypingCase{"integer in range", 2, 10, 100, "", 0, "50", "50"},
                             TypingCase{"integer below the range", 2, 10, 100, "", 0, "5", "5"},
                             TypingCase{"integer letters", 2, 0, 100, "", 0, "1a2.b3", "123"},
                             TypingCase{"integer leading zero", 2, 0, 100, "", 0, "007", "7"},
                             TypingCase{"integer zero after minus", 2, -100, 100, "", 0, "-05", "-5"},
                             TypingCase{"integer minus inside", 2, -100, 100, "12", 1, "-", "12"},
                             TypingCase{"integer minus in front", 2, -100, 100, "12", 0, "-", "-12"},
                             TypingCase{"integer second minus", 2, -100, 100, "-12", 0, "-", "-12"},
                             TypingCase{"integer digit before minus", 2, -100, 100, "-12", 0, "3", "-12"},
                             TypingCase{"integer zero inside", 2, 0, 1000, "15", 1, "0", "105"},
                             TypingCase{"integer zero in front of digits", 2, 0, 1000, "15", 0, "0", "15"},
                             TypingCase{"integer Korean", 2, 0, 100, "1", 1, "가", "1"},
                             // Reals.
                             TypingCase{"real point first", 3, -10, 10, "", 0, ".", "0."},
                             TypingCase{"real point after minus", 3, -10, 10, "", 0, "-.", "-0."},
                             TypingCase{"real second point", 3, -10, 10, "", 0, "1.2.3", "1.23"},
                             TypingCase{"real leading zeros", 3, 0, 1000, "", 0, "007", "0"},
                             TypingCase{"real zero after minus", 3, -10, 10, "", 0, "-05", "-0"},
                             TypingCase{"real point before digits", 3, -10, 10, "5", 0, ".", "0.5"},
                             TypingCase{"real zero before digits", 3, 0, 100, "5", 0, "0", "5"},
                             TypingCase{"real number", 3, 0, 1000, "", 0, "12.75", "12.75"},
                             TypingCase{"real letters", 3, 0, 1000, "", 0, "1e5", "15"},
                             // Text: the limit counts every character, Korean ones too.
                             TypingCase{"text limit", 1, 0, 0, "", 0, "abcdefghijkl", "abcdefghij"},
                             TypingCase{"text Korean limit", 1, 0, 0, "", 0, "가나다라마바사아자차카타",
                                        "가나다라마바사아자차"}),
                         [](const ::testing::TestParamInfo<TypingCase>& info) {
                             // Test names may hold only ASCII letters, digits and underscores, so
                             // "integer in range" becomes integer_in_range. Two case names that
                             // differ only in punctuation would collide.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Empty text or a lone minus commits as zero moved into the range: 10 for 10..100, 0 for -10..10,
// -5 for -10..-5. A real that has to be replaced is written with six decimals, while one already
// in range keeps its text, even an unfinished "1.". The twenty-digit integer exceeds 64 bits and
// must still end at the upper bound.
TEST(MXNumericEdit, ClampsWhenTheValueIsCommitted)
{
    struct Case
    {
        int kind;
        double min, max;
        const char* text;
        const char* committed;
    } cases[] = {
        {2, 10, 100, "5", "10"},     {2, 10, 100, "", "10"},
        {2, 10, 100, "50", "50"},    {2, 10, 100, "500", "100"},
        {2, -10, 10, "", "0"},       {2, -10, -5, "", "-5"},
        {2, 10, 100, "-", "10"},     {2, 0, 100, "99999999999999999999", "100"},
        {3, 0.5, 2, "", "0.500000"}, {3, 0.5, 2, "3", "2.000000"},
        {3, 0.5, 2, "1.", "1."},     {3, -1, 1, "-0.", "-0."},
        {3, -1, 1, "-", "0.000000"}, {1, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        CMXNumericEdit edit(c.kind, 255, c.min, c.max);
        edit.setText(c.text);
        edit.Commit();
        EXPECT_EQ(edit.text().toStdString(), c.committed) << c.kind << " '" << c.text << "'";
    }

    // Enter and focus loss commit.
    QWidget host;
    CMXNumericEdit edit(2, 255, 10, 100, &host);
    CMXNumericEdit other(&host);
    host.show();
    edit.setFocus();
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(edit.text(), "5");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "10");
    edit.setText("");
    // Sent straight to the edit, so the check does not depend on the window system moving the
    // focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &focusOut);
    EXPECT_EQ(edit.text(), "10");
}

// A numeric paste is all or nothing: the text that would result is judged as a whole, and a
// refusal leaves text and caret unchanged. Plain text is instead cut to the room left. With "abc"
// and its b selected, two characters stay, so eight of the ten Korean ones fit and the caret ends
// at 1 + 8 = 9.
TEST(MXNumericEdit, PasteRules)
{
    struct Case
    {
        int kind;
        const char* text;
        // With length 0 the start is simply the caret position.
        int selectionStart, selectionLength;
        const char* clipboard;
        const char* expected;
        int caret;
    } cases[] = {
        {2, "", 0, 0, "12a", "", 0},
        {2, "", 0, 0, "1234", "1234", 4},
        {2, "15", 1, 0, "23", "1235", 3},
        {2, "15", 0, 0, "0", "15", 0},
        {2, "", 0, 0, "-012", "", 0},
        {2, "", 0, 0, "-12", "-12", 3},
        {2, "123", 1, 1, "", "13", 1}, // an empty clipboard removes the selection
        {2, "123", 0, 1, "", "23", 0},
        {2, "100", 0, 1, "", "100", 1}, // would leave a leading zero
        {3, "", 0, 0, "0.25", "0.25", 4},
        {3, "", 0, 0, "007", "", 0},
        {3, "", 0, 0, "-0.5", "-0.5", 4},
        {3, "", 0, 0, "-05", "", 0},
        {3, "", 0, 0, "-.5", "", 0},
        {3, "1.5", 3, 0, ".2", "1.5", 3},
        {3, "", 0, 0, "1,5", "", 0},
        {1, "abc", 3, 0, "defghijklmnop", "abcdefghij", 10}, // cut to fit 10 characters
        {1, "abc", 1, 1, "가나다라마바사아자차", "a가나다라마바사아c", 9},
        {1, "abcdefghij", 10, 0, "xyz", "abcdefghij", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " <- " + c.clipboard);
        // The clipboard is shared by the whole process, so each case sets it anew before pasting.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        CMXNumericEdit edit(c.kind, 10, -1000, 1000);
        edit.setText(QString::fromUtf8(c.text));
        if (c.selectionLength > 0)
            edit.setSelection(c.selectionStart, c.selectionLength);
        else
            edit.setCursorPosition(c.selectionStart);
        QTest::keySequence(&edit, QKeySequence::Paste);
        EXPECT_EQ(edit.text().toStdString(), c.expected);
        EXPECT_EQ(edit.cursorPosition(), c.caret);
    }
}

} // namespace
