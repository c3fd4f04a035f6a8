#include "FrameworkServerTest.h"
#include "LoopbackServers.h"
#include "OwnServer.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkServerTest;

namespace {

class CommitSettling : public CFrameworkDatabaseTest
{
protected:
    void TearDown() override
    {
        MXSetFrameworkServerSetting({});
        CFrameworkDatabaseTest::TearDown();
    }

    // A copy gives the transaction's id to work of its own (and, with bWritePast, writes
    // on until its WAL is past where the commit left the server's).
    static bool Reuse(COwnServer& server, long long xid, const std::string& walPosition = std::string())
    {
        bool bReached = false;
        for (int i = 0; i < 10000 && !bReached; ++i)
            bReached = std::stoll(server.Admin("fw", "SELECT txid_current()")) >= xid;
        if (!bReached || walPosition.empty())
            return bReached;
        for (int i = 0; i < 20; ++i) {
            if (server.Admin("fw", "SELECT pg_current_wal_insert_lsn() >= '" + walPosition + "'::pg_lsn") == "t")
                return true;
            server.Admin("fw", "CREATE TABLE IF NOT EXISTS pad (t text); INSERT INTO pad SELECT repeat('x', 500) FROM "
                               "generate_series(1, 5000)");
        }
        return false;
    }

    static bool ConnectTo(const COwnServer& server)
    {
        MXSetFrameworkServerSetting({.host = server.Socket(), .port = "5432", .clearTextHost = {}});
        CMXSpatialDB db;
        return db.Login(kClientUser, server.Password(kClientUser)) && db.Restart("fw");
    }

    static bool WaitUntil(const std::function<bool()>& fnDone)
    {
        for (int i = 0; i < 600; ++i) {
            if (fnDone())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(CommitSettling, AnUnknownCommitIsSettledOnlyByTheServerItWentTo)
{
    COwnServer primary;
    COwnServer restored;
    COwnServer promoted;
    ASSERT_TRUE(primary.Start());
    ASSERT_EQ(primary.Admin("postgres", "CREATE DATABASE fw TEMPLATE framework_hpolygon"), "");
    // Copies of the cluster made before the commit: the same system identifier and the same
    // database, one restored as it was, one a standby promoted to a timeline of its own.
    ASSERT_TRUE(primary.CopyTo(restored, "restored"));
    ASSERT_TRUE(primary.CopyTo(promoted, "promoted"));
    const std::string identity = "SELECT system_identifier FROM pg_control_system()";
    const std::string system = primary.Admin("postgres", identity);
    ASSERT_EQ(restored.Admin("postgres", identity), system);
    ASSERT_EQ(promoted.Admin("postgres", identity), system);
    // The primary's commits wait for a standby that never comes; stopped while it waits,
    // the server answers nothing and the send's outcome is unknown.
    ASSERT_EQ(primary.Admin("postgres", "ALTER SYSTEM SET synchronous_standby_names = 'nowhere'"), "");
    ASSERT_EQ(primary.Admin("postgres", "SELECT pg_reload_conf()"), "t");
    CEditedMap map;
    map.data.m_pszFilePath = "/maps/37612.kvs";
    for (int i = 0; i < 3; ++i)
        map.Draw(i, 1);
    ASSERT_TRUE(ConnectTo(primary)) << CMXSpatialDB::LastError();
    const std::string pid = primary.Admin(
        "postgres", "SELECT pid FROM pg_stat_activity WHERE datname = 'fw' AND application_name = 'Kartovia 2.2'");
    auto cancel = std::make_shared<CScriptedCancel>();
    cancel->fnPress = [&] {
        if (primary.Admin("postgres", "SELECT wait_event FROM pg_stat_activity WHERE pid = " + pid) != "SyncRep")
            return false;
        ::kill(std::stoi(pid), SIGSTOP);
        return true;
    };
    CScriptedProgress progress(cancel);
    EXPECT_FALSE(MXFWDApplyEditRecords(map.undo, {}, &progress));
    ASSERT_TRUE(MXFWDHasUnknownSend(map.undo));
    ASSERT_EQ(CMXFrameworkSession::Instance().m_unknownCommits.size(), 1u);
    const long long xid = std::stoll(CMXFrameworkSession::Instance().m_unknownCommits[0].xid);
    // Woken, the primary stores what it had begun.
    ::kill(std::stoi(pid), SIGCONT);
    ASSERT_TRUE(WaitUntil(
        [&] { return primary.Admin("postgres", "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) == "0"; }));
    ASSERT_EQ(primary.Admin("fw", "SELECT count(*) FROM \"점객체\""), "3");

    const std::string walPosition = CMXFrameworkSession::Instance().m_unknownCommits[0].walPosition;
    const std::string timeline = CMXFrameworkSession::Instance().m_unknownCommits[0].timeline;
    ASSERT_FALSE(walPosition.empty());
    const struct
    {
        const char* what;
        COwnServer* server;
        bool bReused;
        // Written past the commit's WAL position on the commit's timeline: the copy looks
        // like the server the commit went to, but for the rows it wrote.
        bool bWrittenPast;
        const char* why;
    } copies[] = {
        {"a restored copy that has not reached the transaction", &restored, false, false, "in the future"},
        {"a restored copy that has reused its id", &restored, true, false, "UFID와 버전"},
        {"a restored copy that has reused its id and written past the commit", &restored, true, true, "UFID와 버전"},
        {"a promoted standby that has reused its id", &promoted, true, false, "타임라인"},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(c.what);
        if (c.bReused) {
            ASSERT_TRUE(Reuse(*c.server, xid, c.bWrittenPast ? walPosition : std::string()));
            ASSERT_EQ(c.server->Admin("fw", "SELECT txid_status(" + std::to_string(xid) + ")"), "committed");
        }
        if (c.bWrittenPast) {
            ASSERT_EQ(c.server->Admin("fw", "SELECT substr(pg_walfile_name(pg_current_wal_insert_lsn()), 1, 8)"),
                      timeline);
        }
        m_prompts.Clear();
        ASSERT_TRUE(ConnectTo(*c.server)) << CMXSpatialDB::LastError();
        // Told that this server cannot confirm it, and why; the history stays.
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string told = m_prompts.ShownTexts()[0];
        EXPECT_NE(told.find("지도 '37612.kvs'의 반영(COMMIT)은 데이터베이스 'fw'(서버 시스템 식별자 " + system +
                            ")에 저장되었는지 이 서버에서는 확인할 수 없습니다"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(c.why), std::string::npos) << told;
        EXPECT_TRUE(MXFWDHasUnknownSend(map.undo));
        EXPECT_TRUE(map.undo.CanUndo());
        // Sending again is refused, and what the connect told is not told again.
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(map.undo));
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_NE(m_prompts.ShownTexts()[0].find("아직 알 수 없어"), std::string::npos) << m_prompts.ShownTexts()[0];
        EXPECT_EQ(c.server->Admin("fw", "SELECT count(*) FROM \"점객체\""), "0");
    }
    // The server the commit went to settles it: stored, the history let go, and the new
    // features keep the UFIDs they were stored with.
    m_prompts.Clear();
    ASSERT_TRUE(ConnectTo(primary)) << CMXSpatialDB::LastError();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("지도 '37612.kvs'의 반영(COMMIT)은 데이터베이스 'fw'(서버 시스템 식별자 " +
                                             system + ")에 저장되었습니다"),
              std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
    EXPECT_FALSE(map.undo.CanUndo());
    std::string ufids;
    for (const CMXSystemLayer* layer : map.data.FindUserLayerByName("교통")->m_mxSystemLayerList)
        for (const CMXEntity* entity : layer->m_mxEntityList)
            ufids += (ufids.empty() ? "'" : ", '") + entity->m_strUFID + "'";
    EXPECT_EQ(primary.Admin("fw", "SELECT count(*) FROM \"점객체\" WHERE ufid IN (" + ufids + ")"), "3");
    CMXSpatialDB().Shutdown();
}

TEST_F(CommitSettling, ADeleteOnlyHistoryIsSettledOnAnyServerOfTheDatabase)
{
    // A send that only deletes, its COMMIT unanswered, reached the standby before the
    // failover. The promoted standby settles it however it is reached: told that the rows
    // are gone there, or, after a copy of the database that still holds them (told so),
    // by sending the deletes again, which find the rows gone and change nothing.
    for (const bool bCopyFirst : {false, true}) {
        SCOPED_TRACE(bCopyFirst ? "a used copy first, then the promoted standby" : "the promoted standby");
        COwnServer primary;
        COwnServer restored;
        COwnServer standby;
        ASSERT_TRUE(primary.Start());
        ASSERT_EQ(primary.Admin("postgres", "CREATE DATABASE fw TEMPLATE framework_hpolygon"), "");
        ASSERT_EQ(primary.Admin("fw", "INSERT INTO \"점객체\" SELECT n, 'DEL' || lpad(n::text, 31, '0'), '도로경계', "
                                      "ST_MakePoint(n, 1) FROM generate_series(1, 3) n"),
                  "");
        ASSERT_EQ(primary.Admin("fw", "INSERT INTO \"도로경계\" (setof_ugid, ufid, name) SELECT n, 'DEL' || "
                                      "lpad(n::text, 31, '0'), 'd' FROM generate_series(1, 3) n"),
                  "");
        ASSERT_TRUE(primary.CopyTo(restored, "restored"));
        ASSERT_TRUE(primary.CopyTo(standby, "standby"));
        // The primary's commits wait for the standby.
        ASSERT_EQ(primary.Admin("postgres", "ALTER SYSTEM SET synchronous_standby_names = '*'"), "");
        ASSERT_EQ(primary.Admin("postgres", "SELECT pg_reload_conf()"), "t");
        ASSERT_TRUE(WaitUntil(
            [&] { return primary.Admin("postgres", "SELECT sync_state FROM pg_stat_replication") == "sync"; }));

        CEditedMap map;
        map.data.m_pszFilePath = "/maps/37612.kvs";
        ASSERT_TRUE(ConnectTo(primary)) << CMXSpatialDB::LastError();
        ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&map.data, "DEL"));
        CMXCursorList removed;
        for (const CMXSystemLayer* layer : map.data.FindUserLayerByName("교통")->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                removed.AddTail(entity);
        ASSERT_EQ(removed.GetCount(), 3);
        for (CMXEntity* entity : removed)
            map.data.RemoveEntity(entity);
        map.undo.AddRecord(MX_UNDO_DELETED, &removed, 54);
        // The standby's receiver is held, so the COMMIT waits; stopped while it waits, the
        // primary answers nothing. Let go, the receiver takes the commit to the standby.
        const std::string receiver = standby.Admin("postgres", "SELECT pid FROM pg_stat_wal_receiver");
        ASSERT_EQ(::kill(std::stoi(receiver), SIGSTOP), 0);
        const std::string pid = primary.Admin(
            "postgres", "SELECT pid FROM pg_stat_activity WHERE datname = 'fw' AND application_name = 'Kartovia 2.2'");
        auto cancel = std::make_shared<CScriptedCancel>();
        cancel->fnPress = [&] {
            if (primary.Admin("postgres", "SELECT wait_event FROM pg_stat_activity WHERE pid = " + pid) != "SyncRep")
                return false;
            ::kill(std::stoi(pid), SIGSTOP);
            return true;
        };
        CScriptedProgress progress(cancel);
        EXPECT_FALSE(MXFWDApplyEditRecords(map.undo, {}, &progress));
        ::kill(std::stoi(receiver), SIGCONT);
        ASSERT_TRUE(MXFWDHasUnknownSend(map.undo));
        ASSERT_FALSE(CMXFrameworkSession::Instance().m_unknownCommits.empty());
        const CMXFrameworkSession::UnknownCommit commit = CMXFrameworkSession::Instance().m_unknownCommits.back();
        EXPECT_TRUE(commit.rows.empty());
        EXPECT_EQ(commit.deleted.size(), 3u);
        ASSERT_TRUE(WaitUntil([&] { return standby.Admin("fw", "SELECT count(*) FROM \"점객체\"") == "0"; }));
        ::kill(std::stoi(pid), SIGCONT);
        // The failover: the primary is gone, the standby promoted (a timeline of its own).
        primary.Stop();
        ASSERT_TRUE(standby.Promote());
        if (bCopyFirst) {
            // A copy made before the commit, written on since, past the commit's position:
            // its rows are there, and it says so; the history may go again.
            ASSERT_TRUE(Reuse(restored, std::stoll(commit.xid), commit.walPosition));
            m_prompts.Clear();
            ASSERT_TRUE(ConnectTo(restored)) << CMXSpatialDB::LastError();
            ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
            const std::string told = m_prompts.ShownTexts()[0];
            EXPECT_NE(told.find("지도 '37612.kvs'의 반영(COMMIT)은 데이터베이스 'fw'"), std::string::npos) << told;
            EXPECT_NE(told.find("저장되지 않았습니다: 그 반영이 지운 객체가 이 서버(" + restored.Socket()),
                      std::string::npos)
                << told;
            EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
            EXPECT_TRUE(map.undo.CanUndo());
            // On the promoted standby the deletes go again: the rows are gone, nothing
            // changes, and the history is settled.
            m_prompts.Clear();
            ASSERT_TRUE(ConnectTo(standby)) << CMXSpatialDB::LastError();
            EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts()[0];
            EXPECT_TRUE(MXFWDApplyEditRecords(map.undo))
                << (m_prompts.ShownTexts().empty() ? "" : m_prompts.ShownTexts()[0]);
        } else {
            m_prompts.Clear();
            ASSERT_TRUE(ConnectTo(standby)) << CMXSpatialDB::LastError();
            ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
            const std::string told = m_prompts.ShownTexts()[0];
            EXPECT_NE(told.find("반영된 것으로 확인하였습니다: 그 반영이 지운 객체가 이 서버(" + standby.Socket()),
                      std::string::npos)
                << told;
        }
        EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
        EXPECT_FALSE(map.undo.CanUndo());
        EXPECT_EQ(standby.Admin("fw", "SELECT count(*) FROM \"점객체\""), "0");
        EXPECT_EQ(standby.Admin("fw", "SELECT count(*) FROM \"도로경계\""), "0");
        EXPECT_EQ(restored.Admin("fw", "SELECT count(*) FROM \"점객체\""), "3");
        CMXSpatialDB().Shutdown();
    }
}

} // namespace
