#pragma once
// Rebuilding the extents of a data set's layers from their entities.
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

// Gives every entity of the data set to visit (which may change it), then makes each
// system layer's extent the union of its entities', each user layer's the union of
// its system layers' and the data set's the union of its user layers'. Returns the
// number of entities visited.
template <typename Visit> int MXRecalcExtentsFromEntities(CMXVectorEngine& dataSet, Visit visit)
{
    int nCount = 0;
    dataSet.m_mxMBR.SetEmpty();
    for (CMXUserLayer* userLayer : dataSet.m_mxUserLayerList) {
        if (!userLayer)
            continue;
        userLayer->m_mxMBR.SetEmpty();
        for (CMXSystemLayer* layer : userLayer->m_mxSystemLayerList) {
            if (!layer)
                continue;
            layer->m_mxMBR.SetEmpty();
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (!entity)
                    continue;
                ++nCount;
                visit(*entity);
                layer->m_mxMBR.Union(entity->m_mxMBR);
            }
            userLayer->m_mxMBR.Union(layer->m_mxMBR);
        }
        dataSet.m_mxMBR.Union(userLayer->m_mxMBR);
    }
    return nCount;
}
