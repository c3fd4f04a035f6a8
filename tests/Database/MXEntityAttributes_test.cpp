/*
 * Checks how one entity's attributes become name, type and value rows when read through the
 * engine, for each of the store kinds set up here. The engine's m_nKind must be set before the
 * read, since it decides where the rows come from. A stored record supplies the values; for the
 * ODBC and ZRA stores the edit history stands in when the entity has no record. The fixture shares
 * one engine and one prompt recorder within a test, and files are made under the test folder that
 * Path() points into.
 */
#include "Database/MXDBEngine.h"
#include "Database/MXEntityAttributes.h"
#include "Database/MXOdbcStore.h"
#include "DatabaseTestSupport.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>
#include <shapefil.h>

// Lets gtest print a row readably when a comparison fails. It is found by argument-dependent
// lookup, so it has to stay in the namespace of MXAttributeRow; inside the unnamed namespace below
// it would not be found.
void PrintTo(const MXAttributeRow& row, std::ostream* os)
{
    *os << row.m_strName << "|" << row.m_strType << "|" << row.m_strValue;
}

namespace {

using Rows = std::vector<MXAttributeRow>;

class EntityAttributesTest : public DatabaseFileTest
{
protected:
    // A SQLite store reached through ODBC with table Road (ID, NAME, LANES, WIDTH).
    void OpenOdbcStore()
    {
        const std::string path = Path("attr.mdb");
        // The file has to exist before Open, and the kind is set before Open as well.
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(path));
        m_engine.m_nKind = MX_DBKIND_ACCESS;
        ASSERT_EQ(m_engine.Open(path, MX_DRIVER_ACCESS, false), 1);
        ASSERT_EQ(m_engine.CreateTable("Road", {"ID", "NAME", "LANES", "WIDTH"}, {"long", "string", "short", "double"}),
                  1);
    }

    // Declared before the engine, so it is constructed first and destroyed last.
    CMXScriptedPrompts m_prompts;
    CMXDBEngine m_engine;
};

TEST_F(EntityAttributesTest, OdbcRecordShowsEveryColumnWithItsTypeAndValue)
{
    OpenOdbcStore();
    // The id is passed separately and the ID value left empty, yet ID reads back as 7. The two
    // trailing blanks of the name are gone when it is read.
    ASSERT_EQ(m_engine.InsertRecord("Road", 7, {"", "국도 1호선  ", "2", "12.34"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("Road", 8, {"", "x", "0", "0"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("Road", 9, {"", "y", "1", "3"}), 1);
    EXPECT_EQ(MXReadEntityAttributes(m_engine, "Road", 7).m_rows, (Rows{{"ID", "long", "7"},
                                                                        {"NAME", "string", "국도 1호선"},
                                                                        {"LANES", "short", "2"},
                                                                        {"WIDTH", "double", "12.34"}}));
    // A whole number in a double column still shows a decimal: "0" reads as "0.0" and "3" as
    // "3.0".
    EXPECT_EQ(MXReadEntityAttributes(m_engine, "Road", 8).m_rows.back(), (MXAttributeRow{"WIDTH", "double", "0.0"}));
    EXPECT_EQ(MXReadEntityAttributes(m_engine, "Road", 9).m_rows.back(), (MXAttributeRow{"WIDTH", "double", "3.0"}));
}

TEST_F(EntityAttributesTest, OdbcWithoutRecordFallsBackToTheEditHistoryNewestFirst)
{
    OpenOdbcStore();
    EXPECT_EQ(MXReadEntityAttributes(m_engine, "Road", 20).m_rows,
              (Rows{{"ID", "", ""}, {"NAME", "", ""}, {"LANES", "", ""}, {"WIDTH", "", ""}}))
        << "no record and no history: the field names alone";
    // Entity 21's entry lies between the two of entity 20 to prove that history is filtered by
    // entity id.
    m_engine.m_history.AddRecord(20, "Road", 1, {"", "old"});
    m_engine.m_history.AddRecord(21, "Road", 1, {"", "other"});
    m_engine.m_history.AddRecord(20, "Road", 2, {"", "new", "4"});
    // Entries are listed whole, one after another, not merged: three values give three rows, then
    // the older two give two more. Columns past an entry's last value get no row, so WIDTH is
    // absent, and the empty first value reads as the id.
    EXPECT_EQ(MXReadEntityAttributes(m_engine, "Road", 20).m_rows, (Rows{{"ID", "long", "20"},
                                                                         {"NAME", "string", "new"},
                                                                         {"LANES", "short", "4"},
                                                                         {"ID", "long", "20"},
                                                                         {"NAME", "string", "old"}}));
}

TEST_F(EntityAttributesTest, HostileTableNameStaysInert)
{
    OpenOdbcStore();
    ASSERT_EQ(m_engine.InsertRecord("Road", 1, {"", "a"}), 1);
    // Each name would change the statement if it were pasted in unquoted or with its quotes left
    // as they are. The table and its single record are checked afterwards.
    for (const char* name : {"Road]; DROP TABLE Road; --", "Road\"; DROP TABLE \"Road", "Road WHERE 1=1 OR ID"})
        EXPECT_TRUE(MXReadEntityAttributes(m_engine, name, 1).m_rows.empty()) << name;
    EXPECT_EQ(m_engine.TableExists("Road"), 1);
    EXPECT_EQ(m_engine.GetRecordCount("Road"), 1);
    // A real table whose name needs quoting is read all the same.
    ASSERT_EQ(m_engine.CreateTable("도로 \"구간\"", {"ID", "N"}, {"long", "string"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("도로 \"구간\"", 3, {"", "z"}), 1);
    EXPECT_EQ(MXReadEntityAttributes(m_engine, "도로 \"구간\"", 3).m_rows,
              (Rows{{"ID", "long", "3"}, {"N", "string", "z"}}));
}

TEST_F(EntityAttributesTest, ZraRecordOrHistory)
{
    m_engine.m_nKind = MX_DBKIND_ZRA;
    CZrmAttributeTable* table = m_engine.m_zraFile.AddTable("Road", 1);
    ZrmFieldDef id;
    id.Set("ID", ZRM_FIELD_NUMERIC, 9, 0, 1);
    ZrmFieldDef name;
    name.Set("NAME", ZRM_FIELD_STRING, 256, 0, 1);
    table->AddField(id);
    table->AddField(name);
    ZrmAttributeRecord* record = table->AddRecord(5);
    // The first argument is where the text starts in the record: ID is 9 wide from 0, so NAME
    // starts at 9.
    record->SetText(0, id, "5");
    record->SetText(9, name, "강");
    const Rows rows = MXReadEntityAttributes(m_engine, "Road", 5).m_rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (MXAttributeRow{"NAME", m_engine.GetFieldType("Road", "NAME"), "강"}));
    EXPECT_EQ(rows[0].m_strName, "ID");

    // Entity 6 has no record in the table, so its rows come from this history entry.
    m_engine.m_history.AddRecord(6, "Road", 1, {"", "새 강"});
    const Rows pending = MXReadEntityAttributes(m_engine, "Road", 6).m_rows;
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].m_strValue, "새 강");
    EXPECT_TRUE(MXReadEntityAttributes(m_engine, "Lake", 5).m_rows.empty()) << "a table without fields";
}

TEST_F(EntityAttributesTest, DbaseRecordByEntityIdReadOnly)
{
    const std::string path = Path("roads.dbf");
    DBFHandle h = DBFCreate(path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 20, 0);
    DBFAddField(h, "LANES", FTInteger, 4, 0);
    DBFAddField(h, "WIDTH", FTDouble, 10, 2);
    DBFAddNativeFieldType(h, "NOTE", 'M', 10, 0);
    for (int r = 0; r < 2; ++r) {
        DBFWriteStringAttribute(h, r, 0, r == 0 ? "A" : "B");
        DBFWriteIntegerAttribute(h, r, 1, r + 2);
        DBFWriteDoubleAttribute(h, r, 2, 7.5);
        // The text is exactly as wide as the field, 10 characters.
        DBFWriteAttributeDirectly(h, r, 3, const_cast<char*>("        12"));
    }
    // Closing writes out the header and the last record, so it must come before the engine reads
    // the file.
    DBFClose(h);
    m_engine.m_nKind = MX_DBKIND_DBASE;
    m_engine.m_strPath = path;

    // The entity id is the record number counted from 0, so id 1 is the second record: "B" and 1 +
    // 2 = 3 lanes. The table name plays no part, as the path alone selects the file. The 'M' field
    // keeps its name but has no type or value, and sets the unsupported flag.
    const MXAttributeListing listing = MXReadEntityAttributes(m_engine, "ignored", 1);
    EXPECT_EQ(
        listing.m_rows,
        (Rows{{"NAME", "string", "B"}, {"LANES", "long", "3"}, {"WIDTH", "double", "7.500000"}, {"NOTE", "", ""}}));
    EXPECT_TRUE(listing.m_bUnsupportedType);
    // With two records, 2 is the first number past the end; the others are negative and far beyond
    // it. Unlike the ODBC store without a record, the types are still given.
    for (int id : {2, -1, 1 << 30}) {
        const Rows rows = MXReadEntityAttributes(m_engine, "ignored", id).m_rows;
        ASSERT_EQ(rows.size(), 4u) << id;
        EXPECT_EQ(rows[1], (MXAttributeRow{"LANES", "long", ""})) << "no record: names and types only";
    }
    m_engine.m_strPath = Path("missing.dbf");
    EXPECT_TRUE(MXReadEntityAttributes(m_engine, "ignored", 0).m_rows.empty());
}

TEST(EntityAttributes, StoreKindsWithoutReaderShowNothing)
{
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRN;
    EXPECT_TRUE(MXReadEntityAttributes(engine, "Road", 1).m_rows.empty());
    EXPECT_EQ(MXFormatAttributeDouble(2.5), "2.5");
    EXPECT_EQ(MXFormatAttributeDouble(-3), "-3.0");
}

// The pane lists a date like any other field, in a ZRM table and in the SQLite store.
TEST_F(EntityAttributesTest, DatesAreListedWithTheirTypeAndValue)
{
    m_engine.m_nKind = MX_DBKIND_ZRA;
    ASSERT_EQ(m_engine.CreateTable("Site", {"ID", "BUILT"}, {"long", "date"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("Site", 5, {"5", "2025-12-16"}), 1);
    EXPECT_EQ(MXReadEntityAttributes(m_engine, "Site", 5).m_rows.back(),
              (MXAttributeRow{"BUILT", "date", "2025-12-16"}));

    // A second engine serves the ODBC store because m_engine is already set to the ZRA kind. The
    // date goes in here without dashes and must read back in the same dashed form.
    CMXDBEngine store;
    store.m_nKind = MX_DBKIND_ACCESS;
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("site.mdb")));
    ASSERT_EQ(store.Open(Path("site.mdb"), MX_DRIVER_ACCESS, false), 1);
    ASSERT_EQ(store.CreateTable("Site", {"ID", "BUILT"}, {"long", "date"}), 1);
    ASSERT_EQ(store.InsertRecord("Site", 5, {"", "20251216"}), 1);
    EXPECT_EQ(MXReadEntityAttributes(store, "Site", 5).m_rows.back(), (MXAttributeRow{"BUILT", "date", "2025-12-16"}));
    // Checked last so that it covers the steps on both stores: none may have shown a prompt.
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

} // namespace
