#include "FrameworkData/MXFrameworkSession.h"

#include <libpq-fe.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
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

} // namespace

bool CMXFrameworkSession::Connect(const std::string& database)
{
    // Host and port come from libpq's environment (PGHOST, PGPORT, PGSERVICE); the
    // password is handed over in memory only.
    const char* keywords[] = {"dbname", "user", "password", "application_name", "client_encoding", nullptr};
    const char* values[] = {database.c_str(), m_user.c_str(), m_password.c_str(), "Kartovia 2.2", "UTF8", nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        RecordError("connect to " + database, ConnectionMessage(conn));
        PQfinish(conn);
        return false;
    }
    PGresult* begin = PQexec(conn, "BEGIN");
    const bool bBegun = PQresultStatus(begin) == PGRES_COMMAND_OK;
    PQclear(begin);
    if (!bBegun) {
        RecordError("connect to " + database, ConnectionMessage(conn));
        PQfinish(conn);
        return false;
    }
    Disconnect();
    m_pConn = conn;
    return true;
}

void CMXFrameworkSession::Disconnect()
{
    if (m_pConn)
        PQfinish(m_pConn);
    m_pConn = nullptr;
    m_classes.clear();
    m_columns.clear();
}

bool CMXFrameworkSession::RunControl(const char* statement)
{
    if (!m_pConn) {
        m_lastError = "not connected";
        return false;
    }
    PGresult* result = PQexec(m_pConn, statement);
    const bool bOk = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!bOk)
        RecordError(statement, ConnectionMessage(m_pConn));
    PQclear(result);
    return bOk;
}

bool CMXFrameworkSession::BeginStep()
{
    return RunControl("SAVEPOINT kartovia_step");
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
        m_lastError = "not connected";
        return CMXPgResult();
    }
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
    for (int query = 0; bSynced && query < 8;) {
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
                error = status == PGRES_PIPELINE_ABORTED ? "statement not run" : PQresultErrorMessage(result);
            bOk = false;
        } else if (query == 1 && !kept) {
            kept = result;
            continue;
        }
        PQclear(result);
    }
    PQexitPipelineMode(m_pConn);
    if (!bOk || !kept) {
        PQclear(kept);
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
            error.pop_back();
        RecordError(statement, error.empty() ? "no result" : error);
        if (bSynced)
            EndStep(false);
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
    // The read-only mode belongs to the savepoint: rolling back to it makes the
    // transaction writable again for the writes already pending in it.
    if (!RunControl("SAVEPOINT kartovia_read"))
        return CMXPgResult();
    CMXPgResult result;
    if (RunControl("SET TRANSACTION READ ONLY"))
        result = Run(statement, params);
    RunControl("ROLLBACK TO SAVEPOINT kartovia_read");
    RunControl("RELEASE SAVEPOINT kartovia_read");
    return result;
}

std::optional<MXFrameworkClass> CMXFrameworkSession::FindClass(const std::string& name)
{
    if (!m_pConn || name.empty())
        return std::nullopt;
    if (const auto found = m_classes.find(name); found != m_classes.end())
        return found->second;
    const CMXPgResult result =
        Run("SELECT c.oid FROM pg_catalog.pg_class c WHERE c.relname = $1 AND c.relkind IN ('r', 'p') "
            "AND pg_catalog.pg_table_is_visible(c.oid)",
            {name});
    const auto oid = result.Integer(0, "oid");
    if (!oid)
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
