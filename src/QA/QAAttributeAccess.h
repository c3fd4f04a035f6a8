#pragma once
// The one way the Q/A checks read an entity's attribute value. Table and field names
// come from Q/A tables and map layers, that is from outside text: they are looked up in
// the store's own catalogue (exactly, else ignoring the case of A-Z) and only the
// store's own spelling goes on to the attribute engine, which binds the entity id and
// quotes the names. No name from a table ever becomes SQL text.
#include "Database/MXOdbcStore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CMXDBEngine;

enum class QAAttributeRead
{
    Found,
    // The store has no such table (or the name could never be one).
    NoTable,
    NoField,
    // The table has no record of the entity.
    NoRecord
};

QAAttributeRead QAReadAttributeValue(CMXDBEngine& engine, const std::string& table, const std::string& field,
                                     int nEntityId, std::string& value);

// The attribute reads of one check run on one store, each asked of the store once: the
// catalogue (table and field names), each field value of a record, and each record's
// values for comparisons. A store reached through ODBC is read a whole table at a time
// (one query instead of one per record); the values come out as the engine's own reads
// give them. A check run changes no attribute, so nothing goes stale while the reader
// lives. Without an engine every read finds nothing.
class CQAAttributeCache
{
public:
    using Strings = std::vector<std::string>;

    explicit CQAAttributeCache(CMXDBEngine* engine = nullptr) : m_pEngine(engine) {}
    CQAAttributeCache(const CQAAttributeCache&) = delete;
    CQAAttributeCache& operator=(const CQAAttributeCache&) = delete;

    // Forgets everything read and reads from the engine from now on.
    void Reset(CMXDBEngine* engine);
    CMXDBEngine* GetEngine() const { return m_pEngine; }

    // The field of the entity's record, as the engine's read by name gives it.
    QAAttributeRead Read(const std::string& table, const std::string& field, int nEntityId, std::string& value);
    // The value, empty when it cannot be read.
    std::string Value(const std::string& table, const std::string& field, int nEntityId);
    // The store's field names of the table in store order; null without such a table.
    const Strings* FieldNames(const std::string& table);
    // One value per field of the entity's record, as the engine gives a whole record;
    // null when the table or the record is missing.
    const Strings* RecordValues(const std::string& table, int nEntityId);

    // Reads asked of the cache, and questions that went to the store.
    long long GetReadCount() const { return m_nReads; }
    long long GetQueryCount() const { return m_nQueries; }

private:
    struct Table
    {
        std::string name;
        // Field names in store order; null until asked.
        std::unique_ptr<Strings> fields;
        bool bFieldsRead = false;
        // Wanted field spelling -> position in fields (-1: none).
        std::map<std::string, int> fieldPositions;
        // (entity id, field position) -> value; none when the record has no value.
        std::unordered_map<std::uint64_t, std::optional<std::string>> values;
        // Entity id -> record values; null when the record is missing.
        std::unordered_map<int, std::unique_ptr<Strings>> records;
        // ODBC stores: the table's rows by entity id, read at the first record asked for.
        bool bScanned = false;
        bool bScanUsable = false;
        std::unordered_map<int, std::vector<CMXOdbcStore::RowValue>> rows;
    };
    // The store's table of the wanted name; null when none.
    Table* FindTable(const std::string& wanted);
    int FieldPosition(Table& table, const std::string& wanted);
    const Strings* Fields(Table& table);
    // Reads the whole table when the store allows it; false when records must be asked
    // for one by one.
    bool ScanTable(Table& table);

    CMXDBEngine* m_pEngine = nullptr;
    bool m_bTablesRead = false;
    std::unique_ptr<Strings> m_pTableNames;
    // Wanted table spelling -> index into m_tables (-1: none).
    std::map<std::string, int> m_tablePositions;
    std::vector<std::unique_ptr<Table>> m_tables;
    long long m_nReads = 0;
    long long m_nQueries = 0;
};
