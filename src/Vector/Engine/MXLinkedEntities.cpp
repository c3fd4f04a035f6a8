/*
 * Tells which held entity and layer pointers still belong to a map, by comparing addresses with
 * those linked in its layers. For entities, the first question gathers all addresses into a sorted
 * array that later questions search; layers are looked up by walking the groups on each call. The
 * filters build on these tests and keep the order of what remains.
 */
#include "Vector/Engine/MXLinkedEntities.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <unordered_set>

CMXLinkedEntities::CMXLinkedEntities(const CMXVectorEngine& dataSet) : m_dataSets{&dataSet} {}

CMXLinkedEntities::CMXLinkedEntities(const CMXMapFileSet& files, const CMXVectorEngine* pLeaving)
{
    // Null data sets are dropped here, so ForEachLayer can use its pointers unchecked. Entities
    // linked only in the leaving data set count as gone.
    for (const CMXVectorEngine* dataSet : files.m_dataSets)
        if (dataSet && dataSet != pLeaving)
            m_dataSets.push_back(dataSet);
}

bool CMXLinkedEntities::Has(const CMXEntity* pEntity) const
{
    // Gathered only when asked, into one sorted array: a million entities would take
    // most of a second to go into a hashed set one by one.
    if (!m_bWalked) {
        m_bWalked = true;
        // Counting first lets the array be reserved once instead of growing as layers are added; a
        // negative count is taken as 0, since as a size it would be huge.
        std::size_t nCount = 0;
        ForEachLayer([&nCount](const CMXSystemLayer& layer) {
            nCount += static_cast<std::size_t>(std::max(layer.m_mxEntityList.GetCount(), 0));
        });
        m_linked.reserve(nCount);
        ForEachLayer([this](const CMXSystemLayer& layer) {
            m_linked.insert(m_linked.end(), layer.m_mxEntityList.begin(), layer.m_mxEntityList.end());
        });
        std::sort(m_linked.begin(), m_linked.end());
    }
    return std::binary_search(m_linked.begin(), m_linked.end(), pEntity);
}

template <typename Visit> void CMXLinkedEntities::ForEachLayer(Visit visit) const
{
    for (const CMXVectorEngine* dataSet : m_dataSets)
        for (const CMXUserLayer* group : dataSet->m_mxUserLayerList)
            if (group)
                for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    if (layer)
                        visit(*layer);
}

// An empty list gives true without walking the layers.
bool CMXLinkedEntities::HasAll(const CMXCursorList& list) const
{
    for (const CMXEntity* entity : list)
        if (!Has(entity))
            return false;
    return true;
}

bool CMXLinkedEntities::KeepLinked(CMXCursorList& list) const
{
    if (HasAll(list))
        return false;
    // The copy is needed because the list is emptied before the linked entities are added back.
    const std::vector<CMXEntity*> entities(list.begin(), list.end());
    list.RemoveAll();
    for (CMXEntity* entity : entities)
        if (Has(entity))
            list.AddTail(entity);
    return true;
}

void MXKeepLinkedEntities(const CMXVectorEngine& dataSet, CMXCursorList& list)
{
    CMXLinkedEntities(dataSet).KeepLinked(list);
}

bool MXIsLayerOf(const CMXVectorEngine& dataSet, const CMXSystemLayer* pLayer)
{
    // Refused first, since a null entry in a group's list would otherwise match.
    if (!pLayer)
        return false;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer == pLayer)
                    return true;
    return false;
}

void MXKeepLinkedLayers(const CMXVectorEngine& dataSet, std::vector<CMXSystemLayer*>& layers)
{
    std::unordered_set<const CMXSystemLayer*> linked;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                linked.insert(layer);
    std::unordered_set<const CMXSystemLayer*> seen;
    // The insert fails for a layer already seen, so of A, B, A, C with C not linked, A, B remain.
    std::erase_if(layers,
                  [&](const CMXSystemLayer* layer) { return !linked.count(layer) || !seen.insert(layer).second; });
}
