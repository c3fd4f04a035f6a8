// The command window's text as the operator types into it: the prompt, the keys it takes
// and refuses, the lines it runs and what it shows for them.
#include "Control/MXFileDialog.h"
#include "Utility/ui/MXCommandDlgBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CClickRecorder : public IMXCommandView
{
public:
    bool HasActiveView() override { return true; }
    CMXVertex ViewCentre() override { return CMXVertex(0, 0, 0); }
    void SendClick(const CMXVertex& point) override
    {
        m_clicks.push_back(point);
        if (m_fnOnClick)
            m_fnOnClick();
    }
    void InvalidateView() override {}

    std::vector<CMXVertex> m_clicks;
    std::function<void()> m_fnOnClick;
};

class CommandEdit : public ::testing::Test
{
protected:
    CommandEdit()
    {
        m_bar.Edit()->SetView(&m_view);
        m_bar.resize(400, 200);
        m_bar.show();
    }
    CMXCommandEdit* Edit() const { return m_bar.Edit(); }
    QString Text() const { return Edit()->toPlainText(); }
    void Type(const char* keys) { QTest::keyClicks(Edit(), QString::fromUtf8(keys)); }
    void Press(Qt::Key key, int nTimes = 1)
    {
        for (int i = 0; i < nTimes; ++i)
            QTest::keyClick(Edit(), key);
    }

    CMXCommandDlgBar m_bar;
    CClickRecorder m_view;
};

TEST_F(CommandEdit, TypedLinesRunAndLeaveTheirTextAndAFreshPrompt)
{
    EXPECT_EQ(Text(), ">> ");
    EXPECT_TRUE(m_bar.IsInputEmpty());
    Type("xy 1,2");
    EXPECT_FALSE(m_bar.IsInputEmpty());
    Press(Qt::Key_Return);
    Type("ZOOM");
    Press(Qt::Key_Enter);
    Press(Qt::Key_Return); // an empty line only gives a new prompt
    EXPECT_EQ(Text(), ">> xy 1,2\n>> ZOOM\n[Command Error] 지원하지 않는 명령입니다.\n>> \n>> ");
    ASSERT_EQ(m_view.m_clicks.size(), 1u);
    EXPECT_EQ(m_view.m_clicks[0], CMXVertex(1, 2, 0));

    Type("help");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Text().endsWith(QString::fromUtf8("\n      XY x,y[,z]\t\t: 절대 좌표 셋팅\n\n>> ")));
    EXPECT_TRUE(Text().contains(QStringLiteral(">> help\n\n      CLEAR\t\t: ")));
    Type("clear");
    Press(Qt::Key_Return);
    EXPECT_EQ(Text(), ">> ");
}

TEST_F(CommandEdit, KeyboardFilterAndCaretStayOnTheTypedCommand)
{
    // Backspace and Left stop at the prompt; refused characters change nothing.
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Left);
    Type("+\t/;");
    QKeyEvent hangul(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("가"));
    QCoreApplication::sendEvent(Edit(), &hangul);
    m_bar.OnChar(0xAC00);
    QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
    Press(Qt::Key_Home);
    EXPECT_EQ(Text(), ">> ");
    EXPECT_EQ(Edit()->CaretColumn(), 3);

    // Edits in the middle of the line go into the command.
    Type("XY 1,2");
    Press(Qt::Key_Left, 2);
    Press(Qt::Key_Backspace); // the 1
    Type("15");
    Press(Qt::Key_Right, 5); // stops at the end
    Press(Qt::Key_Delete);   // nothing after the caret
    Press(Qt::Key_Left, 3);
    Press(Qt::Key_Delete); // the 5
    EXPECT_EQ(Text(), ">> XY 1,2");
    EXPECT_EQ(Edit()->PendingCommand(), "XY 1,2");
    // A click in the text puts the caret back at the end of the line.
    QTest::mouseClick(Edit()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(Edit()->CaretColumn(), 9);
    // The map view passes its characters on.
    m_bar.OnChar('0');
    m_bar.OnChar(13);
    ASSERT_EQ(m_view.m_clicks.size(), 1u);
    EXPECT_EQ(m_view.m_clicks[0], CMXVertex(1, 20, 0));

    // The window's own keys are taken before the menus' shortcuts; the others are not.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool bOwn;
    } keys[] = {{Qt::Key_L, Qt::ShiftModifier, "L", true},       {Qt::Key_Backspace, {}, "\b", true},
                {Qt::Key_C, Qt::ControlModifier, "\x03", false}, {Qt::Key_F2, {}, "", false},
                {Qt::Key_X, Qt::AltModifier, "x", false},        {Qt::Key_Plus, {}, "+", false}};
    for (const auto& k : keys) {
        QKeyEvent override(QEvent::ShortcutOverride, k.key, k.modifiers, QString::fromLatin1(k.text));
        QCoreApplication::sendEvent(Edit(), &override);
        EXPECT_EQ(override.isAccepted(), k.bOwn) << k.key;
    }
}

TEST_F(CommandEdit, MessagesGoBelowTheTypedTextAndBelowARunningCommand)
{
    Type("XY 1");
    m_bar.PrintMessage(" :first");
    EXPECT_EQ(Text(), ">> XY 1\n :first\n>> ");
    EXPECT_TRUE(m_bar.IsInputEmpty());
    // What was typed before the message is dropped.
    Press(Qt::Key_Return);
    EXPECT_TRUE(m_view.m_clicks.empty());

    // A message printed while a click runs comes before the next prompt, not after it.
    m_view.m_fnOnClick = [this] { m_bar.PrintMessage("[Error] during"); };
    Type("XY 1,1");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Text().endsWith(">> XY 1,1\n[Error] during\n>> ")) << Text().toStdString();
}

TEST_F(CommandEdit, LcfAsksForACommandFileAndCancelDoesNothing)
{
    CMXScriptedFileChooser files;
    files.PushCancel();
    Type("lcf");
    Press(Qt::Key_Return);
    ASSERT_EQ(files.Asked().size(), 1u);
    EXPECT_EQ(files.Asked()[0].kind, MXFileRequest::OpenFile);
    EXPECT_EQ(files.Asked()[0].defaultExtension, "kvc");
    EXPECT_EQ(files.Asked()[0].nameFilters, QStringList{"Kartovia Command Files(*.kvc)"});
    EXPECT_EQ(Text(), ">> lcf\n>> ");
}

} // namespace
