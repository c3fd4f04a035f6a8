// Removing many entities in one walk does what the single removals would do one after
// another.
#include "Vector/Data/MXPoint.h"
#include "Vector/Engine/MXRemoveEntities.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<CMXEntity*> Items(const CMXCursorList& list)
{
    return std::vector<CMXEntity*>(list.begin(), list.end());
}

} // namespace

TEST(RemoveEntities, OneWalkMatchesRemovalsOneByOne)
{
    CMXPoint p[6];
    for (int i = 0; i < 6; ++i)
        p[i].m_nId = (i % 3) + 1; // ids 1 2 3 1 2 3
    const auto fill = [&](CMXCursorList& list) {
        list.RemoveAll();
        list.AddTail(&p[0]);
        list.AddTail(nullptr);
        for (int i = 1; i < 6; ++i)
            list.AddTail(&p[i]);
    };
    // The ids removed one by one, the first item with the id each time.
    const std::vector<std::vector<int>> cases = {{}, {2}, {1, 1}, {3, 9, 1, 3, 2}, {1, 2, 3, 1, 2, 3, 1}};
    for (const auto& ids : cases) {
        CMXCursorList single;
        CMXCursorList bulk;
        fill(single);
        fill(bulk);
        std::unordered_map<int, int> counts;
        for (const int nId : ids) {
            single.RemoveById(nId);
            ++counts[nId];
        }
        MXRemoveByIdCounts(bulk, counts);
        EXPECT_EQ(Items(bulk), Items(single)) << ids.size();
        // What is left in the counts was not found.
        for (const auto& [nId, nLeft] : counts)
            EXPECT_EQ(nLeft, nId == 9 || (nId == 1 && ids.size() == 7) ? 1 : 0) << nId;
    }

    CMXCursorList list;
    fill(list);
    list.AddTail(&p[1]);
    MXRemoveEach(list, {&p[0], &p[1], &p[4]}); // every occurrence
    EXPECT_EQ(Items(list), (std::vector<CMXEntity*>{nullptr, &p[2], &p[3], &p[5]}));
}
