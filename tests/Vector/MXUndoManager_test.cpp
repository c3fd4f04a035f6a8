#include "EngineTestSupport.h"

#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXChangeKind.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One data set with layers 0 and 1, and an undo manager on it. The undo manager is
// declared last so that it is cleared before the data set goes.
class UndoTest : public ::testing::Test
{
protected:
    UndoTest()
    {
        CMXUserLayer* group = AddGroup(m_engine, "g");
        m_pLayer0 = AddLayer(m_engine, *group, "a");
        m_pLayer1 = AddLayer(m_engine, *group, "b");
        m_sets.m_dataSets[3] = &m_engine;
        m_sets.m_nActiveId = 3;
        m_undo.m_pMapFileSet = &m_sets;
    }

    CMXPoint* Add(short nLayer, double dX)
    {
        CMXPoint* point = MakePoint(nLayer, dX, 0.0);
        m_engine.AddEntity(point);
        return point;
    }

    static CMXCursorList& ListOf(std::initializer_list<CMXEntity*> entities, CMXCursorList& list)
    {
        for (CMXEntity* entity : entities)
            list.AddTail(entity);
        return list;
    }

    static std::vector<CMXEntity*> Items(const CMXSystemLayer* layer)
    {
        return {layer->m_mxEntityList.begin(), layer->m_mxEntityList.end()};
    }

    CMXVectorEngine m_engine;
    TestDataSetDirectory m_sets;
    CMXSystemLayer* m_pLayer0 = nullptr;
    CMXSystemLayer* m_pLayer1 = nullptr;
    CMXUndoManager m_undo;
};

} // namespace

TEST_F(UndoTest, EmptyStacksChangeNothing)
{
    CMXPoint* a = Add(0, 1.0);
    EXPECT_EQ(m_undo.Undo(), 1);
    EXPECT_EQ(m_undo.Redo(), 1);
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{a}));
    EXPECT_FALSE(m_undo.CanUndo());
    EXPECT_FALSE(m_undo.CanRedo());
}

TEST_F(UndoTest, AddedEntityLeavesAndComesBackLast)
{
    CMXPoint* a = Add(0, 1.0);
    CMXPoint* b = Add(0, 2.0);
    CMXCursorList added;
    m_undo.AddRecord(MX_UNDO_ADDED, &ListOf({a}, added), 15);
    const CMXUndoRecord& record = *m_undo.GetUndoList().back();
    EXPECT_EQ(record.m_nDataSetId, 3);
    EXPECT_EQ(record.m_nOperation, 15);

    m_undo.Undo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{b}));
    EXPECT_EQ(a->m_pSystemLayer, m_pLayer0); // the object itself is untouched
    m_undo.Redo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{b, a}));
}

TEST_F(UndoTest, DeletedEntitiesReturnInRecordOrder)
{
    CMXPoint* a = Add(0, 1.0);
    CMXPoint* b = Add(1, 2.0);
    CMXPoint* c = Add(0, 3.0);
    CMXCursorList deleted;
    ListOf({c, b, a}, deleted);
    m_engine.RemoveEntity(a);
    m_engine.RemoveEntity(b);
    m_engine.RemoveEntity(c);
    m_undo.AddRecord(MX_UNDO_DELETED, &deleted, 54);

    m_undo.Undo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{c, a}));
    EXPECT_EQ(Items(m_pLayer1), (std::vector<CMXEntity*>{b}));
    m_undo.Redo();
    EXPECT_TRUE(Items(m_pLayer0).empty());
    EXPECT_TRUE(Items(m_pLayer1).empty());
    // Applied deletions: Clear frees them (the sanitizers see a leak otherwise).
    m_undo.Clear();
}

TEST_F(UndoTest, ModifiedEntitySwapsVersionsById)
{
    CMXPoint* other = Add(0, 0.0);
    CMXPoint* old = Add(0, 1.0);
    CMXPoint* moved = MakePoint(0, 9.0, 0.0);
    moved->m_nId = old->m_nId;
    m_engine.ReplaceEntity(old, moved);
    CMXCursorList before;
    CMXCursorList after;
    m_undo.AddModifyRecord(&ListOf({old}, before), &ListOf({moved}, after), 51);

    m_undo.Undo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{other, old}));
    m_undo.Redo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{other, moved}));
}

TEST_F(UndoTest, RecordOfARemovedDataSetOnlyChangesStacks)
{
    CMXPoint* a = Add(0, 1.0);
    CMXCursorList added;
    m_undo.AddRecord(MX_UNDO_ADDED, &ListOf({a}, added), 15);
    m_sets.m_dataSets.clear();
    m_undo.Undo();
    EXPECT_TRUE(m_undo.CanRedo());
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{a}));
    // By the history a is outside the model now, so the history frees it.
    m_pLayer0->m_mxEntityList.Remove(a);
}

TEST_F(UndoTest, GroupSeparatorsAreSkipped)
{
    // A join: sources a, b (group one) and c (group two), each closed by a null entry,
    // give results r1 and r2.
    CMXPoint* a = Add(0, 1.0);
    CMXPoint* b = Add(0, 2.0);
    CMXPoint* c = Add(1, 3.0);
    CMXCursorList sources;
    ListOf({a, b, nullptr, c, nullptr}, sources);
    for (CMXEntity* entity : {a, b, c})
        m_engine.RemoveEntity(entity);
    CMXPoint* r1 = Add(0, 5.0);
    CMXPoint* r2 = Add(1, 6.0);
    CMXCursorList results;
    ListOf({r1, nullptr, r2, nullptr}, results);
    m_undo.AddModifyRecord(&sources, &results, 84);

    m_undo.Undo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{a, b}));
    EXPECT_EQ(Items(m_pLayer1), (std::vector<CMXEntity*>{c}));
    m_undo.Redo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{r1}));
    EXPECT_EQ(Items(m_pLayer1), (std::vector<CMXEntity*>{r2}));
    m_undo.Clear(); // frees a, b and c once each
}

TEST_F(UndoTest, NewRecordEndsRedoAndFreesWhatOnlyRedoHeld)
{
    CMXPoint* a = Add(0, 1.0);
    CMXCursorList added;
    m_undo.AddRecord(MX_UNDO_ADDED, &ListOf({a}, added), 15);
    m_undo.Undo(); // a is outside the model, held by the redo record

    CMXPoint* b = Add(0, 2.0);
    CMXCursorList addedB;
    m_undo.AddRecord(MX_UNDO_ADDED, &ListOf({b}, addedB), 15);
    EXPECT_FALSE(m_undo.CanRedo()); // a was freed with its record
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);
    m_undo.Redo();
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{b}));
}

TEST_F(UndoTest, ClearFreesExactlyWhatIsOutsideTheModel)
{
    // An applied deletion (d outside), an applied modification (old outside, new in),
    // an undone addition (u outside), an undone deletion (k back in), and an edit that
    // names one object as both versions (s in, must survive).
    CMXPoint* d = Add(0, 1.0);
    CMXPoint* old = Add(0, 2.0);
    CMXPoint* k = Add(1, 3.0);
    CMXPoint* s = Add(1, 4.0);

    CMXCursorList list1, list2, list3, list4, list5, list6, list7;
    m_engine.RemoveEntity(d);
    m_undo.AddRecord(MX_UNDO_DELETED, &ListOf({d}, list1), 54);
    CMXPoint* fresh = MakePoint(0, 7.0, 0.0);
    fresh->m_nId = old->m_nId;
    m_engine.ReplaceEntity(old, fresh);
    m_undo.AddModifyRecord(&ListOf({old}, list2), &ListOf({fresh}, list3), 51);
    m_undo.AddModifyRecord(&ListOf({s}, list4), &ListOf({s}, list5), 88);
    m_engine.RemoveEntity(k);
    m_undo.AddRecord(MX_UNDO_DELETED, &ListOf({k}, list6), 54);
    CMXPoint* u = Add(0, 8.0);
    m_undo.AddRecord(MX_UNDO_ADDED, &ListOf({u}, list7), 15);
    m_undo.Undo(); // u out
    m_undo.Undo(); // k in

    m_undo.Clear();
    EXPECT_FALSE(m_undo.CanUndo());
    EXPECT_FALSE(m_undo.CanRedo());
    // What the model holds is intact (the sanitizers report any use after free or
    // leak when the data set is destroyed).
    EXPECT_EQ(Items(m_pLayer0), (std::vector<CMXEntity*>{fresh}));
    EXPECT_EQ(Items(m_pLayer1), (std::vector<CMXEntity*>{s, k}));
    EXPECT_EQ(m_engine.FindEntityById(s->m_nId), s);
}

TEST_F(UndoTest, SourceEntitiesAreKeptOnlyForAttributeTakingOperations)
{
    CMXPoint* source = Add(0, 1.0);
    CMXPoint* copy = Add(0, 2.0);
    struct Case
    {
        short nOperation;
        int nKept;
    } cases[] = {{15, 0}, {4144, 1}, {91, 1}, {54, 0}};
    for (const Case& c : cases) {
        CMXCursorList made;
        CMXCursorList sources;
        ListOf({copy}, made);
        ListOf({source}, sources);
        m_undo.AddRecord(MX_UNDO_ADDED, &made, c.nOperation, &sources);
        EXPECT_EQ(m_undo.GetUndoList().back()->m_mxExtraList.GetCount(), c.nKept) << c.nOperation;
        EXPECT_EQ(m_undo.GetUndoList().back()->m_mxAfterList.GetCount(), 1);
    }
    // Other kinds keep no entities at all.
    CMXCursorList any;
    m_undo.AddRecord(7, &ListOf({copy}, any), 15);
    EXPECT_EQ(m_undo.GetUndoList().back()->m_mxAfterList.GetCount(), 0);
    EXPECT_EQ(m_undo.GetUndoList().back()->m_mxBeforeList.GetCount(), 0);
}
