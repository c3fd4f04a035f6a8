#pragma once
// Refine acre (식생부 정리): every polygon of the land-category layer group (지류계)
// becomes a closed line along its outer ring, and every pair of adjacent polygons of the
// farmland layer group (경지계) gives its common boundary as lines; the polygons of both
// groups go. The whole change is one undo step.
//
// A farmland polygon is compared with the entities of its layer that no earlier polygon
// has taken out, so each common boundary is found once, by the first of its two polygons
// in layer order. The data set itself changes only when the run is through: a Cancel
// leaves it, the undo history and the attribute tables exactly as they were.
#include "Vector/Data/MXCursorList.h"

class CMXPolygon;
class CMXUndoManager;
class CMXUserLayer;
class CMXVectorEngine;
class CMXVertexList;
class IMXOperationProgress;

class CMXRefineAcre
{
public:
    virtual ~CMXRefineAcre() = default;

    void SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager);
    // kCancelled when the operator stopped the run (nothing changed, the lines made so
    // far freed), otherwise the number of farmland pairs found with a common boundary.
    int Run(CMXUserLayer* pLandCategory, CMXUserLayer* pFarmland);
    // Appends to the list, as pairs of start and end in B's direction, every segment of
    // B's outer ring that A's outer ring shares in either direction (x and y within
    // 1e-6), walking A's segments in ring order. True when anything was appended.
    static bool CommonSegments(const CMXPolygon& a, const CMXPolygon& b, CMXVertexList& segments);

    static constexpr int kCancelled = -1;
    static constexpr short kOperation = 51;

    // The lines of the run being made (owned by the run until they are added).
    CMXCursorList* m_pNewLines = nullptr;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    // The progress window; null shows nothing and never cancels.
    IMXOperationProgress* m_pProgress = nullptr;
};
