#pragma once
// Storage kind 0: an attribute database reached through ODBC. A store the program
// makes is a SQLite database (SQLite ODBC driver); an Access (Jet/ACE) file is read
// through the MDB Tools driver and is never written. Connections name the driver and
// the file in the connection text and add nothing to the ODBC configuration.
//
// Values are always bound as statement parameters; table and field names are checked
// and quoted as identifiers, so no file or user text becomes SQL text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MXValueMisfit;

class CMXSchema;
class CMXSchemaTable;

enum class MXStoreFormat
{
    Missing,
    Sqlite,
    Jet,
    Unknown
};

class CMXOdbcStore
{
public:
    using Strings = std::vector<std::string>;

    CMXOdbcStore();
    ~CMXOdbcStore();
    CMXOdbcStore(const CMXOdbcStore&) = delete;
    CMXOdbcStore& operator=(const CMXOdbcStore&) = delete;

    // What a file holds, told by its first bytes.
    static MXStoreFormat DetectFormat(const std::string& path);
    // A name usable as a quoted identifier: not empty, at most 128 bytes, no control
    // characters.
    static bool IsValidName(const std::string& name);
    // The identifier in double quotes, inner quotes doubled. Only valid names.
    static std::string QuoteName(const std::string& name);
    // Creates an empty SQLite store at the path; fails when a file is already there.
    static bool CreateEmptyStore(const std::string& path);

    // Opens the file (SQLite read-write, Jet read-only). A missing or unknown file: 0.
    int Open(const std::string& path);
    int Close();
    bool IsOpen() const;
    bool IsReadOnly() const { return m_format == MXStoreFormat::Jet; }
    const std::string& GetLastError() const { return m_strLastError; }

    std::unique_ptr<Strings> GetTableNames();
    int TableExists(const std::string& table);
    int CreateTable(const std::string& table, const Strings& names, const Strings& types);
    int CreateTableFromSchema(const CMXSchemaTable& table);
    int ApplySchema(const CMXSchema& schema);
    int DropTable(const std::string& table);

    std::int16_t GetFieldCount(const std::string& table);
    std::unique_ptr<Strings> GetFieldNames(const std::string& table);
    std::string GetFieldType(const std::string& table, const std::string& field);
    std::string GetFieldTypeAt(const std::string& table, std::int16_t nIndex);
    int GetFieldSize(const std::string& table, const std::string& field);
    int AddField(const std::string& table, const std::string& field, const std::string& type);
    int DeleteField(const std::string& table, const std::string& field);
    int RenameField(const std::string& table, const std::string& oldName, const std::string& newName);
    // Changes a column's type, keeping every value of every column.
    int RetypeField(const std::string& table, const std::string& field, const std::string& type);
    int GetRecordCount(const std::string& table);

    // One value of a row, by the column's type.
    struct RowValue
    {
        enum Kind
        {
            Null,
            Long,
            Short,
            Double,
            Text,
            Other
        } m_kind = Null;
        long long m_nInteger = 0;
        double m_dReal = 0.0;
        std::string m_strText;
    };
    // The text the record reads give for a value of a row: read alone (GetValueByName) or
    // as part of a whole record (GetRecordValues, whose reals keep two decimals).
    static std::string FormatValue(const RowValue& value, bool bWholeRecord);
    // Gives every row of the table, in store order, to `row`. False when the table
    // cannot be read or a fetch fails; the rows given until then stay given.
    bool ReadRows(const std::string& table, const std::function<void(const std::vector<RowValue>&)>& row);

    // The rows whose field equals the value (bLike: matches it as a LIKE pattern), every
    // column in table order. The names are checked and quoted, the value is bound. False
    // when the query or a fetch fails (GetLastError says why); rows given stay given.
    bool SelectRows(const std::string& table, const std::string& field, const RowValue& value, bool bLike,
                    const std::function<void(const std::vector<RowValue>&)>& row);

    // Runs operator-written SQL text as it stands.
    int ExecuteSQL(const std::string& statement);
    // Runs a statement the program built, its "?" marks bound in order to the values
    // (Long and Short as whole numbers, Double as real, Text as text, others as null).
    int ExecuteSQL(const std::string& statement, const std::vector<RowValue>& values);
    int BeginTrans();
    int CommitTrans();
    int Rollback();

    // A value its column cannot hold (no number for a number column, a whole number
    // beyond 64 bits) refuses the row, named in misfit.
    int InsertRecord(const std::string& table, int nId, const Strings& values, MXValueMisfit& misfit);
    int InsertRecord(const std::string& table, int nId, const Strings& values);
    int InsertEmptyRecord(const std::string& table, int nId);
    int InsertRecordByFields(const std::string& table, const Strings& names, const Strings& types,
                             const Strings& values);
    int UpdateRecordByFields(const std::string& table, const Strings& names, const Strings& types,
                             const Strings& values);
    int UpdateValue(const std::string& table, const std::string& field, const std::string& value, int nId);
    int CopyRecord(const std::string& table, int nNewId, int nSourceId);
    int DeleteRecord(const std::string& table, int nId);
    std::unique_ptr<Strings> GetRecordValues(const std::string& table, int nId, std::int16_t nCount);
    // A result column: its name and its ODBC SQL type code.
    struct RecordColumn
    {
        std::string m_strName;
        int m_nSqlType = 0;
    };
    // The record of the id with every column of the table: -1 when the query fails, 0
    // when there is no such record (the columns are given all the same), 1 with the values.
    int ReadRecord(const std::string& table, int nId, std::vector<RecordColumn>& columns,
                   std::vector<RowValue>& values);
    std::string GetValueByIndex(std::int16_t& nFound, const std::string& table, int nId, std::int16_t nIndex);
    std::string GetValueByName(std::int16_t& nFound, const std::string& table, int nId, const std::string& field);
    std::unique_ptr<Strings> GetValuesByFieldNames(const std::string& table, const std::string& id,
                                                   const Strings& names);

    // Copies every table of this store (schema and rows) into a new SQLite store at
    // the path, which must not exist yet.
    bool CopyInto(const std::string& sqlitePath);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    MXStoreFormat m_format = MXStoreFormat::Missing;
    std::string m_strLastError;
};
