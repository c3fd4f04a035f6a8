/*
 * Finds the records of a table that match a word and returns them as rows of cell texts. The kind
 * of the engine decides the way: an Access store is asked by a query, while ZRA and dBASE stores
 * are scanned entity by entity through the layer named like the table. Rows from the scan carry
 * their entity, whereas those from the query hold cells only. Failures of the query come back as
 * an error text in the result.
 */
#include "Database/MXAttributeSearch.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Trim(const std::string& text)
{
    const char* const blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A result cell as the list shows it.
std::string CellText(const CMXOdbcStore::RowValue& value)
{
    char buffer[64];
    switch (value.m_kind) {
    case CMXOdbcStore::RowValue::Short:
    case CMXOdbcStore::RowValue::Long:
        std::snprintf(buffer, sizeof buffer, "%lld", value.m_nInteger);
        return buffer;
    // Reals are shown with two decimals, so 3.14159 becomes "3.14" and 2.5 becomes "2.50".
    case CMXOdbcStore::RowValue::Double:
        std::snprintf(buffer, sizeof buffer, "%.2f", value.m_dReal);
        return buffer;
    case CMXOdbcStore::RowValue::Text:
        return Trim(value.m_strText);
    default:
        return std::string();
    }
}

// Chooses the type of the value to compare with. A partial search passes a text pattern; an exact
// search passes an integer when the word is one, so "0012" is sought as 12.
CMXOdbcStore::RowValue QueryValue(const MXAttributeSearchQuery& query)
{
    CMXOdbcStore::RowValue value;
    value.m_kind = CMXOdbcStore::RowValue::Text;
    if (query.m_nMatching == MX_SEARCH_PARTIAL) {
        value.m_strText = MXSearchLikePattern(query.m_strWord);
        return value;
    }
    if (MXSearchWordIsNumber(query.m_strWord)) {
        errno = 0;
        const long long number = std::strtoll(query.m_strWord.c_str(), nullptr, 10);
        // strtoll reports a number beyond the range of long long through errno, which is why it is
        // cleared first. Such a word, for example "9223372036854775808", is searched as text
        // instead.
        if (errno == 0) {
            value.m_kind = CMXOdbcStore::RowValue::Long;
            value.m_nInteger = number;
            return value;
        }
    }
    value.m_strText = query.m_strWord;
    return value;
}

// A field the table has: the store would otherwise take an unknown quoted name for a
// text constant and find nothing without saying why.
bool HasField(CMXDBEngine& engine, const std::string& table, const std::string& field)
{
    const std::unique_ptr<MXStringArray> names = engine.GetFieldNames(table);
    // The comparison is exact, including case. A table whose names cannot be read counts as not
    // having the field.
    return names && std::find(names->begin(), names->end(), field) != names->end();
}

void RunQuery(CMXDBEngine& engine, const MXAttributeSearchQuery& query, std::int16_t nFields,
              MXAttributeSearchResult& result)
{
    if (!HasField(engine, query.m_strTable, query.m_strField)) {
        result.m_strError = "\"" + query.m_strTable + "\" 테이블에 \"" + query.m_strField + "\" 필드가 없습니다.";
        return;
    }
    const bool bLike = query.m_nMatching == MX_SEARCH_PARTIAL;
    const bool bOk = engine.SelectRows(query.m_strTable, query.m_strField, QueryValue(query), bLike,
                                       [&](const std::vector<CMXOdbcStore::RowValue>& values) {
                                           MXAttributeSearchRow row;
                                           // The cells stop at the field count of the table or at
                                           // the end of the row, whichever comes first.
                                           for (std::size_t i = 0; i < values.size() && i < std::size_t(nFields); ++i)
                                               row.m_cells.push_back(CellText(values[i]));
                                           result.m_rows.push_back(std::move(row));
                                       });
    // The fallback text ensures that a failed query is not mistaken for one without matches. Rows
    // delivered before the failure stay in the result.
    if (!bOk) {
        result.m_strError = engine.GetLastError();
        if (result.m_strError.empty())
            result.m_strError = "검색 질의를 실행하지 못했습니다.";
    }
}

bool Matches(const std::string& value, const MXAttributeSearchQuery& query)
{
    // Here a partial match finds the word anywhere in the value, and "%" is an ordinary character.
    // The query path instead uses the pattern of MXSearchLikePattern.
    if (query.m_nMatching == MX_SEARCH_PARTIAL)
        return value.find(query.m_strWord) != std::string::npos;
    return value == query.m_strWord;
}

void ScanLayer(CMXDBEngine& engine, CMXVectorEngine& dataSet, const MXAttributeSearchQuery& query, std::int16_t nFields,
               MXAttributeSearchResult& result)
{
    const CMXSystemLayer* layer = dataSet.FindSystemLayerByName(query.m_strTable.c_str());
    if (!layer)
        return;
    const std::string& table = query.m_strTable;
    std::vector<CMXEntity*> matches;
    for (CMXEntity* entity : layer->m_mxEntityList) {
        // With the field check on, only the chosen field is compared and an entity is listed at
        // most once. Without it all fields are compared: an exact search for "5" in a record
        // holding "5", "A" and "5" gives two rows.
        if (query.m_bFieldCheck) {
            std::int16_t nFound = 0;
            const std::string value = engine.GetValueByName(nFound, table, entity->m_nId, query.m_strField);
            if (nFound != 0 && Matches(value, query))
                matches.push_back(entity);
            continue;
        }
        // Every matching value lists the entity once more.
        const std::unique_ptr<MXStringArray> values = engine.GetRecordValues(table, entity->m_nId, nFields);
        if (!values)
            continue;
        for (std::size_t j = 0; j < values->size() && j < std::size_t(nFields); ++j)
            if (Matches((*values)[j], query))
                matches.push_back(entity);
    }
    for (CMXEntity* entity : matches) {
        MXAttributeSearchRow row;
        row.m_pEntity = entity;
        for (std::int16_t k = 0; k < nFields; ++k) {
            std::int16_t nFound = 0;
            // The found flag is not tested, so each row gets exactly nFields cells and the columns
            // stay aligned.
            row.m_cells.push_back(engine.GetValueByIndex(nFound, table, entity->m_nId, k));
        }
        result.m_rows.push_back(std::move(row));
    }
}

} // namespace

// Accepts decimal digits with an optional leading minus. An empty word, a lone "-", "+5", "1.5"
// and words with blanks are not numbers.
bool MXSearchWordIsNumber(const std::string& word)
{
    const std::size_t start = !word.empty() && word[0] == '-' ? 1 : 0;
    if (word.size() <= start)
        return false;
    for (std::size_t i = start; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9')
            return false;
    return true;
}

std::string MXSearchLikePattern(const std::string& word)
{
    // A word without a wildcard matches values that begin with it: "road" becomes "road%". A word
    // that already holds "%", such as "%road", is used as typed.
    return word.find('%') != std::string::npos ? word : word + "%";
}

MXAttributeSearchResult MXRunAttributeSearch(CMXDBEngine& engine, CMXVectorEngine* dataSet,
                                             const MXAttributeSearchQuery& query)
{
    MXAttributeSearchResult result;
    const std::int16_t nFields = engine.GetFieldCount(query.m_strTable);
    switch (engine.m_nKind) {
    case MX_DBKIND_ACCESS:
        // A negative count is raised to 0 because RunQuery converts it to an unsigned size, where
        // -1 would become a huge limit.
        RunQuery(engine, query, std::max<std::int16_t>(nFields, 0), result);
        break;
    case MX_DBKIND_ZRA:
    case MX_DBKIND_DBASE:
        // Without a data set there are no entities to scan, and without fields nothing to compare;
        // the result is then empty and carries no error text.
        if (dataSet && nFields > 0)
            ScanLayer(engine, *dataSet, query, nFields, result);
        break;
    default:
        break;
    }
    return result;
}
