/*
 * Checks a list of numeric ranges that is edited by inserting and removing items. Neighbours are
 * adjusted so that the ranges keep meeting at their bounds. Tables of bounds go in through ListOf
 * and come back through BoundsOf, leaving descriptions and colours out of the comparison.
 */
#include "Control/MXRangeItem.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Bounds = std::vector<std::pair<double, double>>;

MXRangeList ListOf(const Bounds& bounds)
{
    MXRangeList list;
    for (const auto& [lower, upper] : bounds)
        list.emplace_back(lower, upper, "d", 0);
    return list;
}

Bounds BoundsOf(const MXRangeList& list)
{
    Bounds bounds;
    for (const CMXRangeItem& item : list)
        bounds.emplace_back(item.GetMin(), item.GetMax());
    return bounds;
}

// Removing 100..200 stretches 0..100 to 0..200. Removing the first or last item moves no
// neighbour, so the list just gets shorter.
TEST(MXRangeList, RemovalGrowsThePredecessorOverAMiddleItem)
{
    struct Case
    {
        int index;
        Bounds expected;
    } cases[] = {
        {1, {{0, 200}, {200, 300}}},
        {0, {{100, 200}, {200, 300}}},
        {2, {{0, 100}, {100, 200}}},
    };
    for (const Case& c : cases) {
        MXRangeList list = ListOf({{0, 100}, {100, 200}, {200, 300}});
        MXRemoveRange(list, MXRangeAt(list, c.index));
        EXPECT_EQ(BoundsOf(list), c.expected) << c.index;
    }
}

TEST(MXRangeList, InsertionSwallowsRangesWithinAndPullsNeighbours)
{
    struct Case
    {
        const char* name;
        Bounds start;
        std::pair<double, double> inserted;
        Bounds expected;
    } cases[] = {
        {"split a class",
         {{0, 100}, {100, 200}, {200, 300}},
         {150, 200},
         {{0, 100}, {100, 150}, {150, 200}, {200, 300}}},
        {"swallow one", {{0, 10}, {10, 20}, {20, 30}, {30, 40}}, {5, 35}, {{0, 5}, {5, 35}, {35, 40}}},
        {"into an empty list", {}, {1, 2}, {{1, 2}}},
        {"in front", {{10, 20}}, {0, 5}, {{0, 5}, {5, 20}}},
    };
    for (const Case& c : cases) {
        MXRangeList list = ListOf(c.start);
        MXInsertRange(list, CMXRangeItem(c.inserted.first, c.inserted.second, "new", 0));
        EXPECT_EQ(BoundsOf(list), c.expected) << c.name;
    }
}

TEST(MXRangeList, RelabelWritesTheRangeText)
{
    MXRangeList list = ListOf({{0, 33.333}, {33.333, 100}});
    MXRelabelRanges(list);
    EXPECT_EQ(list.front().GetDescription(), "0.00 ~ 33.33");
    EXPECT_EQ(list.back().GetDescription(), "33.33 ~ 100.00");
}

// Items sort by lower bound, then by upper. Containment includes equal bounds, and equality
// ignores description and colour.
TEST(MXRangeItem, OrderAndContainment)
{
    const CMXRangeItem a(0, 10, "", 0), b(0, 20, "", 0), c(5, 6, "", 0);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(c.IsWithin(a));
    EXPECT_TRUE(a.IsWithin(a));
    EXPECT_FALSE(b.IsWithin(a));
    EXPECT_TRUE(a == CMXRangeItem(0, 10, "other", 5));
    EXPECT_EQ(CMXRangeItem().GetColor(), 0xFFFFFFu);
}

} // namespace
