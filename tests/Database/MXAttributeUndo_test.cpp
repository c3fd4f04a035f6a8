// The attribute side of Undo and Redo: edits waiting for the tables survive a layer
// deletion and its undo, the attribute change history steps with the edits, and a row the
// operator wrote goes back to its old values.
#include "../Vector/EngineTestSupport.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXEditEntityAttributes.h"
#include "Database/MXValueFit.h"
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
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

// A table whose fields changed after a write without a step of their own (a field the
// store merge added) keeps what it holds when the write is undone: a row's bytes of the
// old layout are never laid into the new one. Later writes are undone as ever.
TEST_F(AttributeUndoTest, UndoOfAWriteLeavesATableWhoseFieldsChangedSinceAsItIs)
{
    CMXEntity* first = New();
    CMXEntity* second = New();
    m_engine.InsertRecord("ROAD", first->m_nId, {"", "Main St"});
    m_engine.InsertRecord("ROAD", second->m_nId, {"", "High St"});
    CZrmAttributeTable* table = m_engine.m_zraFile.FindTable("ROAD");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(WriteName(first->m_nId, "A name wider than its field was before"), 1);
    ZrmFieldDef note;
    note.Set("NOTE", ZRM_FIELD_STRING, 8, 0, 1);
    ASSERT_GE(table->AddField(note), 0);
    ASSERT_EQ(m_engine.UpdateValue("ROAD", "NOTE", "memo", first->m_nId), 1);
    const std::vector<std::string> changed = TableState(*table);
    {
        CMXAttributeWriter writer(m_engine, &m_engines, &m_undo, 0);
        MXValueMisfit misfit;
        ASSERT_EQ(writer.WriteFields("ROAD", second->m_nId, {"NAME"}, {"Low St"}, misfit), 1);
    }
    EXPECT_EQ(Name(second->m_nId), "Low St");

    m_undo.Undo();
    EXPECT_EQ(TableState(*table), changed) << "the write made after the change is undone";
    m_undo.Undo();
    EXPECT_EQ(TableState(*table), changed) << "the one made before it leaves the table as it is";
    std::int16_t found = 0;
    EXPECT_EQ(Name(first->m_nId), "A name wider than its field was before");
    EXPECT_EQ(m_engine.GetValueByName(found, "ROAD", first->m_nId, "NOTE"), "memo");
    EXPECT_EQ(Name(second->m_nId), "High St");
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

} // namespace
