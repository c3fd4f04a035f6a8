#include "FrameworkData/MXFrameworkSession.h"

#include "Platform/Profile.h"

#include <libpq-fe.h>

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
#include <poll.h>
#include <strings.h>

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

// The server's message without the trailing line end.
std::string ConnectionMessage(PGconn* conn)
{
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

constexpr char kServerSection[] = "Framework";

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

// What the database lacks of the framework schema, for the operator: PostGIS, whole
// tables, then single columns. Empty when nothing is missing.
std::string MissingFrameworkParts(PGconn* conn)
{
    std::vector<std::string> missing;
    PGresult* postgis = PQexec(conn, "SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'postgis'");
    if (PQresultStatus(postgis) != PGRES_TUPLES_OK || PQntuples(postgis) == 0)
        missing.push_back("PostGIS 확장(extension postgis)");
    PQclear(postgis);
    PGresult* columns =
        PQexec(conn, "SELECT c.relname, a.attname FROM pg_catalog.pg_class c JOIN "
                     "pg_catalog.pg_attribute a ON a.attrelid = c.oid WHERE a.attnum > 0 AND NOT "
                     "a.attisdropped AND c.relkind IN ('r', 'p') AND pg_catalog.pg_table_is_visible(c.oid)"
                     " AND c.relname IN ('framework_info', '점객체', '선객체', '면객체')");
    std::vector<std::pair<std::string, std::string>> present;
    if (PQresultStatus(columns) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(columns); ++i)
            present.emplace_back(PQgetvalue(columns, i, 0), PQgetvalue(columns, i, 1));
    PQclear(columns);
    const auto has = [&present](const std::string& table, const char* column) {
        for (const auto& [t, c] : present)
            if (t == table && (!column || c == column))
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

// The server's notices and warnings (a session ended by the administrator, a deprecated
// use) go to the error log, not to the terminal the program may not have.
void LogNotice(void*, const char* message)
{
    std::string line = message ? message : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    MXAppendFrameworkLog("errlog.txt", "server notice : " + line);
}

bool IsTransactionOpen(PGconn* conn)
{
    if (!conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

} // namespace

const std::vector<std::string>& MXFrameworkSslModes()
{
    static const std::vector<std::string> modes{"prefer", "require", "verify-full"};
    return modes;
}

namespace {

// The modes libpq knows; anything else in the settings is taken as the default.
bool IsSslMode(const std::string& mode)
{
    for (const char* known : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
        if (mode == known)
            return true;
    return false;
}

} // namespace

MXFrameworkServer MXFrameworkServerSetting()
{
    MXFrameworkServer server;
    server.host = MXProfile::GetProfileString(kServerSection, "Host");
    server.port = MXProfile::GetProfileString(kServerSection, "Port");
    const std::string mode = MXProfile::GetProfileString(kServerSection, "SSLMode");
    if (IsSslMode(mode))
        server.sslMode = mode;
    return server;
}

void MXSetFrameworkServerSetting(const MXFrameworkServer& server)
{
    MXProfile::WriteProfileString(kServerSection, "Host", server.host);
    MXProfile::WriteProfileString(kServerSection, "Port", server.port);
    MXProfile::WriteProfileString(kServerSection, "SSLMode", IsSslMode(server.sslMode) ? server.sslMode : "prefer");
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

PGconn* MXConnectFramework(const std::string& database, const std::string& user, const std::string& password,
                           std::string& error)
{
    const MXFrameworkServer server = MXFrameworkServerSetting();
    const MXFrameworkLimits limits = MXFrameworkLimitsSetting();
    // A host that accepts and never answers, or one that goes away, must not hold the
    // program: the connection has a time limit, TCP keepalives and a limit on unanswered
    // data; every statement and every wait for a lock has its own limit on the server.
    const std::string connectTimeout = std::to_string(limits.nConnectSeconds);
    const std::string options = "-c statement_timeout=" + std::to_string(limits.nStatementSeconds) +
                                "s -c lock_timeout=" + std::to_string(limits.nLockSeconds) + "s";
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
                                    server.sslMode.c_str(),
                                    connectTimeout.c_str(),
                                    "1",
                                    "30",
                                    "10",
                                    "3",
                                    "60000",
                                    options.c_str()};
    if (!server.host.empty()) {
        keywords.push_back("host");
        values.push_back(server.host.c_str());
    }
    if (!server.port.empty()) {
        keywords.push_back("port");
        values.push_back(server.port.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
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
                                      bool& bCancelSent)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> cancelledAt;
    while (PQisBusy(conn)) {
        const int socket = PQsocket(conn);
        if (socket < 0)
            return MXAwaitOutcome::Failed;
        pollfd fd{socket, POLLIN, 0};
        // Short waits keep the progress window's Cancel answered.
        const int ready = ::poll(&fd, 1, pProgress ? 100 : 1000);
        if (ready < 0 && errno != EINTR)
            return MXAwaitOutcome::Failed;
        if (ready > 0 && PQconsumeInput(conn) == 0)
            return MXAwaitOutcome::Failed;
        // Only a statement the server has worked on for a while is cancelled: a cancel
        // request that reached the server after a quick answer could stop the next one.
        if (!pProgress || (ready > 0 && !cancelledAt))
            continue;
        if (!cancelledAt && (bStopWanted || pProgress->CheckCancelButton())) {
            cancelledAt = Clock::now();
            bCancelSent = true;
            bStopWanted = true;
            if (PGcancel* cancel = PQgetCancel(conn)) {
                char error[256] = {};
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
        }
        // A server that does not even answer the cancel (stopped, or the network gone)
        // is given up: the operator is not held.
        if (cancelledAt && Clock::now() - *cancelledAt > std::chrono::seconds(3))
            return MXAwaitOutcome::GivenUp;
    }
    return MXAwaitOutcome::Ready;
}

bool CMXFrameworkSession::AwaitResult()
{
    if (!m_pConn)
        return false;
    bool bCancelSent = false;
    const MXAwaitOutcome outcome = MXAwaitFrameworkResult(m_pConn, m_pWaitProgress, m_bStopWanted, bCancelSent);
    if (bCancelSent)
        m_bCancelled = true;
    if (outcome == MXAwaitOutcome::GivenUp) {
        PQfinish(m_pConn);
        m_pConn = nullptr;
        Disconnect();
        m_bLost = true;
        return false;
    }
    return outcome == MXAwaitOutcome::Ready;
}

bool CMXFrameworkSession::Connect(const std::string& database)
{
    std::string error;
    PGconn* conn = MXConnectFramework(database, m_user, m_password, error);
    if (!conn) {
        RecordError("connect to " + database, error);
        return false;
    }
    const std::string missing = MissingFrameworkParts(conn);
    if (!missing.empty()) {
        PQfinish(conn);
        RecordError("connect to " + database,
                    "'" + database + "'은(는) 기본지리정보(Framework) 데이터베이스가 아닙니다. 없는 항목: " + missing);
        return false;
    }
    Disconnect();
    m_pConn = conn;
    m_bLost = false;
    m_connectedServer = MXFrameworkServerSetting();
    return true;
}

void CMXFrameworkSession::Disconnect()
{
    if (m_pConn)
        PQfinish(m_pConn);
    m_pConn = nullptr;
    m_classes.clear();
    m_columns.clear();
    m_versions.clear();
    m_pendingVersions.clear();
}

bool CMXFrameworkSession::RunControl(const char* statement)
{
    if (!m_pConn) {
        m_lastError = Unreachable("not connected");
        return false;
    }
    // Sent and awaited as every statement is, so that a server that stopped answering
    // holds no one beyond the operator's Cancel.
    std::string error;
    PGresult* result = PQsendQuery(m_pConn, statement) == 1 ? TakeResult(error) : nullptr;
    const bool bOk = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (bOk)
        return true;
    if (error.empty())
        error = m_pConn ? ConnectionMessage(m_pConn) : std::string("connection lost");
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
        error.pop_back();
    RecordError(statement, error);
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
    if (!InTransaction()) {
        m_pendingVersions.clear();
        if (!m_pConn)
            RecordError("COMMIT", Unreachable("not connected"));
        return m_pConn != nullptr;
    }
    // The server answers the COMMIT of a failed transaction by rolling it back.
    const bool bFailedBefore = PQtransactionStatus(m_pConn) == PQTRANS_INERROR;
    PGresult* result = PQexec(m_pConn, "COMMIT");
    const bool bCommitted =
        !bFailedBefore && PQresultStatus(result) == PGRES_COMMAND_OK && std::strcmp(PQcmdStatus(result), "COMMIT") == 0;
    if (!bCommitted)
        RecordError("COMMIT",
                    bFailedBefore ? "the transaction had failed and was rolled back" : ConnectionMessage(m_pConn));
    PQclear(result);
    if (bCommitted)
        for (auto& [entity, seen] : m_pendingVersions) {
            if (seen.version)
                m_versions[entity] = std::move(seen);
            else
                m_versions.erase(entity);
        }
    m_pendingVersions.clear();
    if (InTransaction())
        RunControl("ROLLBACK");
    DropIfLost();
    return bCommitted;
}

bool CMXFrameworkSession::Abort()
{
    m_pendingVersions.clear();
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

CMXPgResult CMXFrameworkSession::Run(const std::string& statement, const std::vector<std::string>& params)
{
    if (!m_pConn) {
        m_lastError = Unreachable("not connected");
        return CMXPgResult();
    }
    if (InTransaction())
        return RunInStep(statement, params);
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& param : params)
        values.push_back(param.c_str());
    m_bCancelled = false;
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
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
        error.pop_back();
    RecordError(statement, error.empty() ? "no result" : error);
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
            error = m_bCancelled ? "작업을 취소하였습니다(서버가 응답하지 않아 연결을 끊었습니다)."
                                 : (m_pConn ? ConnectionMessage(m_pConn) : std::string("connection lost"));
            PQclear(kept);
            return nullptr;
        }
        PGresult* result = PQgetResult(m_pConn);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty())
            error = m_bCancelled ? std::string("작업을 취소하였습니다.") : PQresultErrorMessage(result);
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

CMXPgResult CMXFrameworkSession::RunInStep(const std::string& statement, const std::vector<std::string>& params)
{
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& param : params)
        values.push_back(param.c_str());
    // The savepoint, the statement and the release go to the server together, so a
    // statement costs one round trip.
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
    for (int query = 0; bSynced && query < 8;) {
        if (!AwaitResult()) {
            error = m_bCancelled ? "작업을 취소하였습니다(서버가 응답하지 않아 연결을 끊었습니다)."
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
            if (error.empty())
                error = status == PGRES_PIPELINE_ABORTED ? "statement not run"
                        : m_bCancelled                   ? "작업을 취소하였습니다."
                                                         : PQresultErrorMessage(result);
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
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
            error.pop_back();
        RecordError(statement, error.empty() ? "no result" : error);
        if (m_pConn && bSynced && InTransaction())
            EndStep(false);
        DropIfLost();
        if (!m_pConn)
            m_lastError = Unreachable(m_lastError);
        return CMXPgResult();
    }
    return CMXPgResult(kept);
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
