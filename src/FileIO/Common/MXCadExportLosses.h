#pragma once
// What a drawing export (DXF, DGN) cannot write of a data set, one line per kind with its
// count, for the question asked before anything is written.
#include <string>
#include <vector>

class CMXVectorEngine;

// Lines drawn with user line styles, placements of symbols the map does not define and
// records without geometry; with bPolygonsAsOutlines also the polygons, which the export
// writes as a closed line per ring. Empty when nothing is lost.
std::vector<std::string> MXCadExportLosses(const CMXVectorEngine& dataSet, bool bPolygonsAsOutlines);
