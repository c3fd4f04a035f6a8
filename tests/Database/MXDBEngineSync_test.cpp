#include "../Vector/EngineTestSupport.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Data set 3 with user layers ROAD and RIVER (one system layer each), an undo manager
// and a ZRA engine whose tables ROAD and RIVER hold ID and NAME. The undo manager is
// declared after the data set so that it frees the entities it holds first.
class SyncTest : public ::testing::Test
{
protected:
    SyncTest()
    {
        m_data.m_nDataSetId = 3;
        m_nRoad = AddLayer(m_data, *AddGroup(m_data, "ROAD"), "r")->m_nLayerId;
        m_nRiver = AddLayer(m_data, *AddGroup(m_data, "RIVER"), "v")->m_nLayerId;
        m_sets.m_dataSets[3] = &m_data;
        m_sets.m_nActiveId = 3;
        m_undo.m_pMapFileSet = &m_sets;
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.m_nDataSetId = 3;
        m_engine.m_pVectorEngine = &m_data;
        m_engine.m_pUndoManager = &m_undo;
        m_engine.CreateTable("ROAD", {"ID", "NAME"}, {"long", "string"});
        m_engine.CreateTable("RIVER", {"ID", "NAME"}, {"long", "string"});
    }

    // A new entity of the data set with a record carrying the name.
    CMXEntity* Feature(short nLayer, const std::string& name)
    {
        CMXEntity* entity = New(nLayer);
        m_engine.InsertRecord(nLayer == m_nRoad ? "ROAD" : "RIVER", entity->m_nId, {"", name});
        return entity;
    }
    // A new entity of the data set without a record.
    CMXEntity* New(short nLayer)
    {
        CMXEntity* entity = MakePoint(nLayer, 1.0, 2.0);
        m_data.AddEntity(entity);
        return entity;
    }
    // Takes the entity out of the data set; its undo record will own it.
    CMXEntity* Unlink(CMXEntity* entity)
    {
        m_data.RemoveEntity(entity);
        return entity;
    }

    static void Fill(CMXCursorList& list, std::initializer_list<CMXEntity*> entities)
    {
        for (CMXEntity* entity : entities)
            list.AddTail(entity);
    }
    void Grouped(std::initializer_list<CMXEntity*> before, std::initializer_list<CMXEntity*> after, short nOperation)
    {
        CMXCursorList old, made;
        Fill(old, before);
        Fill(made, after);
        m_undo.AddModifyRecord(&old, &made, nOperation);
    }
    void Added(std::initializer_list<CMXEntity*> after, short nOperation,
               std::initializer_list<CMXEntity*> sources = {})
    {
        CMXCursorList made, from;
        Fill(made, after);
        Fill(from, sources);
        m_undo.AddRecord(MX_UNDO_ADDED, &made, nOperation, &from);
    }
    void Deleted(std::initializer_list<CMXEntity*> before, short nOperation)
    {
        CMXCursorList old;
        Fill(old, before);
        m_undo.AddRecord(MX_UNDO_DELETED, &old, nOperation);
    }

    // The NAME of the entity's record, or "-" when it has none.
    std::string Name(const std::string& table, int nId)
    {
        std::int16_t found = 0;
        const std::string name = m_engine.GetValueByName(found, table, nId, "NAME");
        return found ? name : "-";
    }

    CMXVectorEngine m_data;
    TestDataSetDirectory m_sets;
    CMXUndoManager m_undo;
    CMXDBEngine m_engine;
    short m_nRoad = 0;
    short m_nRiver = 0;
};

TEST_F(SyncTest, EditsOfEveryKindLeaveTheTablesRightAndTheHistoryCleared)
{
    // Join of L1 and L2 into J.
    CMXEntity* l1 = Feature(m_nRoad, "L1");
    CMXEntity* l2 = Feature(m_nRoad, "L2");
    CMXEntity* j = New(m_nRoad);
    Grouped({Unlink(l1), Unlink(l2), nullptr}, {j, nullptr}, 84);
    // Break of L into A and B, and in the same record of K into C.
    CMXEntity* l = Feature(m_nRoad, "L");
    CMXEntity* k = Feature(m_nRoad, "K");
    CMXEntity* a = New(m_nRoad);
    CMXEntity* b = New(m_nRoad);
    CMXEntity* c = New(m_nRoad);
    Grouped({Unlink(l), nullptr, Unlink(k), nullptr}, {a, b, nullptr, c, nullptr}, 82);
    // Copies of S1 and S2; the copy of S3 lands on another user layer.
    CMXEntity* s1 = Feature(m_nRoad, "S1");
    CMXEntity* s2 = Feature(m_nRoad, "S2");
    CMXEntity* s3 = Feature(m_nRoad, "S3");
    CMXEntity* c1 = New(m_nRoad);
    CMXEntity* c2 = New(m_nRoad);
    CMXEntity* c3 = New(m_nRiver);
    Added({c1, c2, c3}, 0x1030, {s1, s2, s3});
    // A new point, a deletion and a move.
    CMXEntity* p = New(m_nRiver);
    Added({p}, 15);
    CMXEntity* e = Feature(m_nRiver, "E");
    Deleted({Unlink(e)}, 54);
    CMXEntity* m = Feature(m_nRoad, "M");
    CMXEntity* moved = MakePoint(m_nRoad, 5.0, 5.0);
    moved->m_nId = m->m_nId;
    Unlink(m);
    m_data.InsertEntity(moved);
    Grouped({m}, {moved}, 51);
    // A point recorded for a data set that is not there is skipped.
    m_sets.m_nActiveId = 9;
    CMXEntity* lost = New(m_nRoad);
    Added({lost}, 15);
    m_sets.m_nActiveId = 3;

    // The entities only the history holds are freed with it.
    const int nL1 = l1->m_nId, nL2 = l2->m_nId, nL = l->m_nId, nK = k->m_nId, nE = e->m_nId;
    EXPECT_EQ(m_engine.HasDeleteOrModifyEdits(), 1);
    m_engine.ApplyEditHistory();

    EXPECT_EQ(Name("ROAD", j->m_nId), "L1");
    EXPECT_EQ(Name("ROAD", nL1), "-");
    EXPECT_EQ(Name("ROAD", nL2), "-");
    EXPECT_EQ(Name("ROAD", a->m_nId), "L");
    EXPECT_EQ(Name("ROAD", b->m_nId), "L");
    EXPECT_EQ(Name("ROAD", c->m_nId), "K");
    EXPECT_EQ(Name("ROAD", nL), "-");
    EXPECT_EQ(Name("ROAD", nK), "-");
    EXPECT_EQ(Name("ROAD", c1->m_nId), "S1");
    EXPECT_EQ(Name("ROAD", c2->m_nId), "S2");
    EXPECT_EQ(Name("ROAD", s3->m_nId), "S3");
    // The source is looked for in the copy's own table: a record with only its id.
    EXPECT_EQ(Name("RIVER", c3->m_nId), "");
    EXPECT_EQ(Name("RIVER", p->m_nId), "");
    EXPECT_EQ(Name("RIVER", nE), "-");
    EXPECT_EQ(Name("ROAD", moved->m_nId), "M");
    EXPECT_EQ(Name("ROAD", lost->m_nId), "-");
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 10);
    EXPECT_EQ(m_engine.GetRecordCount("RIVER"), 2);

    // Only the record of the other data set stays, for that data set's own save.
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList().front()->m_nDataSetId, 9);
    EXPECT_FALSE(m_undo.CanRedo());
    EXPECT_EQ(m_engine.HasDeleteOrModifyEdits(), 0);
}

TEST_F(SyncTest, AnotherDataSetsEditsNeitherReachTheTablesNorLeaveTheHistory)
{
    CMXVectorEngine other;
    other.m_nDataSetId = 4;
    const short nOtherRoad = AddLayer(other, *AddGroup(other, "ROAD"), "r")->m_nLayerId;
    m_sets.m_dataSets[4] = &other;
    // Interleaved edits: one of data set 3, then one of data set 4, then 3 again.
    CMXEntity* own = New(m_nRoad);
    Added({own}, 15);
    m_sets.m_nActiveId = 4;
    CMXEntity* foreign = MakePoint(nOtherRoad, 7.0, 7.0);
    ASSERT_EQ(other.AddEntity(foreign), MX_RESULT_SUCCESS);
    Added({foreign}, 15);
    m_sets.m_nActiveId = 3;
    CMXEntity* gone = Feature(m_nRiver, "G");
    const int nGone = gone->m_nId;
    Deleted({Unlink(gone)}, 54);

    m_engine.ApplyEditHistory();
    EXPECT_EQ(Name("ROAD", own->m_nId), "");
    EXPECT_EQ(Name("RIVER", nGone), "-");
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 1);
    // Data set 4's edit is still waiting and still undoes.
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList().front()->m_nDataSetId, 4);
    m_undo.Undo();
    EXPECT_EQ(other.FindSystemLayerById(nOtherRoad)->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_data.FindSystemLayerById(m_nRoad)->m_mxEntityList.GetCount(), 1);
    m_sets.m_dataSets.erase(4);
}

TEST_F(SyncTest, ADeletionRemovesTheRecordThatExistedAtItsTurn)
{
    // E, which has no record, is deleted; a later edit brings back an entity with
    // E's id and so a new record, which must survive. F's record, deleted after its
    // copy was made, must still have been copied.
    CMXEntity* e = New(m_nRoad);
    CMXEntity* f = Feature(m_nRoad, "F");
    const int nId = e->m_nId;
    Deleted({Unlink(e)}, 54);
    CMXEntity* again = MakePoint(m_nRoad, 0.0, 0.0);
    again->m_nId = nId;
    m_data.InsertEntity(again);
    Added({again}, 15);
    CMXEntity* copy = New(m_nRoad);
    Added({copy}, 0x1031, {f});
    const int nF = f->m_nId;
    Deleted({Unlink(f)}, 54);

    m_engine.ApplyEditHistory();
    EXPECT_EQ(Name("ROAD", nId), "");
    EXPECT_EQ(Name("ROAD", copy->m_nId), "F");
    EXPECT_EQ(Name("ROAD", nF), "-");
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 2);
}

TEST_F(SyncTest, DeletionsAcrossManyRecordsKeepTheOthersInOrder)
{
    std::vector<CMXEntity*> features;
    for (int i = 0; i < 300; ++i)
        features.push_back(Feature(m_nRoad, std::to_string(i)));
    std::vector<int> ids;
    CMXCursorList removed;
    for (int i = 0; i < 300; ++i) {
        ids.push_back(features[static_cast<std::size_t>(i)]->m_nId);
        if (i % 3 == 1)
            removed.AddTail(Unlink(features[static_cast<std::size_t>(i)]));
    }
    m_undo.AddRecord(MX_UNDO_DELETED, &removed, 54);
    m_engine.ApplyEditHistory();

    ASSERT_EQ(m_engine.GetRecordCount("ROAD"), 200);
    const CZrmAttributeTable& table = *m_engine.m_zraFile.FindTable("ROAD");
    int position = 0;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(Name("ROAD", ids[static_cast<std::size_t>(i)]), i % 3 == 1 ? "-" : std::to_string(i)) << i;
        if (i % 3 != 1) {
            EXPECT_EQ(table.GetRecord(position++)->m_nKey, ids[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(SyncTest, WithoutAnUndoManagerNothingHappens)
{
    CMXEntity* e = Feature(m_nRoad, "E");
    Deleted({Unlink(e)}, 54);
    m_engine.m_pUndoManager = nullptr;
    EXPECT_EQ(m_engine.HasDeleteOrModifyEdits(), 0);
    m_engine.ApplyEditHistory();
    EXPECT_EQ(Name("ROAD", e->m_nId), "E");
    EXPECT_TRUE(m_undo.CanUndo());
}

TEST(AttributeHistory, RecordsCarryTheIdAndTheGivenValuesAndStep)
{
    CMXAttributeHistory history;
    history.AddRecord(12, "ROAD", 0x1030, {"999", "Main", "2.5"});
    history.AddRecordWithSource(13, 12, "ROAD", 84, {});
    ASSERT_EQ(history.GetCount(), 2);
    const CMXAttributeChangeRecord& first = history.GetRecord(0);
    EXPECT_EQ(first.m_arrValues, (std::vector<std::string>{"12", "Main", "2.5"}));
    EXPECT_EQ(first.m_nSequence, 0);
    EXPECT_EQ(first.m_nSourceId, 0);
    EXPECT_EQ(first.m_strTable, "ROAD");
    const CMXAttributeChangeRecord& second = history.GetRecord(1);
    EXPECT_EQ(second.m_arrValues, (std::vector<std::string>{"13"}));
    EXPECT_EQ(second.m_nSourceId, 12);
    EXPECT_EQ(second.m_nOpCode, 84);
    EXPECT_EQ(history.m_nCursor, 1);

    history.StepBack();
    EXPECT_EQ(history.m_nCursor, 0);
    EXPECT_EQ(second.m_bApplied, 0);
    EXPECT_EQ(second.m_nSequence, 0);
    history.StepForward();
    history.StepForward();
    EXPECT_EQ(history.m_nCursor, 1);
    EXPECT_EQ(second.m_bApplied, 1);
    EXPECT_EQ(second.m_nSequence, 1);
}

TEST_F(SyncTest, JoinsGiveTheirResultTheFirstSourcesRecordWithTheCombinedValues)
{
    const short nParcel = AddLayer(m_data, *AddGroup(m_data, "PARCEL"), "p")->m_nLayerId;
    m_engine.CreateTable("PARCEL", {"ID", "NAME", "면적"}, {"long", "string", "double"});
    auto feature = [&](const char* name, const char* area) {
        CMXEntity* entity = New(nParcel);
        m_engine.InsertRecord("PARCEL", entity->m_nId, {"", name, area});
        return entity;
    };
    // A join that replaced its sources and left the summed area in the history.
    CMXEntity* l1 = feature("L1", "1.5");
    CMXEntity* l2 = feature("L2", "2");
    CMXEntity* j = New(nParcel);
    Grouped({Unlink(l1), Unlink(l2), nullptr}, {j, nullptr}, 84);
    m_engine.m_history.AddRecordWithSource(j->m_nId, j->m_nId, "PARCEL", 84, {"", "L1", "3.500000"});
    // A join that kept its sources (they are the addition's extra list).
    CMXEntity* k1 = feature("K1", "4");
    CMXEntity* k2 = feature("K2", "5");
    CMXEntity* k = New(nParcel);
    Added({k, nullptr}, 91, {k1, k2, nullptr});

    const int nFirstSource = l1->m_nId; // the history frees the replaced sources
    m_engine.ApplyEditHistory();
    std::int16_t found = 0;
    EXPECT_EQ(Name("PARCEL", j->m_nId), "L1");
    EXPECT_EQ(std::stod(m_engine.GetValueByName(found, "PARCEL", j->m_nId, "면적")), 3.5);
    EXPECT_EQ(Name("PARCEL", nFirstSource), "-");
    EXPECT_EQ(Name("PARCEL", k->m_nId), "K1");
    EXPECT_EQ(Name("PARCEL", k1->m_nId), "K1");
}

} // namespace
