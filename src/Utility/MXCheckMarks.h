#pragma once
// The circles with which the check tools mark what they found: on an error layer (a
// system layer) under a user layer of its own, both made when missing and reused as
// they are afterwards.
#include <cstdint>
#include <string>
#include <vector>

class CMXCursorList;
class CMXSystemLayer;
class CMXVectorEngine;
class CMXVertex;

// How the circles look.
struct MXCheckMarkStyle
{
    std::uint32_t crLineColor = 255;
    int nLineType = 0;
    int nLineWidth = 1;
    bool bByLayer = false;
    double dRadius = 2.0;
};

// The data set's current drawing colour, line type and width, not by layer.
MXCheckMarkStyle MXCurrentDrawingMarkStyle(const CMXVectorEngine& dataSet);

// The layer of the name under the group of the name (both compared without case, and
// both given the name as description when made); null when the data set refuses one.
// bMade is set when the group or the layer was made.
CMXSystemLayer* MXCheckErrorLayer(CMXVectorEngine& dataSet, const std::string& groupName, const std::string& layerName,
                                  bool& bMade);

// A circle (centre z 0) on the layer around each centre; the circles the data set took
// are appended to added.
void MXAddCheckCircles(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const std::vector<CMXVertex>& centres,
                       const MXCheckMarkStyle& style, CMXCursorList& added);
