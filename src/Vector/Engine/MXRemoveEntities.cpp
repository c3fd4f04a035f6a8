/*
 * Filters entity lists by gathering the items that stay, emptying the list and linking them again,
 * where the test is a pointer set or a count per id. For a data set, each entity is first unlinked
 * directly from its layer; where that fails, its id is counted for that layer, and the counted
 * layers are walked after the loop.
 */
#include "Vector/Engine/MXRemoveEntities.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <utility>

namespace {

// Links again, in order, the items for which goes is false; leaves the list alone when
// none goes.
template <typename Goes> void KeepOnly(CMXCursorList& list, Goes goes)
{
    std::vector<CMXEntity*> kept;
    kept.reserve(static_cast<std::size_t>(list.GetCount()));
    bool bRemoved = false;
    for (CMXEntity* item : list) {
        // Asked once per item, front to back: the counting test changes its counts as it answers.
        if (goes(item))
            bRemoved = true;
        else
            kept.push_back(item);
    }
    if (!bRemoved)
        return;
    list.RemoveAll();
    for (CMXEntity* item : kept)
        list.AddTail(item);
}

} // namespace

void MXRemoveByIdCounts(CMXCursorList& list, std::unordered_map<int, int>& counts)
{
    if (counts.empty())
        return;
    KeepOnly(list, [&counts](const CMXEntity* item) {
        if (!item)
            return false;
        const auto found = counts.find(item->m_nId);
        // A used-up id stays in the map at 0: with a count of 2 for id 7, the first two items
        // numbered 7 go and a third stays.
        if (found == counts.end() || found->second <= 0)
            return false;
        --found->second;
        return true;
    });
}

void MXRemoveEach(CMXCursorList& list, const std::unordered_set<CMXEntity*>& entities)
{
    if (!entities.empty())
        KeepOnly(list, [&entities](CMXEntity* item) { return entities.count(item) != 0; });
}

void MXRemoveEntities(CMXVectorEngine& dataSet, const std::vector<CMXEntity*>& entities)
{
    MXNotifyObjectsLeaving();
    // The ids leaving each layer, the layers in the order first met.
    std::vector<std::pair<CMXSystemLayer*, std::unordered_map<int, int>>> byLayer;
    std::unordered_map<CMXSystemLayer*, std::size_t> slots;
    CMXSystemLayer* lastFound = nullptr;
    short nLastLayerId = 0;
    bool bHaveLast = false;
    bool bAny = false;
    for (CMXEntity* entity : entities) {
        if (!entity)
            continue;
        // The flag is needed because 0 could itself be a layer number; a lookup that found nothing
        // is remembered too.
        if (!bHaveLast || entity->m_nLayerId != nLastLayerId) {
            lastFound = dataSet.FindSystemLayerById(entity->m_nLayerId);
            nLastLayerId = entity->m_nLayerId;
            bHaveLast = true;
        }
        CMXSystemLayer* layer = lastFound ? lastFound : entity->m_pSystemLayer;
        if (!layer)
            continue;
        bAny = true;
        if (layer->m_mxEntityList.UnlinkAtPlace(entity)) {
            // As after a walk that removed something.
            layer->m_mxEntityList.ParkCursor();
            continue;
        }
        // Holds an index, not a pointer, because byLayer may move its elements as it grows.
        const auto [slot, bNew] = slots.emplace(layer, byLayer.size());
        if (bNew)
            byLayer.emplace_back(layer, std::unordered_map<int, int>());
        ++byLayer[slot->second].second[entity->m_nId];
    }
    for (auto& [layer, counts] : byLayer)
        MXRemoveByIdCounts(layer->m_mxEntityList, counts);
    if (bAny)
        dataSet.SetModified();
}
