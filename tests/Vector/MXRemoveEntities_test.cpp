// Removing many entities in one walk does what the single removals would do one after
// another, and so does putting edited copies as one batch.
#include "Platform/FrameServices.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXEditedCopy.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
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

// Edited copies put as one batch leave the layers, and refuse the same entities, as
// puts one by one: an entity given twice, an entity not linked in the data set, and two
// entities sharing an id (the second becomes the first once the first is put).
TEST(RemoveEntities, EditedCopiesInABatchMatchPutsOneByOne)
{
    struct Run
    {
        CMXVectorEngine dataSet;
        std::vector<CMXEntity*> points;
        CMXPoint stranger;
        Run()
        {
            auto* group = new CMXUserLayer;
            group->SetName("g");
            dataSet.AddUserLayer(group);
            auto* layer = new CMXSystemLayer;
            layer->m_nUserLayerId = group->m_nLayerId;
            layer->SetName("l");
            dataSet.AddSystemLayer(layer);
            for (int i = 0; i < 6; ++i) {
                auto* point = new CMXPoint;
                point->m_nLayerId = layer->m_nLayerId;
                point->m_vtPoint = CMXVertex(i, i, 0);
                dataSet.AddEntity(point);
                points.push_back(point);
            }
            // The last two share an id.
            points[5]->m_nId = points[4]->m_nId;
            stranger.m_nLayerId = layer->m_nLayerId;
            stranger.m_nId = points[2]->m_nId;
        }
        // The entities unlinked by the puts belong to nobody else here.
        ~Run()
        {
            const auto& list = dataSet.m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0)->m_mxEntityList;
            for (CMXEntity* point : points)
                if (std::find(list.begin(), list.end(), point) == list.end())
                    delete point;
        }
        // The selection, in the order the tool walks it.
        std::vector<CMXEntity*> Selection()
        {
            return {points[1], points[0], points[1], &stranger, points[4], points[5], points[3]};
        }
        std::vector<std::pair<int, double>> Layer()
        {
            std::vector<std::pair<int, double>> items;
            for (CMXEntity* entity : dataSet.m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0)->m_mxEntityList)
                items.emplace_back(entity->m_nId, static_cast<CMXPoint*>(entity)->m_vtPoint.z);
            return items;
        }
    };
    const auto copyOf = [](CMXEntity& entity, int nPut) {
        auto copy = std::make_unique<CMXPoint>(static_cast<CMXPoint&>(entity));
        copy->m_vtPoint.z = nPut + 1;
        return copy;
    };
    CMXFrameServicesRecorder frame;
    Run single;
    std::vector<bool> singlePut;
    int nPut = 0;
    for (CMXEntity* entity : single.Selection())
        singlePut.push_back(MXPutEditedCopy(single.dataSet, *entity, copyOf(*entity, nPut++)) != nullptr);
    const std::size_t nSingleLines = frame.m_arrCommand.size();

    Run batch;
    std::vector<bool> batchPut;
    nPut = 0;
    {
        CMXEditedCopies copies(batch.dataSet);
        for (CMXEntity* entity : batch.Selection())
            batchPut.push_back(copies.Put(*entity, copyOf(*entity, nPut++)) != nullptr);
    }
    EXPECT_EQ(batchPut, singlePut);
    EXPECT_EQ(batchPut, (std::vector<bool>{true, true, false, false, true, true, true}));
    EXPECT_EQ(batch.Layer(), single.Layer());
    EXPECT_EQ(frame.m_arrCommand.size(), 2 * nSingleLines);
}
