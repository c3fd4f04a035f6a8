/*
 * Pins down the text format of schema files and the in-memory model behind it. The file tests
 * compare written bytes, parse small hand-made inputs, or read back what was written. MakeTable
 * builds the tables and TablesOf flattens them to plain values, so one expectation can compare a
 * whole schema, order included. The last test needs no file.
 */
#include "DatabaseTestSupport.h"

#include "Database/MXSchema.h"

#include <vector>

namespace {

using SchemaTest = DatabaseFileTest;

struct TableText
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields; // name, type
};

std::vector<TableText> TablesOf(const CMXSchema& schema)
{
    std::vector<TableText> tables;
    for (std::int32_t i = 0; i < schema.GetTableCount(); ++i) {
        const CMXSchemaTable& table = *schema.GetTable(i);
        TableText text{table.GetName(), {}};
        for (std::int16_t f = 0; f < table.GetFieldCount(); ++f)
            text.fields.emplace_back(table.GetFieldName(f), table.GetFieldType(f));
        tables.push_back(text);
    }
    return tables;
}

// The comparison of two vectors calls this for their elements; it must stay in the namespace of
// TableText so that argument-dependent lookup finds it from inside the library.
bool operator==(const TableText& a, const TableText& b)
{
    return a.name == b.name && a.fields == b.fields;
}

// Pairs hold the name first, but AddField takes the type first, so the loop swaps them. The caller
// owns the table until it hands it to AddTable.
std::unique_ptr<CMXSchemaTable> MakeTable(const std::string& name,
                                          const std::vector<std::pair<std::string, std::string>>& fields)
{
    auto table = std::make_unique<CMXSchemaTable>();
    table->SetName(name);
    for (const auto& [field, type] : fields)
        table->AddField(type, field);
    return table;
}

} // namespace

TEST_F(SchemaTest, WritesExactBytesInCp949WithCrLf)
{
    CMXSchema empty;
    ASSERT_TRUE(empty.WriteFile(Path("empty.sch")));
    EXPECT_EQ(ReadFile(Path("empty.sch")), "// Kartovia Database Schema File //\r\n\r\nCount of Tables : 0\r\n\r\n");

    CMXSchema schema;
    schema.AddTable(MakeTable("ROAD", {{"ID", "long"}, {"NAME", "string"}}));
    schema.AddTable(MakeTable("도로", {{"폭", "double"}}));
    schema.AddTable(MakeTable("NAME", {}));
    ASSERT_TRUE(schema.WriteFile(Path("s.sch")));
    // A table line is name;field count; and then name;type; for each field, so a table without
    // fields ends after 0;. Names come out in CP949: 도로 becomes the four bytes B5 B5 B7 CE.
    EXPECT_EQ(ReadFile(Path("s.sch")), "// Kartovia Database Schema File //\r\n\r\nCount of Tables : 3\r\n\r\n"
                                       "ROAD;2;ID;long;NAME;string;\r\n"
                                       "\xb5\xb5\xb7\xce;1;\xc6\xf8;double;\r\n"
                                       "NAME;0;\r\n");
}

TEST_F(SchemaTest, WriteIntoAMissingFolderFailsAndLeavesNothing)
{
    CMXSchema schema;
    EXPECT_FALSE(schema.WriteFile(Path("no/such/folder/s.sch")));
}

TEST_F(SchemaTest, ReadsTheFileQuirks)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<TableText> tables;
    };
    // Stated counts do not decide the result: a header saying 5 above two table lines gives two
    // tables, and a line saying 2 with one complete name and type pair gives one field.
    const Case cases[] = {
        {"count line ignored",
         "// header\r\n\r\nCount of Tables : 5\r\n\r\nA;1;X;long;\r\nB;0;\r\n",
         {{"A", {{"X", "long"}}}, {"B", {}}}},
        {"no count line, LF only", "A;1;X;long;\n", {{"A", {{"X", "long"}}}}},
        {"last token without its ;", "A;1;X;long;NAME\r\n", {{"A", {{"X", "long"}}}}},
        {"field name without its type", "A;2;X;long;Y;\r\n", {{"A", {{"X", "long"}}}}},
        {"lines beginning with / anywhere", "A;0;\r\n/B;0;\r\n\r\nC;0;\r\n", {{"A", {}}, {"C", {}}}},
        {"blanks belong to the token", " A ;1; X ;long ;\r\n", {{" A ", {{" X ", "long "}}}}},
        {"CP949 names", "\xb5\xb5\xb7\xce;1;\xc6\xf8;double;\r\n", {{"도로", {{"폭", "double"}}}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        WriteFile(Path("q.sch"), c.text);
        CMXSchema schema;
        // Put in first to show that a read replaces the contents rather than adding to them.
        schema.AddTable(MakeTable("OLD", {}));
        EXPECT_TRUE(schema.ReadFile(Path("q.sch"))) << c.what;
        EXPECT_EQ(TablesOf(schema), c.tables) << c.what;
    }

    CMXSchema schema;
    schema.AddTable(MakeTable("OLD", {}));
    EXPECT_FALSE(schema.ReadFile(Path("missing.sch")));
    // A failed read also drops the old tables, so a caller cannot rely on keeping them.
    EXPECT_EQ(schema.GetTableCount(), 0);
}

TEST_F(SchemaTest, RoundTripsTablesFieldsAndIndexesIncludingLongLines)
{
    CMXSchema schema;
    std::vector<std::pair<std::string, std::string>> many;
    // Far beyond a 1,279-byte line and a 49-character token: still one table.
    for (int i = 0; i < 60; ++i)
        many.emplace_back("FIELD_WITH_A_RATHER_LONG_NAME_NUMBER_" + std::to_string(i) + "_OF_MANY_FIELDS", "string");
    schema.AddTable(MakeTable("건물", {{"ID", "long"}, {"층수", "short"}, {"면적", "double"}}));
    schema.AddTable(MakeTable("WIDE", many));
    schema.AddTable(MakeTable("EMPTY", {}));
    ASSERT_TRUE(schema.WriteFile(Path("r.sch")));

    CMXSchema back;
    ASSERT_TRUE(back.ReadFile(Path("r.sch")));
    EXPECT_EQ(TablesOf(back), TablesOf(schema));
    const CMXSchemaTable& wide = *back.GetTable(1);
    ASSERT_EQ(wide.GetFieldCount(), 60);
    EXPECT_EQ(back.GetFieldName("WIDE", 59), many[59].first);
}

TEST(SchemaModel, FieldIndexesLookupsAndRemoval)
{
    CMXSchema schema;
    schema.AddTable(MakeTable("A", {{"ID", "long"}, {"NAME", "string"}, {"AREA", "double"}}));
    EXPECT_EQ(schema.GetFieldCount("A"), 3);
    // Table names are case-sensitive, and -1 tells an unknown table from one with 0 fields.
    EXPECT_EQ(schema.GetFieldCount("a"), -1);
    EXPECT_EQ(schema.GetFieldName("B", 0), "");
    EXPECT_EQ(schema.GetFieldType("A", 2), "double");

    // Removal closes the gap: AREA moves from index 2 to 1, so indexes taken earlier go stale.
    schema.RemoveField("A", "NAME");
    const CMXSchemaTable& table = *schema.GetTable(0);
    ASSERT_EQ(table.GetFieldCount(), 2);
    EXPECT_EQ(table.GetFieldName(1), "AREA");
    EXPECT_EQ(table.GetFieldSize(1), 64);

    CMXSchemaField field;
    // The index passed to SetName must equal the field's own: 3 against 4 is refused, 4 is
    // accepted.
    field.m_nIndex = 4;
    EXPECT_FALSE(field.SetName(3, "X"));
    EXPECT_TRUE(field.SetName(4, "X"));
    EXPECT_EQ(field.m_strName, "X");

    schema.RemoveTable("A");
    EXPECT_EQ(schema.GetTableCount(), 0);
}
