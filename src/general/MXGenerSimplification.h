#pragma once
// "S&implification (단순화)": thins out the vertices of the selected lines. Each vertex of
// a line gets a keep flag (1 keep, 0 drop); a line that loses vertices is replaced by a
// line of its kept vertices under the same id, all lines of a run in one undo step.
//
// Three ways to set the flags, as the dialog offers them:
// - distance and angle: a window grows from the last kept vertex; a vertex in it is kept
//   when it lies farther than the distance tolerance from the corridor line to the
//   window's far end, or its direction from the anchor deviates from the corridor's by
//   more than the angle tolerance (a closed window is scanned by distance alone);
// - Lang: from the last kept vertex, the farthest vertex within the look-ahead whose
//   segment keeps every vertex between within the tolerance is kept next;
// - Douglas-Peucker: the vertex farthest from the segment of its stretch is kept when it
//   lies farther than the tolerance, and both halves are treated alike.
// First and last vertices are always kept; every test is strict.
#include "general/MXGenerCommand.h"
#include "general/MXGenerDialogs.h"

#include <vector>

class CMXGenerSimplification : public CMXGenerCommand
{
public:
    // Always MX_TOOL_CHANGED (the view restarts picking and redraws).
    short Run(CMXSelect* pSelect) override;
    // Replaces every line of the list with more than two vertices that loses vertices.
    void SimplifyLines(const CMXCursorList& selected, const MXSimplificationParams& params);

    // The keep flags of the vertices by the method of the parameters; returns the number
    // of vertices dropped.
    static int MarkVertices(const CMXVertexList& vertices, const MXSimplificationParams& params,
                            std::vector<short>& flags);

private:
    static int MarkByDistanceAndAngle(const CMXVertexList& vertices, double dDistance, double dAngle,
                                      std::vector<short>& flags);
    static int MarkByLang(const CMXVertexList& vertices, int nLookAhead, double dTolerance, std::vector<short>& flags);
    static int MarkByDouglas(const CMXVertexList& vertices, double dTolerance, std::vector<short>& flags);
};
