#include "FrameworkServerTest.h"
#include "LoopbackServers.h"
#include "OwnServer.h"

#include "../Vector/EngineTestSupport.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Profile.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace FrameworkServerTest;

namespace {

// Waits until the server process has ended (at most ten seconds).
bool WaitForBackendToEnd(const std::function<std::string()>& fnCount)
{
    for (int i = 0; i < 200; ++i) {
        if (fnCount() == "0")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A progress window whose operator presses Cancel once the work has waited a while.
class CCancellingProgress : public CMXNoProgress
{
public:
    explicit CCancellingProgress(int nChecksBeforeCancel) : m_nLeft(nChecksBeforeCancel) {}
    bool CheckCancelButton() override { return --m_nLeft < 0; }

private:
    int m_nLeft;
};

class FrameworkTimeouts : public CFrameworkDatabaseTest
{
protected:
    void TearDown() override
    {
        for (const char* entry : {"ConnectTimeout", "StatementTimeout", "LockTimeout", "SSLMode", "SSLModeHost"})
            MXProfile::RemoveProfileValue("Framework", entry);
        MXSetFrameworkServerSetting({});
        CFrameworkDatabaseTest::TearDown();
    }
};

TEST_F(FrameworkTimeouts, AListenerThatNeverAnswersFailsTheConnectWithinTheLimit)
{
    // The kernel completes the handshake for the listener; nobody ever reads or answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    MXSetFrameworkServerSetting(
        {.host = "127.0.0.1", .port = std::to_string(ntohs(address.sin_port)), .clearTextHost = {}});
    MXProfile::WriteProfileInt("Framework", "ConnectTimeout", 2);

    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Connect(m_hpolygonDb));
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_FALSE(CMXSpatialDB::IsConnected());
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("timeout"), std::string::npos) << m_prompts.Shown()[0].text;
    ::close(listener);
}

TEST_F(FrameworkTimeouts, StatementAndLockLimitsComeFromTheSettingsAndALockedCounterIsNoFreeze)
{
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CMXFrameworkSession& session = CMXFrameworkSession::Instance();
    EXPECT_EQ(session.Run("SHOW statement_timeout").TextAt(0, 0), "10min");
    EXPECT_EQ(session.Run("SHOW lock_timeout").TextAt(0, 0), "30s");

    MXProfile::WriteProfileInt("Framework", "StatementTimeout", 5);
    MXProfile::WriteProfileInt("Framework", "LockTimeout", 1);
    MXProfile::WriteProfileString("Framework", "SSLMode", "require");
    ASSERT_TRUE(Connect(m_hpolygonDb));
    EXPECT_EQ(session.Run("SHOW statement_timeout").TextAt(0, 0), "5s");
    EXPECT_EQ(session.Run("SHOW lock_timeout").TextAt(0, 0), "1s");
    EXPECT_EQ(MXFrameworkServerSetting().sslMode, "require");
    bool bSslRequired = false;
    PQconninfoOption* options = PQconninfo(session.Connection());
    for (PQconninfoOption* option = options; option && option->keyword; ++option)
        if (std::string(option->keyword) == "sslmode" && option->val)
            bSslRequired = std::string(option->val) == "require";
    PQconninfoFree(options);
    EXPECT_TRUE(bSslRequired);

    // Another operator holds the UGID counter: the wait ends at the lock limit, named.
    CAdminConnection other(m_hpolygonDb);
    other.Query("BEGIN");
    other.Query("SELECT soid FROM framework_info FOR UPDATE");
    CMXSpatialDB db;
    bool bRead = true;
    const Clock::time_point start = Clock::now();
    db.GetMaxSoid(&bRead);
    EXPECT_FALSE(bRead);
    EXPECT_LT(SecondsSince(start), 6.0);
    EXPECT_NE(CMXSpatialDB::LastError().find("lock timeout"), std::string::npos) << CMXSpatialDB::LastError();
    db.AbortTransaction();
    other.Query("ROLLBACK");
}

TEST_F(FrameworkTimeouts, AWaitForTheUgidCounterNamesItsHolder)
{
    MXProfile::WriteProfileInt("Framework", "LockTimeout", 1);
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CEditedMap map;
    map.Draw(1, 1);
    // Another operator holds the counter row, as psql would, as a Kartovia client does
    // (locked in one savepoint and changed in the next: the row then names a MultiXact of
    // two subtransactions), or two share it (a MultiXact of two transactions).
    const struct
    {
        const char* what;
        std::vector<std::vector<std::string>> holders; // each holder's statements
    } cases[] = {
        {"locked as psql would", {{"SELECT soid FROM framework_info FOR UPDATE"}}},
        {"locked and changed in savepoints as a Kartovia client does",
         {{"SAVEPOINT kartovia_step", "SELECT soid FROM framework_info FOR UPDATE", "RELEASE SAVEPOINT kartovia_step",
           "SAVEPOINT kartovia_step", "UPDATE framework_info SET soid = soid", "RELEASE SAVEPOINT kartovia_step"}}},
        {"shared by two",
         {{"SELECT soid FROM framework_info FOR SHARE"}, {"SELECT soid FROM framework_info FOR SHARE"}}},
    };
    CAdminConnection admin(m_hpolygonDb);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Beside them another session, in a transaction begun before theirs, waits for the
        // counter too: it holds the table as they do but is no holder.
        const std::string folder = KARTOVIA_FRAMEWORK_SERVER_DIR;
        const char* keywords[] = {"host", "dbname", "user", "password", "application_name", nullptr};
        const char* values[] = {folder.c_str(),          m_hpolygonDb.c_str(),     kAdminUser,
                                AdminPassword().c_str(), "Kartovia 2.2 (waiting)", nullptr};
        PGconn* waiting = PQconnectdbParams(keywords, values, 0);
        ASSERT_EQ(PQstatus(waiting), CONNECTION_OK);
        PQclear(PQexec(waiting, "BEGIN"));
        PQclear(PQexec(waiting, "SELECT txid_current()"));
        std::vector<std::unique_ptr<CAdminConnection>> holders;
        for (std::size_t h = 0; h < c.holders.size(); ++h) {
            holders.push_back(std::make_unique<CAdminConnection>(m_hpolygonDb));
            holders.back()->Query("SET application_name = 'Kartovia 2.2 (holder " + std::to_string(h + 1) + ")'");
            holders.back()->Query("BEGIN");
            for (const std::string& statement : c.holders[h])
                for (const std::string& row : holders.back()->Query(statement))
                    ASSERT_NE(row.rfind("ERROR", 0), 0u) << statement << ": " << row;
        }
        ASSERT_EQ(PQsendQuery(waiting, "SELECT soid FROM framework_info FOR UPDATE"), 1);
        for (int i = 0; i < 100 && admin.Value("SELECT wait_event_type FROM pg_stat_activity WHERE application_name "
                                               "= 'Kartovia 2.2 (waiting)'") != "Lock";
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(map.undo));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& said = m_prompts.Shown()[0].text;
        EXPECT_NE(said.find("UGID 카운터(framework_info): 다른 사용자("), std::string::npos) << said;
        for (std::size_t h = 0; h < c.holders.size(); ++h)
            EXPECT_NE(said.find(std::string(kAdminUser) + ", Kartovia 2.2 (holder " + std::to_string(h + 1) + ")"),
                      std::string::npos)
                << said;
        EXPECT_EQ(said.find("(waiting)"), std::string::npos) << said;
        EXPECT_NE(said.find("lock timeout"), std::string::npos) << said;
        holders.clear();
        PQfinish(waiting);
    }
    // Once they are done, the send goes through.
    m_prompts.Clear();
    EXPECT_TRUE(MXFWDApplyEditRecords(map.undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
}

TEST_F(FrameworkTimeouts, TheOperatorCancelsAnExtractionTheServerIsSlowAtOrNeverAnswers)
{
    CAdminConnection admin(m_hpolygonDb);
    for (const char* row : {"INSERT INTO \"도로경계\" (setof_ugid, ufid, name) VALUES (1, 'U1', 'a')",
                            "INSERT INTO \"면객체\" VALUES (1, 'U1', '도로경계', "
                            "ST_GeomFromText('POLYGON((0 0,1 0,1 1,0 0))'))"})
        ASSERT_EQ(admin.Query(row), std::vector<std::string>{});
    const struct
    {
        const char* what;
        bool bStopBackend;
        const char* condition;
    } cases[] = {
        {"a statement the server is still working on", false, "pg_sleep(60) is not null"},
        {"a backend stopped mid-extraction", true, "name = 'a'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Connect(m_hpolygonDb));
        const std::string pid = ClientBackend(m_hpolygonDb);
        ASSERT_NE(pid, "(no row)");
        if (c.bStopBackend) {
            ASSERT_EQ(::kill(std::stoi(pid), SIGSTOP), 0);
        }
        CMXVectorEngine dataSet;
        dataSet.EnsureDefaultLayer();
        CCancellingProgress progress(5);
        const Clock::time_point start = Clock::now();
        CMXSpatialDB db;
        EXPECT_FALSE(db.SelectJoinedFeatures(&dataSet, std::string("select * from 도로경계 where ") + c.condition,
                                             "도로경계", &progress));
        EXPECT_LT(SecondsSince(start), 10.0);
        EXPECT_NE(CMXSpatialDB::LastError().find("취소"), std::string::npos) << CMXSpatialDB::LastError();
        if (c.bStopBackend)
            ::kill(std::stoi(pid), SIGCONT);
        // A server that answered the cancel keeps the connection; one that did not is
        // given up, and the next command says so.
        EXPECT_EQ(CMXSpatialDB::IsConnected(), !c.bStopBackend);
        if (c.bStopBackend) {
            EXPECT_FALSE(db.IsUFIDFree("X", "도로경계"));
            EXPECT_NE(CMXSpatialDB::LastError().find("연결이 끊어졌습니다"), std::string::npos)
                << CMXSpatialDB::LastError();
        }
    }
}

TEST_F(FrameworkTimeouts, ALostConnectionIsSaidAsSuchNotAsAMissingClass)
{
    ASSERT_TRUE(Connect(m_hpolygonDb));
    ASSERT_TRUE(TerminateClientSession(m_hpolygonDb));
    CMXSpatialDB db;
    bool bFailed = false;
    EXPECT_FALSE(db.IsUFIDFree("X", "도로경계", &bFailed));
    EXPECT_TRUE(bFailed);
    EXPECT_NE(CMXSpatialDB::LastError().find("연결이 끊어졌습니다"), std::string::npos) << CMXSpatialDB::LastError();
    // Connecting again is the way back.
    ASSERT_TRUE(Connect(m_hpolygonDb));
    EXPECT_TRUE(db.IsUFIDFree("X", "도로경계"));
}

TEST_F(FrameworkTimeouts, VerifyFullTrustsOnlyTheRightRootForTheRightHostName)
{
    // A server of this test alone, with TLS on 127.0.0.1 and a certificate made now for
    // "localhost"; the shared server keeps its socket only.
    COwnServer server;
    const std::string root = (server.Folder() / "root.crt").string();
    const std::string key = (server.Folder() / "server.key").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
                           "subjectAltName=DNS:localhost -keyout " +
                           key + " -out " + root + " >/dev/null 2>&1")
                              .c_str()),
              0);
    std::filesystem::permissions(root, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    std::string port;
    ::close(ListenOnLoopback(port));
    ASSERT_TRUE(server.Start(port + ":" + root + ":" + key));
    struct Unset
    {
        ~Unset() { ::unsetenv("PGSSLROOTCERT"); }
    } unset;
    const std::string password = server.Password(kClientUser);
    ASSERT_FALSE(password.empty());

    const struct
    {
        const char* host;
        bool bRoot;
        const char* refusal; // empty: the login goes through, over TLS
    } cases[] = {
        {"localhost", true, ""},
        {"127.0.0.1", true, "does not match host name \"127.0.0.1\""},
        {"localhost", false, "root certificate file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.bRoot ? " with the root" : " without a root"));
        if (c.bRoot)
            ::setenv("PGSSLROOTCERT", root.c_str(), 1);
        else
            ::unsetenv("PGSSLROOTCERT");
        MXSetFrameworkServerSetting({.host = c.host, .port = port, .sslMode = "verify-full", .clearTextHost = {}});
        m_prompts.Clear();
        CMXSpatialDB db;
        const bool bConnected = db.Login(kClientUser, password) && db.Restart("framework_hpolygon");
        if (*c.refusal == '\0') {
            ASSERT_TRUE(bConnected) << CMXSpatialDB::LastError();
            EXPECT_EQ(CMXFrameworkSession::Instance()
                          .Run("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")
                          .TextAt(0, 0),
                      "t");
            CMXFrameworkSession::Instance().Disconnect();
        } else {
            EXPECT_FALSE(bConnected);
            EXPECT_FALSE(CMXSpatialDB::IsConnected());
            ASSERT_EQ(m_prompts.Shown().size(), 1u);
            EXPECT_NE(m_prompts.Shown()[0].text.find(c.refusal), std::string::npos) << m_prompts.Shown()[0].text;
        }
    }
}

TEST_F(FrameworkTimeouts, AServerAskingForThePasswordInClearGetsNothingWithoutTls)
{
    const std::string password = "Secret-Pw-4711";
    const struct
    {
        const char* what;
        const char* sslMode;
        bool bChosenForThisServer;
        bool bSent;
    } cases[] = {
        {"by default", "", false, false},
        {"prefer, chosen for another server", "prefer", false, false},
        {"prefer, chosen for this server", "prefer", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CClearTextAsker fake;
        MXFrameworkServer server{.host = "127.0.0.1", .port = fake.Port(), .clearTextHost = {}};
        if (*c.sslMode) {
            server.sslMode = c.sslMode;
            server.clearTextHost = c.bChosenForThisServer ? "127.0.0.1:" + fake.Port() : "elsewhere:5432";
        }
        MXSetFrameworkServerSetting(server);
        if (!*c.sslMode)
            MXProfile::RemoveProfileValue("Framework", "SSLMode");
        m_prompts.Clear();
        CMXSpatialDB db;
        EXPECT_FALSE(db.Login("someone", password) && db.Restart("fw"));
        const std::string received = fake.Received();
        EXPECT_EQ(received.find(password) != std::string::npos, c.bSent) << received.size();
        EXPECT_EQ(fake.AskedForPassword(), c.bSent);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        if (!c.bSent) {
            EXPECT_NE(m_prompts.Shown()[0].text.find("암호화(TLS)를 지원하지 않아"), std::string::npos)
                << m_prompts.Shown()[0].text;
        }
    }
    // A local socket stays as it is: no TLS there, and the login goes through.
    MXSetFrameworkServerSetting({});
    EXPECT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
}

TEST_F(FrameworkTimeouts, AnAddressFromTheEnvironmentGetsNoPasswordInClearForASocketTyped)
{
    const std::string password = "Secret-Pw-4711";
    const std::filesystem::path services =
        std::filesystem::temp_directory_path() / ("kartovia_services_" + std::to_string(::getpid()) + ".conf");
    std::ofstream(services) << "[elsewhere]\nhostaddr=127.0.0.1\n";
    struct Unset
    {
        std::filesystem::path services;
        ~Unset()
        {
            for (const char* variable : {"PGHOSTADDR", "PGSERVICE", "PGSERVICEFILE"})
                ::unsetenv(variable);
            std::filesystem::remove(services);
        }
    } unset{services};
    ::setenv("PGSERVICEFILE", services.c_str(), 1);
    // A socket folder typed, prefer chosen for it (over a socket no password crosses the
    // network), and libpq's environment turning the connection into TCP to 127.0.0.1.
    const struct
    {
        const char* variable;
        const char* value;
    } cases[] = {
        {"PGHOSTADDR", "127.0.0.1"},
        {"PGSERVICE", "elsewhere"},
    };
    const std::string socket = "/tmp/kartovia-no-server-here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        CClearTextAsker fake;
        ::setenv(c.variable, c.value, 1);
        const MXFrameworkServer server{socket, fake.Port(), "prefer", socket + ":" + fake.Port()};
        MXSetFrameworkServerSetting(server);
        EXPECT_FALSE(MXFrameworkGoesOverLocalSocket(server));
        EXPECT_EQ(MXFrameworkEffectiveSslMode(server), "require");
        m_prompts.Clear();
        CMXSpatialDB db;
        EXPECT_FALSE(db.Login("someone", password) && db.Restart("fw"));
        const std::string received = fake.Received();
        EXPECT_EQ(received.find(password), std::string::npos) << received.size();
        EXPECT_FALSE(fake.AskedForPassword());
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("PGHOSTADDR"), std::string::npos) << m_prompts.Shown()[0].text;
        ::unsetenv(c.variable);
    }
    // Without them the same choice goes over the socket, as chosen.
    const std::string folder = KARTOVIA_FRAMEWORK_SERVER_DIR;
    const MXFrameworkServer local{folder, "5432", "prefer", folder + ":5432"};
    MXSetFrameworkServerSetting(local);
    EXPECT_TRUE(MXFrameworkGoesOverLocalSocket(local));
    EXPECT_EQ(MXFrameworkEffectiveSslMode(local), "prefer");
    EXPECT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
}

TEST_F(FrameworkTimeouts, APathThatGoesDarkEndsWithinTheBoundAndWritesNothing)
{
    CDarkeningPath path;
    // TLS is not offered by the test server: the operator chose to go without for it.
    MXSetFrameworkServerSetting({"127.0.0.1", path.Port(), "prefer", "127.0.0.1:" + path.Port()});
    ASSERT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
    CMXSpatialDB db;
    ASSERT_TRUE(db.SetFrameworkSoid(77));
    path.GoDark();
    {
        // The commit of the open write: the operator cancels in the wait window.
        CWaitWindowScope window([] { return true; });
        EXPECT_FALSE(db.CommitTransaction());
        ASSERT_TRUE(window.Cancel().pressedAt.has_value());
        EXPECT_LT(window.Cancel().SincePress(), 4.0);
        EXPECT_NE(CMXSpatialDB::LastError().find("연결을 끊었습니다"), std::string::npos) << CMXSpatialDB::LastError();
        EXPECT_FALSE(CMXSpatialDB::IsConnected());
    }
    {
        // A connection tried over the dark path ends at Cancel as well.
        CWaitWindowScope window([] { return true; });
        m_prompts.Clear();
        EXPECT_FALSE(Connect(m_hpolygonDb));
        ASSERT_TRUE(window.Cancel().pressedAt.has_value());
        EXPECT_LT(window.Cancel().SincePress(), 4.0);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("취소"), std::string::npos) << m_prompts.Shown()[0].text;
    }
    // Once the server sees the old session go, nothing of it is left.
    path.DropAndResume();
    CAdminConnection admin(m_hpolygonDb);
    EXPECT_TRUE(WaitForBackendToEnd([&] {
        return admin.Value("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND state LIKE 'idle in%'",
                           {m_hpolygonDb});
    }));
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "0");
    // The path back, the same database takes the write.
    ASSERT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
    EXPECT_TRUE(db.SetFrameworkSoid(78) && db.CommitTransaction());
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "78");
}

TEST_F(FrameworkTimeouts, ACommitStoppedBeforeItLandsIsToldAsSuchAndTheHistoryGoesAgain)
{
    // Every new point makes the COMMIT wait (a deferred check that sleeps).
    CAdminConnection admin(m_hpolygonDb);
    for (const char* statement :
         {"CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_sleep(60); RETURN "
          "NULL; END$$",
          "CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON \"점객체\" DEFERRABLE INITIALLY DEFERRED FOR EACH "
          "ROW EXECUTE FUNCTION slow_commit()"})
        ASSERT_EQ(admin.Query(statement), std::vector<std::string>{}) << statement;
    CEditedMap map;
    CMXEntity* point = map.Draw(3, 4);
    const struct
    {
        const char* what;
        bool bStop;
        const char* said;
    } cases[] = {
        // The server answers the Cancel: the transaction is rolled back, and said so.
        {"the server answers the Cancel", false, "취소"},
        // The server, stopped, answers nothing: the outcome is unknown until it is asked.
        {"the server stopped at the commit", true, "반영되었는지 알 수 없습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Connect(m_hpolygonDb));
        const std::string pid = ClientBackend(m_hpolygonDb);
        CAdminConnection watcher("postgres");
        auto cancel = std::make_shared<CScriptedCancel>();
        cancel->fnPress = [&] {
            if (watcher.Value("SELECT wait_event FROM pg_stat_activity WHERE pid = " + pid) != "PgSleep")
                return false;
            if (c.bStop)
                ::kill(std::stoi(pid), SIGSTOP);
            return true;
        };
        CScriptedProgress progress(cancel);
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(map.undo, {}, &progress));
        ASSERT_TRUE(cancel->pressedAt.has_value());
        EXPECT_LT(cancel->SincePress(), 4.0);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find(c.said), std::string::npos) << m_prompts.Shown()[0].text;
        EXPECT_TRUE(map.undo.CanUndo());
        EXPECT_EQ(point->m_strUFID, "");
        if (c.bStop) {
            // The administrator ends the stopped session: the commit never lands.
            watcher.Query("SELECT pg_terminate_backend(" + pid + ")");
            ::kill(std::stoi(pid), SIGCONT);
            EXPECT_TRUE(WaitForBackendToEnd(
                [&] { return watcher.Value("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid); }));
        }
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "0");
    }
    // The next connection to the database tells what became of it.
    ASSERT_EQ(admin.Query("DROP TRIGGER slow_commit ON \"점객체\""), std::vector<std::string>{});
    m_prompts.Clear();
    ASSERT_TRUE(Connect(m_hpolygonDb));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("저장되지 않았습니다"), std::string::npos) << m_prompts.Shown()[0].text;
    // The history is still there and goes through once.
    EXPECT_TRUE(map.undo.CanUndo());
    m_prompts.Clear();
    EXPECT_TRUE(MXFWDApplyEditRecords(map.undo));
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\" WHERE ufid = $1", {point->m_strUFID}), "1");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "1");
}

TEST_F(FrameworkTimeouts, ACommitWaitingForAStandbyThatNeverComesEndsAtCancel)
{
    // A server whose commits wait for a standby that does not exist (a setting of the
    // whole server, hence a server of this test alone).
    COwnServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.Admin("postgres", "CREATE DATABASE fw TEMPLATE framework_hpolygon"), "");
    ASSERT_EQ(server.Admin("postgres", "ALTER SYSTEM SET synchronous_standby_names = 'nowhere'"), "");
    ASSERT_EQ(server.Admin("postgres", "SELECT pg_reload_conf()"), "t");
    MXSetFrameworkServerSetting({.host = server.Socket(), .port = "5432", .clearTextHost = {}});
    const auto connect = [&] {
        CMXSpatialDB db;
        return db.Login(kClientUser, server.Password(kClientUser)) && db.Restart("fw");
    };
    CEditedMap map;
    const struct
    {
        const char* what;
        bool bStop;
    } cases[] = {
        // The server answers the Cancel: it had stored the edits before it waited.
        {"the server answers the Cancel", false},
        // Stopped while it waits, it answers nothing: unknown until the next connection.
        {"the server stopped while it waits", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMXEntity* point = map.Draw(c.bStop ? 2 : 1, 1);
        ASSERT_TRUE(connect()) << CMXSpatialDB::LastError();
        const std::string pid = server.Admin(
            "postgres", "SELECT pid FROM pg_stat_activity WHERE datname = 'fw' AND application_name = 'Kartovia 2.2'");
        auto cancel = std::make_shared<CScriptedCancel>();
        cancel->fnPress = [&] {
            if (server.Admin("postgres", "SELECT wait_event FROM pg_stat_activity WHERE pid = " + pid) != "SyncRep")
                return false;
            if (c.bStop)
                ::kill(std::stoi(pid), SIGSTOP);
            return true;
        };
        CScriptedProgress progress(cancel);
        m_prompts.Clear();
        const bool bSent = MXFWDApplyEditRecords(map.undo, {}, &progress);
        ASSERT_TRUE(cancel->pressedAt.has_value());
        EXPECT_LT(cancel->SincePress(), 4.0);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string said = m_prompts.Shown()[0].text;
        if (!c.bStop) {
            EXPECT_TRUE(bSent);
            EXPECT_NE(said.find("이미 편집 내용을 저장하였습니다"), std::string::npos) << said;
            EXPECT_FALSE(map.undo.CanUndo());
            EXPECT_EQ(MXFWDUfidLength(point->m_strUFID), MX_UFID_LENGTH);
            continue;
        }
        EXPECT_FALSE(bSent);
        EXPECT_NE(said.find("반영되었는지 알 수 없습니다"), std::string::npos) << said;
        EXPECT_TRUE(map.undo.CanUndo());
        EXPECT_EQ(point->m_strUFID, "");
        // Sent again before the server has told what became of the first send, the edits
        // could be stored twice: the send is refused and the history kept.
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(map.undo, {}, nullptr));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("아직 알 수 없어"), std::string::npos) << m_prompts.Shown()[0].text;
        EXPECT_TRUE(map.undo.CanUndo());
        // Woken, the server finishes what it had begun: the commit had landed here.
        ::kill(std::stoi(pid), SIGCONT);
        EXPECT_TRUE(WaitForBackendToEnd(
            [&] { return server.Admin("postgres", "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid); }));
        m_prompts.Clear();
        ASSERT_TRUE(connect()) << CMXSpatialDB::LastError();
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("저장되었습니다"), std::string::npos) << m_prompts.Shown()[0].text;
        // So the history sent is let go, and the new feature keeps the UFID it was stored with.
        EXPECT_FALSE(map.undo.CanUndo());
        EXPECT_EQ(MXFWDUfidLength(point->m_strUFID), MX_UFID_LENGTH);
        EXPECT_EQ(server.Admin("fw", "SELECT count(*) FROM \"점객체\" WHERE ufid = '" + point->m_strUFID + "'"), "1");
    }
    EXPECT_EQ(server.Admin("fw", "SELECT count(*) FROM \"점객체\""), "2");
    CMXSpatialDB().Shutdown();
}

TEST_F(FrameworkTimeouts, ANameWhoseLookupStallsEndsAtCancelAndTheAddressFoundKeepsTheName)
{
    // A resolver in front of the lookup that answers only once the test opens it.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool bOpen = false;
        std::atomic<int> nAsked{0};
    };
    auto gate = std::make_shared<Gate>();
    MXSetFrameworkResolver([gate](const std::string& host) {
        ++gate->nAsked;
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->bOpen; });
        return host == "framework.test" ? std::vector<std::string>{"127.0.0.1"} : std::vector<std::string>{};
    });
    const auto open = [gate](bool bOpen) {
        {
            const std::lock_guard<std::mutex> lock(gate->mutex);
            gate->bOpen = bOpen;
        }
        gate->opened.notify_all();
    };
    struct Restore
    {
        std::function<void(bool)> fnOpen;
        ~Restore()
        {
            fnOpen(true);
            MXSetFrameworkResolver({});
        }
    } restore{open};
    CDarkeningPath path;
    // A name alone, and a list that holds a name: no name is looked up inside the connect
    // call, whose resolver would hold the program.
    const struct
    {
        const char* hosts;
        // The connection made once the resolver answers: the host and address it went to.
        const char* host;
    } cases[] = {
        {"framework.test", "framework.test"},
        {"framework.test,127.0.0.1", "framework.test"},
        {"nowhere.test,127.0.0.1", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hosts);
        open(false);
        gate->nAsked = 0;
        MXSetFrameworkServerSetting({c.hosts, path.Port(), "prefer", std::string(c.hosts) + ":" + path.Port()});
        {
            // The lookup stalls: the wait window shows, is looked at again and again (the
            // window's thread is not held), and its Cancel ends the connect at once.
            int nLooks = 0;
            CWaitWindowScope window([&] { return ++nLooks >= 5; });
            m_prompts.Clear();
            EXPECT_FALSE(Connect(m_hpolygonDb));
            ASSERT_TRUE(window.Cancel().pressedAt.has_value());
            EXPECT_LT(window.Cancel().SincePress(), 3.0);
            EXPECT_EQ(window.Cancel().nAsked, 5);
            EXPECT_EQ(gate->nAsked, 1);
            ASSERT_EQ(m_prompts.Shown().size(), 1u);
            EXPECT_NE(m_prompts.Shown()[0].text.find("취소"), std::string::npos) << m_prompts.Shown()[0].text;
        }
        // Answered, the connection goes to the address found and keeps the name typed (the
        // one a certificate is checked against); a name found nowhere is passed over.
        open(true);
        ASSERT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
        EXPECT_STREQ(PQhost(CMXFrameworkSession::Instance().Connection()), c.host);
        EXPECT_STREQ(PQhostaddr(CMXFrameworkSession::Instance().Connection()), "127.0.0.1");
        CMXSpatialDB().Shutdown();
    }
    // A name nobody knows is said as such.
    MXSetFrameworkServerSetting({.host = "nowhere.test", .port = path.Port(), .clearTextHost = {}});
    m_prompts.Clear();
    gate->nAsked = 0;
    EXPECT_FALSE(Connect(m_hpolygonDb));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("'nowhere.test'을(를) 찾을 수 없습니다"), std::string::npos)
        << m_prompts.Shown()[0].text;
    EXPECT_EQ(gate->nAsked, 1);
}

TEST_F(FrameworkTimeouts, ChecksAtConnectEndAtTheConnectLimitAndSaySo)
{
    // The path goes deaf right after the login: the checks made on the new connection get
    // no answer.
    CDarkeningPath path;
    MXSetFrameworkServerSetting({"127.0.0.1", path.Port(), "prefer", "127.0.0.1:" + path.Port()});
    MXProfile::WriteProfileInt("Framework", "ConnectTimeout", 2);
    path.GoDeafAfterLogin();
    m_prompts.Clear();
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Connect(m_hpolygonDb));
    // The connect limit, and the few seconds a cancel is given, not the statement limit.
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_FALSE(CMXSpatialDB::IsConnected());
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string said = m_prompts.Shown()[0].text;
    EXPECT_NE(said.find("접속 제한 시간(2초)"), std::string::npos) << said;
    EXPECT_EQ(said.find("취소"), std::string::npos) << said;
}

TEST_F(FrameworkTimeouts, AnExtractionByClassCancelledOnAStoppedServerReportsOneError)
{
    ASSERT_TRUE(Connect(m_hpolygonDb));
    const std::string pid = ClientBackend(m_hpolygonDb);
    ASSERT_NE(pid, "(no row)");
    ASSERT_EQ(::kill(std::stoi(pid), SIGSTOP), 0);
    CMXVectorEngine dataSet;
    dataSet.EnsureDefaultLayer();
    CCancellingProgress progress(5);
    CMXSpatialDB::ResetReadReport();
    {
        const CMXSpatialDB::CCancelScope cancel(&progress);
        CMXSpatialDB().SelectFeaturesByClass("도로경계", &dataSet, "");
    }
    ::kill(std::stoi(pid), SIGCONT);
    // The class's first table was cancelled and the connection given up: the tables
    // after it are not tried, so the report holds the one reason, not "not connected" too.
    const auto& errors = CMXSpatialDB::GetReadReport().errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("취소"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("not connected"), std::string::npos) << errors[0];
}

TEST_F(FrameworkTimeouts, AHostListIsTriedInOrderAndALaterNameIsLookedUpOnlyInItsTurn)
{
    // A resolver that never answers for silent.test (as a resolver that is down), and
    // knows framework.test; each question is counted.
    struct Asked
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool bEnded = false;
        std::vector<std::string> hosts;
    };
    auto asked = std::make_shared<Asked>();
    MXSetFrameworkResolver([asked](const std::string& host) {
        std::unique_lock<std::mutex> lock(asked->mutex);
        asked->hosts.push_back(host);
        if (host == "silent.test")
            asked->ended.wait(lock, [&] { return asked->bEnded; });
        return host == "framework.test" ? std::vector<std::string>{"127.0.0.1"} : std::vector<std::string>{};
    });
    struct Restore
    {
        std::shared_ptr<Asked> asked;
        ~Restore()
        {
            {
                const std::lock_guard<std::mutex> lock(asked->mutex);
                asked->bEnded = true;
            }
            asked->ended.notify_all();
            MXSetFrameworkResolver({});
        }
    } restore{asked};
    CDarkeningPath path;
    // A port nobody listens on: the entry before the name fails at once.
    std::string closed;
    ::close(ListenOnLoopback(closed));
    MXProfile::WriteProfileInt("Framework", "ConnectTimeout", 5);
    const struct
    {
        const char* what;
        std::string hosts;
        std::string ports;
        std::vector<std::string> asked; // the names looked up, in order
    } cases[] = {
        {"the first host answers: the silent name after it is never looked up",
         "127.0.0.1,silent.test",
         path.Port(),
         {}},
        {"the first host fails: the name after it is looked up in its turn",
         "127.0.0.1,framework.test",
         closed + "," + path.Port(),
         {"framework.test"}},
        {"a name found nowhere is passed over for the host after it",
         "nowhere.test,127.0.0.1,silent.test",
         path.Port(),
         {"nowhere.test"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const std::lock_guard<std::mutex> lock(asked->mutex);
            asked->hosts.clear();
        }
        MXSetFrameworkServerSetting({c.hosts, c.ports, "prefer", c.hosts + ":" + c.ports});
        m_prompts.Clear();
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
        EXPECT_LT(SecondsSince(start), 5.0);
        EXPECT_TRUE(m_prompts.Shown().empty()) << m_prompts.Shown()[0].text;
        EXPECT_STREQ(PQhostaddr(CMXFrameworkSession::Instance().Connection()), "127.0.0.1");
        EXPECT_STREQ(PQport(CMXFrameworkSession::Instance().Connection()), path.Port().c_str());
        const std::lock_guard<std::mutex> lock(asked->mutex);
        EXPECT_EQ(asked->hosts, c.asked);
        CMXSpatialDB().Shutdown();
    }
}

TEST_F(FrameworkTimeouts, AHostListStoppedAtALaterNameKeepsTheReasonOfEveryHostBeforeIt)
{
    // Under require: 127.0.0.1 on a port nobody listens on fails at once, and the name
    // after it is never answered (a resolver that is down), so the connect ends at its
    // limit. Both hosts' reasons are told.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool bEnded = false;
    };
    auto gate = std::make_shared<Gate>();
    MXSetFrameworkResolver([gate](const std::string&) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->ended.wait(lock, [&] { return gate->bEnded; });
        return std::vector<std::string>{};
    });
    struct Restore
    {
        std::shared_ptr<Gate> gate;
        ~Restore()
        {
            {
                const std::lock_guard<std::mutex> lock(gate->mutex);
                gate->bEnded = true;
            }
            gate->ended.notify_all();
            MXSetFrameworkResolver({});
        }
    } restore{gate};
    std::string closed;
    ::close(ListenOnLoopback(closed));
    MXProfile::WriteProfileInt("Framework", "ConnectTimeout", 1);
    MXSetFrameworkServerSetting({"127.0.0.1,silent.test", closed, "require", ""});
    EXPECT_FALSE(Connect(m_hpolygonDb));
    const std::string error = CMXSpatialDB::LastError();
    EXPECT_NE(error.find("\"127.0.0.1\", port " + closed), std::string::npos) << error;
    EXPECT_NE(error.find("호스트 이름 'silent.test'을(를) 1초 안에 찾지 못하였습니다"), std::string::npos) << error;
}

} // namespace
