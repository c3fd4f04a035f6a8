#pragma once
// What the operator sets on a layer group or a layer (name, description, colours, line
// type and width, and a layer's by-layer and fill flags), as one value: what the layer
// dialogs change, what an undo step gives back, what a format may not hold.
#include <cstdint>
#include <string>

class CMXSystemLayer;
class CMXUserLayer;

struct MXLayerSettings
{
    std::string name;
    std::string description;
    std::uint32_t lineColor = 0;
    std::uint32_t fillColor = 0;
    int lineType = 0;
    int lineWidth = 1;
    // A layer's flag byte (by-layer, fill polygon); 0 for a group.
    std::uint8_t flags = 0;

    bool operator==(const MXLayerSettings&) const = default;
};

MXLayerSettings MXSettingsOf(const CMXUserLayer& group);
MXLayerSettings MXSettingsOf(const CMXSystemLayer& layer);
void MXApplySettings(CMXUserLayer& group, const MXLayerSettings& settings);
void MXApplySettings(CMXSystemLayer& layer, const MXLayerSettings& settings);
