#include "FrameworkServerTest.h"

#include "../Vector/EngineTestSupport.h"

#include "Control/GridCtrl.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/ui/MXFWDFeatureInfoDlg.h"
#include "Platform/Profile.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXLine.h"

#include <QLineEdit>
#include <QTableWidgetItem>
#include <QTest>
#include <csignal>
#include <fstream>
#include <optional>

using namespace FrameworkServerTest;

namespace {

std::string Ufid(char c)
{
    return std::string(33, c) + "0";
}

// Three building outlines of class 건물경계 on one spot, each with its framework row, and
// the Feature Information dialog the tool fills (its Update recorded, not sent).
class FeatureInfoTool : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        CAdminConnection admin(m_hpolygonDb);
        ASSERT_EQ(admin.Query("INSERT INTO \"건물경계\" (setof_ugid, ufid, name, val) VALUES (11, $1, 'one', 2.126), "
                              "(12, $2, 'two', NULL), (13, $3, 'three', 3)",
                              {Ufid('A'), Ufid('B'), Ufid('C')}),
                  std::vector<std::string>{});
        ASSERT_TRUE(Connect(m_hpolygonDb));
        CMXUserLayer* group = AddGroup(m_data, "건물");
        const short nLayer = AddLayer(m_data, *group, "건물경계")->m_nLayerId;
        for (char c : {'A', 'B', 'C'}) {
            auto* line = new CMXLine;
            line->m_nLayerId = nLayer;
            line->AddVertex(0, 0, 0);
            line->AddVertex(1, 1, 0);
            line->m_strUFID = Ufid(c);
            m_data.AddEntity(line);
            m_picked.AddTail(line);
        }
        m_dialog.m_fnSend = [this](int id, std::uintptr_t, std::intptr_t) -> std::intptr_t {
            m_sent.push_back(id);
            return 0;
        };
        m_tool.m_pDialog = &m_dialog;
    }

    // Types the text into a cell as the operator does, in the cell's own editor, and ends
    // the edit with Enter or (bEnter false) leaves it open, as when the operator goes
    // straight to Update; false when the cell offers no editor.
    bool TypeInto(int row, int column, const QString& text, bool bEnter = true)
    {
        CGridCtrl* grid = m_dialog.m_wndGrid;
        QTableWidgetItem* cell = grid->item(row, column);
        grid->setCurrentItem(cell);
        grid->editItem(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
        if (!editor || !editor->isVisible())
            return false;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        if (bEnter) {
            QTest::keyClick(editor, Qt::Key_Return);
            // The grid takes the text and closes the editor from its event loop.
            QCoreApplication::processEvents();
        }
        return true;
    }

    std::string Cell(int row, int column)
    {
        const QTableWidgetItem* item = m_dialog.m_wndGrid->item(row, column);
        return item ? item->text().toStdString() : "(none)";
    }

    CMXVectorEngine m_data;
    CMXCursorList m_picked;
    CMXFWDFeatureInfoDlg m_dialog;
    CMXFWDFeatureInfoTool m_tool;
    std::vector<int> m_sent;
};

TEST_F(FeatureInfoTool, APickOfThreeShowsTheFirstAndRightClicksStepToTheOthers)
{
    m_tool.OnPick(m_picked);
    ASSERT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_tool.GetHeldEntity(), m_picked.GetAt(0));
    const MXFWDFeatureInfo& shown = m_dialog.m_info;
    EXPECT_EQ(shown.frameworkClass, "건물");
    EXPECT_EQ(shown.className, "건물경계");
    EXPECT_EQ(shown.ugid, "11");
    EXPECT_EQ(shown.ufid, Ufid('A'));
    EXPECT_EQ(shown.types, (std::vector<std::string>{"string", "float"}));
    EXPECT_EQ(Cell(0, 0), "name");
    EXPECT_EQ(Cell(0, 1), "one");
    EXPECT_EQ(Cell(1, 1), "2.13");

    m_tool.ShowNext();
    EXPECT_EQ(m_dialog.m_info.ufid, Ufid('B'));
    // A null value is shown empty and has no type to write back.
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(m_dialog.m_info.types[1], "null");
    m_tool.ShowNext();
    EXPECT_EQ(m_dialog.m_info.ugid, "13");
    m_tool.ShowNext();
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_tool.GetHeldEntity(), nullptr);

    // An empty pick empties the grid and shows nothing.
    CMXCursorList none;
    m_tool.OnPick(none);
    EXPECT_EQ(m_dialog.m_wndGrid->rowCount(), 0);
    EXPECT_EQ(m_tool.GetHeldEntity(), nullptr);
}

TEST_F(FeatureInfoTool, UpdateWritesTypedValuesAndKeepsUneditedNumbersWhole)
{
    m_tool.OnPick(m_picked);
    m_dialog.m_wndGrid->item(0, 1)->setText(QStringLiteral("It's"));
    m_dialog.OnUpdate();
    EXPECT_EQ(m_sent, std::vector<int>{UWM_MX_FEATURE_INFO_UPDATE});
    EXPECT_FALSE(m_dialog.isVisible());
    m_tool.UpdateAttributes();
    CAdminConnection admin(m_hpolygonDb);
    EXPECT_EQ(admin.Value("SELECT name || ' ' || val FROM \"건물경계\" WHERE ufid = $1", {Ufid('A')}), "It's 2.126");

    // A text that is no number is refused by the server for the number column.
    m_tool.OnPick(m_picked);
    m_dialog.m_wndGrid->item(1, 1)->setText(QStringLiteral("abc"));
    m_dialog.OnUpdate();
    m_tool.UpdateAttributes();
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(admin.Value("SELECT name || ' ' || val FROM \"건물경계\" WHERE ufid = $1", {Ufid('A')}), "It's 2.126");
}

TEST_F(FeatureInfoTool, WithoutARowOrAConnectionOnlyTheLayerNamesAreShown)
{
    auto* stray = new CMXLine;
    stray->m_nLayerId = m_picked.GetAt(0)->m_nLayerId;
    stray->m_strUFID = Ufid('Z');
    m_data.AddEntity(stray);
    CMXCursorList picked;
    picked.AddTail(stray);
    m_tool.OnPick(picked);
    EXPECT_EQ(m_dialog.m_info.className, "건물경계");
    EXPECT_EQ(m_dialog.m_info.ugid, std::to_string(stray->m_nId));
    EXPECT_EQ(m_dialog.m_wndGrid->rowCount(), 0);
    m_tool.UpdateAttributes();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Table is not existed"});
}

TEST_F(FeatureInfoTool, AnotherSessionsChangeIsNeverRevertedUntold)
{
    // Another operator acts on feature A between this tool's showing it and its update of
    // the name; the tool may show it again (a fresh pick) before the update.
    const struct
    {
        const char* other;
        bool bShowAgain;
        // Empty: the name is written; else the refusal named with the feature.
        const char* refusal;
        const char* rowAfter;
    } cases[] = {
        {"", false, "", "mine 2.126"},
        {"UPDATE \"건물경계\" SET val = 9 WHERE ufid = $1", false, "다른 사용자가 바꾸었습니다", "one 9"},
        {"UPDATE \"건물경계\" SET name = 'theirs' WHERE ufid = $1", false, "다른 사용자가 바꾸었습니다",
         "theirs 2.126"},
        {"DELETE FROM \"건물경계\" WHERE ufid = $1", false, "다른 사용자가 지웠습니다", "(no row)"},
        // Shown again, the row's present values are the base: only the name changes.
        {"UPDATE \"건물경계\" SET val = 9 WHERE ufid = $1", true, "", "mine 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.other) + (c.bShowAgain ? " / shown again" : ""));
        CAdminConnection admin(m_hpolygonDb);
        admin.Query("DELETE FROM \"건물경계\" WHERE ufid = $1", {Ufid('A')});
        admin.Query("INSERT INTO \"건물경계\" (setof_ugid, ufid, name, val) VALUES (11, $1, 'one', 2.126)",
                    {Ufid('A')});
        m_prompts.Clear();
        m_tool.OnPick(m_picked);
        if (*c.other) {
            ASSERT_EQ(admin.Query(c.other, {Ufid('A')}), std::vector<std::string>{});
        }
        if (c.bShowAgain)
            m_tool.OnPick(m_picked);
        m_dialog.m_wndGrid->item(0, 1)->setText(QStringLiteral("mine"));
        m_dialog.OnUpdate();
        m_tool.UpdateAttributes();
        EXPECT_EQ(admin.Value("SELECT name || ' ' || val FROM \"건물경계\" WHERE ufid = $1", {Ufid('A')}), c.rowAfter);
        if (!*c.refusal) {
            EXPECT_TRUE(m_prompts.Shown().empty());
            continue;
        }
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("건물경계 " + Ufid('A') + ": " + c.refusal), std::string::npos)
            << m_prompts.Shown()[0].text;
    }
}

TEST_F(FeatureInfoTool, AnUpdateThatWaitedForALockInVainIsRolledBackNotCommitted)
{
    // What the client sends to this database is written to the server's log, and its waits
    // for a lock end within a second.
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_EQ(admin.Query("ALTER DATABASE \"" + m_hpolygonDb + "\" SET log_statement = 'all'"),
              std::vector<std::string>{});
    MXProfile::WriteProfileInt("Framework", "LockTimeout", 1);
    ASSERT_TRUE(Connect(m_hpolygonDb));
    MXProfile::RemoveProfileValue("Framework", "LockTimeout");
    const std::string pid = ClientBackend(m_hpolygonDb);
    // Another operator holds the row of feature A.
    CAdminConnection other(m_hpolygonDb);
    other.Query("BEGIN");
    ASSERT_EQ(other.Query("SELECT 1 FROM \"건물경계\" WHERE ufid = $1 FOR UPDATE", {Ufid('A')}),
              std::vector<std::string>{"1"});
    m_tool.OnPick(m_picked);
    m_dialog.m_wndGrid->item(0, 1)->setText(QStringLiteral("mine"));
    m_dialog.OnUpdate();
    m_prompts.Clear();
    m_tool.UpdateAttributes();
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("건물경계 " + Ufid('A') + ": 다른 사용자"), std::string::npos)
        << m_prompts.Shown()[0].text;
    EXPECT_NE(m_prompts.Shown()[0].text.find("lock timeout"), std::string::npos) << m_prompts.Shown()[0].text;
    EXPECT_FALSE(CMXFrameworkSession::Instance().InTransaction());
    other.Query("ROLLBACK");
    EXPECT_EQ(admin.Value("SELECT name FROM \"건물경계\" WHERE ufid = $1", {Ufid('A')}), "one");
    // The client's transaction ended with a ROLLBACK; no COMMIT went out.
    std::ifstream log(std::string(KARTOVIA_FRAMEWORK_SERVER_DIR) + "/server.log");
    std::vector<std::string> ended;
    for (std::string line; std::getline(log, line);)
        if (line.find("[" + pid + "]") != std::string::npos)
            for (const std::string statement : {"statement: COMMIT", "statement: ROLLBACK"})
                if (line.size() >= statement.size() &&
                    line.compare(line.size() - statement.size(), statement.size(), statement) == 0)
                    ended.push_back(statement);
    EXPECT_EQ(ended, std::vector<std::string>{"statement: ROLLBACK"});
}

TEST_F(FeatureInfoTool, TheDialogsOwnSecondUpdateIsTakenAsItsOwn)
{
    m_tool.OnPick(m_picked);
    CAdminConnection admin(m_hpolygonDb);
    // Two updates from the one dialog, the second without a fresh pick: the first one's
    // new version is the dialog's, so the second is no "other user's change".
    // The names are not to be edited.
    EXPECT_FALSE(TypeInto(0, 0, QStringLiteral("other")));
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        // The first edit ended with Enter, the second left open for Update.
        const bool bEnter = std::string(name) == "first";
        ASSERT_TRUE(TypeInto(0, 1, QString::fromUtf8(name), bEnter));
        if (bEnter) {
            EXPECT_EQ(Cell(0, 1), name);
        }
        m_dialog.OnUpdate();
        m_tool.UpdateAttributes();
        EXPECT_TRUE(m_prompts.Shown().empty()) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
        EXPECT_EQ(admin.Value("SELECT name || ' ' || val FROM \"건물경계\" WHERE ufid = $1", {Ufid('A')}),
                  std::string(name) + " 2.126");
        EXPECT_EQ(m_dialog.m_info.stored[0], name);
        EXPECT_EQ(Cell(0, 1), name);
        // Update hides the dialog; the one dialog of the main frame is shown again as it
        // was, the row not read anew.
        EXPECT_FALSE(m_dialog.isVisible());
        m_dialog.show();
    }
    // Another user's change after it is still refused and named.
    ASSERT_EQ(admin.Query("UPDATE \"건물경계\" SET val = 9 WHERE ufid = $1", {Ufid('A')}), std::vector<std::string>{});
    ASSERT_TRUE(TypeInto(0, 1, QStringLiteral("third")));
    m_dialog.OnUpdate();
    m_tool.UpdateAttributes();
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("다른 사용자가 바꾸었습니다"), std::string::npos);
    EXPECT_EQ(admin.Value("SELECT name || ' ' || val FROM \"건물경계\" WHERE ufid = $1", {Ufid('A')}), "second 9");
}

TEST_F(FeatureInfoTool, AReadTheStoppedServerNeverAnswersEndsWithinTheBoundWithAMessage)
{
    // The operator's Cancel in the wait window; without any window, the time limit.
    const struct
    {
        const char* what;
        bool bWindow;
        double dBound;
    } cases[] = {
        {"Cancel in the wait window", true, 3.0},
        {"no window: the time limit", false, 1.0 + 2.0 + 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MXProfile::WriteProfileInt("Framework", "StatementTimeout", 1);
        ASSERT_TRUE(Connect(m_hpolygonDb));
        MXProfile::RemoveProfileValue("Framework", "StatementTimeout");
        const std::string pid = ClientBackend(m_hpolygonDb);
        ASSERT_NE(pid, "(no row)");
        m_prompts.Clear();
        std::optional<CWaitWindowScope> window;
        if (c.bWindow)
            window.emplace([this] { return true; });
        ASSERT_EQ(::kill(std::stoi(pid), SIGSTOP), 0);
        const Clock::time_point start = Clock::now();
        m_tool.OnPick(m_picked);
        const double dWaited = SecondsSince(start);
        ::kill(std::stoi(pid), SIGCONT);
        // From the Cancel (shown half a second into the wait), or from the start.
        if (c.bWindow) {
            ASSERT_TRUE(window->Cancel().pressedAt.has_value());
            EXPECT_LT(std::chrono::duration<double>(Clock::now() - *window->Cancel().pressedAt).count(),
                      c.dBound + 1.0);
        } else {
            EXPECT_LT(dWaited, c.dBound + 1.5);
        }
        // The dialog shows what the map knows, and the operator is told why no more.
        EXPECT_EQ(m_dialog.m_info.className, "건물경계");
        EXPECT_EQ(m_dialog.m_info.ugid, std::to_string(m_picked.GetAt(0)->m_nId));
        EXPECT_EQ(m_dialog.m_wndGrid->rowCount(), 0);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("속성을 읽지 못하였습니다"), std::string::npos)
            << m_prompts.Shown()[0].text;
        EXPECT_FALSE(CMXSpatialDB::IsConnected());
    }
    // Connected again, the row is as it was and is shown whole.
    ASSERT_TRUE(Connect(m_hpolygonDb));
    m_prompts.Clear();
    m_tool.OnPick(m_picked);
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(Cell(0, 1), "one");
}

} // namespace
