#include "../app/DocumentTestSupport.h"
#include "FrameworkServerTest.h"
#include "LoopbackServers.h"
#include "OwnServer.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace FrameworkServerTest;

namespace {

bool WaitFor(const std::function<bool()>& fnDone)
{
    for (int i = 0; i < 600; ++i) {
        if (fnDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Sends the history to the server with its COMMIT held: the server waits for a standby
// that never comes and is stopped while it waits, so the send's answer is lost. Then
// the server is let go (it stores what it had begun) and takes other users' writes
// again. The commit left unknown, or nullopt.
std::optional<CMXFrameworkSession::UnknownCommit> SendWithTheAnswerLost(COwnServer& server, CMXUndoManager& undo)
{
    if (server.Admin("postgres", "ALTER SYSTEM SET synchronous_standby_names = 'nowhere'") != "" ||
        server.Admin("postgres", "SELECT pg_reload_conf()") != "t")
        return std::nullopt;
    const std::string pid = server.Admin(
        "postgres", "SELECT pid FROM pg_stat_activity WHERE datname = 'fw' AND application_name = 'Kartovia 2.2'");
    if (pid.empty())
        return std::nullopt;
    auto cancel = std::make_shared<CScriptedCancel>();
    cancel->fnPress = [&] {
        if (server.Admin("postgres", "SELECT wait_event FROM pg_stat_activity WHERE pid = " + pid) != "SyncRep")
            return false;
        ::kill(std::stoi(pid), SIGSTOP);
        return true;
    };
    CScriptedProgress progress(cancel);
    const bool bSent = MXFWDApplyEditRecords(undo, {}, &progress);
    ::kill(std::stoi(pid), SIGCONT);
    auto& commits = CMXFrameworkSession::Instance().m_unknownCommits;
    if (bSent || !MXFWDHasUnknownSend(undo) || commits.empty() || !WaitFor([&] {
            return server.Admin("postgres", "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) == "0";
        }) ||
        server.Admin("postgres", "ALTER SYSTEM RESET synchronous_standby_names") != "" ||
        server.Admin("postgres", "SELECT pg_reload_conf()") != "t")
        return std::nullopt;
    return commits.back();
}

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

    // Points read from the database, moved by dx as the move tool records them: the new
    // versions in the layer, the old ones kept by the record.
    static void Move(CEditedMap& map, const std::vector<CMXEntity*>& points, double dx)
    {
        CMXCursorList before, after;
        for (CMXEntity* entity : points) {
            const auto* old = static_cast<const CMXPoint*>(entity);
            CMXPoint* moved = MakePoint(old->m_nLayerId, old->m_vtPoint.x + dx, old->m_vtPoint.y);
            moved->m_strUFID = old->m_strUFID;
            map.data.RemoveEntity(entity);
            map.data.AddEntity(moved);
            before.AddTail(entity);
            after.AddTail(moved);
        }
        map.undo.AddModifyRecord(&before, &after, 51);
    }

    static std::vector<CMXEntity*> PointsOf(CEditedMap& map)
    {
        std::vector<CMXEntity*> points;
        for (const CMXSystemLayer* layer : map.data.FindUserLayerByName("교통")->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                points.push_back(entity);
        return points;
    }
};

TEST_F(CommitSettling, AStoredCommitIsKnownByItsMarkWhateverOthersDidToItsRows)
{
    // 30 new points sent, the answer lost; the server stored them, and another user then
    // moved every one. Reconnected to that server, the commit is found stored by its mark,
    // and the 5 points drawn after it go with the next send, the others' moves kept.
    COwnServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.Admin("postgres", "CREATE DATABASE fw TEMPLATE framework_hpolygon"), "");
    CEditedMap map;
    map.data.m_pszFilePath = "/maps/37612.kvs";
    for (int i = 0; i < 30; ++i)
        map.Draw(i, 1);
    ASSERT_TRUE(ConnectTo(server)) << CMXSpatialDB::LastError();
    const auto commit = SendWithTheAnswerLost(server, map.undo);
    ASSERT_TRUE(commit);
    EXPECT_EQ(commit->token.size(), 32u);
    ASSERT_EQ(server.Admin("fw", "SELECT count(*) FROM kartovia_commit_marks WHERE token = '" + commit->token + "'"),
              "1");
    ASSERT_EQ(server.Admin("fw", "SELECT count(*) FROM \"점객체\""), "30");
    ASSERT_EQ(server.Admin("fw", "UPDATE \"점객체\" SET location = ST_Translate(location, 1000, 0)"), "");
    for (int i = 0; i < 5; ++i)
        map.Draw(100 + i, 2);

    m_prompts.Clear();
    ASSERT_TRUE(ConnectTo(server)) << CMXSpatialDB::LastError();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("지도 '37612.kvs'의 반영(COMMIT)은 데이터베이스 'fw'"), std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_NE(m_prompts.ShownTexts()[0].find("에 저장되었습니다."), std::string::npos) << m_prompts.ShownTexts()[0];
    EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
    m_prompts.Clear();
    EXPECT_TRUE(MXFWDApplyEditRecords(map.undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_FALSE(map.undo.CanUndo());
    EXPECT_EQ(server.Admin("fw", "SELECT count(*) || ' ' || count(DISTINCT ufid) FROM \"점객체\""), "35 35");
    EXPECT_EQ(server.Admin("fw", "SELECT count(*) FROM \"점객체\" WHERE ST_X(location) >= 1000"), "30");
    EXPECT_EQ(server.Admin("fw", "SELECT count(*) FROM \"점객체\" WHERE ST_Y(location) = 2"), "5");
    // Every point of the map carries the UFID it is stored under.
    std::string ufids;
    for (const CMXEntity* entity : PointsOf(map))
        ufids += (ufids.empty() ? "'" : ", '") + entity->m_strUFID + "'";
    EXPECT_EQ(server.Admin("fw", "SELECT count(*) FROM \"점객체\" WHERE ufid IN (" + ufids + ")"), "35");
    CMXSpatialDB().Shutdown();
}

TEST_F(CommitSettling, AServerWithoutTheMarkOffersToSendTheEditsAgainThere)
{
    // The commit's answer is lost; the failover goes to a standby promoted before it, which
    // lacks it. There the operator is told so, and the send asks: kept waiting by default
    // (nothing sent), then sent again to the new server, once.
    COwnServer primary;
    COwnServer promoted;
    ASSERT_TRUE(primary.Start());
    ASSERT_EQ(primary.Admin("postgres", "CREATE DATABASE fw TEMPLATE framework_hpolygon"), "");
    ASSERT_TRUE(primary.CopyTo(promoted, "promoted"));
    CEditedMap map;
    map.data.m_pszFilePath = "/maps/37612.kvs";
    for (int i = 0; i < 30; ++i)
        map.Draw(i, 1);
    ASSERT_TRUE(ConnectTo(primary)) << CMXSpatialDB::LastError();
    ASSERT_TRUE(SendWithTheAnswerLost(primary, map.undo));
    ASSERT_EQ(primary.Admin("fw", "SELECT count(*) FROM \"점객체\""), "30");
    primary.Stop();

    m_prompts.Clear();
    ASSERT_TRUE(ConnectTo(promoted)) << CMXSpatialDB::LastError();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("이 서버(" + promoted.Socket() + ":5432)에는 저장되지 않았습니다"),
              std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_TRUE(MXFWDHasUnknownSend(map.undo));

    // Asked; Enter keeps waiting, and so does a run without a window.
    m_prompts.Clear();
    EXPECT_FALSE(MXFWDApplyEditRecords(map.undo));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const MXPromptRequest asked = m_prompts.Shown()[0];
    EXPECT_EQ(asked.buttons, MXPromptButtons::YesNoCancel);
    EXPECT_EQ(asked.defaultButton, MXPromptAnswer::Cancel);
    EXPECT_EQ(asked.batchAnswer, MXPromptAnswer::Cancel);
    for (const char* part : {"지금 접속한 서버에는 저장되지 않았습니다", "예: 그 반영의 편집을 이 데이터베이스",
                             "아니요: 그 반영의 편집을 편집 내역에서 놓습니다", "취소: 처음 보낸 서버를 기다립니다",
                             "(객체 ", "새로 만듦", "외 10개"})
        EXPECT_NE(asked.text.find(part), std::string::npos) << part << "\n" << asked.text;
    EXPECT_TRUE(MXFWDHasUnknownSend(map.undo));
    EXPECT_EQ(promoted.Admin("fw", "SELECT count(*) FROM \"점객체\""), "0");

    m_prompts.Push(MXPromptAnswer::Yes);
    EXPECT_TRUE(MXFWDApplyEditRecords(map.undo)) << m_prompts.ShownTexts().back();
    EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
    EXPECT_FALSE(map.undo.CanUndo());
    for (const auto& commit : CMXFrameworkSession::Instance().m_unknownCommits)
        EXPECT_NE(commit.pOwner, &map.undo);
    EXPECT_TRUE(MXFWDApplyEditRecords(map.undo));
    EXPECT_EQ(promoted.Admin("fw", "SELECT count(*) || ' ' || count(DISTINCT ufid) FROM \"점객체\""), "30 30");
    EXPECT_EQ(promoted.Admin("fw", "SELECT count(*) FROM kartovia_commit_marks"), "1");
    CMXSpatialDB().Shutdown();
}

TEST_F(CommitSettling, ACopyThatGaveTheIdToAnotherUsersEditIsNotTakenForTheCommit)
{
    // Three points moved by +1, the answer lost. A copy restored from before the commit
    // gives the transaction's id to another user's +3 of one of them, so a row carries the
    // UFID and version the commit left. The copy has no mark of the commit: it is not
    // settled there as stored, and the history stays.
    COwnServer primary;
    COwnServer restored;
    ASSERT_TRUE(primary.Start());
    ASSERT_EQ(primary.Admin("postgres", "CREATE DATABASE fw TEMPLATE framework_hpolygon"), "");
    ASSERT_EQ(primary.Admin("fw", "INSERT INTO \"점객체\" SELECT n, 'MOV' || lpad(n::text, 31, '0'), '도로경계', "
                                  "ST_MakePoint(n, 1) FROM generate_series(1, 3) n"),
              "");
    ASSERT_TRUE(primary.CopyTo(restored, "restored"));
    CEditedMap map;
    map.data.m_pszFilePath = "/maps/37612.kvs";
    ASSERT_TRUE(ConnectTo(primary)) << CMXSpatialDB::LastError();
    ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&map.data, "MOV"));
    ASSERT_EQ(PointsOf(map).size(), 3u);
    Move(map, PointsOf(map), 1);
    const auto commit = SendWithTheAnswerLost(primary, map.undo);
    ASSERT_TRUE(commit);
    ASSERT_EQ(primary.Admin("fw", "SELECT string_agg(ST_X(location)::text, ' ' ORDER BY ugid) FROM \"점객체\""),
              "2 3 4");
    const long long xid = std::stoll(commit->xid);
    // The copy's own work up to the id, then the other user's edit takes it.
    const std::string next = "SELECT txid_snapshot_xmax(txid_current_snapshot())";
    for (int i = 0; i < 10000 && std::stoll(restored.Admin("fw", next)) < xid; ++i)
        restored.Admin("fw", "SELECT txid_current()");
    ASSERT_EQ(restored.Admin("fw", next), commit->xid);
    ASSERT_EQ(restored.Admin("fw", "UPDATE \"점객체\" SET location = ST_Translate(location, 3, 0) WHERE ugid = 2"), "");
    ASSERT_EQ(restored.Admin("fw", "SELECT xmin::text FROM \"점객체\" WHERE ugid = 2"), commit->xid);
    ASSERT_EQ(restored.Admin("fw", "SELECT txid_status(" + std::to_string(xid) + ")"), "committed");

    m_prompts.Clear();
    ASSERT_TRUE(ConnectTo(restored)) << CMXSpatialDB::LastError();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string told = m_prompts.ShownTexts()[0];
    EXPECT_EQ(told.find("에 저장되었습니다"), std::string::npos) << told;
    EXPECT_NE(told.find("에는 저장되지 않았습니다"), std::string::npos) << told;
    EXPECT_TRUE(MXFWDHasUnknownSend(map.undo));
    EXPECT_TRUE(map.undo.CanUndo());
    EXPECT_EQ(restored.Admin("fw", "SELECT string_agg(ST_X(location)::text, ' ' ORDER BY ugid) FROM \"점객체\""),
              "1 5 3");
    // The server it went to still settles it.
    m_prompts.Clear();
    ASSERT_TRUE(ConnectTo(primary)) << CMXSpatialDB::LastError();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("에 저장되었습니다"), std::string::npos) << m_prompts.ShownTexts()[0];
    EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
    EXPECT_FALSE(map.undo.CanUndo());
    CMXSpatialDB().Shutdown();
}

TEST_F(CommitSettling, AFeatureWhoseUfidTheSendCannotTakeIsNamedAndKept)
{
    // Moves of two points and of one whose stored UFID has 33 characters, in records of
    // their own: the two go, the third is named and stays in the history, sent at none of
    // the later sends either.
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" VALUES (1, 'OK' || lpad('1', 32, '0'), '도로경계', "
                          "ST_MakePoint(1, 1)), (2, 'OK' || lpad('2', 32, '0'), '도로경계', ST_MakePoint(2, 1)), "
                          "(3, 'SHORT' || lpad('3', 28, '0'), '도로경계', ST_MakePoint(3, 1))"),
              std::vector<std::string>{});
    ASSERT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
    CEditedMap map;
    ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&map.data, "O"));
    std::vector<CMXEntity*> points = PointsOf(map);
    ASSERT_EQ(points.size(), 3u);
    std::sort(points.begin(), points.end(),
              [](const CMXEntity* a, const CMXEntity* b) { return a->m_strUFID < b->m_strUFID; });
    Move(map, {points[0]}, 10);
    Move(map, {points[2]}, 10);
    Move(map, {points[1]}, 10);
    const CMXUndoRecord* kept = map.undo.GetUndoList()[1].get();
    const std::string shortUfid = "SHORT" + std::string(27, '0') + "3";
    for (int nSend = 0; nSend < 2; ++nSend) {
        SCOPED_TRACE(nSend);
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(map.undo));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string text = m_prompts.Shown()[0].text;
        EXPECT_NE(text.find("\"" + shortUfid + "\" (객체 "), std::string::npos) << text;
        EXPECT_NE(text.find("UFID 33자): 바꾼 객체의 UFID가 34자가 아닙니다"), std::string::npos) << text;
        EXPECT_NE(text.find("편집 내역에 그대로 남아 있습니다"), std::string::npos) << text;
        EXPECT_EQ(text.find("OK"), std::string::npos) << text;
        ASSERT_EQ(map.undo.GetUndoList().size(), 1u);
        EXPECT_EQ(map.undo.GetUndoList()[0].get(), kept);
        CAdminConnection check(m_hpolygonDb);
        EXPECT_EQ(check.Value("SELECT string_agg(ST_X(location)::text, ' ' ORDER BY ugid) FROM \"점객체\""), "11 12 3");
    }
    EXPECT_NE(m_prompts.Shown()[0].text.find("보낼 수 있는 편집이 없어 아무것도 보내지 않았습니다"), std::string::npos)
        << m_prompts.Shown()[0].text;
}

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
        // like the server the commit went to, but for the mark it wrote.
        bool bWrittenPast;
    } copies[] = {
        {"a restored copy that has not reached the transaction", &restored, false, false},
        {"a restored copy that has reused its id", &restored, true, false},
        {"a restored copy that has reused its id and written past the commit", &restored, true, true},
        {"a promoted standby that has reused its id", &promoted, true, false},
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
        // Told that it is not stored on this server, which lacks its mark, and that the
        // first server may have it; the history stays.
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string told = m_prompts.ShownTexts()[0];
        EXPECT_NE(told.find("지도 '37612.kvs'의 반영(COMMIT)은 데이터베이스 'fw'(서버 시스템 식별자 " + system +
                            ")에 저장되었는지 아직 알 수 없으나, 이 서버(" + c.server->Socket() +
                            ":5432)에는 저장되지 않았습니다: 반영이 함께 쓴 확인 표지가 이 서버에 없습니다"),
                  std::string::npos)
            << told;
        EXPECT_TRUE(MXFWDHasUnknownSend(map.undo));
        EXPECT_TRUE(map.undo.CanUndo());
        // Sending again asks first, and what the connect told is not told again; a run
        // without a window keeps waiting.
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
            // The commit reached the standby: its mark is there.
            const std::string told = m_prompts.ShownTexts()[0];
            EXPECT_NE(told.find("지도 '37612.kvs'의 반영(COMMIT)은 데이터베이스 'fw'"), std::string::npos) << told;
            EXPECT_NE(told.find("에 저장되었습니다."), std::string::npos) << told;
        }
        EXPECT_FALSE(MXFWDHasUnknownSend(map.undo));
        EXPECT_FALSE(map.undo.CanUndo());
        EXPECT_EQ(standby.Admin("fw", "SELECT count(*) FROM \"점객체\""), "0");
        EXPECT_EQ(standby.Admin("fw", "SELECT count(*) FROM \"도로경계\""), "0");
        EXPECT_EQ(restored.Admin("fw", "SELECT count(*) FROM \"점객체\""), "3");
        CMXSpatialDB().Shutdown();
    }
}

// The map window closed while a send of its history waits to be settled: the operator is
// asked first, Enter (and a run without a window) keeps the map and its history open.
class CommitSettlingAtClose : public DocumentTest
{
protected:
    void TearDown() override
    {
        CMXSpatialDB().Shutdown();
        MXSetFrameworkServerSetting({});
    }
};

TEST_F(CommitSettlingAtClose, ClosingTheMapAsksFirstAndKeepsTheEditsByDefault)
{
    COwnServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.Admin("postgres", "CREATE DATABASE fw TEMPLATE framework_hpolygon"), "");
    auto* drawn = new CMXVectorEngine;
    AddLayer(*drawn, *AddGroup(*drawn, "교통"), "도로경계");
    drawn->m_pszFilePath = Path("37612.kvs");
    ASSERT_TRUE(WriteSeedFile({drawn}));
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(frame.OpenDocumentFile(Path("37612.kvs")));
    CKartoviaDoc* document = frame.GetOpenDocument();
    ASSERT_NE(document, nullptr);
    CMXUndoManager& undo = document->GetUndoManager();
    CMXVectorEngine* map = document->GetMapFileSet().GetActive();
    const short nRoad = map->FindSystemLayerByName("도로경계")->m_nLayerId;
    const auto draw = [&](double x) {
        CMXCursorList made;
        CMXPoint* point = MakePoint(nRoad, x, 1);
        map->AddEntity(point);
        made.AddTail(point);
        undo.AddRecord(MX_UNDO_ADDED, &made, 15);
    };
    for (int i = 0; i < 3; ++i)
        draw(i);
    MXSetFrameworkServerSetting({.host = server.Socket(), .port = "5432", .clearTextHost = {}});
    CMXSpatialDB db;
    ASSERT_TRUE(db.Login(kClientUser, server.Password(kClientUser)) && db.Restart("fw")) << CMXSpatialDB::LastError();
    ASSERT_TRUE(SendWithTheAnswerLost(server, undo));
    draw(10);

    m_prompts.Clear();
    EXPECT_FALSE(frame.close());
    ASSERT_FALSE(m_prompts.Shown().empty());
    const MXPromptRequest& asked = m_prompts.Shown()[0];
    EXPECT_NE(asked.text.find("저장되었는지 아직 알 수 없는 반영(COMMIT)이 있습니다"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("편집 4건"), std::string::npos) << asked.text;
    EXPECT_EQ(asked.defaultButton, MXPromptAnswer::No);
    EXPECT_EQ(asked.batchAnswer, MXPromptAnswer::No);
    EXPECT_EQ(frame.GetOpenDocument(), document);
    EXPECT_TRUE(MXFWDHasUnknownSend(undo));
    EXPECT_EQ(undo.GetUndoList().size(), 4u);

    // Said yes to, the map closes (its changes not saved).
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::No);
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(frame.GetOpenDocument(), nullptr);
}

} // namespace
