#pragma once
// Warping tables: text files of control-point pairs, four numbers to a pair (source x,
// source y, target x, target y), separated by any mix of commas, blanks, tabs, carriage
// returns and line feeds. A pair with a number that breaks the coordinate rule (not
// wholly a number, not finite, or beyond the limit) is refused; an incomplete last
// group is ignored; of pairs with the same source point the first counts. The pairs are
// triangulated over their source points and map the vector data piecewise (every pair
// is met exactly).
#include "GeoProcess/MXDelaunay.h"

#include <array>
#include <string>
#include <vector>

class CMXUndoManager;
class CMXVectorEngine;

// One group of four numbers as the table gives it: source x, source y, target x, target y.
using MXWarpingPair = std::array<double, 4>;

// The pairs of the text into the vertex set; returns the number of complete groups. A
// refused pair is named in pRefused by its line and what was wrong.
int MXParseWarpingTable(const std::string& text, CMXDelaunayVertexSet& vertices,
                        std::vector<std::string>* pRefused = nullptr);
// Whether the pairs give at least one triangle: three distinct source points that are
// not all on one straight line.
bool MXHasWarpingTriangle(const CMXDelaunayVertexSet& vertices);

enum class MXTableWarpResult
{
    Done,
    CannotOpen,
    NoTriangle,
    // A pair is not finite, or the targets of a triangle lie on one line (a triangle
    // that would fold onto a line has no mapping).
    BadPairs,
};

// Reads the table at the path, triangulates it into the mapping and warps the data set
// forward (one step of the history when an undo manager is given). The data set is
// left as it was unless the result is Done; message then holds the operator's text.
// Done with a message: the pairs it names were refused and the others used.
MXTableWarpResult MXWarpDataSetByTable(const std::string& path, CMXVectorEngine& dataSet, CMXDelaunay& mapping,
                                       CMXUndoManager* pUndoManager, std::string& message);
