#include "general/MXSharedEdges.h"

#include "Utility/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "general/MXGenerCommand.h"

#include <algorithm>
#include <cmath>

namespace {

// Wider than the 1e-6 within which CMXMBR::GetRelation calls two rectangles equal, so no
// pair the exact test accepts is missed.
constexpr double kSlack = 1e-5;
// A rectangle over more cells than this is given by every query instead.
constexpr long kMaxCellsPerBox = 256;

bool CanBePlaced(const CMXMBR& box)
{
    return std::isfinite(box.m_vtMin.x) && std::isfinite(box.m_vtMin.y) && std::isfinite(box.m_vtMax.x) &&
           std::isfinite(box.m_vtMax.y) && box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y;
}

} // namespace

CMXPolygonNeighbours::CMXPolygonNeighbours(const CMXSystemLayer& layer)
    : m_arrEntity(layer.m_mxEntityList.begin(), layer.m_mxEntityList.end())
{
    const int n = GetCount();
    m_arrSeen.assign(static_cast<std::size_t>(n), 0);
    std::vector<int> placed;
    CMXMBR extent;
    double dSizeSum = 0.0;
    for (int i = 0; i < n; ++i) {
        const CMXPolygon* polygon = PolygonAt(i);
        if (!polygon)
            continue;
        const CMXMBR& box = polygon->m_mxMBR;
        if (!CanBePlaced(box)) {
            m_arrEverywhere.push_back(i);
            continue;
        }
        placed.push_back(i);
        extent.Extend(box.m_vtMin);
        extent.Extend(box.m_vtMax);
        dSizeSum += std::max(box.m_vtMax.x - box.m_vtMin.x, box.m_vtMax.y - box.m_vtMin.y);
    }
    if (placed.empty())
        return;
    // Cells about as large as the average polygon: a polygon then sits in a few cells and
    // a cell holds a few polygons.
    const double dWidth = extent.m_vtMax.x - extent.m_vtMin.x;
    const double dHeight = extent.m_vtMax.y - extent.m_vtMin.y;
    const double dGridLimit = std::max(dWidth, dHeight) / 2048.0;
    m_dCell = std::max({dSizeSum / static_cast<double>(placed.size()), dGridLimit, 1e-3});
    m_dX0 = extent.m_vtMin.x;
    m_dY0 = extent.m_vtMin.y;
    m_nColumns = static_cast<int>(dWidth / m_dCell) + 1;
    m_nRows = static_cast<int>(dHeight / m_dCell) + 1;

    auto cellsOf = [this](const CMXMBR& box, int& c0, int& c1, int& r0, int& r1) {
        auto clampTo = [](double d, int nMax) {
            return static_cast<int>(std::clamp(d, 0.0, static_cast<double>(nMax)));
        };
        c0 = clampTo(std::floor((box.m_vtMin.x - kSlack - m_dX0) / m_dCell), m_nColumns - 1);
        c1 = clampTo(std::floor((box.m_vtMax.x + kSlack - m_dX0) / m_dCell), m_nColumns - 1);
        r0 = clampTo(std::floor((box.m_vtMin.y - kSlack - m_dY0) / m_dCell), m_nRows - 1);
        r1 = clampTo(std::floor((box.m_vtMax.y + kSlack - m_dY0) / m_dCell), m_nRows - 1);
    };
    const std::size_t nCells = static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows);
    std::vector<int> counts(nCells + 1, 0);
    std::vector<int> inGrid;
    for (int i : placed) {
        int c0, c1, r0, r1;
        cellsOf(PolygonAt(i)->m_mxMBR, c0, c1, r0, r1);
        if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerBox) {
            m_arrEverywhere.push_back(i);
            continue;
        }
        inGrid.push_back(i);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++counts[static_cast<std::size_t>(r) * m_nColumns + c];
    }
    std::sort(m_arrEverywhere.begin(), m_arrEverywhere.end());
    m_arrStart.assign(nCells + 1, 0);
    for (std::size_t c = 0; c < nCells; ++c)
        m_arrStart[c + 1] = m_arrStart[c] + counts[c];
    m_arrEntries.resize(static_cast<std::size_t>(m_arrStart[nCells]));
    std::vector<int> fill(m_arrStart.begin(), m_arrStart.end() - 1);
    // Positions go in ascending, so every cell's entries are ascending.
    for (int i : inGrid) {
        int c0, c1, r0, r1;
        cellsOf(PolygonAt(i)->m_mxMBR, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_arrEntries[static_cast<std::size_t>(fill[static_cast<std::size_t>(r) * m_nColumns + c]++)] = i;
    }
}

CMXPolygon* CMXPolygonNeighbours::PolygonAt(int nPosition) const
{
    CMXEntity* entity = GetAt(nPosition);
    return entity && entity->GetType() == MX_ENTITY_POLYGON ? static_cast<CMXPolygon*>(entity) : nullptr;
}

void CMXPolygonNeighbours::Query(const CMXMBR& box, std::vector<int>& out) const
{
    out.clear();
    if (!CanBePlaced(box)) {
        for (int i = 0; i < GetCount(); ++i)
            if (PolygonAt(i))
                out.push_back(i);
        return;
    }
    if (++m_nQuery == 0) {
        std::fill(m_arrSeen.begin(), m_arrSeen.end(), 0u);
        m_nQuery = 1;
    }
    out = m_arrEverywhere;
    for (int i : out)
        m_arrSeen[static_cast<std::size_t>(i)] = m_nQuery;
    if (m_nColumns > 0) {
        const double x0 = (box.m_vtMin.x - kSlack - m_dX0) / m_dCell;
        const double x1 = (box.m_vtMax.x + kSlack - m_dX0) / m_dCell;
        const double y0 = (box.m_vtMin.y - kSlack - m_dY0) / m_dCell;
        const double y1 = (box.m_vtMax.y + kSlack - m_dY0) / m_dCell;
        if (x1 >= 0.0 && y1 >= 0.0 && x0 < m_nColumns && y0 < m_nRows) {
            const int c0 = std::max(0, static_cast<int>(std::floor(x0)));
            const int c1 = std::min(m_nColumns - 1, static_cast<int>(std::floor(x1)));
            const int r0 = std::max(0, static_cast<int>(std::floor(y0)));
            const int r1 = std::min(m_nRows - 1, static_cast<int>(std::floor(y1)));
            for (int r = r0; r <= r1; ++r) {
                for (int c = c0; c <= c1; ++c) {
                    const std::size_t cell = static_cast<std::size_t>(r) * m_nColumns + c;
                    for (int e = m_arrStart[cell]; e < m_arrStart[cell + 1]; ++e) {
                        const int i = m_arrEntries[static_cast<std::size_t>(e)];
                        if (m_arrSeen[static_cast<std::size_t>(i)] != m_nQuery) {
                            m_arrSeen[static_cast<std::size_t>(i)] = m_nQuery;
                            out.push_back(i);
                        }
                    }
                }
            }
        }
    }
    std::sort(out.begin(), out.end());
}

bool CMXPolygonNeighbours::ForEachMeeting(int nPosition, IMXOperationProgress* pProgress,
                                          const std::function<bool(int)>& skip,
                                          const std::function<void(const CMXPolygon&)>& meet) const
{
    const CMXPolygon* p = PolygonAt(nPosition);
    Query(p->m_mxMBR, m_arrCandidates);
    for (int j : m_arrCandidates) {
        if (skip && skip(j))
            continue;
        if (pProgress && pProgress->CheckCancelButton())
            return false;
        const CMXPolygon* e = PolygonAt(j);
        if (e->m_nId != p->m_nId && CMXMBR::IsIntersectRelation(p->m_mxMBR.GetRelation(e->m_mxMBR)))
            meet(*e);
    }
    return true;
}

void CMXBoundaryResult::AddLine(std::unique_ptr<CMXLine> line)
{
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
    m_arrLines.clear();
    m_listNewLines.RemoveAll();
}

void MXOuterRingSegments(const CMXPolygon& polygon, CMXVertexList& segments)
{
    segments.RemoveAll();
    const CMXVertexList* ring = polygon.GetRing(0);
    if (!ring || ring->m_nCount < 2)
        return;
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
    line->ComputeLength();
    static_cast<CMXEntity&>(*line).UpdateMBR();
    return line;
}

void MXChainSegments(const CMXVertexList& segments, const CMXEntity& source,
                     std::vector<std::unique_ptr<CMXLine>>& lines)
{
    const int nPairs = segments.m_nCount / 2;
    if (nPairs == 0)
        return;
    CMXVertexList chain;
    chain.AddVertex(segments.m_arrVertex[0]);
    chain.AddVertex(segments.m_arrVertex[1]);
    for (int k = 1; k < nPairs; ++k) {
        const CMXVertex& start = segments.m_arrVertex[2 * k];
        const CMXVertex& end = segments.m_arrVertex[2 * k + 1];
        if (start == segments.m_arrVertex[2 * k - 1]) {
            chain.AddVertex(end);
            continue;
        }
        lines.push_back(MXLineLike(source, chain));
        chain.RemoveAll();
        chain.AddVertex(start);
        chain.AddVertex(end);
    }
    lines.push_back(MXLineLike(source, chain));
}
