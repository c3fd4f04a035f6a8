/*
 * Keeps attribute tables in a SQLite file through ODBC, and reads Access files through the same
 * calls. The first bytes of a file decide which driver Open asks for; after that each call makes a
 * short-lived Statement on the one connection that Impl holds. Values go into SQL as bound Param
 * objects and come back as Cell objects, which are either formatted as text or handed on typed as
 * RowValue. Table and field names cannot be bound, so they are checked by IsValidName and written
 * through QuoteName. The table layout is not cached: a call that needs it describes the table
 * again.
 */
#include "Database/MXOdbcStore.h"

#include "Database/MXSchema.h"
#include "Database/MXValueFit.h"
#include "Platform/MXDate.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXTextCompare.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr char MSG_FIELD_TYPE[] = "필드 타입 오류!!!";
constexpr char MSG_DB_ERROR[] = "Database error: ";
constexpr char MSG_DB_ERROR_SCHEMA[] = "Database error : ";
constexpr char MSG_INVALID_RECORD[] = "The Layer Name or data type of the record Value is invalid!!";
constexpr char MSG_READ_ONLY[] = "Access 데이터베이스는 읽기 전용입니다. 새 저장소로 저장하십시오.";

// SQL_NO_DATA does not count as success here, so Execute and Fetch test for it themselves.
bool Ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// One bound value.
struct Param
{
    enum Kind
    {
        Null,
        Text,
        Integer,
        Real
    } m_kind = Null;
    std::string m_text;
    SQLBIGINT m_integer = 0;
    double m_real = 0.0;
    // The driver reads this length or null mark through a pointer when the statement runs, so it
    // lives in the Param and not in the loop that binds it.
    SQLLEN m_indicator = 0;

    static Param MakeText(const std::string& text)
    {
        Param p;
        p.m_kind = Text;
        p.m_text = text;
        return p;
    }
    static Param MakeInteger(long long value)
    {
        Param p;
        p.m_kind = Integer;
        p.m_integer = value;
        return p;
    }
    static Param MakeReal(double value)
    {
        Param p;
        p.m_kind = Real;
        p.m_real = value;
        return p;
    }
};

// Whole-text number conversions: blanks around the number are allowed, a value
// that is not a number is refused.
template <class Value, class Convert> bool ParseWholeText(const std::string& text, Value& value, Convert convert)
{
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    // Without this test a blank text would pass as 0: the converter converts nothing and leaves
    // end on the terminating null, which the last test accepts.
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    // The converters set errno on failure but do not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    value = convert(begin, &end);
    while (end && *end == ' ')
        ++end;
    // " 12 " gives 12. "12a" is refused because end stops at the a, and a number too large for the
    // type is refused through errno.
    return errno == 0 && end && *end == '\0';
}

bool ParseInteger(const std::string& text, long long& value)
{
    return ParseWholeText(text, value, [](const char* begin, char** end) { return std::strtoll(begin, end, 10); });
}

// strtod also accepts words such as inf and nan; the isfinite test refuses them.
bool ParseReal(const std::string& text, double& value)
{
    return ParseWholeText(text, value, [](const char* begin, char** end) { return std::strtod(begin, end); }) &&
           std::isfinite(value);
}

// Trims whatever isspace accepts, so tabs and line ends go too. The cast keeps isspace defined for
// the bytes of UTF-8 text, which are negative where char is signed. With bLeading false only the
// end is trimmed.
std::string TrimBlanks(const std::string& text, bool bLeading = true)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    if (bLeading)
        while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
            ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Declared SQLite column type of a type text; empty for a text the store does not know.
std::string DeclaredType(const std::string& type)
{
    // The 255 is a declaration only: SQLite neither cuts nor refuses longer text.
    if (MXSameTextIgnoringCase(type, "string"))
        return "varchar(255)";
    if (MXSameTextIgnoringCase(type, "long"))
        return "integer";
    if (MXSameTextIgnoringCase(type, "short"))
        return "smallint";
    if (MXSameTextIgnoringCase(type, "double"))
        return "double";
    if (MXSameTextIgnoringCase(type, "date"))
        return "date";
    return std::string();
}

bool IsCharType(SQLSMALLINT type)
{
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR || type == SQL_WCHAR ||
           type == SQL_WVARCHAR || type == SQL_WLONGVARCHAR;
}

bool IsIntegerType(SQLSMALLINT type)
{
    return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT;
}

// Numeric and decimal columns count as real, so their values travel as doubles.
bool IsRealType(SQLSMALLINT type)
{
    return type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_REAL || type == SQL_NUMERIC || type == SQL_DECIMAL;
}

// A date column keeps its values as "YYYY-MM-DD" text.
bool IsDateType(SQLSMALLINT type)
{
    return type == SQL_TYPE_DATE || type == SQL_DATE;
}

// "YYYY-MM-DD" of a date (MXDateDigits: the rule of every store); empty for any other
// text.
std::string DateText(const std::string& text)
{
    const std::string digits = MXDateDigits(text);
    return digits.empty() ? std::string() : MXDashedDate(digits);
}

// The SQLite declaration of a column the store rebuilds, from the column's ODBC type:
// always one of the store's own declarations, never text read from the file.
const char* DeclaredTypeOfColumn(SQLSMALLINT type)
{
    if (IsCharType(type))
        return "varchar(255)";
    // Tested before IsIntegerType, which is true for these two as well and would widen them to
    // integer.
    if (type == SQL_SMALLINT || type == SQL_TINYINT)
        return "smallint";
    if (IsIntegerType(type))
        return "integer";
    if (IsRealType(type))
        return "double";
    if (IsDateType(type))
        return "date";
    return "blob";
}

// Knows fewer types than the tests above: a wide-character, BIGINT, TINYINT or NUMERIC column, for
// example, shows an error box and gives empty text. UpdateValue and ApplySchema read empty text as
// a field that is not there.
std::string TypeText(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return "string";
    case SQL_INTEGER:
        return "long";
    case SQL_SMALLINT:
        return "short";
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return "double";
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return "date";
    default:
        MXMessageBox(MSG_FIELD_TYPE, std::string(), MXPromptIcon::Error);
        return std::string();
    }
}

struct Column
{
    std::string m_strName;
    SQLSMALLINT m_nType = 0;
    SQLULEN m_nSize = 0;
};

// A value as read: null, or text/integer/real by the column's type.
struct Cell
{
    bool m_bNull = true;
    // Null here together with m_bNull false marks a column whose type is not read; RowValueOf
    // turns it into Other.
    Param::Kind m_kind = Param::Null;
    std::string m_text;
    long long m_integer = 0;
    double m_real = 0.0;
};

// Record is for the values of a whole record, with reals at two decimals; Single is for one value
// asked for alone, with up to six.
enum class Variant
{
    Single,
    Record
};

// A real 2.5 gives "2.5" as Single and "2.50" as Record; 3 gives "3.0" and "3.00". A null and a
// value of a type that is not read both give empty text.
std::string Format(const Cell& cell, Variant variant)
{
    if (cell.m_bNull)
        return std::string();
    // The largest double has 309 digits before the point, so even with sign, point and six
    // decimals it fits.
    char buffer[512];
    std::string text;
    switch (cell.m_kind) {
    case Param::Integer:
        std::snprintf(buffer, sizeof buffer, "%lld", cell.m_integer);
        text = buffer;
        break;
    case Param::Real:
        if (variant == Variant::Record) {
            std::snprintf(buffer, sizeof buffer, "%.2f", cell.m_real);
            text = buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "%f", cell.m_real);
            text = buffer;
            // Zeros are dropped only when there is a point; a text without one, such as inf, stays
            // as printed.
            if (text.find('.') != std::string::npos) {
                while (!text.empty() && text.back() == '0')
                    text.pop_back();
                // 3.000000 has been cut to "3." by now. The zero put back keeps a real value from
                // looking like an integer.
                if (!text.empty() && text.back() == '.')
                    text += '0';
            }
        }
        break;
    case Param::Text:
        text = TrimBlanks(cell.m_text);
        break;
    default:
        return std::string();
    }
    return TrimBlanks(text, false);
}

// Library paths tried when a driver name is not registered with the driver manager.
const char* const kDriverFolders[] = {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                                      "/usr/lib/odbc/", "/usr/local/lib/"};

// The first folder that has the library wins; empty text means none has it. The error code form of
// exists makes a folder that cannot be read count as a miss instead of throwing.
std::string DriverLibrary(const char* library)
{
    for (const char* folder : kDriverFolders) {
        std::string path = std::string(folder) + library;
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            return path;
    }
    return std::string();
}

} // namespace

// ---------------------------------------------------------------- ODBC handles

struct CMXOdbcStore::Impl
{
    // The connection handle is allocated from the environment handle, so the two are made in this
    // order and freed in the reverse one.
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    // True only from a successful SQLDriverConnect until Disconnect. Statement allocates its
    // handle only while this is set.
    bool m_bConnected = false;
    // The text of the last ODBC failure. A later success does not clear it, so it means something
    // only right after a failed call.
    std::string m_strError;

    ~Impl() { Disconnect(); }

    // Joins at most four diagnostic records with blanks between them. ODBC numbers the records
    // from 1, and the loop ends at the first number that has none.
    static std::string Diagnostics(SQLSMALLINT kind, SQLHANDLE handle)
    {
        std::string text;
        SQLCHAR state[8];
        SQLINTEGER native = 0;
        SQLCHAR message[1024];
        SQLSMALLINT length = 0;
        for (SQLSMALLINT i = 1; i < 5; ++i) {
            if (!Ok(SQLGetDiagRec(kind, handle, i, state, &native, message, sizeof message, &length)))
                break;
            if (!text.empty())
                text += ' ';
            text += reinterpret_cast<const char*>(message);
        }
        return text;
    }

    // Drops any earlier connection first, so an Impl holds one connection at most. When a later
    // step fails, Disconnect frees the handles made so far, and the same object can try again with
    // another connection text.
    bool Connect(const std::string& connection)
    {
        Disconnect();
        if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
            return false;
        // ODBC wants the version declared before a connection handle is allocated on the
        // environment; without it the next call fails.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
            Disconnect();
            return false;
        }
        // The ODBC call takes a pointer to non-const characters, so the text is copied into a
        // writable buffer with its own terminating null.
        std::vector<SQLCHAR> text(connection.begin(), connection.end());
        text.push_back(0);
        SQLSMALLINT outLength = 0;
        // With SQL_DRIVER_NOPROMPT an incomplete connection text is an error and does not open a
        // driver's own dialog.
        const SQLRETURN rc =
            SQLDriverConnect(m_dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
        if (!Ok(rc)) {
            // Read before Disconnect, because the diagnostics belong to the handle that it frees.
            m_strError = Diagnostics(SQL_HANDLE_DBC, m_dbc);
            Disconnect();
            return false;
        }
        m_bConnected = true;
        return true;
    }

    // Works from any half-built state and may be called twice, since each handle is tested first
    // and reset to null afterwards. The order is fixed: the connection is closed, then its handle
    // is freed, and the environment goes last.
    void Disconnect()
    {
        if (m_bConnected)
            SQLDisconnect(m_dbc);
        m_bConnected = false;
        if (m_dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        if (m_env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_dbc = SQL_NULL_HDBC;
        m_env = SQL_NULL_HENV;
    }
};

namespace {

// A statement on a connection, freed with it.
class Statement
{
public:
    explicit Statement(CMXOdbcStore::Impl& impl) : m_impl(impl)
    {
        // Without a connection the handle stays null and nothing is reported yet; Execute and
        // Tables return false later. The Statement must be destroyed before the connection is
        // closed.
        if (impl.m_bConnected && !Ok(SQLAllocHandle(SQL_HANDLE_STMT, impl.m_dbc, &m_stmt)))
            m_stmt = SQL_NULL_HSTMT;
    }
    ~Statement()
    {
        if (m_stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    // A copy would free the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares the text, binds the values and executes.
    bool Execute(const std::string& sql, std::vector<Param>& params)
    {
        // A null handle has no diagnostics to read, so the error text is set by hand instead of by
        // Fail.
        if (m_stmt == SQL_NULL_HSTMT) {
            m_impl.m_strError = "not connected";
            return false;
        }
        std::vector<SQLCHAR> text(sql.begin(), sql.end());
        text.push_back(0);
        if (!Ok(SQLPrepare(m_stmt, text.data(), SQL_NTS)))
            return Fail();
        // Binding stores addresses and not values: the params vector must not grow or go away
        // before SQLExecute below has read it.
        for (std::size_t i = 0; i < params.size(); ++i) {
            Param& p = params[i];
            // ODBC numbers the markers from 1, so params[0] belongs to the first question mark.
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            SQLRETURN rc = SQL_ERROR;
            switch (p.m_kind) {
            case Param::Null:
                // The indicator alone makes the value null; the character type and the size of 1
                // only fill the call.
                p.m_indicator = SQL_NULL_DATA;
                rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                      &p.m_indicator);
                break;
            case Param::Text:
                // The length is given in bytes, so a null character inside the text does not end
                // it. The column size is kept at 1 or more, since an empty text would otherwise be
                // declared with size 0, which some drivers refuse.
                p.m_indicator = static_cast<SQLLEN>(p.m_text.size());
                rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                      std::max<SQLULEN>(1, p.m_text.size()), 0, const_cast<char*>(p.m_text.c_str()),
                                      p.m_indicator, &p.m_indicator);
                break;
            case Param::Integer:
                p.m_indicator = 0;
                rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.m_integer, 0,
                                      &p.m_indicator);
                break;
            case Param::Real:
                p.m_indicator = 0;
                rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.m_real, 0,
                                      &p.m_indicator);
                break;
            }
            if (!Ok(rc))
                return Fail();
        }
        const SQLRETURN rc = SQLExecute(m_stmt);
        // An update or delete that touches no row may return SQL_NO_DATA. It counts as success, so
        // true means that the statement ran and not that a row was changed.
        if (!Ok(rc) && rc != SQL_NO_DATA)
            return Fail();
        return true;
    }

    bool Execute(const std::string& sql)
    {
        std::vector<Param> none;
        return Execute(sql, none);
    }

    // Leaves a result set with one row per table, read with Fetch and Get. The TABLE filter keeps
    // views out.
    bool Tables()
    {
        if (m_stmt == SQL_NULL_HSTMT)
            return false;
        SQLCHAR type[] = "TABLE";
        if (!Ok(SQLTables(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS)))
            return Fail();
        return true;
    }

    // Describes the result set of the executed statement, in column order. A statement without a
    // result set gives an empty list, which DescribeTable takes as a failure.
    std::vector<Column> Columns()
    {
        std::vector<Column> columns;
        SQLSMALLINT count = 0;
        if (!Ok(SQLNumResultCols(m_stmt, &count)))
            return columns;
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            SQLCHAR name[512];
            SQLSMALLINT nameLength = 0;
            Column column;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            if (!Ok(SQLDescribeCol(m_stmt, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLength,
                                   &column.m_nType, &column.m_nSize, &digits, &nullable)))
                break;
            column.m_strName = reinterpret_cast<const char*>(name);
            columns.push_back(column);
        }
        return columns;
    }

    // SQL_SUCCESS, SQL_NO_DATA or an error.
    int Fetch()
    {
        // Returns 1 for a row, 0 after the last one and -1 on an error, whose text Fail has then
        // stored. Callers compare with these numbers and not with the ODBC codes.
        const SQLRETURN rc = SQLFetch(m_stmt);
        if (rc == SQL_NO_DATA)
            return 0;
        if (!Ok(rc)) {
            Fail();
            return -1;
        }
        return 1;
    }

    // Reads one column of the row last fetched. The column number starts at 1, and type should be
    // the one Columns reported, since it picks the C type asked for. A null leaves the cell as
    // built, with m_bNull true, and so does a read that fails.
    Cell Get(SQLUSMALLINT column, SQLSMALLINT type)
    {
        Cell cell;
        SQLLEN indicator = 0;
        if (IsIntegerType(type)) {
            SQLBIGINT value = 0;
            if (Ok(SQLGetData(m_stmt, column, SQL_C_SBIGINT, &value, 0, &indicator)) && indicator != SQL_NULL_DATA) {
                cell.m_bNull = false;
                cell.m_kind = Param::Integer;
                cell.m_integer = value;
            }
        } else if (IsRealType(type)) {
            double value = 0.0;
            if (Ok(SQLGetData(m_stmt, column, SQL_C_DOUBLE, &value, 0, &indicator)) && indicator != SQL_NULL_DATA) {
                cell.m_bNull = false;
                cell.m_kind = Param::Real;
                cell.m_real = value;
            }
        } else if (IsCharType(type) || IsDateType(type)) {
            std::string text;
            char buffer[1024];
            // Long text comes in pieces, each call going on where the last one ended, until
            // SQL_SUCCESS marks the final piece. A text of 3000 bytes arrives as 1023, 1023 and
            // 954 bytes.
            for (;;) {
                const SQLRETURN rc = SQLGetData(m_stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                if (rc == SQL_NO_DATA || !Ok(rc) || indicator == SQL_NULL_DATA)
                    break;
                // The indicator tells how much was left before this call and not how much was
                // copied. With 3000 left the buffer is full and holds 1023 bytes plus the
                // terminating null; with 954 left the indicator is the true count.
                const std::size_t got = (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))
                                            ? sizeof buffer - 1
                                            : static_cast<std::size_t>(indicator);
                text.append(buffer, got);
                cell.m_bNull = false;
                if (rc == SQL_SUCCESS)
                    break;
            }
            // The kind is Text even for a null, so m_bNull has to be tested before the kind.
            cell.m_kind = Param::Text;
            cell.m_text = text;
        } else {
            cell.m_kind = Param::Null;
            cell.m_bNull = false;
        }
        return cell;
    }

    SQLHSTMT Handle() const { return m_stmt; }

private:
    // Must run right after the failed call, as the next call on the handle replaces its
    // diagnostics. It returns false so that a caller can report and leave in one statement.
    bool Fail()
    {
        m_impl.m_strError = CMXOdbcStore::Impl::Diagnostics(SQL_HANDLE_STMT, m_stmt);
        return false;
    }

    CMXOdbcStore::Impl& m_impl;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

// A null, and a value of a type that was not read, are both bound as null.
Param ParamOf(const Cell& cell)
{
    if (cell.m_bNull)
        return Param();
    switch (cell.m_kind) {
    case Param::Integer:
        return Param::MakeInteger(cell.m_integer);
    case Param::Real:
        return Param::MakeReal(cell.m_real);
    case Param::Text:
        return Param::MakeText(cell.m_text);
    default:
        return Param();
    }
}

} // namespace

// ---------------------------------------------------------------- static helpers

CMXOdbcStore::CMXOdbcStore() : m_impl(std::make_unique<Impl>()) {}

// Defined here because Impl is a complete type only in this file, and the pointer that owns it
// needs that to delete it. Deleting Impl also closes the connection.
CMXOdbcStore::~CMXOdbcStore() = default;

// Goes by the content and not by the extension. A directory counts as Missing, and an empty file
// as Unknown even though SQLite could open it.
MXStoreFormat CMXOdbcStore::DetectFormat(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return MXStoreFormat::Missing;
    std::ifstream in(path, std::ios::binary);
    char head[32] = {};
    in.read(head, sizeof head);
    // A file shorter than 32 bytes puts the stream in a failed state, but gcount still gives the
    // bytes that came. The tests below need 16 of them, or 19: an offset of 4 plus 15 characters.
    const std::streamsize got = in.gcount();
    // The length of 16 takes in the null that ends the SQLite header text, hence memcmp and not a
    // string compare.
    if (got >= 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0)
        return MXStoreFormat::Sqlite;
    if (got >= 19 &&
        (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0))
        return MXStoreFormat::Jet;
    return MXStoreFormat::Unknown;
}

// The limit is 128 bytes and not letters: a Hangul name in UTF-8, at 3 bytes a letter, may have
// 42. Blanks and quotation marks are allowed, because QuoteName copes with them.
bool CMXOdbcStore::IsValidName(const std::string& name)
{
    if (name.empty() || name.size() > 128)
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// A quotation mark inside the name is doubled, so a"b becomes "a""b" and cannot end the quoting
// early. Length and control characters are not tested here; that is the work of IsValidName.
std::string CMXOdbcStore::QuoteName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

namespace {

// A file path that may stand as the value of a connection attribute: ';' would end the
// value and start attributes of the caller's choosing (a driver's LoadExt= loads a
// library), and braces change how the value is read.
bool IsConnectionPath(const std::string& path)
{
    return !path.empty() && path.find_first_of(";{}") == std::string::npos;
}

constexpr char MSG_PATH_CHARACTER[] = "unsupported character in path";

} // namespace

// An existing file is refused and left as it is. A new one is kept only if the driver could write
// to it and the SQLite header is then on disk; otherwise it is removed again.
bool CMXOdbcStore::CreateEmptyStore(const std::string& path)
{
    std::error_code ec;
    if (!IsConnectionPath(path) || std::filesystem::exists(path, ec))
        return false;
    CMXOdbcStore store;
    // An empty file is a valid empty SQLite database; the driver writes the header.
    {
        std::ofstream out(path, std::ios::binary);
        if (!out)
            return false;
    }
    store.m_format = MXStoreFormat::Sqlite;
    const std::string connection = "DRIVER={SQLite3};Database=" + path + ";";
    // Connects directly, since Open would refuse the file: it is still empty, and DetectFormat
    // calls that Unknown.
    bool connected = store.m_impl->Connect(connection);
    if (!connected) {
        const std::string library = DriverLibrary("libsqlite3odbc.so");
        if (!library.empty())
            connected = store.m_impl->Connect("DRIVER=" + library + ";Database=" + path + ";");
    }
    if (connected) {
        // The block frees the statement before Close frees the connection it belongs to.
        Statement st(*store.m_impl);
        // SQLite writes nothing to a new database until something changes. Setting this number
        // makes it write the first page; without that the file would stay empty and fail the check
        // below.
        connected = st.Execute("PRAGMA user_version = 1");
    }
    // Closed before the check, so that DetectFormat reads the file as the driver has left it.
    store.Close();
    if (!connected || DetectFormat(path) != MXStoreFormat::Sqlite) {
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- connection

int CMXOdbcStore::Open(const std::string& path)
{
    // The file open until now is closed first and stays closed when the new one cannot be opened.
    // On 0 the reason is in m_strLastError.
    Close();
    m_strLastError.clear();
    const MXStoreFormat format = DetectFormat(path);
    // Tested before any driver is asked, because a SQLite driver may create a missing file and so
    // turn a mistyped path into a new, empty database.
    if (format != MXStoreFormat::Sqlite && format != MXStoreFormat::Jet) {
        m_strLastError = format == MXStoreFormat::Missing ? "no such file" : "not a database file";
        return 0;
    }
    if (!IsConnectionPath(path)) {
        m_strLastError = MSG_PATH_CHARACTER;
        return 0;
    }
    std::string name;
    std::string library;
    std::string attributes;
    if (format == MXStoreFormat::Sqlite) {
        name = "SQLite3";
        library = "libsqlite3odbc.so";
        attributes = "Database=" + path + ";";
    } else {
        name = "MDBTools";
        library = "libmdbodbc.so";
        attributes = "DBQ=" + path + ";";
        const std::string key = MXProfile::GetProfileString("Database", "AccessKey", "dbyqf");
        // A key with a semicolon or a brace would change how the connection text is read, so it is
        // left out and the connection is tried without it.
        if (!key.empty() && key.find_first_of(";{}") == std::string::npos)
            attributes += "KSB=" + key + ";";
    }
    // The driver's registered name is tried first. The library file itself comes second, for a
    // machine where the driver is installed but not registered.
    bool connected = m_impl->Connect("DRIVER={" + name + "};" + attributes);
    if (!connected) {
        const std::string libraryPath = DriverLibrary(library.c_str());
        if (!libraryPath.empty())
            connected = m_impl->Connect("DRIVER=" + libraryPath + ";" + attributes);
    }
    if (!connected) {
        m_strLastError = m_impl->m_strError;
        return 0;
    }
    m_format = format;
    return 1;
}

// May be called with nothing open and returns 1 in that case too. Resetting the format keeps a
// closed store from being taken for the kind of file it last held.
int CMXOdbcStore::Close()
{
    m_impl->Disconnect();
    m_format = MXStoreFormat::Missing;
    return 1;
}

bool CMXOdbcStore::IsOpen() const
{
    return m_impl->m_bConnected;
}

// ---------------------------------------------------------------- catalogue

namespace {

// Checks the names, refuses writes to a read-only store.
struct Guard
{
    // Checks names only; a caller that writes tests IsReadOnly itself. The list holds addresses,
    // so no string is copied.
    static bool Names(std::initializer_list<const std::string*> names)
    {
        for (const std::string* name : names)
            if (!CMXOdbcStore::IsValidName(*name))
                return false;
        return true;
    }
};

} // namespace

// Does not return null: a closed store and a failed listing both give an empty or shortened list,
// so an empty result does not prove that the database has no tables.
std::unique_ptr<CMXOdbcStore::Strings> CMXOdbcStore::GetTableNames()
{
    auto names = std::make_unique<Strings>();
    if (!IsOpen())
        return names;
    Statement st(*m_impl);
    if (!st.Tables())
        return names;
    while (st.Fetch() == 1) {
        // The third column of the table listing is the table's name, as ODBC lays that result
        // down.
        const Cell cell = st.Get(3, SQL_VARCHAR);
        // SQLite keeps names that start with sqlite_ for its own tables; they are not attribute
        // tables.
        if (!cell.m_bNull && cell.m_text.rfind("sqlite_", 0) != 0)
            names->push_back(cell.m_text);
    }
    return names;
}

// Compares without regard to case, as SQLite does for table names, so asking for ROAD finds Road.
// Every call lists the tables again.
int CMXOdbcStore::TableExists(const std::string& table)
{
    const std::unique_ptr<Strings> names = GetTableNames();
    for (const std::string& name : *names)
        if (MXSameTextIgnoringCase(name, table))
            return 1;
    return 0;
}

namespace {

// Only builds the text, so a bad name or type is refused before the database is touched. Table T
// with the fields ID of type long and NAME of type string gives CREATE TABLE "T"("ID"
// integer,"NAME" varchar(255)).
bool BuildCreate(const std::string& table, const CMXOdbcStore::Strings& names, const CMXOdbcStore::Strings& types,
                 std::string& sql, std::string& error)
{
    if (!CMXOdbcStore::IsValidName(table)) {
        error = "invalid table name";
        return false;
    }
    if (names.empty() || names.size() != types.size()) {
        error = "no fields";
        return false;
    }
    sql = "CREATE TABLE " + CMXOdbcStore::QuoteName(table) + "(";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string declared = DeclaredType(types[i]);
        if (!CMXOdbcStore::IsValidName(names[i]) || declared.empty()) {
            error = "invalid field: " + names[i];
            return false;
        }
        if (i)
            sql += ",";
        sql += CMXOdbcStore::QuoteName(names[i]) + " " + declared;
    }
    sql += ")";
    return true;
}

// Rows are read, changed and removed by ID one at a time (attribute reads, whole-map UFID
// runs): without an index every lookup reads the whole table. The index's name cannot be
// a table name the program makes. A failure costs speed only.
void IndexIdField(CMXOdbcStore::Impl& impl, const std::string& table, const CMXOdbcStore::Strings& names)
{
    // Takes the first field named ID in any mix of case, and only that one. A table without such a
    // field gets no index.
    for (const std::string& name : names) {
        if (name.size() != 2 || std::toupper(static_cast<unsigned char>(name[0])) != 'I' ||
            std::toupper(static_cast<unsigned char>(name[1])) != 'D')
            continue;
        Statement st(impl);
        // Index names are shared by the whole database, so the table's name is part of this one.
        // IF NOT EXISTS lets the call be repeated.
        st.Execute("CREATE INDEX IF NOT EXISTS " + CMXOdbcStore::QuoteName("kartovia id of " + table) + " ON " +
                   CMXOdbcStore::QuoteName(table) + "(" + CMXOdbcStore::QuoteName(name) + ")");
        return;
    }
}

// Builds and runs the CREATE TABLE; false with the reason in error.
bool CreateFromFields(CMXOdbcStore::Impl& impl, const std::string& table, const CMXOdbcStore::Strings& names,
                      const CMXOdbcStore::Strings& types, std::string& error)
{
    std::string sql;
    if (!BuildCreate(table, names, types, sql, error))
        return false;
    Statement st(impl);
    if (!st.Execute(sql)) {
        error = impl.m_strError;
        return false;
    }
    IndexIdField(impl, table, names);
    return true;
}

// Creates the table, or tells the operator why not (after the given prefix).
int CreateOrReport(CMXOdbcStore::Impl& impl, bool readOnly, const std::string& table,
                   const CMXOdbcStore::Strings& names, const CMXOdbcStore::Strings& types, const char* prefix)
{
    std::string error;
    if (readOnly)
        error = MSG_READ_ONLY;
    else if (CreateFromFields(impl, table, names, types, error))
        return 1;
    MXMessageBox(prefix + error);
    return 0;
}

// The field names and types of a schema table, in its order.
void SchemaFields(const CMXSchemaTable& table, CMXOdbcStore::Strings& names, CMXOdbcStore::Strings& types)
{
    for (std::int16_t i = 0; i < table.GetFieldCount(); ++i) {
        names.push_back(table.GetFieldName(i));
        types.push_back(table.GetFieldType(i));
    }
}

} // namespace

int CMXOdbcStore::CreateTable(const std::string& table, const Strings& names, const Strings& types)
{
    return CreateOrReport(*m_impl, IsReadOnly(), table, names, types, MSG_DB_ERROR);
}

int CMXOdbcStore::CreateTableFromSchema(const CMXSchemaTable& table)
{
    std::string name = table.GetName();
    // A schema table A-1 is created as A_1, so later calls have to use the changed name.
    std::replace(name.begin(), name.end(), '-', '_');
    Strings names;
    Strings types;
    SchemaFields(table, names, types);
    return CreateOrReport(*m_impl, IsReadOnly(), name, names, types, MSG_DB_ERROR_SCHEMA);
}

// Creates the tables that are missing and retypes the fields whose type differs. Columns the
// schema does not name are left alone, while a schema field that an existing table lacks is an
// error. The first error is shown and ends the run with 0. No transaction spans the run, so the
// tables done before the error keep their changes.
int CMXOdbcStore::ApplySchema(const CMXSchema& schema)
{
    for (std::int32_t t = 0; t < schema.GetTableCount(); ++t) {
        const CMXSchemaTable* table = schema.GetTable(t);
        if (!table)
            continue;
        const std::string& name = table->GetName();
        std::string error;
        if (IsReadOnly())
            error = MSG_READ_ONLY;
        else if (TableExists(name)) {
            for (std::int16_t f = 0; f < table->GetFieldCount() && error.empty(); ++f) {
                const std::string field = table->GetFieldName(f);
                const std::string type = table->GetFieldType(f);
                // Empty text stands for a column that is not there. A field whose type text
                // already matches is left alone, which spares the table a full rebuild.
                const std::string current = GetFieldType(name, field);
                if (current.empty())
                    error = "no such column: " + field;
                else if (current != type && !RetypeField(name, field, type))
                    error = m_strLastError;
            }
        } else {
            Strings names;
            Strings types;
            SchemaFields(*table, names, types);
            CreateFromFields(*m_impl, name, names, types, error);
        }
        if (!error.empty()) {
            MXMessageBox(MSG_DB_ERROR + error);
            return 0;
        }
    }
    return 1;
}

int CMXOdbcStore::DropTable(const std::string& table)
{
    if (IsReadOnly() || !IsValidName(table))
        return 0;
    Statement st(*m_impl);
    // SQLite refuses to drop a table that is not there, so that case returns 0 too. The table's
    // indexes go with it.
    return st.Execute("DROP TABLE " + QuoteName(table)) ? 1 : 0;
}

// ---------------------------------------------------------------- fields

namespace {

// The table's columns, from an empty query.
bool DescribeTable(CMXOdbcStore::Impl& impl, const std::string& table, std::vector<Column>& columns)
{
    if (!CMXOdbcStore::IsValidName(table))
        return false;
    Statement st(impl);
    // The condition is false for every row, so only the column descriptions come back. They are in
    // the table's own order, on which the inserts rely when they put the id first.
    if (!st.Execute("SELECT * FROM " + CMXOdbcStore::QuoteName(table) + " WHERE 1=0"))
        return false;
    columns = st.Columns();
    return !columns.empty();
}

} // namespace

std::int16_t CMXOdbcStore::GetFieldCount(const std::string& table)
{
    std::vector<Column> columns;
    // -1 marks a table that cannot be described, a closed store included.
    if (!DescribeTable(*m_impl, table, columns))
        return -1;
    return static_cast<std::int16_t>(columns.size());
}

std::unique_ptr<CMXOdbcStore::Strings> CMXOdbcStore::GetFieldNames(const std::string& table)
{
    std::vector<Column> columns;
    // Null, and not an empty list, marks a table that cannot be described, so callers have to test
    // the pointer.
    if (!DescribeTable(*m_impl, table, columns))
        return nullptr;
    auto names = std::make_unique<Strings>();
    for (const Column& c : columns)
        names->push_back(c.m_strName);
    return names;
}

std::string CMXOdbcStore::GetFieldType(const std::string& table, const std::string& field)
{
    std::vector<Column> columns;
    if (!DescribeTable(*m_impl, table, columns))
        return std::string();
    // The field name has to match in case as well. Empty text means no such table, no such column,
    // or a type that TypeText does not know.
    for (const Column& c : columns)
        if (c.m_strName == field)
            return TypeText(c.m_nType);
    return std::string();
}

std::string CMXOdbcStore::GetFieldTypeAt(const std::string& table, std::int16_t nIndex)
{
    std::vector<Column> columns;
    if (!DescribeTable(*m_impl, table, columns) || nIndex < 0 || static_cast<std::size_t>(nIndex) >= columns.size())
        return std::string();
    return TypeText(columns[static_cast<std::size_t>(nIndex)].m_nType);
}

// Gives the column size that the driver reports, or -1 when the table or the field is not found.
int CMXOdbcStore::GetFieldSize(const std::string& table, const std::string& field)
{
    std::vector<Column> columns;
    if (!DescribeTable(*m_impl, table, columns))
        return -1;
    for (const Column& c : columns)
        if (c.m_strName == field)
            return static_cast<int>(c.m_nSize);
    return -1;
}

int CMXOdbcStore::AddField(const std::string& table, const std::string& field, const std::string& type)
{
    // A type text that is not known gives an empty declaration, and the call is refused before any
    // SQL runs. Rows already in the table hold null in the new column.
    const std::string declared = DeclaredType(type);
    if (IsReadOnly() || !Guard::Names({&table, &field}) || declared.empty())
        return 0;
    Statement st(*m_impl);
    return st.Execute("ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + QuoteName(field) + " " + declared) ? 1 : 0;
}

int CMXOdbcStore::DeleteField(const std::string& table, const std::string& field)
{
    if (IsReadOnly() || !Guard::Names({&table, &field}))
        return 0;
    Statement st(*m_impl);
    // SQLite refuses to drop a column that an index uses, so an indexed ID field stays and the
    // call returns 0.
    return st.Execute("ALTER TABLE " + QuoteName(table) + " DROP COLUMN " + QuoteName(field)) ? 1 : 0;
}

int CMXOdbcStore::RenameField(const std::string& table, const std::string& oldName, const std::string& newName)
{
    if (IsReadOnly() || !Guard::Names({&table, &oldName, &newName}))
        return 0;
    Statement st(*m_impl);
    // An index on the column follows the new name, so it need not be built again.
    return st.Execute("ALTER TABLE " + QuoteName(table) + " RENAME COLUMN " + QuoteName(oldName) + " TO " +
                      QuoteName(newName))
               ? 1
               : 0;
}

// Runs its own transaction and ends it by commit or rollback. It must therefore not be called
// inside a transaction of the caller's, which would be ended along with it.
int CMXOdbcStore::RetypeField(const std::string& table, const std::string& field, const std::string& type)
{
    m_strLastError.clear();
    const std::string declared = DeclaredType(type);
    if (IsReadOnly() || !Guard::Names({&table, &field}) || declared.empty()) {
        m_strLastError = "invalid field or type";
        return 0;
    }
    // SQLite cannot change a column's type in place: the table is rebuilt with the
    // new declaration and every row copied, all in one transaction. The other columns
    // keep their kind of type, declared by the store's own mapping.
    std::vector<Column> described;
    if (!DescribeTable(*m_impl, table, described)) {
        // An invalid name is refused without an ODBC error, so the text about the missing table
        // stands in when there is none.
        m_strLastError = m_impl->m_strError.empty() ? "no such table: " + table : m_impl->m_strError;
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> columns;
    for (const Column& column : described)
        columns.emplace_back(column.m_strName, DeclaredTypeOfColumn(column.m_nType));
    bool found = false;
    for (auto& column : columns)
        if (column.first == field) {
            column.second = declared;
            found = true;
        }
    // Checked before the transaction begins, so a wrong field name costs no rebuild.
    if (!found) {
        m_strLastError = "no such column: " + field;
        return 0;
    }
    // The name is in use only inside the transaction: the last step renames the table, and a
    // rollback removes it.
    const std::string temp = "kartovia_retype_" + std::to_string(columns.size());
    std::string create = "CREATE TABLE " + QuoteName(temp) + "(";
    for (std::size_t i = 0; i < columns.size(); ++i)
        create += (i ? "," : "") + QuoteName(columns[i].first) + " " + columns[i].second;
    create += ")";
    if (!BeginTrans()) {
        m_strLastError = m_impl->m_strError;
        return 0;
    }
    bool ok = true;
    // The order matters: the rows are copied before the old table is dropped, and its name is free
    // for the new one only after that. SELECT * fits because both tables have the same columns in
    // the same order. SQLite converts a value only where it can: the text 12 becomes the number 12
    // in an integer column, while abc stays text.
    for (const std::string& sql :
         {create, "INSERT INTO " + QuoteName(temp) + " SELECT * FROM " + QuoteName(table),
          "DROP TABLE " + QuoteName(table), "ALTER TABLE " + QuoteName(temp) + " RENAME TO " + QuoteName(table)}) {
        // Each statement is freed before the next one is made, as one still open could keep the
        // old table from being dropped.
        Statement st(*m_impl);
        if (!st.Execute(sql)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        m_strLastError = m_impl->m_strError;
        Rollback();
        return 0;
    }
    // The old table's index went with it.
    Strings names;
    for (const auto& column : columns)
        names.push_back(column.first);
    // Still inside the transaction, so the rebuilt table and its index appear together.
    IndexIdField(*m_impl, table, names);
    return CommitTrans();
}

int CMXOdbcStore::GetRecordCount(const std::string& table)
{
    if (!IsValidName(table))
        return -1;
    Statement st(*m_impl);
    // -1 stands for a failure, so 0 can be trusted to mean an empty table.
    if (!st.Execute("SELECT COUNT(*) FROM " + QuoteName(table)) || st.Fetch() != 1)
        return -1;
    return static_cast<int>(st.Get(1, SQL_INTEGER).m_integer);
}

namespace {

// SMALLINT and TINYINT values are marked Short and the other integers Long, but both kinds carry
// their number in m_nInteger. A null gives a RowValue as it is built by default.
CMXOdbcStore::RowValue RowValueOf(const Cell& cell, SQLSMALLINT type)
{
    CMXOdbcStore::RowValue value;
    if (cell.m_bNull)
        return value;
    switch (cell.m_kind) {
    case Param::Integer:
        value.m_kind =
            type == SQL_SMALLINT || type == SQL_TINYINT ? CMXOdbcStore::RowValue::Short : CMXOdbcStore::RowValue::Long;
        value.m_nInteger = cell.m_integer;
        break;
    case Param::Real:
        value.m_kind = CMXOdbcStore::RowValue::Double;
        value.m_dReal = cell.m_real;
        break;
    case Param::Text:
        value.m_kind = CMXOdbcStore::RowValue::Text;
        value.m_strText = cell.m_text;
        break;
    default:
        value.m_kind = CMXOdbcStore::RowValue::Other;
        break;
    }
    return value;
}

} // namespace

namespace {

// Short and Long are bound alike, as 64-bit integers. Any kind without a case here is bound as
// null.
Param ParamOf(const CMXOdbcStore::RowValue& value)
{
    switch (value.m_kind) {
    case CMXOdbcStore::RowValue::Long:
    case CMXOdbcStore::RowValue::Short:
        return Param::MakeInteger(value.m_nInteger);
    case CMXOdbcStore::RowValue::Double:
        return Param::MakeReal(value.m_dReal);
    case CMXOdbcStore::RowValue::Text:
        return Param::MakeText(value.m_strText);
    default:
        return Param();
    }
}

// Gives every result row of the executed statement to `row`; false when a fetch fails.
bool FetchRows(Statement& st, const std::function<void(const std::vector<CMXOdbcStore::RowValue>&)>& row)
{
    const std::vector<Column> columns = st.Columns();
    // One vector serves all rows and is overwritten for each, so the receiver has to copy what it
    // wants to keep after its call returns.
    std::vector<CMXOdbcStore::RowValue> values(columns.size());
    for (;;) {
        const int fetched = st.Fetch();
        if (fetched <= 0)
            return fetched == 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const SQLSMALLINT type = columns[c].m_nType;
            values[c] = RowValueOf(st.Get(static_cast<SQLUSMALLINT>(c + 1), type), type);
        }
        row(values);
    }
}

} // namespace

std::string CMXOdbcStore::FormatValue(const RowValue& value, bool bWholeRecord)
{
    // Goes through a Cell so that typed values get the same text as values read directly: 2.5
    // becomes "2.50" for a whole record and "2.5" alone.
    Cell cell;
    cell.m_bNull = false;
    switch (value.m_kind) {
    case RowValue::Long:
    case RowValue::Short:
        cell.m_kind = Param::Integer;
        cell.m_integer = value.m_nInteger;
        break;
    case RowValue::Double:
        cell.m_kind = Param::Real;
        cell.m_real = value.m_dReal;
        break;
    case RowValue::Text:
        cell.m_kind = Param::Text;
        cell.m_text = value.m_strText;
        break;
    default:
        return std::string();
    }
    return Format(cell, bWholeRecord ? Variant::Record : Variant::Single);
}

bool CMXOdbcStore::ReadRows(const std::string& table, const std::function<void(const std::vector<RowValue>&)>& row)
{
    if (!IsValidName(table))
        return false;
    Statement st(*m_impl);
    // No order is asked for, so a receiver must not count on the rows coming sorted by id.
    if (!st.Execute("SELECT * FROM " + QuoteName(table)))
        return false;
    return FetchRows(st, row);
}

bool CMXOdbcStore::SelectRows(const std::string& table, const std::string& field, const RowValue& value, bool bLike,
                              const std::function<void(const std::vector<RowValue>&)>& row)
{
    m_strLastError.clear();
    if (!IsValidName(table) || !IsValidName(field)) {
        m_strLastError = "테이블 또는 필드 이름이 올바르지 않습니다.";
        return false;
    }
    // The value is bound and not written into the SQL, so quotation marks in it do no harm; % and
    // _ work as wildcards only with bLike. A null value finds no row, since neither = nor LIKE is
    // true for null.
    std::vector<Param> params{ParamOf(value)};
    Statement st(*m_impl);
    const std::string sql =
        "SELECT * FROM " + QuoteName(table) + " WHERE " + QuoteName(field) + (bLike ? " LIKE ?" : " = ?");
    // A fetch that fails halfway also ends in false, after the receiver may have been given some
    // rows.
    if (st.Execute(sql, params) && FetchRows(st, row))
        return true;
    m_strLastError = m_impl->m_strError;
    return false;
}

// ---------------------------------------------------------------- SQL and transactions

int CMXOdbcStore::ExecuteSQL(const std::string& statement)
{
    if (IsReadOnly())
        return 0;
    // Runs the text as it stands. Result rows are not given back, so this suits statements that
    // change something.
    Statement st(*m_impl);
    if (st.Execute(statement))
        return 1;
    m_strLastError = m_impl->m_strError;
    return 0;
}

int CMXOdbcStore::ExecuteSQL(const std::string& statement, const std::vector<RowValue>& values)
{
    m_strLastError.clear();
    if (IsReadOnly()) {
        m_strLastError = MSG_READ_ONLY;
        return 0;
    }
    std::vector<Param> params;
    // values[0] goes to the first question mark, values[1] to the second, and so on.
    for (const RowValue& value : values)
        params.push_back(ParamOf(value));
    Statement st(*m_impl);
    if (st.Execute(statement, params))
        return 1;
    m_strLastError = m_impl->m_strError;
    return 0;
}

int CMXOdbcStore::BeginTrans()
{
    if (!IsOpen())
        return 0;
    // ODBC has no call to begin a transaction. With automatic commit off, the next statement opens
    // one that lasts until CommitTrans or Rollback. A second call does not nest another inside it.
    return Ok(SQLSetConnectAttr(m_impl->m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                0))
               ? 1
               : 0;
}

namespace {

// Commits or rolls back, then goes back to committing every statement.
int EndTransaction(CMXOdbcStore::Impl& impl, SQLSMALLINT completion)
{
    const bool ok = Ok(SQLEndTran(SQL_HANDLE_DBC, impl.m_dbc, completion));
    // Done whether or not the call above worked; otherwise later single statements would wait in a
    // transaction that nobody ends. The returned value speaks only of the commit or rollback.
    SQLSetConnectAttr(impl.m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return ok ? 1 : 0;
}

} // namespace

int CMXOdbcStore::CommitTrans()
{
    return IsOpen() ? EndTransaction(*m_impl, SQL_COMMIT) : 0;
}

int CMXOdbcStore::Rollback()
{
    return IsOpen() ? EndTransaction(*m_impl, SQL_ROLLBACK) : 0;
}

// ---------------------------------------------------------------- records

namespace {

// The value of a text for a column of the given type; false when it is no number (no
// date for a date column).
bool ValueFor(SQLSMALLINT type, const std::string& text, bool emptyIsNull, Param& param)
{
    // A text column takes any text unchanged; an empty one stays empty text and does not become
    // null.
    if (IsCharType(type)) {
        param = Param::MakeText(text);
        return true;
    }
    if (IsDateType(type)) {
        // No date is no value, never a zero.
        const std::string date = DateText(text);
        // A blank text is stored as null, but any other text that is no date is refused, so a
        // typing error is not silently lost.
        if (date.empty() && !TrimBlanks(text).empty())
            return false;
        param = date.empty() ? Param() : Param::MakeText(date);
        return true;
    }
    // An empty number becomes null or 0 as the caller asks. A text of blanks is not empty in this
    // sense: the number parsers below refuse it.
    if (text.empty()) {
        param = emptyIsNull ? Param() : Param::MakeInteger(0);
        return true;
    }
    if (IsIntegerType(type)) {
        long long value = 0;
        if (!ParseInteger(text, value))
            return false;
        param = Param::MakeInteger(value);
        return true;
    }
    // Every type not handled above is treated as real, so such a column takes finite numbers only.
    double value = 0.0;
    if (!ParseReal(text, value))
        return false;
    param = Param::MakeReal(value);
    return true;
}

// Maps a type text to a type that ValueFor can sort into its groups. Short and long share one,
// because ValueFor treats all integer types alike. A text not named here ends as double, so its
// value has to be a number.
SQLSMALLINT SqlTypeOf(const std::string& type)
{
    if (MXSameTextIgnoringCase(type, "string"))
        return SQL_VARCHAR;
    if (MXSameTextIgnoringCase(type, "date"))
        return SQL_TYPE_DATE;
    if (MXSameTextIgnoringCase(type, "long") || MXSameTextIgnoringCase(type, "short"))
        return SQL_INTEGER;
    return SQL_DOUBLE;
}

// Inserts one row with a value for every column of the table, in column order
// (the first column holds the id).
int InsertFullRow(CMXOdbcStore::Impl& impl, const std::string& table, const std::vector<Column>& columns,
                  std::vector<Param>& params)
{
    std::string sql = "INSERT INTO " + CMXOdbcStore::QuoteName(table) + "(";
    std::string marks;
    // params must hold one value per column in this same order, which is not checked here. Three
    // columns give VALUES (?,?,?).
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!CMXOdbcStore::IsValidName(columns[c].m_strName))
            return 0;
        sql += (c ? "," : "") + CMXOdbcStore::QuoteName(columns[c].m_strName);
        marks += c ? ",?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    Statement st(impl);
    return st.Execute(sql, params) ? 1 : 0;
}

// Why a value does not go into its column: a plain whole number beyond 64 bits is too
// long for an integer column; anything else is no number (no date for a date column).
void NoteMisfit(const Column& column, const std::string& value, MXValueMisfit& misfit)
{
    // The widest whole number a 64-bit column holds: 19 digits.
    constexpr int kIntegerDigits = 19;
    MXPlainNumber number;
    // The value's size is not measured here: this runs after ValueFor has refused the value, so a
    // whole number meant for an integer column is taken as too long.
    const bool bWholeNumber = MXParsePlainNumber(value, number) && number.fraction.empty();
    // In an integer column 12345678901234567890, with its 20 digits, is TooLong, while 12.5 and
    // abc are NotNumber. The date test comes first, so a date column gives NotDate even for a
    // plain number.
    misfit.kind = IsDateType(column.m_nType)                      ? MXValueMisfit::Kind::NotDate
                  : IsIntegerType(column.m_nType) && bWholeNumber ? MXValueMisfit::Kind::TooLong
                                                                  : MXValueMisfit::Kind::NotNumber;
    misfit.field = column.m_strName;
    misfit.width = misfit.kind == MXValueMisfit::Kind::TooLong ? kIntegerDigits : static_cast<int>(column.m_nSize);
    misfit.value = value;
    // The store keeps its text as UTF-8.
    MXMeasureMisfit(misfit, bWholeNumber ? MXFormatPlainNumber(number, 0) : value, "UTF-8",
                    [](std::string_view text) { return std::string(text); });
}

} // namespace

int CMXOdbcStore::InsertRecord(const std::string& table, int nId, const Strings& values, MXValueMisfit& misfit)
{
    // Cleared first, so what it holds on return belongs to this call. The result 0 with a cleared
    // misfit means some other cause, such as a read-only store or an unknown table.
    misfit = MXValueMisfit();
    std::vector<Column> columns;
    if (IsReadOnly() || !DescribeTable(*m_impl, table, columns))
        return 0;
    // The id goes into the first column whatever its name is, and values[0] is not used. From
    // there on values[c] belongs to column c.
    std::vector<Param> params{Param::MakeInteger(nId)};
    for (std::size_t c = 1; c < columns.size(); ++c) {
        Param p;
        // A list that is too short is filled up with empty values: 0 in a number column, null in a
        // date column, empty text in a text column.
        const std::string value = c < values.size() ? values[c] : std::string();
        if (!ValueFor(columns[c].m_nType, value, false, p)) {
            // The first value that does not fit ends the call. No SQL has run by then, so no part
            // of the row is written.
            NoteMisfit(columns[c], value, misfit);
            return 0;
        }
        params.push_back(p);
    }
    return InsertFullRow(*m_impl, table, columns, params);
}

int CMXOdbcStore::InsertRecord(const std::string& table, int nId, const Strings& values)
{
    MXValueMisfit misfit;
    return InsertRecord(table, nId, values, misfit);
}

int CMXOdbcStore::InsertEmptyRecord(const std::string& table, int nId)
{
    std::vector<Column> columns;
    if (IsReadOnly() || !DescribeTable(*m_impl, table, columns))
        return 0;
    std::vector<Param> params{Param::MakeInteger(nId)};
    // Text columns get one blank, which Format trims, so it reads back as empty text.
    for (std::size_t c = 1; c < columns.size(); ++c)
        params.push_back(IsCharType(columns[c].m_nType)   ? Param::MakeText(" ")
                         : IsDateType(columns[c].m_nType) ? Param() // no date rather than day zero
                                                          : Param::MakeInteger(0));
    return InsertFullRow(*m_impl, table, columns, params);
}

int CMXOdbcStore::InsertRecordByFields(const std::string& table, const Strings& names, const Strings& types,
                                       const Strings& values)
{
    // types and values may be longer than names; what goes beyond is ignored. Every check feeds
    // the same flag, so each kind of failure ends in the one message at the end.
    bool ok = !IsReadOnly() && IsValidName(table) && !names.empty() && types.size() >= names.size() &&
              values.size() >= names.size();
    std::string sql;
    std::vector<Param> params;
    if (ok) {
        sql = "INSERT INTO " + QuoteName(table) + "(";
        std::string marks;
        for (std::size_t i = 0; i < names.size() && ok; ++i) {
            Param p;
            // The type comes from the caller's list and not from the table. An empty number or
            // date becomes null here, whereas InsertRecord stores 0 for an empty number.
            ok = IsValidName(names[i]) && ValueFor(SqlTypeOf(types[i]), values[i], true, p);
            sql += (i ? "," : "") + QuoteName(names[i]);
            marks += i ? ",?" : "?";
            params.push_back(p);
        }
        sql += ") VALUES (" + marks + ")";
    }
    // The loop above may have stopped halfway. Its unfinished SQL is not run, because ok is false
    // then.
    if (ok) {
        Statement st(*m_impl);
        ok = st.Execute(sql, params);
    }
    if (!ok) {
        MXMessageBox(MSG_INVALID_RECORD);
        return 0;
    }
    return 1;
}

int CMXOdbcStore::UpdateRecordByFields(const std::string& table, const Strings& names, const Strings& types,
                                       const Strings& values)
{
    // The first name is the key of the WHERE clause and is not set itself, so at least two names
    // are needed: the key and one field to change.
    if (IsReadOnly() || !IsValidName(table) || names.size() < 2 || types.size() < names.size() ||
        values.size() < names.size() || !IsValidName(names[0]))
        return 0;
    std::string sql = "UPDATE " + QuoteName(table) + " SET ";
    std::vector<Param> params;
    // The names ID, A and B give SET "A" = ?,"B" = ? WHERE "ID" = ? for the whole loop and the
    // line after it.
    for (std::size_t i = 1; i < names.size(); ++i) {
        Param p;
        if (!IsValidName(names[i]) || !ValueFor(SqlTypeOf(types[i]), values[i], true, p))
            return 0;
        sql += (i > 1 ? "," : "") + QuoteName(names[i]) + " = ?";
        params.push_back(p);
    }
    sql += " WHERE " + QuoteName(names[0]) + " = ?";
    Param key;
    if (!ValueFor(SqlTypeOf(types[0]), values[0], true, key))
        return 0;
    // The key is the first entry of the lists but is bound last, since its marker stands last in
    // the SQL.
    params.push_back(key);
    Statement st(*m_impl);
    // 1 means that the statement ran; it is also returned when no record has the key.
    return st.Execute(sql, params) ? 1 : 0;
}

int CMXOdbcStore::UpdateValue(const std::string& table, const std::string& field, const std::string& value, int nId)
{
    // The type is read from the table itself, so an unknown table or field ends here. An empty
    // value becomes 0 in a number column and null in a date column.
    const std::string type = GetFieldType(table, field);
    if (type.empty() || IsReadOnly())
        return 0;
    Param p;
    if (!ValueFor(SqlTypeOf(type), value, false, p))
        return 0;
    // In the order of the markers: the new value first, then the id.
    std::vector<Param> params{p, Param::MakeInteger(nId)};
    Statement st(*m_impl);
    return st.Execute("UPDATE " + QuoteName(table) + " SET " + QuoteName(field) + " = ? WHERE ID = ?", params) ? 1 : 0;
}

int CMXOdbcStore::CopyRecord(const std::string& table, int nNewId, int nSourceId)
{
    std::vector<Column> columns;
    if (IsReadOnly() || !DescribeTable(*m_impl, table, columns))
        return 0;
    {
        Statement st(*m_impl);
        std::vector<Param> params{Param::MakeInteger(nSourceId)};
        // An INSERT fed by a SELECT that finds nothing succeeds without adding a row. Counting
        // first makes a missing source return 0 instead of reporting a copy that was not made.
        if (!st.Execute("SELECT COUNT(*) FROM " + QuoteName(table) + " WHERE ID = ?", params) || st.Fetch() != 1 ||
            st.Get(1, SQL_INTEGER).m_integer == 0)
            return 0;
    }
    // The values are copied inside the database, so nothing is rounded on the way.
    std::string names;
    // The marker takes the place of the first column and receives the new id. The columns ID, A
    // and B give SELECT ?,"A","B".
    std::string selected = "?";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!IsValidName(columns[c].m_strName))
            return 0;
        names += (c ? "," : "") + QuoteName(columns[c].m_strName);
        if (c)
            selected += "," + QuoteName(columns[c].m_strName);
    }
    std::vector<Param> params{Param::MakeInteger(nNewId), Param::MakeInteger(nSourceId)};
    Statement st(*m_impl);
    // LIMIT 1 keeps the copy to a single row even when several rows carry the source id.
    return st.Execute("INSERT INTO " + QuoteName(table) + "(" + names + ") SELECT " + selected + " FROM " +
                          QuoteName(table) + " WHERE ID = ? LIMIT 1",
                      params)
               ? 1
               : 0;
}

int CMXOdbcStore::DeleteRecord(const std::string& table, int nId)
{
    if (IsReadOnly() || !TableExists(table) || !IsValidName(table))
        return 0;
    std::vector<Param> params{Param::MakeInteger(nId)};
    Statement st(*m_impl);
    // Removes every row with the id, and returns 1 even when there was none.
    return st.Execute("DELETE FROM " + QuoteName(table) + " WHERE ID = ?", params) ? 1 : 0;
}

namespace {

// Opens the record of the id; 1 when it came back, 0 when not, -1 on error.
int SelectRecord(CMXOdbcStore::Impl& impl, Statement& st, const std::string& table, const Param& id,
                 std::vector<Column>& columns)
{
    // The id comes as a Param because GetValuesByFieldNames may look for a text id. Only the first
    // matching row is fetched. After 1 the statement stands on that row and Get can read it; after
    // 0 the columns are filled in all the same, which ReadRecord relies on.
    if (!CMXOdbcStore::IsValidName(table))
        return -1;
    std::vector<Param> params{id};
    if (!st.Execute("SELECT * FROM " + CMXOdbcStore::QuoteName(table) + " WHERE ID = ?", params))
        return -1;
    (void)impl;
    columns = st.Columns();
    return st.Fetch();
}

} // namespace

std::unique_ptr<CMXOdbcStore::Strings> CMXOdbcStore::GetRecordValues(const std::string& table, int nId,
                                                                     std::int16_t nCount)
{
    Statement st(*m_impl);
    std::vector<Column> columns;
    // Null stands both for a missing record and for an error.
    if (SelectRecord(*m_impl, st, table, Param::MakeInteger(nId), columns) != 1)
        return nullptr;
    auto values = std::make_unique<Strings>();
    // nCount is cut to the number of columns, and 0 or less gives an empty list. Reals come with
    // two decimals, so this text is not exact enough to copy a record with.
    for (std::int16_t c = 0; c < nCount && static_cast<std::size_t>(c) < columns.size(); ++c)
        values->push_back(Format(st.Get(static_cast<SQLUSMALLINT>(c + 1), columns[static_cast<std::size_t>(c)].m_nType),
                                 Variant::Record));
    return values;
}

int CMXOdbcStore::ReadRecord(const std::string& table, int nId, std::vector<RecordColumn>& columns,
                             std::vector<RowValue>& values)
{
    columns.clear();
    values.clear();
    Statement st(*m_impl);
    std::vector<Column> described;
    const int rc = SelectRecord(*m_impl, st, table, Param::MakeInteger(nId), described);
    if (rc < 0)
        return -1;
    // Filled in even when no record has the id, so a caller that gets 0 still learns the table's
    // layout. After -1 both lists are empty.
    for (const Column& column : described)
        columns.push_back({column.m_strName, column.m_nType});
    if (rc == 0)
        return 0;
    // values[c] belongs to columns[c]. The values stay typed and unrounded, unlike those of
    // GetRecordValues.
    for (std::size_t c = 0; c < described.size(); ++c)
        values.push_back(
            RowValueOf(st.Get(static_cast<SQLUSMALLINT>(c + 1), described[c].m_nType), described[c].m_nType));
    return 1;
}

std::string CMXOdbcStore::GetValueByIndex(std::int16_t& nFound, const std::string& table, int nId, std::int16_t nIndex)
{
    Statement st(*m_impl);
    std::vector<Column> columns;
    const int rc = SelectRecord(*m_impl, st, table, Param::MakeInteger(nId), columns);
    // An error leaves nFound as it was, so the caller has to set it to 0 before the call to read
    // an error as not found.
    if (rc < 0)
        return std::string();
    if (rc == 0) {
        nFound = 0;
        return std::string();
    }
    // Says that the record is there, not the field: an index outside the table gives 1 with empty
    // text.
    nFound = 1;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= columns.size())
        return std::string();
    return Format(st.Get(static_cast<SQLUSMALLINT>(nIndex + 1), columns[static_cast<std::size_t>(nIndex)].m_nType),
                  Variant::Single);
}

std::string CMXOdbcStore::GetValueByName(std::int16_t& nFound, const std::string& table, int nId,
                                         const std::string& field)
{
    // Stays 0 unless both the record and the field are found, which is stricter than
    // GetValueByIndex. An error therefore reads as not found.
    nFound = 0;
    Statement st(*m_impl);
    std::vector<Column> columns;
    if (SelectRecord(*m_impl, st, table, Param::MakeInteger(nId), columns) != 1)
        return std::string();
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].m_strName == field) {
            nFound = 1;
            return Format(st.Get(static_cast<SQLUSMALLINT>(c + 1), columns[c].m_nType), Variant::Single);
        }
    return std::string();
}

std::unique_ptr<CMXOdbcStore::Strings> CMXOdbcStore::GetValuesByFieldNames(const std::string& table,
                                                                           const std::string& id, const Strings& names)
{
    long long numeric = 0;
    // An id made of digits only is looked up as a number, so "0012" finds 12. Any other text, a
    // negative number, or one beyond 64 bits is looked up as text.
    const bool digits = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    const Param key = digits && ParseInteger(id, numeric) ? Param::MakeInteger(numeric) : Param::MakeText(id);
    Statement st(*m_impl);
    std::vector<Column> columns;
    if (SelectRecord(*m_impl, st, table, key, columns) != 1)
        return nullptr;
    // Column names padded with blanks can match this way. The names asked for are not trimmed, so
    // they have to come without padding.
    for (Column& c : columns)
        c.m_strName = TrimBlanks(c.m_strName);
    // Values are fetched in column order, as drivers may allow only that.
    std::vector<Cell> cells;
    for (std::size_t c = 0; c < columns.size(); ++c)
        cells.push_back(st.Get(static_cast<SQLUSMALLINT>(c + 1), columns[c].m_nType));
    auto values = std::make_unique<Strings>();
    // Entry 0 stays empty and names[0] is not looked up, so values[k] still belongs to names[k]. A
    // name that no column has also gives empty text in its place.
    values->push_back(std::string());
    for (std::size_t k = 1; k < names.size(); ++k) {
        std::string text;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].m_strName != names[k])
                continue;
            text = Format(cells[c], Variant::Record);
            if (cells[c].m_kind == Param::Text) {
                const std::size_t dot = text.find('.');
                // A text value loses everything from its first point on: "12.50" becomes "12". A
                // point in first place is kept, so ".5" stays as it is.
                if (dot != std::string::npos && dot > 0)
                    text.erase(dot);
            }
            break;
        }
        text = TrimBlanks(text, false);
        // Reals were printed with two decimals, so 3 arrives as "3.00" and leaves as "3", while
        // "2.50" stays.
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, ".00") == 0)
            text.erase(text.size() - 3);
        values->push_back(text);
    }
    return values;
}

// ---------------------------------------------------------------- copy into SQLite

bool CMXOdbcStore::CopyInto(const std::string& sqlitePath)
{
    // The target file must not exist yet, because CreateEmptyStore refuses to replace one. Only
    // the target is written to, so a read-only Access file can be the source.
    if (!IsOpen() || !CreateEmptyStore(sqlitePath))
        return false;
    CMXOdbcStore target;
    if (!target.Open(sqlitePath))
        return false;
    // One transaction holds the whole copy. SQLite would otherwise commit after every row, which
    // is slow, and a failure could leave some tables committed.
    bool ok = target.BeginTrans() != 0;
    const std::unique_ptr<Strings> tables = GetTableNames();
    for (std::size_t t = 0; ok && t < tables->size(); ++t) {
        const std::string& table = (*tables)[t];
        std::vector<Column> columns;
        // A table that cannot be described fails the whole copy, so none is left out without
        // notice.
        if (!IsValidName(table) || !DescribeTable(*m_impl, table, columns)) {
            ok = false;
            break;
        }
        std::string create = "CREATE TABLE " + QuoteName(table) + "(";
        std::string names;
        std::string marks;
        // One walk builds all three lists, so the name, the marker and the value bound later for a
        // column have the same position. The types are reduced to the store's own declarations.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& col = columns[c];
            create += (c ? "," : "") + QuoteName(col.m_strName) + " " + DeclaredTypeOfColumn(col.m_nType);
            names += (c ? "," : "") + QuoteName(col.m_strName);
            marks += c ? ",?" : "?";
        }
        create += ")";
        {
            // The block frees this statement before the first row is inserted.
            Statement st(*target.m_impl);
            ok = st.Execute(create);
        }
        // Reads on the source connection while the inserts run on the target's, so the open result
        // set is not disturbed by the writing.
        Statement rows(*m_impl);
        ok = ok && rows.Execute("SELECT * FROM " + QuoteName(table));
        while (ok) {
            const int rc = rows.Fetch();
            if (rc == 0)
                break;
            if (rc < 0) {
                ok = false;
                break;
            }
            std::vector<Param> params;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const Cell cell = rows.Get(static_cast<SQLUSMALLINT>(c + 1), columns[c].m_nType);
                // A value of a type that Get does not read goes in as null. The others are bound
                // typed and do not pass through text formatting, so reals keep their full
                // precision.
                params.push_back(cell.m_kind == Param::Null ? Param() : ParamOf(cell));
            }
            Statement insert(*target.m_impl);
            ok = insert.Execute("INSERT INTO " + QuoteName(table) + "(" + names + ") VALUES (" + marks + ")", params);
        }
    }
    // The commit counts as part of the copy: if it fails, the target is rolled back and removed
    // like after any other failure.
    ok = ok && target.CommitTrans();
    if (!ok)
        target.Rollback();
    // Closed before the file is removed, so the driver no longer holds it open.
    target.Close();
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(sqlitePath, ec);
    }
    return ok;
}
