/*
 * Finds the polygons around a given one and collects the edits of a run until they can be applied
 * together. CMXPolygonNeighbours copies a layer's entity pointers and puts only the polygons into
 * a grid, translating grid numbers back to layer positions. CMXBoundaryResult owns the new lines
 * and remembers the outgoing polygons until Commit passes both to a CMXGenerChange. The free
 * functions cut a ring into start-end pairs and join such pairs into lines.
 */
#include "general/MXSharedEdges.h"

#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "general/MXGenerCommand.h"

namespace {

std::vector<int> PolygonPositions(const std::vector<CMXEntity*>& entities)
{
    std::vector<int> positions;
    for (std::size_t i = 0; i < entities.size(); ++i)
        if (entities[i] && entities[i]->GetType() == MX_ENTITY_POLYGON)
            positions.push_back(static_cast<int>(i));
    return positions;
}

// Box n belongs to positions[n]; Query relies on this match to translate grid numbers.
std::vector<CMXMBR> BoxesAt(const std::vector<CMXEntity*>& entities, const std::vector<int>& positions)
{
    std::vector<CMXMBR> boxes;
    boxes.reserve(positions.size());
    for (int i : positions)
        boxes.push_back(entities[static_cast<std::size_t>(i)]->m_mxMBR);
    return boxes;
}

} // namespace

// Each initializer reads the member before it, and members are initialized in declaration order,
// so the declarations in the class must keep this order.
CMXPolygonNeighbours::CMXPolygonNeighbours(const CMXSystemLayer& layer)
    : m_arrEntity(layer.m_mxEntityList.begin(), layer.m_mxEntityList.end()),
      m_arrPolygonPosition(PolygonPositions(m_arrEntity)), m_grid(BoxesAt(m_arrEntity, m_arrPolygonPosition))
{}

CMXPolygon* CMXPolygonNeighbours::PolygonAt(int nPosition) const
{
    CMXEntity* entity = GetAt(nPosition);
    return entity && entity->GetType() == MX_ENTITY_POLYGON ? static_cast<CMXPolygon*>(entity) : nullptr;
}

void CMXPolygonNeighbours::Query(const CMXMBR& box, std::vector<int>& out) const
{
    // Grid numbers are ascending in position, so the positions come out ascending too.
    m_grid.Query(box, out);
    // With polygons at positions 0, 2 and 5, grid number 1 becomes position 2.
    for (int& n : out)
        n = m_arrPolygonPosition[static_cast<std::size_t>(n)];
}

bool CMXPolygonNeighbours::ForEachMeeting(int nPosition, IMXOperationProgress* pProgress,
                                          const std::function<bool(int)>& skip,
                                          const std::function<void(const CMXPolygon&)>& meet) const
{
    // The position must hold a polygon, as the result is used without a null test; both callers
    // check this first. The candidate list is a shared member, so meet must not start another scan
    // on the same object.
    const CMXPolygon* p = PolygonAt(nPosition);
    Query(p->m_mxMBR, m_arrCandidates);
    for (int j : m_arrCandidates) {
        if (skip && skip(j))
            continue;
        if (pProgress && pProgress->CheckCancelButton())
            return false;
        const CMXPolygon* e = PolygonAt(j);
        // The polygon's own rectangle is among the candidates, so the id test leaves it out. The
        // relation test drops rectangles that merely lie near.
        if (e->m_nId != p->m_nId && CMXMBR::IsIntersectRelation(p->m_mxMBR.GetRelation(e->m_mxMBR)))
            meet(*e);
    }
    return true;
}

void CMXBoundaryResult::AddLine(std::unique_ptr<CMXLine> line)
{
    // The raw pointer is listed before the move, which leaves line null.
    m_listNewLines.AddTail(line.get());
    m_arrLines.push_back(std::move(line));
}

void CMXBoundaryResult::AddChains(const CMXVertexList& segments, const CMXEntity& source)
{
    std::vector<std::unique_ptr<CMXLine>> lines;
    MXChainSegments(segments, source, lines);
    for (std::unique_ptr<CMXLine>& line : lines)
        AddLine(std::move(line));
}

void CMXBoundaryResult::TakeOut(CMXPolygon* pPolygon)
{
    // The set tells whether the polygon is new, while the vector keeps the order in which polygons
    // were taken out.
    if (m_setRemoved.insert(pPolygon).second)
        m_arrRemoved.push_back(pPolygon);
}

void CMXBoundaryResult::Commit(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, short nOperation)
{
    CMXGenerChange change(dataSet);
    for (std::unique_ptr<CMXLine>& line : m_arrLines)
        change.Add(std::move(line));
    for (CMXPolygon* polygon : m_arrRemoved)
        change.Remove(polygon);
    change.Record(pUndoManager, nOperation);
    // The pointers were moved from above, and the plain list must not go on referring to lines
    // this object no longer owns.
    m_arrLines.clear();
    m_listNewLines.RemoveAll();
}

void MXOuterRingSegments(const CMXPolygon& polygon, CMXVertexList& segments)
{
    segments.RemoveAll();
    const CMXVertexList* ring = polygon.GetRing(0);
    if (!ring || ring->m_nCount < 2)
        return;
    // Inner vertices appear twice, as an end and as the next start: 5 ring vertices make 4
    // segments and 8 entries.
    segments.AllocVertices(2 * (ring->m_nCount - 1));
    for (int k = 0; k + 1 < ring->m_nCount; ++k) {
        const CMXVertex& a = ring->m_arrVertex[k];
        const CMXVertex& b = ring->m_arrVertex[k + 1];
        segments.AddXYZ(a.x, a.y, 0.0);
        segments.AddXYZ(b.x, b.y, 0.0);
    }
}

std::unique_ptr<CMXLine> MXLineLike(const CMXEntity& source, const CMXVertexList& vertices)
{
    auto line = std::make_unique<CMXLine>();
    line->m_byFlags = source.m_byFlags;
    line->m_crLineColor = source.m_crLineColor;
    line->m_nLineType = source.m_nLineType;
    line->m_nLineWidth = source.m_nLineWidth;
    line->m_nLayerId = source.m_nLayerId;
    line->m_mxVertices = vertices;
    // Length and rectangle are computed from the vertices, so both calls follow the copy.
    line->ComputeLength();
    static_cast<CMXEntity&>(*line).UpdateMBR();
    return line;
}

void MXChainSegments(const CMXVertexList& segments, const CMXEntity& source,
                     std::vector<std::unique_ptr<CMXLine>>& lines)
{
    // Integer division leaves an unpaired last vertex out.
    const int nPairs = segments.m_nCount / 2;
    if (nPairs == 0)
        return;
    CMXVertexList chain;
    chain.AddVertex(segments.m_arrVertex[0]);
    chain.AddVertex(segments.m_arrVertex[1]);
    for (int k = 1; k < nPairs; ++k) {
        const CMXVertex& start = segments.m_arrVertex[2 * k];
        const CMXVertex& end = segments.m_arrVertex[2 * k + 1];
        // Index 2k - 1 is the previous pair's end. Pairs A-B, B-C, D-E give the lines A-B-C and
        // D-E; only successive pairs are compared, so a last pair ending at the first start is not
        // joined to it.
        if (start == segments.m_arrVertex[2 * k - 1]) {
            chain.AddVertex(end);
            continue;
        }
        lines.push_back(MXLineLike(source, chain));
        chain.RemoveAll();
        chain.AddVertex(start);
        chain.AddVertex(end);
    }
    // The loop stores a chain only when the next one begins, so the last is stored here.
    lines.push_back(MXLineLike(source, chain));
}
