/*
 * Turns lines into polygons. Line vertices become nodes of a graph, closed walks through it become
 * faces, faces that repeat or enclose others are dropped, and the rest are stored as polygons on
 * the target layer. Run drives this either once over a graph of all source lines, or in symbol
 * mode once per symbol over the lines around it, keeping the face the symbol lies in. Source picks
 * wait in the tool between a click and the run, so Run filters them against the map before using
 * them. A separate function at the end deletes the lines of named layers as one undo step.
 */
#include "Utility/MXMakePolygonTool.h"

#include "GeoProcess/MXBoxGrid.h"
#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXNodeGraph.h"
#include "Platform/FrameServices.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Utility/MXCheckMarks.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

constexpr const char* kNothingSelected = "선택된 개체가 없습니다!";
constexpr const char* kNoLines = "선택된 Layer에 개체가 없습니다!";
constexpr const char* kFreeEndsMarked = "MakePolygon 수행중 오류발생하였습니다!";
constexpr const char* kComplete = "MakePolygon Complete!";
constexpr const char* kNoTarget = "Polygon을 넣을 대상 레이어가 없습니다. 대상 레이어를 지정하여 주십시요.";
constexpr const char* kNoSymbolLayer = "Symbol 레이어가 존재하지 않습니다: ";
constexpr const char* kErrorGroup = "Error";
constexpr const char* kDefaultErrorLayer = "MakePolygonErr";

// Rings of more vertices than this get an index of their edges for the containment
// tests of the clean-up.
constexpr int kIndexedRing = 24;
// How far the rectangle of a ring lying within another may stick out of the other's
// rectangle: beyond it some vertex lies outside the other ring.
constexpr double kContainmentSlack = 1e-5;
// Cancel is asked after so many junctions of the tracing.
constexpr int kCancelPollInterval = 256;

// Closes the progress window at every way out of a run.
class CProgressCloser
{
public:
    // Holds only a reference, so the progress object must be declared before the closer and thus
    // destroyed after it, as Run does.
    explicit CProgressCloser(IMXOperationProgress& progress) : m_progress(progress) {}
    ~CProgressCloser() { m_progress.DestroyWindow(); }
    CProgressCloser(const CProgressCloser&) = delete;
    CProgressCloser& operator=(const CProgressCloser&) = delete;

private:
    IMXOperationProgress& m_progress;
};

// Links carry node ids, which start at 1, while node indexes start at 0; the tracing converts with
// m_nId - 1. Callers treat a null result as a missing neighbour.
CMXGraphNode* NodeOfLink(const CMXNodeGraph& graph, unsigned nId)
{
    return graph.GetNodeById(static_cast<int>(nId));
}

// The turn at a junction: from prev through cur, the linked node whose angle, measured
// turning the same way each time, is smallest; the start of the walk is taken at once.
CMXGraphNode* ChooseNextNode(const CMXNodeGraph& graph, const CMXGraphNode& prev, const CMXGraphNode& cur,
                             const CMXGraphNode& start)
{
    // Heights are set to zero, so the turn depends on x and y alone.
    const CMXVertex p(prev.m_dX, prev.m_dY, 0.0);
    const CMXVertex c(cur.m_dX, cur.m_dY, 0.0);
    CMXGraphNode* best = nullptr;
    // Null is returned when prev is the only linked node, and the caller's walk then ends without
    // a face.
    double dBest = 360.0;
    for (unsigned nLink : cur.m_arrLinks) {
        CMXGraphNode* candidate = NodeOfLink(graph, nLink);
        if (!candidate || candidate == &prev)
            continue;
        if (candidate == &start)
            return candidate;
        const CMXVertex n(candidate->m_dX, candidate->m_dY, 0.0);
        // The orientation tells apart two links with the same angle on opposite sides. An angle of
        // 90 with orientation -1 counts as 270, so a link at 120 on the other side is preferred to
        // it.
        double dValue = MXAngleAtVertexV(p, c, n);
        if (MXOrientation(p, c, n) == -1)
            dValue = 360.0 - dValue;
        // The strict comparison keeps the first of two links with equal angles.
        if (dValue < dBest) {
            dBest = dValue;
            best = candidate;
        }
    }
    return best;
}

// The other neighbour of a node of two links.
CMXGraphNode* OtherNeighbour(const CMXNodeGraph& graph, const CMXGraphNode& node, const CMXGraphNode* from)
{
    // The way back is recognised by address. Null means that no other node is linked, and it ends
    // the caller's walk.
    for (unsigned nLink : node.m_arrLinks) {
        CMXGraphNode* neighbour = NodeOfLink(graph, nLink);
        if (neighbour && neighbour != from)
            return neighbour;
    }
    return nullptr;
}

// Takes zero-based node indexes without a repeated end. The first vertex is added again to close
// the ring, so four nodes give a ring of five vertices. Two nodes or fewer enclose nothing and are
// ignored.
void AppendFace(const CMXNodeGraph& graph, const std::vector<int>& nodeIndexes, std::vector<MXTracedFace>& faces)
{
    if (nodeIndexes.size() <= 2)
        return;
    MXTracedFace face;
    face.ring.AllocVertices(static_cast<int>(nodeIndexes.size()) + 1);
    for (int nIndex : nodeIndexes) {
        const CMXGraphNode& node = *graph.GetNode(nIndex);
        face.ring.AddXYZ(node.m_dX, node.m_dY, node.m_dZ);
        face.mbr.ExtendXY(node.m_dX, node.m_dY);
    }
    // The temporary copy keeps AddVertex from getting a reference into the array it is adding to.
    face.ring.AddVertex(CMXVertex(face.ring.m_arrVertex[0]));
    faces.push_back(std::move(face));
}

// The edges of a long ring by the cells of a grid over the ring's rectangle, so that
// the test whether a point lies on the ring looks at the few edges near it.
class CRingEdges
{
public:
    // Aims at about as many cells as edges, shaped after the rectangle. With 100 edges over 400 by
    // 100, dCells is 10, which gives 10 * 2 = 20 columns and 10 * 0.5 = 5 rows, so each cell is 20
    // by 20.
    explicit CRingEdges(const MXTracedFace& face) : m_face(face)
    {
        const int nEdges = face.ring.GetCount() - 1;
        // A ring that is flat in one direction would otherwise make the ratios and the cell size
        // divide by zero.
        const double dWidth = std::max(face.mbr.GetWidth(), 1e-9);
        const double dHeight = std::max(face.mbr.GetHeight(), 1e-9);
        const double dCells = std::max(1.0, std::sqrt(static_cast<double>(nEdges)));
        m_nColumns = std::clamp(static_cast<int>(dCells * std::sqrt(dWidth / dHeight)), 1, 1024);
        m_nRows = std::clamp(static_cast<int>(dCells * std::sqrt(dHeight / dWidth)), 1, 1024);
        m_dCellWidth = dWidth / m_nColumns;
        m_dCellHeight = dHeight / m_nRows;
        m_cells.resize(static_cast<std::size_t>(m_nColumns) * m_nRows);
        // An edge reaches a point within 1e-6 of its extent; it is entered a little wider.
        constexpr double kReach = 2e-6;
        // An edge is entered in each cell its widened rectangle touches, even where the edge
        // itself does not pass. That costs a few extra tests but lets a lookup read a single cell.
        for (int i = 0; i < nEdges; ++i) {
            const CMXVertex& a = face.ring.m_arrVertex[i];
            const CMXVertex& b = face.ring.m_arrVertex[i + 1];
            const int c0 = Column(std::min(a.x, b.x) - kReach), c1 = Column(std::max(a.x, b.x) + kReach);
            const int r0 = Row(std::min(a.y, b.y) - kReach), r1 = Row(std::max(a.y, b.y) + kReach);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    m_cells[static_cast<std::size_t>(r) * m_nColumns + c].push_back(i);
        }
    }

    // Whether the point is on the ring as MXPointInRing tells it (its answer 0).
    bool OnBoundary(const CMXVertex& p) const
    {
        // One cell is enough, because edges were entered with a reach wider than the distance at
        // which they can touch a point.
        for (int i : m_cells[static_cast<std::size_t>(Row(p.y)) * m_nColumns + Column(p.x)])
            if (MXPointOnRingEdge(m_face.ring.m_arrVertex[i], m_face.ring.m_arrVertex[i + 1], p.x, p.y))
                return true;
        return false;
    }

private:
    // Points outside the rectangle fall into the border cells, where the exact edge test still
    // decides. The clamp comes before the cast, so a far away coordinate cannot overflow the int.
    int Column(double x) const
    {
        const double d = std::floor((x - m_face.mbr.m_vtMin.x) / m_dCellWidth);
        return static_cast<int>(std::clamp(d, 0.0, static_cast<double>(m_nColumns - 1)));
    }
    int Row(double y) const
    {
        const double d = std::floor((y - m_face.mbr.m_vtMin.y) / m_dCellHeight);
        return static_cast<int>(std::clamp(d, 0.0, static_cast<double>(m_nRows - 1)));
    }

    // A reference into the caller's vector: the faces must not be moved or resized while this
    // index is still in use.
    const MXTracedFace& m_face;
    int m_nColumns = 1;
    int m_nRows = 1;
    double m_dCellWidth = 1.0;
    double m_dCellHeight = 1.0;
    std::vector<std::vector<int>> m_cells;
};

bool WithinWithSlack(const CMXMBR& inner, const CMXMBR& outer)
{
    return inner.m_vtMin.x >= outer.m_vtMin.x - kContainmentSlack &&
           inner.m_vtMin.y >= outer.m_vtMin.y - kContainmentSlack &&
           inner.m_vtMax.x <= outer.m_vtMax.x + kContainmentSlack &&
           inner.m_vtMax.y <= outer.m_vtMax.y + kContainmentSlack;
}

// Every vertex of the smaller ring lies inside or on the larger one, and not all of them
// strictly inside. A vertex outside the larger ring's rectangle is outside the ring, and
// without a vertex on the larger ring the answer is no: the long rings answer both from
// their edge index before any full point-in-ring test.
bool IsRingWithinTouching(const MXTracedFace& smaller, const MXTracedFace& larger, const CRingEdges* pLargerEdges)
{
    if (!WithinWithSlack(smaller.mbr, larger.mbr))
        return false;
    const CMXVertex* first = smaller.ring.m_arrVertex;
    const CMXVertex* last = first + smaller.ring.GetCount();
    // Without an index, as for short rings, this shortcut is skipped and the loop below decides
    // alone.
    if (pLargerEdges &&
        std::none_of(first, last, [pLargerEdges](const CMXVertex& v) { return pLargerEdges->OnBoundary(v); }))
        return false;
    bool bAllInside = true;
    for (const CMXVertex* v = first; v != last; ++v) {
        // The answers are -1 for outside, 0 for on the ring and 1 for inside; one vertex outside
        // settles the matter.
        const short nWhere = MXPointInRing(&larger.ring, v->x, v->y);
        if (nWhere == -1)
            return false;
        if (nWhere != 1)
            bAllInside = false;
    }
    // A ring strictly inside another is an island: the answer is no, and both faces stay. Only a
    // ring that touches the larger one's boundary counts as a part of it.
    return !bAllInside;
}

// Accepts null, so the tracing steps can run without a progress window.
void SetStatus(IMXOperationProgress* pProgress, const std::string& text)
{
    if (pProgress)
        pProgress->SetStatus(text);
}

} // namespace

// ---- Graph and faces ---------------------------------------------------------------------------

void CMXMakePolygonTool::AddLinesToGraph(CMXNodeGraph& graph, const CMXCursorList& entities,
                                         std::vector<CMXEntity*>& used)
{
    for (CMXEntity* entity : entities) {
        if (!entity || entity->GetType() != MX_ENTITY_LINE)
            continue;
        // Lists are appended to, so several layers can be gathered by repeated calls. A line with
        // fewer than two vertices adds no edge but is still noted, and so belongs to the lines
        // that StoreResult may delete.
        used.push_back(entity);
        const CMXVertexList& vertices = static_cast<CMXLine*>(entity)->m_mxVertices;
        // Each pair of neighbouring vertices gives one edge, so n vertices give n - 1 edges.
        // Crossings are not computed here: lines are joined through the vertices they bring.
        for (int i = 0; i + 1 < vertices.m_nCount; ++i) {
            const CMXVertex& a = vertices.m_arrVertex[i];
            const CMXVertex& b = vertices.m_arrVertex[i + 1];
            graph.AddEdge(a.x, a.y, a.z, b.x, b.y, b.z);
        }
    }
}

// Expects the visited marks of the nodes to be clear and leaves them set. Returns false when the
// operator cancels; faces may then already hold part of the result, and the callers discard it.
bool CMXMakePolygonTool::TraceFaces(CMXNodeGraph& graph, std::vector<MXTracedFace>& faces,
                                    IMXOperationProgress* pProgress)
{
    const int nNodes = graph.GetNodeCount();
    if (pProgress)
        pProgress->SetRange(0, nNodes);
    // The nodes of the walk under way carry its number: a walk that comes back to one of
    // them is abandoned.
    std::vector<unsigned> inWalk(static_cast<std::size_t>(nNodes), 0);
    // Counting walks saves clearing the whole vector before each one. Numbers start at 1, so the
    // initial 0 means in no walk yet.
    unsigned nWalk = 0;
    std::vector<int> path;
    bool bCancelled = false;
    int nJunctions = 0;

    // Junction pass: from every junction, one walk along each of its links. Visited marks
    // only grow, so the first unvisited junction is always further on.
    for (int k = 0; k < nNodes && !bCancelled; ++k) {
        CMXGraphNode* start = graph.GetNode(k);
        if (start->m_nLinkCount <= 2 || start->m_bVisited)
            continue;
        if (pProgress)
            pProgress->SetPos(k);
        // A cancel only stops the outer loop, so the walks from this junction are still finished
        // first.
        if (pProgress && ++nJunctions % kCancelPollInterval == 0 && pProgress->CheckCancelButton())
            bCancelled = true;
        // The mark only keeps this junction from being a start again; later walks may still pass
        // through it. A face with several junctions can therefore be found more than once, which
        // RemoveDuplicateFaces sorts out.
        start->m_bVisited = 1;
        const std::vector<unsigned> links = start->m_arrLinks;
        for (unsigned nLink : links) {
            ++nWalk;
            path.clear();
            CMXGraphNode* prev = start;
            CMXGraphNode* cur = NodeOfLink(graph, nLink);
            while (cur && cur != start) {
                // Without this test a walk caught in a loop that does not include its start would
                // never end.
                if (inWalk[cur->m_nId - 1] == nWalk) {
                    cur = nullptr;
                    break;
                }
                // The path gets prev, not cur, so the last node is still missing when the loop
                // ends. For a triangle A, B, C started at A, the loop adds A and B, and C follows
                // after it.
                path.push_back(prev->m_nId - 1);
                inWalk[prev->m_nId - 1] = nWalk;
                CMXGraphNode* next = nullptr;
                // A node with a single link leaves next null, so a walk into a dead end is given
                // up.
                if (cur->m_nLinkCount > 2) {
                    next = ChooseNextNode(graph, *prev, *cur, *start);
                } else if (cur->m_nLinkCount == 2) {
                    // Marked even if the walk fails later, which keeps the ring pass from starting
                    // at a node that hangs on a junction.
                    cur->m_bVisited = 1;
                    next = OtherNeighbour(graph, *cur, prev);
                }
                prev = cur;
                cur = next;
            }
            // Only a walk that came back to its start is a face; a null cur means it was
            // abandoned.
            if (cur != start)
                continue;
            path.push_back(prev->m_nId - 1);
            AppendFace(graph, path, faces);
        }
    }
    if (bCancelled || (pProgress && pProgress->CheckCancelButton()))
        return false;

    // Ring pass: the closed chains of nodes of two links that no junction reaches.
    for (int k = 0; k < nNodes; ++k) {
        CMXGraphNode* start = graph.GetNode(k);
        if (start->m_nLinkCount != 2 || start->m_bVisited)
            continue;
        start->m_bVisited = 1;
        path.assign(1, k);
        CMXGraphNode* prev = start;
        CMXGraphNode* cur = NodeOfLink(graph, start->m_arrLinks.front());
        while (cur && cur != start) {
            // A node with another number of links, or one visited before, shows that the chain is
            // open or already handled. Marks set so far stay, so its nodes do not start another
            // attempt.
            if (cur->m_nLinkCount != 2 || cur->m_bVisited) {
                cur = nullptr;
                break;
            }
            cur->m_bVisited = 1;
            path.push_back(cur->m_nId - 1);
            CMXGraphNode* next = OtherNeighbour(graph, *cur, prev);
            prev = cur;
            cur = next;
        }
        if (cur == start)
            AppendFace(graph, path, faces);
    }
    // Cancel is asked once more at the end, so the result can be refused even though all walks are
    // done.
    return !(pProgress && pProgress->CheckCancelButton());
}

// Compares each pair of faces at most once, with i the lower index. Two unit squares side by side
// give rings of 5 vertices, and their outline a ring of 7. The squares lie within the outline and
// touch it, so the outline is dropped and both squares stay.
void CMXMakePolygonTool::RemoveDuplicateFaces(std::vector<MXTracedFace>& faces)
{
    const std::size_t nFaces = faces.size();
    std::vector<CMXMBR> boxes;
    boxes.reserve(nFaces);
    for (const MXTracedFace& face : faces)
        boxes.push_back(face.mbr);
    const CMXBoxGrid grid(boxes);
    // Faces are only flagged during the comparison, because the grid's answers and the edge
    // indexes refer to their positions in the vector.
    std::vector<bool> dropped(nFaces, false);
    // Made when a face is first the larger one of a test.
    std::vector<std::unique_ptr<CRingEdges>> edges(nFaces);
    // Gives null for rings of up to kIndexedRing vertices, for which building a grid is not worth
    // it.
    auto larger = [&](std::size_t n) -> const CRingEdges* {
        if (!edges[n] && faces[n].ring.GetCount() > kIndexedRing)
            edges[n] = std::make_unique<CRingEdges>(faces[n]);
        return edges[n].get();
    };
    std::vector<int> candidates;
    for (std::size_t i = 0; i < nFaces; ++i) {
        if (dropped[i])
            continue;
        grid.Query(faces[i].mbr, candidates);
        for (int nCandidate : candidates) {
            const auto j = static_cast<std::size_t>(nCandidate);
            // A face already dropped is gone; what it would still drop, the face it was
            // dropped for drops as well.
            if (j <= i || dropped[j])
                continue;
            const int nCountI = faces[i].ring.GetCount();
            const int nCountJ = faces[j].ring.GetCount();
            // Equal vertex counts and equal rectangles are taken as the same face without
            // comparing vertices, since two walks may start the same ring at different nodes.
            if (nCountI == nCountJ && MXMBREqual(faces[i].mbr, faces[j].mbr)) {
                dropped[j] = true;
                continue;
            }
            if (faces[i].mbr.GetRelation(faces[j].mbr) == MX_MBR_DISJOINT)
                continue;
            // Size here means the number of vertices, not the area; on a tie, j takes the part of
            // the larger face.
            const std::size_t nSmall = nCountJ < nCountI ? j : i;
            const std::size_t nLarge = nSmall == j ? i : j;
            if (!IsRingWithinTouching(faces[nSmall], faces[nLarge], larger(nLarge)))
                continue;
            dropped[nLarge] = true;
            // Once i itself is dropped it must not drop others, so its remaining candidates are
            // left to the faces that stay.
            if (nLarge == i)
                break;
        }
    }
    // Survivors keep their order. The edge indexes must not be used from here on, because the
    // rings they refer to are moved away.
    std::vector<MXTracedFace> kept;
    kept.reserve(nFaces);
    for (std::size_t i = 0; i < nFaces; ++i)
        if (!dropped[i])
            kept.push_back(std::move(faces[i]));
    faces = std::move(kept);
}

// ---- The tool ----------------------------------------------------------------------------------

CMXMakePolygonTool::CMXMakePolygonTool()
{
    m_nMode = MX_MODE_MAKE_POLYGON;
}

CMXMakePolygonTool::~CMXMakePolygonTool() = default;

// The undo manager may be null: additions then go unrecorded and deleted source lines are
// destroyed at once. Without a data set, Run does nothing.
int CMXMakePolygonTool::Init(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager)
{
    m_pDataSet = pDataSet;
    m_pUndoManager = pUndoManager;
    return 1;
}

// An empty selection leaves the earlier picks in place. The argument must not be m_listSource
// itself, which is emptied before the copying starts.
short CMXMakePolygonTool::SetSourceEntities(const CMXCursorList& entities)
{
    if (entities.GetCount() == 0)
        return MX_TOOL_NONE;
    m_listSource.RemoveAll();
    for (CMXEntity* entity : entities)
        m_listSource.AddTail(entity);
    return MX_TOOL_DONE;
}

short CMXMakePolygonTool::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    // While the selection is in any other state, the click leaves the source list as it is.
    if (select.m_nSelectState != MX_SELECT_DONE && select.m_nSelectState != MX_SELECT_PICKED)
        return MX_TOOL_DONE;
    return SetSourceEntities(select.m_listSelected);
}

// Draws a circle at each free end on the error layer, as an undo step of its own. Returns whether
// any circle was made, from which Run tells if the map changed.
bool CMXMakePolygonTool::MarkFreeEnds(const std::vector<CMXVertex>& ends)
{
    std::string layerName = m_pDialog->GetErrorLayerName();
    if (layerName.empty())
        layerName = kDefaultErrorLayer;
    MXCheckMarkStyle style = MXCurrentDrawingMarkStyle(*m_pDataSet);
    style.bByLayer = true;
    style.dRadius = kFreeEndRadius;
    CMXCursorList circles;
    // Without an error layer no circles are made, and the function answers false.
    const CMXSystemLayer* layer = MXCheckErrorLayer(*m_pDataSet, kErrorGroup, layerName, m_bLayerMade);
    if (layer)
        MXAddCheckCircles(*m_pDataSet, *layer, ends, style, circles);
    if (circles.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddRecord(MX_UNDO_ADDED, &circles, kOperation);
    return circles.GetCount() > 0;
}

// Asks the dialog anew on each call and drops layers that are no longer in the data set, so
// callers can use the pointers directly.
std::vector<CMXSystemLayer*> CMXMakePolygonTool::ChosenLayers() const
{
    std::vector<CMXSystemLayer*> layers = m_pDialog->GetChosenLayers();
    MXKeepLinkedLayers(*m_pDataSet, layers);
    return layers;
}

// Adds at most one face per symbol to result; a symbol for which none is found is passed over.
// False means a missing symbol layer or a cancel, and Run then stores nothing, not even the faces
// found so far.
bool CMXMakePolygonTool::MakeBySymbols(std::vector<MXTracedFace>& result, IMXOperationProgress* pProgress)
{
    const std::string symbolLayerName = m_pDialog->GetSymbolLayerName();
    CMXSystemLayer* symbolLayer = m_pDataSet->FindSystemLayerByName(symbolLayerName.c_str());
    if (!symbolLayer) {
        MXMessageBox(kNoSymbolLayer + symbolLayerName);
        return false;
    }
    const bool bFromSelection = m_pDialog->IsFromSelection();
    std::vector<CMXSymbolEntity*> seeds;
    int nSeedCount = 0;
    if (bFromSelection) {
        // Collected first and removed afterwards, because RemoveById changes the list that this
        // loop walks through.
        std::vector<CMXEntity*> onSymbolLayer;
        for (CMXEntity* entity : m_listSource)
            if (entity && entity->m_nLayerId == symbolLayer->m_nLayerId)
                onSymbolLayer.push_back(entity);
        for (CMXEntity* entity : onSymbolLayer) {
            // Whatever was picked on the symbol layer leaves the source, lines included, so those
            // lines do not serve as boundaries.
            m_listSource.RemoveById(entity->m_nId);
            if (entity->GetType() == MX_ENTITY_SYMBOL)
                seeds.push_back(static_cast<CMXSymbolEntity*>(entity));
        }
        nSeedCount = static_cast<int>(seeds.size());
    } else {
        for (CMXEntity* entity : symbolLayer->m_mxEntityList)
            if (entity && entity->GetType() == MX_ENTITY_SYMBOL)
                seeds.push_back(static_cast<CMXSymbolEntity*>(entity));
        nSeedCount = symbolLayer->m_mxEntityList.GetCount();
    }

    // The lines a symbol's face may come from, found through a grid of their rectangles.
    std::vector<CMXLine*> pool;
    auto addPool = [&pool](const CMXCursorList& entities) {
        for (CMXEntity* entity : entities)
            if (entity && entity->GetType() == MX_ENTITY_LINE)
                pool.push_back(static_cast<CMXLine*>(entity));
    };
    if (bFromSelection)
        addPool(m_listSource);
    else
        for (CMXSystemLayer* layer : ChosenLayers())
            addPool(layer->m_mxEntityList);
    // Box n belongs to pool[n], so the numbers the grid returns can be used directly as pool
    // indexes.
    std::vector<CMXMBR> boxes;
    boxes.reserve(pool.size());
    for (const CMXLine* line : pool)
        boxes.push_back(line->m_mxMBR);
    const CMXBoxGrid grid(boxes);

    const CMXMBR extent = m_pDataSet->m_mxMBR;
    std::vector<int> candidates;
    int nSeed = 0;
    for (CMXSymbolEntity* symbol : seeds) {
        char status[96];
        std::snprintf(status, sizeof status, "Make Polygon By Symbol Base (%d/%d)", ++nSeed, nSeedCount);
        SetStatus(pProgress, status);
        CMXMBR window = symbol->m_mxMBR;
        // Written as a negation so that it also catches NaN, for which every comparison is false.
        // Such a symbol gets a window of zero size at its insertion point.
        if (!(window.m_vtMin.x <= window.m_vtMax.x && window.m_vtMin.y <= window.m_vtMax.y))
            window = CMXMBR(symbol->m_vtInsertion.x, symbol->m_vtInsertion.y, symbol->m_vtInsertion.x,
                            symbol->m_vtInsertion.y);
        // The margin is half the longer side. A symbol of 4 by 2 gets a margin of 2 and so a first
        // window of 8 by 6.
        double dMargin = std::max(window.GetWidth(), window.GetHeight()) / 2.0;
        auto grow = [&window](double d) {
            window.m_vtMin.x -= d;
            window.m_vtMin.y -= d;
            window.m_vtMax.x += d;
            window.m_vtMax.y += d;
        };
        grow(dMargin);
        // Graph and used lines live through all attempts for this symbol: a wider window only adds
        // the lines not taken before.
        CMXNodeGraph graph;
        std::unordered_set<int> used;
        std::vector<CMXEntity*> usedLines;
        for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
            grid.Query(window, candidates);
            for (int n : candidates) {
                const MXMBRRelation relation = pool[n]->m_mxMBR.GetRelation(window);
                if (relation != MX_MBR_WITHIN && relation != MX_MBR_INTERSECT)
                    continue;
                if (!used.insert(n).second)
                    continue;
                CMXCursorList one;
                one.AddTail(pool[n]);
                AddLinesToGraph(graph, one, usedLines);
            }
            // The previous attempt left its marks on the nodes; without clearing them TraceFaces
            // would skip those nodes as starting points.
            for (int k = 0; k < graph.GetNodeCount(); ++k)
                graph.GetNode(k)->m_bVisited = 0;
            std::vector<MXTracedFace> faces;
            if (!TraceFaces(graph, faces, pProgress))
                return false;
            RemoveDuplicateFaces(faces);
            bool bFound = false;
            for (MXTracedFace& face : faces) {
                // Only a symbol strictly inside counts; one lying exactly on the boundary does not
                // select the face.
                if (MXPointInRing(&face.ring, symbol->m_vtInsertion.x, symbol->m_vtInsertion.y) == 1) {
                    result.push_back(std::move(face));
                    bFound = true;
                    break;
                }
            }
            // Once the window contains the whole extent of the data, a wider one would bring no
            // further lines.
            if (bFound || window.GetRelation(extent) == MX_MBR_CONTAINS)
                break;
            dMargin *= dMargin;
            grow(dMargin);
        }
    }
    return true;
}

// Expects a target layer that Run has already checked. The rings are moved out of faces, which is
// of no use afterwards.
short CMXMakePolygonTool::StoreResult(std::vector<MXTracedFace>& faces, const std::vector<CMXEntity*>& lines,
                                      bool bDeleteSource)
{
    CMXSystemLayer* target = m_pDialog->GetTargetLayer();
    CMXCursorList added;
    for (MXTracedFace& face : faces) {
        auto polygon = std::make_unique<CMXPolygon>();
        polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(std::move(face.ring)));
        polygon->m_nLayerId = target->m_nLayerId;
        polygon->m_crLineColor = target->m_crLineColor;
        polygon->m_nLineType = target->m_nLineType;
        polygon->m_nLineWidth = target->m_nLineWidth;
        polygon->SetByLayer(true);
        polygon->CMXEntity::UpdateMBR();
        // The unique pointer gives the polygon up only when the data set has accepted it; a
        // refused one is freed at the end of the pass.
        if (m_pDataSet->AddEntity(polygon.get()) == MX_RESULT_SUCCESS)
            added.AddTail(polygon.release());
    }
    m_nPolygonCount = added.GetCount();
    // Leaving here, before the deletion below, keeps the source lines when not a single polygon
    // could be added.
    if (added.GetCount() == 0) {
        MXMessageBox(kComplete, std::string(), MXPromptIcon::Information);
        return MX_TOOL_NONE;
    }
    target->SetFillPolygon(true);
    if (bDeleteSource) {
        // The lines are unlinked first. The undo record then takes them together with the new
        // polygons as one step, or, with no undo manager to keep them, they are destroyed here.
        MXRemoveEntities(*m_pDataSet, lines);
        CMXCursorList before;
        for (CMXEntity* line : lines)
            before.AddTail(line);
        if (m_pUndoManager)
            m_pUndoManager->AddModifyRecord(&before, &added, kOperation);
        else
            for (CMXEntity* line : lines)
                MXDestroyEntity(line);
    } else if (m_pUndoManager) {
        m_pUndoManager->AddRecord(MX_UNDO_ADDED, &added, kOperation);
    }
    MXMessageBox(kComplete, std::string(), MXPromptIcon::Information);
    return MX_TOOL_CHANGED;
}

// Returns MX_TOOL_CHANGED only when polygons or error circles were added, and MX_TOOL_NONE for
// each refusal, cancel or empty result.
short CMXMakePolygonTool::Run()
{
    m_nFreeEnds = 0;
    m_nPolygonCount = 0;
    m_bLayerMade = false;
    if (!m_pDialog || !m_pDataSet)
        return MX_TOOL_NONE;
    CMXNoProgress noProgress;
    IMXOperationProgress& progress = m_pDialog->GetProgress() ? *m_pDialog->GetProgress() : noProgress;
    const CProgressCloser closer(progress);
    // Picks and layers wait in the tool and the dialog while the operator may undo,
    // delete layers or save: only what the map still holds takes part.
    MXKeepLinkedEntities(*m_pDataSet, m_listSource);
    CMXSystemLayer* target = m_pDialog->GetTargetLayer();
    if (!MXIsLayerOf(*m_pDataSet, target)) {
        MXMessageBox(kNoTarget);
        return MX_TOOL_NONE;
    }
    const bool bFromSelection = m_pDialog->IsFromSelection();
    if (bFromSelection && m_listSource.GetCount() == 0) {
        MXMessageBox(kNothingSelected);
        return MX_TOOL_NONE;
    }

    // Symbol mode skips the check for free ends and does not delete source lines, hence the empty
    // list and the false.
    if (m_pDialog->IsInSymbol()) {
        progress.Create("Make Polygon By Symbol Base");
        std::vector<MXTracedFace> result;
        if (!MakeBySymbols(result, &progress))
            return MX_TOOL_NONE;
        return StoreResult(result, {}, false);
    }

    CMXNodeGraph graph;
    std::vector<CMXEntity*> lines;
    if (bFromSelection) {
        AddLinesToGraph(graph, m_listSource, lines);
    } else {
        for (CMXSystemLayer* layer : ChosenLayers())
            AddLinesToGraph(graph, layer->m_mxEntityList, lines);
        // Only the layer mode stops here. A selection without lines goes on with an empty graph
        // and ends in StoreResult with no polygons.
        if (lines.empty()) {
            MXMessageBox(kNoLines);
            return MX_TOOL_NONE;
        }
    }

    const int nNodes = graph.GetNodeCount();
    MXBeginProgress(progress, "Checking Error!", 0, nNodes);
    std::vector<CMXVertex> freeEnds;
    for (int k = 0; k < nNodes; ++k) {
        const CMXGraphNode& node = *graph.GetNode(k);
        // A node with a single link is the end of a line that meets no other, so no ring can pass
        // through it.
        if (node.m_nLinkCount == 1)
            freeEnds.emplace_back(node.m_dX, node.m_dY, node.m_dZ);
        progress.StepIt();
    }
    m_nFreeEnds = static_cast<int>(freeEnds.size());
    if (!freeEnds.empty()) {
        // If the operator declines, the run ends with the free ends marked and no polygons made.
        if (!m_pDialog->ContinueWithFreeEnds(m_nFreeEnds)) {
            const bool bMarked = MarkFreeEnds(freeEnds);
            graph.RemoveAllNodes();
            MXMessageBox(kFreeEndsMarked);
            return bMarked ? MX_TOOL_CHANGED : MX_TOOL_NONE;
        }
        // At a junction the smallest turn may lead into a dead end, and the walk would then be
        // given up although a face exists; pruning comes before the tracing for that reason.
        graph.PruneDangles();
    }

    progress.SetStatus("Make Polygon Processing (2/3)");
    std::vector<MXTracedFace> faces;
    if (!TraceFaces(graph, faces, &progress))
        return MX_TOOL_NONE;
    if (!faces.empty()) {
        progress.SetStatus("Make Polygon Processing (3/3)");
        RemoveDuplicateFaces(faces);
    }
    // The faces hold their own coordinates, so the graph can be emptied before they are stored.
    graph.RemoveAllNodes();
    // Deletion applies to the layer mode only, and it takes all lines gathered from the chosen
    // layers, whether or not they border a polygon.
    return StoreResult(faces, lines, !bFromSelection && m_pDialog->IsDeleteSource());
}

// ---- Deleting the lines of layers --------------------------------------------------------------

int MXDeleteLinesOfLayers(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, const std::vector<std::string>& rows)
{
    std::vector<CMXEntity*> lines;
    // Only collects: unlinking here would change the entity list while it is being walked.
    auto take = [&lines](const CMXSystemLayer& layer) {
        for (CMXEntity* entity : layer.m_mxEntityList)
            if (entity && entity->GetType() == MX_ENTITY_LINE)
                lines.push_back(entity);
    };
    for (const std::string& row : rows) {
        // The split is at the last semicolon, so a name may contain one itself: "a;b;S" gives the
        // name "a;b" and the kind "S". A row without a semicolon has an empty kind and is looked
        // up as a user layer.
        const std::size_t at = row.rfind(';');
        const std::string name = at == std::string::npos ? row : row.substr(0, at);
        const std::string kind = at == std::string::npos ? std::string() : row.substr(at + 1);
        std::string said;
        if (kind == "S" || kind == "s") {
            if (const CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name.c_str())) {
                take(*layer);
                said = name + " SystemLayer의 Line 개체를 삭제하였습니다. ";
            }
        } else if (const CMXUserLayer* group = dataSet.m_mxUserLayerList.FindByName(name.c_str())) {
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    take(*layer);
            said = name + " UserLayer의 Line 개체를 삭제하였습니다. ";
        }
        // Still empty means that the lookup for this row found nothing; the other rows are handled
        // all the same.
        if (said.empty())
            said = name + " System Layer가 존재하지 않습니다. ";
        MXFrameServices().AddCommandMessage(said, MX_COMMAND_INFO);
    }
    // A layer named twice (as itself and with its group) gives its lines once.
    std::unordered_set<CMXEntity*> seen;
    // The first occurrence stays and the order is kept. A line left in twice would be removed
    // twice and, without an undo manager, destroyed twice.
    std::erase_if(lines, [&seen](CMXEntity* line) { return !seen.insert(line).second; });
    if (lines.empty())
        return 0;
    MXRemoveEntities(dataSet, lines);
    // The undo record takes the unlinked lines; without a manager nothing else would keep them, so
    // they are destroyed.
    if (pUndoManager) {
        CMXCursorList removed;
        for (CMXEntity* line : lines)
            removed.AddTail(line);
        pUndoManager->AddRecord(MX_UNDO_DELETED, &removed, MX_MODE_DELETE);
    } else {
        for (CMXEntity* line : lines)
            MXDestroyEntity(line);
    }
    // Counts distinct lines, not rows or layers. The early return of 0 above leaves no undo step
    // behind.
    return static_cast<int>(lines.size());
}
