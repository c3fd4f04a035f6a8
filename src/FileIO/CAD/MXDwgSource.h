#pragma once
// Reads a DWG drawing through GDAL's CAD driver into the records of the DXF reader, so
// that one conversion serves both formats. The driver gives each drawing layer as a
// layer of features with simple geometries: points (texts among them), lines,
// polylines, circles and arcs as circular strings, faces as polygons. Blocks, entity
// flags and text sizes are not given by the driver and do not come across.
#include "FileIO/CAD/MXDxfReader.h"

#include <string>
#include <vector>

// False with the reason (file and the driver's message) when GDAL cannot read the file.
bool MXReadDwgThroughGdal(const std::string& path, std::vector<MXDxfLayerEntry>& layers,
                          std::vector<MXDxfEntity>& entities, std::string& error);
