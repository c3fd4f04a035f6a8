/*
 * Marks found places with circles whose look is a style record. The caller gets the error layer
 * first, then passes it on with the centres and a style. Circles the data set accepts are also
 * gathered in the caller's list, so several calls can share one list.
 */
#include "Utility/MXCheckMarks.h"

#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <memory>

MXCheckMarkStyle MXCurrentDrawingMarkStyle(const CMXVectorEngine& dataSet)
{
    MXCheckMarkStyle style;
    style.crLineColor = dataSet.m_crLineColor;
    style.nLineType = dataSet.m_nLineType;
    style.nLineWidth = dataSet.m_nLineWidth;
    return style;
}

// bMade is only ever set to true here, never cleared. The caller must start it at false, and may
// then pass the same flag through several calls to learn whether any of them made something. It
// can be true even when null is returned, if the group was made and the layer then refused.
CMXSystemLayer* MXCheckErrorLayer(CMXVectorEngine& dataSet, const std::string& groupName, const std::string& layerName,
                                  bool& bMade)
{
    CMXUserLayer* group = dataSet.FindUserLayerByName(groupName.c_str());
    if (!group) {
        auto made = std::make_unique<CMXUserLayer>();
        made->SetName(groupName.c_str());
        made->SetDescription(groupName.c_str());
        if (dataSet.AddUserLayer(made.get()) != MX_RESULT_SUCCESS)
            return nullptr;
        group = made.release();
        bMade = true;
    }
    if (CMXSystemLayer* layer = group->FindSystemLayerByName(layerName.c_str()))
        return layer;
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName(layerName.c_str());
    layer->SetDescription(layerName.c_str());
    // The layer points to its group by id, read only after the group was found or added.
    layer->m_nUserLayerId = group->m_nLayerId;
    if (dataSet.AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    bMade = true;
    return layer.release();
}

void MXAddCheckCircles(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const std::vector<CMXVertex>& centres,
                       const MXCheckMarkStyle& style, CMXCursorList& added)
{
    for (const CMXVertex& centre : centres) {
        auto circle = std::make_unique<CMXCircle>();
        circle->m_vtCentre = CMXVertex(centre.x, centre.y, 0.0);
        circle->m_dRadius = style.dRadius;
        circle->m_nLayerId = layer.m_nLayerId;
        circle->m_crLineColor = style.crLineColor;
        circle->m_nLineType = style.nLineType;
        circle->m_nLineWidth = style.nLineWidth;
        circle->SetByLayer(style.bByLayer);
        circle->UpdateMBR();
        // A refused circle is destroyed with its unique_ptr and leaves no entry, so added can be
        // shorter than centres and its positions need not match theirs.
        if (dataSet.AddEntity(circle.get()) == MX_RESULT_SUCCESS)
            added.AddTail(circle.release());
    }
}
