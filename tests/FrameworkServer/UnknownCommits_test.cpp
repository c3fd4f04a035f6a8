#include "FrameworkServerTest.h"
#include "LoopbackServers.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/Profile.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkServerTest;

namespace {

// Commits whose answer is lost while the server still works on them: every new point makes
// the COMMIT wait at a gate the test holds (an advisory lock taken by a deferred check, one
// gate for each window: the points of window w lie at y = w + 1 and wait at gate w + 1),
// and the path the client reaches the server by (TCP on 127.0.0.1, relayed to the server's
// socket) goes deaf once the COMMIT waits there: the client's Cancel never reaches the
// server, so the client gives the connection up not knowing what became of the commit, and
// the server decides when the test opens the gate (or ends the session: not stored).
// A window's send waits for the UGID counter the window before holds until that one's
// commit ends: the test decides the one before while the next waits for the counter.
class UnknownCommits : public CFrameworkDatabaseTest
{
protected:
    static constexpr int kPoints = 50;

    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        m_admin = std::make_unique<CAdminConnection>(m_hpolygonDb);
        for (const char* statement :
             {"CREATE FUNCTION wait_at_gate() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM "
              "pg_advisory_xact_lock_shared(ST_Y(NEW.location)::int); RETURN NULL; END$$",
              "CREATE CONSTRAINT TRIGGER wait_at_gate AFTER INSERT ON \"점객체\" DEFERRABLE INITIALLY DEFERRED FOR "
              "EACH ROW EXECUTE FUNCTION wait_at_gate()"})
            ASSERT_EQ(m_admin->Query(statement), std::vector<std::string>{}) << statement;
        m_gate = std::make_unique<CAdminConnection>(m_hpolygonDb);
        // The commits wait at the gate longer than the default lock limit may allow.
        MXProfile::WriteProfileInt("Framework", "LockTimeout", 300);
        m_system = m_admin->Value("SELECT system_identifier FROM pg_control_system()");
    }
    void TearDown() override
    {
        m_gate.reset();
        m_admin.reset();
        MXProfile::RemoveProfileValue("Framework", "LockTimeout");
        MXSetFrameworkServerSetting({});
        CFrameworkDatabaseTest::TearDown();
    }

    // Connects over the relay (the operator chose to go without TLS for it: the test
    // server offers none), or over the local socket.
    bool ConnectBy(bool bTcp)
    {
        if (bTcp)
            MXSetFrameworkServerSetting({"127.0.0.1", m_path.Port(), "prefer", "127.0.0.1:" + m_path.Port()});
        else
            MXSetFrameworkServerSetting({});
        return Connect(m_hpolygonDb);
    }

    // The server decides the commit waiting at the gate: stored (the gate opens) or not
    // (its session is ended first). Waits until the session is gone.
    void Decide(int nGate, const std::string& pid, bool bStored)
    {
        if (!bStored) {
            EXPECT_EQ(m_admin->Value("SELECT pg_terminate_backend(" + pid + ")"), "t");
        }
        EXPECT_EQ(m_gate->Value("SELECT pg_advisory_unlock(" + std::to_string(nGate) + ")"), "t");
        EXPECT_TRUE(WaitUntil(
            [&] { return m_admin->Value("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) == "0"; }));
    }

    // The window's points, sent over the relay: the COMMIT waits at the window's gate, the
    // path goes deaf, the Cancel is given up. While the send waits for the counter, the
    // commit of the window before is decided (fnDecideBefore). Returns the server process
    // that keeps the commit.
    std::string SendUnknown(CEditedMap& map, int nGate, const std::function<void()>& fnDecideBefore)
    {
        m_path.Hear();
        m_prompts.Clear();
        EXPECT_TRUE(ConnectBy(true)) << CMXSpatialDB::LastError();
        const std::string pid = std::to_string(PQbackendPID(CMXFrameworkSession::Instance().Connection()));
        for (int i = 0; i < kPoints; ++i)
            map.Draw(i, nGate);
        auto cancel = std::make_shared<CScriptedCancel>();
        bool bDecided = !fnDecideBefore;
        cancel->fnPress = [&] {
            const std::string waiting = m_admin->Value("SELECT wait_event FROM pg_stat_activity WHERE pid = " + pid);
            if (waiting == "transactionid" && !bDecided) {
                bDecided = true;
                fnDecideBefore();
            }
            if (waiting != "advisory")
                return false;
            m_path.GoDeaf();
            return true;
        };
        CScriptedProgress progress(cancel);
        EXPECT_FALSE(MXFWDApplyEditRecords(map.undo, {}, &progress));
        EXPECT_TRUE(bDecided);
        EXPECT_TRUE(cancel->pressedAt.has_value());
        EXPECT_LT(cancel->SincePress(), 3.0);
        // (After what the connect said of the window before, still at its gate then: told
        // once, not again at the send.)
        EXPECT_EQ(m_prompts.ShownTexts().size(), fnDecideBefore ? 2u : 1u);
        if (fnDecideBefore && !m_prompts.ShownTexts().empty()) {
            EXPECT_NE(m_prompts.ShownTexts()[0].find("아직 끝나지 않았습니다"), std::string::npos)
                << m_prompts.ShownTexts()[0];
        }
        if (!m_prompts.ShownTexts().empty()) {
            EXPECT_NE(m_prompts.ShownTexts().back().find("반영되었는지 알 수 없습니다"), std::string::npos)
                << m_prompts.ShownTexts().back();
        }
        EXPECT_TRUE(MXFWDHasUnknownSend(map.undo));
        EXPECT_FALSE(CMXSpatialDB::IsConnected());
        return pid;
    }
    static bool WaitUntil(const std::function<bool()>& fnDone)
    {
        for (int i = 0; i < 400; ++i) {
            if (fnDone())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    // The window's points stored: how many rows, how many UFIDs, and whether they are the
    // UFIDs the window's points now carry.
    std::string Stored(const CEditedMap& map, int nRow)
    {
        std::string ufids;
        for (const CMXSystemLayer* layer : map.data.FindUserLayerByName("교통")->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                ufids += (ufids.empty() ? "{\"" : ",\"") + entity->m_strUFID + "\"";
        ufids += "}";
        return m_admin->Value("SELECT count(*) || ' rows ' || count(DISTINCT ufid) || ' ufids ' || "
                              "bool_and(ufid = ANY($2::text[])) FROM \"점객체\" WHERE ST_Y(location) = $1",
                              {std::to_string(nRow), ufids});
    }

    CDarkeningPath m_path;
    std::unique_ptr<CAdminConnection> m_admin;
    std::unique_ptr<CAdminConnection> m_gate;
    std::string m_system;
};

TEST_F(UnknownCommits, EachHistoryIsStoredOnceWhicheverWindowOrRouteLearnsTheOutcome)
{
    const std::string stored = std::to_string(kPoints) + " rows " + std::to_string(kPoints) + " ufids true";
    // Who learns the last window's outcome (the earlier ones are told at the first
    // reconnect, their commits having ended meanwhile).
    enum class Resolver
    {
        FirstWindowSends,
        LastWindowSends,
        ReconnectOverTheSocket,
    };
    const struct
    {
        const char* what;
        int nWindows;
        bool bTcpFirst; // the reconnect while the last commit still waits: over TCP, else the socket
        Resolver resolver;
        bool bFirstStored; // else the server rolls the first window's commit back
    } cases[] = {
        {"one window, learnt at its next send", 1, true, Resolver::FirstWindowSends, true},
        {"one window not stored, learnt by a reconnect over the socket", 1, true, Resolver::ReconnectOverTheSocket,
         false},
        {"two windows, the first stored, the second learnt at the first one's send", 2, true,
         Resolver::FirstWindowSends, true},
        {"two windows, the first not stored, the second learnt at its own send", 2, false, Resolver::LastWindowSends,
         false},
        {"two windows, the second learnt by a reconnect over the socket", 2, true, Resolver::ReconnectOverTheSocket,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_admin->Query("DELETE FROM \"점객체\""), std::vector<std::string>{});
        for (int nGate = 1; nGate <= c.nWindows; ++nGate)
            ASSERT_EQ(m_gate->Value("SELECT pg_advisory_lock(" + std::to_string(nGate) + ")"), "");
        std::vector<std::unique_ptr<CEditedMap>> windows;
        std::vector<std::string> pids;
        const auto fate = [&](std::size_t w) { return w > 0 || c.bFirstStored; };
        for (int w = 0; w < c.nWindows; ++w) {
            windows.push_back(std::make_unique<CEditedMap>());
            windows.back()->data.m_pszFilePath = "/maps/w" + std::to_string(w + 1) + ".kvs";
            std::function<void()> fnDecideBefore;
            if (w > 0)
                fnDecideBefore = [&, w] { Decide(w, pids[w - 1], fate(w - 1)); };
            pids.push_back(SendUnknown(*windows.back(), w + 1, fnDecideBefore));
        }
        const std::size_t last = windows.size() - 1;
        // Connecting again while the last commit still waits: the server tells what it
        // knows (the earlier windows' outcomes), naming the database, and says the last one
        // is not over; that window's send is refused, with a caption, its history kept.
        m_path.Hear();
        m_prompts.Clear();
        ASSERT_TRUE(ConnectBy(c.bTcpFirst)) << CMXSpatialDB::LastError();
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        std::string told = m_prompts.ShownTexts()[0];
        const std::string lastMap = "지도 'w" + std::to_string(last + 1) + ".kvs'의 반영(COMMIT)은";
        EXPECT_NE(told.find(lastMap + " 데이터베이스 " + CMXFrameworkSession::Instance().m_identityLabel +
                            "에 아직 끝나지 않았습니다"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(m_system), std::string::npos) << told;
        if (c.nWindows > 1) {
            EXPECT_NE(told.find(std::string("지도 'w1.kvs'의 반영(COMMIT)은 데이터베이스 ") +
                                CMXFrameworkSession::Instance().m_identityLabel + "에 " +
                                (c.bFirstStored ? "저장되었습니다" : "저장되지 않았습니다")),
                      std::string::npos)
                << told;
            EXPECT_FALSE(MXFWDHasUnknownSend(windows[0]->undo));
        }
        // The window's own send is refused, and the line of its pending commit, told at the
        // connect, is not told again.
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(windows[last]->undo));
        ASSERT_EQ(m_prompts.Shown().size(), 1u) << m_prompts.ShownTexts()[0];
        EXPECT_NE(m_prompts.Shown().back().text.find("아직 알 수 없어"), std::string::npos)
            << m_prompts.Shown().back().text;
        EXPECT_NE(m_prompts.Shown().back().text.find(m_system), std::string::npos) << m_prompts.Shown().back().text;
        EXPECT_FALSE(m_prompts.Shown().back().caption.empty());
        EXPECT_TRUE(windows[last]->undo.CanUndo());
        Decide(static_cast<int>(last) + 1, pids[last], fate(last));

        m_prompts.Clear();
        std::vector<bool> sent(windows.size(), false);
        switch (c.resolver) {
        case Resolver::FirstWindowSends:
            sent[0] = MXFWDApplyEditRecords(windows[0]->undo);
            EXPECT_TRUE(sent[0]);
            break;
        case Resolver::LastWindowSends:
            sent[last] = MXFWDApplyEditRecords(windows[last]->undo);
            EXPECT_TRUE(sent[last]);
            break;
        case Resolver::ReconnectOverTheSocket:
            ASSERT_TRUE(ConnectBy(false)) << CMXSpatialDB::LastError();
            break;
        }
        // The server told what became of the last window's commit, naming the database.
        ASSERT_FALSE(m_prompts.ShownTexts().empty());
        told = m_prompts.ShownTexts()[0];
        EXPECT_NE(told.find(m_system), std::string::npos) << told;
        EXPECT_NE(told.find(lastMap), std::string::npos) << told;
        EXPECT_NE(told.find(fate(last) ? "저장되었습니다" : "저장되지 않았습니다"), std::string::npos) << told;
        for (const auto& window : windows)
            EXPECT_FALSE(MXFWDHasUnknownSend(window->undo));
        // Every window sends (again): none is refused, and each one's points are stored once.
        for (std::size_t w = 0; w < windows.size(); ++w) {
            if (!sent[w]) {
                EXPECT_TRUE(MXFWDApplyEditRecords(windows[w]->undo))
                    << (m_prompts.ShownTexts().empty() ? "" : m_prompts.ShownTexts().back());
            }
            EXPECT_FALSE(windows[w]->undo.CanUndo());
            EXPECT_TRUE(MXFWDApplyEditRecords(windows[w]->undo));
            EXPECT_EQ(Stored(*windows[w], static_cast<int>(w) + 1), stored) << "window " << w + 1;
        }
        for (const std::string& text : m_prompts.ShownTexts())
            EXPECT_EQ(text.find("아직 알 수 없어"), std::string::npos) << text;
        EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"점객체\""), std::to_string(kPoints * c.nWindows));
        CMXSpatialDB().Shutdown();
    }
}

TEST_F(UnknownCommits, ALoginThatMayNotReadTheServerIdentityConnectsAndIsSettledOverItsOwnRouteOnly)
{
    // A hardened server: the operator's login may not execute pg_control_system().
    ASSERT_EQ(m_admin->Query("REVOKE EXECUTE ON FUNCTION pg_control_system() FROM PUBLIC"), std::vector<std::string>{});
    for (const bool bTcp : {false, true}) {
        SCOPED_TRACE(bTcp ? "over TCP" : "over the socket");
        m_prompts.Clear();
        ASSERT_TRUE(ConnectBy(bTcp)) << CMXSpatialDB::LastError();
        EXPECT_TRUE(m_prompts.Shown().empty()) << m_prompts.ShownTexts()[0];
        EXPECT_EQ(CMXSpatialDB::LastError(), "");
    }
    // A send over TCP whose COMMIT goes unanswered: the operator is told that only the
    // server reached that way can tell what became of it.
    ASSERT_EQ(m_gate->Value("SELECT pg_advisory_lock(1)"), "");
    CEditedMap map;
    map.data.m_pszFilePath = "/maps/37612.kvs";
    const std::string pid = SendUnknown(map, 1, {});
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    EXPECT_NE(m_prompts.ShownTexts().back().find("같은 서버 주소로 다시 접속했을 때만 확인할 수 있습니다"),
              std::string::npos)
        << m_prompts.ShownTexts().back();
    Decide(1, pid, true);
    // Over the socket the server is not known for the same: nothing is asked or settled.
    m_prompts.Clear();
    ASSERT_TRUE(ConnectBy(false)) << CMXSpatialDB::LastError();
    EXPECT_TRUE(m_prompts.Shown().empty()) << m_prompts.ShownTexts()[0];
    EXPECT_FALSE(MXFWDApplyEditRecords(map.undo));
    EXPECT_TRUE(MXFWDHasUnknownSend(map.undo));
    EXPECT_TRUE(map.undo.CanUndo());
    // Over the route it went by, the server settles it: stored, the history let go.
    m_path.Hear();
    m_prompts.Clear();
    ASSERT_TRUE(ConnectBy(true)) << CMXSpatialDB::LastError();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("지도 '37612.kvs'의 반영(COMMIT)은 데이터베이스 '" + m_hpolygonDb +
                                             "'(서버 127.0.0.1:" + m_path.Port() + ")에 저장되었습니다"),
              std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
    EXPECT_FALSE(map.undo.CanUndo());
    EXPECT_EQ(Stored(map, 1), std::to_string(kPoints) + " rows " + std::to_string(kPoints) + " ufids true");
}

} // namespace
