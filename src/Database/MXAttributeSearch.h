#pragma once
// The search behind the attribute search dialog: the records of one attribute table
// whose values match a search word, exactly or partly.
//
// An ODBC store (kind 0) is queried: the table and field names are checked and quoted,
// the word is bound as a value (as a whole number only when the whole word is one), and
// a partial search is a LIKE prefix unless the operator wrote his own "%". Its rows
// stand for records only. The file stores (kinds 1 and 2) are searched by walking the
// entities of the layer that bears the table's name; their rows carry the entity.
#include <string>
#include <vector>

class CMXDBEngine;
class CMXEntity;
class CMXVectorEngine;

enum MXSearchMatching : int
{
    MX_SEARCH_EXACT = 0,
    MX_SEARCH_PARTIAL = 1,
};

struct MXAttributeSearchQuery
{
    std::string m_strTable;
    std::string m_strField;
    // The layer scan tests only the field; unchecked it tests every value of the record.
    bool m_bFieldCheck = false;
    std::string m_strWord;
    int m_nMatching = MX_SEARCH_EXACT;
};

struct MXAttributeSearchRow
{
    std::vector<std::string> m_cells;
    // The matching entity (layer scan), not owned; null for the rows of a query.
    CMXEntity* m_pEntity = nullptr;
};

struct MXAttributeSearchResult
{
    std::vector<MXAttributeSearchRow> m_rows;
    // The store's reason when a query failed (the rows until then are kept).
    std::string m_strError;
};

// The value a query compares with: the word as a whole number when it is one (an
// optional minus and digits only), else as text.
bool MXSearchWordIsNumber(const std::string& word);
// The LIKE pattern of a partial query: the word followed by "%", or the word as it
// stands when it holds a "%" of its own.
std::string MXSearchLikePattern(const std::string& word);

// Runs the search on the engine's table. The layer scan walks the layer of the data
// set; without it (or on a kind that has no search) nothing is found.
MXAttributeSearchResult MXRunAttributeSearch(CMXDBEngine& engine, CMXVectorEngine* dataSet,
                                             const MXAttributeSearchQuery& query);
