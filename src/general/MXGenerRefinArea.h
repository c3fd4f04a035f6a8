#pragma once
// "&Area (면적)" removes the selected polygons and closed lines whose area lies strictly
// between 0 and a limit, with one undo step.
#include "general/MXGenerRefine.h"

class CMXGenerRefinArea : public CMXGenerRefineCommand
{
public:
    short Run(CMXSelect* pSelect) override;
    void Refine(const CMXCursorList& selected, double dArea);
};
