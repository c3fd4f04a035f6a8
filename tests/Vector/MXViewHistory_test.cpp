/*
 * Covers two separate classes: a bounded history of view windows that hands back the newest step
 * first, and a flagged vertex list loaded from an entity. The history test pushes one step more
 * than is kept and pops the rest. The list test loads into the same CMXVList again and again, so
 * each load has to replace what the previous one left.
 */
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXVList.h"
#include "Vector/Engine/MXViewHistory.h"

#include <gtest/gtest.h>

TEST(ViewHistory, KeepsTheLastTenStepsOfWindowsByDataSetWithoutZ)
{
    CMXViewHistory history;
    // Eleven pushes against a limit of ten drop step 0, so the pops below run from 10 down to 1.
    for (int i = 0; i < 11; ++i) {
        CMXMBR first(i, i, i + 10, i + 10);
        // Non-zero z values on both corners prove that the stored window has its z cleared.
        first.m_vtMin.z = 3;
        first.m_vtMax.z = 5;
        history.Push({{short(4), first}, {short(1), CMXMBR(-i, -i, 0, 0)}});
    }
    EXPECT_EQ(history.GetCount(), 10);
    for (int i = 10; i >= 1; --i) {
        const CMXViewStep step = history.Pop();
        ASSERT_EQ(step.size(), 2u);
        EXPECT_EQ(step[0].first, 4);
        EXPECT_EQ(step[0].second.m_vtMin.x, i);
        EXPECT_EQ(step[0].second.m_vtMax.y, i + 10);
        EXPECT_EQ(step[0].second.m_vtMin.z, 0.0);
        EXPECT_EQ(step[0].second.m_vtMax.z, 0.0);
        EXPECT_EQ(step[1].first, 1);
        EXPECT_EQ(step[1].second.m_vtMin.x, -i);
    }
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_TRUE(history.Pop().empty());
    history.Push({{short(0), CMXMBR(0, 0, 1, 1)}});
    history.Clear();
    EXPECT_EQ(history.GetCount(), 0);
}

TEST(VList, LoadsALineOrTheOuterRingAndInsertsFlaggedPoints)
{
    CMXPolygon polygon;
    polygon.m_nId = 8;
    auto outer = std::make_unique<CMXVertexList>();
    outer->AddXYZ(0, 0, 1);
    outer->AddXYZ(10, 0, 1);
    outer->AddXYZ(0, 10, 1);
    outer->AddXYZ(0, 0, 1);
    polygon.m_ringList.push_back(std::move(outer));
    auto hole = std::make_unique<CMXVertexList>();
    hole->AddXYZ(1, 1, 0);
    polygon.m_ringList.push_back(std::move(hole));
    // The loaded list's rectangle is compared with this one below, so it must be current before
    // the load.
    polygon.UpdateMBR();

    CMXVList list;
    ASSERT_TRUE(list.LoadFromEntity(polygon));
    ASSERT_EQ(list.GetCount(), 4); // the outer ring only
    EXPECT_EQ(list.m_nEntityId, 8);
    EXPECT_EQ(list.m_mxMBR.GetRelation(polygon.m_mxMBR), MX_MBR_EQUAL);
    EXPECT_EQ(list.m_pItems[1].x, 10.0);
    EXPECT_EQ(list.m_pItems[1].m_byFlag, 0);

    EXPECT_TRUE(list.InsertAt(1, 5, 0, 1, 1));
    EXPECT_TRUE(list.InsertAt(5, 7, 7, 7, 1, 0)); // at the count: appends
    // The two inserts made the count 6, so 6 would append and 7 is the first index refused.
    EXPECT_FALSE(list.InsertAt(7, 0, 0, 0, 1));
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.m_pItems[1].m_byFlag, 1);
    EXPECT_EQ(list.m_pItems[2].x, 10.0);
    EXPECT_EQ(list.m_pItems[5].y, 7.0);
    CMXVListItem same;
    same.Set(5, 0, 1, 0);
    EXPECT_TRUE(list.m_pItems[1] == same); // the flag takes no part in equality

    CMXLine line;
    line.AddVertex(1, 2, 3);
    ASSERT_TRUE(list.LoadFromEntity(line));
    EXPECT_EQ(list.GetCount(), 1);

    // Another type, or a polygon without rings, leaves the list empty.
    CMXPolygon empty;
    EXPECT_FALSE(list.LoadFromEntity(empty));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_pItems, nullptr);
    // Gives the list an item again, so that the failed load below has something to clear.
    list.InsertAt(0, 1, 1, 1, 0);
    EXPECT_FALSE(list.LoadFromEntity(CMXEntity()));
    EXPECT_EQ(list.GetCount(), 0);
}
