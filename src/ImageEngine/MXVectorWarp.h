#pragma once
// Warping the vector data of a data set: every stored position of every entity goes
// through a point mapping of the plane (its z kept), and the rectangles of the entities,
// of the system and user layers and of the data set follow. Only positions move: text
// angles and heights, symbol scales and rotations, radii and semi-axes stay as they are.
//
// A warp is one step of the document's history: the positions before it are kept in an
// undo record, and undo or redo exchanges them back exactly.
#include "GeoProcess/MXPoint2D.h"

#include <functional>

class CMXUndoManager;
class CMXVectorEngine;

using MXPointMapping = std::function<CMXPoint2D(const CMXPoint2D&)>;

// Maps the data set and marks it modified. With an undo manager, the coordinates before
// the warp are recorded as one step of the operation's code, naming every entity that
// moved, so that the attribute tables and the framework database follow the change.
// Returns the number of positions mapped; an empty data set changes nothing and records
// nothing.
int MXWarpVectorData(CMXVectorEngine& dataSet, const MXPointMapping& mapping, CMXUndoManager* pUndoManager,
                     short nOperation);
