#pragma once
// Rebuilding the extents of a data set's layers from their entities.
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

// Gives every entity of the layer to visit (which may change it), then makes the layer's
// extent the union of its entities'. Returns the number of entities visited.
template <typename Visit> int MXLayerExtentFromEntities(CMXSystemLayer& layer, Visit visit)
{
    // United in a local: layers made by threads side by side do not write beside one another
    // entity by entity.
    CMXMBR mbr;
    int nCount = 0;
    for (CMXEntity* entity : layer.m_mxEntityList) {
        if (!entity)
            continue;
        ++nCount;
        visit(*entity);
        mbr.Union(entity->m_mxMBR);
    }
    layer.m_mxMBR = mbr;
    return nCount;
}

// Makes each user layer's extent the union of its system layers' and the data set's the
// union of its user layers'.
inline void MXUniteLayerExtents(CMXVectorEngine& dataSet)
{
    dataSet.m_mxMBR.SetEmpty();
    for (CMXUserLayer* userLayer : dataSet.m_mxUserLayerList) {
        if (!userLayer)
            continue;
        userLayer->m_mxMBR.SetEmpty();
        for (CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
            if (layer)
                userLayer->m_mxMBR.Union(layer->m_mxMBR);
        dataSet.m_mxMBR.Union(userLayer->m_mxMBR);
    }
}

// Gives every entity of the data set to visit (which may change it), then makes each
// system layer's extent the union of its entities', each user layer's the union of
// its system layers' and the data set's the union of its user layers'. Returns the
// number of entities visited.
template <typename Visit> int MXRecalcExtentsFromEntities(CMXVectorEngine& dataSet, Visit visit)
{
    int nCount = 0;
    for (CMXUserLayer* userLayer : dataSet.m_mxUserLayerList)
        if (userLayer)
            for (CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                if (layer)
                    nCount += MXLayerExtentFromEntities(*layer, visit);
    MXUniteLayerExtents(dataSet);
    return nCount;
}
