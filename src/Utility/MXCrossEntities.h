#pragma once
// Crossing entities from reference lines (typically a road network): a crossing is a
// place where three or more line ends of the reference layers meet (ends that agree after
// rounding to the program's decimal places). The crossings become point entities of a
// target layer, or the source layers' polygons that hold a crossing are copied onto it;
// the polygons of the source layers that hold a whole reference line are counted.
#include "Vector/Data/MXVertex.h"

#include <vector>

class CMXSystemLayer;
class CMXUndoManager;
class CMXVectorEngine;
class IMXOperationProgress;

// One crossing: its place and the far ends of the lines that end there.
struct MXCrossing
{
    CMXVertex point;
    std::vector<CMXVertex> farEnds;
};

enum MXCrossEntityType : int
{
    MX_CROSS_POINTS = 0,
    MX_CROSS_FACES = 1,
};

// The crossings of the reference layers' lines, in the order their first line end came.
// A closed line's two ends are both counted at its one end point.
std::vector<MXCrossing> MXFindCrossings(const std::vector<CMXSystemLayer*>& references, int nDecimalPlaces);

// Adds the points (or the polygon copies) to the target layer as one undo step (operation
// 108). Returns the number of entities added; with none, says "생성된 Entity가 없습니다.".
int MXMakeCrossEntities(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, int nType,
                        const std::vector<CMXSystemLayer*>& sources, const std::vector<CMXSystemLayer*>& references,
                        CMXSystemLayer& target, int nDecimalPlaces, IMXOperationProgress& progress);

// The number of polygons of the source layers for which some reference line meets the
// polygon's rectangle and has every vertex strictly inside its outer ring.
int MXCountIntersectedPolygons(const std::vector<CMXSystemLayer*>& sources,
                               const std::vector<CMXSystemLayer*>& references);
