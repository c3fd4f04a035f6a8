#pragma once
// The one connection of the process to the framework database and the values every
// CMXSpatialDB shares. Internal to the framework client: commands use CMXSpatialDB.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// A statement's result; empty when the server refused the statement.
class CMXPgResult
{
public:
    CMXPgResult() = default;
    explicit CMXPgResult(pg_result* result);

    explicit operator bool() const { return m_result != nullptr; }
    int RowCount() const;
    // Rows changed by an insert, update or delete.
    long AffectedRows() const;
    bool IsNull(int nRow, const char* column) const;
    // The text of the named column; empty for null or a missing column.
    std::string Text(int nRow, const char* column) const;
    // The named column as an integer; nullopt for null, a missing column or a value
    // outside int.
    std::optional<long long> Integer(int nRow, const char* column) const;
    // Columns by position, for rows whose layout only the catalogue knows.
    int FieldCount() const;
    // The server's type oid of the column.
    unsigned int FieldType(int nField) const;
    std::string FieldName(int nField) const;
    bool IsNullAt(int nRow, int nField) const;
    std::string TextAt(int nRow, int nField) const;

private:
    struct Clear
    {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> m_result;
};

// A class (table) of the database, as its catalogue names it.
struct MXFrameworkClass
{
    unsigned int oid = 0;
    // The name quoted as an identifier, ready for a statement.
    std::string quoted;
};

class CMXFrameworkSession
{
public:
    static CMXFrameworkSession& Instance();

    bool IsConnected() const { return m_pConn != nullptr; }
    // Opens a connection with the kept login; on success it replaces the current one
    // and a transaction is open. On failure the current connection stays; the server's
    // text is in LastError.
    bool Connect(const std::string& database);
    void Disconnect();

    // Runs one statement with its values bound, inside a savepoint: a refused statement
    // is undone alone and the open transaction goes on. The refusal is recorded in
    // LastError and the error log.
    CMXPgResult Run(const std::string& statement, const std::vector<std::string>& params = {});
    // Runs one SELECT in a read-only step of the open transaction: whatever it calls, it
    // cannot change data, and the transaction stays writable afterwards. Anything but a
    // SELECT is refused unrun.
    CMXPgResult RunReadOnly(const std::string& statement, const std::vector<std::string>& params = {});
    // Runs a statement outside any savepoint (transaction control).
    bool RunControl(const char* statement);
    // Begins a savepoint for work of several steps (large objects); End releases it or
    // rolls back to it.
    bool BeginStep();
    void EndStep(bool bKeep);

    // The class of that name in the catalogue (tables visible on the search path).
    std::optional<MXFrameworkClass> FindClass(const std::string& name);

    // Records a failure: kept for LastError and appended to the error log.
    void RecordError(const std::string& what, const std::string& message);

    pg_conn* Connection() const { return m_pConn; }

    std::string m_user;
    std::string m_password;
    bool m_bHPolygonStore = false;
    int m_nCurrentUGID = 0;
    std::string m_connectedDatabase;
    std::string m_lastError;
    // Column names of classes by oid, as the catalogue spells them (kept per connection).
    std::map<unsigned int, std::vector<std::string>> m_columns;

private:
    CMXFrameworkSession() = default;
    ~CMXFrameworkSession();

    pg_conn* m_pConn = nullptr;
    std::map<std::string, MXFrameworkClass> m_classes;
};

// The per-user folder of the framework client's logs ($XDG_STATE_HOME/Kartovia, by
// default ~/.local/state/Kartovia), made when missing.
std::string MXFrameworkLogFolder();
// Appends the line and CR LF to the named log of that folder.
void MXAppendFrameworkLog(const std::string& fileName, const std::string& line);
// Overwrites the text's bytes before it is released (the password).
void MXWipeText(std::string& text);
