#pragma once
// Amalgamation of narrow road areas (단선처리): road polygons narrower than a width, as
// their centre lines show, and road polygons that no centre line comes near, are moved
// unchanged into the system layer "Amalgamation Error" of the user layer "Error", so
// that such roads are shown by their centre lines alone. Nothing new is drawn.
//
// The dialog chooses the layers and the width and runs this; the judging is told at
// each operation. A polygon is judged by its outer ring only; a centre line is a line
// entity of the centre-line layer group outside the small-road layer.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"

#include <vector>

class CMXLine;
class CMXPolygon;
class CMXSystemLayer;
class CMXUndoManager;
class CMXUserLayer;
class CMXVectorEngine;
class IMXOperationProgress;

class CMXAmalgamation
{
public:
    CMXAmalgamation() = default;
    CMXAmalgamation(const CMXAmalgamation&) = delete;
    CMXAmalgamation& operator=(const CMXAmalgamation&) = delete;

    // Judges every polygon of the road-area group's system layers, stepping the progress
    // bar once per entity of each layer, and lists the polygons to move.
    void Run(IMXOperationProgress* pProgress);
    // Moves the listed polygons into "Amalgamation Error" (made, with the user layer
    // "Error", when missing) as one undo step; nothing when none is listed. True when the
    // system layer had to be made, so the layer controls must be rebuilt.
    bool MoveListed(CMXUndoManager* pUndoManager);

    // Stops at the first candidate centre line that decides the polygon's case.
    void MatchCentreLines(CMXUserLayer* pCentreLineLayer, CMXPolygon* pPolygon);
    // Judges the pieces of each candidate line that crosses the outline by the pieces
    // inside it; lists the polygon when no candidate's rectangle meets its own.
    void MatchClippedCentreLines(CMXUserLayer* pCentreLineLayer, CMXPolygon* pPolygon);
    // 1 when the line decided the polygon's case (listing it or not), 0 when it did not.
    int TestCentreLine(CMXUserLayer* pCentreLineLayer, CMXLine* pLine, CMXPolygon* pPolygon);
    // The centre lines whose rectangle meets the box, in layer and entity order.
    std::vector<CMXLine*> CandidateCentreLines(CMXUserLayer* pCentreLineLayer, const CMXMBR& box);

    // The name of the system layer and of the user layer the moved polygons go to.
    static constexpr const char* kErrorLayerGroup = "Error";
    static constexpr const char* kErrorLayer = "Amalgamation Error";
    // An end lies on the outline within this distance of an edge's line; a line no
    // longer than it has no ends on the outline.
    static constexpr double kOnOutline = 0.01;
    // Widths up to this are not taken as narrow.
    static constexpr double kMinimumWidth = 1.0;
    // Half the side of the square searched for centre lines around an inner end.
    static constexpr double kInnerEndReach = 1.0;
    // The undo record of the move: a change of the polygons' layer.
    static constexpr short kOperation = 0;

    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUserLayer* m_pRoadAreaLayer = nullptr;
    CMXUserLayer* m_pCentreLineLayer = nullptr;
    // The road polygons to move, each once.
    CMXCursorList m_lstRemove;
    // Its lines never count as centre lines; null when every line counts.
    CMXSystemLayer* m_pSmallRoadLayer = nullptr;
    double m_dWidth = 3.0;

private:
    void List(CMXPolygon* pPolygon);
    bool IsNarrow(double dWidth) const { return dWidth > kMinimumWidth && dWidth < m_dWidth; }
    bool EndOnOutline(const CMXLine& line, const CMXPolygon& polygon, bool bFirst) const;

    // The lines of the centre-line group outside the small-road layer, gathered once per
    // group with their rectangles.
    CMXUserLayer* m_pGatheredLayer = nullptr;
    std::vector<CMXLine*> m_arrCentreLines;
};
