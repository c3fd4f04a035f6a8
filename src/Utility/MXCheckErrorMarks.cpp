/*
 * Marks found places with circles in the data set. The layer function looks up the user layer
 * first and the system layer inside it, making each only when the lookup fails. Its result is then
 * handed to the circle function together with a style, whose colour, line type and width may come
 * from the data set's current values.
 */
#include "Utility/MXCheckErrorMarks.h"

#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <memory>

MXErrorCircleStyle MXCurrentDrawingCircleStyle(const CMXVectorEngine& dataSet)
{
    MXErrorCircleStyle style;
    style.crLineColor = dataSet.m_crLineColor;
    style.nLineType = dataSet.m_nLineType;
    style.nLineWidth = dataSet.m_nLineWidth;
    style.bByLayer = false;
    return style;
}

// A null return can still come with *pbMade true: when the group was made but the system layer is
// refused, the new group stays in the data set.
CMXSystemLayer* MXFindOrMakeErrorLayer(CMXVectorEngine& dataSet, const std::string& groupName,
                                       const std::string& groupDescription, const std::string& layerName,
                                       const std::string& layerDescription, bool* pbMade)
{
    if (pbMade)
        *pbMade = false;
    CMXUserLayer* group = dataSet.FindUserLayerByName(groupName.c_str());
    if (!group) {
        auto made = std::make_unique<CMXUserLayer>();
        made->SetName(groupName.c_str());
        if (!groupDescription.empty())
            made->SetDescription(groupDescription.c_str());
        // The unique_ptr keeps ownership until the data set has accepted the group, so a refused
        // one is destroyed on return; release() comes only after success.
        if (dataSet.AddUserLayer(made.get()) != MX_RESULT_SUCCESS)
            return nullptr;
        group = made.release();
        if (pbMade)
            *pbMade = true;
    }
    // The description is not applied to a layer that was found, only to one made below.
    if (CMXSystemLayer* layer = group->FindSystemLayerByName(layerName.c_str()))
        return layer;
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName(layerName.c_str());
    if (!layerDescription.empty())
        layer->SetDescription(layerDescription.c_str());
    layer->m_nUserLayerId = group->m_nLayerId;
    if (dataSet.AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    if (pbMade)
        *pbMade = true;
    return layer.release();
}

std::vector<int> MXAddErrorCircles(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const CMXVertexList& centres,
                                   const MXErrorCircleStyle& style)
{
    std::vector<int> ids;
    ids.reserve(static_cast<std::size_t>(centres.GetCount()));
    for (int i = 0; i < centres.GetCount(); ++i) {
        auto circle = std::make_unique<CMXCircle>();
        circle->m_vtCentre = CMXVertex(centres.m_arrVertex[i].x, centres.m_arrVertex[i].y, 0.0);
        circle->m_dRadius = style.dRadius;
        circle->m_nLayerId = layer.m_nLayerId;
        circle->m_crLineColor = style.crLineColor;
        circle->m_nLineType = style.nLineType;
        circle->m_nLineWidth = style.nLineWidth;
        circle->SetByLayer(style.bByLayer);
        // The bounding box comes from the geometry, so this must follow the centre and radius and
        // precede the adding.
        circle->UpdateMBR();
        if (dataSet.AddEntity(circle.get()) != MX_RESULT_SUCCESS) {
            // The zero keeps ids[i] matched to centre i: with three centres and the second
            // refused, the result has three entries and the middle one is 0.
            ids.push_back(0);
            continue;
        }
        ids.push_back(circle.release()->m_nId);
    }
    return ids;
}
