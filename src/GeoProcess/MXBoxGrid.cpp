/*
 * Spreads numbered rectangles over a uniform grid and looks up the candidates near a query
 * rectangle. The constructor measures the common extent, picks the grid's shape, then lists each
 * rectangle's index in the cells it covers, in two passes: count, then fill. Query turns its
 * rectangle into cells by the same mapping and collects what those cells list, plus the rectangles
 * kept outside the cells. Query is const but writes the shared marks and query number, so two
 * threads must not query one grid at the same time.
 */
#include "GeoProcess/MXBoxGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A grid side never gets more cells than this, whatever the extent's shape.
constexpr int kMaxSide = 4096;

int CellCount(double dSpan, double dCell)
{
    const double n = std::ceil(dSpan / dCell);
    // The negated test also catches NaN, and an extent of 0 gets one cell.
    if (!(n >= 1.0))
        return 1;
    return n > kMaxSide ? kMaxSide : static_cast<int>(n);
}

} // namespace

// Equal corners pass, so a point or a line can still be placed.
bool CMXBoxGrid::CanBePlaced(const CMXMBR& box)
{
    return std::isfinite(box.m_vtMin.x) && std::isfinite(box.m_vtMin.y) && std::isfinite(box.m_vtMax.x) &&
           std::isfinite(box.m_vtMax.y) && box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y;
}

CMXBoxGrid::CMXBoxGrid(const std::vector<CMXMBR>& boxes) : m_nCount(static_cast<int>(boxes.size()))
{
    double dMinX = HUGE_VAL, dMinY = HUGE_VAL, dMaxX = -HUGE_VAL, dMaxY = -HUGE_VAL;
    int nPlaced = 0;
    for (const CMXMBR& box : boxes) {
        // One infinite or NaN coordinate would spoil the extent for the whole grid.
        if (!CanBePlaced(box))
            continue;
        ++nPlaced;
        dMinX = std::min(dMinX, box.m_vtMin.x - kSlack);
        dMinY = std::min(dMinY, box.m_vtMin.y - kSlack);
        dMaxX = std::max(dMaxX, box.m_vtMax.x + kSlack);
        dMaxY = std::max(dMaxY, box.m_vtMax.y + kSlack);
    }
    if (nPlaced > 0) {
        const double dWidth = dMaxX - dMinX;
        const double dHeight = dMaxY - dMinY;
        m_dX0 = dMinX;
        m_dY0 = dMinY;
        // About one cell per rectangle, the cells as square as the extent allows.
        if (std::isfinite(dWidth) && std::isfinite(dHeight) && dWidth > 0.0 && dHeight > 0.0) {
            // A 200 x 50 extent with 100 rectangles gives a cell of 10, so 20 columns and 5 rows.
            const double dCell = std::sqrt(dWidth * dHeight / nPlaced);
            if (dCell > 0.0 && std::isfinite(dCell)) {
                m_nColumns = CellCount(dWidth, dCell);
                m_nRows = CellCount(dHeight, dCell);
            }
            // Recomputed from the rounded or capped count so the columns span the extent exactly:
            // a width of 25 with cell 10 gives 3 columns of 8.33.
            m_dCellWidth = dWidth / m_nColumns;
            m_dCellHeight = dHeight / m_nRows;
        }
        if (!(m_dCellWidth > 0.0) || !std::isfinite(m_dCellWidth) || !(m_dCellHeight > 0.0) ||
            !std::isfinite(m_dCellHeight)) {
            m_nColumns = m_nRows = 1;
            m_dCellWidth = m_dCellHeight = 1.0;
        }
    }

    const std::size_t nCells = static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows);
    // With 1000 cells the limit is 250; the floor of 64 keeps small grids from treating modest
    // rectangles as too large.
    const std::size_t nTooMany = std::max<std::size_t>(64, nCells / 4);
    std::vector<CellRange> ranges(boxes.size());
    std::vector<int> perCell(nCells + 1, 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        CellRange& range = ranges[i];
        if (!CanBePlaced(boxes[i])) {
            // Last below first is an empty range, so the filling pass skips this rectangle.
            range = {0, -1, 0, -1};
            m_arrEverywhere.push_back(static_cast<int>(i));
            continue;
        }
        range = CellsOf(boxes[i]);
        const std::size_t nCovered = static_cast<std::size_t>(range.nColumn1 - range.nColumn0 + 1) *
                                     static_cast<std::size_t>(range.nRow1 - range.nRow0 + 1);
        if (nCovered > nTooMany) {
            range = {0, -1, 0, -1};
            m_arrEverywhere.push_back(static_cast<int>(i));
            continue;
        }
        for (int r = range.nRow0; r <= range.nRow1; ++r)
            for (int c = range.nColumn0; c <= range.nColumn1; ++c)
                ++perCell[static_cast<std::size_t>(r) * m_nColumns + c + 1];
    }
    // Counts were stored one place late, so the sums become start offsets: counts 2, 0, 3 give 0,
    // 2, 2, 5.
    std::partial_sum(perCell.begin(), perCell.end(), perCell.begin());
    // Copied before the fill, which advances perCell as write positions.
    m_arrCellStart = perCell;
    m_arrEntries.resize(static_cast<std::size_t>(perCell.back()));
    // Filled in index order, so each cell's list is ascending.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const CellRange& range = ranges[i];
        for (int r = range.nRow0; r <= range.nRow1; ++r)
            for (int c = range.nColumn0; c <= range.nColumn1; ++c)
                m_arrEntries[static_cast<std::size_t>(perCell[static_cast<std::size_t>(r) * m_nColumns + c]++)] =
                    static_cast<int>(i);
    }
    m_arrSeen.assign(boxes.size(), 0);
}

int CMXBoxGrid::ColumnOf(double x) const
{
    const double t = (x - m_dX0) / m_dCellWidth;
    if (!(t > 0.0))
        return 0;
    // Clamped before the cast, so a far coordinate can't overflow the int; the extent's right edge
    // falls into the last column.
    if (t >= m_nColumns)
        return m_nColumns - 1;
    return static_cast<int>(t);
}

int CMXBoxGrid::RowOf(double y) const
{
    const double t = (y - m_dY0) / m_dCellHeight;
    if (!(t > 0.0))
        return 0;
    if (t >= m_nRows)
        return m_nRows - 1;
    return static_cast<int>(t);
}

// The cells of the rectangle grown by the slack. The cell of a coordinate never decreases
// as the coordinate grows, so rectangles that overlap share a cell.
CMXBoxGrid::CellRange CMXBoxGrid::CellsOf(const CMXMBR& box) const
{
    return {ColumnOf(box.m_vtMin.x - kSlack), ColumnOf(box.m_vtMax.x + kSlack), RowOf(box.m_vtMin.y - kSlack),
            RowOf(box.m_vtMax.y + kSlack)};
}

void CMXBoxGrid::Query(const CMXMBR& box, std::vector<int>& out) const
{
    out.clear();
    if (!CanBePlaced(box)) {
        out.resize(static_cast<std::size_t>(m_nCount));
        std::iota(out.begin(), out.end(), 0);
        return;
    }
    // When the counter wraps to 0, old marks could match new query numbers and hide candidates, so
    // the marks are cleared and counting restarts at 1.
    if (++m_nQuery == 0) {
        std::fill(m_arrSeen.begin(), m_arrSeen.end(), 0u);
        m_nQuery = 1;
    }
    // A rectangle is listed in every cell it covers; the mark lets it through once per query.
    auto take = [this, &out](int n) {
        if (m_arrSeen[static_cast<std::size_t>(n)] == m_nQuery)
            return;
        m_arrSeen[static_cast<std::size_t>(n)] = m_nQuery;
        out.push_back(n);
    };
    const CellRange range = CellsOf(box);
    for (int r = range.nRow0; r <= range.nRow1; ++r) {
        for (int c = range.nColumn0; c <= range.nColumn1; ++c) {
            const std::size_t cell = static_cast<std::size_t>(r) * m_nColumns + c;
            for (int k = m_arrCellStart[cell]; k < m_arrCellStart[cell + 1]; ++k)
                take(m_arrEntries[static_cast<std::size_t>(k)]);
        }
    }
    for (int n : m_arrEverywhere)
        take(n);
    // Cells are visited row by row and the unlisted rectangles come last, so only this sort makes
    // the result ascending.
    std::sort(out.begin(), out.end());
}
