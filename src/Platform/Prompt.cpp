#include "Platform/Prompt.h"

#include "Platform/HeldPrompts.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<unsigned long> g_nPromptsShown{0};
// Prompts being answered on the window thread now (one inside another's event loop counts too).
std::atomic<int> g_nPromptsOpen{0};

// Counts a prompt while its responder answers it.
class COpenPrompt
{
public:
    COpenPrompt() { ++g_nPromptsOpen; }
    ~COpenPrompt() { --g_nPromptsOpen; }
    COpenPrompt(const COpenPrompt&) = delete;
    COpenPrompt& operator=(const COpenPrompt&) = delete;
};

// The hold of this thread's prompts, if any.
thread_local CMXHeldPrompts* t_pHeld = nullptr;

IMXPromptResponder*& CurrentResponder()
{
    static IMXPromptResponder* responder = nullptr;
    return responder;
}
} // namespace

void MXSetPromptResponder(IMXPromptResponder* responder)
{
    CurrentResponder() = responder;
}

IMXPromptResponder* MXPromptResponder()
{
    return CurrentResponder();
}

MXPromptAnswer MXPrompt(const std::string& text, MXPromptButtons buttons, MXPromptAnswer batchAnswer,
                        const std::string& caption, MXPromptIcon icon)
{
    MXPromptRequest request{text, caption, buttons, icon, batchAnswer};
    ++g_nPromptsShown;
    if (t_pHeld) {
        t_pHeld->Hold(request);
        return batchAnswer;
    }
    if (IMXPromptResponder* responder = CurrentResponder()) {
        const COpenPrompt open;
        return responder->Answer(request);
    }
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return batchAnswer;
}

void MXMessageBox(const std::string& text, const std::string& caption, MXPromptIcon icon)
{
    MXPrompt(text, MXPromptButtons::Ok, MXPromptAnswer::Ok, caption, icon);
}

unsigned long MXPromptsShown()
{
    return g_nPromptsShown.load();
}

int MXPromptsOpen()
{
    return g_nPromptsOpen.load();
}

CMXScriptedPrompts::CMXScriptedPrompts() : m_previous(MXPromptResponder())
{
    MXSetPromptResponder(this);
}

CMXScriptedPrompts::~CMXScriptedPrompts()
{
    if (MXPromptResponder() == this)
        MXSetPromptResponder(m_previous);
}

MXPromptAnswer CMXScriptedPrompts::Answer(const MXPromptRequest& request)
{
    m_shown.push_back(request);
    if (m_answers.empty())
        return request.batchAnswer;
    const MXPromptAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::vector<std::string> CMXScriptedPrompts::ShownTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(m_shown.size());
    for (const MXPromptRequest& request : m_shown)
        texts.push_back(request.text);
    return texts;
}

CMXHeldPrompts::CMXHeldPrompts() : m_previous(t_pHeld)
{
    t_pHeld = this;
}

CMXHeldPrompts::~CMXHeldPrompts()
{
    t_pHeld = m_previous;
    if (m_previous)
        for (const MXPromptRequest& request : m_held)
            m_previous->Hold(request);
}

std::vector<MXPromptRequest> CMXHeldPrompts::Take()
{
    std::vector<MXPromptRequest> held;
    held.swap(m_held);
    return held;
}

void MXShowHeldPrompts(const std::vector<MXPromptRequest>& prompts)
{
    for (const MXPromptRequest& request : prompts)
        MXMessageBox(request.text, request.caption, request.icon);
}
