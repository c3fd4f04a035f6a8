// Merging the attribute store of another map file into a data set's store.
#include "Database/MXStoreMerge.h"

#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Database/MXSchema.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace {

bool IsKeyName(const std::string& name)
{
    return name.size() == 2 && (name[0] == 'I' || name[0] == 'i') && (name[1] == 'D' || name[1] == 'd');
}

struct TableFields
{
    std::string table;
    std::vector<std::string> names;
    std::vector<std::string> types;
};

std::string MissingFieldMessage(const std::string& table, const std::string& field)
{
    return table + " 테이블 또는 " + field + " 필드가 존재하지 않습니다.";
}

// Every table of the source with its fields and their types; false with the message
// when a name cannot be used or a field has no type.
bool ReadSourceTables(CMXDBEngine& source, std::vector<TableFields>& tables, std::string& message)
{
    const std::unique_ptr<MXStringArray> names = source.GetTableNames();
    if (!names)
        return true;
    for (const std::string& table : *names) {
        const std::unique_ptr<MXStringArray> fields = source.GetFieldNames(table);
        // A table whose fields cannot be had is left out.
        if (!fields)
            continue;
        TableFields entry{table, {}, {}};
        for (const std::string& field : *fields) {
            const std::string type = source.GetFieldType(table, field);
            // Names come from another file: they must be usable as quoted identifiers.
            if (type.empty() || !CMXOdbcStore::IsValidName(table) || !CMXOdbcStore::IsValidName(field)) {
                message = MissingFieldMessage(table, field);
                return false;
            }
            entry.names.push_back(field);
            entry.types.push_back(type);
        }
        tables.push_back(std::move(entry));
    }
    return true;
}

bool HasField(CMXDBEngine& target, const std::string& table, const std::string& field)
{
    const std::unique_ptr<MXStringArray> names = target.GetFieldNames(table);
    if (!names)
        return false;
    for (const std::string& name : *names)
        if (CMXOdbcStore::IsValidName(name) && name.size() == field.size() &&
            std::equal(name.begin(), name.end(), field.begin(),
                       [](char a, char b) { return std::toupper((unsigned char)a) == std::toupper((unsigned char)b); }))
            return true;
    return false;
}

} // namespace

CMXDBEngine* MXOpenStoreToRead(const std::string& path, const std::string& driver)
{
    auto engine = std::make_unique<CMXDBEngine>();
    const int nKind = MXStorageKindOfType(driver);
    engine->m_nKind = nKind < 0 ? MX_DBKIND_ACCESS : nKind;
    if (engine->Open(path, driver, false) != 1)
        return nullptr;
    return engine.release();
}

bool MXMergeStoreTables(CMXDBEngine& source, CMXDBEngine& target, std::string& message)
{
    std::vector<TableFields> tables;
    if (!ReadSourceTables(source, tables, message))
        return false;
    for (const TableFields& entry : tables) {
        if (target.TableExists(entry.table)) {
            for (std::size_t i = 0; i < entry.names.size(); ++i)
                if (!HasField(target, entry.table, entry.names[i]) &&
                    target.AddField(entry.table, entry.names[i], entry.types[i]) != 1) {
                    message = MissingFieldMessage(entry.table, entry.names[i]);
                    return false;
                }
            continue;
        }
        CMXSchemaTable schema;
        schema.SetName(entry.table);
        for (std::size_t i = 0; i < entry.names.size(); ++i)
            schema.AddField(entry.types[i], entry.names[i]);
        if (target.CreateTableFromSchema(schema) != 1) {
            message = MissingFieldMessage(entry.table, entry.names.empty() ? std::string() : entry.names.front());
            return false;
        }
    }
    return true;
}

bool MXCopyStoreRow(CMXDBEngine& source, const std::string& sourceTable, CMXDBEngine& target,
                    const std::string& targetTable, int nSourceId, int nNewId)
{
    const std::unique_ptr<MXStringArray> names = source.GetFieldNames(sourceTable);
    if (!names || names->empty())
        return false;
    const std::unique_ptr<MXStringArray> values =
        source.GetRecordValues(sourceTable, nSourceId, static_cast<std::int16_t>(names->size()));
    if (!values || values->empty())
        return false;
    if (target.InsertEmptyRecord(targetTable, nNewId) != 1)
        return false;
    // The key field takes the new id; every other field its value, found by name, since
    // the target table may order its fields otherwise.
    const bool bFirstIsKey = source.m_nKind == MX_DBKIND_ACCESS;
    for (std::size_t i = 0; i < names->size() && i < values->size(); ++i) {
        if ((i == 0 && bFirstIsKey) || IsKeyName((*names)[i]))
            continue;
        target.UpdateValue(targetTable, (*names)[i], (*values)[i], nNewId);
    }
    return true;
}
