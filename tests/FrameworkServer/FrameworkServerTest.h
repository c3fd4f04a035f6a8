#pragma once
// Tests of the framework client against the throwaway server of the build tree
// (scripts/framework-test-server, started by CTest before these tests). Each test gets a
// database of its own, copied from a template of the framework schema, so that the
// tests may run at once; the client connects to it as an ordinary login.
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace FrameworkServerTest {

// The throwaway server's administrator (scripts/framework-test-server).
inline const char* kAdminUser = "kartovia_admin";
// The ordinary login the server makes for the client.
inline const char* kClientUser = "fwd_operator";

// The file in which the server's start leaves its passwords (mode 0600, the format of a
// libpq password file: host:port:database:user:password, ':' and '\' escaped).
inline std::string CredentialsPath()
{
    return std::string(KARTOVIA_FRAMEWORK_SERVER_DIR) + "/credentials";
}

// The password of the user, read from the credentials file; empty when it is missing.
inline std::string PasswordOf(const std::string& user, const std::string& credentials = CredentialsPath())
{
    std::ifstream in(credentials);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields(1);
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                fields.back() += line[++i];
            else if (line[i] == ':' && fields.size() < 5)
                fields.emplace_back();
            else
                fields.back() += line[i];
        }
        if (fields.size() == 5 && fields[3] == user)
            return fields[4];
    }
    return std::string();
}
inline const std::string& AdminPassword()
{
    static const std::string password = PasswordOf(kAdminUser);
    return password;
}
// With SQL punctuation in it ("'; select 1;--").
inline const std::string& ClientPassword()
{
    static const std::string password = PasswordOf(kClientUser);
    return password;
}

// The client finds the server as libpq does: through PGHOST and PGPORT.
inline void UseTestServer()
{
    ::setenv("PGHOST", KARTOVIA_FRAMEWORK_SERVER_DIR, 1);
    ::setenv("PGPORT", "5432", 1);
}

// A connection of the test itself (as the administrator of the throwaway server).
class CAdminConnection
{
public:
    explicit CAdminConnection(const std::string& database)
    {
        const char* keywords[] = {"dbname", "user", "password", "client_encoding", nullptr};
        const char* values[] = {database.c_str(), kAdminUser, AdminPassword().c_str(), "UTF8", nullptr};
        m_conn = PQconnectdbParams(keywords, values, 0);
    }
    ~CAdminConnection() { PQfinish(m_conn); }
    CAdminConnection(const CAdminConnection&) = delete;
    CAdminConnection& operator=(const CAdminConnection&) = delete;

    bool IsOk() const { return PQstatus(m_conn) == CONNECTION_OK; }
    std::string Error() const { return PQerrorMessage(m_conn); }

    // Runs the statement; the rows' first column, or "ERROR: ..." when it fails.
    std::vector<std::string> Query(const std::string& sql, const std::vector<std::string>& params = {})
    {
        std::vector<const char*> values;
        for (const std::string& param : params)
            values.push_back(param.c_str());
        PGresult* result = PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                        nullptr, nullptr, 0);
        std::vector<std::string> rows;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            rows.push_back(std::string("ERROR: ") + PQerrorMessage(m_conn));
        else
            for (int i = 0; i < PQntuples(result); ++i)
                rows.push_back(PQgetisnull(result, i, 0) ? "NULL" : PQgetvalue(result, i, 0));
        PQclear(result);
        return rows;
    }
    std::string Value(const std::string& sql, const std::vector<std::string>& params = {})
    {
        const auto rows = Query(sql, params);
        return rows.empty() ? "(no row)" : rows.front();
    }

private:
    PGconn* m_conn = nullptr;
};

// Ends the client's session on the database as an administrator would
// (pg_terminate_backend) and waits until the client has noticed; false when there was
// no session to end.
inline bool TerminateClientSession(const std::string& database)
{
    CAdminConnection admin("postgres");
    const std::string ended = admin.Value("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                                          "datname = $1 AND application_name = 'Kartovia 2.2'",
                                          {database});
    // The server's farewell reaches the socket a moment later.
    for (int i = 0; i < 100 && CMXSpatialDB::IsConnected(); ++i)
        ::usleep(50000);
    return ended == "1";
}

// The process id of the client's session on the database, "(no row)" when it has none.
inline std::string ClientBackend(const std::string& database)
{
    CAdminConnection admin("postgres");
    return admin.Value("SELECT pid FROM pg_stat_activity WHERE datname = $1 AND application_name = 'Kartovia 2.2'",
                       {database});
}

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A progress window whose Cancel button the test presses: fnPress is asked at every look
// at the button (true: pressed now). The moment of the first press is kept.
struct CScriptedCancel
{
    std::function<bool()> fnPress;
    int nAsked = 0;
    std::optional<Clock::time_point> pressedAt;

    bool Ask()
    {
        ++nAsked;
        if (pressedAt || !fnPress || !fnPress())
            return pressedAt.has_value();
        pressedAt = Clock::now();
        return true;
    }
    // Seconds from the press to now.
    double SincePress() const { return pressedAt ? SecondsSince(*pressedAt) : -1.0; }
};

class CScriptedProgress : public CMXNoProgress
{
public:
    explicit CScriptedProgress(std::shared_ptr<CScriptedCancel> cancel) : m_cancel(std::move(cancel)) {}
    bool CheckCancelButton() override { return m_cancel->Ask(); }

private:
    std::shared_ptr<CScriptedCancel> m_cancel;
};

// While it lives, a wait on the server with no progress window of its own shows this
// scripted one (as the program shows its wait window).
class CWaitWindowScope
{
public:
    explicit CWaitWindowScope(std::function<bool()> fnPress) : m_cancel(std::make_shared<CScriptedCancel>())
    {
        m_cancel->fnPress = std::move(fnPress);
        auto cancel = m_cancel;
        MXSetFrameworkWaitWindow([cancel] { return std::make_unique<CScriptedProgress>(cancel); });
    }
    ~CWaitWindowScope() { MXSetFrameworkWaitWindow({}); }
    CWaitWindowScope(const CWaitWindowScope&) = delete;
    CWaitWindowScope& operator=(const CWaitWindowScope&) = delete;

    const CScriptedCancel& Cancel() const { return *m_cancel; }

private:
    std::shared_ptr<CScriptedCancel> m_cancel;
};

// A fresh database of the framework schema for one test, dropped afterwards.
class CFrameworkDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseTestServer();
        CAdminConnection admin("postgres");
        ASSERT_TRUE(admin.IsOk()) << "the framework test server is not running: " << admin.Error();
        m_hpolygonDb = NewDatabase(admin, "framework_hpolygon");
        m_polygonDb = NewDatabase(admin, "framework_polygon");
        m_savedPlaces = MXAppSettings().Setting_DecimalPlace;
    }

    void TearDown() override
    {
        CMXSpatialDB().Shutdown();
        MXAppSettings().SetDecimalPlace(m_savedPlaces);
        CAdminConnection admin("postgres");
        for (const std::string& db : m_databases)
            admin.Query("DROP DATABASE IF EXISTS \"" + db + "\" WITH (FORCE)");
    }

    std::string NewDatabase(CAdminConnection& admin, const std::string& templateName)
    {
        static std::atomic<int> counter{0};
        const std::string name =
            "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + templateName;
        const auto created = admin.Query("CREATE DATABASE \"" + name + "\" TEMPLATE " + templateName);
        EXPECT_TRUE(created.empty()) << created.front();
        m_databases.push_back(name);
        return name;
    }

    // Logs in and connects the client to the database.
    bool Connect(const std::string& database)
    {
        CMXSpatialDB db;
        return db.Login(kClientUser, ClientPassword()) && db.Restart(database);
    }

    std::string m_hpolygonDb;
    std::string m_polygonDb;
    std::vector<std::string> m_databases;
    int m_savedPlaces = 5;
    CMXScriptedPrompts m_prompts;
};

} // namespace FrameworkServerTest
