#include "general/MXGenerTableDialogs.h"

namespace {

// Without a window nothing can be asked, so nothing is changed or written.
class CancelEveryTableQuestion : public IMXGenerTableDialogs
{
public:
    bool AskRuleTable(short, std::vector<std::string>&) override { return false; }
    bool AskSavePath(const std::string&, const std::string&, std::string&) override { return false; }
    short AskClassifySelectType() override { return MX_CLASSIFY_CANCEL; }
};

IMXGenerTableDialogs* g_pTableDialogs = nullptr;

} // namespace

void MXSetGenerTableDialogs(IMXGenerTableDialogs* pDialogs)
{
    g_pTableDialogs = pDialogs;
}

IMXGenerTableDialogs& MXGenerTableDialogs()
{
    static CancelEveryTableQuestion cancel;
    return g_pTableDialogs ? *g_pTableDialogs : cancel;
}
