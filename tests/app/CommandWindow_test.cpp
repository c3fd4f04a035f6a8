// The command window ("결과창") of the running program: typed coordinates and command
// files act as clicks of the current tool, a mouse click on the map moves the origin of
// the relative commands, and the window is the program's message log.
#include "Control/MXFileDialog.h"
#include "ProgramTestSupport.h"
#include "Utility/ui/MXCommandEdit.h"
#include "Vector/Data/MXPoint.h"
#include "app/MXFrameLayout.h"

#include <QDockWidget>
#include <fstream>

namespace {

class CommandWindow : public ProgramTest
{
protected:
    CommandWindow()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
    }
    CMXCommandEdit* Edit() const
    {
        QWidget* pane = m_pFrame->EnsurePaneWindow(MX_PANE_COMMAND);
        return pane ? pane->findChild<CMXCommandEdit*>(QStringLiteral("1009")) : nullptr;
    }
    void Enter(const char* line)
    {
        QTest::keyClicks(Edit(), QString::fromLatin1(line));
        QTest::keyClick(Edit(), Qt::Key_Return);
    }
    QString LastLines(int nLines) const
    {
        const QStringList lines = Edit()->toPlainText().split('\n');
        return lines.mid(std::max<qsizetype>(0, lines.size() - nLines)).join('\n');
    }
    // The points of the active layer "B", where the point input puts them, in order.
    std::vector<CMXVertex> PointsOfB() const
    {
        std::vector<CMXVertex> points;
        CMXSystemLayer* layer = Active()->FindSystemLayerByName("B");
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity->GetType() == MX_ENTITY_POINT)
                points.push_back(static_cast<const CMXPoint*>(entity)->m_vtPoint);
        return points;
    }
};

void ExpectPoints(const std::vector<CMXVertex>& actual, const std::vector<CMXVertex>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9) << i;
    }
}

TEST_F(CommandWindow, TypedCoordinatesAreClicksOfTheCurrentTool)
{
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(m_pFrame->Pane(MX_PANE_COMMAND)->windowTitle(), QString::fromUtf8("결과창"));
    Choose(30401); // point input
    // Before any click the relative commands start in the middle of the map view.
    const CMXVertex centre = View()->ClientToWorld(QPoint(View()->width() / 2, View()->height() / 2));
    Enter("DX 0");
    Enter("XY 10,20,5");
    Enter("dx 5");
    Enter("DX 0,5");
    Enter("XY 1OO,2"); // refused: no point
    EXPECT_EQ(LastLines(2), QString::fromUtf8("[Command Error] 데이타 오류입니다.\n>> "));
    // A click on the map is the next origin.
    Click(150, 70);
    const CMXVertex clicked = PointsOfB().back();
    Enter("DA 10,90");
    Enter("MV 1,2");
    Enter("DX 1,1");
    ExpectPoints(PointsOfB(), {centre,
                               {10, 20, 5},
                               {15, 20, 5},
                               {15, 25, 5},
                               clicked,
                               {clicked.x, clicked.y + 10, clicked.z},
                               {2, 3, clicked.z}});
}

TEST_F(CommandWindow, CommandFilesWithCrLfAndLfEndsMakeTheSamePoints)
{
    const std::string lines[] = {"XY 0,0", "XY 10,0", "DX 0,10", "ZOOM", "MV 100,100", "DX 1,1"};
    std::string crlf, lf;
    for (const std::string& line : lines) {
        crlf += line + "\r\n";
        lf += line + "\n";
    }
    std::ofstream(Path("crlf.kvc"), std::ios::binary) << crlf;
    std::ofstream(Path("lf.kvc"), std::ios::binary) << lf;
    Choose(30401);
    CMXScriptedFileChooser files;
    files.PushPath(Path("crlf.kvc"));
    files.PushPath(Path("lf.kvc"));
    Enter("LCF");
    const std::vector<CMXVertex> first = PointsOfB();
    // The points report themselves; the ZOOM line is refused in between, with its file and
    // line; a fresh prompt ends it.
    const QString run = LastLines(7);
    EXPECT_TRUE(run.startsWith(QStringLiteral(">> LCF\n"))) << run.toStdString();
    EXPECT_EQ(run.count(QString::fromStdString("[Command Error] " + Path("crlf.kvc") +
                                               "의 4번째 줄: 지원하지 않는 명령입니다.")),
              1)
        << run.toStdString();
    EXPECT_EQ(LastLines(1), ">> ");
    Enter("lcf");
    const std::vector<CMXVertex> both = PointsOfB();
    ExpectPoints(first, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {101, 101, 0}});
    ExpectPoints(std::vector<CMXVertex>(both.begin() + 4, both.end()), first);
    EXPECT_EQ(files.Asked().size(), 2u);
}

TEST_F(CommandWindow, MapViewPassesItsKeysAndTheFramePrintsItsMessages)
{
    m_pFrame->AddCommandMessage("레이어를 읽었습니다.", MX_COMMAND_INFO);
    EXPECT_EQ(LastLines(2), QString::fromUtf8(" :레이어를 읽었습니다.\n>> "));
    // Characters typed on the map go to the command window; Backspace too while it holds some.
    QTest::keyClicks(View(), QStringLiteral("xy"));
    EXPECT_EQ(LastLines(1), ">> xy");
    QTest::keyClick(View(), Qt::Key_Backspace);
    EXPECT_EQ(LastLines(1), ">> x");
    QTest::keyClick(View(), Qt::Key_Backspace);
    // With nothing typed, Backspace is the view's: it goes back to the previous view.
    View()->ZoomAll();
    const int nSteps = View()->m_viewHistory.GetCount();
    QTest::keyClick(View(), Qt::Key_Backspace);
    EXPECT_EQ(View()->m_viewHistory.GetCount(), nSteps - 1);
    EXPECT_EQ(LastLines(1), ">> ");

    // Other windows set the origin of the relative commands through the frame.
    Choose(30401);
    const CMXVertex origin(7, 8, 9);
    m_pFrame->HandleUserMessage(UWM_MX_SET_LAST_POINT, reinterpret_cast<std::uintptr_t>(&origin), 0);
    Enter("DX 1");
    ExpectPoints({PointsOfB().back()}, {{8, 8, 9}});

    // Without a map window the point commands say they cannot run.
    Start({});
    Enter("XY 1,2");
    EXPECT_EQ(LastLines(2), QString::fromUtf8("[Command Error] 'XY' 명령을 수행할수 없습니다.\n>> "));
}

} // namespace
