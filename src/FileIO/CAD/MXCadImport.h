#pragma once
// Brings a DXF or DWG drawing into a data set: the drawing is read whole into a
// temporary data set (CMXImportExportCAD) and then merged: symbols by name, text
// styles by font and size, layers by name or through a DXF layer-name table, every
// entity copied with its layer, symbol and text-style numbers translated.
//
// Nothing reaches the data set before the whole drawing has been read: a drawing
// that cannot be opened or read, or that holds nothing the program imports, gives its
// message and MX_RESULT_FAILURE with the data set as it was. What an import leaves out
// (entity kinds it does not import, records with damaged values) is reported once, in
// one message. An empty or unreadable table path means no table.
#include <cstddef>
#include <string>

class CMXVectorEngine;

// The shapes all blocks of a drawing together may gather from the blocks placed in them
// (blocks placed twice in each other twenty deep would make two million); the blocks
// beyond are cut, and the operator is told.
constexpr std::size_t MX_CAD_MAX_EXPANDED_SHAPES = 500000;

int MXImportDxf(CMXVectorEngine& dataSet, const std::string& path, const std::string& layerTablePath,
                std::size_t nMaxExpandedShapes = MX_CAD_MAX_EXPANDED_SHAPES);
// The same for a DWG drawing, without progress steps.
int MXImportDwg(CMXVectorEngine& dataSet, const std::string& path, const std::string& layerTablePath);
