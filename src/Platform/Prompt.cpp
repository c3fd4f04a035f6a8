/*
 * Routes each question to whatever can answer it for the asking thread. Ask counts the prompt,
 * then tries the thread's hold, next its forwarder, and last AnswerHere, which turns to the
 * installed responder or else prints the text and takes the batch answer. Holds and forwarders are
 * thread-local and restore their predecessor when destroyed, so they must end in the reverse order
 * of their creation; the responder is shared by all threads. A forwarding thread sleeps in its Ask
 * until another thread calls AnswerPending.
 */
#include "Platform/Prompt.h"

#include "Platform/HeldPrompts.h"

#include <atomic>
#include <cstdio>

namespace {
// Raised once for each call of the free function Ask, so a held prompt counts when it is held and
// again when MXShowHeldPrompts shows it.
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
// Where this thread's prompts are forwarded, if anywhere.
thread_local CMXForwardedPrompts* t_pForwarded = nullptr;

IMXPromptResponder*& CurrentResponder()
{
    static IMXPromptResponder* responder = nullptr;
    return responder;
}
MXPromptAnswer AnswerHere(const MXPromptRequest& request)
{
    if (IMXPromptResponder* responder = CurrentResponder()) {
        // Lives until Answer has returned or thrown, so the open count falls back either way. The
        // batch path below opens nothing and is not counted.
        const COpenPrompt open;
        return responder->Answer(request);
    }
    std::fprintf(stderr, "%s%s%s\n", request.caption.c_str(), request.caption.empty() ? "" : ": ",
                 request.text.c_str());
    return request.batchAnswer;
}
} // namespace

// The search resumes behind each inserted part, so a percent sign inside a part is not taken for a
// place: "%s: %d" with "50%" and "3" gives "50%: 3". A percent sign that ends the text has no
// second character to replace and stops the filling.
std::string MXFillPlaces(const char* pattern, const std::vector<std::string>& parts)
{
    std::string text = pattern;
    std::size_t at = 0;
    for (const std::string& part : parts) {
        at = text.find('%', at);
        if (at == std::string::npos || at + 1 >= text.size())
            break;
        text.replace(at, 2, part);
        at += part.size();
    }
    return text;
}

void MXSetPromptResponder(IMXPromptResponder* responder)
{
    CurrentResponder() = responder;
}

IMXPromptResponder* MXPromptResponder()
{
    return CurrentResponder();
}

namespace {

MXPromptAnswer Ask(const MXPromptRequest& request)
{
    ++g_nPromptsShown;
    // The hold comes before the forwarder, so a thread that has both does not block. The code that
    // asked goes on with the batch answer, long before the operator sees the text.
    if (t_pHeld) {
        t_pHeld->Hold(request);
        return request.batchAnswer;
    }
    if (t_pForwarded)
        return t_pForwarded->Ask(request);
    return AnswerHere(request);
}

} // namespace

MXPromptAnswer MXPrompt(const std::string& text, MXPromptButtons buttons, MXPromptAnswer batchAnswer,
                        const std::string& caption, MXPromptIcon icon)
{
    return Ask(MXPromptRequest{text, caption, buttons, icon, batchAnswer, std::nullopt});
}

MXPromptAnswer MXPromptDefaultNo(const std::string& text, const std::string& caption, MXPromptIcon icon)
{
    return MXPromptKeeping(text, MXPromptButtons::YesNo, MXPromptAnswer::No, MXPromptAnswer::No, caption, icon);
}

MXPromptAnswer MXPromptKeeping(const std::string& text, MXPromptButtons buttons, MXPromptAnswer batchAnswer,
                               MXPromptAnswer keepAnswer, const std::string& caption, MXPromptIcon icon)
{
    return Ask(MXPromptRequest{text, caption, buttons, icon, batchAnswer, keepAnswer});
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

// The initializer reads the previous responder before the body installs this one; the other way
// round it would save itself.
CMXScriptedPrompts::CMXScriptedPrompts() : m_previous(MXPromptResponder())
{
    MXSetPromptResponder(this);
}

CMXScriptedPrompts::~CMXScriptedPrompts()
{
    // A responder installed since then stays in place.
    if (MXPromptResponder() == this)
        MXSetPromptResponder(m_previous);
}

MXPromptAnswer CMXScriptedPrompts::Answer(const MXPromptRequest& request)
{
    // Recorded before the script is consulted, so prompts that get their batch answer are listed
    // too.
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

// Prompts not fetched with Take pass in order to the enclosing hold; with no enclosing hold they
// are dropped.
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
    // The swap empties the hold, so its destructor does not hand the same prompts on again.
    held.swap(m_held);
    return held;
}

// Held questions appear with an OK button only, because their batch answer has already been used.
void MXShowHeldPrompts(const std::vector<MXPromptRequest>& prompts)
{
    for (const MXPromptRequest& request : prompts)
        MXMessageBox(request.text, request.caption, request.icon);
}

// Keeps only the address, so the forwarder must outlive the scope.
CMXForwardedPrompts::Scope::Scope(CMXForwardedPrompts& prompts) : m_pPrevious(t_pForwarded)
{
    t_pForwarded = &prompts;
}

CMXForwardedPrompts::Scope::~Scope()
{
    t_pForwarded = m_pPrevious;
}

bool CMXForwardedPrompts::IsPending()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // The request stays stored until the asking thread wakes and clears it, so an answered one
    // must be ruled out here.
    return m_pending.has_value() && !m_answer.has_value();
}

bool CMXForwardedPrompts::AnswerPending()
{
    std::optional<MXPromptRequest> request;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_pending || m_answer)
            return false;
        // Works on a copy so that the lock is free while the responder runs. A message box may
        // take long, and its event loop can call IsPending on this same thread, which would
        // deadlock on a held mutex.
        request = m_pending;
    }
    const MXPromptAnswer answer = AnswerHere(*request);
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_answer = answer;
    }
    m_answered.notify_all();
    return true;
}

// There is one slot for the question, so one thread at a time may ask through an object. The old
// answer is cleared before the wait, or it would be taken for the new one; wait releases the lock
// so that AnswerPending can get in, and its condition guards against waking without an answer.
MXPromptAnswer CMXForwardedPrompts::Ask(const MXPromptRequest& request)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_pending = request;
    m_answer.reset();
    m_answered.wait(lock, [this] { return m_answer.has_value(); });
    const MXPromptAnswer answer = *m_answer;
    m_pending.reset();
    m_answer.reset();
    return answer;
}
