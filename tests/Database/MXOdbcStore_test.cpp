/*
 * Tests CMXOdbcStore on SQLite files made fresh for each test, covering tables, rows, schema
 * changes, file copies and the input it refuses. CreateEmptyStore has to make the file before Open
 * can succeed, and the fixture's SetUp does both in that order. Calls answer with 1 or 0, with a
 * null pointer for a row that is not there, or with a found flag beside the returned text, and
 * messages meant for the user land in m_prompts. Several tests share the Road table of MakeRoads
 * and look at it again after a refused call to show that it was not touched.
 */
#include "Database/MXOdbcStore.h"
#include "Database/MXSchema.h"
#include "Database/MXValueFit.h"
#include "DatabaseTestSupport.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace {

using Strings = CMXOdbcStore::Strings;

class OdbcStoreTest : public DatabaseFileTest
{
protected:
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        m_path = Path("attr.mdb");
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(m_path));
        ASSERT_EQ(m_store.Open(m_path), 1) << m_store.GetLastError();
    }
    // Four column types, so that one row shows how a long, a string, a short and a double each
    // read back.
    void MakeRoads()
    {
        ASSERT_EQ(m_store.CreateTable("Road", {"ID", "NAME", "LANES", "WIDTH"}, {"long", "string", "short", "double"}),
                  1);
    }

    CMXScriptedPrompts m_prompts;
    std::string m_path;
    CMXOdbcStore m_store;
};

TEST_F(OdbcStoreTest, NewStoreIsSqliteAndListsItsTables)
{
    EXPECT_EQ(CMXOdbcStore::DetectFormat(m_path), MXStoreFormat::Sqlite);
    EXPECT_FALSE(CMXOdbcStore::CreateEmptyStore(m_path)) << "an existing file is never replaced";
    EXPECT_TRUE(m_store.GetTableNames()->empty());
    MakeRoads();
    ASSERT_EQ(m_store.CreateTable("Bridge", {"ID"}, {"long"}), 1);
    EXPECT_EQ(*m_store.GetTableNames(), (Strings{"Road", "Bridge"}));
    // Names match without regard to case: the table was made as "Road".
    EXPECT_EQ(m_store.TableExists("road"), 1);
    EXPECT_EQ(m_store.TableExists("River"), 0);
    EXPECT_EQ(*m_store.GetFieldNames("Road"), (Strings{"ID", "NAME", "LANES", "WIDTH"}));
    EXPECT_EQ(m_store.GetFieldType("Road", "NAME"), "string");
    EXPECT_EQ(m_store.GetFieldType("Road", "LANES"), "short");
    EXPECT_EQ(m_store.GetFieldType("Road", "WIDTH"), "double");
    EXPECT_EQ(m_store.GetFieldTypeAt("Road", 0), "long");
    // An index past the last column gives an empty text.
    EXPECT_EQ(m_store.GetFieldTypeAt("Road", 9), "");
    EXPECT_EQ(m_store.GetFieldSize("Road", "NAME"), 255);
    EXPECT_EQ(m_store.GetFieldCount("Road"), 4);
    // -1 sets a missing table apart from a count of columns.
    EXPECT_EQ(m_store.GetFieldCount("Nothing"), -1);

    // A table without fields or with an unknown type text is refused with the message.
    EXPECT_EQ(m_store.CreateTable("Empty", {}, {}), 0);
    EXPECT_EQ(m_store.CreateTable("Odd", {"ID", "X"}, {"long", "INTEGER); DROP TABLE Road; --"}), 0);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 2u);
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("Database error: ", 0), 0u);
    EXPECT_EQ(m_store.TableExists("Road"), 1);
    EXPECT_EQ(m_store.DropTable("Bridge"), 1);
    EXPECT_EQ(*m_store.GetTableNames(), (Strings{"Road"}));
}

TEST_F(OdbcStoreTest, RecordsReadBackInTheDisplayForms)
{
    MakeRoads();
    // The empty first value fills the ID column's place; the id passed beside it is what gets
    // stored, as the 7 read back below shows.
    ASSERT_EQ(m_store.InsertRecord("Road", 7, {"", "국도 1호선", "2", "12.5"}), 1);
    ASSERT_EQ(m_store.InsertRecord("Road", 8, {"", "short"}), 1);
    ASSERT_EQ(m_store.InsertEmptyRecord("Road", 9), 1);
    EXPECT_EQ(m_store.InsertRecord("Road", 10, {"", "x", "two"}), 0) << "a text is no number";
    EXPECT_EQ(m_store.GetRecordCount("Road"), 3);

    EXPECT_EQ(*m_store.GetRecordValues("Road", 7, 4), (Strings{"7", "국도 1호선", "2", "12.50"}));
    // Row 8 gave two values for four columns; the numeric ones left out read back as 0 and 0.00.
    EXPECT_EQ(*m_store.GetRecordValues("Road", 8, 4), (Strings{"8", "short", "0", "0.00"}));
    EXPECT_EQ(*m_store.GetRecordValues("Road", 9, 2), (Strings{"9", ""}));
    EXPECT_EQ(m_store.GetRecordValues("Road", 99, 4), nullptr);

    // Starts at neither 0 nor 1, so the check shows that the call sets it.
    std::int16_t found = 5;
    // A single value is not padded to two decimals as in a whole row: 12.5 here against 12.50
    // above, and a whole 12 shows as 12.0.
    EXPECT_EQ(m_store.GetValueByName(found, "Road", 7, "WIDTH"), "12.5");
    EXPECT_EQ(found, 1);
    ASSERT_EQ(m_store.UpdateValue("Road", "WIDTH", "12", 7), 1);
    EXPECT_EQ(m_store.GetValueByIndex(found, "Road", 7, 3), "12.0");
    EXPECT_EQ(m_store.GetValueByIndex(found, "Road", 99, 3), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(m_store.GetValueByName(found, "Road", 7, "NOPE"), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(m_store.UpdateValue("Road", "NOPE", "1", 7), 0);

    // The copy keeps the full precision of a double, not the two decimals shown.
    ASSERT_EQ(m_store.UpdateValue("Road", "WIDTH", "3.14159265358979", 7), 1);
    ASSERT_EQ(m_store.CopyRecord("Road", 20, 7), 1);
    EXPECT_EQ(m_store.CopyRecord("Road", 21, 999), 0);
    EXPECT_EQ(m_store.GetValueByName(found, "Road", 20, "NAME"), "국도 1호선");
    // Scaling by 1e14 brings the hidden digits in front of the point: 3.14159265358979 becomes
    // 314159265358979, while a copy made from the displayed 3.14 would give 314000000000000.
    ASSERT_EQ(m_store.ExecuteSQL("UPDATE Road SET WIDTH = WIDTH * 1e14 WHERE ID = 20"), 1);
    EXPECT_EQ(m_store.GetValueByName(found, "Road", 20, "WIDTH"), "314159265358979.0");

    EXPECT_EQ(m_store.DeleteRecord("Road", 20), 1);
    EXPECT_EQ(m_store.GetRecordValues("Road", 20, 4), nullptr);
    EXPECT_EQ(m_store.DeleteRecord("Missing", 7), 0);
}

TEST_F(OdbcStoreTest, HostileValuesAndNamesStayInert)
{
    const std::string hostile[] = {"O'Brien", "'; DROP TABLE \"Road\"; --", "a\"]b[c", "x'); DELETE FROM Road; --"};
    MakeRoads();
    // Names with quotes, brackets and semicolons are names, nothing more.
    const std::string table = "T\"]; DROP TABLE Road; --";
    const std::string field = "F'[x];";
    // Both names hold characters that SQL uses for quoting, so the table can be made under this
    // name only if they are quoted as identifiers.
    ASSERT_EQ(m_store.CreateTable(table, {"ID", field}, {"long", "string"}), 1);
    EXPECT_EQ(m_store.TableExists(table), 1);
    EXPECT_EQ(m_store.TableExists("Road"), 1);
    int id = 1;
    // Each value goes in by both insert calls, once by position and once by named fields, and must
    // come back unchanged from both tables.
    for (const std::string& value : hostile) {
        ASSERT_EQ(m_store.InsertRecord(table, id, {"", value}), 1) << value;
        ASSERT_EQ(m_store.InsertRecordByFields("Road", {"ID", "NAME", "WIDTH"}, {"long", "string", "double"},
                                               {std::to_string(id), value, ""}),
                  1);
        std::int16_t found = 0;
        EXPECT_EQ(m_store.GetValueByName(found, table, id, field), value);
        EXPECT_EQ(m_store.GetValueByName(found, "Road", id, "NAME"), value);
        ++id;
    }
    // The row to change is found by the ID among the values, here 2. LANES is filled, while WIDTH
    // is not listed and keeps what it had.
    ASSERT_EQ(m_store.UpdateRecordByFields("Road", {"ID", "NAME", "LANES"}, {"long", "string", "short"},
                                           {"2", hostile[3], "4"}),
              1);
    // WIDTH was inserted as an empty text and reads back empty, unlike a column left out of
    // InsertRecord, which reads 0.00.
    EXPECT_EQ(*m_store.GetRecordValues("Road", 2, 4), (Strings{"2", hostile[3], "4", ""}));
    // Four values gave four rows in each table, so none of the DELETE or DROP texts ran.
    EXPECT_EQ(m_store.GetRecordCount("Road"), 4);
    EXPECT_EQ(m_store.GetRecordCount(table), 4);
    // A number field refuses a text instead of running it.
    EXPECT_EQ(m_store.InsertRecordByFields("Road", {"ID", "LANES"}, {"long", "short"}, {"5", "1); DELETE FROM Road"}),
              0);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "The Layer Name or data type of the record Value is invalid!!");
    // Control characters never make a name.
    EXPECT_EQ(m_store.AddField("Road", "A\nB", "string"), 0);
    EXPECT_EQ(m_store.GetFieldCount("Road"), 4);
}

TEST_F(OdbcStoreTest, SchemaChangesKeepTheOtherColumnsValues)
{
    MakeRoads();
    ASSERT_EQ(m_store.InsertRecord("Road", 1, {"", "A", "2", "1.25"}), 1);
    ASSERT_EQ(m_store.InsertRecord("Road", 2, {"", "B", "3", "2.5"}), 1);

    ASSERT_EQ(m_store.AddField("Road", "SURFACE", "string"), 1);
    ASSERT_EQ(m_store.RenameField("Road", "NAME", "ROADNAME"), 1);
    // The short becomes a double, so row 2's LANES of 3 reads back as 3.00 below, and the column
    // keeps its place between ROADNAME and WIDTH.
    ASSERT_EQ(m_store.RetypeField("Road", "LANES", "double"), 1);
    EXPECT_EQ(m_store.GetFieldType("Road", "LANES"), "double");
    ASSERT_EQ(m_store.DeleteField("Road", "SURFACE"), 1);
    EXPECT_EQ(*m_store.GetFieldNames("Road"), (Strings{"ID", "ROADNAME", "LANES", "WIDTH"}));
    EXPECT_EQ(*m_store.GetRecordValues("Road", 2, 4), (Strings{"2", "B", "3.00", "2.50"}));
    EXPECT_EQ(m_store.RetypeField("Road", "NOPE", "long"), 0);
    // Road is still alone in the list, so the changes leave no working table behind.
    EXPECT_EQ(*m_store.GetTableNames(), (Strings{"Road"}));

    // A schema brings an existing table in line and creates the missing ones; a field the
    // table lacks stops the run with the message.
    auto makeSchema = [](bool withMissing) {
        auto schema = std::make_unique<CMXSchema>();
        auto road = std::make_unique<CMXSchemaTable>();
        road->SetName("Road");
        road->AddField("long", "ID");
        road->AddField("short", "LANES");
        if (withMissing)
            road->AddField("string", "MISSING");
        auto river = std::make_unique<CMXSchemaTable>();
        river->SetName("River");
        river->AddField("long", "ID");
        // The schema takes over ownership; road and river are empty pointers once moved.
        schema->AddTable(std::move(road));
        schema->AddTable(std::move(river));
        return schema;
    };
    const auto schema = makeSchema(false);
    ASSERT_EQ(m_store.ApplySchema(*schema), 1);
    EXPECT_EQ(m_store.GetFieldType("Road", "LANES"), "short");
    EXPECT_EQ(m_store.TableExists("River"), 1);
    // The schema named just ID and LANES. LANES is a short again, shown as 2 and not 2.00, and the
    // columns it did not name keep their values.
    EXPECT_EQ(*m_store.GetRecordValues("Road", 1, 4), (Strings{"1", "A", "2", "1.25"}));
    m_prompts.Clear();
    EXPECT_EQ(m_store.ApplySchema(*makeSchema(true)), 0);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("Database error: ", 0), 0u);
}

TEST_F(OdbcStoreTest, AccessFixtureOpensAndCopiesIntoANewStore)
{
    MakeRoads();
    ASSERT_EQ(m_store.InsertRecord("Road", 3, {"", "it's", "1", "0.5"}), 1);
    const std::string copy = Path("attr.dbk");
    ASSERT_TRUE(m_store.CopyInto(copy));
    EXPECT_FALSE(m_store.CopyInto(copy)) << "an existing file is never overwritten";
    CMXOdbcStore other;
    ASSERT_EQ(other.Open(copy), 1);
    EXPECT_EQ(*other.GetRecordValues("Road", 3, 4), (Strings{"3", "it's", "1", "0.50"}));

    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // 4 bytes, the 15 of the name and a closing zero make 20. The format is told from the content,
    // since the SQLite store above has the same .mdb extension.
    WriteFile(Path("fake.mdb"), std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(2000, '\0'));
    EXPECT_EQ(CMXOdbcStore::DetectFormat(Path("fake.mdb")), MXStoreFormat::Jet);
    WriteFile(Path("text.mdb"), "hello");
    CMXOdbcStore bad;
    EXPECT_EQ(bad.Open(Path("text.mdb")), 0);
    EXPECT_EQ(bad.Open(Path("none.mdb")), 0);
    // A file that Open refuses keeps its content.
    EXPECT_EQ(ReadFile(Path("text.mdb")), "hello");
}

TEST_F(OdbcStoreTest, ARetypeDeclaresTheOtherColumnsByTheStoresOwnTypes)
{
    // A table made by operator SQL, one column declared with a type text that is itself
    // SQL; a second table stands to be dropped by it.
    ASSERT_EQ(m_store.ExecuteSQL("CREATE TABLE Odd(ID integer, A \"int) ; DROP TABLE Victim ; --\", B varchar(20))"),
              1);
    ASSERT_EQ(m_store.ExecuteSQL("CREATE TABLE Victim(ID integer)"), 1);
    ASSERT_EQ(m_store.ExecuteSQL("INSERT INTO Odd VALUES (1, 7, 'seven')"), 1);

    // Retyping B must carry A along although A's declared type is no plain type name. Pasted into
    // a statement, that text would end it and drop Victim; the value 7 has to survive as well.
    ASSERT_EQ(m_store.RetypeField("Odd", "B", "string"), 1) << m_store.GetLastError();
    EXPECT_EQ(m_store.TableExists("Victim"), 1);
    EXPECT_EQ(*m_store.GetFieldNames("Odd"), (Strings{"ID", "A", "B"}));
    EXPECT_EQ(*m_store.GetRecordValues("Odd", 1, 3), (Strings{"1", "7", "seven"}));
}

TEST_F(DatabaseFileTest, StorePathsNeverCarryConnectionAttributes)
{
    const std::string marker = Path("probe-loaded");
    ::setenv("KARTOVIA_LOAD_PROBE_MARKER", marker.c_str(), 1);
    // The probe leaves its mark when it is loaded.
    void* probe = ::dlopen(KARTOVIA_LOAD_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << ::dlerror();
    ::dlclose(probe);
    // Loading the probe by hand first proves that it does leave its mark; without that, a missing
    // mark later would mean nothing. It is unloaded and the mark removed, so that a mark found in
    // the loop comes from a store call.
    ASSERT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);

    // Each path can be made on disk (its folders exist), so only the check stands
    // between it and the driver: "Database=<folder>/a.mdb;LoadExt=<probe>" would load the
    // probe.
    const std::string paths[] = {Path("a.mdb;LoadExt=") + KARTOVIA_LOAD_PROBE_PATH,
                                 Path("b.mdb;LoadExt=") + KARTOVIA_LOAD_PROBE_PATH + ";x", Path("c{d}.mdb"),
                                 Path("e.mdb};LoadExt={") + KARTOVIA_LOAD_PROBE_PATH};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Making a store and opening one each take a path, so both are tried with the same text.
        EXPECT_FALSE(CMXOdbcStore::CreateEmptyStore(path));
        CMXOdbcStore store;
        EXPECT_EQ(store.Open(path), 0);
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the driver loaded the probe";
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Nor was the store the attribute text names made.
    EXPECT_FALSE(std::filesystem::exists(Path("a.mdb")));
    // Had the text been split at the semicolon, the part before it would have named this file.
    EXPECT_FALSE(std::filesystem::exists(Path("b.mdb")));
    ::unsetenv("KARTOVIA_LOAD_PROBE_MARKER");
}

// A row inserted keeps every digit of a whole number of 10 to 18 digits in a "long"
// column and a date in a "date" column, as both reads give them back. A whole number
// beyond 64 bits, a text for a number or a date, refuses the row, named in the misfit.
TEST_F(OdbcStoreTest, InsertRecordKeepsWideWholeNumbersAndDatesOrRefusesTheRow)
{
    ASSERT_EQ(m_store.CreateTable("Parcel", {"ID", "CODE", "DAY"}, {"long", "long", "date"}), 1);
    EXPECT_EQ(m_store.GetFieldType("Parcel", "CODE"), "long");
    EXPECT_EQ(m_store.GetFieldType("Parcel", "DAY"), "date");
    const std::string digits = "918273645546372819";
    // Ten digits already exceed 32 bits (9182736455 against 2147483647), and 18 stay below the
    // 19-digit limit of 64 bits. Odd lengths are negative: 11 gives -91827364554.
    for (std::size_t n = 10; n <= 18; ++n) {
        const int nId = static_cast<int>(n);
        const std::string code = (n % 2 ? "-" : "") + digits.substr(0, n);
        MXValueMisfit misfit;
        ASSERT_EQ(m_store.InsertRecord("Parcel", nId, {"", code, "2025-12-16"}, misfit), 1) << n;
        EXPECT_EQ(*m_store.GetRecordValues("Parcel", nId, 3), (Strings{std::to_string(nId), code, "2025-12-16"}));
        std::int16_t found = 0;
        EXPECT_EQ(m_store.GetValueByName(found, "Parcel", nId, "CODE"), code);
    }
    // A date without separators is accepted and comes back in the dashed form.
    ASSERT_EQ(m_store.InsertRecord("Parcel", 30, {"", "1", "20240131"}), 1);
    std::int16_t found = 0;
    EXPECT_EQ(m_store.GetValueByName(found, "Parcel", 30, "DAY"), "2024-01-31");

    // The first number has 20 digits, past the largest signed 64-bit value, 9223372036854775807.
    // Each row holds a single bad value, so there is no doubt which field the misfit has to name.
    const struct
    {
        const char* what;
        Strings values;
        MXValueMisfit::Kind kind;
        const char* field;
    } refusals[] = {
        {"a whole number beyond 64 bits", {"", "12345678901234567890", ""}, MXValueMisfit::Kind::TooLong, "CODE"},
        {"a text for a number", {"", "넓음", ""}, MXValueMisfit::Kind::NotNumber, "CODE"},
        {"a text for a date", {"", "1", "someday"}, MXValueMisfit::Kind::NotDate, "DAY"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        MXValueMisfit misfit;
        // Id 40 can serve each case because a refused row is not stored, which the null at the end
        // of the loop confirms.
        EXPECT_EQ(m_store.InsertRecord("Parcel", 40, refusal.values, misfit), 0);
        EXPECT_EQ(misfit.kind, refusal.kind);
        EXPECT_EQ(misfit.field, refusal.field);
        EXPECT_EQ(misfit.encoding, "UTF-8");
        EXPECT_EQ(m_store.GetRecordValues("Parcel", 40, 3), nullptr);
    }
}

} // namespace
