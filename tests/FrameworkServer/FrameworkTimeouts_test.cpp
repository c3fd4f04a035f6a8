#include "FrameworkServerTest.h"

#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Profile.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace FrameworkServerTest;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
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
        for (const char* entry : {"ConnectTimeout", "StatementTimeout", "LockTimeout", "SSLMode"})
            MXProfile::RemoveProfileValue("Framework", entry);
        MXSetFrameworkServerSetting({});
        CFrameworkDatabaseTest::TearDown();
    }

    std::string ClientBackend(const std::string& database)
    {
        CAdminConnection admin("postgres");
        return admin.Value("SELECT pid FROM pg_stat_activity WHERE datname = $1 AND application_name = 'Kartovia 2.2'",
                           {database});
    }
};

} // namespace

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
    MXSetFrameworkServerSetting({"127.0.0.1", std::to_string(ntohs(address.sin_port))});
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
        if (c.bStopBackend)
            ASSERT_EQ(::kill(std::stoi(pid), SIGSTOP), 0);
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
    char folderTemplate[] = "/tmp/k-tls-XXXXXX";
    ASSERT_NE(::mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder = folderTemplate;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec);
    const std::string root = (folder / "root.crt").string();
    const std::string key = (folder / "server.key").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
                           "subjectAltName=DNS:localhost -keyout " +
                           key + " -out " + root + " >/dev/null 2>&1")
                              .c_str()),
              0);
    std::filesystem::permissions(root, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    ::close(probe);
    const std::string script =
        (std::filesystem::path(KARTOVIA_FRAMEWORK_SCHEMA).parent_path().parent_path() / "scripts/framework-test-server")
            .string();
    const std::string server = (folder / "srv").string();
    struct Stop
    {
        std::string command;
        std::filesystem::path folder;
        ~Stop()
        {
            (void)std::system(command.c_str());
            std::filesystem::remove_all(folder);
            ::unsetenv("PGSSLROOTCERT");
        }
    } stop{script + " stop " + server + " >/dev/null 2>&1", folder};
    ASSERT_EQ(std::system(("FRAMEWORK_TEST_SERVER_TLS=" + port + ":" + root + ":" + key + " " + script + " start " +
                           server + " " + KARTOVIA_FRAMEWORK_SCHEMA + " " + std::to_string(::getpid()))
                              .c_str()),
              0);
    const std::string password = PasswordOf(kClientUser, server + "/credentials");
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
        MXSetFrameworkServerSetting({c.host, port, "verify-full"});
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
