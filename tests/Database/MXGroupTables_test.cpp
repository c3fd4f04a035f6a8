// A group's table follows the group's name, and rows follow entities into another group's
// table field by field by name, in a ZRA store and a database alike; the undo stand-in
// gives both tables back.
#include "DatabaseTestSupport.h"

#include "Database/MXDBEngine.h"
#include "Database/MXGroupTables.h"
#include "Database/MXOdbcStore.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXUndoSnapshot.h"

namespace {

class GroupTablesTest : public DatabaseFileTest
{
protected:
    // ROAD {ID, NAME, NUM, CNT} with rows 1 and 2, RIVER {ID, NAME, CNT} with row 3.
    void MakeTables(CMXDBEngine& engine)
    {
        ASSERT_EQ(engine.CreateTable("ROAD", {"ID", "NAME", "NUM", "CNT"}, {"long", "string", "double", "long"}), 1);
        ASSERT_EQ(engine.CreateTable("RIVER", {"ID", "NAME", "CNT"}, {"long", "string", "long"}), 1);
        ASSERT_EQ(engine.InsertRecord("ROAD", 1, {"1", "알파", "1.5", "3"}), 1);
        ASSERT_EQ(engine.InsertRecord("ROAD", 2, {"2", "beta", "", ""}), 1);
        ASSERT_EQ(engine.InsertRecord("RIVER", 3, {"3", "gamma", "4"}), 1);
    }
    static std::string Value(CMXDBEngine& engine, const std::string& table, int nId, const std::string& field)
    {
        std::int16_t nFound = 0;
        std::string value = engine.GetValueByName(nFound, table, nId, field);
        if (!nFound)
            return "<no row>";
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        return value;
    }
    CMXScriptedPrompts m_prompts;
};

} // namespace

TEST_F(GroupTablesTest, TheTableTakesTheGroupsNameAndRowsMoveByFieldName)
{
    for (const int nKind : {int(MX_DBKIND_ZRA), int(MX_DBKIND_ACCESS)}) {
        SCOPED_TRACE(nKind == MX_DBKIND_ZRA ? "ZRA" : "database");
        CMXDBEngine engine;
        if (nKind == MX_DBKIND_ZRA) {
            engine.m_nKind = MX_DBKIND_ZRA;
        } else {
            const std::string store = Path("rows.mdb");
            ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(store));
            ASSERT_EQ(engine.Open(store, MX_DRIVER_ACCESS, false), 1);
        }
        MakeTables(engine);
        CMXGroupTables tables(engine, nullptr);

        // Another table of the name, in any case, refuses the name and says whose it is.
        const std::string clash = tables.CheckRename("ROAD", "river");
        EXPECT_NE(clash.find("\"RIVER\""), std::string::npos) << clash;
        EXPECT_NE(clash.find("ROAD"), std::string::npos) << clash;
        EXPECT_EQ(tables.CheckRename("ROAD", "도로"), "");
        std::string reason;
        ASSERT_TRUE(tables.RenameTable("ROAD", "도로", reason)) << reason;
        const std::string renamed = CMXGroupTables::TableOf(&engine, "도로");
        ASSERT_FALSE(renamed.empty());
        EXPECT_EQ(CMXGroupTables::TableOf(&engine, "ROAD"), "");
        EXPECT_EQ(Value(engine, renamed, 1, "NAME"), "알파");
        EXPECT_EQ(Value(engine, renamed, 2, "NAME"), "beta");

        // Row 1 into RIVER: NAME and CNT go, NUM (which RIVER lacks) is named first.
        EXPECT_EQ(tables.FieldsMissingIn(renamed, "RIVER"), std::vector<std::string>{"NUM"});
        std::unique_ptr<CMXUndoSnapshot> undo = tables.CarryRows({{1, renamed, "RIVER"}}, 0);
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(Value(engine, "RIVER", 1, "NAME"), "알파");
        EXPECT_EQ(Value(engine, "RIVER", 1, "CNT"), "3");
        EXPECT_EQ(Value(engine, renamed, 1, "NAME"), "<no row>");
        EXPECT_EQ(Value(engine, "RIVER", 3, "NAME"), "gamma");

        // Undo: the row is where it was, with the value RIVER could not take.
        undo->Exchange(nullptr);
        EXPECT_EQ(Value(engine, renamed, 1, "NAME"), "알파");
        EXPECT_EQ(Value(engine, renamed, 1, "NUM").substr(0, 3), "1.5");
        EXPECT_EQ(Value(engine, "RIVER", 1, "NAME"), "<no row>");
        // Redo: moved again.
        undo->Exchange(nullptr);
        EXPECT_EQ(Value(engine, "RIVER", 1, "NAME"), "알파");
        EXPECT_EQ(Value(engine, renamed, 1, "NAME"), "<no row>");
    }
}
