#include "EngineTestSupport.h"
#include "PickTestSupport.h"

#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXChangeKind.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Two data sets whose layers carry the same numbers, as a map and its reference do: each
// record belongs to the data set that holds its entities, whichever is active when it is
// made or stepped, and its entities never go into the other data set.
TEST(UndoAcrossDataSets, EachRecordStepsInTheDataSetItsEntitiesBelongTo)
{
    enum class Change
    {
        Added,
        Deleted,
        Modified
    };
    const struct
    {
        Change change;
        bool bOwnActive; // the data set of the change is active when it is recorded
        const char* name;
    } cases[] = {
        {Change::Added, true, "added, own data set active"},     {Change::Added, false, "added, other active"},
        {Change::Deleted, true, "deleted, own data set active"}, {Change::Deleted, false, "deleted, other active"},
        {Change::Modified, true, "modified, own active"},        {Change::Modified, false, "modified, other active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXMapFileSet set;
        CMXVectorEngine* own = AddDataSet(set);
        CMXVectorEngine* other = AddDataSet(set);
        ASSERT_EQ(FirstLayerId(*own), FirstLayerId(*other));
        const short nLayer = FirstLayerId(*own);
        CMXSystemLayer* ownLayer = own->FindSystemLayerById(nLayer);
        CMXSystemLayer* otherLayer = other->FindSystemLayerById(nLayer);
        CMXEntity* kept = AddPointAt(*own, 1, 1);
        CMXEntity* changed = AddPointAt(*own, 2, 2);
        CMXEntity* stranger = AddPointAt(*other, 3, 3);
        const std::vector<CMXEntity*> otherItems{stranger};
        // Declared after the set: the history goes first.
        CMXUndoManager undo;
        undo.m_pMapFileSet = &set;
        set.m_nActiveId = (c.bOwnActive ? own : other)->m_nDataSetId;

        CMXCursorList before;
        CMXCursorList after;
        std::vector<CMXEntity*> ownBefore{kept, changed};
        std::vector<CMXEntity*> ownAfter;
        switch (c.change) {
        case Change::Added:
            after.AddTail(changed);
            undo.AddRecord(MX_UNDO_ADDED, &after, 15);
            ownBefore = {kept};
            ownAfter = {kept, changed};
            break;
        case Change::Deleted:
            before.AddTail(changed);
            own->RemoveEntity(changed);
            undo.AddRecord(MX_UNDO_DELETED, &before, 54);
            ownAfter = {kept};
            break;
        case Change::Modified: {
            CMXPoint* moved = MakePoint(nLayer, 9, 9);
            moved->m_nId = changed->m_nId;
            own->ReplaceEntity(changed, moved);
            before.AddTail(changed);
            after.AddTail(moved);
            undo.AddModifyRecord(&before, &after, 51);
            ownAfter = {kept, moved};
            break;
        }
        }
        ASSERT_EQ(undo.GetUndoList().back()->m_nDataSetId, own->m_nDataSetId);

        // Stepped with the other data set active.
        set.m_nActiveId = other->m_nDataSetId;
        undo.Undo();
        EXPECT_EQ(std::vector<CMXEntity*>(ownLayer->m_mxEntityList.begin(), ownLayer->m_mxEntityList.end()), ownBefore);
        EXPECT_EQ(std::vector<CMXEntity*>(otherLayer->m_mxEntityList.begin(), otherLayer->m_mxEntityList.end()),
                  otherItems);
        undo.Redo();
        EXPECT_EQ(std::vector<CMXEntity*>(ownLayer->m_mxEntityList.begin(), ownLayer->m_mxEntityList.end()), ownAfter);
        EXPECT_EQ(std::vector<CMXEntity*>(otherLayer->m_mxEntityList.begin(), otherLayer->m_mxEntityList.end()),
                  otherItems);

        // A record that names the wrong data set still never moves an entity across.
        undo.GetUndoList().back()->m_nDataSetId = other->m_nDataSetId;
        undo.Undo();
        undo.Redo();
        EXPECT_EQ(std::vector<CMXEntity*>(ownLayer->m_mxEntityList.begin(), ownLayer->m_mxEntityList.end()), ownAfter);
        EXPECT_EQ(std::vector<CMXEntity*>(otherLayer->m_mxEntityList.begin(), otherLayer->m_mxEntityList.end()),
                  otherItems);
        undo.Clear();
    }
}

// Undo and redo take the recorded entities out where their layer holds them and put
// them back at its end: every other entity of the layer keeps its place, whatever the
// kind of the step; an entity that is not itself linked leaves by its id.
TEST_F(UndoTest, StepsKeepTheOrderOfEveryOtherEntity)
{
    enum class Kind
    {
        Added,
        Deleted,
        Modified,
        ModifiedStandIn, // the layer holds another object with the new version's id
    };
    const struct
    {
        Kind kind;
        const char* name;
    } cases[] = {{Kind::Added, "added"},
                 {Kind::Deleted, "deleted"},
                 {Kind::Modified, "modified"},
                 {Kind::ModifiedStandIn, "modified, a stand-in linked"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXVectorEngine engine;
        CMXUserLayer* group = AddGroup(engine, "g");
        CMXSystemLayer* layer = AddLayer(engine, *group, "a");
        TestDataSetDirectory sets;
        sets.m_dataSets[0] = &engine;
        CMXUndoManager undo;
        undo.m_pMapFileSet = &sets;
        std::vector<CMXEntity*> all;
        for (int i = 0; i < 12; ++i) {
            all.push_back(MakePoint(layer->m_nLayerId, i, 0));
            engine.AddEntity(all.back());
        }
        const auto items = [layer] {
            return std::vector<CMXEntity*>(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
        };
        // The entities at 2, 5 and 9 are the step's, recorded in the order 9, 2, 5.
        const std::vector<CMXEntity*> picked{all[9], all[2], all[5]};
        std::vector<CMXEntity*> others;
        for (CMXEntity* entity : all)
            if (std::find(picked.begin(), picked.end(), entity) == picked.end())
                others.push_back(entity);
        const auto then = [&others](const std::vector<CMXEntity*>& last) {
            std::vector<CMXEntity*> order = others;
            order.insert(order.end(), last.begin(), last.end());
            return order;
        };
        CMXCursorList before;
        CMXCursorList after;
        std::vector<CMXEntity*> versions;
        switch (c.kind) {
        case Kind::Added:
            for (CMXEntity* entity : picked)
                after.AddTail(entity);
            undo.AddRecord(MX_UNDO_ADDED, &after, 15);
            undo.Undo();
            EXPECT_EQ(items(), others);
            undo.Redo();
            EXPECT_EQ(items(), then(picked));
            break;
        case Kind::Deleted:
            for (CMXEntity* entity : picked) {
                before.AddTail(entity);
                engine.RemoveEntity(entity);
            }
            undo.AddRecord(MX_UNDO_DELETED, &before, 54);
            undo.Undo();
            EXPECT_EQ(items(), then(picked));
            undo.Redo();
            EXPECT_EQ(items(), others);
            break;
        case Kind::Modified:
        case Kind::ModifiedStandIn:
            for (CMXEntity* entity : picked) {
                CMXPoint* moved = MakePoint(layer->m_nLayerId, 50, 50);
                moved->m_nId = entity->m_nId;
                engine.ReplaceEntity(entity, moved);
                before.AddTail(entity);
                after.AddTail(moved);
                versions.push_back(moved);
            }
            undo.AddModifyRecord(&before, &after, 51);
            if (c.kind == Kind::ModifiedStandIn) {
                // The middle version is swapped for another object with its id, which
                // then stands last; the recorded version is the history's to free.
                CMXPoint* standIn = MakePoint(layer->m_nLayerId, 60, 60);
                standIn->m_nId = versions[1]->m_nId;
                layer->m_mxEntityList.Remove(versions[1]);
                engine.InsertEntity(standIn);
                versions[1] = standIn;
            }
            undo.Undo();
            EXPECT_EQ(items(), then(picked));
            undo.Redo();
            // The recorded versions come back; a stand-in left by its id on undo and stays out.
            EXPECT_EQ(items(), then({after.begin(), after.end()}));
            if (c.kind == Kind::ModifiedStandIn)
                delete versions[1];
            break;
        }
        undo.Clear();
    }
}

} // namespace
