#pragma once
// "&Contour (등고선)" thins the selected contours to a coarser interval: a line of one of
// the two contour layers whose elevation (first vertex, truncated to whole metres) is a
// multiple of the main interval moves to the main contour layer, one on a multiple of
// the sub interval to the sub contour layer, every other one is deleted; a label of the
// contour value layer survives (as a copy) only on a main elevation. Moved and deleted
// entities lose their attribute records; the run is one undo step.
#include "general/MXGenerRefine.h"

struct MXContourParams;

class CMXGenerRefinContour : public CMXGenerRefineCommand
{
public:
    short Run(CMXSelect* pSelect) override;
    // False, with a message and nothing changed, when an interval is not above 0 or a
    // contour layer is missing.
    bool Refine(const CMXCursorList& selected, const MXContourParams& params);
};
