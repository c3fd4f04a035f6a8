#include "FrameworkData/MXFWDTransform.h"

#include "Coordal/ITransformation.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXOperationProgress.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <strings.h>

namespace {

using Value = std::optional<std::string>;

struct ConnectionCloser
{
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

struct ResultClearer
{
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultClearer>;

std::string Trimmed(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

// A connection of the copy's own, to the server of the settings, with the server's
// login for that database; the password is handed over in memory only.
Connection Connect(const MXFWDTransServer& server, std::string& error)
{
    return Connection(MXConnectFramework(server.database, server.user, server.password, error));
}

// While a copy runs, its progress window: every statement waits watching its Cancel, as
// the client's own statements do. Set while CMXFWDTransCopy::Run works.
struct CopyWatch
{
    IMXOperationProgress* pProgress = nullptr;
    bool bStopWanted = false;
};
CopyWatch g_watch;

PgResult ExecValues(PGconn* conn, const std::string& statement, const std::vector<const char*>& values);

PgResult Exec(PGconn* conn, const std::string& statement, const std::vector<std::string>& params = {})
{
    std::vector<const char*> values;
    for (const std::string& param : params)
        values.push_back(param.c_str());
    return ExecValues(conn, statement, values);
}

// As Exec, with the values as the client takes them (null for SQL NULL). Every
// statement waits as the client's own do: bounded, and stopped by Cancel.
PgResult ExecValues(PGconn* conn, const std::string& statement, const std::vector<const char*>& values)
{
    if (!conn || PQsendQueryParams(conn, statement.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0) != 1)
        return PgResult();
    PGresult* kept = nullptr;
    for (;;) {
        bool bCancelSent = false;
        const MXAwaitOutcome outcome =
            MXAwaitFrameworkResult(conn, g_watch.pProgress, g_watch.bStopWanted, bCancelSent);
        if (outcome == MXAwaitOutcome::GivenUp) {
            // The server did not even answer the cancel: the connection is of no more use.
            PQclear(kept);
            ::shutdown(PQsocket(conn), SHUT_RDWR);
            return PgResult();
        }
        if (outcome != MXAwaitOutcome::Ready) {
            PQclear(kept);
            return PgResult();
        }
        PGresult* result = PQgetResult(conn);
        if (!result)
            break;
        PQclear(kept);
        kept = result;
    }
    return PgResult(kept);
}

bool Ok(const PgResult& result)
{
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string Quote(PGconn* conn, const std::string& name)
{
    char* quoted = PQescapeIdentifier(conn, name.c_str(), name.size());
    if (!quoted)
        return std::string();
    std::string text(quoted);
    PQfreemem(quoted);
    return text;
}

// The table quoted, when the database has it; empty otherwise.
std::string FindTable(PGconn* conn, const std::string& name)
{
    const PgResult found = Exec(conn,
                                "SELECT 1 FROM pg_catalog.pg_class c WHERE c.relname = $1 AND c.relkind IN ('r', 'p') "
                                "AND pg_catalog.pg_table_is_visible(c.oid)",
                                {name});
    return Ok(found) && PQntuples(found.get()) > 0 ? Quote(conn, name) : std::string();
}

// The column of the table as the catalogue spells it, quoted; the transformation table
// names columns without regard to case, as unquoted SQL names are. A column the table
// does not have is quoted as written, so the statement names it in its error.
std::string QuoteColumn(PGconn* conn, const std::string& table, const std::string& column)
{
    const PgResult found = Exec(conn,
                                "SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON "
                                "c.oid = a.attrelid WHERE c.relname = $1 AND pg_catalog.pg_table_is_visible(c.oid) "
                                "AND a.attnum > 0 AND NOT a.attisdropped AND lower(a.attname) = lower($2) "
                                "ORDER BY a.attname = $2 DESC LIMIT 1",
                                {table, column});
    return Quote(conn, Ok(found) && PQntuples(found.get()) > 0 ? std::string(PQgetvalue(found.get(), 0, 0)) : column);
}

long long ReadInteger(PGconn* conn, const std::string& statement)
{
    const PgResult result = Exec(conn, statement);
    if (!Ok(result) || PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return 0;
    return std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10);
}

bool IsGeometry(int nType)
{
    return nType == MX_FWD_TRANS_POINT || nType == MX_FWD_TRANS_POLYLINE || nType == MX_FWD_TRANS_POLYGON ||
           nType == MX_FWD_TRANS_HPOLYGON;
}

// The coordinate lists of a well-known text: one for a point or a line, one per ring of
// a polygon. False for anything else.
bool ParseWkt(const std::string& wkt, std::string& kind, std::vector<std::vector<std::pair<double, double>>>& parts)
{
    const std::size_t open = wkt.find('(');
    if (open == std::string::npos)
        return false;
    kind = wkt.substr(0, open);
    kind.erase(kind.find_last_not_of(' ') + 1);
    parts.clear();
    int depth = 0;
    std::vector<std::pair<double, double>>* current = nullptr;
    const char* p = wkt.c_str() + open;
    while (*p) {
        if (*p == '(') {
            ++depth;
            ++p;
            continue;
        }
        if (*p == ')') {
            --depth;
            current = nullptr;
            ++p;
            continue;
        }
        if (*p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
        const double y = std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
        // A third or fourth number (z, m) is dropped.
        while (*p == ' ') {
            char* more = nullptr;
            std::strtod(p, &more);
            if (more == p)
                break;
            p = more;
        }
        if (!current) {
            parts.emplace_back();
            current = &parts.back();
        }
        current->emplace_back(x, y);
    }
    return depth == 0 && !parts.empty();
}

std::string Coordinate(double value)
{
    CMXCommonUtil::RoundToDecimalPlace(value, 2);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The geometry converted point by point, as well-known text of the column's type.
Value TransformGeometry(const std::string& wkt, int nType, ITransformation& transformation)
{
    std::string kind;
    std::vector<std::vector<std::pair<double, double>>> parts;
    if (!ParseWkt(wkt, kind, parts))
        return std::nullopt;
    const auto list = [&](const std::vector<std::pair<double, double>>& points) {
        std::string text;
        for (const auto& [x, y] : points) {
            double ox = x;
            double oy = y;
            transformation.Transformation2D(x, y, &ox, &oy);
            text += (text.empty() ? "" : ",") + Coordinate(ox) + " " + Coordinate(oy);
        }
        return text;
    };
    switch (nType) {
    case MX_FWD_TRANS_POINT:
        return strcasecmp(kind.c_str(), "POINT") == 0 ? Value("POINT(" + list(parts[0]) + ")") : std::nullopt;
    case MX_FWD_TRANS_POLYLINE:
        return strcasecmp(kind.c_str(), "LINESTRING") == 0 ? Value("LINESTRING(" + list(parts[0]) + ")") : std::nullopt;
    default: {
        if (strcasecmp(kind.c_str(), "POLYGON") != 0)
            return std::nullopt;
        const std::size_t nRings = nType == MX_FWD_TRANS_HPOLYGON ? parts.size() : 1;
        std::string text = "POLYGON(";
        for (std::size_t i = 0; i < nRings; ++i)
            text += (i > 0 ? ",(" : "(") + list(parts[i]) + ")";
        return text + ")";
    }
    }
}

bool IsIdentifierColumn(const std::string& name)
{
    return strcasecmp(name.c_str(), "setof_UGID") == 0 || strcasecmp(name.c_str(), "UGID") == 0;
}

// A name usable as a file name: path separators and a leading dot replaced.
std::string FileName(const std::string& table)
{
    std::string name = table;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    if (name.empty() || name[0] == '.')
        name.insert(name.begin(), '_');
    return name;
}

// When the output holds the row already (its UFID), the counter value an earlier run
// shifted UGIDs by: the output's identifier minus the input's, minus one. Nullopt
// without such a row or identifier.
std::optional<long long> EarlierShift(PGconn* output, const std::string& quotedTable, const CMXFWDTransTable& table,
                                      PGresult* rows, int nRow)
{
    int nUfid = -1;
    int nId = -1;
    for (std::size_t c = 0; c < table.m_ColumnList.size(); ++c) {
        if (strcasecmp(table.m_ColumnList[c].name.c_str(), "ufid") == 0)
            nUfid = static_cast<int>(c);
        else if (IsIdentifierColumn(table.m_ColumnList[c].name) && nId < 0)
            nId = static_cast<int>(c);
    }
    if (nUfid < 0 || nId < 0 || PQgetisnull(rows, nRow, nUfid) || PQgetisnull(rows, nRow, nId))
        return std::nullopt;
    const std::string id = QuoteColumn(output, table.m_strName, table.m_ColumnList[nId].name);
    const std::string ufid = QuoteColumn(output, table.m_strName, "ufid");
    const PgResult found = Exec(output, "SELECT " + id + " FROM " + quotedTable + " WHERE " + ufid + " = $1 LIMIT 1",
                                {PQgetvalue(rows, nRow, nUfid)});
    if (!Ok(found) || PQntuples(found.get()) == 0 || PQgetisnull(found.get(), 0, 0))
        return std::nullopt;
    const long long nOutput = std::strtoll(PQgetvalue(found.get(), 0, 0), nullptr, 10);
    const long long nInput = std::strtoll(PQgetvalue(rows, nRow, nId), nullptr, 10);
    const long long nShift = nOutput - nInput - 1;
    // An unshifted copy (the output's counter was 0) keeps its identifiers as they are.
    return nOutput == nInput ? std::optional<long long>(0) : std::optional<long long>(nShift);
}

class CTableCopy
{
public:
    CTableCopy(PGconn* output, const CMXFWDTransTable& table, const std::string& quotedTable, CMXFWDTransCopy& copy)
        : m_output(output), m_table(table), m_copy(copy)
    {
        std::string names;
        std::string values;
        for (std::size_t i = 0; i < table.m_ColumnList.size(); ++i) {
            const MXFWDTransColumn& column = table.m_ColumnList[i];
            names += (i ? ", " : "") + QuoteColumn(output, table.m_strName, column.name);
            const std::string param = "$" + std::to_string(i + 1);
            values += (i ? ", " : "") + (IsGeometry(column.nType) ? "ST_GeomFromText(" + param + ")" : param);
            if (strcasecmp(column.name.c_str(), "ufid") == 0 && m_nUfid < 0)
                m_nUfid = static_cast<int>(i);
        }
        m_insert = "INSERT INTO " + quotedTable + " (" + names + ") VALUES (" + values + ")";
        // A row whose UFID the output holds already was copied by an earlier run cut
        // short: it is skipped, not copied twice.
        if (m_nUfid >= 0)
            m_exists = "SELECT 1 FROM " + quotedTable + " WHERE " + QuoteColumn(output, table.m_strName, "ufid") +
                       " = $1 LIMIT 1";
    }

    // Sends one row; commits when the batch is full.
    bool Add(std::vector<Value> row)
    {
        if (!m_bOpen) {
            if (!Ok(Exec(m_output, "BEGIN")))
                return Fail();
            m_bOpen = true;
        }
        if (m_nUfid >= 0 && row[m_nUfid] && IsThere(*row[m_nUfid])) {
            ++m_copy.m_report.nSkipped;
            return true;
        }
        std::size_t nBytes = 0;
        for (const Value& value : row)
            nBytes += value ? value->size() : 4;
        m_nBytes += nBytes;
        if (!m_bFailed)
            m_bFailed = !Insert(row);
        m_batch.push_back(std::move(row));
        if (static_cast<int>(m_batch.size()) >= m_copy.m_nBatchRows || m_nBytes > m_copy.m_nBatchBytes)
            return Commit();
        return true;
    }

    // Commits the batch; a batch in which the output refused a row is sent again row by
    // row, each on its own, so the refused rows are logged and the others kept.
    bool Commit()
    {
        if (!m_bOpen)
            return true;
        m_bOpen = false;
        const bool bCommitted = !m_bFailed && Ok(Exec(m_output, "COMMIT"));
        if (!bCommitted) {
            Exec(m_output, "ROLLBACK");
            for (const std::vector<Value>& row : m_batch) {
                if (Insert(row)) {
                    ++m_copy.m_report.nWritten;
                } else {
                    ++m_copy.m_report.nFailed;
                    Log(row);
                }
            }
        } else {
            m_copy.m_report.nWritten += static_cast<long>(m_batch.size());
        }
        m_batch.clear();
        m_nBytes = 0;
        m_bFailed = false;
        return PQstatus(m_output) == CONNECTION_OK || Fail();
    }

private:
    bool Fail()
    {
        m_copy.m_strError = Trimmed(PQerrorMessage(m_output));
        return false;
    }

    bool Insert(const std::vector<Value>& row)
    {
        std::vector<const char*> params;
        for (const Value& value : row)
            params.push_back(value ? value->c_str() : nullptr);
        m_last = ExecValues(m_output, m_insert, params);
        return Ok(m_last);
    }
    // Whether the output has a row with the UFID (the rows of the open batch included).
    bool IsThere(const std::string& ufid)
    {
        const PgResult found = Exec(m_output, m_exists, {ufid});
        return Ok(found) && PQntuples(found.get()) > 0;
    }

    // "<server's text> - Error at charactor <position> in query : <statement>", the
    // statement readable with its values as literals.
    void Log(const std::vector<Value>& row)
    {
        if (!m_log.is_open()) {
            std::string folder = m_copy.m_strErrorFolder.empty() ? MXFrameworkLogFolder() : m_copy.m_strErrorFolder;
            const std::string path = (std::filesystem::path(folder) / (FileName(m_table.m_strName) + ".err")).string();
            m_log.open(path, std::ios::binary | std::ios::trunc);
            m_copy.m_report.errorFiles.push_back(path);
        }
        std::string statement = m_insert.substr(0, m_insert.find(" VALUES (")) + " VALUES (";
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i)
                statement += ", ";
            char* literal = row[i] ? PQescapeLiteral(m_output, row[i]->c_str(), row[i]->size()) : nullptr;
            statement += literal ? literal : "NULL";
            if (literal)
                PQfreemem(literal);
        }
        statement += ")";
        const char* position = m_last ? PQresultErrorField(m_last.get(), PG_DIAG_STATEMENT_POSITION) : nullptr;
        const std::string message =
            m_last ? Trimmed(PQresultErrorMessage(m_last.get())) : Trimmed(PQerrorMessage(m_output));
        m_log << message << " - Error at charactor " << (position ? std::atol(position) : 0L)
              << " in query : " << statement << "\n";
        m_log.flush();
    }

    PGconn* m_output;
    const CMXFWDTransTable& m_table;
    CMXFWDTransCopy& m_copy;
    std::string m_insert;
    std::string m_exists;
    int m_nUfid = -1;
    std::vector<std::vector<Value>> m_batch;
    std::size_t m_nBytes = 0;
    bool m_bOpen = false;
    bool m_bFailed = false;
    PgResult m_last;
    std::ofstream m_log;
};

struct TableToken
{
    std::string text;
    int nLine = 1;
};

// The tokens from the 49th byte on, each with the line it stands on.
std::vector<TableToken> TableTokens(const std::string& bytes, std::size_t nHeader)
{
    std::vector<TableToken> tokens;
    const char* separators = "\r\n\t, :";
    int nLine =
        1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + std::min(bytes.size(), nHeader + 1), '\n'));
    std::size_t counted = std::min(bytes.size(), nHeader + 1);
    for (std::size_t at = counted; at < bytes.size();) {
        at = bytes.find_first_not_of(separators, at);
        if (at == std::string::npos)
            break;
        nLine += static_cast<int>(std::count(bytes.begin() + counted, bytes.begin() + at, '\n'));
        counted = at;
        const std::size_t end = bytes.find_first_of(separators, at);
        tokens.push_back({bytes.substr(at, end == std::string::npos ? std::string::npos : end - at), nLine});
        at = end == std::string::npos ? bytes.size() : end;
    }
    return tokens;
}

bool Refuse(MXFWDTransTableError* pError, int nLine, std::string reason)
{
    if (pError)
        *pError = {nLine, std::move(reason)};
    return false;
}

} // namespace

bool MXFWDParseTransTable(const std::string& bytes, std::vector<CMXFWDTransTable>& tables, MXFWDTransTableError* pError)
{
    const std::size_t nHeader = std::strlen(MX_FWD_TRANS_TABLE_HEADER);
    if (bytes.compare(0, nHeader, MX_FWD_TRANS_TABLE_HEADER) != 0)
        return Refuse(pError, 1, "첫 줄이 \"" + std::string(MX_FWD_TRANS_TABLE_HEADER) + "\"이(가) 아닙니다.");
    const std::vector<TableToken> tokens = TableTokens(bytes, nHeader);
    static const std::pair<const char*, int> types[] = {
        {"integer", MX_FWD_TRANS_INTEGER},   {"double", MX_FWD_TRANS_DOUBLE},     {"string", MX_FWD_TRANS_STRING},
        {"point", MX_FWD_TRANS_POINT},       {"polyline", MX_FWD_TRANS_POLYLINE}, {"polygon", MX_FWD_TRANS_POLYGON},
        {"hpolygon", MX_FWD_TRANS_HPOLYGON},
    };
    std::vector<CMXFWDTransTable> read;
    for (std::size_t i = 0; i < tokens.size();) {
        CMXFWDTransTable table;
        const TableToken& name = tokens[i++];
        table.m_strName = name.text;
        if (i >= tokens.size())
            return Refuse(pError, name.nLine, "테이블 " + name.text + "의 열 개수가 없습니다.");
        const TableToken& count = tokens[i++];
        // Only digits, compared with what is left before it is used: a count near the
        // largest number must not wrap the bound.
        const std::size_t nPairsLeft = (tokens.size() - i) / 2;
        const bool bDigits = count.text.find_first_not_of("0123456789") == std::string::npos;
        const std::size_t nDigits = count.text.size() - std::min(count.text.size(), count.text.find_first_not_of('0'));
        if (!bDigits || nDigits == 0)
            return Refuse(pError, count.nLine,
                          "테이블 " + name.text + "의 열 개수 \"" + count.text + "\"이(가) 1 이상의 수가 아닙니다.");
        const std::string digits = count.text.substr(count.text.size() - nDigits);
        const std::string left = std::to_string(nPairsLeft);
        if (digits.size() > left.size() || (digits.size() == left.size() && digits > left))
            return Refuse(pError, count.nLine,
                          "테이블 " + name.text + "의 열 개수 " + digits + "만큼 열 정의가 없습니다 (남은 정의 " +
                              left + "개).");
        const std::size_t nCount = static_cast<std::size_t>(std::stoull(digits));
        for (std::size_t c = 0; c < nCount; ++c, i += 2) {
            MXFWDTransColumn column{tokens[i].text, 0};
            for (const auto& [word, code] : types)
                if (strcasecmp(tokens[i + 1].text.c_str(), word) == 0)
                    column.nType = code;
            if (column.nType == 0)
                return Refuse(pError, tokens[i + 1].nLine,
                              "열 " + column.name + "의 형식 \"" + tokens[i + 1].text + "\"을(를) 알 수 없습니다.");
            table.m_ColumnList.push_back(std::move(column));
        }
        read.push_back(std::move(table));
    }
    tables.insert(tables.end(), read.begin(), read.end());
    return true;
}

CMXFWDTransCopy::Result CMXFWDTransCopy::Run(const MXFWDTransServer& input, const MXFWDTransServer& output,
                                             const std::vector<CMXFWDTransTable>& tables,
                                             ITransformation& transformation, IMXOperationProgress* pProgress)
{
    m_report = MXFWDTransReport();
    m_strError.clear();
    m_strTable.clear();
    Connection target = Connect(output, m_strError);
    if (!target)
        return TargetConnectError;
    // UGIDs are shifted as the earlier run shifted them when one was cut short: found by
    // the first row it copied (below), so that a feature's rows keep one UGID.
    bool bShiftChecked = false;
    Connection source = Connect(input, m_strError);
    if (!source)
        return SourceOpenError;
    // Every statement from here on answers the progress window's Cancel.
    struct Watching
    {
        explicit Watching(IMXOperationProgress* pProgress) { g_watch = CopyWatch{pProgress, false}; }
        ~Watching() { g_watch = CopyWatch(); }
    } watching(pProgress);

    // The tables of the input, with their row counts.
    std::vector<std::string> quoted(tables.size());
    long nTotal = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        quoted[t] = FindTable(source.get(), tables[t].m_strName);
        if (!quoted[t].empty())
            nTotal += static_cast<long>(ReadInteger(source.get(), "SELECT count(*) FROM " + quoted[t]));
    }
    if (nTotal == 0)
        return NoRecords;
    // The target's counter is read with its row locked and moved at once past every UGID
    // the copy gives (the source's own UGIDs, shifted), in a transaction of its own: a
    // user who creates features on the target meanwhile takes UGIDs above the copied ones.
    const long long nSourceHighest =
        std::max(ReadInteger(source.get(), "SELECT max(soid) FROM framework_info"),
                 ReadInteger(source.get(), "SELECT max(ugid) FROM (SELECT ugid FROM \"면객체\" UNION ALL SELECT ugid "
                                           "FROM \"선객체\" UNION ALL SELECT ugid FROM \"점객체\") AS u"));
    long long nTargetSoid = 0;
    {
        bool bReserved = Ok(Exec(target.get(), "BEGIN"));
        const PgResult counter =
            bReserved ? Exec(target.get(), "SELECT soid FROM framework_info FOR UPDATE") : PgResult();
        bReserved = Ok(counter);
        if (bReserved && PQntuples(counter.get()) > 0 && !PQgetisnull(counter.get(), 0, 0))
            nTargetSoid = std::strtoll(PQgetvalue(counter.get(), 0, 0), nullptr, 10);
        const long long nReserved = nTargetSoid >= 1 ? nTargetSoid + nSourceHighest + 1 : nSourceHighest;
        bReserved = bReserved &&
                    Ok(Exec(target.get(), "UPDATE framework_info SET soid = GREATEST(soid, $1::int8)",
                            {std::to_string(nReserved)})) &&
                    Ok(Exec(target.get(), "COMMIT"));
        if (!bReserved) {
            m_strError =
                g_watch.bStopWanted ? std::string("작업을 취소하였습니다.") : Trimmed(PQerrorMessage(target.get()));
            Exec(target.get(), "ROLLBACK");
            return g_watch.bStopWanted ? Cancelled : TargetConnectError;
        }
    }
    if (pProgress)
        MXBeginProgress(*pProgress, "Transformation", 0, static_cast<int>(nTotal));

    Result result = Done;
    for (std::size_t t = 0; t < tables.size() && result == Done; ++t) {
        const CMXFWDTransTable& table = tables[t];
        // A table the input does not have gives no rows.
        if (quoted[t].empty())
            continue;
        const std::string outputTable = FindTable(target.get(), table.m_strName);
        CTableCopy copy(target.get(), table, outputTable.empty() ? Quote(target.get(), table.m_strName) : outputTable,
                        *this);
        std::string columns;
        for (std::size_t i = 0; i < table.m_ColumnList.size(); ++i) {
            const MXFWDTransColumn& column = table.m_ColumnList[i];
            const std::string name = QuoteColumn(source.get(), table.m_strName, column.name);
            columns += (i ? ", " : "") + (IsGeometry(column.nType) ? "ST_AsText(ST_Force2D(" + name + "))" : name);
        }
        // Rows come through a cursor, a thousand at a time, so no table is held whole.
        if (!Ok(Exec(source.get(), "BEGIN READ ONLY")) ||
            !Ok(Exec(source.get(),
                     "DECLARE kartovia_copy NO SCROLL CURSOR FOR SELECT " + columns + " FROM " + quoted[t]))) {
            m_strError = Trimmed(PQerrorMessage(source.get()));
            m_strTable = table.m_strName;
            result = ReadError;
            break;
        }
        for (;;) {
            const PgResult rows = Exec(source.get(), "FETCH 1000 FROM kartovia_copy");
            if (!Ok(rows)) {
                m_strError = Trimmed(PQerrorMessage(source.get()));
                m_strTable = table.m_strName;
                result = ReadError;
                break;
            }
            const int nRows = PQntuples(rows.get());
            if (nRows == 0)
                break;
            for (int r = 0; r < nRows && result == Done; ++r) {
                if (pProgress && pProgress->CheckCancelButton()) {
                    result = Cancelled;
                    break;
                }
                if (!bShiftChecked && !outputTable.empty()) {
                    bShiftChecked = true;
                    const auto earlier = EarlierShift(target.get(), outputTable, table, rows.get(), r);
                    if (earlier)
                        nTargetSoid = *earlier;
                }
                std::vector<Value> row;
                for (std::size_t c = 0; c < table.m_ColumnList.size(); ++c) {
                    const MXFWDTransColumn& column = table.m_ColumnList[c];
                    if (PQgetisnull(rows.get(), r, static_cast<int>(c))) {
                        row.emplace_back();
                        continue;
                    }
                    std::string text = PQgetvalue(rows.get(), r, static_cast<int>(c));
                    if (IsGeometry(column.nType)) {
                        row.push_back(TransformGeometry(text, column.nType, transformation));
                    } else if (column.nType == MX_FWD_TRANS_STRING && text.empty()) {
                        row.emplace_back();
                    } else if (IsIdentifierColumn(column.name) && nTargetSoid >= 1) {
                        row.push_back(std::to_string(nTargetSoid + std::strtoll(text.c_str(), nullptr, 10) + 1));
                    } else {
                        row.push_back(std::move(text));
                    }
                }
                ++m_report.nRead;
                if (!copy.Add(std::move(row)))
                    result = WriteError;
                if (pProgress)
                    pProgress->OffsetPos(1);
            }
            if (result != Done)
                break;
        }
        Exec(source.get(), "ROLLBACK");
        if (!copy.Commit() && result == Done)
            result = WriteError;
    }
    // A statement stopped by Cancel ends the copy as a cancel, not as a fault.
    if (g_watch.bStopWanted && result != Done)
        result = Cancelled;
    if (pProgress)
        pProgress->DestroyWindow();
    if (result == Cancelled)
        m_report.bCancelled = true;
    // The counter covers every UGID the output holds, so no later insert reuses one.
    if (result != WriteError || PQstatus(target.get()) == CONNECTION_OK) {
        Exec(target.get(), "UPDATE framework_info SET soid = GREATEST(soid, (SELECT coalesce(max(ugid), 0) FROM "
                           "(SELECT ugid FROM \"면객체\" UNION ALL SELECT ugid FROM \"선객체\" UNION ALL SELECT ugid "
                           "FROM \"점객체\") AS u))");
    }
    return result;
}
