#pragma once
// "&Separate (독립건물)": every selected building whose area is at most the limit becomes
// the standard symbol of an independent building, a square of side 12.5 map units centred
// where the building is and turned along its main wall. The replacement loop is Reduce's.
#include "general/MXGenerCommand.h"

#include <optional>

class CMXGenerSeparate : public CMXGenerCommand
{
public:
    // Not in selection state 3: MX_TOOL_CHANGED without work; nothing selected:
    // MX_TOOL_NONE; otherwise MX_TOOL_CHANGED.
    short Run(CMXSelect* pSelect) override;

    // The square of five vertices (closed) replacing the outline, or nothing when the
    // outline has fewer than three vertices or its area exceeds the limit.
    static std::optional<CMXVertexList> SeparateOutline(const CMXVertexList& outline, double dAreaLimit);
    // The direction of the main wall in radians, between -pi/2 and pi/2; 0 for a wall of
    // no length.
    static double MainWallDirection(const CMXVertexList& outline);

    static constexpr double kHalfSide = 6.25;
    // A vertex closer than this to the line through its neighbours lies on a straight wall.
    static constexpr double kStraightness = 0.8716;
};
