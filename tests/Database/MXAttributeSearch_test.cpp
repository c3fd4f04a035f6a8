/*
 * Checks attribute search on its two paths. With an Access store the search runs as a query, and
 * its rows carry cells but no entity; with a ZRA store it scans the layer's entities, and its rows
 * point to them. The fixture's Search helper builds the query object for both, and errors come
 * back as text in the result.
 */
#include "AttributeToolTestSupport.h"

#include "Database/MXAttributeSearch.h"

namespace {

using Cells = std::vector<std::string>;

std::vector<Cells> CellsOf(const MXAttributeSearchResult& result)
{
    std::vector<Cells> cells;
    for (const MXAttributeSearchRow& row : result.m_rows)
        cells.push_back(row.m_cells);
    return cells;
}

class AttributeSearchTest : public AttributeToolTest
{
protected:
    // The ID cell is left empty because the store fills it from the id argument. Row 2 ends in
    // blanks to show trimming, and row 5 is empty to be found by an empty word.
    void FillOdbc()
    {
        OpenStore(MX_DBKIND_ACCESS);
        ASSERT_EQ(m_engine.CreateTable("T", {"ID", "F", "N"}, {"long", "string", "long"}), 1);
        const std::vector<MXStringArray> rows = {
            {"1", "ab", "120"}, {"2", "abc  ", "12"}, {"3", "xab", "5"}, {"4", "A12", "7"}, {"5", "", "0"}};
        for (const MXStringArray& row : rows)
            ASSERT_EQ(m_engine.InsertRecord("T", std::stoi(row[0]), {"", row[1], row[2]}), 1);
    }
    MXAttributeSearchResult Search(const std::string& field, const std::string& word, int nMatching,
                                   bool bFieldCheck = true, const std::string& table = "T")
    {
        MXAttributeSearchQuery query;
        query.m_strTable = table;
        query.m_strField = field;
        query.m_bFieldCheck = bFieldCheck;
        query.m_strWord = word;
        query.m_nMatching = nMatching;
        return MXRunAttributeSearch(m_engine, &m_data, query);
    }
};

// A partial word matches as a prefix, so ab finds ab and abc but not xab. A word with its own % is
// used as it stands: %ab finds values ending in ab and so leaves out abc.
TEST_F(AttributeSearchTest, QueriesBindTheWordAndKeepTheOperatorsPattern)
{
    FillOdbc();
    struct Case
    {
        const char* field;
        const char* word;
        int nMatching;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"N", "120", MX_SEARCH_EXACT, {"1"}},        {"N", "12A3", MX_SEARCH_EXACT, {}}, // text, not the number 12
        {"F", "A12", MX_SEARCH_EXACT, {"4"}},        {"F", "", MX_SEARCH_EXACT, {"5"}},
        {"F", "ab", MX_SEARCH_PARTIAL, {"1", "2"}},  // a prefix
        {"F", "%ab", MX_SEARCH_PARTIAL, {"1", "3"}}, // the operator's own pattern
        {"F", "x' OR '1'='1", MX_SEARCH_EXACT, {}},  // a quote is part of the value
        {"F", "' OR 1=1 --", MX_SEARCH_PARTIAL, {}},
    };
    for (const Case& c : cases) {
        const MXAttributeSearchResult result = Search(c.field, c.word, c.nMatching);
        EXPECT_EQ(result.m_strError, "") << c.word;
        std::vector<std::string> ids;
        for (const MXAttributeSearchRow& row : result.m_rows) {
            ids.push_back(row.m_cells.at(0));
            EXPECT_EQ(row.m_pEntity, nullptr);
        }
        EXPECT_EQ(ids, c.ids) << c.field << " " << c.word;
    }
    // Cells are formatted by type; text loses its surrounding blanks.
    EXPECT_EQ(CellsOf(Search("N", "12", MX_SEARCH_EXACT)), (std::vector<Cells>{{"2", "abc", "12"}}));
    // The words containing quotes must not have changed the table.
    EXPECT_EQ(m_engine.GetRecordCount("T"), 5);
}

// A table or column name cannot be bound as an SQL parameter as the word can, so a malformed or
// unknown one must give an error text, and the table must remain with its five rows.
TEST_F(AttributeSearchTest, BadNamesAndStoreErrorsAreReportedNotSwallowed)
{
    FillOdbc();
    for (const char* field : {"", "F\" = F OR \"1", "NOPE"})
        EXPECT_NE(Search(field, "ab", MX_SEARCH_EXACT).m_strError, "") << field;
    EXPECT_NE(Search("F", "ab", MX_SEARCH_EXACT, true, "T\"; DROP TABLE \"T").m_strError, "");
    EXPECT_EQ(m_engine.TableExists("T"), 1);
    EXPECT_EQ(m_engine.GetRecordCount("T"), 5);
}

// A partial match here finds the word anywhere in the value, unlike the prefix match of the query
// path: 9 finds 국도9. With the field check off, entity a is listed twice because two of its values
// are 9. An empty partial word lists the entities that have a record.
TEST_F(AttributeSearchTest, LayerScanMatchesByFieldOrByEveryValue)
{
    OpenStore(MX_DBKIND_ZRA);
    CMXEntity* a = NewEntity(m_nRoad);
    CMXEntity* b = NewEntity(m_nRoad);
    CMXEntity* c = NewEntity(m_nRoad);
    NewEntity(m_nRoad); // no record: never listed
    ASSERT_EQ(m_engine.InsertRecord("ROAD", a->m_nId, {"", "9", "9", "x"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", b->m_nId, {"", "국도9", "4", "y"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", c->m_nId, {"", "Road", "1", "z"}), 1);
    struct Case
    {
        const char* field;
        bool bFieldCheck;
        const char* word;
        int nMatching;
        std::vector<CMXEntity*> entities;
    };
    const Case cases[] = {
        {"NAME", true, "", MX_SEARCH_PARTIAL, {a, b, c}},
        {"NAME", true, "9", MX_SEARCH_PARTIAL, {a, b}},
        {"NAME", true, "9", MX_SEARCH_EXACT, {a}},
        {"NAME", true, "road", MX_SEARCH_PARTIAL, {}}, // case-sensitive
        // Unchecked: every matching value lists the entity once more.
        {"", false, "9", MX_SEARCH_EXACT, {a, a}},
        {"", false, "9", MX_SEARCH_PARTIAL, {a, a, b}},
    };
    for (const Case& k : cases) {
        const MXAttributeSearchResult result = Search(k.field, k.word, k.nMatching, k.bFieldCheck, "ROAD");
        std::vector<CMXEntity*> entities;
        for (const MXAttributeSearchRow& row : result.m_rows) {
            entities.push_back(row.m_pEntity);
            EXPECT_EQ(row.m_cells.size(), 4u);
        }
        EXPECT_EQ(entities, k.entities) << k.field << " " << k.word << " " << k.nMatching;
    }
    const MXAttributeSearchResult one = Search("NAME", "Road", MX_SEARCH_EXACT, true, "ROAD");
    ASSERT_EQ(one.m_rows.size(), 1u);
    // The first cell holds the entity's id although the record was inserted with an empty one.
    EXPECT_EQ(one.m_rows[0].m_cells, (Cells{std::to_string(c->m_nId), "Road", "1", "z"}));
    EXPECT_TRUE(Search("NAME", "", MX_SEARCH_PARTIAL, true, "NOPE").m_rows.empty()) << "unknown table";
    // Without a data set there are no entities to scan, so the result is empty.
    EXPECT_TRUE(MXRunAttributeSearch(m_engine, nullptr, {"ROAD", "NAME", true, "", MX_SEARCH_PARTIAL}).m_rows.empty());
}

} // namespace
