#pragma once
// "&Symbol (기호)" merges a cluster of placed symbols: of the selected symbols of the
// layer of the first selected symbol, only the one nearest the interior point of the
// selection polygon stays; the others are removed with their attribute records in one
// undo step. It asks nothing.
#include "general/MXGenerRefine.h"

class CMXGenerRefinSymbol : public CMXGenerRefineCommand
{
public:
    short Run(CMXSelect* pSelect) override;
    void Refine(const CMXCursorList& selected, const CMXVertex& interior);
};
