#pragma once
// A uniform grid over numbered rectangles that answers "which rectangles may meet this
// one" without looking at every rectangle. A query gives every number whose rectangle
// meets the query rectangle or comes within the slack of it, plus some that do not, in
// increasing order and each once: callers keep their exact test (CMXMBR::GetRelation)
// and their order, so a loop over all pairs and a loop over the grid's candidates reach
// the same pairs in the same order.
//
// Rectangles that are empty, inverted or not finite cannot be placed; they are given by
// every query, and a query with such a rectangle gives every number, since an exact test
// may still call them related to anything.
#include "Vector/Data/MXMBR.h"

#include <vector>

class CMXBoxGrid
{
public:
    // How far apart (map units) two rectangles may be and still be given as candidates:
    // more than the 1e-6 within which CMXMBR::GetRelation calls two rectangles equal.
    static constexpr double kSlack = 2e-6;

    // Places the rectangles under their index in the vector.
    explicit CMXBoxGrid(const std::vector<CMXMBR>& boxes);

    // The candidates for the rectangle, ascending, each once; out is replaced.
    void Query(const CMXMBR& box, std::vector<int>& out) const;

    int GetCount() const { return m_nCount; }
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }

private:
    struct CellRange
    {
        int nColumn0, nColumn1, nRow0, nRow1;
    };
    static bool CanBePlaced(const CMXMBR& box);
    CellRange CellsOf(const CMXMBR& box) const;
    int ColumnOf(double x) const;
    int RowOf(double y) const;

    int m_nCount = 0;
    int m_nColumns = 1;
    int m_nRows = 1;
    double m_dX0 = 0.0;
    double m_dY0 = 0.0;
    double m_dCellWidth = 1.0;
    double m_dCellHeight = 1.0;
    // Cell c holds m_arrEntries[m_arrCellStart[c] .. m_arrCellStart[c + 1]), ascending.
    std::vector<int> m_arrCellStart;
    std::vector<int> m_arrEntries;
    // Given by every query: rectangles that cannot be placed, and those covering so many
    // cells that listing them in each would cost more than testing them every time.
    std::vector<int> m_arrEverywhere;
    // Query work storage: the query number that last gave each rectangle.
    mutable std::vector<unsigned> m_arrSeen;
    mutable unsigned m_nQuery = 0;
};
