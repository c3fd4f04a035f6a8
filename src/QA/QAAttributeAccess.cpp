/*
 * Resolves outside table and field names against the store's catalogue and reads attribute values,
 * either directly or through a cache. QAReadAttributeValue asks the engine afresh on each call,
 * while CQAAttributeCache::Read and RecordValues go through FindTable, then the field list, then
 * ScanTable. If the scan worked, values come from the rows in memory; otherwise each record is
 * asked for once and its answer kept. Misses are remembered like hits, so a wrong name or an
 * absent record costs no second query.
 */
#include "QA/QAAttributeAccess.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXTextCompare.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Position of the catalogue's own spelling of the name: the exact one, else the first
// that differs only in the case of A-Z; -1 when none.
int CatalogueIndex(const MXStringArray* names, const std::string& wanted)
{
    // A null list stands for a catalogue that could not be had and gives the same -1 as an unknown
    // name.
    if (!names || !CMXOdbcStore::IsValidName(wanted))
        return -1;
    // The exact pass must finish before the loose one starts: with "ROAD" and "Road" in the store,
    // wanting "Road" has to give position 1, not the 0 that a single loose pass would stop at.
    for (std::size_t i = 0; i < names->size(); ++i)
        if ((*names)[i] == wanted)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < names->size(); ++i)
        if (MXSameTextIgnoringCase((*names)[i], wanted))
            return static_cast<int>(i);
    return -1;
}

std::optional<std::string> CatalogueName(const MXStringArray* names, const std::string& wanted)
{
    // Returns a copy, so the name outlives the catalogue list, which QAReadAttributeValue holds
    // only as a temporary.
    const int nIndex = CatalogueIndex(names, wanted);
    if (nIndex < 0)
        return std::nullopt;
    return (*names)[static_cast<std::size_t>(nIndex)];
}

// A key stored as text: digits with an optional sign, as a whole number.
bool ParseWholeNumber(const std::string& text, long long& value)
{
    // Eighteen characters hold at most 18 digits, which fit in a long long, so the sum below
    // cannot overflow. Longer text is refused even if it has leading zeros.
    if (text.empty() || text.size() > 18)
        return false;
    // A sign moves the start to 1, and a sign alone then fails the next test. For "-42", n goes 4,
    // 42 and the result is -42; value is left untouched on failure.
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size())
        return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -n : n;
    return true;
}

} // namespace

QAAttributeRead QAReadAttributeValue(CMXDBEngine& engine, const std::string& table, const std::string& field,
                                     int nEntityId, std::string& value)
{
    value.clear();
    const std::optional<std::string> storeTable = CatalogueName(engine.GetTableNames().get(), table);
    if (!storeTable)
        return QAAttributeRead::NoTable;
    // The fields are asked for under the store's own spelling of the table, so the table has to be
    // resolved first.
    const std::optional<std::string> storeField = CatalogueName(engine.GetFieldNames(*storeTable).get(), field);
    if (!storeField)
        return QAAttributeRead::NoField;
    std::int16_t nFound = 0;
    value = engine.GetValueByName(nFound, *storeTable, nEntityId, *storeField);
    return nFound != 0 ? QAAttributeRead::Found : QAAttributeRead::NoRecord;
}

// ---------------------------------------------------------------- the cache

void CQAAttributeCache::Reset(CMXDBEngine* engine)
{
    // The read and query counters are kept and go on adding up across engines. Pointers given out
    // by FieldNames and RecordValues end here, as the tables that own them are destroyed.
    m_pEngine = engine;
    m_bTablesRead = false;
    m_pTableNames.reset();
    m_tablePositions.clear();
    m_tables.clear();
}

CQAAttributeCache::Table* CQAAttributeCache::FindTable(const std::string& wanted)
{
    if (!m_pEngine)
        return nullptr;
    // Keyed by the spelling asked for, so "road" and "ROAD" get an entry each, though both may
    // lead to one Table. A stored -1 answers a known miss.
    if (const auto it = m_tablePositions.find(wanted); it != m_tablePositions.end())
        return it->second < 0 ? nullptr : m_tables[static_cast<std::size_t>(it->second)].get();
    if (!m_bTablesRead) {
        // The flag is set apart from the pointer so that a null catalogue is not asked for again.
        m_bTablesRead = true;
        ++m_nQueries;
        m_pTableNames = m_pEngine->GetTableNames();
    }
    const std::optional<std::string> name = CatalogueName(m_pTableNames.get(), wanted);
    int nPosition = -1;
    if (name) {
        // Another spelling may already have created this table. Sharing it keeps one set of rows
        // and values per store table.
        for (std::size_t i = 0; i < m_tables.size() && nPosition < 0; ++i)
            if (m_tables[i]->name == *name)
                nPosition = static_cast<int>(i);
        if (nPosition < 0) {
            auto table = std::make_unique<Table>();
            table->name = *name;
            // Tables are held by pointer, so a Table* returned earlier stays valid when the vector
            // grows.
            m_tables.push_back(std::move(table));
            nPosition = static_cast<int>(m_tables.size()) - 1;
        }
    }
    m_tablePositions.emplace(wanted, nPosition);
    return nPosition < 0 ? nullptr : m_tables[static_cast<std::size_t>(nPosition)].get();
}

const CQAAttributeCache::Strings* CQAAttributeCache::Fields(Table& table)
{
    // Needs a non-null engine, which holds for any Table that came from FindTable. A null result
    // is remembered too.
    if (!table.bFieldsRead) {
        table.bFieldsRead = true;
        ++m_nQueries;
        table.fields = m_pEngine->GetFieldNames(table.name);
    }
    return table.fields.get();
}

int CQAAttributeCache::FieldPosition(Table& table, const std::string& wanted)
{
    if (const auto it = table.fieldPositions.find(wanted); it != table.fieldPositions.end())
        return it->second;
    const int nPosition = CatalogueIndex(Fields(table), wanted);
    table.fieldPositions.emplace(wanted, nPosition);
    return nPosition;
}

const CQAAttributeCache::Strings* CQAAttributeCache::FieldNames(const std::string& table)
{
    Table* found = FindTable(table);
    return found ? Fields(*found) : nullptr;
}

QAAttributeRead CQAAttributeCache::Read(const std::string& table, const std::string& field, int nEntityId,
                                        std::string& value)
{
    ++m_nReads;
    value.clear();
    Table* found = FindTable(table);
    if (!found)
        return QAAttributeRead::NoTable;
    const int nField = FieldPosition(*found, field);
    if (nField < 0)
        return QAAttributeRead::NoField;
    // The field is resolved before the scan, so an unknown field gives NoField whether or not the
    // record exists.
    if (ScanTable(*found)) {
        const auto row = found->rows.find(nEntityId);
        if (row == found->rows.end())
            return QAAttributeRead::NoRecord;
        // ScanTable accepts only rows as wide as the field list, so nField is a valid cell index.
        // The false here goes with reads by name; RecordValues passes true for whole records, and
        // the two forms must not be swapped.
        value = CMXOdbcStore::FormatValue(row->second[static_cast<std::size_t>(nField)], false);
        return QAAttributeRead::Found;
    }
    // The id fills the upper 32 bits and the field position the lower: id 5 with field 2 gives 5 *
    // 2^32 + 2 = 21474836482, so no two pairs share a key.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(nEntityId)) << 32) | static_cast<std::uint32_t>(nField);
    auto it = found->values.find(key);
    if (it == found->values.end()) {
        ++m_nQueries;
        std::int16_t nFound = 0;
        // The fields pointer cannot be null here, since a position of 0 or more was found in that
        // list.
        std::string read = m_pEngine->GetValueByName(nFound, found->name, nEntityId,
                                                     (*found->fields)[static_cast<std::size_t>(nField)]);
        it = found->values.emplace(key, nFound != 0 ? std::optional<std::string>(std::move(read)) : std::nullopt).first;
    }
    if (!it->second)
        return QAAttributeRead::NoRecord;
    value = *it->second;
    return QAAttributeRead::Found;
}

std::string CQAAttributeCache::Value(const std::string& table, const std::string& field, int nEntityId)
{
    std::string value;
    Read(table, field, nEntityId, value);
    return value;
}

const CQAAttributeCache::Strings* CQAAttributeCache::RecordValues(const std::string& table, int nEntityId)
{
    ++m_nReads;
    Table* found = FindTable(table);
    if (!found)
        return nullptr;
    auto it = found->records.find(nEntityId);
    if (it == found->records.end()) {
        const Strings* fields = Fields(*found);
        std::unique_ptr<Strings> values;
        if (ScanTable(*found)) {
            if (const auto row = found->rows.find(nEntityId); row != found->rows.end()) {
                values = std::make_unique<Strings>();
                for (const CMXOdbcStore::RowValue& cell : row->second)
                    values->push_back(CMXOdbcStore::FormatValue(cell, true));
            }
        } else if (fields && !fields->empty()) {
            ++m_nQueries;
            values = m_pEngine->GetRecordValues(found->name, nEntityId, static_cast<std::int16_t>(fields->size()));
            // An empty list counts as a missing record, so callers need to test only for null.
            if (values && values->empty())
                values.reset();
        }
        // A null is stored as well, which keeps a missing record from being looked up again.
        it = found->records.emplace(nEntityId, std::move(values)).first;
    }
    return it->second.get();
}

bool CQAAttributeCache::ScanTable(Table& table)
{
    if (table.bScanned)
        return table.bScanUsable;
    // Set before any test, so a scan that fails or does not apply is not tried again; bScanUsable
    // stays false and reads go record by record.
    table.bScanned = true;
    const Strings* fields = Fields(table);
    if (m_pEngine->m_nKind != MX_DBKIND_ACCESS || !fields)
        return false;
    // The records are those the reads by id find: keyed by the "ID" column, the first of a key.
    const auto idColumn = std::find_if(fields->begin(), fields->end(),
                                       [](const std::string& name) { return MXSameTextIgnoringCase(name, "ID"); });
    if (idColumn == fields->end())
        return false;
    const std::size_t nIdColumn = static_cast<std::size_t>(idColumn - fields->begin());
    bool bFits = true;
    ++m_nQueries;
    const bool bRead = m_pEngine->ReadRows(table.name, [&](const std::vector<CMXOdbcStore::RowValue>& row) {
        // Cells are matched to fields by position alone, so one row of another width makes the
        // whole scan unusable.
        if (row.size() != fields->size()) {
            bFits = false;
            return;
        }
        const CMXOdbcStore::RowValue& key = row[nIdColumn];
        long long nKey = 0;
        // A real key counts only when whole: 12.0 becomes 12, while 12.5 fails here, is not text
        // either, and its row is skipped.
        if (key.m_kind == CMXOdbcStore::RowValue::Long || key.m_kind == CMXOdbcStore::RowValue::Short)
            nKey = key.m_nInteger;
        else if (key.m_kind == CMXOdbcStore::RowValue::Double && key.m_dReal == std::floor(key.m_dReal))
            nKey = static_cast<long long>(key.m_dReal);
        else if (key.m_kind != CMXOdbcStore::RowValue::Text || !ParseWholeNumber(key.m_strText, nKey))
            return;
        // Entity ids are ints, and narrowing a larger key could land on another entity's id. With
        // duplicate ids, emplace keeps the first row read.
        if (nKey >= INT_MIN && nKey <= INT_MAX)
            table.rows.emplace(static_cast<int>(nKey), row);
    });
    if (!bRead || !bFits) {
        // Rows gathered before the failure are dropped, as a partial set would report existing
        // records as missing.
        table.rows.clear();
        return false;
    }
    table.bScanUsable = true;
    return true;
}
