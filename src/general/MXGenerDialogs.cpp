/*
 * Keeps one program-wide pointer to the installed dialogs and falls back to a static object that
 * declines every question. The pointer is read on each call, so installing or clearing dialogs
 * takes effect from the next MXGenerDialogs call.
 */
#include "general/MXGenerDialogs.h"

namespace {

// Without a window nothing can be asked, so nothing is changed.
class CancelEverything : public IMXGenerDialogs
{
public:
    bool AskSimplification(MXSimplificationParams&) override { return false; }
    bool AskSmoothing(MXSmoothingParams&) override { return false; }
    bool AskReduce(double&) override { return false; }
    bool AskSeparate(double&) override { return false; }
    bool AskAggregation(MXAggregationParams&) override { return false; }
};

IMXGenerDialogs* g_pDialogs = nullptr;

} // namespace

void MXSetGenerDialogs(IMXGenerDialogs* pDialogs)
{
    g_pDialogs = pDialogs;
}

IMXGenerDialogs& MXGenerDialogs()
{
    static CancelEverything cancel;
    return g_pDialogs ? *g_pDialogs : cancel;
}
