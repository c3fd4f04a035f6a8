/*
 * Gathers the addresses of the entities linked in the data set's layers into a hash set, then
 * rebuilds the list from a copy of itself.
 */
#include "Utility/MXLinkedEntities.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <unordered_set>
#include <vector>

void MXKeepLinkedEntities(const CMXVectorEngine& dataSet, CMXCursorList& list)
{
    std::unordered_set<const CMXEntity*> linked;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                linked.insert(entity);
    // The copy has to come before RemoveAll, which empties the very list being filtered.
    const std::vector<CMXEntity*> entities(list.begin(), list.end());
    list.RemoveAll();
    for (CMXEntity* entity : entities)
        if (linked.count(entity))
            list.AddTail(entity);
}
