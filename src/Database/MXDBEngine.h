#pragma once
// The attribute store of one data set: one table per user layer (named like it), one
// record per entity keyed by the entity id. One set of operations covers every
// storage kind; each operation dispatches on the kind, and a kind that does not offer
// an operation gives that operation's fixed result. Values cross the interface as
// text, field types as "string", "long", "short" or "double".
//
// Kinds 1 and 4 keep the tables in memory (m_zraFile); the map writers save them.
// Kind 0 works through an ODBC connection (CMXOdbcStore), kind 2 on the dBase file
// at m_strPath (CMXDbaseStore).
#include "Database/MXAttributeHistory.h"
#include "Database/MXDbaseStore.h"
#include "Database/MXOdbcStore.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CMXSchema;
class CMXSchemaTable;
class CMXUndoManager;
class CMXVectorEngine;
class CMXEntity;
class CMXUndoRecord;
struct MXValueMisfit;

enum MXDBKind : int
{
    MX_DBKIND_ACCESS = 0,
    MX_DBKIND_ZRA = 1,
    MX_DBKIND_DBASE = 2,
    MX_DBKIND_ZRN = 4,
};

// Driver texts that name the storage kinds.
inline constexpr char MX_DRIVER_ACCESS[] = "Microsoft Access Driver (*.mdb)";
inline constexpr char MX_DRIVER_ZRA[] = "Database Type Zra (*.zra)";
inline constexpr char MX_DRIVER_DBASE[] = "Driver do Microsoft dBase (*.dbf)";

using MXStringArray = std::vector<std::string>;

// How a store lays a field out: what a writer of another format needs to keep every
// value of it whole.
struct MXFieldLayout
{
    // The name as the file it came from writes it (UTF-8).
    std::string name;
    // 'C' text, 'N' number, 'D' date (values as YYYY-MM-DD or YYYYMMDD), 'L' logical.
    char kind = 'C';
    // Bytes of a text, places of a number (sign and point included); 0 when not known.
    int width = 0;
    int decimals = 0;
};

// A field of a table in memory that a row write widened: its definitions before and
// after the write.
struct MXWidenedField
{
    std::int32_t m_nIndex = 0;
    ZrmFieldDef m_before;
    ZrmFieldDef m_after;
};

// What a row write to a table in memory changed, field by field: whether the entity had
// a row, the written fields' stored bytes (ZrmAttributeRecord::FieldBytes) before and
// after the write, in the order the fields were given, and the fields it widened.
struct MXStoredWrite
{
    bool bHadRow = false;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<MXWidenedField> widened;
};

enum MXFieldOperation : int
{
    MX_FIELD_ADD = 1,
    MX_FIELD_DELETE = 2,
    MX_FIELD_RENAME = 4,
    MX_FIELD_RETYPE = 8,
};

class CMXDBEngine
{
public:
    CMXDBEngine();
    virtual ~CMXDBEngine();
    CMXDBEngine(const CMXDBEngine&) = delete;
    CMXDBEngine& operator=(const CMXDBEngine&) = delete;

    // ---- Lifecycle and catalogue (BOOL results: 1 or 0) ----
    int Open(const std::string& path, const std::string& driver, bool bUnused);
    int Close();
    int IsOpen() const { return m_bOpen; }
    // False after an opening that failed, until one succeeds: the tables in memory
    // are then not the store's, and a save must not write them over the file.
    bool CanSaveStore() const { return !m_bOpenFailed; }
    // Kinds 1 and 4: a map reader has filled the tables from the attribute file bound to
    // the engine. With no problem the store is open; otherwise the problem says why the
    // file cannot be used (file, line, table, field) and the engine stays closed.
    void NoteTablesRead(const std::string& problem);
    // Kinds 1 and 4: the tables were read from a damaged attribute file as far as it
    // could be read. The store is open on them; the warning names the file and what
    // was left out, for the open to show.
    void NoteTablesReadInPart(const std::string& warning);
    // Why the last opening failed, in the operator's words; empty after a good one.
    // After a read in part: the warning of NoteTablesReadInPart, the store open.
    const std::string& GetOpenProblem() const { return m_strOpenProblem; }
    std::unique_ptr<MXStringArray> GetTableNames();
    int GetTableCount();
    int TableExists(const std::string& table);
    // A name of GetTableNames equals the table exactly (case-sensitive).
    int TableExistsExact(const std::string& table);
    int CreateTable(const std::string& table, const MXStringArray& names, const MXStringArray& types);
    int CreateTableFromSchema(const CMXSchemaTable& table);
    int ApplySchema(const CMXSchema& schema);
    int DropTable(const std::string& table);
    std::int16_t GetFieldCount(const std::string& table);
    std::unique_ptr<MXStringArray> GetFieldNames(const std::string& table);
    std::string GetFieldType(const std::string& table, const std::string& field);
    std::string GetFieldTypeAt(const std::string& table, const std::string& field, std::int16_t nIndex);
    int IsFieldOfType(const std::string& table, const std::string& field, const std::string& type);
    int GetFieldSize(const std::string& table, const std::string& field);
    std::int16_t GetFieldWidth(const std::string& table, const std::string& field);
    // The decimals a store keeps for a decimal field: kind 2 the file's; -1 unknown.
    int GetFieldDecimals(const std::string& table, const std::string& field) const;
    // The layout of a field of the table (named as GetFieldNames names it): kind 2 its
    // file's field definition, kinds 1 and 4 the table's (with the layout of the file
    // the table was filled from, when one was noted); false for the other kinds and for
    // a field the store does not have.
    bool GetFieldLayout(const std::string& table, const std::string& field, MXFieldLayout& layout);
    int AddField(const std::string& table, const std::string& field, const std::string& type);
    int DeleteField(const std::string& table, const std::string& field);
    int RenameField(const std::string& table, const std::string& oldName, const std::string& newName);
    int ExecuteSQL(const std::string& statement);
    // A statement the program built, with its values bound (kind 0; other kinds show
    // the same message as ExecuteSQL). The store's reason of a failure: GetLastError.
    int ExecuteSQL(const std::string& statement, const std::vector<CMXOdbcStore::RowValue>& values);
    // Kind 0: the store's message of the last failed statement; empty otherwise.
    std::string GetLastError() const;
    // Changes a field's type keeping every value of every field (kind 0 only).
    int RetypeField(const std::string& table, const std::string& field, const std::string& type);
    // What this kind can do to the fields of an existing table (MXFieldOperation bits):
    // every kind that adds fields keeps the other fields' values.
    int GetFieldOperations() const;
    int BeginTrans();
    int CommitTrans();
    int Rollback();
    int GetRecordCount(const std::string& table);
    // Kind 0 only: every row of the table in store order (CMXOdbcStore::ReadRows);
    // false for other kinds.
    bool ReadRows(const std::string& table, const std::function<void(const std::vector<CMXOdbcStore::RowValue>&)>& row);

    // Kind 0 only: the rows whose field equals the value or matches it as a LIKE
    // pattern (CMXOdbcStore::SelectRows); false for other kinds.
    bool SelectRows(const std::string& table, const std::string& field, const CMXOdbcStore::RowValue& value, bool bLike,
                    const std::function<void(const std::vector<CMXOdbcStore::RowValue>&)>& row);

    // Kind 0 only: the record of the id with its columns' names and ODBC SQL types, as
    // CMXOdbcStore::ReadRecord; -1 for every other kind.
    int ReadRecordColumns(const std::string& table, int nId, std::vector<CMXOdbcStore::RecordColumn>& columns,
                          std::vector<CMXOdbcStore::RowValue>& values);

    // ---- Records (id = entity id; results 1 or 0) ----
    // One value per field in store order (element 0 for the id field), or the id
    // followed by one value per field. Every value is stored whole: a field too narrow
    // for its value is widened where the store can do that without loss (the tables in
    // memory), else the row is refused (0) and nothing is written; misfit then names the
    // value (kind None when the row was refused for another reason: no such table, a
    // value list of another length, a store that cannot be written).
    int InsertRecord(const std::string& table, int nId, const MXStringArray& values, MXValueMisfit& misfit);
    int InsertRecord(const std::string& table, int nId, const MXStringArray& values);
    int InsertEmptyRecord(const std::string& table, int nId);
    int InsertRecordByFields(const std::string& table, const MXStringArray& names, const MXStringArray& types,
                             const MXStringArray& values);
    int UpdateValue(const std::string& table, const std::string& field, const std::string& value, int nId);
    int UpdateRecordByFields(const std::string& table, const MXStringArray& names, const MXStringArray& types,
                             const MXStringArray& values);
    int CopyRecord(const std::string& table, int nNewId, int nSourceId);
    // Whether the table's first field holds the entity id. A dBase file's own table has
    // none: its record number is the id, and its first field is the operator's.
    bool HasKeyField(const std::string& table) const;
    // Kind 2: the table is the dBase file itself (not a table kept beside it).
    bool IsDbaseFileTable(const std::string& table) const;
    // Writes the values (one per field in store order, as GetFieldNames names them) as
    // the entity's row: the row is updated, or made when the entity has none. A value that
    // equals what the row holds is not written, so fields nobody changed keep their
    // values. Every other value is checked before anything is written: one that its field
    // cannot hold whole, where the store cannot widen the field without loss (the tables
    // in memory widen theirs), is named in misfit and nothing is written. 1 or 0.
    int WriteEntityRow(const std::string& table, int nId, const MXStringArray& names, const MXStringArray& types,
                       const MXStringArray& values, MXValueMisfit& misfit);
    // Kind 2, the file's own table: whether WriteEntityRow would take every row (values
    // one per field of the file, in its order) whole. The first value that it would not is
    // named in misfit, its row's index in nRow. Nothing is written.
    bool DbaseRowsFit(const std::vector<MXStringArray>& rows, MXValueMisfit& misfit, std::size_t& nRow) const
    {
        return Dbase().RowsFit(rows, misfit, nRow);
    }
    // The same for the fields at the indexes only (values[k] into field fields[k], by the
    // order of GetFieldNames): every other field keeps its value, and a row made for the
    // entity holds nothing else (an id field its id). pStored, for the tables in memory:
    // what the write changed (left empty for other stores).
    int WriteEntityFields(const std::string& table, int nId, const std::vector<int>& fields,
                          const MXStringArray& values, MXValueMisfit& misfit, MXStoredWrite* pStored = nullptr);
    // Whether a write would store the value whole in the field (named as GetFieldNames
    // names it), widening it where the store can; misfit says why not. False for a field
    // the table does not have.
    bool CanHoldValue(const std::string& table, const std::string& field, const std::string& value,
                      MXValueMisfit& misfit);
    // Whether the table is kept in memory (kinds 1 and 4, and the tables kept beside a
    // dBase file), where a row is its record's field area.
    bool IsTableInMemory(const std::string& table) const;
    // ---- A table in memory field by field: what undo and redo of a row write take ----
    // The definitions of the fields at the indexes; false when the table is not in memory
    // or lacks one of them.
    bool GetFieldDefinitions(const std::string& table, const std::vector<int>& fields,
                             std::vector<ZrmFieldDef>& definitions);
    // The indexes of the fields of the names (ignoring case); false when one is missing.
    bool FindFieldsInMemory(const std::string& table, const std::vector<std::string>& names, std::vector<int>& fields);
    // The stored bytes of the fields at the indexes in the entity's record; false when it
    // has none.
    bool ReadFieldBytes(const std::string& table, int nId, const std::vector<int>& fields,
                        std::vector<std::string>& bytes);
    // Puts the bytes (laid out for the fields as they are) into the entity's record, made
    // (blank, an id field holding its id) when it has none and bMake. 1 or 0 (nothing
    // written: no record, or bytes wider than their field).
    int WriteFieldBytes(const std::string& table, int nId, const std::vector<int>& fields,
                        const std::vector<std::string>& bytes, bool bMake);
    // Whether every field of the entity's record but those at the indexes is blank (an id
    // field may hold the id): a record a write made and nothing else wrote.
    bool HoldsOnlyFields(const std::string& table, int nId, const std::vector<int>& fields);
    // The field laid out as the definition says again, every record's value kept (see
    // CZrmAttributeTable::NarrowField, WidenField). False with the table unchanged.
    bool RelayFieldInMemory(const std::string& table, int nField, const ZrmFieldDef& definition);
    // Why AddField would not add the field, before anything changes: a name too long for
    // the store or one it holds already, a type it cannot make, a table that cannot take
    // fields. Empty when it would add it.
    std::string CheckNewField(const std::string& table, const std::string& field, const std::string& type);
    // Why the store could not write the names of fields of the table (a new one, or one
    // it has): the message about the first name with a character its encoding cannot
    // hold (layer, name, character); empty when it writes them all. A table is never made
    // with a name written as another.
    std::string CheckFieldNames(const std::string& table, const MXStringArray& names) const;
    // The encoding the store keeps the table's text in: "CP949" for the tables in memory
    // (written as CP949 files), a dBase file's declared code page, "UTF-8" for an ODBC
    // store.
    std::string GetTextEncoding(const std::string& table) const;
    // Takes back the field AddField added last to the table. head and size: a dBase
    // file's header and size before the field was added (ReadDbaseFileHead). 1 or 0.
    int RemoveAddedField(const std::string& table, const std::string& field, const std::string& head,
                         std::uint64_t size);
    // Kind 2: the file's header bytes and size (see CMXDbaseStore::ReadFileHead).
    bool ReadDbaseFileHead(std::string& head, std::uint64_t& size) const;
    // Kind 2, the file's own table: the bytes of the record that holds the entity's row
    // (false when there is none), and those bytes put back as they were.
    bool ReadDbaseRecordBytes(int nId, std::string& bytes) const;
    int WriteDbaseRecordBytes(int nId, const std::string& bytes);
    // Kind 2, the file's own table: WriteEntityFields, with the bytes of the entity's
    // record before the write (empty when it had none) and after it, read in the same
    // opening of the file.
    int WriteDbaseFields(int nId, const std::vector<int>& fields, const MXStringArray& values, MXValueMisfit& misfit,
                         std::string& before, std::string& after);
    // Kind 0: every value of the entity's row as GetValueByIndex gives it, in one read: 1,
    // 0 when the entity has no row, -1 when the table cannot be read.
    int ReadRowValues(const std::string& table, int nId, MXStringArray& values);
    // Kind 0: the entity's row takes the values of the named fields (names[0] the id
    // field, values[0] the id), updated when bHadRow, made otherwise. 1 or 0.
    int WriteRowFields(const std::string& table, bool bHadRow, const MXStringArray& names, const MXStringArray& types,
                       const MXStringArray& values);
    int DeleteRecord(const std::string& table, int nId);
    // Null when the table is missing; an empty array when the record is.
    std::unique_ptr<MXStringArray> GetRecordValues(const std::string& table, int nId, std::int16_t nFieldCount);
    // Kinds 1 and 4: the record of the id in its stored form, with the table whose fields
    // lay it out (kind 4: a copy read from the .zrn, valid until the next read), as
    // GetRecordValues finds it. 1 with the table found (the record null when the id has
    // none), 0 when the table is missing, -1 for a kind that keeps no such records.
    int GetStoredRecord(const std::string& table, int nId, const CZrmAttributeTable*& layout,
                        const ZrmAttributeRecord*& record);
    // The found flag becomes the table's field count when the value was found, 0 when not.
    std::string GetValueByIndex(std::int16_t& nFound, const std::string& table, int nId, std::int16_t nIndex);
    std::string GetValueByName(std::int16_t& nFound, const std::string& table, int nId, const std::string& field);
    std::unique_ptr<MXStringArray> GetValuesByFieldNames(const std::string& table, const std::string& id,
                                                         const MXStringArray& names, const MXStringArray& types);

    // While one is alive, kind-4 reads check only once that the .zrn at m_strPath is
    // still the file they keep open (a check that costs a system call per row): for
    // a writer that reads many rows in one pass and replaces no file meanwhile.
    class CZrnReadPass
    {
    public:
        explicit CZrnReadPass(CMXDBEngine& engine) : m_engine(engine)
        {
            ++m_engine.m_nZrnReadPasses;
            m_engine.m_bZrnReaderChecked = false;
        }
        ~CZrnReadPass() { --m_engine.m_nZrnReadPasses; }
        CZrnReadPass(const CZrnReadPass&) = delete;
        CZrnReadPass& operator=(const CZrnReadPass&) = delete;

    private:
        CMXDBEngine& m_engine;
    };

    // While one lives, deletions of the ZRA kinds only mark their records; when the last
    // one ends, every table's marked records go in one pass. Deleting many records one
    // by one would rebuild the table's key index after each. A null engine does nothing.
    class CRemovalBatch
    {
    public:
        explicit CRemovalBatch(CMXDBEngine* engine);
        ~CRemovalBatch();
        CRemovalBatch(const CRemovalBatch&) = delete;
        CRemovalBatch& operator=(const CRemovalBatch&) = delete;

    private:
        CMXDBEngine* m_pEngine;
    };

    // ---- Synchronisation with the edit history ----
    // Run as an edit is recorded (the document's CMXMadeEntityRows): every entity the edit
    // made from another takes its source's row at this moment, as the entity information
    // shows it; a later edit of the source does not reach it, and a later write of one of
    // its fields changes that field only. A dBase file worked on in place (a batch run)
    // only names the source (RowSourceOf), as a .zrn does, whose rows no edit changes.
    // dataSet: the data set of the record.
    void GiveRowsMadeBy(const CMXUndoRecord& record, CMXVectorEngine* dataSet);
    // Run by a save once the map is written: gives the entities the edits of this engine's
    // data set made a record (a copy of their source's, or an empty one), deletes the
    // records of the entities they removed (by entity id, and only where no entity holds
    // that id any more) and the rows given to made entities that no edit kept, then drops
    // those edits from the undo history; other data sets' edits stay. A dBase file is laid
    // out by the shapefile writer alone, record by record from the entities: the
    // synchronisation never deletes its records.
    void ApplyEditHistory();
    // The same for the records of this engine's own data set, leaving the history as it
    // is: what a synchronisation that clears the history for another reason runs first,
    // so that no edit waiting for the tables is dropped.
    void CatchUpWithEditHistory();
    // Run before a map writer reads the rows: every entity the waiting edits made that
    // has no record yet gets one where its table lives in memory, and a table read from
    // a file (a dBase file, a .zrn) names the entity whose row it takes (RowSourceOf).
    // Nothing is deleted and no record that exists is changed, so a write that fails or
    // is declined leaves nothing to undo.
    void GiveMadeEntitiesTheirRows();
    // The entity whose row a made entity carries while its store holds none of its own
    // (a dBase file or a .zrn before the map is saved); -1 when there is none.
    int RowSourceOf(int nId) const;
    // 1 when the undo list holds a deletion or a modification.
    int HasDeleteOrModifyEdits() const;
    // The combined area, length and floor count a join left for its result (recorded in the
    // change history), written into the result's row when it has one.
    void ApplyJoinedValues(const std::string& table, int nId);

    std::string m_strPath;
    std::string m_strDriver;
    CMXAttributeHistory m_history;
    short m_nDataSetId = 0;
    int m_bOpen = 0;
    // The data set that owns the store (not owned).
    CMXVectorEngine* m_pVectorEngine = nullptr;
    int m_nKind = MX_DBKIND_ACCESS;
    // Tables of kinds 1 and 4.
    CZrmAttributeFile m_zraFile;
    // The document's undo manager (not owned); none: nothing to synchronise.
    CMXUndoManager* m_pUndoManager = nullptr;
    // ---- Which row is whose ----
    // The engine is the one owner of where each entity's row lies, for as long as its data
    // set is in the program: a store that moves (Save As, Export) is rebound in this same
    // engine, never replaced by another. Tables keyed by the entity id (in memory, ODBC, a
    // .zrn) need nothing more. A dBase file keeps its rows by record number: the row of an
    // entity lies in the record of its id unless bound to another one here (the further
    // parts of a multi-part line share their first part's record; after a save, each
    // entity's row lies where the writer put it). -1: no row.
    std::map<int, int> m_dbaseSharedRecords;
    // Kind 2: the record that holds the entity's row.
    int DbaseRecordOf(int nId) const { return Dbase().RecordOf(nId); }
    // What the last shapefile write wrote, whatever the engine's kind: the .dbf and where
    // each entity's row lies in it (entities whose row is in the record of their id are
    // left out). A store bound to that file afterwards takes this binding (BindDbaseFile);
    // no one works it out again from record numbers.
    std::string m_strWrittenDbase;
    std::map<int, int> m_writtenDbaseRecords;
    // Kind 2: binds the store to the .dbf at the path. With bWorkingCopy the store works
    // on a copy of the file in a folder of its own (the .cpg with it) and never writes the
    // file itself: a save writes it, through the map's writer. Bound again to the file a
    // save just wrote, the copy is made afresh and the rows lie where the save put them;
    // bound again to the same file otherwise, the copy and its edits stay. False when the
    // copy cannot be made (nothing changes then).
    bool BindDbaseFile(const std::string& path, bool bWorkingCopy = false);
    // Kind 2: the file the store reads and writes: its working copy, or the store file
    // itself when it works in place.
    const std::string& DbaseFile() const { return m_strDbaseWorking.empty() ? m_strPath : m_strDbaseWorking; }
    // Kind 2: whether the file at the path holds the very records the store holds (its
    // header's date aside): a save that lays them out as they are need not write it.
    bool DbaseFileHolds(const std::string& path) const;
    // Kind 2: whether the record is one of those the file had when the store was bound to
    // it (a record flagged deleted there stays deleted); records after them are the
    // store's own.
    bool IsDbaseRecordOfFile(int nRecord) const { return nRecord >= 0 && nRecord < m_nDbaseFileRecords; }
    // Closes the store and forgets everything that belonged to it (tables, working copy,
    // binding), before the engine is bound to another store in its place. The data set,
    // the edit history, the undo manager and what the last write wrote stay.
    void ForgetStore();
    // Tables in memory filled from a file whose fields they lay out otherwise (a .dbf's
    // names in their own case, its logical fields): the file's layout of each field, by
    // table and by the table's name of the field.
    std::map<std::string, std::map<std::string, MXFieldLayout>> m_sourceLayouts;

private:
    enum class Route
    {
        Access,
        Zra,
        Dbase,
        Zrn,
        Other
    };
    Route GetRoute() const;
    // The common routing: ZRA and ZRN work on m_zraFile, Access on the connection,
    // dBase on its file; any other kind gives `otherwise`.
    template <class OnZra, class OnAccess, class OnDbase>
    auto ByStore(OnZra onZra, OnAccess onAccess, OnDbase onDbase, std::invoke_result_t<OnZra> otherwise)
        -> std::invoke_result_t<OnZra>;
    // Kind 0: the connection; kind 2: the file at m_strPath.
    CMXOdbcStore& Odbc() { return m_odbcStore; }
    CMXDbaseStore Dbase() const { return CMXDbaseStore(DbaseFile(), &m_dbaseSharedRecords); }
    int OpenAccess(const std::string& path, const std::string& driver);
    int CloseAccess();
    int OpenDbase();
    CMXOdbcStore m_odbcStore;

    // Id -> position without an allocation per row: ids close to each other (as entity
    // ids are) in an array by id, one after the other as a run adds them; any other id
    // in a table of its own (open addressing).
    class CKeyPositions
    {
    public:
        void Clear();
        // Adds the key at the position; false (nothing changed) when the key is there.
        bool Add(std::int32_t key, std::int32_t position);
        // The key's position, or -1.
        std::int32_t Find(std::int32_t key) const;
        void Remove(std::int32_t key);

    private:
        struct Slot
        {
            std::int32_t key = 0;
            // -1: an empty slot.
            std::int32_t position = -1;
        };
        // Where the key lies in the array by id, or -1 outside it.
        std::int64_t Offset(std::int32_t key) const;
        std::size_t Home(std::int32_t key) const;
        void Grow(std::size_t nSlots);
        // Positions by id from m_nBase (-1: none).
        std::vector<std::int32_t> m_direct;
        std::int64_t m_nBase = 0;
        std::vector<Slot> m_slots;
        std::size_t m_nCount = 0;
        std::size_t m_nHashed = 0;
        int m_nShift = 64;
    };
    // Key index of one table: id -> position of the first record with that key.
    struct KeyIndex
    {
        std::int32_t m_nRecordCount = -1;
        bool m_bDuplicates = false;
        CKeyPositions m_positions;
    };
    KeyIndex& IndexOf(CZrmAttributeTable& table);
    std::int32_t FindPosition(CZrmAttributeTable& table, std::int32_t key);
    ZrmAttributeRecord* FindZraRecord(CZrmAttributeTable& table, std::int32_t key);
    ZrmAttributeRecord* AppendZraRecord(CZrmAttributeTable& table, std::int32_t key);
    bool RemoveZraRecord(CZrmAttributeTable& table, std::int32_t key);
    // Removes the records marked during a synchronisation, each table in one pass.
    void RemoveMarkedRecords();
    void ForgetIndex(const CZrmAttributeTable* table)
    {
        m_indexes.erase(table);
        m_pLastIndexed = nullptr;
    }
    void ForgetIndexes()
    {
        m_indexes.clear();
        m_pLastIndexed = nullptr;
    }

    int OpenZra(const std::string& path, const std::string& driver);
    int CloseZra();
    std::unique_ptr<MXStringArray> GetTableNamesZra() const;
    int CreateTableZra(const std::string& table, const MXStringArray& names, const MXStringArray& types);
    int CreateTableFromSchemaZra(const CMXSchemaTable& table);
    int ApplySchemaZra(const CMXSchema& schema);
    std::int16_t GetFieldCountZra(const std::string& table) const;
    std::unique_ptr<MXStringArray> GetFieldNamesZra(const std::string& table) const;
    std::string GetFieldTypeZra(const std::string& table, const std::string& field) const;
    std::string GetFieldTypeAtZra(const std::string& table, std::int16_t nIndex) const;
    std::int16_t GetFieldWidthZra(const std::string& table, const std::string& field) const;
    bool GetFieldLayoutZra(const std::string& table, const std::string& field, MXFieldLayout& layout) const;
    int AddFieldZra(const std::string& table, const std::string& field, const std::string& type);
    int InsertRecordZra(const std::string& table, int nId, const MXStringArray& values, MXValueMisfit& misfit);
    int InsertEmptyRecordZra(const std::string& table, int nId);
    int InsertRecordByFieldsZra(const std::string& table, const MXStringArray& values);
    int UpdateValueZra(const std::string& table, const std::string& field, const std::string& value, int nId);
    int UpdateRecordByFieldsZra(const std::string& table, const MXStringArray& names, const MXStringArray& values);
    // Writes values[k] into the field at fields[k] of the entity's record: checked and
    // widened first, nothing written when one cannot be held.
    int WriteEntityFieldsZra(const std::string& table, int nId, const std::vector<int>& fields,
                             const MXStringArray& values, MXValueMisfit& misfit, MXStoredWrite* pStored);
    bool CanHoldValueZra(const std::string& table, const std::string& field, const std::string& value,
                         MXValueMisfit& misfit) const;
    std::string CheckNewFieldZra(const std::string& table, const std::string& field, const std::string& type) const;
    int RemoveAddedFieldZra(const std::string& table, const std::string& field);
    int CopyRecordZra(const std::string& table, int nNewId, int nSourceId);
    int DeleteRecordZra(const std::string& table, int nId);
    // The stored texts of the record's fields (kind 1 from memory, kind 4 from the
    // .zrn file); false when the table or the record is missing.
    bool ReadRecordTexts(const std::string& table, int nId, MXStringArray& texts, bool& bTableFound);
    bool ReadZrnRecord(CZrmAttributeTable& table, int nId, MXStringArray& texts);
    // The record as read from the .zrn, laid out by the reader's copy of the table's fields.
    const ZrmAttributeRecord* ReadZrnStoredRecord(CZrmAttributeTable& table, int nId);
    // Kind 4: the .zrn stays open between record reads, with the table layout it
    // found, for as long as the file at m_strPath is that same file.
    struct ZrnReader;
    struct ZrnReaderDeleter
    {
        void operator()(ZrnReader* reader) const;
    };
    std::unique_ptr<ZrnReader, ZrnReaderDeleter> m_pZrnReader;
    int m_nZrnReadPasses = 0;
    bool m_bZrnReaderChecked = false;

    // Synchronisation steps.
    const std::string* TableOf(const CMXEntity* entity, CMXVectorEngine* dataSet) const;
    CMXVectorEngine* DataSetOf(const CMXUndoRecord& record) const;
    // What one undo record made (each result with the entity whose row it takes, or
    // none) and removed.
    struct EditRows
    {
        std::vector<std::pair<const CMXEntity*, const CMXEntity*>> made;
        std::vector<const CMXEntity*> removed;
    };
    EditRows RowsOfRecord(const CMXUndoRecord& record, std::uint16_t flags) const;
    bool HasRecordOf(const std::string& table, int nId);
    // A made entity's row: a copy of its source's (or an empty one) where the table lives
    // in memory; the source named for a table read from a file.
    void GiveRow(const std::string& table, int nMade, int nSource);
    // The tables follow the undo list's records of this engine's data set: first every
    // made entity gets its row, then (unless only the rows are given) the rows of the
    // removed entities go.
    void ApplyEditRecords(bool bDeletions);
    // Made entity -> the entity whose row it takes, for tables read from a file.
    std::map<int, int> m_rowSources;
    // Entities given their source's row as they were made: an edit undone and not redone
    // leaves such a row to no entity, which the next save removes.
    std::set<int> m_madeRows;
    // Kind 2: the store's own copy of its file (see BindDbaseFile), in a folder made for
    // it, and how many records the file had when the store was bound to it.
    std::string m_strDbaseWorking;
    int m_nDbaseFileRecords = 0;
    void DropDbaseWorkingCopy();

    bool m_bOpenFailed = false;
    std::string m_strOpenProblem;
    // During a synchronisation or a removal batch, deletions of the ZRA kinds only mark
    // their records.
    bool m_bDeferRemoval = false;
    int m_nRemovalBatches = 0;
    std::unordered_map<const CZrmAttributeTable*, KeyIndex> m_indexes;
    // The table whose index was asked for last, and its index: a run asks for one table's
    // again and again.
    const CZrmAttributeTable* m_pLastIndexed = nullptr;
    KeyIndex* m_pLastIndex = nullptr;
    std::unordered_map<CZrmAttributeTable*, std::vector<bool>> m_marked;
};

// Field names for a table made from another file's fields behind the key column "ID"
// (names[0]), which holds the entity ids: a field of the file named ID as well, in any
// letter case, becomes the first "ID_<n>" that no field holds, so that its values are
// kept beside the ids. The line that tells the operator about the table, "" when no
// field was renamed.
std::string MXRenameFieldsLikeTheKey(const std::string& table, MXStringArray& names);

// The document's engines, found by data-set number. It does not own them.
class CMXDBEngineArray
{
public:
    void Add(CMXDBEngine* engine) { m_arrEngines.push_back(engine); }
    int GetSize() const { return static_cast<int>(m_arrEngines.size()); }
    CMXDBEngine* GetAt(int nIndex) const { return m_arrEngines[static_cast<std::size_t>(nIndex)]; }
    // The first engine whose data-set number equals the number (as 16-bit); null when none.
    CMXDBEngine* FindByDataSetId(int nDataSetId) const;
    // Removes the matching entries; the engines are not deleted.
    void RemoveByDataSetId(int nDataSetId);

private:
    std::vector<CMXDBEngine*> m_arrEngines;
};
