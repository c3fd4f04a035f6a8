#pragma once
// "&Reduce (축소건물)": simplifies building outlines for a smaller scale. In every selected
// closed line or polygon, the closer vertex to the outline's centre of the closest pair
// of vertices within the tolerance is removed, one at a time, until no pair is that close.
// An outline that lost vertices and keeps more than four replaces its entity under the
// same id; the run is one undo step. The replacement loop is shared with Separate.
#include "general/MXGenerCommand.h"

#include <functional>
#include <optional>
#include <utility>

// An outline function: the new outline of a building, or nothing to leave it as it is.
using MXOutlineFunction = std::function<std::optional<CMXVertexList>(const CMXVertexList& outline)>;

// Runs the outline function over every building of the selection in selection order and
// replaces the changed ones (a polygon keeps only the new outline, its holes go); one
// undo step with the operation code when anything changed.
void MXGenerReplaceOutlines(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, const CMXCursorList& selected,
                            const MXOutlineFunction& outlineFunction, short nOperation);

class CMXGenerReduce : public CMXGenerCommand
{
public:
    // MX_TOOL_CHANGED whatever happened (the view ignores MX_TOOL_NONE in this mode).
    short Run(CMXSelect* pSelect) override;

    static std::optional<CMXVertexList> ReduceOutline(const CMXVertexList& outline, double dTolerance);
    // The midpoint of the two distinct vertices farthest apart, with the first one's z.
    static CMXVertex OutlineCentre(const CMXVertexList& outline);
    // The closest pair (a < b) at most the tolerance apart, the first vertex never paired
    // with its repetition at the end; (-1, -1) when there is none.
    static std::pair<int, int> FindClosestVertexPair(const CMXVertexList& outline, double dTolerance);
};
