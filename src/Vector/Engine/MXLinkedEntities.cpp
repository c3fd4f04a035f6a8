#include "Vector/Engine/MXLinkedEntities.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

CMXLinkedEntities::CMXLinkedEntities(const CMXVectorEngine& dataSet)
{
    Add(dataSet);
}

CMXLinkedEntities::CMXLinkedEntities(const CMXMapFileSet& files, const CMXVectorEngine* pLeaving)
{
    for (const CMXVectorEngine* dataSet : files.m_dataSets)
        if (dataSet && dataSet != pLeaving)
            Add(*dataSet);
}

void CMXLinkedEntities::Add(const CMXVectorEngine& dataSet)
{
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    for (const CMXEntity* entity : layer->m_mxEntityList)
                        m_linked.insert(entity);
}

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
    std::erase_if(layers,
                  [&](const CMXSystemLayer* layer) { return !linked.count(layer) || !seen.insert(layer).second; });
}
