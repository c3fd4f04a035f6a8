// The join engine: chains of touching lines, unions of adjacent polygons, the commit
// with its undo step and attribute records, and the pairwise join of two sets.
#include "EngineTestSupport.h"

#include "Database/MXDBEngine.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXJoin.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

// Data set 1 with user layer "ROAD" (system layers r1, r2) and "AREA" (system layer a),
// an undo manager and a ZRA attribute engine whose tables carry NAME, 면적 and 층수.
class JoinTest : public ::testing::Test
{
protected:
    // Join_Tol sits in the application settings, outside the fixture, so a value left by another
    // test would decide which ends count as touching. Zero is the starting point: ends meet only
    // where the coordinates are equal, and a test that wants slack sets its own value.
    JoinTest()
    {
        MXAppSettings().Join_Tol = 0.0;
        m_data.m_nDataSetId = 1;
        CMXUserLayer* road = AddGroup(m_data, "ROAD");
        m_pRoad1 = AddLayer(m_data, *road, "r1");
        m_pRoad2 = AddLayer(m_data, *road, "r2");
        m_pArea = AddLayer(m_data, *AddGroup(m_data, "AREA"), "a");
        m_sets.m_dataSets[1] = &m_data;
        m_sets.m_nActiveId = 1;
        m_undo.m_pMapFileSet = &m_sets;
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.m_nDataSetId = 1;
        m_engine.m_pVectorEngine = &m_data;
        // Tables carry the names of the user layers, so an entity's record is looked up in the
        // table of the group its layer belongs to. ID is the first column and the others follow in
        // the order that Record expects.
        for (const char* table : {"ROAD", "AREA"})
            m_engine.CreateTable(table, {"ID", "NAME", "면적", "층수"}, {"long", "string", "double", "long"});
        // The attribute engine is left null here, since only the attribute test needs one; that
        // test calls SetTarget again with m_engine.
        m_join.SetTarget(&m_data, nullptr, &m_undo);
    }
    ~JoinTest() override
    {
        // The body of a destructor runs before members are destroyed, so the join drops its lists
        // and chains while the data set, the undo manager and the engine still exist.
        m_join.Reset();
        MXAppSettings().Join_Tol = 0.0;
    }

    // Builds a line at height 0 and adds it to the data set. The returned pointer is what tests
    // compare chain entries and undo lists against. Being in the data set does not make a line
    // take part in a join: it must also go into one of the join's input lists.
    CMXLine* Line(const Points& points, CMXSystemLayer* layer = nullptr, const char* ufid = "")
    {
        auto* line = new CMXLine;
        line->m_nLayerId = (layer ? layer : m_pRoad1)->m_nLayerId;
        line->m_strUFID = ufid;
        for (const auto& [x, y] : points)
            line->m_mxVertices.AddXYZ(x, y, 0);
        line->ComputeLength();
        m_data.AddEntity(line);
        return line;
    }
    // A closed polygon; each further list of points is a hole.
    CMXPolygon* Polygon(std::initializer_list<Points> rings)
    {
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = m_pArea->m_nLayerId;
        for (const Points& points : rings) {
            auto ring = std::make_unique<CMXVertexList>();
            for (const auto& [x, y] : points)
                ring->AddXYZ(x, y, 0);
            // Repeats the first vertex to close the ring, so callers list each corner once. A ring
            // without points would have no element 0 to repeat.
            ring->AddVertex(ring->m_arrVertex[0]);
            polygon->m_ringList.push_back(std::move(ring));
        }
        // Runs after the last ring is in place, so that the holes can count in the area.
        polygon->UpdateArea();
        m_data.AddEntity(polygon);
        return polygon;
    }
    // Four corners, counterclockwise from (x, y) with y pointing up, and not closed, because
    // Polygon does that. Square(10, 0, 10) gives (10,0) (20,0) (20,10) (10,10).
    static Points Square(double x, double y, double size)
    {
        return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    }
    // One value is put in front for the ID column, so callers pass just the three for NAME, 면적 and
    // 층수. The entity's id travels as its own argument.
    void Record(const CMXEntity* entity, const char* table, std::vector<std::string> values)
    {
        values.insert(values.begin(), "");
        m_engine.InsertRecord(table, entity->m_nId, values);
    }
    // The cast is unchecked, so the entity must be a line. Heights are dropped and the vertices
    // keep their order, which lets a test check the direction of a joined line too.
    static Points VerticesOf(const CMXEntity* entity)
    {
        Points points;
        const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
        for (int i = 0; i < list.m_nCount; ++i)
            points.emplace_back(list.m_arrVertex[i].x, list.m_arrVertex[i].y);
        return points;
    }
    // Entry 0 of a chain is the joined entity and the sources follow from entry 1. The index is
    // not checked, so the chain has to exist before this is called.
    CMXEntity* Joined(int nChain) const { return m_join.m_arrChains[std::size_t(nChain)]->GetAt(0); }

    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_data;
    TestDataSetDirectory m_sets;
    CMXUndoManager m_undo;
    CMXDBEngine m_engine;
    // Members are destroyed in reverse order of declaration. The join holds pointers to the data
    // set, the engine and the undo manager, so it is declared after them and goes first.
    CMXJoin m_join;
    CMXSystemLayer* m_pRoad1 = nullptr;
    CMXSystemLayer* m_pRoad2 = nullptr;
    CMXSystemLayer* m_pArea = nullptr;
};

TEST_F(JoinTest, LinesMeetingEndToEndBecomeOneLineCarryingTheFirstLinesData)
{
    // B ends where A ends: B is taken backwards and the result carries A's UFID.
    CMXLine* a = Line({{0, 0}, {10, 0}}, nullptr, "UFID-A");
    CMXLine* b = Line({{20, 5}, {10, 0}}, nullptr, "UFID-B");
    m_join.m_listLineA.AddTail(a);
    m_join.m_listLineA.AddTail(b);
    // The second argument asks the commit to remove the sources and the last one names the target
    // layer. Here nothing is committed, and the joined line is looked at straight from its chain.
    ASSERT_EQ(m_join.SetMode(MX_JOIN_BY_LAYER, 1, 0, nullptr), 1);
    ASSERT_EQ(m_join.JoinLines(), 1);
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    const CMXCursorList& chain = *m_join.m_arrChains[0];
    // Three entries: the joined line, then a and b.
    ASSERT_EQ(chain.GetCount(), 3);
    EXPECT_EQ(chain.GetAt(1), a);
    EXPECT_EQ(chain.GetAt(2), b);
    // b turned round runs (10,0) to (20,5). The vertex at the joint appears once, so two lines of
    // two vertices give three and not four.
    EXPECT_EQ(VerticesOf(Joined(0)), (Points{{0, 0}, {10, 0}, {20, 5}}));
    EXPECT_EQ(Joined(0)->m_strUFID, "UFID-A");
    // The second part is 10 across and 5 up, about 11.18 long, which makes about 21.18 for the
    // whole line.
    EXPECT_NEAR(static_cast<CMXLine*>(Joined(0))->m_dLength, 10 + std::hypot(10, 5), 1e-9);
}

TEST_F(JoinTest, EndsMeetWithinTheToleranceInclusive)
{
    struct Case
    {
        double dTolerance;
        double dGap;
        bool bJoined;
    };
    // The limits are tested from both sides: a gap of 0.5 at tolerance 0.5 still joins and 0.6
    // does not. At tolerance 0 equal coordinates join, while a gap as small as 1e-9 keeps the
    // lines apart.
    for (const Case& c : {Case{0.5, 0.5, true}, Case{0.5, 0.6, false}, Case{0.0, 0.0, true}, Case{0.0, 1e-9, false}}) {
        SCOPED_TRACE(c.dGap);
        MXAppSettings().Join_Tol = c.dTolerance;
        // Empties the input lists and chains of the previous case. The earlier lines stay in the
        // data set but are no longer listed, so they cannot join the new ones lying on the same
        // spot.
        m_join.Reset();
        m_join.m_listLineA.AddTail(Line({{0, 0}, {10, 0}}));
        m_join.m_listLineA.AddTail(Line({{10 + c.dGap, 0}, {20, 0}}));
        m_join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, nullptr);
        m_join.JoinLines();
        // Lines that find no partner make no chain, rather than a chain with a single source.
        ASSERT_EQ(m_join.m_arrChains.size(), c.bJoined ? 1u : 0u);
        // The following line's first vertex stays at the joint.
        if (c.bJoined) {
            // For the gap of 0.5 the result is (0,0) (10.5,0) (20,0): the first line's own end at
            // (10,0) is dropped in favour of the start of the second.
            EXPECT_EQ(VerticesOf(Joined(0)), (Points{{0, 0}, {10 + c.dGap, 0}, {20, 0}}));
        }
    }
}

// Three ends share (10,0), so no pair there is unambiguous and that point stays open. At (0,0)
// just two ends meet, the start of a and the end of d, and those are joined.
TEST_F(JoinTest, JunctionsOfThreeEndsAreNeverJoinedButOtherEndsAre)
{
    // A, B and C meet at (10, 0); D runs into A's start.
    CMXLine* a = Line({{0, 0}, {10, 0}});
    CMXLine* b = Line({{10, 10}, {10, 0}});
    CMXLine* c = Line({{10, 0}, {20, 0}});
    CMXLine* d = Line({{-10, 0}, {0, 0}});
    for (CMXLine* line : {a, b, c, d})
        m_join.m_listLineA.AddTail(line);
    m_join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, nullptr);
    m_join.JoinLines();
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    const CMXCursorList& chain = *m_join.m_arrChains[0];
    ASSERT_EQ(chain.GetCount(), 3);
    // d comes before a although it was listed last: the order in a chain follows the run of the
    // geometry, not the input list.
    EXPECT_EQ(chain.GetAt(1), d);
    EXPECT_EQ(chain.GetAt(2), a);
    EXPECT_EQ(VerticesOf(Joined(0)), (Points{{-10, 0}, {0, 0}, {10, 0}}));
}

// Following the ends from line to line leads back to the first one, so the search has to stop
// there and take each line once. The count of 4 is the joined line plus three sources.
TEST_F(JoinTest, LinesOfAClosedRingBecomeOneClosedLine)
{
    // The middle line runs against the ring's direction.
    m_join.m_listLineA.AddTail(Line({{0, 0}, {10, 0}}));
    m_join.m_listLineA.AddTail(Line({{10, 10}, {10, 0}}));
    m_join.m_listLineA.AddTail(Line({{10, 10}, {0, 0}}));
    m_join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, nullptr);
    m_join.JoinLines();
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    EXPECT_EQ(m_join.m_arrChains[0]->GetCount(), 4);
    const Points points = VerticesOf(Joined(0));
    ASSERT_EQ(points.size(), 4u);
    // Only closure is checked, so the ring may start at any of its three corners. The fourth
    // vertex is the repeated first one.
    EXPECT_EQ(points.front(), points.back());
}

TEST_F(JoinTest, LayerBaseJoinsOnlyWithinOneLayerAndTerrainBaseMovesToTheTarget)
{
    m_join.m_listLineA.AddTail(Line({{0, 0}, {10, 0}}, m_pRoad1));
    m_join.m_listLineA.AddTail(Line({{10, 0}, {20, 0}}, m_pRoad2));
    // Both lines touch at (10,0) but lie on r1 and r2, so the layer base finds no pair.
    m_join.SetMode(MX_JOIN_BY_LAYER, 1, 0, nullptr);
    m_join.JoinLines();
    EXPECT_TRUE(m_join.m_arrChains.empty());

    // The input list survives a join without result and a new SetMode, so the same two lines are
    // tried again without being listed again. The terrain base looks past the layers and puts the
    // result on the given target.
    m_join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, m_pRoad2);
    m_join.JoinLines();
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    CMXEntity* made = Joined(0);
    m_join.CreateJoinedEntities();
    EXPECT_EQ(made->m_nLayerId, m_pRoad2->m_nLayerId);
    // The only line on r1 was a source; it was removed by the commit and the result went to r2.
    EXPECT_EQ(m_pRoad1->m_mxEntityList.GetCount(), 0);
}

TEST_F(JoinTest, FewerThanTwoLinesJoinNothing)
{
    m_join.m_listLineA.AddTail(Line({{0, 0}, {10, 0}}));
    // The count is checked even though SetMode was not called, and -1 sets this apart from a join
    // that ran.
    EXPECT_EQ(m_join.JoinLines(), -1);
    EXPECT_TRUE(m_join.m_arrChains.empty());
}

// A union is accepted when its area equals the sum of the two areas. The first square has 100 less
// a hole of 4, so with a neighbour of 100 the sum is 196. The overlapping square shares a strip 5
// wide, so the union covers 146 against the same sum of 196 and is refused. Touching at (10,10)
// alone leaves two separate polygons.
TEST_F(JoinTest, AdjacentPolygonsUnionIntoOneKeepingHoles)
{
    struct Case
    {
        const char* name;
        Points second;
        bool bJoined;
        double dArea;
    };
    const Case cases[] = {
        {"shared edge", Square(10, 0, 10), true, 200 - 4},
        {"corner only: two polygons", Square(10, 10, 10), false, 0},
        {"overlap: areas do not add up", Square(5, 0, 10), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Polygons of earlier cases remain in the data set at the same place; after the reset they
        // are in no input list and so take no part.
        m_join.Reset();
        CMXPolygon* first = Polygon({Square(0, 0, 10), Square(2, 2, 2)});
        CMXPolygon* second = Polygon({c.second});
        m_join.m_listPolygonA.AddTail(first);
        m_join.m_listPolygonA.AddTail(second);
        m_join.SetMode(MX_JOIN_BY_LAYER, 1, 0, nullptr);
        m_join.JoinPolygons();
        ASSERT_EQ(m_join.m_arrChains.size(), c.bJoined ? 1u : 0u);
        if (!c.bJoined)
            continue;
        auto* made = static_cast<CMXPolygon*>(Joined(0));
        EXPECT_EQ(made->GetRingCount(), 2); // the hole of the first square stays
        EXPECT_NEAR(made->m_dArea, c.dArea, 1e-9);
        EXPECT_EQ(made->m_nLayerId, first->m_nLayerId);
        EXPECT_TRUE(made->m_strUFID.empty());
    }
}

// Starting from the square at 30, a single pass over the list meets 0 before 20 and 10 have joined
// the group. The group therefore has to look again at polygons it passed over until it stops
// growing. The square at 100 stays out and makes no chain.
TEST_F(JoinTest, PolygonGroupsGrowThroughNeighbours)
{
    // A row of four squares given out of order, and one apart.
    for (double x : {30.0, 0.0, 20.0, 10.0, 100.0})
        m_join.m_listPolygonA.AddTail(Polygon({Square(x, 0, 10)}));
    m_join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, m_pArea);
    m_join.JoinPolygons();
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    // The union and its four sources; their areas add up to 4 times 100.
    EXPECT_EQ(m_join.m_arrChains[0]->GetCount(), 5);
    EXPECT_NEAR(static_cast<CMXPolygon*>(Joined(0))->m_dArea, 400, 1e-9);
}

TEST_F(JoinTest, CommitReplacesTheSourcesInOneUndoStepThatUndoesExactly)
{
    struct Case
    {
        int nBase;
        int bDelete;
        int nKind;
        short nOperation;
    };
    // The layer base replaces the sources even with the delete flag at 0. Under the terrain base
    // the flag decides: 1 records a modification, 0 keeps the sources and records an addition.
    for (const Case& c :
         {Case{MX_JOIN_BY_TERRAIN, 1, MX_UNDO_MODIFIED, 84}, Case{MX_JOIN_BY_LAYER, 0, MX_UNDO_MODIFIED, 84},
          Case{MX_JOIN_BY_TERRAIN, 0, MX_UNDO_ADDED, 91}}) {
        SCOPED_TRACE(c.nBase * 10 + c.bDelete);
        CMXLine* a = Line({{0, 0}, {10, 0}});
        CMXLine* b = Line({{10, 0}, {20, 0}});
        // Counted after the two new lines are added. Each pass leaves entities on the layer, so
        // the later checks compare with this number and not with a fixed one.
        const int nBefore = m_pRoad1->m_mxEntityList.GetCount();
        m_join.m_listLineA.AddTail(a);
        m_join.m_listLineA.AddTail(b);
        m_join.SetMode(c.nBase, c.bDelete, 0, m_pRoad1);
        m_join.JoinLines();
        CMXEntity* made = Joined(0);
        m_join.CreateJoinedEntities();
        // The joined entity now belongs to the data set, so clearing the join must not take it
        // along: made is used in the checks below.
        m_join.Reset();
        const CMXUndoRecord& record = *m_undo.GetUndoList().back();
        EXPECT_EQ(record.m_nKind, c.nKind);
        EXPECT_EQ(record.m_nOperation, c.nOperation);
        EXPECT_EQ(m_data.FindEntityById(made->m_nId), made);
        const bool bReplaced = c.nKind == MX_UNDO_MODIFIED;
        // Replacing takes two lines out and puts one in, a net of one less; keeping the sources
        // just adds one.
        EXPECT_EQ(m_pRoad1->m_mxEntityList.GetCount(), bReplaced ? nBefore - 1 : nBefore + 1);
        // Sources and joined entity each end their group with a null entry.
        const CMXCursorList& sources = bReplaced ? record.m_mxBeforeList : record.m_mxExtraList;
        // Replaced sources are in the record's before list, kept ones in its extra list.
        EXPECT_EQ(std::vector<CMXEntity*>(sources.begin(), sources.end()), (std::vector<CMXEntity*>{a, b, nullptr}));
        EXPECT_EQ(std::vector<CMXEntity*>(record.m_mxAfterList.begin(), record.m_mxAfterList.end()),
                  (std::vector<CMXEntity*>{made, nullptr}));

        // Undo must bring back the same objects, not copies, as the pointers are compared. made
        // has left the data set by then but its id is still read, so the history has to keep it
        // alive.
        m_undo.Undo();
        EXPECT_EQ(m_pRoad1->m_mxEntityList.GetCount(), nBefore);
        EXPECT_EQ(m_data.FindEntityById(a->m_nId), a);
        EXPECT_EQ(m_data.FindEntityById(b->m_nId), b);
        EXPECT_EQ(m_data.FindEntityById(made->m_nId), nullptr);
        m_undo.Redo();
        EXPECT_EQ(m_data.FindEntityById(made->m_nId), made);
        EXPECT_EQ(m_data.FindEntityById(a->m_nId) != nullptr, !bReplaced);
    }
}

TEST_F(JoinTest, AttributeBaseJoinsEqualValuesAndRecordsSumsOnlyForCommittedChains)
{
    // Replaces the target set by the fixture, which has no attribute engine and would make SetMode
    // refuse this base.
    m_join.SetTarget(&m_data, &m_engine, &m_undo);
    CMXLine* a = Line({{0, 0}, {10, 0}});
    CMXLine* b = Line({{10, 0}, {20, 0}});
    CMXLine* c = Line({{20, 0}, {30, 0}});
    Record(a, "ROAD", {"국도", "1.5", "2"});
    Record(b, "ROAD", {"국도", "2.25", "5"});
    Record(c, "ROAD", {"지방도", "7", "9"}); // another name: not joined
    for (CMXLine* line : {a, b, c})
        m_join.m_listLineA.AddTail(line);
    std::int16_t nFound = 0;
    // Read before the join, to show at the end that the commit left the stored records unchanged.
    const std::string areaA = m_engine.GetValueByName(nFound, "ROAD", a->m_nId, "면적");
    const std::string areaC = m_engine.GetValueByName(nFound, "ROAD", c->m_nId, "면적");
    ASSERT_EQ(m_join.SetMode(MX_JOIN_BY_ATTRIBUTE, 1, 0, nullptr), 1);
    m_join.JoinLines();
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    EXPECT_EQ(m_engine.m_history.GetCount(), 0); // testing pairs writes nothing
    CMXEntity* made = Joined(0);
    m_join.CreateJoinedEntities();

    const CMXAttributeHistory& history = m_engine.m_history;
    ASSERT_EQ(history.GetCount(), 3);
    // One history record for the joined line and one for each source, in this order. c belongs to
    // no chain and gets none.
    const std::vector<int> ids{made->m_nId, a->m_nId, b->m_nId};
    for (int i = 0; i < 3; ++i) {
        const CMXAttributeChangeRecord& record = history.GetRecord(i);
        EXPECT_EQ(record.m_nEntityId, ids[std::size_t(i)]);
        EXPECT_EQ(record.m_nSourceId, made->m_nId);
        EXPECT_EQ(record.m_nOpCode, MX_MODE_JOIN);
        EXPECT_EQ(record.m_strTable, "ROAD");
        // The double column is summed, 1.5 + 2.25 = 3.75, and written with six decimals. The long
        // column is not: 2 and 5 give 5. Apart from the ID, the three records hold the same
        // values.
        EXPECT_EQ(record.m_arrValues,
                  (std::vector<std::string>{std::to_string(ids[std::size_t(i)]), "국도", "3.750000", "5"}));
    }
    // The store's own records stay as they were until the edits are applied.
    EXPECT_EQ(m_engine.GetValueByName(nFound, "ROAD", a->m_nId, "면적"), areaA);
    EXPECT_EQ(m_engine.GetValueByName(nFound, "ROAD", c->m_nId, "면적"), areaC);
}

TEST_F(JoinTest, AttributeBaseWithoutAStoreIsRefused)
{
    m_join.m_listLineA.AddTail(Line({{0, 0}, {10, 0}}));
    EXPECT_EQ(m_join.SetMode(MX_JOIN_BY_ATTRIBUTE, 1, 0, nullptr), -1);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"DataBase가 연결되어있지 않습니다!"});
    // A refused mode also empties the input list, so a caller has to fill it again before trying
    // another base.
    EXPECT_EQ(m_join.m_listLineA.GetCount(), 0);
}

TEST_F(JoinTest, CrossSetLinesJoinInPairsAndHandBackSecondPartners)
{
    MXAppSettings().Join_Tol = 0.1;
    // A1 meets B1 start to start; A2's end meets both B2 and B3.
    CMXLine* a1 = Line({{0, 0}, {-10, 0}});
    CMXLine* b1 = Line({{0.05, 0}, {10, 0}});
    CMXLine* a2 = Line({{0, 50}, {0, 60}});
    CMXLine* b2 = Line({{0, 60}, {10, 60}});
    CMXLine* b3 = Line({{-10, 60}, {0, 60}});
    // Each side has its own list, and pairs are sought between A and B, not within one list.
    m_join.m_listLineA.AddTail(a1);
    m_join.m_listLineA.AddTail(a2);
    for (CMXLine* line : {b1, b2, b3})
        m_join.m_listLineB.AddTail(line);
    CMXCursorList output;
    EXPECT_EQ(m_join.CrossJoinLines(output), 1);
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    // a1 is turned round so that its start lies at the joint. Its vertex (0,0) gives way to b1's
    // (0.05,0), the same rule as in a chain.
    EXPECT_EQ(VerticesOf(Joined(0)), (Points{{-10, 0}, {0.05, 0}, {10, 0}}));
    // With two partners for a2 at (0,60) no choice is made: all three lines come back in the
    // output list and none is in a chain.
    EXPECT_EQ(std::vector<CMXEntity*>(output.begin(), output.end()), (std::vector<CMXEntity*>{a2, b2, b3}));
}

TEST_F(JoinTest, CrossSetPolygonsMergeWithTheHolesOfBothWithoutTurningTheDataSet)
{
    // b runs clockwise, so the shared edge runs the same way on both rings: the merge
    // turns b's ring, on a working copy only.
    CMXPolygon* a = Polygon({Square(0, 0, 10), Square(2, 2, 2)});
    CMXPolygon* b = Polygon({{{10, 0}, {10, 10}, {20, 10}, {20, 0}}, Square(14, 4, 2)});
    CMXPolygon* corner = Polygon({Square(20, 10, 5)}); // meets b only at a corner
    m_join.m_listPolygonA.AddTail(a);
    // The corner polygon shares a single point with b. That is no shared edge, so it does not
    // count as a second partner and the pair of a and b stands.
    m_join.m_listPolygonA.AddTail(corner);
    m_join.m_listPolygonB.AddTail(b);
    CMXCursorList output;
    EXPECT_EQ(m_join.CrossJoinPolygons(output), 1);
    EXPECT_EQ(output.GetCount(), 0);
    ASSERT_EQ(m_join.m_arrChains.size(), 1u);
    auto* made = static_cast<CMXPolygon*>(Joined(0));
    // The outer ring and one hole from each polygon; the area is 96 + 96 = 192.
    EXPECT_EQ(made->GetRingCount(), 3);
    EXPECT_NEAR(made->m_dArea, 200 - 8, 1e-9);
    const CMXVertexList& ring = *b->GetRing(0);
    // Had b itself been turned, its second vertex would now be (20,0).
    EXPECT_EQ(ring.m_arrVertex[1].x, 10);
    EXPECT_EQ(ring.m_arrVertex[1].y, 10);
}

TEST_F(JoinTest, CrossSetPolygonMeetingASecondPartnerDissolvesItsPair)
{
    CMXPolygon* a = Polygon({Square(0, 0, 10)});
    CMXPolygon* b1 = Polygon({Square(10, 0, 10)});
    CMXPolygon* b2 = Polygon({Square(0, 10, 10)});
    m_join.m_listPolygonA.AddTail(a);
    m_join.m_listPolygonB.AddTail(b1);
    m_join.m_listPolygonB.AddTail(b2);
    CMXCursorList output;
    // a first finds b1 along its right edge, then b2 along its top edge. The second find undoes
    // the first pair, so no chain is left and all three polygons are handed back.
    m_join.CrossJoinPolygons(output);
    EXPECT_TRUE(m_join.m_arrChains.empty());
    EXPECT_EQ(std::vector<CMXEntity*>(output.begin(), output.end()), (std::vector<CMXEntity*>{a, b1, b2}));
}

TEST_F(JoinTest, MergedRingWalksTheOtherRingBetweenTheSharedVertices)
{
    // P: (0,0) (10,0) (10,10) (0,10); Q clockwise from (10,0): (10,0) (10,10) (20,10) (20,0).
    CMXVertexList p;
    CMXVertexList q;
    for (const auto& [x, y] : Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
        p.AddXYZ(x, y, 0);
    for (const auto& [x, y] : Points{{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}})
        q.AddXYZ(x, y, 0);
    CMXVertexList out;
    // The function is static and needs no join state. The indices name the shared vertices:
    // (10,10) is p[2] and q[1], (10,0) is p[1] and q[0].
    CMXJoin::BuildMergedRing(out, p, q, 2, 1, 1, 0);
    Points points;
    for (int i = 0; i < out.m_nCount; ++i)
        points.emplace_back(out.m_arrVertex[i].x, out.m_arrVertex[i].y);
    // The expected points start at (10,10), pass q[2] and q[3] to (10,0), and repeat (10,10) to
    // close the ring.
    EXPECT_EQ(points, (Points{{10, 10}, {20, 10}, {20, 0}, {10, 0}, {10, 10}}));
}

} // namespace
