#pragma once
// Framework maps held as ZRM text pairs written as shapefiles, without a data set:
// the pair is read into the ZRM records and the first layer's shape type and table
// decide the one shapefile set written beside the map ("<base>_<first layer>").
#include <string>

// Converts the map at the source path (a ".zrm" path). False only when the attribute
// file could not be read ("파일 오픈에 실패했습니다."); a missing pair, a missing
// attribute file (told to the operator) and the written set all give true.
bool MXExportFrameworkShapefiles(const std::string& source);
