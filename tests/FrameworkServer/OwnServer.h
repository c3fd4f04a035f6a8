#pragma once
// A throwaway server of a test's own (scripts/framework-test-server), for what must not
// touch the shared one: TLS on 127.0.0.1, a setting of the whole server, a copy of its
// cluster, the script's own watcher. It lives in a folder of the build tree, made first,
// so that certificates can be put there before the start.
#include "FrameworkServerTest.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace FrameworkServerTest {

class COwnServer
{
public:
    COwnServer()
    {
        const std::string folderTemplate =
            (std::filesystem::path(KARTOVIA_FRAMEWORK_SERVER_DIR).parent_path() / "k-own-XXXXXX").string();
        std::string buffer = folderTemplate;
        if (::mkdtemp(buffer.data()))
            m_folder = buffer;
        // The server's account (a root run) must reach its data folder inside.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                   std::filesystem::perms::others_exec);
    }
    ~COwnServer()
    {
        Stop();
        std::filesystem::remove_all(m_folder);
    }
    COwnServer(const COwnServer&) = delete;
    COwnServer& operator=(const COwnServer&) = delete;

    // tls: FRAMEWORK_TEST_SERVER_TLS's value (port:certificate:key); empty for a server
    // on its socket only. The server stops once the owner process has ended.
    bool Start(const std::string& tls = std::string(), pid_t owner = ::getpid())
    {
        return std::system(((tls.empty() ? std::string() : "FRAMEWORK_TEST_SERVER_TLS=" + tls + " ") + Script() +
                            " start " + Socket() + " " + KARTOVIA_FRAMEWORK_SCHEMA + " " + std::to_string(owner))
                               .c_str()) == 0;
    }
    // Makes the other server a copy of this one's cluster (the same system identifier):
    // "restored" keeps its timeline, "promoted" is a standby promoted at once, "standby"
    // streams what this one writes until Promote.
    bool CopyTo(const COwnServer& copy, const char* kind) const
    {
        return std::system((Script() + " copy " + Socket() + " " + copy.Socket() + " " + kind + " " +
                            std::to_string(::getpid()) + " >/dev/null")
                               .c_str()) == 0;
    }
    // The standby becomes a server of its own (a timeline of its own).
    bool Promote() const { return std::system((Script() + " promote " + Socket() + " >/dev/null").c_str()) == 0; }
    // The owner's run is over: the server stops unless another owner still holds it.
    bool Leave(pid_t owner)
    {
        return std::system((Script() + " leave " + Socket() + " " + std::to_string(owner)).c_str()) == 0;
    }
    // Stops the server whoever holds it.
    void Stop() { (void)std::system((Script() + " stop " + Socket() + " >/dev/null 2>&1").c_str()); }

    const std::filesystem::path& Folder() const { return m_folder; }
    // The folder of the server's socket: its host.
    std::string Socket() const { return (m_folder / "srv").string(); }
    std::string Password(const char* user) const { return PasswordOf(user, Socket() + "/credentials"); }
    // The process id in a pid file of the server's folder ("data/postmaster.pid",
    // "watcher.pid"); -1 without one.
    pid_t PidIn(const std::string& file) const
    {
        std::ifstream in(Socket() + "/" + file);
        long pid = -1;
        in >> pid;
        return in ? static_cast<pid_t>(pid) : -1;
    }
    // The first column of the statement's first row, run by the administrator on the database.
    std::string Admin(const std::string& database, const std::string& sql)
    {
        const std::string socket = Socket();
        const std::string password = Password(kAdminUser);
        const char* keywords[] = {"host", "dbname", "user", "password", nullptr};
        const char* values[] = {socket.c_str(), database.c_str(), kAdminUser, password.c_str(), nullptr};
        PGconn* conn = PQconnectdbParams(keywords, values, 0);
        PGresult* result = PQexec(conn, sql.c_str());
        std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                                ? PQgetvalue(result, 0, 0)
                            : PQresultStatus(result) == PGRES_TUPLES_OK || PQresultStatus(result) == PGRES_COMMAND_OK
                                ? ""
                                : std::string("ERROR: ") + PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        return value;
    }

private:
    static std::string Script()
    {
        return (std::filesystem::path(KARTOVIA_FRAMEWORK_SCHEMA).parent_path().parent_path() /
                "scripts/framework-test-server")
            .string();
    }
    std::filesystem::path m_folder;
};

} // namespace FrameworkServerTest
