/*
 * Puts one interface over several kinds of attribute store. The engine's kind selects a route:
 * Access goes to the ODBC store, ZRA and ZRN to tables held in memory in m_zraFile, and dBase to a
 * store on the file. A dBase engine can also hold side tables in m_zraFile, so operations that
 * name a table mostly look there first and then take the in-memory way. An operation that a kind
 * lacks returns a neutral value such as 0, -1, null or an empty text, sometimes after a message.
 * Writers that take a misfit clear it first, so it speaks of the current call only. The engine
 * array at the end finds and unlinks engines by data set id.
 */
#include "Database/MXDBEngine.h"

#include "Database/MXDbaseSideTables.h"
#include "Database/MXSchema.h"
#include "Database/MXValueFit.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXTextCompare.h"

#include <algorithm>
#include <filesystem>

#include <utility>

namespace {

constexpr char MSG_SCHEMA_UNSUPPORTED[] = "현재 데이터베이스 확장자에 대한 기능이 지원하지 않습니다.";
constexpr char MSG_DELETE_FIELD_UNSUPPORTED[] = "지원하지 않는 기능입니다.\rIREngine::DeleteFieldZRA";
constexpr char MSG_SQL_UNSUPPORTED[] = "SQL 문을 지원하지 않습니다";

void ShowMessage(const char* text)
{
    MXMessageBox(text, std::string(), MXPromptIcon::None);
}

} // namespace

CMXDBEngine::CMXDBEngine() = default;

// The dBase working copy is dropped here because Close does nothing for that kind.
CMXDBEngine::~CMXDBEngine()
{
    DropDbaseWorkingCopy();
}

// ZRN has a route of its own, though it reads like ZRA, so that a switch can leave it out of
// operations that change a table. A kind not listed becomes Other.
CMXDBEngine::Route CMXDBEngine::GetRoute() const
{
    switch (m_nKind) {
    case MX_DBKIND_ACCESS:
        return Route::Access;
    case MX_DBKIND_ZRA:
        return Route::Zra;
    case MX_DBKIND_DBASE:
        return Route::Dbase;
    case MX_DBKIND_ZRN:
        return Route::Zrn;
    default:
        return Route::Other;
    }
}

// Calls exactly one of the three functions. The return type is that of the first, so the results
// of the other two must convert to it. ZRA and ZRN are treated alike here; an operation that must
// tell them apart switches on the route itself.
template <class OnZra, class OnAccess, class OnDbase>
auto CMXDBEngine::ByStore(OnZra onZra, OnAccess onAccess, OnDbase onDbase, std::invoke_result_t<OnZra> otherwise)
    -> std::invoke_result_t<OnZra>
{
    switch (GetRoute()) {
    case Route::Zra:
    case Route::Zrn:
        return onZra();
    case Route::Access:
        return onAccess();
    case Route::Dbase:
        return onDbase();
    default:
        return otherwise;
    }
}

namespace {

// The dBase route of an operation on one table: a table kept beside the file goes the
// in-memory way.
template <class OnZra, class OnDbase>
auto SideOr(const CMXDBEngine& engine, const std::string& table, OnZra onZra, OnDbase onDbase)
{
    // The engine and the table name are held by reference, so the returned function must be called
    // while both still live, as ByStore does within the same expression. The side table is looked
    // up at the call, not when the function is built.
    return [&engine, &table, onZra, onDbase]() -> std::invoke_result_t<OnZra> {
        if (MXDbaseHasSideTable(engine, table))
            return onZra();
        return onDbase();
    };
}

} // namespace

// False for the other kinds even when m_zraFile has the table, because there it is an ordinary
// table and the normal route already reaches it.
bool MXDbaseHasSideTable(const CMXDBEngine& engine, const std::string& table)
{
    return engine.m_nKind == MX_DBKIND_DBASE && engine.m_zraFile.FindTable(table) != nullptr;
}

// The file's table goes by the full path or by the bare file name: for "/map/road.dbf" both
// "/map/road.dbf" and "road" match, "road.dbf" does not. The comparison is case-sensitive, and an
// empty path owns no table.
bool MXDbaseIsOwnTable(const CMXDBEngine& engine, const std::string& table)
{
    const std::string& path = engine.m_strPath;
    return !path.empty() && (table == path || table == std::filesystem::path(path).stem().string());
}

// ---------------------------------------------------------------- catalogue

int CMXDBEngine::Open(const std::string& path, const std::string& driver, bool)
{
    // The third argument is not used. The dBase route is given neither path nor driver.
    return ByStore([&] { return OpenZra(path, driver); }, [&] { return OpenAccess(path, driver); },
                   [&] { return OpenDbase(); }, 0);
}

int CMXDBEngine::Close()
{
    // A dBase engine answers 1 without doing anything; its working copy lasts until the
    // destructor.
    return ByStore([&] { return CloseZra(); }, [&] { return CloseAccess(); }, [] { return 1; }, 0);
}

std::unique_ptr<MXStringArray> CMXDBEngine::GetTableNames()
{
    return ByStore([&] { return GetTableNamesZra(); }, [&] { return Odbc().GetTableNames(); },
                   [&] {
                       // Side tables follow the file's own table in the list. They are left out
                       // when the file's list could not be had, so the caller sees null and not a
                       // partial list.
                       auto names = Dbase().GetTableNames();
                       if (names)
                           for (std::int32_t i = 0; i < m_zraFile.GetTableCount(); ++i)
                               names->push_back(m_zraFile.GetTable(i)->GetName());
                       return names;
                   },
                   nullptr);
}

// Access answers -1, which means not counted and not empty. For dBase the file itself is the 1, so
// a file with two side tables gives 3.
int CMXDBEngine::GetTableCount()
{
    switch (GetRoute()) {
    case Route::Access:
        return -1;
    case Route::Dbase:
        return 1 + m_zraFile.GetTableCount();
    default:
        return m_zraFile.GetTableCount();
    }
}

int CMXDBEngine::TableExists(const std::string& table)
{
    // A dBase table named by the engine's path is looked up under the file the store really works
    // on, which may be its working copy.
    return ByStore([&] { return m_zraFile.FindTable(table) ? 1 : 0; }, [&] { return Odbc().TableExists(table); },
                   SideOr(
                       *this, table, [&] { return m_zraFile.FindTable(table) ? 1 : 0; },
                       [&] { return Dbase().TableExists(table == m_strPath ? DbaseFile() : table); }),
                   0);
}

// TableExists leaves the matching of names to the store. This one compares the listed names byte
// for byte, so a difference in case makes a different table.
int CMXDBEngine::TableExistsExact(const std::string& table)
{
    const std::unique_ptr<MXStringArray> names = GetTableNames();
    if (!names)
        return 0;
    for (const std::string& name : *names)
        if (name == table)
            return 1;
    return 0;
}

int CMXDBEngine::CreateTable(const std::string& table, const MXStringArray& names, const MXStringArray& types)
{
    // Checked before any store is touched, so a name that cannot be written leaves no half-made
    // table behind.
    if (!CheckFieldNames(table, names).empty())
        return 0;
    // A dBase store's file is the table named after it; any other table is kept beside
    // it in memory and reaches a file only through a save or an export.
    return ByStore([&] { return CreateTableZra(table, names, types); },
                   [&] { return Odbc().CreateTable(table, names, types); },
                   SideOr(
                       *this, table, [&] { return CreateTableZra(table, names, types); },
                       [&] {
                           return MXDbaseIsOwnTable(*this, table) ? Dbase().CreateTable(names, types)
                                                                  : CreateTableZra(table, names, types);
                       }),
                   0);
}

int CMXDBEngine::CreateTableFromSchema(const CMXSchemaTable& table)
{
    // The names are gathered only for the check; the stores take the fields from the schema table
    // itself.
    MXStringArray names;
    for (std::int16_t i = 0; i < table.GetFieldCount(); ++i)
        names.push_back(table.GetFieldName(i));
    if (!CheckFieldNames(table.GetName(), names).empty())
        return 0;
    return ByStore([&] { return CreateTableFromSchemaZra(table); }, [&] { return Odbc().CreateTableFromSchema(table); },
                   [&] { return Dbase().CreateTableFromSchema(table); }, 0);
}

// dBase and unknown kinds show a message and return 0, so a caller need not show one of its own.
int CMXDBEngine::ApplySchema(const CMXSchema& schema)
{
    switch (GetRoute()) {
    case Route::Zra:
    case Route::Zrn:
        return ApplySchemaZra(schema);
    case Route::Access:
        return Odbc().ApplySchema(schema);
    default:
        ShowMessage(MSG_SCHEMA_UNSUPPORTED);
        return 0;
    }
}

// Other kinds return 0 without a message.
int CMXDBEngine::DropTable(const std::string& table)
{
    return GetRoute() == Route::Access ? Odbc().DropTable(table) : 0;
}

// An unknown kind gives -1, so that it differs from a table without fields.
std::int16_t CMXDBEngine::GetFieldCount(const std::string& table)
{
    return ByStore([&] { return GetFieldCountZra(table); }, [&] { return Odbc().GetFieldCount(table); },
                   SideOr(
                       *this, table, [&] { return GetFieldCountZra(table); }, [&] { return Dbase().GetFieldCount(); }),
                   -1);
}

std::unique_ptr<MXStringArray> CMXDBEngine::GetFieldNames(const std::string& table)
{
    return ByStore([&] { return GetFieldNamesZra(table); }, [&] { return Odbc().GetFieldNames(table); },
                   SideOr(
                       *this, table, [&] { return GetFieldNamesZra(table); }, [&] { return Dbase().GetFieldNames(); }),
                   nullptr);
}

std::string CMXDBEngine::GetFieldType(const std::string& table, const std::string& field)
{
    // A side table of a dBase engine is sent down the ZRA route by this test. For the other kinds
    // the test is false and the engine's own route counts. Many methods below choose their route
    // in the same way.
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Access:
        return Odbc().GetFieldType(table, field);
    case Route::Dbase:
        return Dbase().GetFieldType(field);
    default:
        return GetFieldTypeZra(table, field);
    }
}

// Both the name and the index are taken because the dBase store uses both; the other stores go by
// the index alone.
std::string CMXDBEngine::GetFieldTypeAt(const std::string& table, const std::string& field, std::int16_t nIndex)
{
    return ByStore([&] { return GetFieldTypeAtZra(table, nIndex); },
                   [&] { return Odbc().GetFieldTypeAt(table, nIndex); },
                   SideOr(
                       *this, table, [&] { return GetFieldTypeAtZra(table, nIndex); },
                       [&] { return Dbase().GetFieldTypeAt(field, nIndex); }),
                   std::string());
}

int CMXDBEngine::IsFieldOfType(const std::string& table, const std::string& field, const std::string& type)
{
    const std::unique_ptr<MXStringArray> names = GetFieldNames(table);
    if (!names)
        return 0;
    for (const std::string& name : *names) {
        if (name != field)
            continue;
        // An empty type matches nothing, not even a field whose own type text comes back empty.
        if (type.empty())
            return 0;
        return GetFieldType(table, field) == type ? 1 : 0;
    }
    return 0;
}

// Only dBase fields have a decimal count here; -1 tells the caller that there is none to use.
int CMXDBEngine::GetFieldDecimals(const std::string&, const std::string& field) const
{
    return GetRoute() == Route::Dbase ? Dbase().GetFieldDecimals(field) : -1;
}

bool CMXDBEngine::GetFieldLayout(const std::string& table, const std::string& field, MXFieldLayout& layout)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
    case Route::Zrn:
        return GetFieldLayoutZra(table, field, layout);
    case Route::Dbase: {
        char letter = 0;
        int width = 0;
        int decimals = 0;
        if (!MXDbaseFieldInfo(*this, table, field, letter, width, decimals))
            return false;
        // Name, width and decimals are filled before the letter is judged, so after a false result
        // the layout may be partly written and must not be used.
        layout.name = field;
        layout.width = width;
        // Decimals count for numbers only. An 'F' field of width 12 with 3 decimals comes out as
        // kind 'N', width 12, decimals 3; a 'C' field has 0 whatever the file holds.
        layout.decimals = letter == 'N' || letter == 'F' ? decimals : 0;
        switch (letter) {
        case 'C':
        case 'D':
        case 'L':
            layout.kind = letter;
            return true;
        case 'N':
        case 'F':
            layout.kind = 'N';
            return true;
        default:
            // Other field letters have no counterpart in the layout.
            return false;
        }
    }
    default:
        return false;
    }
}

int CMXDBEngine::GetFieldSize(const std::string& table, const std::string& field)
{
    return GetRoute() == Route::Access ? Odbc().GetFieldSize(table, field) : -1;
}

// The width is known for tables in memory only. A dBase file answers -1 and the remaining kinds 0,
// so neither may be taken for a real width.
std::int16_t CMXDBEngine::GetFieldWidth(const std::string& table, const std::string& field)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
    case Route::Zrn:
        return GetFieldWidthZra(table, field);
    case Route::Dbase:
        return -1;
    default:
        return 0;
    }
}

// ZRN falls to the default and is refused, in step with GetFieldOperations, which offers it
// nothing.
int CMXDBEngine::AddField(const std::string& table, const std::string& field, const std::string& type)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
        return AddFieldZra(table, field, type);
    case Route::Access:
        return Odbc().AddField(table, field, type);
    case Route::Dbase:
        return Dbase().AddField(field, type);
    default:
        return 0;
    }
}

// A dBase engine is refused silently, even for a side table; kinds other than Access and dBase
// also show a message.
int CMXDBEngine::DeleteField(const std::string& table, const std::string& field)
{
    switch (GetRoute()) {
    case Route::Access:
        return Odbc().DeleteField(table, field);
    case Route::Dbase:
        return 0;
    default:
        ShowMessage(MSG_DELETE_FIELD_UNSUPPORTED);
        return 0;
    }
}

int CMXDBEngine::RenameField(const std::string& table, const std::string& oldName, const std::string& newName)
{
    switch (GetRoute()) {
    case Route::Access:
        return Odbc().RenameField(table, oldName, newName);
    case Route::Dbase:
        return Dbase().RenameField();
    default:
        return 0;
    }
}

// Statements run on Access only. Elsewhere the message is shown on each call, so a loop over
// statements should test the kind first.
int CMXDBEngine::ExecuteSQL(const std::string& statement)
{
    if (GetRoute() == Route::Access)
        return Odbc().ExecuteSQL(statement);
    ShowMessage(MSG_SQL_UNSUPPORTED);
    return 0;
}

int CMXDBEngine::ExecuteSQL(const std::string& statement, const std::vector<CMXOdbcStore::RowValue>& values)
{
    if (GetRoute() == Route::Access)
        return Odbc().ExecuteSQL(statement, values);
    ShowMessage(MSG_SQL_UNSUPPORTED);
    return 0;
}

// Only the ODBC store keeps an error text. An empty text from another kind is therefore no sign
// that the last call succeeded.
std::string CMXDBEngine::GetLastError() const
{
    return GetRoute() == Route::Access ? m_odbcStore.GetLastError() : std::string();
}

int CMXDBEngine::RetypeField(const std::string& table, const std::string& field, const std::string& type)
{
    return GetRoute() == Route::Access ? Odbc().RetypeField(table, field, type) : 0;
}

int CMXDBEngine::GetFieldOperations() const
{
    switch (GetRoute()) {
    case Route::Access:
        // A read-only store offers nothing; a writable Access store offers all four operations.
        return m_odbcStore.IsReadOnly() ? 0 : MX_FIELD_ADD | MX_FIELD_DELETE | MX_FIELD_RENAME | MX_FIELD_RETYPE;
    case Route::Zra:
    case Route::Dbase:
        // ZRA tables and dBase files take new fields, nothing else: the ZRA kind cannot
        // delete a field and dBase reports a rename it never makes.
        return MX_FIELD_ADD;
    default:
        return 0;
    }
}

// For kinds other than Access the 0 means that no transaction was begun: Rollback takes nothing
// back there, so a caller that may have to undo must keep the old values itself.
int CMXDBEngine::BeginTrans()
{
    return GetRoute() == Route::Access ? Odbc().BeginTrans() : 0;
}

int CMXDBEngine::CommitTrans()
{
    return GetRoute() == Route::Access ? Odbc().CommitTrans() : 0;
}

int CMXDBEngine::Rollback()
{
    return GetRoute() == Route::Access ? Odbc().Rollback() : 0;
}

int CMXDBEngine::GetRecordCount(const std::string& table)
{
    // A table that is not in memory counts as having 0 records; -1 is kept for an unknown kind.
    const auto zra = [&] {
        const CZrmAttributeTable* found = m_zraFile.FindTable(table);
        return found ? found->GetRecordCount() : 0;
    };
    return ByStore(
        zra, [&] { return Odbc().GetRecordCount(table); },
        SideOr(*this, table, zra, [&] { return Dbase().GetRecordCount(); }), -1);
}

// False from the other kinds comes without a single call of row, so the caller has to read them
// record by record.
bool CMXDBEngine::ReadRows(const std::string& table,
                           const std::function<void(const std::vector<CMXOdbcStore::RowValue>&)>& row)
{
    return GetRoute() == Route::Access && Odbc().ReadRows(table, row);
}

// As with ReadRows, only Access can answer; false elsewhere does not mean that no row matched.
bool CMXDBEngine::SelectRows(const std::string& table, const std::string& field, const CMXOdbcStore::RowValue& value,
                             bool bLike, const std::function<void(const std::vector<CMXOdbcStore::RowValue>&)>& row)
{
    return GetRoute() == Route::Access && Odbc().SelectRows(table, field, value, bLike, row);
}

int CMXDBEngine::ReadRecordColumns(const std::string& table, int nId, std::vector<CMXOdbcStore::RecordColumn>& columns,
                                   std::vector<CMXOdbcStore::RowValue>& values)
{
    // Emptied before the kind is tested, so a result of -1 leaves no columns of an earlier record
    // behind.
    columns.clear();
    values.clear();
    return GetRoute() == Route::Access ? Odbc().ReadRecord(table, nId, columns, values) : -1;
}

// ---------------------------------------------------------------- records

int CMXDBEngine::InsertRecord(const std::string& table, int nId, const MXStringArray& values, MXValueMisfit& misfit)
{
    // Reset first, so that a refusal for another reason, such as a ZRN table, does not carry an
    // old misfit.
    misfit = MXValueMisfit();
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
        return InsertRecordZra(table, nId, values, misfit);
    case Route::Access:
        return Odbc().InsertRecord(table, nId, values, misfit);
    case Route::Dbase:
        return Dbase().InsertRecord(nId, values, misfit);
    default:
        return 0;
    }
}

// For callers that need only success or failure; the reason for a refusal is dropped.
int CMXDBEngine::InsertRecord(const std::string& table, int nId, const MXStringArray& values)
{
    MXValueMisfit misfit;
    return InsertRecord(table, nId, values, misfit);
}

int CMXDBEngine::InsertEmptyRecord(const std::string& table, int nId)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
        return InsertEmptyRecordZra(table, nId);
    case Route::Access:
        return Odbc().InsertEmptyRecord(table, nId);
    case Route::Dbase:
        return Dbase().InsertEmptyRecord(nId);
    default:
        return 0;
    }
}

// Names and types reach the Access store only. The dBase file and the tables in memory take the
// values by position, so these must stand in the table's own field order.
int CMXDBEngine::InsertRecordByFields(const std::string& table, const MXStringArray& names, const MXStringArray& types,
                                      const MXStringArray& values)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Access:
        return Odbc().InsertRecordByFields(table, names, types, values);
    case Route::Dbase:
        return Dbase().InsertRecordByFields(values);
    default:
        return InsertRecordByFieldsZra(table, values);
    }
}

// Changes one field of the record with this id. Kinds other than Access and dBase go to the tables
// in memory, ZRN among them.
int CMXDBEngine::UpdateValue(const std::string& table, const std::string& field, const std::string& value, int nId)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Access:
        return Odbc().UpdateValue(table, field, value, nId);
    case Route::Dbase:
        return Dbase().UpdateValue(field, value, nId);
    default:
        return UpdateValueZra(table, field, value, nId);
    }
}

int CMXDBEngine::UpdateRecordByFields(const std::string& table, const MXStringArray& names, const MXStringArray& types,
                                      const MXStringArray& values)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Access:
        return Odbc().UpdateRecordByFields(table, names, types, values);
    case Route::Dbase:
        return Dbase().InsertRecordByFields(values);
    default:
        return UpdateRecordByFieldsZra(table, names, values);
    }
}

// True for whatever table a dBase engine does not hold in memory, without a check that the name is
// the file's own.
bool CMXDBEngine::IsDbaseFileTable(const std::string& table) const
{
    return m_nKind == MX_DBKIND_DBASE && !MXDbaseHasSideTable(*this, table);
}

bool CMXDBEngine::HasKeyField(const std::string& table) const
{
    // A dBase file has no id field, so its first field is data and must be copied or edited like
    // the others.
    if (IsDbaseFileTable(table))
        return false;
    // The file's table has been dealt with above, so a dBase engine that gets here is asked about
    // a side table.
    const bool bSide = m_nKind == MX_DBKIND_DBASE;
    // A table in memory is keyed by its records' ids; its first field holds the id only
    // when it is the "ID" field.
    if (bSide || m_nKind == MX_DBKIND_ZRA || m_nKind == MX_DBKIND_ZRN) {
        const CZrmAttributeTable* found = m_zraFile.FindTable(table);
        // The name is compared in upper case, so "Id" counts as well. A missing table is taken as
        // keyed, a table without fields is not.
        return !found || (found->GetFieldCount() > 0 && ZrmUpperName(found->GetField(0)->m_strName) == "ID");
    }
    return true;
}

int CMXDBEngine::WriteEntityRow(const std::string& table, int nId, const MXStringArray& names,
                                const MXStringArray& types, const MXStringArray& values, MXValueMisfit& misfit)
{
    misfit = MXValueMisfit();
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
    case Route::Zrn: {
        const CZrmAttributeTable* found = m_zraFile.FindTable(table);
        // A whole row needs a value for each field: with three fields, two values are refused
        // before anything is written.
        if (!found || values.size() < static_cast<std::size_t>(found->GetFieldCount()))
            return 0;
        std::vector<int> fields(static_cast<std::size_t>(found->GetFieldCount()));
        // Positions 0, 1, 2 and so on, so the whole row goes through the same writer as a choice
        // of fields.
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = static_cast<int>(i);
        return WriteEntityFieldsZra(table, nId, fields, values, misfit, nullptr);
    }
    case Route::Dbase:
        return Dbase().WriteRow(nId, values, misfit);
    case Route::Access: {
        std::int16_t nFound = 0;
        // Finds out whether the row exists by reading one value: column 1 when more than the id is
        // to be written, else column 0. Only nFound matters, the value is dropped.
        GetValueByIndex(nFound, table, nId, static_cast<std::int16_t>(names.size() > 1 ? 1 : 0));
        // The row is there and only its id was given, so no field is left to update; this counts
        // as success.
        if (nFound != 0 && names.size() == 1)
            return 1;
        // Neither of these calls takes the misfit, so on the Access route it stays empty even when
        // the write fails.
        return nFound != 0 ? UpdateRecordByFields(table, names, types, values)
                           : InsertRecordByFields(table, names, types, values);
    }
    default:
        return 0;
    }
}

// Writes chosen fields of one row, where fields[k] is the table position of values[k]. Of the
// routes below only the in-memory one fills pStored; for dBase and Access it stays emptied, and a
// caller that wants to undo must read the old row in another way.
int CMXDBEngine::WriteEntityFields(const std::string& table, int nId, const std::vector<int>& fields,
                                   const MXStringArray& values, MXValueMisfit& misfit, MXStoredWrite* pStored)
{
    MXResetMisfit(misfit);
    if (pStored) {
        // Emptied with its room kept: a run writes row after row.
        pStored->bHadRow = false;
        pStored->before.clear();
        pStored->after.clear();
        pStored->widened.clear();
    }
    // The two lists run in parallel, so unequal lengths would pair values with the wrong fields.
    if (fields.size() != values.size())
        return 0;
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
    case Route::Zrn:
        return WriteEntityFieldsZra(table, nId, fields, values, misfit, pStored);
    case Route::Dbase:
        return Dbase().WriteFields(nId, fields, values, misfit);
    case Route::Access: {
        // The id field and the fields written: the others keep their values.
        const std::unique_ptr<MXStringArray> all = GetFieldNames(table);
        if (!all || all->empty())
            return 0;
        // The table's first field is taken as the id, and nId is its value whatever the caller
        // passed for position 0.
        MXStringArray names{all->front()};
        MXStringArray types{GetFieldType(table, all->front())};
        MXStringArray row{std::to_string(nId)};
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // Position 0 is already in the row, and a position outside the table is passed over
            // without an error. For a table ID, NAME, LANES with nId 7, fields 0 and 2 and values
            // "x" and "y", the row becomes ID = 7, LANES = "y".
            if (fields[k] <= 0 || static_cast<std::size_t>(fields[k]) >= all->size())
                continue;
            const std::string& name = (*all)[static_cast<std::size_t>(fields[k])];
            names.push_back(name);
            types.push_back(GetFieldType(table, name));
            row.push_back(values[k]);
        }
        // When no field was left, only the id is passed on: a missing row is then made with its id
        // alone, and an existing one is reported as written.
        return WriteEntityRow(table, nId, names, types, row, misfit);
    }
    default:
        return 0;
    }
}

bool CMXDBEngine::CanHoldValue(const std::string& table, const std::string& field, const std::string& value,
                               MXValueMisfit& misfit)
{
    misfit = MXValueMisfit();
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
    case Route::Zrn:
        return CanHoldValueZra(table, field, value, misfit);
    case Route::Dbase:
        return Dbase().CanHold(field, value, misfit);
    case Route::Access:
        // Only the field's existence is tested here, through its type text; the value is not
        // judged and misfit stays empty.
        return !GetFieldType(table, field).empty();
    default:
        return false;
    }
}

// An empty text means that the field may be added; otherwise the text is a message that can be
// shown as it is. Nothing is changed, so it can be asked before AddField.
std::string CMXDBEngine::CheckNewField(const std::string& table, const std::string& field, const std::string& type)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
    case Route::Zrn:
        return CheckNewFieldZra(table, field, type);
    case Route::Dbase:
        return Dbase().CheckNewField(field, type);
    case Route::Access:
        if (m_odbcStore.IsReadOnly())
            return "읽기 전용 데이터베이스에는 필드를 추가할 수 없습니다.";
        if (!CMXOdbcStore::IsValidName(field))
            return "필드 이름 '" + field + "'은(는) 이 데이터베이스에서 쓸 수 없습니다.";
        // A type text comes back only for a field that exists, which makes this the test for a
        // duplicate name.
        if (!GetFieldType(table, field).empty())
            return "필드 '" + field + "'이(가) 이미 있습니다.";
        return std::string();
    default:
        return "이 데이터베이스 종류에는 필드를 추가할 수 없습니다.";
    }
}

// A dBase engine uses the file's code page for its own table only. Side tables, and tables of
// other names, are CP949 like the tables in memory.
std::string CMXDBEngine::GetTextEncoding(const std::string& table) const
{
    if (m_nKind == MX_DBKIND_ACCESS)
        return "UTF-8";
    if (m_nKind == MX_DBKIND_DBASE && !MXDbaseHasSideTable(*this, table) && MXDbaseIsOwnTable(*this, table))
        return Dbase().CodePageName();
    return "CP949";
}

std::string CMXDBEngine::CheckFieldNames(const std::string& table, const MXStringArray& names) const
{
    // The tables in memory are written as CP949 text files; a dBase file in its own code
    // page; an ODBC store keeps any character.
    const bool bDbaseFile =
        m_nKind == MX_DBKIND_DBASE && !MXDbaseHasSideTable(*this, table) && MXDbaseIsOwnTable(*this, table);
    if (m_nKind == MX_DBKIND_ACCESS)
        return std::string();
    // The first name that cannot be written decides, and its message is returned; later names are
    // not looked at. An empty list passes.
    for (const std::string& name : names) {
        const std::string why = bDbaseFile ? Dbase().CheckFieldName(name) : MXUnwritableNameMessage(table, name);
        if (!why.empty())
            return why;
    }
    return std::string();
}

// An empty head takes only the field out of a dBase file (it changed since the field was
// added); a last field of another name is left alone.
int CMXDBEngine::RemoveAddedField(const std::string& table, const std::string& field, const std::string& head,
                                  std::uint64_t size)
{
    // Only the dBase route uses head and size. Access deletes the field by its name, and a table
    // in memory has its own way back.
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
        return RemoveAddedFieldZra(table, field);
    case Route::Dbase:
        return Dbase().TakeBackLastField(field, head, size);
    case Route::Access:
        return Odbc().DeleteField(table, field);
    default:
        return 0;
    }
}

// Hands out the head and size in the form RemoveAddedField takes them. No table is named: it is
// about the file, never a side table.
bool CMXDBEngine::ReadDbaseFileHead(std::string& head, std::uint64_t& size) const
{
    return m_nKind == MX_DBKIND_DBASE && Dbase().ReadFileHead(head, size);
}

// The bytes are emptied first, so a failed read cannot leave those of another record to be written
// back.
bool CMXDBEngine::ReadDbaseRecordBytes(int nId, std::string& bytes) const
{
    bytes.clear();
    return m_nKind == MX_DBKIND_DBASE && Dbase().ReadRecordBytes(nId, bytes);
}

// The counterpart of ReadDbaseRecordBytes: it puts a record back as raw bytes, with no field
// values to be fitted.
int CMXDBEngine::WriteDbaseRecordBytes(int nId, const std::string& bytes)
{
    return m_nKind == MX_DBKIND_DBASE ? Dbase().WriteRecordBytes(nId, bytes) : 0;
}

// Writes like the dBase route of WriteEntityFields, but also hands back the record as it was
// before and after. It has no table argument and goes to the file, so a side table must not be
// written through it.
int CMXDBEngine::WriteDbaseFields(int nId, const std::vector<int>& fields, const MXStringArray& values,
                                  MXValueMisfit& misfit, std::string& before, std::string& after)
{
    misfit = MXValueMisfit();
    before.clear();
    after.clear();
    return m_nKind == MX_DBKIND_DBASE ? Dbase().WriteFields(nId, fields, values, misfit, &before, &after) : 0;
}

int CMXDBEngine::ReadRowValues(const std::string& table, int nId, MXStringArray& values)
{
    // Cleared before the kind is tested, so -1 comes with an empty list.
    values.clear();
    if (GetRoute() != Route::Access)
        return -1;
    std::vector<CMXOdbcStore::RecordColumn> columns;
    std::vector<CMXOdbcStore::RowValue> read;
    const int nResult = Odbc().ReadRecord(table, nId, columns, read);
    // One text for each column, in the store's order, so a position in values is a field position.
    for (const CMXOdbcStore::RowValue& value : read)
        values.push_back(CMXOdbcStore::FormatValue(value, false));
    return nResult;
}

// The caller says whether the row exists, which saves the probing read of WriteEntityRow. A wrong
// bHadRow would choose an update for a missing row or an insert for an existing one.
int CMXDBEngine::WriteRowFields(const std::string& table, bool bHadRow, const MXStringArray& names,
                                const MXStringArray& types, const MXStringArray& values)
{
    if (GetRoute() != Route::Access || names.empty())
        return 0;
    // With the id alone there is nothing to update in an existing row, which counts as done.
    if (bHadRow && names.size() == 1)
        return 1;
    return bHadRow ? Odbc().UpdateRecordByFields(table, names, types, values)
                   : Odbc().InsertRecordByFields(table, names, types, values);
}

// The new id comes before the source id; both are plain ints, so the compiler does not notice a
// swap. A dBase file's table is refused with 0.
int CMXDBEngine::CopyRecord(const std::string& table, int nNewId, int nSourceId)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Access:
        return Odbc().CopyRecord(table, nNewId, nSourceId);
    case Route::Dbase:
        return 0;
    default:
        return CopyRecordZra(table, nNewId, nSourceId);
    }
}

// ZRN and unknown kinds are refused with 0, as in InsertRecord.
int CMXDBEngine::DeleteRecord(const std::string& table, int nId)
{
    switch (MXDbaseHasSideTable(*this, table) ? Route::Zra : GetRoute()) {
    case Route::Zra:
        return DeleteRecordZra(table, nId);
    case Route::Access:
        return Odbc().DeleteRecord(table, nId);
    case Route::Dbase:
        return Dbase().DeleteRecord(nId);
    default:
        return 0;
    }
}

std::unique_ptr<MXStringArray> CMXDBEngine::GetRecordValues(const std::string& table, int nId, std::int16_t nFieldCount)
{
    const auto zra = [&]() -> std::unique_ptr<MXStringArray> {
        MXStringArray texts;
        bool bTableFound = false;
        const bool bFound = ReadRecordTexts(table, nId, texts, bTableFound);
        // Null says that the table is missing; an empty list says that the table is there but has
        // no such record. Callers can tell the two apart.
        if (!bTableFound)
            return nullptr;
        auto values = std::make_unique<MXStringArray>();
        if (bFound) {
            // Held between 0 and the number of texts: of 5 texts, a count of 3 gives 3, a count of
            // 9 gives 5 and a count of -1 gives none.
            const auto count =
                std::min<std::size_t>(texts.size(), static_cast<std::size_t>(std::max<int>(nFieldCount, 0)));
            values->assign(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count));
        }
        return values;
    };
    // The dBase file is not given nFieldCount, so its result may be longer than the count asked
    // for.
    return ByStore(
        zra, [&] { return Odbc().GetRecordValues(table, nId, nFieldCount); },
        SideOr(*this, table, zra, [&] { return Dbase().GetRecordValues(nId); }), nullptr);
}

std::string CMXDBEngine::GetValueByIndex(std::int16_t& nFound, const std::string& table, int nId, std::int16_t nIndex)
{
    const auto zra = [&] {
        nFound = 0;
        MXStringArray texts;
        bool bTableFound = false;
        // A missing table, a missing record and an index outside the row all end alike: empty text
        // and nFound 0.
        if (!ReadRecordTexts(table, nId, texts, bTableFound) || nIndex < 0 ||
            static_cast<std::size_t>(nIndex) >= texts.size())
            return std::string();
        // nFound receives the number of fields in the row, not a position. It is what tells an
        // empty value from a missing one.
        nFound = static_cast<std::int16_t>(texts.size());
        return texts[static_cast<std::size_t>(nIndex)];
    };
    return ByStore(
        zra, [&] { return Odbc().GetValueByIndex(nFound, table, nId, nIndex); },
        SideOr(*this, table, zra, [&] { return Dbase().GetValueByIndex(nFound, nId, nIndex); }), std::string());
}

std::string CMXDBEngine::GetValueByName(std::int16_t& nFound, const std::string& table, int nId,
                                        const std::string& field)
{
    const auto zra = [&] {
        nFound = 0;
        MXStringArray texts;
        bool bTableFound = false;
        if (!ReadRecordTexts(table, nId, texts, bTableFound))
            return std::string();
        // Not tested for null: a record has just been read from this table, so it is there.
        const CZrmAttributeTable* found = m_zraFile.FindTable(table);
        // The asked name is brought into element form before it is compared, since the stored
        // names are matched exactly.
        const std::string wanted = ZrmElementName(field);
        // Bounded by both counts, because a record may hold fewer texts than the table has fields.
        for (std::int32_t i = 0; i < found->GetFieldCount() && static_cast<std::size_t>(i) < texts.size(); ++i) {
            if (found->GetField(i)->m_strName == wanted) {
                nFound = static_cast<std::int16_t>(texts.size());
                return texts[static_cast<std::size_t>(i)];
            }
        }
        return std::string();
    };
    return ByStore(
        zra, [&] { return Odbc().GetValueByName(nFound, table, nId, field); },
        SideOr(*this, table, zra,
               [&] {
                   // The store's own table is read from the file it works on; any other
                   // file of the map's folder as it lies there (read only).
                   if (MXDbaseIsOwnTable(*this, table))
                       return Dbase().GetValueByName(nFound, DbaseFile(), nId, field);
                   return CMXDbaseStore(m_strPath, &m_dbaseSharedRecords).GetValueByName(nFound, table, nId, field);
               }),
        std::string());
}

// Only Access answers; the types are not used, and the other kinds give null.
std::unique_ptr<MXStringArray> CMXDBEngine::GetValuesByFieldNames(const std::string& table, const std::string& id,
                                                                  const MXStringArray& names, const MXStringArray&)
{
    return GetRoute() == Route::Access ? Odbc().GetValuesByFieldNames(table, id, names) : nullptr;
}

// Renames imported fields that would clash with the key field "ID", and returns a message that
// lists the new names, or an empty text when nothing was renamed. The caller's list is changed in
// place.
std::string MXRenameFieldsLikeTheKey(const std::string& table, MXStringArray& names)
{
    const auto taken = [&names](const std::string& name) {
        return std::any_of(names.begin(), names.end(),
                           [&name](const std::string& held) { return MXSameTextIgnoringCase(held, name); });
    };
    std::string message;
    // Starts at 1 because the first name is the key itself and has to stay.
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (!MXSameTextIgnoringCase(names[i], "ID"))
            continue;
        std::string free;
        // Counts up until no field has the name, whatever its case. With ID, Id, ID_1 the second
        // field tries ID_1, finds it taken and becomes ID_2.
        for (int n = 1; free.empty() || taken(free); ++n)
            free = "ID_" + std::to_string(n);
        message += (message.empty() ? "테이블 " + table + ": " : ", ") + "필드 " + names[i] + "은(는) " + free;
        // Stored at once so that the next search sees the name as taken: ID, id, Id becomes ID,
        // ID_1, ID_2.
        names[i] = free;
    }
    // The closing words are added once, after the last renamed field.
    if (!message.empty())
        message += "(으)로 가져왔습니다. 필드 ID에는 지도의 객체 번호를 둡니다.";
    return message;
}

// ---------------------------------------------------------------- engine array

CMXDBEngine* CMXDBEngineArray::FindByDataSetId(int nDataSetId) const
{
    // The id is cut down to a short before comparing, as MXConnectStore is given it, so ids that
    // differ only above 16 bits find the same engine. Null entries are skipped and the first match
    // wins.
    const auto key = static_cast<short>(nDataSetId);
    for (CMXDBEngine* engine : m_arrEngines)
        if (engine && engine->m_nDataSetId == key)
            return engine;
    return nullptr;
}

// Takes each matching engine out of the array but deletes none. A caller that needs the engine
// must fetch the pointer first, as MXDisconnectStore does, and delete it afterwards.
void CMXDBEngineArray::RemoveByDataSetId(int nDataSetId)
{
    const auto key = static_cast<short>(nDataSetId);
    std::erase_if(m_arrEngines, [key](const CMXDBEngine* engine) { return engine && engine->m_nDataSetId == key; });
}
