// The attribute side of Undo and Redo: edits waiting for the tables survive a layer
// deletion and its undo, the attribute change history steps with the edits, and a row the
// operator wrote goes back to its old values.
#include "../Vector/EngineTestSupport.h"

#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXEditEntityAttributes.h"
#include "Database/MXValueFit.h"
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
        return MXWriteAttributeRow(m_engine, m_engines, &m_undo, 3, "ROAD", nId, {"ID", "NAME"}, {"long", "string"},
                                   {std::to_string(nId), name}, misfit);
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

} // namespace
