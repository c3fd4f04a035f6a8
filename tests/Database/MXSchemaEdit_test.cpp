// The logic behind the schema, table-field and attribute update dialogs: the schema
// a list of rows describes, field changes that alter only what changed, and the
// update statement with bound values.
#include "Database/MXAttributeUpdate.h"
#include "Database/MXDBEngine.h"
#include "Database/MXFieldChanges.h"
#include "Database/MXSchema.h"
#include "Database/MXSchemaRows.h"
#include "DatabaseTestSupport.h"
#include "Platform/Prompt.h"

namespace {

std::string Describe(const CMXSchema& schema)
{
    std::string text;
    for (std::int32_t t = 0; t < schema.GetTableCount(); ++t) {
        const CMXSchemaTable* table = schema.GetTable(t);
        text += table->GetName() + "(";
        for (std::int16_t f = 0; f < table->GetFieldCount(); ++f) {
            text += std::to_string(f) + ":" + table->GetFieldName(f) + "/" + table->GetFieldType(f) + " ";
        }
        text += ")";
    }
    return text;
}

TEST(SchemaRows, RebuildTellsFieldRowsAndRenumbersTheIndexes)
{
    // The file dialog's layout (table rows alone, field rows with an empty first
    // column) and the store listing's layout (first field beside the table name, the
    // further fields under a single blank) give the same schema.
    const std::vector<MXSchemaRow> fileLayout = {{"", "STRAY", "long"},  {"ROAD", "", ""},  {"", "ID", "long"},
                                                 {"", "NAME", "string"}, {"EMPTY", "", ""}, {"RIVER", "", ""},
                                                 {"", "WIDTH", "double"}};
    const std::vector<MXSchemaRow> viewLayout = {
        {"ROAD", "ID", "long"}, {" ", "NAME", "string"}, {"EMPTY", "", ""}, {"RIVER", "WIDTH", "double"}};
    const std::string expected = "ROAD(0:ID/long 1:NAME/string )EMPTY()RIVER(0:WIDTH/double )";
    for (const auto* rows : {&fileLayout, &viewLayout}) {
        CMXSchema schema;
        auto old = std::make_unique<CMXSchemaTable>();
        old->SetName("OLD");
        schema.AddTable(std::move(old));
        MXSchemaFromRows(*rows, schema);
        EXPECT_EQ(Describe(schema), expected);
    }
    // A field removed from the middle leaves the fields after it renumbered.
    CMXSchema schema;
    MXSchemaFromRows({{"ROAD", "", ""}, {"", "ID", "long"}, {"", "NAME", "string"}, {"", "KIND", "short"}}, schema);
    schema.RemoveField("ROAD", "NAME");
    CMXSchema rebuilt;
    MXSchemaFromRows(MXRowsOfSchema(schema), rebuilt);
    EXPECT_EQ(Describe(rebuilt), "ROAD(0:ID/long 1:KIND/short )");

    // The table add dialog's ID texts become the indexes as given.
    const auto added = MXTableFromFieldList("T", {"0", "1", "7"}, {"A", "B", "C"}, {"long", "string", "double"});
    EXPECT_EQ(added->GetFieldName(2), "C");
    EXPECT_EQ(added->GetFieldType(2), "double");
    CMXSchema withAdded;
    withAdded.AddTable(MXTableFromFieldList("T", {}, {}, {}));
    EXPECT_EQ(Describe(withAdded), "T()");
}

// Table ROAD (ID long, NAME string, KIND short, WIDTH double) with two records, in a
// SQLite store or a ZRA file.
class FieldChangeTest : public DatabaseFileTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        m_engine.m_nKind = GetParam();
        if (GetParam() == MX_DBKIND_ACCESS) {
            ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("attr.mdb")));
            ASSERT_EQ(m_engine.Open(Path("attr.mdb"), MX_DRIVER_ACCESS, false), 1);
        }
        ASSERT_EQ(m_engine.CreateTable("ROAD", {"ID", "NAME", "KIND", "WIDTH"}, {"long", "string", "short", "double"}),
                  1);
        ASSERT_EQ(m_engine.InsertRecord("ROAD", 1, {"1", "Main", "3", "2.5"}), 1);
        ASSERT_EQ(m_engine.InsertRecord("ROAD", 2, {"2", "Side", "4", "1.5"}), 1);
    }

    std::vector<MXStoreField> StoreFields()
    {
        std::vector<MXStoreField> fields;
        const std::unique_ptr<MXStringArray> names = m_engine.GetFieldNames("ROAD");
        for (const std::string& name : *names)
            fields.push_back({name, m_engine.GetFieldType("ROAD", name)});
        return fields;
    }
    std::vector<MXFieldRow> Rows()
    {
        std::vector<MXFieldRow> rows;
        for (const MXStoreField& field : StoreFields())
            rows.push_back({field.m_strName, field.m_strName, field.m_strType});
        return rows;
    }
    std::string Value(int nId, const std::string& field)
    {
        std::int16_t found = 0;
        std::string value = m_engine.GetValueByName(found, "ROAD", nId, field);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        return found ? value : "<missing>";
    }

    CMXScriptedPrompts m_prompts;
    CMXDBEngine m_engine;
};

TEST_P(FieldChangeTest, RetypeAndRenameKeepTheOtherColumnsValues)
{
    std::vector<MXFieldRow> rows = Rows();
    rows[2].m_strType = "string";   // KIND: a number -> text
    rows[1].m_strName = "ROADNAME"; // NAME renamed
    const std::vector<MXFieldChange> changes = MXPlanFieldChanges(StoreFields(), rows);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].m_kind, MXFieldChange::Rename);
    EXPECT_EQ(changes[1].m_kind, MXFieldChange::Retype);
    EXPECT_EQ(MXFieldOperationsNeeded(changes), MX_FIELD_RENAME | MX_FIELD_RETYPE);

    const bool supported =
        (m_engine.GetFieldOperations() & MXFieldOperationsNeeded(changes)) == MXFieldOperationsNeeded(changes);
    EXPECT_EQ(supported, GetParam() == MX_DBKIND_ACCESS) << "the ZRA kind only adds fields";
    if (supported) {
        std::string error;
        ASSERT_TRUE(MXApplyFieldChanges(m_engine, "ROAD", changes, error)) << error;
        EXPECT_EQ(*m_engine.GetFieldNames("ROAD"), (MXStringArray{"ID", "ROADNAME", "KIND", "WIDTH"}));
        EXPECT_EQ(m_engine.GetFieldType("ROAD", "KIND"), "string");
        EXPECT_EQ(Value(2, "ROADNAME"), "Side");
        EXPECT_EQ(Value(2, "KIND"), "4");
    }
    // Whether changed or refused, no value of any other column is lost.
    for (const auto& [id, width] : {std::pair{1, "2.5"}, std::pair{2, "1.5"}})
        EXPECT_EQ(Value(id, "WIDTH").substr(0, 3), width);
    EXPECT_EQ(Value(1, "ID"), "1");

    // Adding a field keeps every value on both kinds.
    rows = Rows();
    rows.push_back({"", "LANES", "long"});
    std::string error;
    ASSERT_TRUE(MXApplyFieldChanges(m_engine, "ROAD", MXPlanFieldChanges(StoreFields(), rows), error)) << error;
    EXPECT_EQ(m_engine.GetFieldCount("ROAD"), 5);
    EXPECT_EQ(Value(1, GetParam() == MX_DBKIND_ACCESS ? "ROADNAME" : "NAME"), "Main");
    EXPECT_EQ(Value(1, "LANES"), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FieldChangeTest, ::testing::Values(MX_DBKIND_ACCESS, MX_DBKIND_ZRA),
                         [](const auto& info) { return info.param == MX_DBKIND_ACCESS ? "Sqlite" : "Zra"; });

TEST(FieldChanges, PlanDeletesAddsAndSwapsNamesThroughTemporaryNames)
{
    const std::vector<MXStoreField> stored = {{"A", "long"}, {"B", "string"}, {"C", "double"}};
    const std::vector<MXFieldRow> rows = {{"B", "A", "string"}, {"A", "B", "long"}, {"", "D", "short"}};
    const std::vector<MXFieldChange> changes = MXPlanFieldChanges(stored, rows);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].m_kind, MXFieldChange::Delete);
    EXPECT_EQ(changes[0].m_strField, "C");
    EXPECT_EQ(changes[3].m_kind, MXFieldChange::Add);
    EXPECT_EQ(MXFieldOperationsNeeded(changes), MX_FIELD_DELETE | MX_FIELD_RENAME | MX_FIELD_ADD);
    EXPECT_TRUE(MXPlanFieldChanges(stored, {{"A", "A", "long"}, {"B", "B", "string"}, {"C", "C", "double"}}).empty());
}

class FieldSwapTest : public DatabaseFileTest
{
};

TEST_F(FieldSwapTest, SwappedNamesCarryTheirValues)
{
    CMXScriptedPrompts prompts;
    CMXDBEngine engine;
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("attr.mdb")));
    ASSERT_EQ(engine.Open(Path("attr.mdb"), MX_DRIVER_ACCESS, false), 1);
    ASSERT_EQ(engine.CreateTable("T", {"ID", "A", "B"}, {"long", "string", "string"}), 1);
    ASSERT_EQ(engine.InsertRecord("T", 1, {"1", "a", "b"}), 1);
    std::string error;
    ASSERT_TRUE(
        MXApplyFieldChanges(engine, "T",
                            MXPlanFieldChanges({{"ID", "long"}, {"A", "string"}, {"B", "string"}},
                                               {{"ID", "ID", "long"}, {"A", "B", "string"}, {"B", "A", "string"}}),
                            error))
        << error;
    std::int16_t found = 0;
    EXPECT_EQ(engine.GetValueByName(found, "T", 1, "A"), "b");
    EXPECT_EQ(engine.GetValueByName(found, "T", 1, "B"), "a");
}

// ---------------------------------------------------------------- update statement

class AttributeUpdateTest : public DatabaseFileTest
{
protected:
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("attr.mdb")));
        ASSERT_EQ(m_engine.Open(Path("attr.mdb"), MX_DRIVER_ACCESS, false), 1);
    }
    void Reset()
    {
        m_engine.DropTable("ROAD");
        ASSERT_EQ(m_engine.CreateTable("ROAD", {"ID", "KIND", "NAME", "WIDTH"}, {"long", "long", "string", "double"}),
                  1);
        const MXStringArray records[] = {
            {"1", "12", "Main", "2.5"}, {"2", "13", "O'Hara", "3"}, {"3", "12", "", "-5"}, {"4", "120", "Side", "1"}};
        for (const MXStringArray& record : records)
            ASSERT_EQ(m_engine.InsertRecord("ROAD", std::stoi(record[0]), record), 1);
    }
    std::string Names()
    {
        std::string names;
        for (int id = 1; id <= 4; ++id) {
            std::int16_t found = 0;
            names += m_engine.GetValueByName(found, "ROAD", id, "NAME") + "|";
        }
        return names;
    }

    CMXScriptedPrompts m_prompts;
    CMXDBEngine m_engine;
};

TEST_F(AttributeUpdateTest, EachQuotingCaseRunsWithBoundValues)
{
    struct Case
    {
        const char* source;
        const char* current;
        const char* newValue;
        const char* sql;
        std::vector<CMXOdbcStore::RowValue::Kind> kinds;
        const char* names;
    };
    using K = CMXOdbcStore::RowValue;
    const Case cases[] = {
        // A number on a numeric field is bound as a number.
        {"KIND", "12", "X", R"(UPDATE "ROAD" SET "NAME" = ? WHERE "KIND" = ?)", {K::Text, K::Long}, "X|O'Hara|X|Side|"},
        // A "%" makes a LIKE pattern, bound as text.
        {"KIND", "1%", "X", R"(UPDATE "ROAD" SET "NAME" = ? WHERE "KIND" LIKE ?)", {K::Text, K::Text}, "X|X|X|X|"},
        // A quote inside a text value is just a character of the value.
        {"NAME",
         "O'Hara",
         "Q",
         R"(UPDATE "ROAD" SET "NAME" = ? WHERE "NAME" = ?)",
         {K::Text, K::Text},
         "Main|Q||Side|"},
        // An empty value on a "string" field matches the empty texts only.
        {"NAME",
         "",
         "E",
         R"(UPDATE "ROAD" SET "NAME" = ? WHERE "NAME" = ?)",
         {K::Text, K::Text},
         "Main|O'Hara|E|Side|"},
        // A value that does not start and end in a digit is bound as text; a real as a real.
        {"WIDTH",
         "-5",
         "N",
         R"(UPDATE "ROAD" SET "NAME" = ? WHERE "WIDTH" = ?)",
         {K::Text, K::Text},
         "Main|O'Hara|N|Side|"},
        {"WIDTH",
         "2.5",
         "R",
         R"(UPDATE "ROAD" SET "NAME" = ? WHERE "WIDTH" = ?)",
         {K::Text, K::Double},
         "R|O'Hara||Side|"},
        // SQL in a value stays a value.
        {"NAME",
         "x' OR '1'='1",
         "Z",
         R"(UPDATE "ROAD" SET "NAME" = ? WHERE "NAME" = ?)",
         {K::Text, K::Text},
         "Main|O'Hara||Side|"},
    };
    for (const Case& c : cases) {
        Reset();
        MXAttributeUpdate update;
        std::string error;
        const std::string sourceType = m_engine.GetFieldType("ROAD", c.source);
        ASSERT_TRUE(MXBuildAttributeUpdate("ROAD", c.source, sourceType, c.current, "NAME", "string", c.newValue,
                                           update, error))
            << error;
        EXPECT_EQ(update.m_strSQL, c.sql) << c.current;
        ASSERT_EQ(update.m_arrValues.size(), c.kinds.size());
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(update.m_arrValues[i].m_kind, c.kinds[i]) << c.current << " value " << i;
        EXPECT_FALSE(update.m_bWholeTable);
        ASSERT_EQ(m_engine.ExecuteSQL(update.m_strSQL, update.m_arrValues), 1) << m_engine.GetLastError();
        EXPECT_EQ(Names(), c.names) << c.current;
    }
}

TEST_F(AttributeUpdateTest, EmptyConditionOnANumericFieldIsAWholeTableUpdateAndBadInputIsRefused)
{
    Reset();
    MXAttributeUpdate update;
    std::string error;
    ASSERT_TRUE(MXBuildAttributeUpdate("ROAD", "KIND", "long", "", "NAME", "string", "ALL", update, error));
    EXPECT_TRUE(update.m_bWholeTable);
    EXPECT_EQ(update.m_strSQL, R"(UPDATE "ROAD" SET "NAME" = ?)");

    // A quote in a name is quoted as an identifier; an empty new value on a numeric
    // field and a name that cannot be an identifier are refused before any SQL.
    ASSERT_TRUE(MXBuildAttributeUpdate("RO\"AD", "KIND", "long", "1", "NAME", "string", "x", update, error));
    EXPECT_EQ(update.m_strSQL, R"(UPDATE "RO""AD" SET "NAME" = ? WHERE "KIND" = ?)");
    EXPECT_FALSE(MXBuildAttributeUpdate("ROAD", "KIND", "long", "1", "WIDTH", "double", "", update, error));
    EXPECT_NE(error.find("WIDTH"), std::string::npos);
    EXPECT_FALSE(MXBuildAttributeUpdate("ROAD", "KIND", "long", "1", "", "string", "x", update, error));

    // A statement the store rejects reports its reason.
    CMXOdbcStore::RowValue value;
    value.m_kind = CMXOdbcStore::RowValue::Text;
    EXPECT_EQ(m_engine.ExecuteSQL(R"(UPDATE "NOPE" SET "A" = ?)", {value}), 0);
    EXPECT_FALSE(m_engine.GetLastError().empty());
}

} // namespace
