/*
 * Checks what the engine's operations return for five store kinds, with one row per operation and
 * one column per kind. A cell runs on a newly built engine, its result is turned into text, and
 * error lines and prompts are appended, so a single string comparison covers result and messages
 * together. Kinds 1 and 4 start with a small table in memory, while the others have no open store.
 * Further tests cover the wording of the errors and the lookup of engines by data set number.
 */
#include "Database/MXDBEngine.h"
#include "Database/MXSchema.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// The Show overloads turn results into text that can be compared with the table. A 16-bit count is
// promoted to int and lands here.
std::string Show(int value)
{
    return std::to_string(value);
}

std::string Show(const std::unique_ptr<MXStringArray>& values)
{
    // A null pointer and an empty list stay distinct, as "null" and "[0]"; kinds 3 and 4 differ in
    // just this for GetRecordValues.
    return values ? "[" + std::to_string(values->size()) + "]" : "null";
}

std::string Show(const std::string& text)
{
    // The quotes make an empty text visible in the expected strings.
    return "'" + text + "'";
}

// An engine of the kind; kinds 1 and 4 hold table T (ID long, NAME string) with the
// record of entity 5. Kind 4 reads its records from a file that does not exist.
std::unique_ptr<CMXDBEngine> MakeEngine(int nKind)
{
    auto engine = std::make_unique<CMXDBEngine>();
    engine->m_nKind = nKind;
    // The path must lead nowhere: kind 4 then fails to read records although its table is in
    // memory.
    engine->m_strPath = "/nonexistent/kartovia/map.zrn";
    if (nKind == MX_DBKIND_ZRA || nKind == MX_DBKIND_ZRN) {
        CZrmAttributeTable* table = engine->m_zraFile.AddTable("T", 1);
        ZrmFieldDef id;
        // ID is 9 characters wide, so NAME begins at offset 9 of the record text. The two SetText
        // calls below rely on these offsets.
        id.Set("ID", ZRM_FIELD_NUMERIC, 9, 0, 1);
        ZrmFieldDef name;
        name.Set("NAME", ZRM_FIELD_STRING, 256, 0, 1);
        table->AddField(id);
        table->AddField(name);
        // The key 5 is the entity id that the operations below ask for.
        ZrmAttributeRecord* record = table->AddRecord(5);
        record->SetText(0, id, "5");
        record->SetText(9, name, "a");
    }
    return engine;
}

struct Operation
{
    const char* name;
    // The call returns text, so operations with different result types fit in one table.
    std::function<std::string(CMXDBEngine&)> call;
    // Kinds 0, 1, 2, 3 (any other value) and 4. "NA": the store is not available yet
    // (an error line in the command window); "M:": the message shown.
    std::array<const char*, 5> expected;
};

// Kinds 1 to 4 give this same message, so it is added in the loop instead of being repeated in
// four cells.
constexpr const char* SQL = " M:SQL 문을 지원하지 않습니다";

} // namespace

TEST(DBEngineDispatch, EveryOperationGivesItsKindsResult)
{
    // The schema has no tables, so applying it succeeds on kinds 1 and 4 without creating
    // anything. It is const and outlives the lambda that refers to it.
    const CMXSchema schema;
    const Operation operations[] = {
        {"Open",
         [](CMXDBEngine& e) { return Show(e.Open("/nonexistent/kartovia/x.zra", MX_DRIVER_ZRA, false)); },
         {"0 NA", "0", "0 NA", "0", "0"}},
        {"Close", [](CMXDBEngine& e) { return Show(e.Close()); }, {"0 NA", "1", "1", "0", "1"}},
        {"GetTableNames",
         [](CMXDBEngine& e) { return Show(e.GetTableNames()); },
         {"null NA", "[1]", "null NA", "null", "[1]"}},
        {"GetTableCount", [](CMXDBEngine& e) { return Show(e.GetTableCount()); }, {"-1", "1", "1", "0", "1"}},
        {"TableExists", [](CMXDBEngine& e) { return Show(e.TableExists("t")); }, {"0 NA", "1", "0 NA", "0", "1"}},
        {"TableExistsExact",
         [](CMXDBEngine& e) { return Show(e.TableExistsExact("t")); },
         {"0 NA", "0", "0 NA", "0", "0"}},
        {"CreateTable",
         [](CMXDBEngine& e) { return Show(e.CreateTable("N", {"A"}, {"string"})); },
         {"0 NA", "1", "0 NA", "0", "1"}},
        {"CreateTableFromSchema",
         [](CMXDBEngine& e) { return Show(e.CreateTableFromSchema(CMXSchemaTable())); },
         {"0 NA", "1", "0 NA", "0", "1"}},
        {"ApplySchema",
         [&](CMXDBEngine& e) { return Show(e.ApplySchema(schema)); },
         {"0 NA", "1", "0 M:현재 데이터베이스 확장자에 대한 기능이 지원하지 않습니다.",
          "0 M:현재 데이터베이스 확장자에 대한 기능이 지원하지 않습니다.", "1"}},
        {"DropTable", [](CMXDBEngine& e) { return Show(e.DropTable("T")); }, {"0 NA", "0", "0", "0", "0"}},
        {"GetFieldCount",
         [](CMXDBEngine& e) { return Show(e.GetFieldCount("T")); },
         {"-1 NA", "2", "-1 NA", "-1", "2"}},
        {"GetFieldNames",
         [](CMXDBEngine& e) { return Show(e.GetFieldNames("T")); },
         {"null NA", "[2]", "null NA", "null", "[2]"}},
        {"GetFieldType",
         [](CMXDBEngine& e) { return Show(e.GetFieldType("T", "name")); },
         {"'' NA", "'string'", "'' NA", "''", "'string'"}},
        {"GetFieldTypeAt",
         [](CMXDBEngine& e) { return Show(e.GetFieldTypeAt("T", "", 0)); },
         {"'' NA", "'long'", "'' NA", "''", "'long'"}},
        {"IsFieldOfType",
         [](CMXDBEngine& e) { return Show(e.IsFieldOfType("T", "NAME", "string")); },
         {"0 NA", "1", "0 NA", "0", "1"}},
        {"GetFieldSize",
         [](CMXDBEngine& e) { return Show(e.GetFieldSize("T", "NAME")); },
         {"-1 NA", "-1", "-1", "-1", "-1"}},
        {"GetFieldWidth",
         [](CMXDBEngine& e) { return Show(e.GetFieldWidth("T", "NAME")); },
         {"0", "256", "-1", "0", "256"}},
        {"AddField",
         [](CMXDBEngine& e) { return Show(e.AddField("T", "X", "long")); },
         {"0 NA", "1", "0 NA", "0", "0"}},
        {"DeleteField",
         [](CMXDBEngine& e) { return Show(e.DeleteField("T", "NAME")); },
         {"0 NA", "0 M:지원하지 않는 기능입니다.\rIREngine::DeleteFieldZRA", "0",
          "0 M:지원하지 않는 기능입니다.\rIREngine::DeleteFieldZRA",
          "0 M:지원하지 않는 기능입니다.\rIREngine::DeleteFieldZRA"}},
        {"RenameField",
         [](CMXDBEngine& e) { return Show(e.RenameField("T", "NAME", "N")); },
         {"0 NA", "0", "0 NA", "0", "0"}},
        {"ExecuteSQL",
         [](CMXDBEngine& e) { return Show(e.ExecuteSQL("DELETE FROM T")); },
         {"0 NA", "0", "0", "0", "0"}},
        {"BeginTrans", [](CMXDBEngine& e) { return Show(e.BeginTrans()); }, {"0 NA", "0", "0", "0", "0"}},
        {"GetRecordCount",
         [](CMXDBEngine& e) { return Show(e.GetRecordCount("T")); },
         {"-1 NA", "1", "-1 NA", "-1", "1"}},
        {"InsertRecord",
         [](CMXDBEngine& e) {
             // Kind 4 refuses this insert with 0, yet accepts the insert by field names further
             // down.
             return Show(e.InsertRecord("T", 6, {"6", "b"}));
         },
         {"0 NA", "1", "0 NA", "0", "0"}},
        {"InsertEmptyRecord",
         [](CMXDBEngine& e) { return Show(e.InsertEmptyRecord("T", 6)); },
         {"0 NA", "1", "0 NA", "0", "0"}},
        {"InsertRecordByFields",
         [](CMXDBEngine& e) {
             // The id comes from the value under ID, as this call has no id argument.
             return Show(e.InsertRecordByFields("T", {"ID", "NAME"}, {"long", "string"}, {"6", "b"}));
         },
         {"0 NA", "1", "0 NA", "0", "1"}},
        {"UpdateValue",
         [](CMXDBEngine& e) { return Show(e.UpdateValue("T", "NAME", "c", 5)); },
         {"0 NA", "1", "0 NA", "0", "1"}},
        {"UpdateRecordByFields",
         [](CMXDBEngine& e) {
             // The type list may be empty. The record to change is found by the value 5 under ID.
             return Show(e.UpdateRecordByFields("T", {"ID", "NAME"}, {}, {"5", "c"}));
         },
         {"0 NA", "1", "0 NA", "0", "1"}},
        {"CopyRecord", [](CMXDBEngine& e) { return Show(e.CopyRecord("T", 6, 5)); }, {"0 NA", "1", "0", "0", "1"}},
        {"DeleteRecord", [](CMXDBEngine& e) { return Show(e.DeleteRecord("T", 5)); }, {"0 NA", "1", "0 NA", "0", "0"}},
        {"GetRecordValues",
         [](CMXDBEngine& e) { return Show(e.GetRecordValues("T", 5, 2)); },
         {"null NA", "[2]", "null NA", "null", "[0]"}},
        {"GetValueByIndex",
         [](CMXDBEngine& e) {
             // The start value 7 shows whether the call wrote its output: kinds 0, 2 and 3 leave
             // it alone, kind 1 sets 2, the table's field count, and kind 4 sets 0 for its failed
             // read.
             std::int16_t found = 7;
             // The call has its own statement because the operands of + have no fixed order, and
             // found could otherwise be turned into text before it was set.
             const std::string value = e.GetValueByIndex(found, "T", 5, 1);
             return Show(value) + " " + Show(found);
         },
         {"'' 7 NA", "'a' 2", "'' 7 NA", "'' 7", "'' 0"}},
        {"GetValueByName",
         [](CMXDBEngine& e) {
             std::int16_t found = 7;
             // Field names are matched without regard to case, so "name" finds NAME.
             const std::string value = e.GetValueByName(found, "T", 5, "name");
             return Show(value) + " " + Show(found);
         },
         {"'' 7 NA", "'a' 2", "'' 7 NA", "'' 7", "'' 0"}},
        {"GetValuesByFieldNames",
         [](CMXDBEngine& e) { return Show(e.GetValuesByFieldNames("T", "5", {"NAME"}, {})); },
         {"null NA", "null", "null", "null", "null"}},
    };

    // The kinds stand in the order of the expected columns, so the column index serves both
    // arrays.
    const int kinds[] = {0, 1, 2, 3, 4};
    for (const Operation& operation : operations) {
        for (std::size_t column = 0; column < std::size(kinds); ++column) {
            // Prompts, recorder and engine are new for each cell. A dropped record or a shown
            // message therefore cannot reach the next one, and the rows may stand in any order.
            CMXScriptedPrompts prompts;
            CMXFrameServicesRecorder frame;
            std::unique_ptr<CMXDBEngine> engine = MakeEngine(kinds[column]);
            std::string seen = operation.call(*engine);
            // The error mark comes before the messages, the order in which the expected cells
            // spell them.
            if (!frame.Errors().empty())
                seen += " NA";
            for (const std::string& text : prompts.ShownTexts())
                seen += " M:" + text;
            std::string expected = operation.expected[column];
            // Kind 0 is left out because it reports an unavailable store instead of showing the
            // SQL message.
            if (std::string(operation.name) == "ExecuteSQL" && column > 0)
                expected += SQL;
            EXPECT_EQ(seen, expected) << operation.name << " on kind " << kinds[column];
        }
    }
}

TEST(DBEngineDispatch, StoresNotAvailableYetSayWhichAndNeverSucceed)
{
    CMXFrameServicesRecorder frame;
    // No kind is set here, and the error below still names Access.
    CMXDBEngine access;
    access.m_strPath = "/maps/a.mdb";
    EXPECT_EQ(access.Open(access.m_strPath, MX_DRIVER_ACCESS, false), 0);
    CMXDBEngine dbase;
    dbase.m_nKind = MX_DBKIND_DBASE;
    dbase.m_strPath = "/maps/a.dbf";
    EXPECT_EQ(dbase.InsertEmptyRecord("A", 1), 0);
    // One line per failed call, in call order, so index 0 belongs to Access and index 1 to dBase.
    ASSERT_EQ(frame.Errors().size(), 2u);
    EXPECT_NE(frame.Errors()[0].find("Access"), std::string::npos);
    EXPECT_NE(frame.Errors()[0].find("/maps/a.mdb"), std::string::npos);
    EXPECT_NE(frame.Errors()[1].find("dBase"), std::string::npos);
}

TEST(DBEngineArray, FindsByTheSixteenBitNumberAndNeverOwns)
{
    CMXDBEngineArray array;
    EXPECT_EQ(array.FindByDataSetId(1), nullptr);
    CMXDBEngine first;
    first.m_nDataSetId = 1;
    CMXDBEngine second;
    // As 16 bits, -2 is 65536 - 2 = 65534, or 0xFFFE. The lookup by that number below must find
    // this engine although its stored id is negative.
    second.m_nDataSetId = -2;
    array.Add(&first);
    array.Add(&second);
    EXPECT_EQ(array.FindByDataSetId(1), &first);
    EXPECT_EQ(array.FindByDataSetId(0xFFFE), &second);
    EXPECT_EQ(array.FindByDataSetId(3), nullptr);

    // Removal only takes the pointer out. The engine is a local variable, so an array that deleted
    // it would corrupt the test.
    array.RemoveByDataSetId(1);
    EXPECT_EQ(array.FindByDataSetId(1), nullptr);
    EXPECT_EQ(array.GetSize(), 1);
    // The engine lives on and stays usable.
    first.m_nKind = MX_DBKIND_ZRA;
    EXPECT_EQ(first.CreateTable("A", {"ID"}, {"long"}), 1);
}
