#include "FrameworkData/MXFrameworkSession.h"

#include "Platform/Profile.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <iconv.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <strings.h>
#include <thread>

CMXPgResult::CMXPgResult(pg_result* result) : m_result(result) {}

void CMXPgResult::Clear::operator()(pg_result* result) const
{
    PQclear(result);
}

int CMXPgResult::RowCount() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

long CMXPgResult::AffectedRows() const
{
    if (!m_result)
        return 0;
    return std::strtol(PQcmdTuples(m_result.get()), nullptr, 10);
}

bool CMXPgResult::IsNull(int nRow, const char* column) const
{
    if (!m_result || nRow < 0 || nRow >= PQntuples(m_result.get()))
        return true;
    const int field = PQfnumber(m_result.get(), column);
    return field < 0 || PQgetisnull(m_result.get(), nRow, field);
}

std::string CMXPgResult::Text(int nRow, const char* column) const
{
    if (IsNull(nRow, column))
        return std::string();
    const int field = PQfnumber(m_result.get(), column);
    return std::string(PQgetvalue(m_result.get(), nRow, field),
                       static_cast<size_t>(PQgetlength(m_result.get(), nRow, field)));
}

int CMXPgResult::FieldCount() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

unsigned int CMXPgResult::FieldType(int nField) const
{
    return m_result ? PQftype(m_result.get(), nField) : 0;
}

std::string CMXPgResult::FieldName(int nField) const
{
    const char* name = m_result ? PQfname(m_result.get(), nField) : nullptr;
    return name ? std::string(name) : std::string();
}

bool CMXPgResult::IsNullAt(int nRow, int nField) const
{
    return !m_result || nRow < 0 || nRow >= RowCount() || nField < 0 || nField >= FieldCount() ||
           PQgetisnull(m_result.get(), nRow, nField);
}

std::string CMXPgResult::TextAt(int nRow, int nField) const
{
    if (IsNullAt(nRow, nField))
        return std::string();
    return std::string(PQgetvalue(m_result.get(), nRow, nField),
                       static_cast<size_t>(PQgetlength(m_result.get(), nRow, nField)));
}

int CMXPgResult::FieldNumber(const char* column) const
{
    return m_result ? PQfnumber(m_result.get(), column) : -1;
}

std::string_view CMXPgResult::ViewAt(int nRow, int nField) const
{
    if (IsNullAt(nRow, nField))
        return std::string_view();
    return std::string_view(PQgetvalue(m_result.get(), nRow, nField),
                            static_cast<size_t>(PQgetlength(m_result.get(), nRow, nField)));
}

std::optional<long long> CMXPgResult::Integer(int nRow, const char* column) const
{
    if (IsNull(nRow, column))
        return std::nullopt;
    const std::string text = Text(nRow, column);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

CMXFrameworkSession& CMXFrameworkSession::Instance()
{
    static CMXFrameworkSession session;
    return session;
}

CMXFrameworkSession::~CMXFrameworkSession()
{
    Disconnect();
    MXWipeText(m_password);
}

namespace {

using Clock = std::chrono::steady_clock;

// The server's message without the trailing line end.
std::string ConnectionMessage(PGconn* conn)
{
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

std::string WithoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

constexpr char kServerSection[] = "Framework";

// How long a wait may run past the statement limit before the program cancels it (the
// server's own limit should have answered by then), how long a cancelled wait is given
// for the server's answer, and how long a wait runs before its wait window shows.
constexpr auto kWaitGrace = std::chrono::seconds(2);
// The press is seen up to a tenth of a second late and the give-up itself takes a moment:
// the operator has the program back within three seconds of the press.
constexpr auto kCancelAnswer = std::chrono::milliseconds(2700);
constexpr auto kWaitWindowDelay = std::chrono::milliseconds(500);
constexpr char kWaitText[] =
    "기본지리정보(Framework) DBMS의 응답을 기다리고 있습니다... 기다리지 않으려면 Cancel을 누르십시오.";
constexpr char kGivenUpText[] = "작업을 취소하였습니다(서버가 응답하지 않아 연결을 끊었습니다).";
constexpr char kConnectCancelled[] = "데이터베이스 서버 접속을 취소하였습니다.";

// The limits of the connections made last (a wait is limited by their statement limit).
MXFrameworkLimits g_activeLimits;

MXFrameworkWaitWindowFactory& WaitWindowFactory()
{
    static MXFrameworkWaitWindowFactory factory;
    return factory;
}

// Who may stop a wait: the command's progress window, or else the wait window, shown
// once the wait has lasted a moment.
class CWaitWatch
{
public:
    explicit CWaitWatch(IMXOperationProgress* pProgress) : m_pProgress(pProgress), m_start(Clock::now()) {}
    ~CWaitWatch()
    {
        if (m_window)
            m_window->DestroyWindow();
    }
    CWaitWatch(const CWaitWatch&) = delete;
    CWaitWatch& operator=(const CWaitWatch&) = delete;

    Clock::duration Elapsed() const { return Clock::now() - m_start; }
    // Whether the operator pressed Cancel; *pByCommand: in the command's own window.
    bool CancelPressed(bool* pByCommand)
    {
        if (!m_pProgress && !m_window && Elapsed() >= kWaitWindowDelay && WaitWindowFactory()) {
            m_window = WaitWindowFactory()();
            if (m_window)
                MXBeginProgress(*m_window, kWaitText, 0, 1);
        }
        IMXOperationProgress* watched = m_pProgress ? m_pProgress : m_window.get();
        if (pByCommand)
            *pByCommand = m_pProgress != nullptr;
        return watched && watched->CheckCancelButton();
    }

private:
    IMXOperationProgress* m_pProgress;
    Clock::time_point m_start;
    std::unique_ptr<IMXOperationProgress> m_window;
};

// The request that the server stop what the connection waits for, sent over a
// connection of its own (pg_cancel_backend, as the same login) and made entirely without
// blocking: the waiting loop drives it and drops it when it gives up, so neither a dark
// network path nor a stopped server holds the program. The connection goes to the
// address the waiting one is connected to (no name lookup).
class CCancelRequest
{
public:
    explicit CCancelRequest(PGconn* target) : m_pid(std::to_string(PQbackendPID(target)))
    {
        std::string hostaddr;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(PQsocket(target), reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
            char text[INET6_ADDRSTRLEN] = {};
            if (peer.ss_family == AF_INET)
                ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
            else if (peer.ss_family == AF_INET6)
                ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
            hostaddr = text;
        }
        std::string sslMode;
        if (PQconninfoOption* options = PQconninfo(target)) {
            for (PQconninfoOption* option = options; option->keyword; ++option)
                if (std::strcmp(option->keyword, "sslmode") == 0 && option->val)
                    sslMode = option->val;
            PQconninfoFree(options);
        }
        std::vector<const char*> keywords{"dbname", "user", "password", "host", "port", "sslmode", "application_name"};
        std::vector<const char*> values{PQdb(target),   PQuser(target),  PQpass(target),       PQhost(target),
                                        PQport(target), sslMode.c_str(), "Kartovia 2.2 cancel"};
        if (!hostaddr.empty()) {
            keywords.push_back("hostaddr");
            values.push_back(hostaddr.c_str());
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);
        m_pConn = PQconnectStartParams(keywords.data(), values.data(), 0);
        if (!m_pConn || PQstatus(m_pConn) == CONNECTION_BAD)
            m_state = State::Over;
    }
    ~CCancelRequest() { PQfinish(m_pConn); }
    CCancelRequest(const CCancelRequest&) = delete;
    CCancelRequest& operator=(const CCancelRequest&) = delete;

    // The socket and the events the request waits for; -1 once it is over.
    int Socket() const { return m_state == State::Over ? -1 : PQsocket(m_pConn); }
    short Events() const
    {
        if (m_state == State::Connecting)
            return m_poll == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        return static_cast<short>(POLLIN | (m_bFlushing ? POLLOUT : 0));
    }
    // One step on what poll reported for the socket.
    void Step(short revents)
    {
        if (m_state == State::Over || revents == 0)
            return;
        if (m_state == State::Connecting) {
            m_poll = PQconnectPoll(m_pConn);
            if (m_poll == PGRES_POLLING_FAILED) {
                m_state = State::Over;
            } else if (m_poll == PGRES_POLLING_OK) {
                const char* params[] = {m_pid.c_str()};
                m_state = PQsetnonblocking(m_pConn, 1) == 0 &&
                                  PQsendQueryParams(m_pConn, "SELECT pg_catalog.pg_cancel_backend($1::int)", 1, nullptr,
                                                    params, nullptr, nullptr, 0) == 1
                              ? State::Asking
                              : State::Over;
                m_bFlushing = true;
            }
            return;
        }
        const int flushed = PQflush(m_pConn);
        m_bFlushing = flushed == 1;
        if (flushed < 0 || ((revents & POLLIN) && PQconsumeInput(m_pConn) == 0)) {
            m_state = State::Over;
            return;
        }
        while (!PQisBusy(m_pConn)) {
            PGresult* result = PQgetResult(m_pConn);
            if (!result) {
                m_state = State::Over;
                return;
            }
            PQclear(result);
        }
    }

private:
    enum class State
    {
        Connecting,
        Asking,
        Over
    };
    std::string m_pid;
    PGconn* m_pConn = nullptr;
    State m_state = State::Connecting;
    PostgresPollingStatusType m_poll = PGRES_POLLING_WRITING;
    bool m_bFlushing = false;
};

// The tables and columns the client reads and writes; a database without them is no
// framework database.
struct RequiredColumn
{
    const char* table;
    const char* column;
};
constexpr RequiredColumn kRequiredColumns[] = {
    {"framework_info", "soid"}, {"점객체", "ugid"}, {"점객체", "ufid"}, {"점객체", "class_name"},
    {"점객체", "location"},     {"선객체", "ugid"}, {"선객체", "ufid"}, {"선객체", "class_name"},
    {"선객체", "path"},         {"면객체", "ugid"}, {"면객체", "ufid"}, {"면객체", "class_name"},
    {"면객체", "boundary"},
};

// Waits for the answer on the connection as MXAwaitFrameworkResult does, cancelling the
// wait once it has lasted the limit (none: no limit).
MXAwaitOutcome AwaitWithin(pg_conn* conn, IMXOperationProgress* pProgress, bool& bStopWanted, bool& bCancelSent,
                           bool* pTimedOut, std::optional<Clock::duration> limit);

// The checks made at connect: bounded by what is left of the connect limit (none: 0),
// watched by the connecting command's progress window or else the wait window.
struct ConnectChecks
{
    std::optional<Clock::time_point> deadline;
    int nConnectSeconds = 0;
    IMXOperationProgress* pProgress = nullptr;
};

// One statement on a connection, sent and awaited as every statement is (bounded by the
// checks' deadline, and stopped by the Cancel of the wait window). Null with the reason
// when it failed; a connection given up is of no use afterwards (*pGivenUp). *pRefused:
// the server answered, refusing the statement (no time limit, no Cancel, no lost line).
PGresult* ExecBounded(PGconn* conn, const char* statement, std::string& error, bool* pGivenUp,
                      const ConnectChecks& checks, bool* pRefused = nullptr)
{
    if (pRefused)
        *pRefused = false;
    if (PQsendQuery(conn, statement) != 1) {
        error = ConnectionMessage(conn);
        return nullptr;
    }
    PGresult* kept = nullptr;
    for (;;) {
        bool bStop = false;
        bool bCancelSent = false;
        bool bTimedOut = false;
        std::optional<Clock::duration> limit;
        if (checks.deadline)
            limit = std::max<Clock::duration>(*checks.deadline - Clock::now(), Clock::duration::zero());
        const MXAwaitOutcome outcome = AwaitWithin(conn, checks.pProgress, bStop, bCancelSent, &bTimedOut, limit);
        if (outcome != MXAwaitOutcome::Ready) {
            *pGivenUp = outcome == MXAwaitOutcome::GivenUp;
            if (bTimedOut)
                error = "서버가 접속 제한 시간(" + std::to_string(checks.nConnectSeconds) +
                        "초) 안에 접속 확인에 응답하지 않았습니다 (timeout expired)";
            else
                error = *pGivenUp ? std::string(kGivenUpText) : ConnectionMessage(conn);
            PQclear(kept);
            return nullptr;
        }
        if (bTimedOut && error.empty())
            error = "서버가 접속 제한 시간(" + std::to_string(checks.nConnectSeconds) +
                    "초) 안에 접속 확인에 응답하지 않았습니다 (timeout expired)";
        else if (bCancelSent && error.empty())
            error = kConnectCancelled;
        PGresult* result = PQgetResult(conn);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && error.empty()) {
            error = WithoutLineEnd(PQresultErrorMessage(result));
            if (pRefused)
                *pRefused = true;
        }
        PQclear(kept);
        kept = result;
    }
    if (!error.empty()) {
        PQclear(kept);
        return nullptr;
    }
    return kept;
}

// What the database lacks of the framework schema, for the operator: PostGIS, whole
// tables, then single columns. Empty when nothing is missing; nullopt when the server
// could not be asked (the reason in error).
std::optional<std::string> MissingFrameworkParts(PGconn* conn, std::string& error, const ConnectChecks& checks)
{
    bool bGivenUp = false;
    std::vector<std::string> missing;
    PGresult* postgis =
        ExecBounded(conn, "SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'postgis'", error, &bGivenUp, checks);
    if (!postgis)
        return std::nullopt;
    if (PQntuples(postgis) == 0)
        missing.push_back("PostGIS 확장(extension postgis)");
    PQclear(postgis);
    PGresult* columns =
        ExecBounded(conn,
                    "SELECT c.relname, a.attname FROM pg_catalog.pg_class c JOIN "
                    "pg_catalog.pg_attribute a ON a.attrelid = c.oid WHERE a.attnum > 0 AND NOT "
                    "a.attisdropped AND c.relkind IN ('r', 'p') AND pg_catalog.pg_table_is_visible(c.oid)"
                    " AND c.relname IN ('framework_info', '점객체', '선객체', '면객체')",
                    error, &bGivenUp, checks);
    if (!columns)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> present;
    for (int i = 0; i < PQntuples(columns); ++i)
        present.emplace_back(PQgetvalue(columns, i, 0), PQgetvalue(columns, i, 1));
    PQclear(columns);
    const auto has = [&present](const std::string& table, const char* column) {
        for (const auto& entry : present)
            if (entry.first == table && (!column || entry.second == column))
                return true;
        return false;
    };
    std::string lastTable;
    for (const RequiredColumn& required : kRequiredColumns) {
        if (!has(required.table, nullptr)) {
            if (lastTable != required.table)
                missing.push_back(std::string(required.table) + " 테이블");
        } else if (!has(required.table, required.column)) {
            missing.push_back(std::string(required.table) + "." + required.column + " 열");
        }
        lastTable = required.table;
    }
    std::string text;
    for (const std::string& part : missing)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

// The identity of the connection's database, the same by every route to it (a host name,
// an address, the local socket): the server's system identifier and the database's name.
// The system identifier is read in a statement of its own, and only where the login may
// execute pg_control_system(): the server checks that right for every function a statement
// names, whichever branch would run. Without it the server reached (host and port as the
// connection names them) stands for the identity: a commit left unknown can then be asked
// about over that route only. Nullopt when the server could not be asked (the reason in
// error); a refusal of the reading is no failure.
struct DatabaseIdentity
{
    std::string identity;
    // How the operator knows it.
    std::string label;
    // Whether it is the server's system identifier (else the server's host and port).
    bool bSystem = false;
    // Whether the login may read the server's WAL position and timeline.
    bool bReadsWal = false;
    // Whether the database has the table of commit marks and the login may write and read
    // it; else whether the login may make it (in the first schema of its search path).
    bool bMarks = false;
    bool bMayMakeMarks = false;
};

std::optional<DatabaseIdentity> ReadDatabaseIdentity(PGconn* conn, std::string& error, const ConnectChecks& checks)
{
    bool bGivenUp = false;
    bool bRefused = false;
    PGresult* rights =
        ExecBounded(conn,
                    "SELECT pg_catalog.current_database() AS db, pg_catalog.has_function_privilege("
                    "'pg_catalog.pg_control_system()', 'EXECUTE') AS system, pg_catalog.has_function_privilege("
                    "'pg_catalog.pg_current_wal_insert_lsn()', 'EXECUTE') AND pg_catalog.has_function_privilege("
                    "'pg_catalog.pg_walfile_name(pg_lsn)', 'EXECUTE') AS wal, CASE WHEN "
                    "pg_catalog.to_regclass('kartovia_commit_marks') IS NULL THEN false ELSE "
                    "pg_catalog.has_table_privilege(pg_catalog.to_regclass('kartovia_commit_marks'), 'SELECT, INSERT') "
                    "END AS marks, pg_catalog.current_schema() IS NOT NULL AND "
                    "pg_catalog.has_schema_privilege(pg_catalog.current_schema(), 'CREATE') AS make_marks",
                    error, &bGivenUp, checks);
    if (!rights)
        return std::nullopt;
    const bool bRow = PQntuples(rights) > 0;
    const std::string database = bRow ? PQgetvalue(rights, 0, 0) : "";
    const bool bMaySystem = bRow && std::strcmp(PQgetvalue(rights, 0, 1), "t") == 0;
    DatabaseIdentity identity;
    identity.bReadsWal = bRow && std::strcmp(PQgetvalue(rights, 0, 2), "t") == 0;
    identity.bMarks = bRow && std::strcmp(PQgetvalue(rights, 0, 3), "t") == 0;
    identity.bMayMakeMarks = bRow && std::strcmp(PQgetvalue(rights, 0, 4), "t") == 0;
    PQclear(rights);
    std::string system;
    if (bMaySystem) {
        PGresult* result = ExecBounded(conn, "SELECT system_identifier::text FROM pg_catalog.pg_control_system()",
                                       error, &bGivenUp, checks, &bRefused);
        if (!result && !bRefused)
            return std::nullopt;
        if (result && PQntuples(result) > 0)
            system = PQgetvalue(result, 0, 0);
        PQclear(result);
        error.clear();
    }
    if (!system.empty()) {
        identity.identity = "system " + system + " database " + database;
        identity.label = "'" + database + "'(서버 시스템 식별자 " + system + ")";
        identity.bSystem = true;
        return identity;
    }
    const char* host = PQhost(conn);
    const char* port = PQport(conn);
    const std::string server = std::string(host ? host : "") + ":" + (port ? port : "");
    identity.identity = "server " + server + " database " + database;
    identity.label = "'" + database + "'(서버 " + server + ")";
    return identity;
}

// The server's notices and warnings (a session ended by the administrator, a deprecated
// use) go to the error log, not to the terminal the program may not have.
void LogNotice(void*, const char* message)
{
    MXAppendFrameworkLog("errlog.txt", "server notice : " + WithoutLineEnd(message ? message : ""));
}

bool IsTransactionOpen(PGconn* conn)
{
    if (!conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

// The modes libpq knows; anything else in the settings is taken as the default.
bool IsSslMode(const std::string& mode)
{
    for (const char* known : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
        if (mode == known)
            return true;
    return false;
}

// Whether one entry of a host list is a Unix socket (a folder, or an abstract socket).
bool IsSocketHost(const std::string& host)
{
    return host.empty() || host.front() == '/' || host.front() == '@';
}

} // namespace

void MXSetFrameworkWaitWindow(MXFrameworkWaitWindowFactory factory)
{
    WaitWindowFactory() = std::move(factory);
}

const std::vector<std::string>& MXFrameworkSslModes()
{
    static const std::vector<std::string> modes{"require", "verify-full", "prefer"};
    return modes;
}

bool MXFrameworkSslModeAllowsClearText(const std::string& mode)
{
    return mode == "prefer" || mode == "allow" || mode == "disable";
}

std::string MXFrameworkServerKey(const MXFrameworkServer& server)
{
    // A host or port left to the environment names no server: whatever PGHOST or PGPORT
    // say later would inherit the choice.
    if (server.host.empty() || server.port.empty())
        return std::string();
    return server.host + ":" + server.port;
}

namespace {

// The entries of one of libpq's comma-separated lists (hosts, addresses, ports).
std::vector<std::string> ListEntries(const std::string& text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        entries.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return entries;
        start = comma + 1;
    }
}

// What libpq takes for what a connection leaves out: the environment's PGHOST, PGHOSTADDR
// and PGPORT, or a service's (PGSERVICE) values before them.
struct LibpqDefaults
{
    std::string host;
    std::string hostaddr;
    std::string port;
};

LibpqDefaults ReadLibpqDefaults()
{
    LibpqDefaults defaults;
    if (PQconninfoOption* options = PQconndefaults()) {
        for (PQconninfoOption* option = options; option->keyword; ++option) {
            if (!option->val)
                continue;
            if (std::strcmp(option->keyword, "host") == 0)
                defaults.host = option->val;
            else if (std::strcmp(option->keyword, "hostaddr") == 0)
                defaults.hostaddr = option->val;
            else if (std::strcmp(option->keyword, "port") == 0)
                defaults.port = option->val;
        }
        PQconninfoFree(options);
    }
    return defaults;
}

bool AllSocketHosts(const std::string& hosts)
{
    const std::vector<std::string> entries = ListEntries(hosts);
    return std::all_of(entries.begin(), entries.end(), IsSocketHost);
}

} // namespace

std::string MXFrameworkAddressFromEnvironment(const MXFrameworkServer& server)
{
    const LibpqDefaults defaults = ReadLibpqDefaults();
    // Hosts on the network are given their addresses by the program (see
    // MXConnectFramework); a connection to sockets alone cannot be kept from the address.
    if (defaults.hostaddr.empty() || !AllSocketHosts(server.host.empty() ? defaults.host : server.host))
        return std::string();
    return defaults.hostaddr;
}

bool MXFrameworkGoesOverLocalSocket(const MXFrameworkServer& server)
{
    // Left empty, the host is libpq's: the environment's or a service's.
    return AllSocketHosts(server.host.empty() ? ReadLibpqDefaults().host : server.host) &&
           MXFrameworkAddressFromEnvironment(server).empty();
}

std::string MXFrameworkEffectiveSslMode(const MXFrameworkServer& server)
{
    if (!MXFrameworkSslModeAllowsClearText(server.sslMode) || MXFrameworkGoesOverLocalSocket(server))
        return server.sslMode;
    // The server it was chosen for, reached as typed: an address from the environment
    // would take the password somewhere else.
    if (!MXFrameworkServerKey(server).empty() && server.clearTextHost == MXFrameworkServerKey(server) &&
        MXFrameworkAddressFromEnvironment(server).empty())
        return server.sslMode;
    return "require";
}

MXFrameworkServer MXFrameworkServerSetting()
{
    MXFrameworkServer server;
    server.host = MXProfile::GetProfileString(kServerSection, "Host");
    server.port = MXProfile::GetProfileString(kServerSection, "Port");
    const std::string mode = MXProfile::GetProfileString(kServerSection, "SSLMode");
    if (IsSslMode(mode))
        server.sslMode = mode;
    server.clearTextHost = MXProfile::GetProfileString(kServerSection, "SSLModeHost");
    return server;
}

void MXSetFrameworkServerSetting(const MXFrameworkServer& server)
{
    MXProfile::WriteProfileString(kServerSection, "Host", server.host);
    MXProfile::WriteProfileString(kServerSection, "Port", server.port);
    MXProfile::WriteProfileString(kServerSection, "SSLMode", IsSslMode(server.sslMode) ? server.sslMode : "require");
    MXProfile::WriteProfileString(kServerSection, "SSLModeHost", server.clearTextHost);
}

MXFrameworkLimits MXFrameworkLimitsSetting()
{
    MXFrameworkLimits limits;
    const auto seconds = [](const char* entry, int nDefault) {
        return std::clamp(MXProfile::GetProfileInt(kServerSection, entry, nDefault), 0, 24 * 3600);
    };
    limits.nConnectSeconds = seconds("ConnectTimeout", limits.nConnectSeconds);
    limits.nStatementSeconds = seconds("StatementTimeout", limits.nStatementSeconds);
    limits.nLockSeconds = seconds("LockTimeout", limits.nLockSeconds);
    return limits;
}

namespace {

MXFrameworkResolver& Resolver()
{
    static MXFrameworkResolver resolver;
    return resolver;
}

std::vector<std::string> SystemLookup(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::string> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ai_family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr, text, sizeof text);
        else if (entry->ai_family == AF_INET6)
            ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr, text, sizeof text);
        if (*text && std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

// Whether the host entry is a name to look up: not a socket, not an address.
bool IsHostName(const std::string& host)
{
    if (IsSocketHost(host))
        return false;
    in6_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) != 1 && ::inet_pton(AF_INET6, host.c_str(), &address) != 1;
}

// A lookup on a thread of its own; what it finds is kept here, shared with the thread,
// so that a connection given up before the answer leaves the thread to end by itself.
struct Lookup
{
    std::mutex mutex;
    bool bDone = false;
    std::vector<std::string> addresses;
};

// One entry of the host list, tried in its turn: where libpq is sent for it. A name is
// looked up only when its turn comes (never by libpq inside its connect call, which
// would hold the program for the resolver's whole time), so that an entry whose lookup
// is slow or down holds up nothing before it.
struct RouteEntry
{
    // As libpq is given it; empty: left to libpq (its environment, a service).
    std::string host;
    // The address it is reached at: the environment's, or the entry itself when it is one;
    // empty for a socket (or the whole list left to libpq) and for a name to look up.
    std::string address;
    std::string port;
    bool bName = false;
};

} // namespace

void MXSetFrameworkResolver(MXFrameworkResolver resolver)
{
    Resolver() = std::move(resolver);
}

namespace {

// The entries of the set server's host list (the settings', else libpq's), in order. A
// list of sockets alone, or one whose addresses the environment gives in a number that
// does not match, is one entry left to libpq as it stands.
std::vector<RouteEntry> PlanRoute(const MXFrameworkServer& server)
{
    const LibpqDefaults defaults = ReadLibpqDefaults();
    const std::string hosts = server.host.empty() ? defaults.host : server.host;
    // The environment's addresses go with the environment's hosts only.
    const std::vector<std::string> given =
        server.host.empty() && !defaults.hostaddr.empty() ? ListEntries(defaults.hostaddr) : std::vector<std::string>();
    const std::vector<std::string> entries = ListEntries(hosts);
    if ((!given.empty() && given.size() != entries.size()) || AllSocketHosts(hosts))
        return {RouteEntry{server.host, std::string(), server.port, false}};
    // A list of ports as long as the host list goes with it, entry by entry.
    const std::string portList = server.port.empty() ? defaults.port : server.port;
    const std::vector<std::string> ports = ListEntries(portList);
    const bool bPortPerHost = entries.size() > 1 && ports.size() == entries.size();
    std::vector<RouteEntry> route;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        RouteEntry entry{entries[i], std::string(), bPortPerHost ? ports[i] : server.port, false};
        if (!given.empty() && !given[i].empty())
            entry.address = given[i];
        else if (!IsSocketHost(entries[i]) && !IsHostName(entries[i]))
            entry.address = entries[i];
        else
            entry.bName = IsHostName(entries[i]);
        route.push_back(std::move(entry));
    }
    return route;
}

// Looks the name up on a thread of its own while the connect limit and the operator's
// Cancel are watched: its addresses (none: the name is found nowhere); nullopt with the
// reason at the limit or at Cancel.
std::optional<std::vector<std::string>> LookUp(const std::string& host, CWaitWatch& watch,
                                               const std::function<bool()>& overLimit, std::string& error,
                                               int nConnectSeconds)
{
    auto lookup = std::make_shared<Lookup>();
    MXFrameworkResolver resolve = Resolver() ? Resolver() : MXFrameworkResolver(SystemLookup);
    std::thread([lookup, resolve, host] {
        std::vector<std::string> addresses = resolve(host);
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->addresses = std::move(addresses);
        lookup->bDone = true;
    }).detach();
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(lookup->mutex);
            if (lookup->bDone)
                return lookup->addresses;
        }
        if (overLimit()) {
            error = "호스트 이름 '" + host + "'을(를) " + std::to_string(nConnectSeconds) +
                    "초 안에 찾지 못하였습니다 (timeout expired)";
            return std::nullopt;
        }
        if (watch.CancelPressed(nullptr)) {
            error = kConnectCancelled;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The same text repeated, comma-separated, once per address (a name's entry in libpq's lists).
std::string Repeated(const std::string& text, std::size_t nTimes)
{
    std::string list;
    for (std::size_t i = 0; i < nTimes; ++i)
        list += (i > 0 ? "," : "") + text;
    return list;
}

// How one try of an entry ended.
enum class TryOutcome
{
    Connected,
    // This entry failed: the next one is tried.
    Failed,
    // The limit or the operator's Cancel ends the whole connect.
    Stopped
};

} // namespace

PGconn* MXConnectFramework(const std::string& database, const std::string& user, const std::string& password,
                           std::string& error, IMXOperationProgress* pProgress)
{
    const MXFrameworkServer server = MXFrameworkServerSetting();
    const MXFrameworkLimits limits = MXFrameworkLimitsSetting();
    g_activeLimits = limits;
    // Made step by step, so that the limit and the operator's Cancel are looked at while
    // a name is looked up or the server is slow to answer. The limit holds for the whole
    // list.
    CWaitWatch watch(pProgress);
    const auto overLimit = [&] {
        return limits.nConnectSeconds > 0 && watch.Elapsed() > std::chrono::seconds(limits.nConnectSeconds);
    };
    const std::string timedOut =
        "서버가 " + std::to_string(limits.nConnectSeconds) + "초 안에 접속에 응답하지 않았습니다 (timeout expired)";
    // A host that accepts and never answers, or one that goes away, must not hold the
    // program: the connection has a time limit, TCP keepalives and a limit on unanswered
    // data; every statement and every wait for a lock has its own limit on the server.
    const std::string connectTimeout = std::to_string(limits.nConnectSeconds);
    const std::string options = "-c statement_timeout=" + std::to_string(limits.nStatementSeconds) +
                                "s -c lock_timeout=" + std::to_string(limits.nLockSeconds) + "s";
    // The password never crosses the network in clear unless the operator chose so for
    // this very server: elsewhere TLS is required before the server may ask for it.
    const std::string sslMode = MXFrameworkEffectiveSslMode(server);
    // One entry of the list, at the addresses given: connected, failed (the reason added
    // to the reasons), or stopped (the reason in error).
    std::string reasons;
    const auto tryEntry = [&](const std::string& hosts, const std::string& addresses, const std::string& ports,
                              PGconn*& conn) -> TryOutcome {
        std::vector<const char*> keywords{"dbname",           "user",
                                          "password",         "application_name",
                                          "client_encoding",  "sslmode",
                                          "connect_timeout",  "keepalives",
                                          "keepalives_idle",  "keepalives_interval",
                                          "keepalives_count", "tcp_user_timeout",
                                          "options"};
        std::vector<const char*> values{database.c_str(),
                                        user.c_str(),
                                        password.c_str(),
                                        "Kartovia 2.2",
                                        "UTF8",
                                        sslMode.c_str(),
                                        connectTimeout.c_str(),
                                        "1",
                                        "30",
                                        "10",
                                        "3",
                                        "60000",
                                        options.c_str()};
        for (const auto& [keyword, value] :
             {std::pair<const char*, const std::string*>{"host", &hosts}, {"hostaddr", &addresses}, {"port", &ports}}) {
            if (value->empty())
                continue;
            keywords.push_back(keyword);
            values.push_back(value->c_str());
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);
        conn = PQconnectStartParams(keywords.data(), values.data(), 0);
        const auto failed = [&] {
            reasons += (reasons.empty() ? "" : "\n") + ConnectionMessage(conn);
            PQfinish(conn);
            conn = nullptr;
            return TryOutcome::Failed;
        };
        const auto stopped = [&](const std::string& why) {
            error = why;
            PQfinish(conn);
            conn = nullptr;
            return TryOutcome::Stopped;
        };
        if (!conn || PQstatus(conn) == CONNECTION_BAD)
            return failed();
        PostgresPollingStatusType state = PGRES_POLLING_WRITING;
        while (state != PGRES_POLLING_OK) {
            if (state == PGRES_POLLING_FAILED)
                return failed();
            pollfd fd{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
            const int ready = fd.fd >= 0 ? ::poll(&fd, 1, 100) : -1;
            if (ready < 0 && errno != EINTR)
                return failed();
            if (ready > 0) {
                state = PQconnectPoll(conn);
                continue;
            }
            if (overLimit())
                return stopped(timedOut);
            if (watch.CancelPressed(nullptr))
                return stopped(kConnectCancelled);
        }
        return TryOutcome::Connected;
    };
    PGconn* conn = nullptr;
    std::vector<std::string> notFound;
    // A connect stopped at a later host (the limit, Cancel) still tells why each host
    // before it failed.
    const auto withReasons = [&]() -> PGconn* {
        for (const std::string& host : notFound)
            reasons += (reasons.empty() ? "" : "\n") +
                       ("호스트 이름 '" + host + "'을(를) 찾을 수 없습니다 (could not translate host name)");
        error = reasons + (reasons.empty() || error.empty() ? "" : "\n") + error;
        return nullptr;
    };
    for (const RouteEntry& entry : PlanRoute(server)) {
        std::string hosts = entry.host;
        std::string addresses = entry.address;
        std::string ports = entry.port;
        if (entry.bName) {
            const auto found = LookUp(entry.host, watch, overLimit, error, limits.nConnectSeconds);
            if (!found)
                return withReasons();
            if (found->empty()) {
                // A name found nowhere is passed over, as libpq passes over a host it
                // cannot reach.
                notFound.push_back(entry.host);
                continue;
            }
            // Each address with the name, which a certificate is checked against.
            hosts = Repeated(entry.host, found->size());
            addresses.clear();
            for (const std::string& address : *found)
                addresses += (addresses.empty() ? "" : ",") + address;
        }
        const TryOutcome outcome = tryEntry(hosts, addresses, ports, conn);
        if (outcome == TryOutcome::Stopped)
            return withReasons();
        if (outcome == TryOutcome::Connected)
            break;
    }
    if (!conn) {
        error.clear();
        return withReasons();
    }
    // From here on what is sent goes out while the waits watch the socket: a full
    // network buffer never blocks the program.
    if (PQsetnonblocking(conn, 1) != 0) {
        error = ConnectionMessage(conn);
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, LogNotice, nullptr);
    return conn;
}

bool CMXFrameworkSession::IsConnected()
{
    DropIfLost();
    return m_pConn != nullptr;
}

void CMXFrameworkSession::DropIfLost()
{
    if (!m_pConn)
        return;
    // A session the server ended has left its farewell and the end of the stream on the
    // socket: reading what is there (never blocking) marks the connection bad.
    if (PQstatus(m_pConn) == CONNECTION_OK && PQtransactionStatus(m_pConn) == PQTRANS_IDLE)
        for (int i = 0; i < 2 && PQconsumeInput(m_pConn) == 1; ++i)
            PQisBusy(m_pConn);
    if (PQstatus(m_pConn) != CONNECTION_OK) {
        m_bLost = true;
        Disconnect();
    }
}

std::string CMXFrameworkSession::Unreachable(const std::string& why) const
{
    if (m_bLost)
        return "데이터베이스 서버와의 연결이 끊어졌습니다. 다시 접속하십시오(DBMS 연결)." +
               (why.empty() ? std::string() : " (" + why + ")");
    if (!m_pConn)
        return "데이터베이스에 접속되어 있지 않습니다.";
    return why;
}

MXAwaitOutcome MXAwaitFrameworkResult(pg_conn* conn, IMXOperationProgress* pProgress, bool& bStopWanted,
                                      bool& bCancelSent, bool* pTimedOut)
{
    const int nLimit = g_activeLimits.nStatementSeconds;
    std::optional<Clock::duration> limit;
    if (nLimit > 0)
        limit = std::chrono::seconds(nLimit) + kWaitGrace;
    return AwaitWithin(conn, pProgress, bStopWanted, bCancelSent, pTimedOut, limit);
}

namespace {

MXAwaitOutcome AwaitWithin(pg_conn* conn, IMXOperationProgress* pProgress, bool& bStopWanted, bool& bCancelSent,
                           bool* pTimedOut, std::optional<Clock::duration> limit)
{
    CWaitWatch watch(pProgress);
    std::optional<Clock::time_point> cancelledAt;
    std::unique_ptr<CCancelRequest> cancel;
    for (;;) {
        // What is still to go is sent as the socket takes it.
        const int flushed = PQflush(conn);
        if (flushed < 0)
            return MXAwaitOutcome::Failed;
        if (flushed == 0 && !PQisBusy(conn))
            return MXAwaitOutcome::Ready;
        const int socket = PQsocket(conn);
        if (socket < 0)
            return MXAwaitOutcome::Failed;
        pollfd fds[2] = {{socket, static_cast<short>(POLLIN | (flushed == 1 ? POLLOUT : 0)), 0}, {-1, 0, 0}};
        if (cancel && cancel->Socket() >= 0)
            fds[1] = {cancel->Socket(), cancel->Events(), 0};
        // Short waits keep the Cancel button answered; a cancelled wait looks again just
        // as its time for the server's answer runs out.
        int nWaitMs = 100;
        if (cancelledAt) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*cancelledAt + kCancelAnswer - Clock::now());
            nWaitMs = static_cast<int>(std::clamp<long long>(left.count(), 0, 100));
        }
        const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, nWaitMs);
        if (ready < 0 && errno != EINTR)
            return MXAwaitOutcome::Failed;
        const bool bAnswered = ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        if (bAnswered && PQconsumeInput(conn) == 0)
            return MXAwaitOutcome::Failed;
        if (cancel && fds[1].fd >= 0)
            cancel->Step(fds[1].revents);
        if (cancelledAt) {
            // A server that does not even answer the cancel (stopped, or the network
            // gone) is given up: the operator is not held.
            if (Clock::now() - *cancelledAt >= kCancelAnswer)
                return MXAwaitOutcome::GivenUp;
            continue;
        }
        const bool bTimedOut = limit && watch.Elapsed() > *limit;
        // Only a statement the server has kept quiet about for a moment is cancelled at
        // the operator's word: a cancel that reached the server after a quick answer
        // could stop the next statement.
        bool bByCommand = false;
        const bool bPressed = !bTimedOut && !bAnswered && (bStopWanted || watch.CancelPressed(&bByCommand));
        if (!bTimedOut && !bPressed)
            continue;
        // The command's own Cancel stops the rest of its work too.
        if (bByCommand)
            bStopWanted = true;
        if (bTimedOut && pTimedOut)
            *pTimedOut = true;
        cancelledAt = Clock::now();
        bCancelSent = true;
        cancel = std::make_unique<CCancelRequest>(conn);
    }
}

} // namespace

void CMXFrameworkSession::GiveUp()
{
    Disconnect();
    m_bLost = true;
}

bool CMXFrameworkSession::AwaitResult()
{
    if (!m_pConn)
        return false;
    bool bCancelSent = false;
    bool bTimedOut = false;
    const MXAwaitOutcome outcome =
        MXAwaitFrameworkResult(m_pConn, m_pWaitProgress, m_bStopWanted, bCancelSent, &bTimedOut);
    if (bCancelSent)
        m_bCancelled = true;
    if (bTimedOut)
        m_bTimedOut = true;
    if (outcome == MXAwaitOutcome::GivenUp) {
        GiveUp();
        return false;
    }
    return outcome == MXAwaitOutcome::Ready;
}

bool CMXFrameworkSession::Connect(const std::string& database)
{
    // What an earlier connection left to say is not this one's.
    m_lastError.clear();
    std::string error;
    // The connection and the checks made on it share the connect limit: a path that goes
    // dark after the login holds the program no longer than one that never answers.
    const Clock::time_point start = Clock::now();
    const int nConnectSeconds = MXFrameworkLimitsSetting().nConnectSeconds;
    ConnectChecks checks;
    checks.nConnectSeconds = nConnectSeconds;
    checks.pProgress = m_pWaitProgress;
    if (nConnectSeconds > 0)
        checks.deadline = start + std::chrono::seconds(nConnectSeconds);
    PGconn* conn = MXConnectFramework(database, m_user, m_password, error, m_pWaitProgress);
    if (!conn) {
        RecordError("connect to " + database, error);
        return false;
    }
    const std::optional<std::string> missing = MissingFrameworkParts(conn, error, checks);
    std::optional<DatabaseIdentity> identity;
    if (missing && missing->empty())
        identity = ReadDatabaseIdentity(conn, error, checks);
    if (!missing || !missing->empty() || !identity) {
        PQfinish(conn);
        RecordError("connect to " + database,
                    missing && !missing->empty()
                        ? "'" + database +
                              "'은(는) 기본지리정보(Framework) 데이터베이스가 아닙니다. 없는 항목: " + *missing
                        : error);
        return false;
    }
    Disconnect();
    m_pConn = conn;
    m_bLost = false;
    m_database = database;
    const char* encoding = PQparameterStatus(conn, "server_encoding");
    m_serverEncoding = encoding ? encoding : "";
    m_identity = identity->identity;
    m_identityLabel = identity->label;
    m_bSystemIdentity = identity->bSystem;
    m_bReadsWal = identity->bReadsWal;
    m_bMarks = identity->bMarks;
    m_bMayMakeMarks = identity->bMayMakeMarks;
    // A new connection tells again what is still open.
    for (UnknownCommit& commit : m_unknownCommits) {
        commit.told.clear();
        commit.bNotHere = false;
        commit.bFinishingHere = false;
    }
    m_connectedServer = MXFrameworkServerSetting();
    m_connectedServer.sslMode = MXFrameworkEffectiveSslMode(m_connectedServer);
    return true;
}

void CMXFrameworkSession::Disconnect()
{
    if (m_pConn)
        PQfinish(m_pConn);
    m_pConn = nullptr;
    m_bTemporaryTables.reset();
    m_classes.clear();
    m_columns.clear();
    m_versions.clear();
    m_pendingVersions.clear();
    m_pendingDeleted.clear();
}

namespace {

// The table of commit marks: one row per commit that wrote, keyed by a random token. Every
// login may read it and add marks; none but its owner changes or removes one.
constexpr char kMakeMarkTable[] =
    "CREATE TABLE IF NOT EXISTS kartovia_commit_marks (token text PRIMARY KEY, made_at timestamptz NOT NULL "
    "DEFAULT now())";
constexpr char kShareMarkTable[] = "GRANT SELECT, INSERT ON kartovia_commit_marks TO PUBLIC";

// 128 random bits as 32 hexadecimal digits.
std::string NewMarkToken()
{
    static std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t bits = device();
        for (int k = 0; k < 8; ++k)
            token += digits[(bits >> (4 * k)) & 0xF];
    }
    return token;
}

// The text of a cancelled or timed-out wait.
std::string StoppedText(bool bGivenUp, bool bTimedOut)
{
    if (bTimedOut)
        return std::string("서버가 제한 시간 안에 응답하지 않아 작업을 멈추었습니다") +
               (bGivenUp ? "(응답이 없어 연결을 끊었습니다)." : ".");
    return bGivenUp ? kGivenUpText : "작업을 취소하였습니다.";
}

} // namespace

bool CMXFrameworkSession::RunControl(const char* statement)
{
    if (!m_pConn) {
        m_lastError = Unreachable("not connected");
        return false;
    }
    // Sent and awaited as every statement is, so that a server that stopped answering
    // holds no one beyond the operator's Cancel.
    ++m_nRoundTrips;
    std::string error;
    PGresult* result = PQsendQuery(m_pConn, statement) == 1 ? TakeResult(error) : nullptr;
    const bool bOk = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (bOk)
        return true;
    if (error.empty())
        error = m_pConn ? ConnectionMessage(m_pConn) : std::string("connection lost");
    RecordError(statement, WithoutLineEnd(error));
    DropIfLost();
    if (!m_pConn)
        m_lastError = Unreachable(m_lastError);
    return false;
}

bool CMXFrameworkSession::InTransaction() const
{
    return IsTransactionOpen(m_pConn);
}

bool CMXFrameworkSession::BeginWrite()
{
    return InTransaction() || RunControl("BEGIN");
}

bool CMXFrameworkSession::Commit()
{
    return CommitWithOutcome() == MXCommitOutcome::Committed;
}

MXCommitOutcome CMXFrameworkSession::CommitWithOutcome()
{
    m_commitNote.clear();
    if (!InTransaction()) {
        m_pendingVersions.clear();
        m_pendingDeleted.clear();
        if (!m_pConn)
            RecordError("COMMIT", Unreachable("not connected"));
        return m_pConn ? MXCommitOutcome::Committed : MXCommitOutcome::RolledBack;
    }
    // The server answers the COMMIT of a failed transaction by rolling it back.
    if (PQtransactionStatus(m_pConn) == PQTRANS_INERROR) {
        RecordError("COMMIT", "the transaction had failed and was rolled back");
        m_pendingVersions.clear();
        m_pendingDeleted.clear();
        RunControl("ROLLBACK");
        return MXCommitOutcome::RolledBack;
    }
    // The transaction's id first: should the COMMIT go unanswered, the next connection
    // asks the server what became of it. Without an id the transaction wrote nothing.
    // The server's timeline and WAL position with it, where the login may read them: a
    // server that carries on from there is the one the commit went to.
    // A transaction that wrote also writes its mark, in the same statement: a random token
    // no other commit, user or copy of the database has. The table is made by the first
    // commit of a login that may make it.
    if (!m_bMarks && m_bMayMakeMarks) {
        m_bMayMakeMarks = false;
        m_bMarks = Run(kMakeMarkTable) && Run(kShareMarkTable);
    }
    const std::string token = m_bMarks ? NewMarkToken() : std::string();
    const std::string reading = m_bReadsWal
                                    ? "txid_current_if_assigned()::text AS xid, pg_current_wal_insert_lsn()::text "
                                      "AS lsn, substr(pg_walfile_name(pg_current_wal_insert_lsn()), 1, 8) AS "
                                      "timeline"
                                    : "txid_current_if_assigned()::text AS xid";
    CMXPgResult before;
    if (!token.empty()) {
        before = Run("WITH mark AS (INSERT INTO kartovia_commit_marks (token) SELECT $1::text WHERE "
                     "txid_current_if_assigned() IS NOT NULL RETURNING token) SELECT (SELECT count(*) FROM mark) AS "
                     "marked, " +
                         reading,
                     {token});
        // A mark that cannot be written (its table gone, the right taken) leaves the commit
        // without one: asked about, it is known by its rows and the server's word.
        if (!before && m_pConn && InTransaction())
            m_bMarks = false;
    }
    if (!before && m_pConn && InTransaction())
        before = Run("SELECT " + reading);
    const bool bMarked = before.Integer(0, "marked").value_or(0) == 1;
    const std::string xid = before.Text(0, "xid");
    if (!m_pConn || !InTransaction()) {
        m_pendingVersions.clear();
        m_pendingDeleted.clear();
        if (m_pConn)
            RunControl("ROLLBACK");
        return MXCommitOutcome::RolledBack;
    }
    // What the transaction wrote is taken aside while the COMMIT waits: a connection given
    // up meanwhile forgets what its entities saw, and a commit left unknown is asked about
    // by the rows it wrote.
    std::unordered_map<const CMXEntity*, SeenRow> pending = std::move(m_pendingVersions);
    m_pendingVersions.clear();
    std::vector<WrittenRow> deleted = std::move(m_pendingDeleted);
    m_pendingDeleted.clear();
    m_bCancelled = false;
    m_bTimedOut = false;
    m_lastSqlState.clear();
    ++m_nRoundTrips;
    std::string error;
    const bool bSent = PQsendQuery(m_pConn, "COMMIT") == 1;
    PGresult* result = bSent ? TakeResult(error) : nullptr;
    const bool bCommitted =
        result && PQresultStatus(result) == PGRES_COMMAND_OK && std::strcmp(PQcmdStatus(result), "COMMIT") == 0;
    const bool bAnswered = result != nullptr;
    PQclear(result);
    if (bCommitted) {
        // A cancelled wait for a standby: the server stored the transaction first.
        if (m_bCancelled)
            m_commitNote = "반영(COMMIT)을 기다리다 취소하였으나, 서버는 이미 편집 내용을 저장하였습니다. 복제 "
                           "서버(standby)에는 아직 반영되지 않았을 수 있습니다.";
        m_versions.reserve(m_versions.size() + pending.size());
        for (auto& entry : pending) {
            if (entry.second.version)
                m_versions[entry.first] = std::move(entry.second);
            else
                m_versions.erase(entry.first);
        }
        return MXCommitOutcome::Committed;
    }
    if (bSent && !bAnswered && !xid.empty() && (!m_pConn || PQstatus(m_pConn) != CONNECTION_OK)) {
        UnknownCommit commit;
        commit.identity = m_identity;
        commit.label = m_identityLabel;
        commit.xid = xid;
        if (bMarked)
            commit.token = token;
        commit.timeline = before.Text(0, "timeline");
        commit.walPosition = before.Text(0, "lsn");
        for (const auto& entry : pending)
            if (entry.second.version)
                commit.rows.push_back({entry.second.table, entry.second.ufid, *entry.second.version});
        commit.deleted = std::move(deleted);
        m_unknownCommits.push_back(std::move(commit));
        // Without the server's own identifier, only the server reached the same way can
        // tell: another route might lead to another server of the same name.
        const std::string onlyThere =
            m_bSystemIdentity ? std::string()
                              : " 이 로그인은 서버의 시스템 식별자를 읽을 권한이 없어, 저장 여부는 데이터베이스 " +
                                    m_identityLabel + "에 같은 서버 주소로 다시 접속했을 때만 확인할 수 있습니다.";
        RecordError("COMMIT", "서버가 반영(COMMIT)에 응답하지 않아 연결을 끊었습니다. 편집 내용이 서버에 "
                              "저장되었는지 알 수 없습니다: 다시 접속하면 저장 여부를 확인하여 알려 드립니다." +
                                  onlyThere + (error.empty() ? std::string() : " (" + WithoutLineEnd(error) + ")"));
        if (m_pConn)
            GiveUp();
        return MXCommitOutcome::Unknown;
    }
    RecordError("COMMIT",
                error.empty() ? ConnectionMessage(m_pConn) : Explained("COMMIT", WithoutLineEnd(error), true));
    if (InTransaction())
        RunControl("ROLLBACK");
    DropIfLost();
    if (!m_pConn)
        m_lastError = Unreachable(m_lastError);
    return MXCommitOutcome::RolledBack;
}

namespace {

// What a server can say of a commit left unknown.
enum class CommitFate
{
    Stored,
    NotStored,
    // A commit that only deleted: its rows are gone from this server, so what it did is
    // here (whether by it or by another route).
    DeletesHere,
    // ... its rows are still on this server: sending the deletes again stores them here.
    DeletesNotHere,
    // Its mark is not on this server, which is not finishing it either: not stored here
    // (another server of the database may hold it).
    NotHere,
    // Still running there.
    Pending,
    // Too old for the server to remember.
    Forgotten,
    // The server is not (or cannot be shown to be) the one the commit went to.
    Unconfirmed
};

struct CommitVerdict
{
    CommitFate fate = CommitFate::Unconfirmed;
    // Why it cannot be confirmed here.
    std::string why;
};

// How many of the rows (table, UFID and, with bVersions, the version) the server of the
// open connection holds; nullopt when it could not be asked.
std::optional<long long> RowsHeld(CMXFrameworkSession& session,
                                  const std::vector<CMXFrameworkSession::WrittenRow>& rows, bool bVersions)
{
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> byTable;
    for (const auto& row : rows) {
        byTable[row.table].first.push_back(row.ufid);
        byTable[row.table].second.push_back(std::to_string(row.version));
    }
    long long nHeld = 0;
    for (const auto& [table, values] : byTable) {
        const auto found = session.FindClass(table);
        if (!session.Connection())
            return std::nullopt;
        if (!found)
            continue;
        const CMXPgResult count =
            bVersions ? session.Run("SELECT count(*) AS found FROM " + found->quoted +
                                        " AS t JOIN unnest($1::text[], $2::text[]) AS v(ufid, version) ON t.ufid = "
                                        "v.ufid AND t.xmin = v.version::xid",
                                    {MXFrameworkTextArray(values.first), MXFrameworkTextArray(values.second)})
                      : session.Run("SELECT count(*) AS found FROM " + found->quoted + " WHERE ufid = ANY($1::text[])",
                                    {MXFrameworkTextArray(values.first)});
        if (!session.Connection() || !count)
            return std::nullopt;
        nHeld += count.Integer(0, "found").value_or(0);
    }
    return nHeld;
}

// Asks the server of the open connection for the commit's mark; nullopt when the
// connection was lost meanwhile. Found: stored. Missing: not stored here, unless the
// transaction is still running there (its COMMIT waiting for a standby, say), which is
// asked first, so that a commit ending in between is found by its mark. "Running" on a
// copy that gave the id to work of its own only makes the operator wait: it never settles
// the commit. A server in recovery (a standby) may still receive the commit: unconfirmed.
std::optional<CommitVerdict> AskByMark(CMXFrameworkSession& session, const CMXFrameworkSession::UnknownCommit& commit)
{
    CommitVerdict verdict;
    // A server that has not reached the id refuses to tell ("in the future"): not running.
    const CMXPgResult running =
        session.Run("SELECT pg_catalog.txid_status($1::bigint) = 'in progress' AS running", {commit.xid});
    const CMXPgResult server = session.Connection()
                                   ? session.Run("SELECT pg_catalog.pg_is_in_recovery() AS standby, "
                                                 "pg_catalog.to_regclass('kartovia_commit_marks') IS NOT NULL AS marks")
                                   : CMXPgResult();
    const CMXPgResult found =
        server && server.Text(0, "marks") == "t"
            ? session.Run("SELECT count(*) AS found FROM kartovia_commit_marks WHERE token = $1", {commit.token})
            : CMXPgResult();
    if (!session.Connection())
        return std::nullopt;
    if (!server || (server.Text(0, "marks") == "t" && !found)) {
        verdict.why = "확인 표지를 읽을 수 없습니다 (" + session.m_lastError + ")";
        return verdict;
    }
    if (found && found.Integer(0, "found").value_or(0) > 0)
        verdict.fate = CommitFate::Stored;
    else if (running.Text(0, "running") == "t")
        verdict.fate = CommitFate::Pending;
    else if (server.Text(0, "standby") == "t")
        verdict.why = "이 서버는 대기 서버(standby)여서 반영이 아직 이르지 않았을 수 있습니다";
    else
        verdict.fate = CommitFate::NotHere;
    return verdict;
}

// Asks the server of the open connection about the commit; nullopt when the connection
// was lost meanwhile.
//
// A commit with its mark is known by it (AskByMark). Without one, a commit that wrote rows
// is stored here only when its rows are here as it left them and the server, carrying on
// from where the commit left it, says it committed: a copy of the database (a base backup
// or a file copy restored, a promoted standby) can carry the same timeline, have written
// past the commit's WAL position and have given the transaction's id to work of its own
// (another user's edit of one of those rows among it), so neither a row version nor the
// server's word on the id decides alone, and the server's word on the id counts
// for "not stored" (and "still running") only where the server carries on from where the
// commit left it, and never for "stored" on its own. A commit that only deleted is known by its
// rows being gone, on any server of the database: deleting rows already gone changes
// nothing, so where they are still there the deletes may simply be sent again.
std::optional<CommitVerdict> AskAbout(CMXFrameworkSession& session, const CMXFrameworkSession::UnknownCommit& commit)
{
    CommitVerdict verdict;
    // Without a mark: its rows as it left them, on a server that says it committed and
    // carries on from where it left (a row version alone can be another user's, on a copy
    // that gave the transaction's id to other work).
    bool bRowsFound = false;
    if (!commit.token.empty()) {
        // Its mark decides; missing (and not finishing here), what the server says of the
        // transaction only tells whether this is the server that rolled it back.
        const std::optional<CommitVerdict> marked = AskByMark(session, commit);
        if (!marked || marked->fate != CommitFate::NotHere)
            return marked;
    }
    if (!commit.rows.empty() && commit.token.empty()) {
        const std::optional<long long> nFound = RowsHeld(session, commit.rows, true);
        if (!session.Connection())
            return std::nullopt;
        bRowsFound = nFound.value_or(0) > 0;
    }
    const bool bDeletesOnly = commit.rows.empty() && !commit.deleted.empty();
    const CMXPgResult status = session.Run("SELECT txid_status($1::bigint)::text AS status", {commit.xid});
    if (!session.Connection())
        return std::nullopt;
    std::string state = status ? status.Text(0, "status") : std::string();
    if (!status)
        verdict.why = session.m_lastError.find("in the future") != std::string::npos
                          ? "이 서버는 그 트랜잭션 번호에 아직 이르지 않았습니다(in the future)"
                          : "서버가 트랜잭션 상태를 알려 주지 않았습니다 (" + session.m_lastError + ")";
    // nullopt: the commit's position is not known (the login could not read it).
    std::optional<bool> walAgrees;
    if (status && !commit.walPosition.empty()) {
        const CMXPgResult wal = session.Run("SELECT pg_current_wal_insert_lsn() >= $1::pg_lsn AS reached, "
                                            "substr(pg_walfile_name(pg_current_wal_insert_lsn()), 1, 8) AS timeline",
                                            {commit.walPosition});
        if (!session.Connection())
            return std::nullopt;
        const std::string timeline = wal.Text(0, "timeline");
        walAgrees = wal && timeline == commit.timeline && wal.Text(0, "reached") == "t";
        if (!wal)
            verdict.why = "서버의 WAL 위치를 읽을 수 없습니다";
        else if (timeline != commit.timeline)
            verdict.why = "반영은 타임라인(timeline) " + commit.timeline + "에서 보냈으나 이 서버는 타임라인 " +
                          timeline + "에 있습니다";
        else if (!*walAgrees)
            verdict.why = "이 서버의 WAL이 반영을 보낸 위치(" + commit.walPosition + ")에 이르지 않았습니다";
    }
    // The server carries on from where the commit left it (without the position known, the
    // identity alone stands for that).
    const bool bSameLine = status && walAgrees.value_or(true);
    if (!commit.token.empty() && !bDeletesOnly) {
        // Not stored here; for good where the server it went to rolled it back, else
        // another server of the database may still hold it.
        verdict.fate = state == "aborted" && bSameLine ? CommitFate::NotStored : CommitFate::NotHere;
        return verdict;
    }
    if (state == "in progress" && bSameLine && commit.token.empty()) {
        verdict.fate = CommitFate::Pending;
        return verdict;
    }
    if (bDeletesOnly) {
        const std::optional<long long> nLeft = RowsHeld(session, commit.deleted, false);
        if (!session.Connection())
            return std::nullopt;
        if (nLeft) {
            verdict.fate = *nLeft == 0 ? CommitFate::DeletesHere : CommitFate::DeletesNotHere;
            return verdict;
        }
        verdict.why = "지운 객체가 이 서버에 있는지 알 수 없습니다 (" + session.m_lastError + ")";
        return verdict;
    }
    if (!commit.rows.empty() && commit.token.empty()) {
        if (bRowsFound && state == "committed" && bSameLine) {
            verdict.fate = CommitFate::Stored;
            return verdict;
        }
        // Its rows are not here: rolled back by the server it went to, else unknown here.
        if (state == "aborted" && bSameLine)
            verdict.fate = CommitFate::NotStored;
        else if (status && state != "committed" && state != "aborted" && bSameLine)
            verdict.fate = CommitFate::Forgotten;
        else
            verdict.why += (verdict.why.empty() ? "" : ", ") +
                           std::string(bRowsFound ? "이 반영에는 확인 표지가 없고, 반영이 쓴 객체(UFID와 버전)만으로는 "
                                                    "이 서버의 것인지 알 수 없습니다"
                                                  : "반영이 쓴 객체(UFID와 버전)가 이 서버에 없습니다");
        return verdict;
    }
    // A commit known by nothing it wrote: the server's word on the id, where it carries on
    // from the commit.
    if (state == "committed" && bSameLine)
        verdict.fate = CommitFate::Stored;
    else if (state == "aborted" && bSameLine)
        verdict.fate = CommitFate::NotStored;
    else if (status && state != "committed" && state != "aborted" && bSameLine)
        verdict.fate = CommitFate::Forgotten;
    if (verdict.fate == CommitFate::Unconfirmed && verdict.why.empty())
        verdict.why = "서버가 알려 준 상태(" + state + ")가 이 서버에서 보낸 반영의 것인지 확인할 수 없습니다";
    return verdict;
}

// The server of the open connection as the operator reaches it ("host:port", a socket's
// folder for the local socket).
std::string ServerReached(pg_conn* conn)
{
    const char* host = conn ? PQhost(conn) : nullptr;
    const char* port = conn ? PQport(conn) : nullptr;
    return std::string(host ? host : "") + ":" + (port ? port : "");
}

} // namespace

std::string CMXFrameworkSession::ResolveUnknownCommits()
{
    std::string told;
    // What is asked here is no failure of the operator's work.
    const std::string keptError = m_lastError;
    for (std::size_t i = 0; m_pConn && i < m_unknownCommits.size();) {
        if (m_unknownCommits[i].identity != m_identity) {
            ++i;
            continue;
        }
        const std::optional<CommitVerdict> verdict = AskAbout(*this, m_unknownCommits[i]);
        if (!verdict)
            break;
        UnknownCommit& commit = m_unknownCommits[i];
        std::string text = "지난번에 결과를 알 수 없었던 " + (commit.what.empty() ? "" : commit.what + "의 ") +
                           "반영(COMMIT)은 데이터베이스 " + commit.label + "에 ";
        switch (verdict->fate) {
        case CommitFate::Stored:
            text += "저장되었습니다.";
            break;
        case CommitFate::NotStored:
            text += "저장되지 않았습니다.";
            break;
        case CommitFate::DeletesHere:
            text += "반영된 것으로 확인하였습니다: 그 반영이 지운 객체가 이 서버(" + ServerReached(m_pConn) +
                    ")에는 모두 없습니다. 편집 내역을 정리합니다.";
            break;
        case CommitFate::DeletesNotHere:
            text += "저장되지 않았습니다: 그 반영이 지운 객체가 이 서버(" + ServerReached(m_pConn) +
                    ")에 남아 있습니다. 편집 내역은 그대로 남아 있으니 다시 반영하면 이 서버에서 지웁니다.";
            break;
        case CommitFate::NotHere:
            text += "저장되었는지 아직 알 수 없으나, 이 서버(" + ServerReached(m_pConn) +
                    ")에는 저장되지 않았습니다: 반영이 함께 쓴 확인 표지가 이 서버에 없습니다. 처음 보낸 서버에는 "
                    "저장되었을 수 있습니다. 편집 내역은 그대로 남아 있으며, 다시 반영하면 이 서버에 다시 보낼지 "
                    "묻습니다.";
            break;
        case CommitFate::Pending:
            text += "아직 끝나지 않았습니다. 잠시 뒤에 다시 접속하여 확인하십시오.";
            break;
        case CommitFate::Forgotten:
            text += "저장되었는지 서버도 알 수 없습니다(오래된 트랜잭션). 편집한 객체를 데이터베이스에서 확인하십시오.";
            break;
        case CommitFate::Unconfirmed:
            text += "저장되었는지 이 서버에서는 확인할 수 없습니다: " + verdict->why +
                    ". 반영을 보낸 서버에 접속하면 다시 확인합니다. 그때까지 편집 내역은 그대로 남아 있으며, 다시 "
                    "반영하면 어떻게 할지 묻습니다.";
            break;
        }
        commit.bNotHere = verdict->fate == CommitFate::NotHere;
        commit.bFinishingHere = verdict->fate == CommitFate::Pending;
        if (verdict->fate == CommitFate::Pending || verdict->fate == CommitFate::Unconfirmed ||
            verdict->fate == CommitFate::NotHere) {
            // Still open: told once on this connection.
            if (commit.told != text)
                told += (told.empty() ? "" : "\n") + text;
            commit.told = text;
            ++i;
            continue;
        }
        told += (told.empty() ? "" : "\n") + text;
        const auto resolved = std::move(commit.fnResolved);
        m_unknownCommits.erase(m_unknownCommits.begin() + static_cast<std::ptrdiff_t>(i));
        // A transaction too old for the server to tell is let go as not stored: the
        // operator has been told to look, and the edits may be sent again.
        if (resolved)
            resolved(verdict->fate == CommitFate::Stored || verdict->fate == CommitFate::DeletesHere
                         ? MXSettledCommit::Stored
                     : verdict->fate == CommitFate::DeletesNotHere ? MXSettledCommit::DeletesToSendAgain
                                                                   : MXSettledCommit::NotStored);
    }
    m_lastError = keptError;
    return told;
}

void CMXFrameworkSession::ReleaseUnknownCommit(const void* pOwner)
{
    std::erase_if(m_unknownCommits, [pOwner](const UnknownCommit& commit) { return commit.pOwner == pOwner; });
}

bool CMXFrameworkSession::Abort()
{
    m_pendingVersions.clear();
    m_pendingDeleted.clear();
    if (!InTransaction())
        return m_pConn != nullptr;
    return RunControl("ROLLBACK");
}

bool CMXFrameworkSession::BeginStep()
{
    return BeginWrite() && RunControl("SAVEPOINT kartovia_step");
}

void CMXFrameworkSession::EndStep(bool bKeep)
{
    if (!bKeep)
        RunControl("ROLLBACK TO SAVEPOINT kartovia_step");
    RunControl("RELEASE SAVEPOINT kartovia_step");
}

void CMXFrameworkSession::NoteRefusal(const pg_result* result)
{
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* context = PQresultErrorField(result, PG_DIAG_CONTEXT);
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
    const char* table = PQresultErrorField(result, PG_DIAG_TABLE_NAME);
    m_lastTable = table ? table : "";
    m_lastRowUfid.clear();
    m_lastSqlState = state ? state : "";
    m_lastContext = context ? context : "";
    m_lastPrimary = primary ? primary : "";
    m_lastDetail = detail ? detail : "";
}

namespace {

// What a refusal of the server means for the operator, by its SQLSTATE (exact, else by
// its class, the first two characters).
const char* RefusalMeaning(const std::string& state)
{
    static const std::pair<const char*, const char*> exact[] = {
        {"55P03", "다른 사용자가 잠그고 있어 기다리다 그만두었습니다. 그 사용자의 작업이 끝난 뒤에 다시 하십시오"},
        {"40P01", "다른 사용자의 작업과 서로를 기다리게 되어(deadlock) 서버가 이 작업을 멈추었습니다. 다시 하십시오"},
        {"40001", "다른 사용자의 작업과 겹쳐 서버가 이 작업을 멈추었습니다. 다시 하십시오"},
        {"23505", "같은 값이 이미 있어 저장할 수 없습니다(중복된 키)"},
        {"23502", "비어 있을 수 없는 열에 값이 없어 저장할 수 없습니다"},
        {"22021", "값에 데이터베이스의 인코딩에 맞지 않는 바이트가 있어 저장할 수 없습니다"},
        {"22P05", "값에 데이터베이스의 인코딩에 없는 문자가 있어 저장할 수 없습니다"},
        {"22P02", "값의 형식이 열에 맞지 않아 저장할 수 없습니다"},
        {"22001", "값이 열에 정한 길이보다 길어 저장할 수 없습니다"},
        {"22003", "숫자가 열이 담을 수 있는 범위를 벗어나 저장할 수 없습니다"},
        {"22023", "서버가 값을 받아들이지 않았습니다"},
        {"42501", "이 로그인에는 이 작업을 할 권한이 없습니다"},
        {"42P01", "데이터베이스에 이 테이블(분류)이 없습니다"},
        {"42703", "데이터베이스의 테이블에 이 열이 없습니다"},
        {"25P02", "앞선 문장이 거부되어 트랜잭션이 중단되었습니다"},
        {"25006", "읽기 전용 트랜잭션이라 저장할 수 없습니다"},
        {"P0001", "데이터베이스의 트리거(trigger)가 이 값을 거부하였습니다"},
        {"0A000", "서버가 이 작업을 지원하지 않습니다"},
        {"57P01", "서버가 종료되었거나 관리자가 이 접속을 끝냈습니다"},
        {"57P02", "서버가 비정상 종료되어 이 작업을 멈추었습니다"},
        {"57P03", "서버가 지금 접속을 받지 않습니다"},
    };
    static const std::pair<const char*, const char*> byClass[] = {
        {"23", "데이터베이스의 제약 조건에 맞지 않아 저장할 수 없습니다"},
        {"22", "서버가 값을 받아들이지 않았습니다"},
        {"42", "서버가 문장을 받아들이지 않았습니다(데이터베이스의 구조가 맞지 않습니다)"},
        {"53", "서버의 자원(디스크, 메모리, 접속 수)이 모자라 저장할 수 없습니다"},
        {"54", "서버의 한도를 넘어 저장할 수 없습니다"},
        {"08", "서버와의 연결에 문제가 있어 작업을 멈추었습니다"},
        {"40", "서버가 트랜잭션을 되돌렸습니다. 다시 하십시오"},
        {"57", "서버가 작업을 멈추었습니다"},
        {"58", "서버의 시스템 오류로 저장할 수 없습니다"},
        {"XX", "서버의 내부 오류로 저장할 수 없습니다"},
    };
    for (const auto& [code, meaning] : exact)
        if (state == code)
            return meaning;
    for (const auto& [code, meaning] : byClass)
        if (state.compare(0, 2, code) == 0)
            return meaning;
    return "서버가 작업을 거부하였습니다";
}

// The value of the ufid column the server names in a refusal's detail ("Key (ufid)=(..)").
std::string UfidOfDetail(const std::string& detail)
{
    const std::string key = "(ufid)=(";
    const std::size_t at = detail.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t end = detail.rfind(')');
    return end == std::string::npos || end < at + key.size() ? std::string()
                                                             : detail.substr(at + key.size(), end - at - key.size());
}

} // namespace

std::string CMXFrameworkSession::RefusalText() const
{
    std::string text;
    if (m_lastSqlState == "57014")
        text = m_lastPrimary.find("statement timeout") != std::string::npos
                   ? "서버의 문장 제한 시간(" + std::to_string(g_activeLimits.nStatementSeconds) +
                         "초, 설정 StatementTimeout)이 지나 서버가 작업을 멈추었습니다"
                   : std::string("서버가 작업을 취소하였습니다");
    else
        text = RefusalMeaning(m_lastSqlState);
    if (std::string ufid = UfidOfDetail(m_lastDetail); !ufid.empty() || !(ufid = m_lastRowUfid).empty())
        text = "UFID " + MXFrameworkShownText(ufid) + ": " + text;
    // The server's own words, never the data it was given (a row of COPY data).
    return text + ". (서버: " + m_lastPrimary + ")";
}

bool CMXFrameworkSession::MayMakeTemporaryTables()
{
    if (!m_bTemporaryTables && m_pConn) {
        const CMXPgResult may =
            Run("SELECT pg_catalog.has_database_privilege(pg_catalog.current_database(), 'TEMP')::int AS may");
        if (const auto value = may.Integer(0, "may"))
            m_bTemporaryTables = *value == 1;
    }
    return m_bTemporaryTables.value_or(false);
}

std::optional<long> CMXFrameworkSession::RefusedCopyLine() const
{
    // "COPY 점객체, line 881: ..." on a line of the context of its own (the data after it
    // holds no line end: COPY text escapes them).
    std::optional<long> found;
    for (std::size_t start = 0; start < m_lastContext.size();) {
        std::size_t end = m_lastContext.find('\n', start);
        if (end == std::string::npos)
            end = m_lastContext.size();
        const std::string_view line(m_lastContext.data() + start, end - start);
        const std::size_t at = line.rfind(", line ", line.find(':'));
        if (line.rfind("COPY ", 0) == 0 && at != std::string_view::npos) {
            long nLine = 0;
            const auto [stop, error] = std::from_chars(line.data() + at + 7, line.data() + line.size(), nLine);
            if (error == std::errc() && stop != line.data() + at + 7 && nLine > 0)
                found = nLine;
        }
        start = end + 1;
    }
    return found;
}

std::string CMXFrameworkSession::LockHolders(const std::string& xmax, unsigned int relation)
{
    constexpr char kWho[] = "SELECT DISTINCT a.pid, a.usename, a.application_name, host(a.client_addr) AS address "
                            "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid WHERE "
                            "l.granted AND a.pid <> pg_catalog.pg_backend_pid() AND ";
    const auto named = [](const CMXPgResult& who) {
        std::string names;
        for (int i = 0; i < who.RowCount(); ++i) {
            std::string one;
            for (const char* column : {"usename", "application_name", "address"})
                if (const std::string part = who.Text(i, column); !part.empty())
                    one += (one.empty() ? "" : ", ") + part;
            names += (names.empty() ? "" : "; ") + one;
        }
        return names;
    };
    // Holders whose transactions hold the locks of these ids: every one of them is a
    // holder for certain.
    const auto byTransaction = [&](const std::vector<std::string>& xids) {
        return named(Run(std::string(kWho) + "l.locktype = 'transactionid' AND l.transactionid::text = ANY($1::text[])",
                         {MXFrameworkTextArray(xids)}));
    };
    // A holder that locked or changed the row in a subtransaction (every statement of a
    // Kartovia client runs in a savepoint) left the subtransaction's id, whose lock the
    // server does not show: the holder is then the one session, not itself waiting, with a
    // transaction begun no later than that id, holding the table (of this database: tables
    // of others may have the same oid) for locking or writing rows. Only a holder known for
    // certain is named.
    const auto bySubtransaction = [&](const std::string& xid) {
        const CMXPgResult who =
            Run(std::string(kWho) + "l.locktype = 'relation' AND l.database = (SELECT oid FROM "
                                    "pg_catalog.pg_database WHERE datname = pg_catalog.current_database()) AND "
                                    "l.relation = $2::oid AND l.mode IN ('RowShareLock', 'RowExclusiveLock') AND "
                                    "a.backend_xid IS NOT NULL AND "
                                    "pg_catalog.age(a.backend_xid) >= pg_catalog.age($1::xid) AND "
                                    "pg_catalog.cardinality(pg_catalog.pg_blocking_pids(a.pid)) = 0",
                {xid, std::to_string(relation)});
        return who.RowCount() == 1 ? named(who) : std::string();
    };
    // The row names one transaction, or a MultiXact of several (a row locked and then
    // changed in two savepoints, or shared by several lockers): its members then.
    if (std::string holders = byTransaction({xmax}); !holders.empty())
        return holders;
    const CMXPgResult members =
        Run("SELECT m.xid::text AS xid FROM pg_catalog.pg_get_multixact_members($1::xid) AS m ORDER BY "
            "pg_catalog.age(m.xid) DESC",
            {xmax});
    std::vector<std::string> xids;
    for (int i = 0; i < members.RowCount(); ++i)
        xids.push_back(members.Text(i, "xid"));
    if (!xids.empty()) {
        if (std::string holders = byTransaction(xids); !holders.empty())
            return holders;
        // The oldest member stands for the holder's subtransactions.
        if (std::string holders = bySubtransaction(xids.front()); !holders.empty())
            return holders;
    }
    return bySubtransaction(xmax);
}

namespace {

// The values of a refused row as the server shows them: "Failing row contains (1, a, b)."
// The value at nIndex (from 0); nullopt when the detail shows no row or fewer values.
// Values are split at ", ": the columns before the UFID (the UGID, numbers) hold none.
std::optional<std::string> FailingRowValue(const std::string& detail, std::size_t nIndex)
{
    const std::string lead = "Failing row contains (";
    const std::size_t start = detail.find(lead);
    const std::size_t end = detail.rfind(')');
    if (start == std::string::npos || end == std::string::npos || end < start + lead.size())
        return std::nullopt;
    const std::string values = detail.substr(start + lead.size(), end - start - lead.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < nIndex; ++i) {
        from = values.find(", ", from);
        if (from == std::string::npos)
            return std::nullopt;
        from += 2;
    }
    return values.substr(from, values.find(", ", from) - from);
}

} // namespace

void CMXFrameworkSession::FindRefusedRowUfid()
{
    m_lastRowUfid.clear();
    if (m_lastTable.empty() || m_lastDetail.find("Failing row contains (") == std::string::npos || !m_pConn)
        return;
    // The asking must leave the refusal as it was (it is said below).
    const std::string state = m_lastSqlState, context = m_lastContext, primary = m_lastPrimary, detail = m_lastDetail,
                      table = m_lastTable;
    const std::string lastError = m_lastError;
    m_bExplaining = true;
    std::optional<long long> nColumn;
    if (const auto found = FindClass(table))
        nColumn = Run("SELECT count(*) AS n FROM pg_catalog.pg_attribute a, (SELECT attnum FROM "
                      "pg_catalog.pg_attribute WHERE attrelid = $1::oid AND attname = 'ufid' AND NOT attisdropped) "
                      "u WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attnum < u.attnum "
                      "HAVING count(u.attnum) > 0",
                      {std::to_string(found->oid)})
                      .Integer(0, "n");
    m_bExplaining = false;
    m_lastSqlState = state;
    m_lastContext = context;
    m_lastPrimary = primary;
    m_lastDetail = detail;
    m_lastTable = table;
    m_lastError = lastError;
    if (nColumn && *nColumn >= 0)
        if (const auto value = FailingRowValue(detail, static_cast<std::size_t>(*nColumn)); value && *value != "null")
            m_lastRowUfid = *value;
}

std::string CMXFrameworkSession::Explained(const std::string& statement, const std::string& error, bool bWrite)
{
    // A wait for a lock that ran out is explained (lock_not_available), never from inside
    // the explaining; any other refusal of the server during a write is said in Korean.
    // What the server did not refuse (a lost connection, the client's own stop) is said
    // as it is.
    if (m_lastSqlState.empty() || m_bCancelled)
        return error;
    if (bWrite && !m_bExplaining)
        FindRefusedRowUfid();
    // Taken before the explaining asks the server anything. The log keeps the server's
    // whole text of a refusal said in Korean.
    const std::string plain = bWrite ? RefusalText() : error;
    if (bWrite)
        MXAppendFrameworkLog("errlog.txt", "server : " + error);
    const std::string server = bWrite ? "서버: " + m_lastPrimary : error;
    if (m_lastSqlState != "55P03" || m_bExplaining || !m_pConn)
        return plain;
    const std::string context = m_lastContext;
    m_bExplaining = true;
    struct Done
    {
        bool& bExplaining;
        ~Done() { bExplaining = false; }
    } done{m_bExplaining};
    // The server tells the row it waited for: "... tuple (0,5) in relation "점객체"".
    std::string relation;
    std::string ctid;
    if (const std::size_t relationAt = context.find("in relation \""); relationAt != std::string::npos) {
        relation = context.substr(relationAt + 13);
        relation = relation.substr(0, relation.find('"'));
        if (const std::size_t tupleAt = context.find("tuple ("); tupleAt != std::string::npos && tupleAt < relationAt)
            ctid = context.substr(tupleAt + 6, context.find(')', tupleAt) - tupleAt - 5);
    } else {
        // It waited behind another waiter for the same row (who holds the row's turn and
        // tells nothing of it): that waiter's turn names the row, when the statement names
        // the table of just one such row.
        const CMXPgResult turns = Run(
            "SELECT DISTINCT c.relname, '(' || l.page || ',' || l.tuple || ')' AS ctid FROM pg_catalog.pg_locks l "
            "JOIN pg_catalog.pg_class c ON c.oid = l.relation WHERE l.locktype = 'tuple' AND l.granted AND l.pid <> "
            "pg_catalog.pg_backend_pid() AND l.database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = "
            "pg_catalog.current_database())");
        for (int i = 0; i < turns.RowCount(); ++i) {
            const std::string name = turns.Text(i, "relname");
            if (statement.find(name) == std::string::npos)
                continue;
            if (!relation.empty())
                return plain;
            relation = name;
            ctid = turns.Text(i, "ctid");
        }
        if (relation.empty())
            return plain;
    }
    std::string ufid;
    std::string holder;
    if (const auto found = ctid.empty() ? std::nullopt : FindClass(relation)) {
        const CMXPgResult row = Run("SELECT to_jsonb(t) ->> 'ufid' AS ufid, t.xmax::text AS xmax FROM " +
                                        found->quoted + " AS t WHERE t.ctid = $1::tid",
                                    {ctid});
        ufid = row.Text(0, "ufid");
        const std::string xmax = row.Text(0, "xmax");
        if (!xmax.empty() && xmax != "0")
            holder = LockHolders(xmax, found->oid);
    }
    std::string feature = relation == "framework_info" ? std::string("UGID 카운터(framework_info)") : relation;
    if (!ufid.empty())
        feature += " " + ufid;
    return feature + ": 다른 사용자" + (holder.empty() ? std::string() : "(" + holder + ")") +
           "가 잠그고 있어 기다리다 그만두었습니다. 그 사용자의 작업이 끝난 뒤에 다시 하십시오. (" + server + ")";
}

CMXPgResult CMXFrameworkSession::Run(const std::string& statement, const std::vector<std::string>& params)
{
    if (!m_pConn) {
        m_lastError = Unreachable("not connected");
        return CMXPgResult();
    }
    if (InTransaction())
        return RunInStep(statement, params);
    if (RefuseCutValues(statement, params))
        return CMXPgResult();
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& param : params)
        values.push_back(param.c_str());
    m_bCancelled = false;
    m_bTimedOut = false;
    m_lastSqlState.clear();
    ++m_nRoundTrips;
    std::string error;
    PGresult* result = nullptr;
    if (PQsendQueryParams(m_pConn, statement.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0) == 1)
        result = TakeResult(error);
    else
        error = ConnectionMessage(m_pConn);
    const ExecStatusType status = PQresultStatus(result);
    if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        return CMXPgResult(result);
    PQclear(result);
    RecordError(statement,
                Explained(statement, error.empty() ? std::string("no result") : WithoutLineEnd(error), false));
    DropIfLost();
    if (!m_pConn)
        m_lastError = Unreachable(m_lastError);
    return CMXPgResult();
}

PGresult* CMXFrameworkSession::TakeResult(std::string& error)
{
    PGresult* kept = nullptr;
    for (;;) {
        if (!AwaitResult()) {
            error = m_bCancelled ? StoppedText(true, m_bTimedOut)
                                 : (m_pConn ? ConnectionMessage(m_pConn) : std::string("connection lost"));
            PQclear(kept);
            return nullptr;
        }
        PGresult* result = PQgetResult(m_pConn);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty()) {
            error = m_bCancelled ? StoppedText(false, m_bTimedOut) : PQresultErrorMessage(result);
            NoteRefusal(result);
        }
        PQclear(kept);
        kept = result;
    }
    return kept;
}

CMXPgResult CMXFrameworkSession::RunWrite(const std::string& statement, const std::vector<std::string>& params)
{
    if (!BeginWrite())
        return CMXPgResult();
    return RunInStep(statement, params);
}

bool CMXFrameworkSession::RefuseCutValues(const std::string& statement, const std::vector<std::string>& params)
{
    for (const std::string& param : params) {
        if (param.find('\0') == std::string::npos)
            continue;
        m_lastSqlState.clear();
        RecordError(statement, "값 '" + MXFrameworkShownText(param) +
                                   "'에 NUL 문자(0x00)가 들어 있어 보내지 않았습니다(보내면 그 앞에서 잘립니다)");
        return true;
    }
    return false;
}

CMXPgResult CMXFrameworkSession::RunInStep(const std::string& statement, const std::vector<std::string>& params)
{
    if (RefuseCutValues(statement, params))
        return CMXPgResult();
    const bool bWrite = Writing();
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& param : params)
        values.push_back(param.c_str());
    // The savepoint, the statement and the release go to the server together, so a
    // statement costs one round trip.
    ++m_nRoundTrips;
    m_lastSqlState.clear();
    const char* savepoint = "SAVEPOINT kartovia_step";
    const char* release = "RELEASE SAVEPOINT kartovia_step";
    bool bOk = PQenterPipelineMode(m_pConn) == 1;
    bOk = bOk && PQsendQueryParams(m_pConn, savepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    bOk = bOk && PQsendQueryParams(m_pConn, statement.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0) == 1;
    bOk = bOk && PQsendQueryParams(m_pConn, release, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    const bool bSynced = bOk && PQpipelineSync(m_pConn) == 1;
    std::string error = bSynced ? std::string() : ConnectionMessage(m_pConn);
    PGresult* kept = nullptr;
    // Each query's results end with a null; the sync ends the whole. A lost connection
    // gives nulls only, hence the bound on the count.
    m_bCancelled = false;
    m_bTimedOut = false;
    for (int query = 0; bSynced && query < 8;) {
        if (!AwaitResult()) {
            error = m_bCancelled ? StoppedText(true, m_bTimedOut)
                                 : (m_pConn ? ConnectionMessage(m_pConn) : std::string("connection lost"));
            bOk = false;
            break;
        }
        PGresult* result = PQgetResult(m_pConn);
        if (!result) {
            ++query;
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            if (error.empty()) {
                error = status == PGRES_PIPELINE_ABORTED ? "statement not run"
                        : m_bCancelled                   ? StoppedText(false, m_bTimedOut)
                                                         : PQresultErrorMessage(result);
                NoteRefusal(result);
            }
            bOk = false;
        } else if (query == 1 && !kept) {
            kept = result;
            continue;
        }
        PQclear(result);
    }
    if (m_pConn)
        PQexitPipelineMode(m_pConn);
    if (!bOk || !kept) {
        PQclear(kept);
        error = WithoutLineEnd(error);
        if (m_pConn && bSynced && InTransaction())
            EndStep(false);
        RecordError(statement, Explained(statement, error.empty() ? std::string("no result") : error, bWrite));
        DropIfLost();
        if (!m_pConn)
            m_lastError = Unreachable(m_lastError);
        return CMXPgResult();
    }
    return CMXPgResult(kept);
}

std::optional<long> CMXFrameworkSession::CopyWrite(const std::string& copy, const std::string& rows,
                                                   const std::string& then, CMXPgResult& thenResult, bool* pNoCopy,
                                                   const std::function<std::string(long nLine)>& fnRowName,
                                                   const std::string& before)
{
    if (pNoCopy)
        *pNoCopy = false;
    thenResult = CMXPgResult();
    if (!BeginWrite())
        return std::nullopt;
    const std::string errorBefore = m_lastError;
    m_lastSqlState.clear();
    m_bCancelled = false;
    m_bTimedOut = false;
    std::string error;
    // The first refusal is kept; the server skips what follows it.
    const auto refused = [&](PGresult* result) {
        if (error.empty()) {
            error = m_bCancelled ? StoppedText(false, m_bTimedOut) : PQresultErrorMessage(result);
            NoteRefusal(result);
        }
    };
    const auto lost = [&] {
        if (error.empty())
            error = m_bCancelled ? StoppedText(true, m_bTimedOut)
                                 : (m_pConn ? ConnectionMessage(m_pConn) : std::string("connection lost"));
    };
    // The savepoint, the COPY, the statement after it and the release go as one message:
    // the server asks for the rows, and once it has them runs the rest. Two round trips.
    const std::string statements = "SAVEPOINT kartovia_step; " + (before.empty() ? std::string() : before + "; ") +
                                   copy + "; " + (then.empty() ? std::string() : then + "; ") +
                                   "RELEASE SAVEPOINT kartovia_step";
    ++m_nRoundTrips;
    bool bSent = PQsendQuery(m_pConn, statements.c_str()) == 1;
    if (!bSent)
        error = ConnectionMessage(m_pConn);
    bool bCopying = false;
    while (bSent && !bCopying) {
        if (!AwaitResult()) {
            lost();
            bSent = false;
            break;
        }
        PGresult* result = PQgetResult(m_pConn);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COPY_IN)
            bCopying = true;
        else if (status != PGRES_COMMAND_OK)
            refused(result);
        PQclear(result);
    }
    std::optional<long> nCopied;
    bool bReleased = false;
    if (bCopying) {
        ++m_nRoundTrips;
        // libpq keeps what the socket does not take yet; the waits below send it as the
        // socket takes it, watching Cancel and the time bound.
        constexpr std::size_t kChunk = 1 << 20;
        bool bPut = true;
        for (std::size_t at = 0; bPut && at < rows.size(); at += kChunk)
            bPut = PQputCopyData(m_pConn, rows.data() + at, static_cast<int>(std::min(kChunk, rows.size() - at))) == 1;
        if (!bPut)
            error = ConnectionMessage(m_pConn);
        if (PQputCopyEnd(m_pConn, bPut ? nullptr : "rows not sent") != 1) {
            lost();
        } else {
            for (;;) {
                if (!AwaitResult()) {
                    lost();
                    break;
                }
                PGresult* result = PQgetResult(m_pConn);
                if (!result)
                    break;
                const ExecStatusType status = PQresultStatus(result);
                const char* command = PQcmdStatus(result);
                if (status == PGRES_COMMAND_OK && std::strncmp(command, "COPY", 4) == 0) {
                    long nRows = 0;
                    const char* count = PQcmdTuples(result);
                    const auto [end, code] = std::from_chars(count, count + std::strlen(count), nRows);
                    if (code == std::errc() && error.empty())
                        nCopied = nRows;
                } else if (status == PGRES_COMMAND_OK && std::strcmp(command, "RELEASE") == 0) {
                    bReleased = error.empty();
                } else if (status == PGRES_TUPLES_OK && !thenResult) {
                    thenResult = CMXPgResult(result);
                    continue;
                } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                    refused(result);
                }
                PQclear(result);
            }
        }
    }
    if (nCopied && bReleased && error.empty() && m_pConn && (then.empty() || thenResult))
        return nCopied;
    thenResult = CMXPgResult();
    error = WithoutLineEnd(error);
    if (m_pConn && InTransaction())
        EndStep(false);
    // A table the server takes no COPY into: the rows go another way, nothing said.
    if (pNoCopy && (m_lastSqlState == "0A000" || (!before.empty() && m_lastSqlState == "42501")) && m_pConn &&
        !m_bCancelled) {
        if (!before.empty() && m_lastSqlState == "42501")
            m_bTemporaryTables = false;
        *pNoCopy = true;
        m_lastError = errorBefore;
        return std::nullopt;
    }
    // The whole text: a wait for a row names the table the statement after the COPY writes.
    std::string said = Explained(statements, error.empty() ? std::string("no result") : error, true);
    if (const auto line = m_bCancelled ? std::nullopt : RefusedCopyLine(); line && fnRowName)
        said = fnRowName(*line) + ": " + said;
    RecordError(copy, said);
    DropIfLost();
    if (!m_pConn)
        m_lastError = Unreachable(m_lastError);
    return std::nullopt;
}

CMXPgResult CMXFrameworkSession::RunReadOnly(const std::string& statement, const std::vector<std::string>& params)
{
    const size_t start = statement.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || statement.size() - start < 7 ||
        strncasecmp(statement.c_str() + start, "select", 6) != 0 ||
        !std::isspace(static_cast<unsigned char>(statement[start + 6]))) {
        RecordError(statement, "only a SELECT statement may be run here");
        return CMXPgResult();
    }
    CMXPgResult result;
    m_bReadOnlyStep = true;
    struct Done
    {
        bool& bReadOnlyStep;
        ~Done() { bReadOnlyStep = false; }
    } done{m_bReadOnlyStep};
    if (!InTransaction()) {
        // A transaction of its own, read-only from its start, ended at once.
        if (RunControl("BEGIN TRANSACTION READ ONLY"))
            result = RunInStep(statement, params);
        if (InTransaction())
            RunControl("ROLLBACK");
        return result;
    }
    // The read-only mode belongs to the savepoint: rolling back to it makes the
    // transaction writable again for the writes already pending in it.
    if (!RunControl("SAVEPOINT kartovia_read"))
        return CMXPgResult();
    if (RunControl("SET TRANSACTION READ ONLY"))
        result = RunInStep(statement, params);
    RunControl("ROLLBACK TO SAVEPOINT kartovia_read");
    RunControl("RELEASE SAVEPOINT kartovia_read");
    return result;
}

void CMXFrameworkSession::ExpectRowVersions(std::size_t nRows)
{
    auto& versions = InTransaction() ? m_pendingVersions : m_versions;
    versions.reserve(versions.size() + nRows);
}

void CMXFrameworkSession::NoteRowVersion(const CMXEntity* entity, const std::string& table, const std::string& ufid,
                                         std::optional<std::uint32_t> version)
{
    if (!entity)
        return;
    if (InTransaction())
        m_pendingVersions[entity] = SeenRow{table, ufid, version};
    else if (version)
        m_versions[entity] = SeenRow{table, ufid, version};
    else
        m_versions.erase(entity);
}

std::optional<std::uint32_t> CMXFrameworkSession::RowVersion(const CMXEntity* entity, const std::string& table,
                                                             const std::string& ufid) const
{
    if (!entity)
        return std::nullopt;
    const auto matching = [&](const SeenRow& seen) -> std::optional<std::uint32_t> {
        if (seen.table != table || seen.ufid != ufid)
            return std::nullopt;
        return seen.version;
    };
    if (const auto pending = m_pendingVersions.find(entity); pending != m_pendingVersions.end())
        return matching(pending->second);
    if (const auto found = m_versions.find(entity); found != m_versions.end())
        return matching(found->second);
    return std::nullopt;
}

void CMXFrameworkSession::NoteDeletedRow(const std::string& table, const std::string& ufid)
{
    if (InTransaction())
        m_pendingDeleted.push_back({table, ufid, 0});
}

void CMXFrameworkSession::ForgetRowVersions(const std::vector<const CMXEntity*>& entities)
{
    for (const CMXEntity* entity : entities) {
        m_versions.erase(entity);
        m_pendingVersions.erase(entity);
    }
}

std::optional<MXFrameworkClass> CMXFrameworkSession::FindClass(const std::string& name)
{
    if (!m_pConn) {
        m_lastError = Unreachable("not connected");
        return std::nullopt;
    }
    if (name.empty())
        return std::nullopt;
    if (const auto found = m_classes.find(name); found != m_classes.end())
        return found->second;
    const CMXPgResult result =
        Run("SELECT c.oid FROM pg_catalog.pg_class c WHERE c.relname = $1 AND c.relkind IN ('r', 'p') "
            "AND pg_catalog.pg_table_is_visible(c.oid)",
            {name});
    const auto oid = result.Integer(0, "oid");
    if (!oid || !m_pConn)
        return std::nullopt;
    char* quoted = PQescapeIdentifier(m_pConn, name.c_str(), name.size());
    if (!quoted)
        return std::nullopt;
    MXFrameworkClass found{static_cast<unsigned int>(*oid), quoted};
    PQfreemem(quoted);
    m_classes.emplace(name, found);
    return found;
}

void CMXFrameworkSession::RecordError(const std::string& what, const std::string& message)
{
    m_lastError = message;
    MXAppendFrameworkLog("errlog.txt", what + " : " + message);
}

std::string MXFrameworkLogFolder()
{
    std::filesystem::path folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        folder = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".local" / "state";
    else
        folder = std::filesystem::temp_directory_path();
    folder /= "Kartovia";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

void MXAppendFrameworkLog(const std::string& fileName, const std::string& line)
{
    const std::filesystem::path path = std::filesystem::path(MXFrameworkLogFolder()) / fileName;
    std::ofstream log(path, std::ios::binary | std::ios::app);
    if (!log)
        return;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    log << stamp << line << "\r\n";
}

void MXWipeText(std::string& text)
{
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
    text.shrink_to_fit();
}

namespace {

// The length of the well-formed UTF-8 character the text starts with (as the server reads
// UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF) and its code point; 0
// when it starts with no such character.
std::size_t Utf8Character(std::string_view text, char32_t& code)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t low = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

std::string HexByte(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

// The iconv name of a server encoding that is neither UTF8 nor SQL_ASCII; empty for one
// iconv does not know.
std::string IconvNameOf(const std::string& serverEncoding)
{
    static const std::pair<const char*, const char*> names[] = {
        {"EUC_KR", "EUC-KR"},         {"UHC", "CP949"},
        {"EUC_JP", "EUC-JP"},         {"EUC_CN", "EUC-CN"},
        {"EUC_TW", "EUC-TW"},         {"EUC_JIS_2004", "EUC-JISX0213"},
        {"KOI8R", "KOI8-R"},          {"KOI8U", "KOI8-U"},
        {"LATIN1", "ISO-8859-1"},     {"LATIN2", "ISO-8859-2"},
        {"LATIN3", "ISO-8859-3"},     {"LATIN4", "ISO-8859-4"},
        {"LATIN5", "ISO-8859-9"},     {"LATIN6", "ISO-8859-10"},
        {"LATIN7", "ISO-8859-13"},    {"LATIN8", "ISO-8859-14"},
        {"LATIN9", "ISO-8859-15"},    {"LATIN10", "ISO-8859-16"},
        {"ISO_8859_5", "ISO-8859-5"}, {"ISO_8859_6", "ISO-8859-6"},
        {"ISO_8859_7", "ISO-8859-7"}, {"ISO_8859_8", "ISO-8859-8"},
        {"WIN866", "CP866"},          {"WIN874", "CP874"},
        {"WIN1250", "CP1250"},        {"WIN1251", "CP1251"},
        {"WIN1252", "CP1252"},        {"WIN1253", "CP1253"},
        {"WIN1254", "CP1254"},        {"WIN1255", "CP1255"},
        {"WIN1256", "CP1256"},        {"WIN1257", "CP1257"},
        {"WIN1258", "CP1258"},
    };
    for (const auto& [server, iconv] : names)
        if (serverEncoding == server)
            return iconv;
    return std::string();
}

// Whether the server's encoding holds the character (UTF-8 bytes), where iconv knows it.
bool EncodingHolds(const std::string& iconvName, std::string_view character)
{
    const iconv_t converter = ::iconv_open(iconvName.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return true;
    std::string in(character);
    char out[16];
    char* inBytes = in.data();
    std::size_t nIn = in.size();
    char* outBytes = out;
    std::size_t nOut = sizeof out;
    const bool bHeld = ::iconv(converter, &inBytes, &nIn, &outBytes, &nOut) != static_cast<std::size_t>(-1);
    ::iconv_close(converter);
    return bHeld;
}

} // namespace

std::string CMXFrameworkSession::Unstorable(std::string_view text) const
{
    // Most values are plain ASCII: one look at each byte.
    std::size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80 && text[at] != '\0')
        ++at;
    if (at == text.size())
        return std::string();
    const std::string iconvName =
        m_serverEncoding.empty() || m_serverEncoding == "UTF8" || m_serverEncoding == "SQL_ASCII"
            ? std::string()
            : IconvNameOf(m_serverEncoding);
    std::string foreign;
    for (; at < text.size();) {
        if (text[at] == '\0')
            return "NUL 문자(0x00)가 들어 있습니다";
        char32_t code = 0;
        const std::size_t length = Utf8Character(text.substr(at), code);
        if (length == 0) {
            // The bytes up to the next ASCII one, as the operator may recognise them.
            for (std::size_t i = at; i < text.size() && i < at + 8 && static_cast<unsigned char>(text[i]) >= 0x80; ++i)
                foreign += (foreign.empty() ? "" : " ") + HexByte(static_cast<unsigned char>(text[i]));
            return "UTF-8이 아닌 바이트(" + foreign +
                   ")가 들어 있습니다(CP949 같은 다른 인코딩의 값). 지도에서 값을 고쳐 주십시오";
        }
        // A byte the map's reading could not convert is kept as a private-use stand-in:
        // stored, it would be that character, not the byte.
        if (code >= 0xEF80 && code <= 0xEFFF)
            return "지도를 읽을 때 변환하지 못한 바이트(" + HexByte(static_cast<unsigned char>(code - 0xEF00)) +
                   ")가 들어 있습니다. 지도에서 값을 고쳐 주십시오";
        if (code >= 0x80 && !iconvName.empty() && !EncodingHolds(iconvName, text.substr(at, length)))
            return "서버 인코딩(" + m_serverEncoding + ")에 없는 문자 '" + std::string(text.substr(at, length)) +
                   "'이(가) 들어 있습니다";
        at += length;
    }
    return std::string();
}

std::string MXFrameworkShownText(std::string_view text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = text[at] == '\0' ? 0 : Utf8Character(text.substr(at), code);
        if (length == 0) {
            shown +=
                text[at] == '\0' ? std::string("\\0") : "\\x" + HexByte(static_cast<unsigned char>(text[at])).substr(2);
            ++at;
            continue;
        }
        shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}

std::string MXFrameworkTextArray(const std::vector<std::string>& elements)
{
    std::string literal = "{";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        literal += i > 0 ? ",\"" : "\"";
        for (const char c : elements[i]) {
            if (c == '"' || c == '\\')
                literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    return literal + "}";
}
