#pragma once
// The map file set's export to an image ("tif"): the raster image engine draws the map
// of the set and writes it. The engine sits above the data set, so it installs the
// export here; without it the export is refused with a message.
#include <functional>
#include <string>

class CMXMapFileSet;

// Result MX_RESULT_SUCCESS or MX_RESULT_FAILURE.
using MXMapImageExporter = std::function<int(CMXMapFileSet& fileSet, const std::string& path)>;

void MXSetMapImageExporter(MXMapImageExporter exporter);
bool MXHasMapImageExporter();
// Runs the exporter; without one, says so ("TIF 형식을 처리하는 기능이 아직 없습니다: <path>")
// and gives MX_RESULT_FAILURE.
int MXRunMapImageExporter(CMXMapFileSet& fileSet, const std::string& path);
