#pragma once
// "S&moothing (완만화)": replaces the corners of the selected lines by pieces of quadratic
// curves (Chaikin's corner cutting), each approximated by midpoint subdivision until the
// piece is flat within the tolerance. Every selected line of more than two vertices is
// replaced under its id; the run is one undo step with operation code 0.
#include "general/MXGenerCommand.h"

#include <vector>

class CMXGenerSmooth : public CMXGenerCommand
{
public:
    // Always MX_TOOL_CHANGED.
    short Run(CMXSelect* pSelect) override;
    void SmoothLines(const CMXCursorList& selected, double dTolerance);

    // The smoothed points of the line into out (emptied first). False, with out empty,
    // for a line that stays as it is: fewer than three vertices, or a closed line of three
    // (out and back), whose corner has no neighbour to bend towards.
    static bool SmoothLine(const CMXVertexList& vertices, double dTolerance, std::vector<CMXVertex>& out);
    // The piece of the curve from A with control point B towards the midpoint of B and C.
    static void SubdivideCorner(const CMXVertex& a, const CMXVertex& b, const CMXVertex& c, double dTolerance,
                                std::vector<CMXVertex>& out, int nDepth = 0);

    // At most this many points are stacked on the side towards A in one call.
    static constexpr int kStackSize = 10;
    // Each nested call halves the remaining corner; past this depth the piece is as flat
    // as doubles can tell, and a tolerance of 0 would otherwise never stop.
    static constexpr int kMaxDepth = 40;

    // The smoothed points of the last line.
    std::vector<CMXVertex> m_NewVertexList;
};
