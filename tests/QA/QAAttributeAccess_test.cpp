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
    void TearDown() override
    {
        m_engine.Close();
        CTempFolderTest::TearDown();
    }

    CMXDBEngine m_engine;
};

} // namespace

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
        std::string value = "stale";
        EXPECT_EQ(QAReadAttributeValue(m_engine, c.table, c.field, c.nId, value), c.result) << c.table << c.field;
        EXPECT_EQ(value, c.value) << c.table << c.field;
    }
    EXPECT_EQ(m_engine.TableExists("Road"), 1);
    EXPECT_EQ(m_engine.GetRecordCount("Road"), 1);
}
