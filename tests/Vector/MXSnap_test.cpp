/*
 * Exercises the snap search from a pick to its result. A test fills one or more data sets of a map
 * file set with entities, chooses a snap type, and SnapAt turns a coordinate into a pick around
 * that point and runs the search. The search leaves a found flag, the snapped point, a candidate
 * list sorted by distance and a current list, and SnapToNextCandidate then steps through those
 * candidates. The snap type has to be set before SnapAt, because it decides both the size of the
 * pick and the kind of point looked for.
 */
#include "PickTestSupport.h"

#include "Vector/Edit/MXSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The snapper holds a plain pointer to the set, so m_set is declared before m_snap: members are
// destroyed in reverse order, and the set outlives the snapper.
struct SnapWorld
{
    SnapWorld()
    {
        m_pDataSet = AddDataSet(m_set);
        m_snap.m_pMapFileSet = &m_set;
    }

    // A snap chord at (x, y) with the pick half-size the view uses for the type.
    void SnapAt(double x, double y)
    {
        m_snap.Snap(PickAround(x, y, m_snap.m_nSnapType == MX_SNAP_INTERSECT ? 7.0 : 4.0));
    }

    CMXMapFileSet m_set;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSnap m_snap;
};

} // namespace

TEST(Snap, EachTypeFindsItsPointOnEachEntityType)
{
    const auto line = [](CMXVectorEngine& ds) { AddLineThrough(ds, {{0, 0, 0}, {40, 0, 0}, {100, 0, 0}}); };
    const auto square = [](CMXVectorEngine& ds) { AddPolygonOf(ds, {Square(0, 0, 100, 100)}); };
    const auto circle = [](CMXVectorEngine& ds) { AddCircleAt(ds, 0, 0, 50); };
    const auto point = [](CMXVectorEngine& ds) { AddPointAt(ds, 101, 99); };
    struct Case
    {
        const char* name;
        std::function<void(CMXVectorEngine&)> build;
        int nType;
        double x, y;
        CMXVertex expected;
    };
    // The pick has to touch the outline, not the resulting point. At (60, 2) the polygon's side y
    // = 0 is 2 away and inside the half-size of 4, yet the vertex found, (100, 0), is 40 away. For
    // the line at (47, 2) the nearest segment runs from 40 to 100, hence the midpoint 70.
    const Case cases[] = {
        {"line, nearest vertex (an inner one)", line, MX_SNAP_END, 45, 2, {40, 0, 0}},
        {"line, nearest segment midpoint", line, MX_SNAP_CENTER, 47, 2, {70, 0, 0}},
        {"line, nearest point", line, MX_SNAP_NEAR, 47, 2, {47, 0, 0}},
        {"polygon, nearest vertex", square, MX_SNAP_END, 60, 2, {100, 0, 0}},
        {"polygon, midpoint of the nearest side", square, MX_SNAP_CENTER, 60, 2, {50, 0, 0}},
        {"polygon, nearest point", square, MX_SNAP_NEAR, 60, 2, {60, 0, 0}},
        {"circle, end point is the centre", circle, MX_SNAP_END, 50, 1, {0, 0, 0}},
        {"circle, centre", circle, MX_SNAP_CENTER, 50, 1, {0, 0, 0}},
        {"point, near point is the point", point, MX_SNAP_NEAR, 100, 100, {101, 99, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapWorld world;
        c.build(*world.m_pDataSet);
        world.m_snap.m_nSnapType = c.nType;
        world.SnapAt(c.x, c.y);
        ASSERT_EQ(world.m_snap.m_bFound, 1);
        EXPECT_NEAR(world.m_snap.m_vtSnap.x, c.expected.x, 1e-9);
        EXPECT_NEAR(world.m_snap.m_vtSnap.y, c.expected.y, 1e-9);
    }
}

TEST(Snap, NearPointOnACircleLiesOnItsOutline)
{
    SnapWorld world;
    AddCircleAt(*world.m_pDataSet, 0, 0, 50);
    world.m_snap.m_nSnapType = MX_SNAP_NEAR;
    world.SnapAt(50, 1);
    ASSERT_EQ(world.m_snap.m_bFound, 1);
    // The exact nearest point to (50, 1) is about (49.99, 0.9998). The tolerances of 0.1 and 0.05
    // also accept a point slightly off the true circle.
    EXPECT_NEAR(std::hypot(world.m_snap.m_vtSnap.x, world.m_snap.m_vtSnap.y), 50.0, 0.1);
    EXPECT_NEAR(world.m_snap.m_vtSnap.y, 1.0, 0.05);
}

TEST(Snap, ClickingInsideAPolygonOrACircleFindsNothing)
{
    SnapWorld world;
    AddPolygonOf(*world.m_pDataSet, {Square(0, 0, 100, 100)});
    AddCircleAt(*world.m_pDataSet, 50, 50, 30);
    // The pick reaches only 4 around (50, 50), while the circle's outline is 30 away and the
    // polygon's sides are 50 away. Interiors do not count, so even the candidate list stays empty.
    world.SnapAt(50, 50);
    EXPECT_EQ(world.m_snap.m_bFound, 0);
    EXPECT_EQ(world.m_snap.m_listCandidate.GetCount(), 0);
}

TEST(Snap, CandidatesOfAllDataSetsAreSortedByDistance)
{
    SnapWorld world;
    CMXVectorEngine* reference = AddDataSet(world.m_set);
    reference->m_bVisible = 0; // display flags are not consulted
    CMXEntity* far = AddPointAt(*world.m_pDataSet, 3, 0);
    CMXEntity* middle = AddPointAt(*world.m_pDataSet, 2, 0);
    CMXEntity* nearest = AddPointAt(*reference, 1, 0);
    CMXEntity* tie = AddPointAt(*reference, 0, -2);
    world.SnapAt(0, 0);
    // The distances are 1, 2, 2 and 3. The two points at distance 2 keep the order of their data
    // sets, so middle, from the set added first, comes before tie.
    EXPECT_EQ(Items(world.m_snap.m_listCandidate), std::vector<CMXEntity*>({nearest, middle, tie, far}));
    EXPECT_EQ(world.m_snap.m_vtSnap, CMXVertex(1, 0, 0));
    EXPECT_EQ(Items(world.m_snap.m_listCurrent), std::vector<CMXEntity*>({nearest}));
}

TEST(Snap, IntersectionNeedsTwoCrossingOutlines)
{
    SnapWorld world;
    world.m_snap.m_nSnapType = MX_SNAP_INTERSECT;
    AddLineThrough(*world.m_pDataSet, {{0, 0, 0}, {100, 100, 0}});
    world.SnapAt(52, 49);
    EXPECT_EQ(world.m_snap.m_bFound, 0);
    // A failed search still leaves the pick point in m_vtSnap, so m_bFound must be checked before
    // the value is taken for a snapped point.
    EXPECT_EQ(world.m_snap.m_vtSnap, CMXVertex(52, 49, 0));

    AddLineThrough(*world.m_pDataSet, {{0, 100, 0}, {100, 0, 0}});
    world.SnapAt(52, 49);
    ASSERT_EQ(world.m_snap.m_bFound, 1);
    EXPECT_NEAR(world.m_snap.m_vtSnap.x, 50.0, 1e-9);
    EXPECT_NEAR(world.m_snap.m_vtSnap.y, 50.0, 1e-9);
}

TEST(Snap, SteppingLandsOnTheNextCandidatesEndPointThenDrops)
{
    SnapWorld world;
    world.m_snap.m_nSnapType = MX_SNAP_NEAR;
    AddLineThrough(*world.m_pDataSet, {{0, 0, 0}, {100, 0, 0}});
    AddLineThrough(*world.m_pDataSet, {{0, 3, 0}, {30, 3, 0}, {100, 3, 0}});
    // The lines are 1 and 2 away from the pick, so both become candidates and the one at y = 0 is
    // used first.
    world.SnapAt(40, 1);
    ASSERT_EQ(world.m_snap.m_bFound, 1);
    EXPECT_EQ(world.m_snap.m_vtSnap, CMXVertex(40, 0, 0));

    world.m_snap.SnapToNextCandidate();
    EXPECT_EQ(world.m_snap.m_bFound, 1);
    EXPECT_EQ(world.m_snap.m_vtSnap, CMXVertex(30, 3, 0)); // its nearest vertex, not its nearest point

    // No candidate is left after the second line, so this step clears the found flag and both
    // lists instead of starting again at the first.
    world.m_snap.SnapToNextCandidate();
    EXPECT_EQ(world.m_snap.m_bFound, 0);
    EXPECT_EQ(world.m_snap.m_listCandidate.GetCount(), 0);
    EXPECT_EQ(world.m_snap.m_listCurrent.GetCount(), 0);
}

TEST(Snap, EndPointPrefersTheFirstInputVertex)
{
    // The first vertex competes by distance with the entity's vertex at (2, 0), but only inside
    // the pick and only for the end type. (1, 0) wins with 1 against 2, and (-3, -3) loses with
    // about 4.24 against 2. For the centre type the midpoint of 2 and 20, 11, is found although
    // the first vertex lies exactly on the pick.
    const struct
    {
        const char* name;
        bool bEntity;    // a line with a vertex at (2, 0) under the pick
        CMXVertex first; // the creation tool's first vertex
        int nType;
        int nFound;
        CMXVertex expected;
    } cases[] = {
        {"nothing else under the pick", false, {1, 1, 7}, MX_SNAP_END, 1, {1, 1, 7}},
        {"first vertex outside the pick", false, {9, 9, 0}, MX_SNAP_END, 0, {}},
        {"first vertex nearer than the entity's", true, {1, 0, 0}, MX_SNAP_END, 1, {1, 0, 0}},
        {"entity's vertex nearer", true, {-3, -3, 0}, MX_SNAP_END, 1, {2, 0, 0}},
        {"other types ignore it", true, {0, 0, 0}, MX_SNAP_CENTER, 1, {11, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapWorld world;
        if (c.bEntity)
            AddLineThrough(*world.m_pDataSet, {{2, 0, 0}, {20, 0, 0}});
        const CMXVertex first = c.first;
        // The callback hands out the address of a local, which must stay alive until SnapAt has
        // returned.
        world.m_snap.m_fnGetFirstVertex = [&first] { return &first; };
        world.m_snap.m_nSnapType = c.nType;
        world.SnapAt(0, 0);
        EXPECT_EQ(world.m_snap.m_bFound, c.nFound);
        if (c.nFound) {
            EXPECT_EQ(world.m_snap.m_vtSnap, c.expected);
        }
    }

    SnapWorld world; // a creation tool without vertices yet
    // A null result means there is no first vertex to compete, and the search has to cope with it.
    world.m_snap.m_fnGetFirstVertex = [] { return static_cast<const CMXVertex*>(nullptr); };
    world.SnapAt(0, 0);
    EXPECT_EQ(world.m_snap.m_bFound, 0);
}
