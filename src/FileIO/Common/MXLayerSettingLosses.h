#pragma once
// The settings of layer groups and layers that a map file of one level of layers (a ZRM
// or shapefile map) cannot hold: such a file keeps the names only, and its reader derives
// descriptions, colours, line type and width, fill and by-layer from the file again. A
// setting changed since the map was read is lost by a save in that form.
#include "Vector/Engine/MXLayerSettingsAsRead.h"

#include <string>
#include <vector>

class CMXVectorEngine;

// One line per group and per layer whose settings changed since they were noted, naming
// the group or layer and the settings; empty when none changed (or none were noted).
std::vector<std::string> MXLayerSettingLosses(const CMXVectorEngine& dataSet);
