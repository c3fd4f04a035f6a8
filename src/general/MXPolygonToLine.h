#pragma once
// Polygon to line (면선형화): within each system layer of a layer group, every polygon
// that shares at least one outline segment with another polygon of the same layer is
// replaced by lines along its outer ring minus the shared segments. Polygons that share
// nothing stay. One run is one layer group and one undo step.
//
// The worker is bound to a data set and its undo manager; the dialog makes one per
// Execute and shows the progress window it steps.
#include "Vector/Data/MXCursorList.h"

class CMXPolygon;
class CMXUndoManager;
class CMXUserLayer;
class CMXVectorEngine;
class CMXVertexList;
class IMXOperationProgress;

class CMXPolygonToLine
{
public:
    virtual ~CMXPolygonToLine() = default;

    // Stores both; 1.
    int SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager);
    // The number of polygon pairs with shared segments (a pair counts once from each
    // side), or kCancelled when the operator stopped the run: the layer group is then
    // left exactly as it was and the lines made so far are freed.
    int Run(CMXUserLayer* pLayerGroup);
    // Removes from the segment list (pairs of start and end, as MXOuterRingSegments gives
    // them) every segment of P's outer ring that E's outer ring shares, in either
    // direction, vertices compared in x and y within 1e-6. True when any was shared.
    static bool RemoveCommonSegments(const CMXPolygon& p, const CMXPolygon& e, CMXVertexList* pSegments);

    static constexpr int kCancelled = -1;
    // The operation code of the undo record.
    static constexpr short kOperation = 51;

    CMXUndoManager* m_pUndoManager = nullptr;
    // The lines of the run being made (owned by the run until they are added).
    CMXCursorList* m_pNewLines = nullptr;
    CMXVectorEngine* m_pDataSet = nullptr;
    // The progress window; null shows nothing and never cancels.
    IMXOperationProgress* m_pProgress = nullptr;
};
