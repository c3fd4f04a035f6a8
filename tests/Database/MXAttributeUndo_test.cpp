// The attribute side of Undo and Redo: edits waiting for the tables survive a layer
// deletion and its undo, the attribute change history steps with the edits, and a row the
// operator wrote goes back to its old values.
#include "AttributeToolTestSupport.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXEditEntityAttributes.h"
#include "Database/MXValueFit.h"
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXLayerEdit.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Data set 3 with the group ROAD (layers "r" and "keep") and a ZRA engine whose table
// ROAD holds ID and NAME; the history steps the engine's change history.
class AttributeUndoTest : public ::testing::Test
{
protected:
    AttributeUndoTest()
    {
        m_data.m_nDataSetId = 3;
        CMXUserLayer* road = AddGroup(m_data, "ROAD");
        m_pRoad = AddLayer(m_data, *road, "r");
        m_data.m_nActiveLayerId = AddLayer(m_data, *road, "keep")->m_nLayerId;
        m_sets.m_dataSets[3] = &m_data;
        m_sets.m_nActiveId = 3;
        m_undo.m_pMapFileSet = &m_sets;
        m_undo.m_pFollower = &m_follower;
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.m_nDataSetId = 3;
        m_engine.m_pVectorEngine = &m_data;
        m_engine.m_pUndoManager = &m_undo;
        m_engine.CreateTable("ROAD", {"ID", "NAME"}, {"long", "string"});
        m_engines.Add(&m_engine);
    }
    ~AttributeUndoTest() override { m_undo.Clear(); }

    CMXEntity* New()
    {
        CMXEntity* entity = MakePoint(m_pRoad->m_nLayerId, 1.0, 2.0);
        m_data.AddEntity(entity);
        return entity;
    }
    void Added(CMXEntity* entity, short nOperation, CMXEntity* source = nullptr)
    {
        CMXCursorList made, from;
        made.AddTail(entity);
        if (source)
            from.AddTail(source);
        m_undo.AddRecord(MX_UNDO_ADDED, &made, nOperation, &from);
    }
    // The NAME of the entity's row, or "-" when it has none.
    std::string Name(int nId)
    {
        std::int16_t found = 0;
        const std::string name = m_engine.GetValueByName(found, "ROAD", nId, "NAME");
        return found ? name : "-";
    }
    int WriteName(int nId, const std::string& name)
    {
        MXValueMisfit misfit;
        return MXWriteAttributeRow(m_engine, m_engines, &m_undo, "ROAD", nId, {std::to_string(nId), name}, misfit);
    }

    CMXVectorEngine m_data;
    CMXSystemLayer* m_pRoad = nullptr;
    TestDataSetDirectory m_sets;
    CMXDBEngine m_engine;
    CMXDBEngineArray m_engines;
    CMXAttributeHistoryFollower m_follower{m_engines};
    CMXUndoManager m_undo;
    CMXScriptedPrompts m_prompts;
};

TEST_F(AttributeUndoTest, DeletingALayerWithPendingEditsThenUndoKeepsLayerEntitiesAndRows)
{
    // A feature with its row, a new point and a copy of the feature: the point's row and
    // the copy's values wait in the history for the next save.
    CMXEntity* feature = New();
    m_engine.InsertRecord("ROAD", feature->m_nId, {"", "Main St"});
    CMXEntity* point = New();
    Added(point, 15);
    CMXEntity* copy = New();
    Added(copy, 0x1030, feature);
    ASSERT_EQ(MXRecordCopiedEntityAttributes(&m_engine, m_data, *feature, *copy), 1);

    ASSERT_EQ(MXDeleteSystemLayerWithEntities(m_data, m_pRoad, &m_undo), MX_RESULT_SUCCESS);
    EXPECT_EQ(m_data.FindSystemLayerByName("r"), nullptr);
    EXPECT_EQ(m_data.GetEntityCount(), 0);
    EXPECT_EQ(Name(feature->m_nId), "Main St") << "rows change only when the tables catch up";

    m_undo.Undo();
    EXPECT_EQ(m_data.FindSystemLayerByName("r"), m_pRoad);
    EXPECT_EQ(m_data.FindEntityById(feature->m_nId), feature);
    EXPECT_EQ(m_data.FindEntityById(point->m_nId), point);
    EXPECT_EQ(m_data.FindEntityById(copy->m_nId), copy);
    EXPECT_EQ(m_engine.m_history.GetAppliedCount(), 1) << "the copy's values are still there";
    // The save's catch-up finds every edit that waited.
    m_engine.ApplyEditHistory();
    EXPECT_EQ(Name(feature->m_nId), "Main St");
    EXPECT_EQ(Name(point->m_nId), "");
    EXPECT_EQ(Name(copy->m_nId), "Main St");
    EXPECT_FALSE(m_undo.CanUndo());
}

TEST_F(AttributeUndoTest, ADeletedLayerLosesItsRowsWhenTheTablesCatchUp)
{
    CMXEntity* feature = New();
    m_engine.InsertRecord("ROAD", feature->m_nId, {"", "Main St"});
    CMXEntity* point = New();
    Added(point, 15);
    const int nFeature = feature->m_nId;
    const int nPoint = point->m_nId;
    ASSERT_EQ(MXDeleteSystemLayerWithEntities(m_data, m_pRoad, &m_undo), MX_RESULT_SUCCESS);
    // The catch-up ends with the history cleared: the layer and its entities are freed.
    m_engine.ApplyEditHistory();
    EXPECT_EQ(Name(nFeature), "-");
    EXPECT_EQ(Name(nPoint), "-");
}

TEST_F(AttributeUndoTest, TheChangeHistoryStepsBackAndForwardWithTheEdits)
{
    CMXEntity* feature = New();
    m_engine.InsertRecord("ROAD", feature->m_nId, {"", "Main St"});
    CMXEntity* copy = New();
    Added(copy, 0x1030, feature);
    MXRecordCopiedEntityAttributes(&m_engine, m_data, *feature, *copy);
    CMXEntity* again = New();
    Added(again, 0x1030, copy);
    // The second copy's source has no row yet: its values come from the history.
    MXRecordCopiedEntityAttributes(&m_engine, m_data, *copy, *again);
    ASSERT_EQ(m_engine.m_history.GetAppliedCount(), 2);
    EXPECT_EQ(MXSourceAttributeValues(m_engine, "ROAD", copy->m_nId),
              (std::vector<std::string>{std::to_string(copy->m_nId), "Main St"}));

    m_undo.Undo();
    EXPECT_EQ(m_engine.m_history.GetAppliedCount(), 1);
    m_undo.Undo();
    EXPECT_EQ(m_engine.m_history.GetAppliedCount(), 0);
    EXPECT_EQ(m_engine.m_history.GetRecord(0).m_bApplied, 0);
    // An undone copy lends its values to nothing.
    EXPECT_EQ(MXSourceAttributeValues(m_engine, "ROAD", copy->m_nId), (std::vector<std::string>{"", ""}));
    m_undo.Redo();
    EXPECT_EQ(m_engine.m_history.GetAppliedCount(), 1);
    EXPECT_EQ(m_engine.m_history.GetRecord(0).m_bApplied, 1);

    // A new edit ends what could be redone, in both histories.
    CMXEntity* point = New();
    Added(point, 15);
    m_engine.m_history.AddRecord(point->m_nId, "ROAD", 15, {});
    EXPECT_EQ(m_engine.m_history.GetCount(), 2);
    EXPECT_EQ(m_engine.m_history.GetRecord(1).m_nEntityId, point->m_nId);
    EXPECT_FALSE(m_undo.CanRedo());
}

TEST_F(AttributeUndoTest, UndoOfAnAttributeWriteRestoresTheOldValueInTheStore)
{
    CMXEntity* feature = New();
    m_engine.InsertRecord("ROAD", feature->m_nId, {"", "Main St"});
    CMXEntity* bare = New();

    ASSERT_EQ(WriteName(feature->m_nId, "High St"), 1);
    ASSERT_EQ(WriteName(bare->m_nId, "New Rd"), 1);
    EXPECT_EQ(Name(feature->m_nId), "High St");
    EXPECT_EQ(Name(bare->m_nId), "New Rd");
    // Writing the values a row already holds is no step.
    ASSERT_EQ(WriteName(feature->m_nId, "High St"), 1);
    ASSERT_EQ(m_undo.GetUndoList().size(), 2u);

    m_undo.Undo();
    EXPECT_EQ(Name(bare->m_nId), "-") << "the write made the row: undone, there is none";
    m_undo.Undo();
    EXPECT_EQ(Name(feature->m_nId), "Main St");
    m_undo.Redo();
    m_undo.Redo();
    EXPECT_EQ(Name(feature->m_nId), "High St");
    EXPECT_EQ(Name(bare->m_nId), "New Rd");
    // Saving leaves the written rows alone.
    m_engine.ApplyEditHistory();
    EXPECT_EQ(Name(feature->m_nId), "High St");
    EXPECT_EQ(Name(bare->m_nId), "New Rd");
}

// The stored form of every record of the table, its field definitions first: what the
// map writers save.
std::vector<std::string> TableState(const CZrmAttributeTable& table)
{
    std::vector<std::string> state;
    for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
        const ZrmFieldDef& field = *table.GetField(i);
        state.push_back(field.m_strName + " " + std::to_string(field.m_nType) + " " + std::to_string(field.m_nWidth) +
                        " " + std::to_string(field.m_nDecimals));
    }
    for (std::int32_t r = 0; r < table.GetRecordCount(); ++r) {
        const std::vector<std::uint8_t> area = table.GetRecord(r)->FieldArea();
        state.push_back(std::to_string(table.GetRecord(r)->m_nKey) + ":" + std::string(area.begin(), area.end()));
    }
    return state;
}

// One command's writes are one step: Undo gives every row back its bytes and every field
// the writes widened its width and decimals, so that the table is what it was; Redo
// writes the values again, widening as the command did.
TEST_F(AttributeUndoTest, UndoOfWritesThatWidenedTheirFieldsGivesTheTableBackAsItWas)
{
    CZrmAttributeTable* table = m_engine.m_zraFile.FindTable("ROAD");
    ASSERT_NE(table, nullptr);
    ZrmFieldDef amount;
    amount.Set("AMOUNT", ZRM_FIELD_NUMERIC, 10, 2, 1);
    ZrmFieldDef kor;
    kor.Set("KOR", ZRM_FIELD_STRING, 10, 0, 1);
    CMXEntity* first = New();
    CMXEntity* second = New();
    CMXEntity* bare = New();
    m_engine.InsertRecord("ROAD", first->m_nId, {"", "Main St"});
    m_engine.InsertRecord("ROAD", second->m_nId, {"", "High St"});
    table->AddField(amount);
    table->AddField(kor);
    ASSERT_EQ(m_engine.UpdateValue("ROAD", "AMOUNT", "12.50", first->m_nId), 1);
    ASSERT_EQ(m_engine.UpdateValue("ROAD", "KOR", "가나", first->m_nId), 1);
    const std::vector<std::string> before = TableState(*table);

    {
        CMXAttributeWriter writer(m_engine, &m_engines, &m_undo, 0);
        MXValueMisfit misfit;
        const struct
        {
            CMXEntity* entity;
            std::vector<std::string> fields;
            std::vector<std::string> values;
        } writes[] = {
            {first, {"kor"}, {"a가나다라마바사"}},
            {second, {"amount", "NAME"}, {"-12345678.125", ""}},
            {bare, {"Kor"}, {"다"}},
            {first, {"amount"}, {"1.5"}},
        };
        for (const auto& write : writes)
            ASSERT_EQ(writer.WriteFields("ROAD", write.entity->m_nId, write.fields, write.values, misfit), 1);
        EXPECT_EQ(writer.WriteFields("ROAD", first->m_nId, {"NOTE"}, {"x"}, misfit), 0);
        EXPECT_EQ(writer.GetMissingField(), "NOTE");
    }
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u) << "one step for the command";
    const std::vector<std::string> after = TableState(*table);
    EXPECT_GT(table->GetField(2)->m_nWidth, 10);
    EXPECT_EQ(table->GetField(2)->m_nDecimals, 3);
    EXPECT_GT(table->GetField(3)->m_nWidth, 10);
    std::int16_t found = 0;
    EXPECT_EQ(m_engine.GetValueByName(found, "ROAD", first->m_nId, "KOR"), "a가나다라마바사");
    EXPECT_EQ(m_engine.GetValueByName(found, "ROAD", second->m_nId, "AMOUNT"), "-12345678.125");
    EXPECT_EQ(Name(second->m_nId), "");

    m_undo.Undo();
    EXPECT_EQ(TableState(*table), before);
    EXPECT_EQ(Name(bare->m_nId), "-") << "the row the command made is gone";
    m_undo.Redo();
    EXPECT_EQ(TableState(*table), after);
    m_undo.Undo();
    EXPECT_EQ(TableState(*table), before);
}

// The values of every field of the entity's row, or {"-"} when it has none.
std::vector<std::string> RowOf(CMXDBEngine& engine, int nId)
{
    const std::unique_ptr<MXStringArray> values = engine.GetRecordValues("ROAD", nId, engine.GetFieldCount("ROAD"));
    return values && !values->empty() ? *values : std::vector<std::string>{"-"};
}

// A write that widened a field, then rows and fields the table gained without a step
// (the store merge, an export, a save that stopped half way): Undo gives every field of
// every row its value back, the written row's old one, and the field its old width where
// every value still fits it; Redo writes the value again. Nothing is laid out by a layout
// the table no longer has.
TEST_F(AttributeUndoTest, UndoOfAWideningWriteAfterTheTableGainedRowsOrFieldsGivesBackEveryValue)
{
    const struct
    {
        const char* what;
        std::vector<std::string> added; // the row added without a step: NAME, KOR, CODE
        bool bFieldAdded;
        std::int16_t nKorWidthAfterUndo;
    } cases[] = {
        {"a row of narrow values", {"Low St", "xy", "5"}, false, 4},
        {"a row whose value needs the wider field", {"Low St", "wxyzuv", "5"}, false, 8},
        {"a field and a row", {"Low St", "xy", "5"}, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMXDBEngine engine;
        engine.m_nKind = MX_DBKIND_ZRA;
        engine.m_nDataSetId = 3;
        engine.m_pVectorEngine = &m_data;
        engine.CreateTable("ROAD", {"ID", "NAME"}, {"long", "string"});
        CZrmAttributeTable* table = engine.m_zraFile.FindTable("ROAD");
        ASSERT_NE(table, nullptr);
        ZrmFieldDef kor;
        kor.Set("KOR", ZRM_FIELD_STRING, 4, 0, 1);
        ZrmFieldDef code;
        code.Set("CODE", ZRM_FIELD_NUMERIC, 3, 0, 1);
        ASSERT_GE(table->AddField(kor), 0);
        ASSERT_GE(table->AddField(code), 0);
        CMXDBEngineArray engines;
        engines.Add(&engine);
        CMXUndoManager undo;
        undo.m_pMapFileSet = &m_sets;
        ASSERT_EQ(engine.InsertRecord("ROAD", 1, {"", "Main St", "ab", "7"}), 1);
        ASSERT_EQ(engine.InsertRecord("ROAD", 2, {"", "High St", "cd", "12"}), 1);
        {
            CMXAttributeWriter writer(engine, &engines, &undo, 0);
            MXValueMisfit misfit;
            ASSERT_EQ(writer.WriteFields("ROAD", 1, {"KOR"}, {"abcdefgh"}, misfit), 1);
        }
        ASSERT_EQ(table->GetField(2)->m_nWidth, 8);
        if (c.bFieldAdded) {
            ZrmFieldDef note;
            note.Set("NOTE", ZRM_FIELD_STRING, 6, 0, 1);
            ASSERT_GE(table->AddField(note), 0);
            ASSERT_EQ(engine.UpdateValue("ROAD", "NOTE", "memo", 1), 1);
        }
        std::vector<std::string> added = {"", c.added[0], c.added[1], c.added[2]};
        if (c.bFieldAdded)
            added.push_back("memo2");
        ASSERT_EQ(engine.InsertRecord("ROAD", 9, added), 1);
        const std::string note = c.bFieldAdded ? "memo" : "";
        const auto expect = [&](std::vector<std::string> row, bool bNote) {
            if (c.bFieldAdded)
                row.push_back(bNote ? note : "");
            return row;
        };
        m_prompts.Clear();

        undo.Undo();
        EXPECT_EQ(RowOf(engine, 1), expect({"1", "Main St", "ab", "7"}, true));
        EXPECT_EQ(RowOf(engine, 2), expect({"2", "High St", "cd", "12"}, false));
        added[0] = "9";
        EXPECT_EQ(RowOf(engine, 9), added);
        EXPECT_EQ(table->GetField(2)->m_nWidth, c.nKorWidthAfterUndo);
        EXPECT_TRUE(m_prompts.ShownTexts().empty());

        undo.Redo();
        EXPECT_EQ(RowOf(engine, 1), expect({"1", "Main St", "abcdefgh", "7"}, true));
        EXPECT_EQ(RowOf(engine, 9), added);
        EXPECT_EQ(table->GetField(2)->m_nWidth, 8);
        EXPECT_TRUE(m_prompts.ShownTexts().empty());
        undo.Clear();
    }
}

// A row that work without a step changed since the write keeps what it holds: Undo and
// Redo leave it and say which row they left; the command's other rows are undone as ever.
TEST_F(AttributeUndoTest, ARowChangedSinceTheWriteKeepsItsValueAndTheOperatorIsTold)
{
    CMXEntity* first = New();
    CMXEntity* second = New();
    m_engine.InsertRecord("ROAD", first->m_nId, {"", "Main St"});
    m_engine.InsertRecord("ROAD", second->m_nId, {"", "High St"});
    {
        CMXAttributeWriter writer(m_engine, &m_engines, &m_undo, 0);
        MXValueMisfit misfit;
        ASSERT_EQ(writer.WriteFields("ROAD", first->m_nId, {"NAME"}, {"First Rd"}, misfit), 1);
        ASSERT_EQ(writer.WriteFields("ROAD", second->m_nId, {"NAME"}, {"Second Rd"}, misfit), 1);
    }
    ASSERT_EQ(m_engine.UpdateValue("ROAD", "NAME", "Merged Rd", first->m_nId), 1);
    m_prompts.Clear();
    m_undo.Undo();
    EXPECT_EQ(Name(first->m_nId), "Merged Rd");
    EXPECT_EQ(Name(second->m_nId), "High St");
    const std::vector<std::string> told = m_prompts.ShownTexts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("1개 객체"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("테이블 'ROAD'의 객체 " + std::to_string(first->m_nId)), std::string::npos) << told[0];
    m_prompts.Clear();
    m_undo.Redo();
    EXPECT_EQ(Name(first->m_nId), "Merged Rd");
    EXPECT_EQ(Name(second->m_nId), "Second Rd");
    EXPECT_EQ(m_prompts.ShownTexts().size(), 1u);
}

// A field added through a writer is a step: Undo takes it out of the table (the rows keep
// their values), Redo adds it again.
TEST_F(AttributeUndoTest, UndoOfAFieldAddTakesTheFieldOut)
{
    CMXEntity* feature = New();
    m_engine.InsertRecord("ROAD", feature->m_nId, {"", "Main St"});
    CZrmAttributeTable* table = m_engine.m_zraFile.FindTable("ROAD");
    const std::vector<std::string> before = TableState(*table);
    std::string reason;
    {
        CMXAttributeWriter writer(m_engine, &m_engines, &m_undo, 0);
        EXPECT_EQ(writer.AddField("ROAD", "name", "string", reason), 0);
        EXPECT_NE(reason.find("NAME"), std::string::npos) << reason;
        EXPECT_EQ(writer.AddField("ROAD", std::string(128, 'x'), "string", reason), 0);
        EXPECT_NE(reason.find("128"), std::string::npos) << reason;
        EXPECT_EQ(writer.AddField("ROAD", "x", "bool", reason), 0);
        EXPECT_FALSE(writer.HasChanges());
        ASSERT_EQ(writer.AddField("ROAD", "lanes", "short", reason), 1) << reason;
    }
    EXPECT_EQ(m_engine.GetFieldType("ROAD", "LANES"), "long");
    m_undo.Undo();
    EXPECT_EQ(TableState(*table), before);
    m_undo.Redo();
    EXPECT_EQ(m_engine.GetFieldCount("ROAD"), 3);
    EXPECT_EQ(Name(feature->m_nId), "Main St");
}

// A command's writes into a SQLite store, a row that had values and one that had none:
// Undo gives the first its old values and takes the second away, Redo writes both again.
TEST_F(AttributeToolTest, WritesIntoASqliteStoreAreUndoneAndRedoneFieldByField)
{
    OpenStore(MX_DBKIND_ACCESS);
    const int nHad = NewEntity(m_nRoad)->m_nId;
    const int nNew = NewEntity(m_nRoad)->m_nId;
    ASSERT_EQ(m_engine.InsertRecord("ROAD", nHad, {"", "Main St", "2", "u1"}), 1);
    TestDataSetDirectory sets;
    sets.m_dataSets[2] = &m_data;
    sets.m_nActiveId = 2;
    CMXUndoManager undo;
    undo.m_pMapFileSet = &sets;
    {
        CMXAttributeWriter writer(m_engine, &m_engines, &undo, 0);
        MXValueMisfit misfit;
        bool bChanged = false;
        for (const int nId : {nHad, nNew})
            ASSERT_EQ(writer.WriteFields("ROAD", nId, {"name", "LANES"}, {"High St", "4"}, misfit, &bChanged), 1);
        ASSERT_TRUE(bChanged);
        ASSERT_EQ(writer.WriteFields("ROAD", nHad, {"NAME"}, {"High St"}, misfit, &bChanged), 1);
        EXPECT_FALSE(bChanged) << "the value the row holds is not written again";
    }
    ASSERT_EQ(undo.GetUndoList().size(), 1u);
    const MXStringArray written = {std::to_string(nHad), "High St", "4", "u1"};
    EXPECT_EQ(Record("ROAD", nHad, 4), written);
    EXPECT_EQ(Record("ROAD", nNew, 3), (MXStringArray{std::to_string(nNew), "High St", "4"}));
    undo.Undo();
    EXPECT_EQ(Record("ROAD", nHad, 4), (MXStringArray{std::to_string(nHad), "Main St", "2", "u1"}));
    EXPECT_EQ(Record("ROAD", nNew, 3), MXStringArray{"<no table>"}) << "the row the command made is gone";
    undo.Redo();
    EXPECT_EQ(Record("ROAD", nHad, 4), written);
    EXPECT_EQ(Record("ROAD", nNew, 3), (MXStringArray{std::to_string(nNew), "High St", "4"}));
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    undo.Clear();
}

} // namespace
