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

    static bool ConnectTo(const COwnServer& server)
    {
        MXSetFrameworkServerSetting({.host = server.Socket(), .port = "5432", .clearTextHost = {}});
        CMXSpatialDB db;
        return db.Login(kClientUser, server.Password(kClientUser)) && db.Restart("fw");
    }

    static bool WaitUntil(const std::function<bool()>& fnDone)
    {
        for (int i = 0; i < 200; ++i) {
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

    // A copy gives the transaction's id to work of its own.
    const auto reuse = [&](COwnServer& server) {
        for (int i = 0; i < 10000; ++i)
            if (std::stoll(server.Admin("fw", "SELECT txid_current()")) >= xid)
                return true;
        return false;
    };
    const struct
    {
        const char* what;
        COwnServer* server;
        bool bReused;
        const char* why;
    } copies[] = {
        {"a restored copy that has not reached the transaction", &restored, false, "in the future"},
        {"a restored copy that has reused its id", &restored, true, "UFID와 버전"},
        {"a promoted standby that has reused its id", &promoted, true, "타임라인"},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(c.what);
        if (c.bReused) {
            ASSERT_TRUE(reuse(*c.server));
            ASSERT_EQ(c.server->Admin("fw", "SELECT txid_status(" + std::to_string(xid) + ")"), "committed");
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

} // namespace
