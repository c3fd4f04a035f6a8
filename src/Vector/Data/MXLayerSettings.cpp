/*
 * Copies the settings of a layer group or a layer into one plain value and back, member by member.
 * Two templates do the work both classes share, and the overloads for a single layer add the flag
 * byte, so a setting common to both belongs in both templates.
 */
#include "Vector/Data/MXLayerSettings.h"

#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"

namespace {

template <class Layer> MXLayerSettings SharedSettingsOf(const Layer& item)
{
    MXLayerSettings settings;
    settings.name = item.m_pszName;
    settings.description = item.m_pszDescription;
    settings.lineColor = item.m_crLineColor;
    settings.fillColor = item.m_crFillColor;
    settings.lineType = item.m_nLineType;
    settings.lineWidth = item.m_nLineWidth;
    return settings;
}

template <class Layer> void ApplySharedSettings(Layer& item, const MXLayerSettings& settings)
{
    item.SetName(settings.name.c_str());
    // An empty description is passed on as null, not as an empty string.
    item.SetDescription(settings.description.empty() ? nullptr : settings.description.c_str());
    item.m_crLineColor = settings.lineColor;
    item.m_crFillColor = settings.fillColor;
    item.m_nLineType = settings.lineType;
    item.m_nLineWidth = settings.lineWidth;
}

} // namespace

MXLayerSettings MXSettingsOf(const CMXUserLayer& group)
{
    return SharedSettingsOf(group);
}

MXLayerSettings MXSettingsOf(const CMXSystemLayer& layer)
{
    MXLayerSettings settings = SharedSettingsOf(layer);
    settings.flags = layer.m_byFlags;
    return settings;
}

void MXApplySettings(CMXUserLayer& group, const MXLayerSettings& settings)
{
    // The flags of the value are ignored here, as a group's settings carry 0 for them.
    ApplySharedSettings(group, settings);
}

void MXApplySettings(CMXSystemLayer& layer, const MXLayerSettings& settings)
{
    ApplySharedSettings(layer, settings);
    layer.m_byFlags = settings.flags;
}
