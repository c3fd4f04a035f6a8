#pragma once
// The settings of a data set's groups and layers as the reader of a map file that cannot
// keep them gave them (a ZRM or shapefile map derives them as it reads), by layer number:
// a setting changed since is lost by a save in that form. Kept beside the data set for as
// long as it lives; a data set read from a seed file, which keeps them, has none.
#include "Vector/Data/MXLayerSettings.h"

#include <map>

class CMXVectorEngine;

struct MXLayerSettingsAsRead
{
    std::map<short, MXLayerSettings> groups;
    std::map<short, MXLayerSettings> layers;
};

// Notes the data set's settings as they are now.
void MXNoteLayerSettingsAsRead(const CMXVectorEngine& dataSet);
// What was noted for the data set; null when nothing was.
const MXLayerSettingsAsRead* MXFindLayerSettingsAsRead(const CMXVectorEngine& dataSet);
// The data set is gone: what was noted for it goes with it.
void MXForgetLayerSettingsAsRead(const CMXVectorEngine& dataSet);
