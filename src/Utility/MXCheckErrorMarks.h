#pragma once
// The error marks of the check tools: a circle around every place a check found, on an
// error layer (a system layer) under a user layer of its own, both made when missing.
// An earlier run's layers are reused as they are, so a second run adds its circles
// beside the old ones.
#include <cstdint>
#include <string>
#include <vector>

class CMXSystemLayer;
class CMXVectorEngine;
class CMXVertexList;

// How the circles of a check look. The circles of the line checks take the data set's
// current drawing attributes; the validity check's are red, solid and drawn by layer.
struct MXErrorCircleStyle
{
    std::uint32_t crLineColor = 255;
    int nLineType = 0;
    int nLineWidth = 1;
    bool bByLayer = false;
    double dRadius = 4.0;
};

// The data set's current drawing attributes, not by layer, radius 4.
MXErrorCircleStyle MXCurrentDrawingCircleStyle(const CMXVectorEngine& dataSet);

// The error layer named layerName under the user layer groupName (names compare
// without case); a missing one is made, with the description given (may be empty).
// Null when the data set refuses to take a layer. *pbMade (when given) tells whether
// a layer or group was made, so the caller can have the layer lists refilled.
CMXSystemLayer* MXFindOrMakeErrorLayer(CMXVectorEngine& dataSet, const std::string& groupName,
                                       const std::string& groupDescription, const std::string& layerName,
                                       const std::string& layerDescription, bool* pbMade = nullptr);

// Adds a circle around each centre (z 0) on the layer; returns the ids of the circles
// the data set took, in the order of the centres (0 for one it refused).
std::vector<int> MXAddErrorCircles(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const CMXVertexList& centres,
                                   const MXErrorCircleStyle& style);
