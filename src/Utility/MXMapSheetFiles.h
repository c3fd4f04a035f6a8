#pragma once
// Plain text files that the map view reads and writes beside the map: polygon outlines with
// their label texts, surveyed heights from a CSV file, and map-sheet frames exchanged with a
// web service; and the labels of cultural-heritage symbols. Files are CP949 with CR LF line
// ends. A file that cannot be read or does not fit leaves the data set as it was and says why.
#include <functional>
#include <string>
#include <vector>

class CMXVectorEngine;
enum class MXCoordinateFault;

// "d-m-s" in whole numbers to decimal degrees.
double MXParseDmsText(const std::string& text);
// "d", "d-m" or "d-m-s", each part wholly a number, to decimal degrees under the
// coordinate rule; the fault of the first part that breaks it.
MXCoordinateFault MXParseDmsCoordinate(const std::string& text, double& value);

// Cuts the text at every comma: every piece before a comma is kept (an empty one too), the
// piece after the last comma only when it is not empty. The text is trimmed first, the
// pieces are not.
std::vector<std::string> MXSplitLayerNames(const std::string& text);

// Writes, for each named polygon layer that holds entities, its polygons' outer rings with
// the first text of the named text layers inside each ("NULL" when none), coordinates with
// the number of decimals. Names that match no layer are skipped. False when the file cannot
// be created.
bool MXExportPolygonLabels(const CMXVectorEngine& dataSet, const std::vector<std::string>& polygonLayers,
                           const std::vector<std::string>& textLayers, const std::string& path, int nDecimals);

// Gives each symbol of the heritage layers a text with the layer's name on the layer named
// after it with "_T3" (made when missing). The number of texts; -1 with the reason when the
// data set has no text style "0".
int MXMakeHeritageLabels(CMXVectorEngine& dataSet, std::string& error);

// Reads the height CSV file: per record a symbol and two texts on the layers named after the
// file's title. The number of records added; -1 with the reason when a layer, the symbol or
// the style is missing or the file does not read (nothing is added then). A record whose
// x, y or z breaks the coordinate rule is left out and named in pRefused by its line.
int MXImportHeightCsv(CMXVectorEngine& dataSet, const std::string& path, std::string& error,
                      std::vector<std::string>* pRefused = nullptr);

// Reads the map-sheet frame file: one rectangle polygon per line on the active layer. The
// number of frames; -1 with the reason (file and line) when the file does not read or a line
// is not a frame (nothing is added then). A line whose corner breaks the coordinate rule
// is left out and named in pRefused by its line.
int MXImportSheetFrames(CMXVectorEngine& dataSet, const std::string& path, std::string& error,
                        std::vector<std::string>* pRefused = nullptr);

// Writes the corners of the polygons of layer "H001" whose code the lookup finds. The number
// of frames written; -1 with the reason when the file cannot be created.
using MXSheetCodeLookup = std::function<bool(int nEntityId, std::string& code)>;
int MXExportSheetFrames(const CMXVectorEngine& dataSet, const MXSheetCodeLookup& lookup, const std::string& path,
                        std::string& error);
