#pragma once
// Storage kind 2: the dBase file beside a shapefile is the data set's only attribute
// table, and the record number of an entity is its entity id (the further parts of a
// multi-part record share its record through the shared-record table). Every operation
// opens the file, works and closes it, so each sees the file's current content; only
// the operations that write open it for writing, so a read-only file reads.
//
// Text is converted by the code page the file declares (its .cpg or language driver;
// CP949 when it declares none). Date fields read and take "YYYY-MM-DD", logical fields
// one letter; a field kind the store cannot read is reported once and reads empty.
//
// Only files inside the store's own folder are ever opened: a table name cannot lead
// the store to another folder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMXSchemaTable;
struct MXValueMisfit;

class CMXDbaseStore
{
public:
    using Strings = std::vector<std::string>;

    // rows: entity id -> the record that holds its row, where that is not the record of its
    // id (not owned; may be null); a row the store makes is added there. nOwnedRecords:
    // the records of the file that belong to the entities of their ids; an entity of a
    // higher id has no row until one is made, after the file's last record (-1: every
    // record is its id's).
    explicit CMXDbaseStore(std::string path = std::string(), std::map<int, int>* rows = nullptr, int nOwnedRecords = -1)
        : m_strPath(std::move(path)), m_pSharedRecords(rows), m_nOwnedRecords(nOwnedRecords)
    {}

    void SetPath(const std::string& path) { m_strPath = path; }
    const std::string& GetPath() const { return m_strPath; }

    std::unique_ptr<Strings> GetTableNames() const;
    int TableExists(const std::string& table) const;
    int CreateTable(const Strings& names, const Strings& types);
    int CreateTableFromSchema(const CMXSchemaTable& table);
    // 1 when the file has the field afterwards. "short" makes a whole number of 6 places
    // (read back as "long"); a name or type the file cannot take adds nothing.
    int AddField(const std::string& field, const std::string& type);
    // Why AddField would refuse the field (a name longer than 10 bytes in the file's code
    // page, or one the code page cannot write, a name the file has, a type it cannot
    // make), in the operator's words; empty when it would add it.
    std::string CheckNewField(const std::string& field, const std::string& type) const;
    // The message about a field name with a character the file's code page cannot hold
    // (the file, the name, the character); empty when it writes the whole name.
    std::string CheckFieldName(const std::string& field) const;
    // The code page the file declares ("CP949" when it declares none or does not open).
    std::string CodePageName() const;
    // The file's header bytes and its size, as they are before a field is added.
    bool ReadFileHead(std::string& head, std::uint64_t& size) const;
    // Takes the last field, which must be the named one, out of every record and puts the
    // header and size read before it was added back: the file is again what it was. An
    // empty head: only the field goes (the file changed since the field was added). 1 or 0.
    int TakeBackLastField(const std::string& field, const std::string& head, std::uint64_t size);
    int RenameField() const;
    std::int16_t GetFieldCount() const;
    std::unique_ptr<Strings> GetFieldNames() const;
    std::string GetFieldType(const std::string& field) const;
    std::string GetFieldTypeAt(const std::string& field, std::int16_t nIndex) const;
    // The decimals the file stores for the field; -1 when there is no such field.
    int GetFieldDecimals(const std::string& field) const;
    int GetRecordCount() const;

    // The entity's row takes the values, one per field from field 0 on (a list that
    // begins with the id drops it), as WriteRow writes them: a value its field cannot hold
    // whole refuses the row, named in misfit.
    int InsertRecord(int nId, const Strings& values, MXValueMisfit& misfit);
    int InsertEmptyRecord(int nId);
    // values[0] names the entity; fields from 1 on take values[i].
    int InsertRecordByFields(const Strings& values);
    // The entity's row (in the record that holds it, made when there is none) takes the
    // values, one per field from field 0 on: the record number is the id, no field is.
    // Values equal to what the row holds are left as they are; every other one is checked
    // before anything is written, and one its field cannot hold whole is named in misfit
    // with nothing written (0). A number without a value stays without one.
    int WriteRow(int nId, const Strings& values, MXValueMisfit& misfit);
    // Whether WriteRow would take every row (values one per field from field 0 on) whole,
    // checked before any is written; the first value that would not is named in misfit,
    // its row's index in nRow. False also when the file does not open (misfit empty).
    bool RowsFit(const std::vector<Strings>& rows, MXValueMisfit& misfit, std::size_t& nRow) const;
    // The same for the fields at the indexes only (values[k] into field fields[k]); the
    // other fields keep what they hold. pBefore and pAfter: the record's bytes before the
    // write (empty when the file had none there) and after it, as ReadRecordBytes gives
    // them, read while the file is open for the write.
    int WriteFields(int nId, const std::vector<int>& fields, const Strings& values, MXValueMisfit& misfit,
                    std::string* pBefore = nullptr, std::string* pAfter = nullptr);
    // Whether a write would store the value whole in the field (named ignoring case);
    // misfit says why not. False for no such field.
    bool CanHold(const std::string& field, const std::string& value, MXValueMisfit& misfit) const;
    // The bytes of the record that holds the entity's row, its deletion flag first;
    // false when the file has no such record.
    bool ReadRecordBytes(int nId, std::string& bytes) const;
    // Puts such bytes back as they were read. 1 or 0.
    int WriteRecordBytes(int nId, const std::string& bytes);
    // Every field named like the field (ignoring case), the first too; 0 when none is, or
    // when a field cannot hold the value whole (nothing is written then).
    int UpdateValue(const std::string& field, const std::string& value, int nId);
    // Marks the record deleted; 0 when there is no such record.
    int DeleteRecord(int nId);
    // Each pair (entity, source entity): the entity without a row takes a copy of the
    // source's record, bytes and all. A source without a row (or flagged deleted) gives
    // nothing. The number of rows copied.
    int CopyRecords(const std::vector<std::pair<int, int>>& pairs);
    // Null when the file does not open; an empty array when the record is missing.
    std::unique_ptr<Strings> GetRecordValues(int nId) const;
    std::string GetValueByIndex(std::int16_t& nFound, int nId, std::int16_t nIndex) const;
    // The table names a file of the store's folder (its path, or its name).
    std::string GetValueByName(std::int16_t& nFound, const std::string& table, int nId, const std::string& field) const;

    // The file a table text names, when it lies in the store's folder; empty otherwise.
    std::string ResolveTable(const std::string& table) const;
    // The record that holds the entity's row; -1 when it has none.
    int RecordOf(int nId) const;

private:
    // The record a write of the entity's row goes to: its own, or a new one after the
    // file's last (noted in the rows' table), never one past the end.
    int RecordToWrite(int nId, int nRecordCount);
    // After the write RecordToWrite chose a record for: a new record left unwritten is
    // forgotten. 1 when written, 0 otherwise.
    int Settle(bool bWritten);

    std::string m_strPath;
    std::map<int, int>* m_pSharedRecords;
    int m_nOwnedRecords;
    int m_nNewRowOf = -1;
};
