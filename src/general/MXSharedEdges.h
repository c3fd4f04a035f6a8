#pragma once
// What polygon to line and refine acre share: the entities of one system layer taken as
// they stand when a scan reaches the layer, the candidate neighbours of a polygon, and
// turning a list of boundary segments into lines that look like their polygon.
//
// Neighbours are found through a grid over the polygons' rectangles (CMXBoxGrid) instead
// of a loop over every entity of the layer. A query gives the positions of the polygons
// whose rectangle may meet the given one, ascending and each once, so the caller's exact
// test (CMXMBR::GetRelation) sees the same pairs in the same order as a loop over all
// positions would: the segments a polygon loses and the lines it becomes depend on it.
#include "GeoProcess/MXBoxGrid.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class CMXEntity;
class CMXLine;
class CMXPolygon;
class CMXSystemLayer;
class CMXUndoManager;
class CMXVectorEngine;
class CMXVertexList;
class IMXOperationProgress;

class CMXPolygonNeighbours
{
public:
    // Takes the layer's entities in list order; positions refer to this order.
    explicit CMXPolygonNeighbours(const CMXSystemLayer& layer);

    int GetCount() const { return static_cast<int>(m_arrEntity.size()); }
    CMXEntity* GetAt(int nPosition) const { return m_arrEntity[static_cast<std::size_t>(nPosition)]; }
    // The polygon at the position, or null when it holds another kind of entity.
    CMXPolygon* PolygonAt(int nPosition) const;
    // Positions of polygons whose rectangle meets the box or lies near it, ascending.
    void Query(const CMXMBR& box, std::vector<int>& out) const;
    // Hands meet every other polygon whose rectangle meets (or touches) that of the
    // polygon at the position, in position order, polling Cancel before each; positions
    // for which skip is true are neither polled nor met. False when cancelled.
    bool ForEachMeeting(int nPosition, IMXOperationProgress* pProgress, const std::function<bool(int)>& skip,
                        const std::function<void(const CMXPolygon&)>& meet) const;

private:
    std::vector<CMXEntity*> m_arrEntity;
    // The position of each polygon, ascending; the grid numbers the polygons in this order.
    std::vector<int> m_arrPolygonPosition;
    CMXBoxGrid m_grid;
    mutable std::vector<int> m_arrCandidates;
};

// What a run has made so far: the new lines (owned here until Commit hands them to the
// data set; freed with this object otherwise), a list of them in the order made, and the
// polygons that go, each once.
class CMXBoundaryResult
{
public:
    void AddLine(std::unique_ptr<CMXLine> line);
    // The segments chained into lines that look like the source (MXChainSegments).
    void AddChains(const CMXVertexList& segments, const CMXEntity& source);
    void TakeOut(CMXPolygon* pPolygon);
    // Adds the lines, unlinks the polygons and records one undo step; nothing when the
    // run changed nothing.
    void Commit(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, short nOperation);

    CMXCursorList m_listNewLines;

private:
    std::vector<std::unique_ptr<CMXLine>> m_arrLines;
    std::vector<CMXPolygon*> m_arrRemoved;
    std::unordered_set<CMXPolygon*> m_setRemoved;
};

// The segments of the polygon's outer ring in ring order as pairs of start and end
// vertices, with z set to 0; empty when the polygon has no ring.
void MXOuterRingSegments(const CMXPolygon& polygon, CMXVertexList& segments);

// A new line (no id yet) with the vertices and the source's flags, line colour, line
// type, line width and layer number, so that it lands in the source's system layer.
std::unique_ptr<CMXLine> MXLineLike(const CMXEntity& source, const CMXVertexList& vertices);

// Chains the segment pairs into lines: a pair whose start equals the previous pair's
// end exactly (x, y and z) continues the chain, any other starts a new one. The lines
// look like the source and are appended in chain order.
void MXChainSegments(const CMXVertexList& segments, const CMXEntity& source,
                     std::vector<std::unique_ptr<CMXLine>>& lines);
