#pragma once
// Polygon making from line work: the segments of the chosen layers' lines (or of the
// picked lines) become a node graph, every closed face of the graph becomes a polygon on
// the target layer, in one undo step. Free line ends keep faces from closing; the
// operator is asked whether to go on without them or to have them marked with circles.
// The symbol mode builds, for each placed symbol of a symbol layer, the face around the
// symbol's insertion point from the lines near it.
//
// The face tracing walks the graph from every junction (a node of three links or more),
// always turning the same way, then around the rings of nodes of two links that no walk
// met. A face is found again from each junction on it and the outline of adjacent faces
// is found too; those are dropped, while a ring that lies strictly inside another (an
// island) stays a face of its own.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXTool.h"
#include "Vector/Engine/MXLinkedEntities.h"

#include <memory>
#include <string>
#include <vector>

class CMXNodeGraph;
class CMXPolygon;
class CMXSymbolEntity;
class CMXSystemLayer;
class CMXVectorEngine;
class IMXOperationProgress;

// What the tool reads of its options dialog.
class IMXMakePolygonOptions
{
public:
    virtual ~IMXMakePolygonOptions() = default;
    // The picked lines (true) or those of the chosen layers (false).
    virtual bool IsFromSelection() = 0;
    // One face around each placed symbol of the symbol layer.
    virtual bool IsInSymbol() = 0;
    // The lines that made the faces leave the map (layer mode only).
    virtual bool IsDeleteSource() = 0;
    virtual std::string GetSymbolLayerName() = 0;
    // The layer of the free-end circles, under the user layer "Error".
    virtual std::string GetErrorLayerName() = 0;
    // The layers whose lines are used, as chosen for the run.
    virtual std::vector<CMXSystemLayer*> GetChosenLayers() = 0;
    // Where the polygons go; null when there is none.
    virtual CMXSystemLayer* GetTargetLayer() = 0;
    // Free line ends were found: true goes on without them, false marks them.
    virtual bool ContinueWithFreeEnds(int nCount) = 0;
    // The progress window the run shows (made by the dialog); null: none.
    virtual IMXOperationProgress* GetProgress() = 0;
};

// One face of the graph as the tracing finds it: the ring's vertices (closed: the last
// repeats the first) and their rectangle.
struct MXTracedFace
{
    // Closed: the last vertex repeats the first. Made to its size once; the polygon made
    // of the face takes it over.
    CMXVertexList ring;
    CMXMBR mbr;
};

class CMXMakePolygonTool : public CMXTool, public IMXHeldEntities
{
public:
    // The undo step's operation code (the tool's view mode).
    static constexpr short kOperation = MX_MODE_MAKE_POLYGON;
    // Radius of the circles that mark free line ends.
    static constexpr double kFreeEndRadius = 5.0;

    CMXMakePolygonTool();
    ~CMXMakePolygonTool() override;

    // Binds the tool to the data set and the document's history. Returns 1.
    int Init(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager);
    // A completed selection: its entities become the source of the next run
    // (MX_TOOL_DONE); an empty one gives MX_TOOL_NONE.
    short SetSourceEntities(const CMXCursorList& entities);
    // The view's left click in the tool's mode: a completed selection is taken.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // Picked lines that left the map are no longer the source.
    bool DropUnlinked(const CMXLinkedEntities& linked) override { return linked.KeepLinked(m_listSource); }
    // The whole job: MX_TOOL_CHANGED when the map changed (polygons, or the circles of
    // free ends), MX_TOOL_NONE when nothing changed or the run failed.
    short Run();

    // ---- The steps of a run, public for the tests and the benchmark ----

    // Adds every segment of the lines of the list to the graph and the lines to used.
    static void AddLinesToGraph(CMXNodeGraph& graph, const CMXCursorList& entities, std::vector<CMXEntity*>& used);
    // Traces the closed faces of the graph into faces; false when the operator cancelled.
    static bool TraceFaces(CMXNodeGraph& graph, std::vector<MXTracedFace>& faces, IMXOperationProgress* pProgress);
    // Drops faces found more than once and the outlines of faces that share their edges.
    static void RemoveDuplicateFaces(std::vector<MXTracedFace>& faces);

    IMXMakePolygonOptions* m_pDialog = nullptr;
    CMXVectorEngine* m_pDataSet = nullptr;
    // The picked entities (not owned).
    CMXCursorList m_listSource;
    // What the last run did, for the window's report.
    int m_nFreeEnds = 0;
    int m_nPolygonCount = 0;
    // The last run made the error layer or its group: the layer lists need refilling.
    bool m_bLayerMade = false;

private:
    // The dialog's chosen layers that are still the data set's, each once.
    std::vector<CMXSystemLayer*> ChosenLayers() const;
    // The polygons of the symbol mode, one per symbol whose face was found; false when
    // the mode failed (no symbol layer, or cancelled).
    bool MakeBySymbols(std::vector<MXTracedFace>& result, IMXOperationProgress* pProgress);
    // Circles on the error layer at the free ends; true when the data set took any.
    bool MarkFreeEnds(const std::vector<CMXVertex>& ends);
    // Adds the faces to the target layer and records the run; the result code.
    short StoreResult(std::vector<MXTracedFace>& faces, const std::vector<CMXEntity*>& lines, bool bDeleteSource);
};

// "선 삭제" of the polygon-making dialog: every line of the named layers leaves the map,
// as one undo step (the lines stay with the history). Each row is "name;kind": kind S
// (either case) names a system layer, any other kind a user layer, whose layers are all
// taken. One command-window line per row tells what was done. Returns the number of
// lines removed.
int MXDeleteLinesOfLayers(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, const std::vector<std::string>& rows);
