/*
 * Keeps the dialogs used for refinement questions and falls back to a set that cancels each one.
 */
#include "general/MXGenerRefineDialogs.h"

namespace {

class CancelEveryRefinement : public IMXRefineDialogs
{
public:
    bool AskLengthSingle(double&) override { return false; }
    bool AskLengthMulti(MXLengthMultiParams&) override { return false; }
    bool AskArea(double&) override { return false; }
    bool AskContour(MXContourParams&) override { return false; }
};

IMXRefineDialogs* g_pRefineDialogs = nullptr;

} // namespace

void MXSetRefineDialogs(IMXRefineDialogs* pDialogs)
{
    // Only the pointer is kept, so the dialogs must outlive their use; null brings the cancelling
    // set back.
    g_pRefineDialogs = pDialogs;
}

IMXRefineDialogs& MXRefineDialogs()
{
    static CancelEveryRefinement cancel;
    return g_pRefineDialogs ? *g_pRefineDialogs : cancel;
}
