/*
 * Reads attributes by table, field and record number through QAReadAttributeValue and through
 * CQAAttributeCache, and checks that both agree. Every test starts from a new store in a temporary
 * folder whose Road table holds one record, number 7. The direct read serves as the reference for
 * the cache, whose query counter then shows how often the store was asked.
 */
#include "../TempFolderTest.h"

#include "Database/MXDBEngine.h"
#include "QA/QAAttributeAccess.h"

#include <gtest/gtest.h>

namespace {

class QAAttributeAccessTest : public CTempFolderTest
{
protected:
    QAAttributeAccessTest() : CTempFolderTest("kartovia_qa_attr_") {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        const std::string path = (m_dir / "sheet.mdb").string();
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(path));
        ASSERT_EQ(m_engine.Open(path, MX_DRIVER_ACCESS, true), 1);
        ASSERT_EQ(m_engine.CreateTable("Road", {"ID", "종류"}, {"long", "string"}), 1);
        ASSERT_EQ(m_engine.InsertRecord("Road", 7, {"7", "목교"}), 1);
    }
    // The store is closed before the base class ends the folder, the reverse of the order in
    // SetUp.
    void TearDown() override
    {
        m_engine.Close();
        CTempFolderTest::TearDown();
    }

    CMXDBEngine m_engine;
};

// Table names match whatever their case, so "ROAD" finds Road. A name holding quotes and SQL is
// just a name that matches nothing, giving NoTable or NoField.
TEST_F(QAAttributeAccessTest, NamesFromTablesAreMatchedAgainstTheStoreNeverSentAsSql)
{
    struct Case
    {
        const char* table;
        const char* field;
        int nId;
        QAAttributeRead result;
        const char* value;
    };
    const Case cases[] = {
        {"Road", "종류", 7, QAAttributeRead::Found, "목교"},
        {"ROAD", "종류", 7, QAAttributeRead::Found, "목교"},
        {"Road", "종류", 8, QAAttributeRead::NoRecord, ""},
        {"Road", "형태", 7, QAAttributeRead::NoField, ""},
        {"River", "종류", 7, QAAttributeRead::NoTable, ""},
        {"Road\"; DROP TABLE \"Road\"; --", "종류", 7, QAAttributeRead::NoTable, ""},
        {"Road", "ID\" FROM \"Road\"; DELETE FROM \"Road\"; --", 7, QAAttributeRead::NoField, ""},
        {"", "", 7, QAAttributeRead::NoTable, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a failed read has to empty the value, not merely leave it
        // alone.
        std::string value = "stale";
        EXPECT_EQ(QAReadAttributeValue(m_engine, c.table, c.field, c.nId, value), c.result) << c.table << c.field;
        EXPECT_EQ(value, c.value) << c.table << c.field;
    }
    // The table and its one record are still there, so neither the DROP nor the DELETE text was
    // run.
    EXPECT_EQ(m_engine.TableExists("Road"), 1);
    EXPECT_EQ(m_engine.GetRecordCount("Road"), 1);
}

TEST_F(QAAttributeAccessTest, TheCacheGivesWhatTheEngineGivesAskingTheStoreOncePerTable)
{
    ASSERT_EQ(m_engine.CreateTable("Contour", {"ID", "UFID", "높이", "개수", "비고"},
                                   {"long", "string", "double", "long", "string"}),
              1);
    ASSERT_EQ(m_engine.InsertRecord("Contour", 1, {"1", "U1", "14.999", "3", "  가 "}), 1);
    ASSERT_EQ(m_engine.InsertRecord("Contour", 2, {"2", "U2", "15", "", ""}), 1);
    CQAAttributeCache cache(&m_engine);
    const std::vector<std::string> fields{"ID", "UFID", "높이", "개수", "비고", "없음"};
    for (int nId : {1, 2, 3}) {
        for (const std::string& field : fields) {
            std::string expected;
            std::string cached;
            const QAAttributeRead read = QAReadAttributeValue(m_engine, "contour", field, nId, expected);
            EXPECT_EQ(cache.Read("contour", field, nId, cached), read) << nId << field;
            EXPECT_EQ(cached, expected) << nId << field;
        }
        const auto record = m_engine.GetRecordValues("Contour", nId, 5);
        const CQAAttributeCache::Strings* cached = cache.RecordValues("CONTOUR", nId);
        // Record 3 was not inserted, so the cache gives null, and the loop moves on before either
        // pointer is dereferenced.
        if (nId == 3) {
            EXPECT_EQ(cached, nullptr);
            continue;
        }
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(*cached, *record) << nId;
    }
    // The same field reads differently by route: Value gives the stored text 14.999, while the
    // record's strings give it rounded to two places, 15.00.
    EXPECT_EQ(cache.Value("contour", "높이", 1), "14.999");
    EXPECT_EQ((*cache.RecordValues("contour", 1))[2], "15.00");
    // The catalogue, the table's fields and its rows: three questions for all of it.
    EXPECT_EQ(cache.GetQueryCount(), 3);
    // A second table costs two questions, its fields and its rows; the catalogue is already held,
    // so 3 + 2 = 5.
    EXPECT_EQ(cache.Value("Road", "종류", 7), "목교");
    EXPECT_EQ(cache.GetQueryCount(), 5);
}

} // namespace
