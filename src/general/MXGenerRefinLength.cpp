/*
 * Removes short features in two ways. The single-line command indexes the ends of all selected
 * lines, then removes a line that is too short and has at least one end that meets no other
 * selected line. The multi command reduces each closed outline to one representative length,
 * computed by FeatureLength, and compares that with the limit. Each run gathers its removals in
 * one change and records it after the loop.
 */
#include "general/MXGenerRefinLength.h"

#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerRefineDialogs.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

short CMXGenerRefinLengthSingle::Run(CMXSelect* pSelect)
{
    if (const short nResult = CheckSelection(pSelect))
        return nResult;
    double dLength = 24.9;
    if (!RefineDialogs().AskLengthSingle(dLength))
        return MX_TOOL_CHANGED;
    Refine(pSelect->m_listSelected, dLength);
    return MX_TOOL_CHANGED;
}

namespace {

// The ends of the selected lines by grid cell, so that the ends meeting one end are found
// without walking the whole selection for every line. A cell is far wider than the
// tolerance of equal vertices, so equal ends lie in the same or a neighbouring cell.
class CLineEndIndex
{
public:
    // Every line must have at least one vertex, because both ends are read. The cells hold
    // positions in the given vector, so its order must not change while the index is used. A
    // closed line is entered twice, so a visitor may see the same index more than once.
    explicit CLineEndIndex(const std::vector<const CMXLine*>& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const CMXVertexList& v = lines[i]->m_mxVertices;
            m_cells[Key(v.m_arrVertex[0])].push_back(i);
            m_cells[Key(v.m_arrVertex[v.GetCount() - 1])].push_back(i);
        }
    }
    // Calls visit with the index of every line with an end in a cell around the point.
    template <typename Visit> void ForEachNear(const CMXVertex& point, Visit visit) const
    {
        // Searching the nine cells around the point catches equal ends on either side of a cell
        // border: x = 1.9999999 falls in cell 1999 and x = 2.0000001 in cell 2000.
        const auto [cx, cy] = Cell(point);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = m_cells.find(Combine(cx + dx, cy + dy));
                if (it != m_cells.end())
                    for (const std::size_t i : it->second)
                        visit(i);
            }
    }

private:
    static constexpr double kCell = 1e-3;
    static std::pair<long long, long long> Cell(const CMXVertex& v)
    {
        // floor rounds down for negative coordinates too. A plain cast would put -0.0005 and
        // 0.0005 into the same cell 0 and make that cell twice as wide.
        return {static_cast<long long>(std::floor(v.x / kCell)), static_cast<long long>(std::floor(v.y / kCell))};
    }
    // Two different cells may share a key. That only brings extra candidates, which the caller
    // sorts out by comparing the vertices themselves. The unsigned arithmetic wraps without
    // undefined behaviour.
    static std::uint64_t Combine(long long x, long long y)
    {
        return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(y);
    }
    static std::uint64_t Key(const CMXVertex& v)
    {
        const auto [x, y] = Cell(v);
        return Combine(x, y);
    }
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_cells;
};

} // namespace

void CMXGenerRefinLengthSingle::Refine(const CMXCursorList& selected, double dLength)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return;
    // Only selected lines are neighbours; a line removed in this run still is one.
    std::vector<const CMXLine*> lines;
    // Lines without vertices are left out here, so the first and last vertex can be read below
    // without another check.
    for (const CMXEntity* entity : selected)
        if (entity && entity->GetType() == MX_ENTITY_LINE &&
            static_cast<const CMXLine*>(entity)->m_mxVertices.GetCount() > 0)
            lines.push_back(static_cast<const CMXLine*>(entity));
    const CLineEndIndex index(lines);
    CMXGenerChange change(*dataSet);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const CMXLine* line = lines[n];
        const CMXVertexList& vertices = line->m_mxVertices;
        const CMXVertex& s0 = vertices.m_arrVertex[0];
        const CMXVertex& s1 = vertices.m_arrVertex[vertices.GetCount() - 1];
        // An end is joined when it equals an end of another selected line whose box meets this one's.
        const auto joined = [&](const CMXVertex& end) {
            bool bJoined = false;
            index.ForEachNear(end, [&](std::size_t i) {
                // The search cannot be stopped early, so later visits return at once after a
                // match. The pointer comparison also excludes the same line listed twice in the
                // selection, so a line never counts as its own neighbour.
                if (bJoined || i == n || lines[i] == line)
                    return;
                const CMXLine* other = lines[i];
                // Lines with disjoint boxes are dismissed before the vertices are compared.
                if (line->m_mxMBR.GetRelation(other->m_mxMBR) == MX_MBR_DISJOINT)
                    return;
                const CMXVertexList& o = other->m_mxVertices;
                bJoined =
                    MXVertexEqual2D(end, o.m_arrVertex[0]) || MXVertexEqual2D(end, o.m_arrVertex[o.GetCount() - 1]);
            });
            return bJoined;
        };
        // A line joined at both ends connects others and stays, however short it is.
        if (joined(s0) && joined(s1))
            continue;
        auto* removable = const_cast<CMXLine*>(line);
        // The length is computed anew, so the test does not rest on the stored value. With a limit
        // of 24.9 a line of exactly 24.9 stays.
        removable->ComputeLength();
        if (removable->m_dLength < dLength)
            change.Remove(removable);
    }
    change.Record(m_pUndoManager, MX_MODE_SINGLE_LENGTH);
}

short CMXGenerRefinLengthMulti::Run(CMXSelect* pSelect)
{
    if (const short nResult = CheckSelection(pSelect))
        return nResult;
    MXLengthMultiParams params;
    if (!RefineDialogs().AskLengthMulti(params))
        return MX_TOOL_CHANGED;
    Refine(pSelect->m_listSelected, params);
    return MX_TOOL_CHANGED;
}

// The outline must be closed and nSide must be 1 or -1. For a closed 40 by 10 rectangle whose
// corners all count as sharp, starting along a long side with nSide 1, the walk adds 10, 40, 10
// and 40 to alternating totals. They end at 20 and 80, and the result is 40.
int CMXGenerRefinLengthMulti::FeatureLength(const CMXVertexList& outline, double dAngle, int& nSide)
{
    const int n = outline.GetCount();
    const CMXVertex* w = outline.m_arrVertex;
    int nPlus = 0;
    int nMinus = 0;
    for (int k = 0; k + 2 <= n; ++k) {
        const CMXVertex& previous = w[k];
        const CMXVertex& vertex = w[k + 1];
        // The last vertex repeats the first, so the successor wraps by hand. With n = 5 the
        // corners are w[1] to w[4] and their successors w[2], w[3], w[0] and w[1], which covers
        // each side once.
        const CMXVertex& next = k == n - 3 ? w[0] : k == n - 2 ? w[1] : w[k + 2];
        if (MXAngleAtVertexV(previous, vertex, next) < dAngle)
            nSide = -nSide;
        const double dSide = MXDistance2D(vertex.x, vertex.y, next.x, next.y);
        // The totals are whole numbers, truncated after every side.
        if (nSide > 0)
            nPlus = static_cast<int>(nPlus + dSide);
        else
            nMinus = static_cast<int>(nMinus + dSide);
    }
    if (nPlus > nMinus)
        return nPlus / 2;
    if (nMinus > nPlus)
        return nMinus / 2;
    return 0;
}

void CMXGenerRefinLengthMulti::Refine(const CMXCursorList& selected, const MXLengthMultiParams& params)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return;
    CMXGenerChange change(*dataSet);
    const CMXDBEngine::CRemovalBatch removals(m_pDBEngine);
    // Carrying the marker on does not alter a length: starting on the other side only swaps the
    // two totals, and the larger one is used.
    int nSide = 1;
    for (CMXEntity* entity : selected) {
        if (!entity)
            continue;
        const CMXVertexList* outline = nullptr;
        const bool bPolygon = entity->GetType() == MX_ENTITY_POLYGON;
        if (bPolygon) {
            // Only a registered feature counts; without an engine there is nothing to check.
            if (m_pDBEngine) {
                std::int16_t nFound = 0;
                // An empty answer means that no record was found under this id, and the polygon is
                // skipped. Only the returned text matters; nFound is not read afterwards.
                if (m_pDBEngine->GetValueByName(nFound, TableOf(*entity), entity->m_nId, "ID").empty())
                    continue;
            }
            outline = static_cast<CMXPolygon*>(entity)->GetRing(0);
        } else if (entity->GetType() == MX_ENTITY_LINE) {
            outline = &static_cast<CMXLine*>(entity)->m_mxVertices;
        }
        // FeatureLength relies on a closed ring, so open lines and outlines with fewer than three
        // vertices stop here.
        if (!outline || outline->GetCount() < 3 ||
            !MXVertexEqual2D(outline->m_arrVertex[0], outline->m_arrVertex[outline->GetCount() - 1]))
            continue;
        // A feature exactly as long as the limit stays.
        if (FeatureLength(*outline, params.dAngle, nSide) >= params.dLength)
            continue;
        if (bPolygon)
            DeleteRecord(*entity);
        change.Remove(entity);
    }
    change.Record(m_pUndoManager, MX_MODE_MULTI_LENGTH);
}
