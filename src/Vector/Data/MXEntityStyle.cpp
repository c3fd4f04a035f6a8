// The style an entity draws with, resolved through its system layer and user layer.
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"

// Finds the drawing style in up to three steps: the entity's own value, its system layer's, then
// the user layer's. The colours leave the layer steps to the system layer, while line type and
// width follow them here.
std::uint32_t CMXEntity::GetEffectiveLineColor() const
{
    if (!IsByLayer())
        return m_crLineColor;
    return m_pSystemLayer ? m_pSystemLayer->GetEffectiveLineColor() : MX_COLOR_WHITE;
}

std::uint32_t CMXEntity::GetEffectiveFillColor() const
{
    return m_pSystemLayer ? m_pSystemLayer->GetEffectiveFillColor() : MX_COLOR_WHITE;
}

int CMXEntity::GetEffectiveLineType() const
{
    if (!IsByLayer())
        return m_nLineType;
    if (!m_pSystemLayer)
        return 0;
    const CMXSystemLayer& layer = *m_pSystemLayer;
    // A system layer can itself be by-layer, and then its own line type is ignored in favour of
    // the user layer's.
    if (layer.IsByLayer())
        return layer.m_pUserLayer ? layer.m_pUserLayer->m_nLineType : 0;
    return layer.m_nLineType;
}

int CMXEntity::GetEffectiveLineWidth() const
{
    if (!IsByLayer())
        return m_nLineWidth;
    if (!m_pSystemLayer)
        return 1;
    const CMXSystemLayer& layer = *m_pSystemLayer;
    // Without a user layer the width is 1, even if the system layer's own is 5.
    if (layer.IsByLayer())
        return layer.m_pUserLayer ? layer.m_pUserLayer->m_nLineWidth : 1;
    return layer.m_nLineWidth;
}
