#pragma once
// Shapefiles in the map file set's extension dispatch, and the folder listing the
// shapefile imports share.
#include <string>
#include <vector>

// Installs the .shp reader (import into a data set), writer (save of a shapefile data
// set) and export (first layer to a new shapefile).
void MXInstallShapefileHandlers();

// The "*.shp" files of the folder (extension in any case), sorted by path.
std::vector<std::string> MXShapefilesInFolder(const std::string& folder);
