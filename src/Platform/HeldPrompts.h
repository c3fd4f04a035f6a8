#pragma once
// Prompts raised on a worker thread must not open a message box there: windows belong to
// the user-interface thread. While a CMXHeldPrompts lives, every prompt of the thread
// that made it is kept instead of shown and answered with its batch answer; the thread
// that owns the windows shows the kept ones once the work has ended.
#include "Platform/Prompt.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

class CMXHeldPrompts
{
public:
    // Holds the prompts of the calling thread until destroyed (an outer hold of the same
    // thread gets them again afterwards).
    CMXHeldPrompts();
    ~CMXHeldPrompts();
    CMXHeldPrompts(const CMXHeldPrompts&) = delete;
    CMXHeldPrompts& operator=(const CMXHeldPrompts&) = delete;

    void Hold(const MXPromptRequest& request) { m_held.push_back(request); }
    // The prompts held so far, oldest first; the hold is empty afterwards.
    std::vector<MXPromptRequest> Take();

private:
    std::vector<MXPromptRequest> m_held;
    CMXHeldPrompts* m_previous = nullptr;
};

// Shows prompts that a worker held, in order, as messages with an OK button.
void MXShowHeldPrompts(const std::vector<MXPromptRequest>& prompts);

// Prompts of a worker thread that the operator must answer while the work goes on (a
// question whose answer decides what the worker does next): the worker waits, and the
// thread that owns the windows asks the question when it next calls AnswerPending and
// hands the answer back. The owning thread makes the object and keeps calling
// AnswerPending until the worker has ended; the worker installs it with a Scope.
class CMXForwardedPrompts
{
public:
    CMXForwardedPrompts() = default;
    CMXForwardedPrompts(const CMXForwardedPrompts&) = delete;
    CMXForwardedPrompts& operator=(const CMXForwardedPrompts&) = delete;

    // Forwards the prompts of the calling thread for its lifetime.
    class Scope
    {
    public:
        explicit Scope(CMXForwardedPrompts& prompts);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CMXForwardedPrompts* m_pPrevious;
    };

    // Whether the worker waits with a prompt.
    bool IsPending();
    // On the owning thread: asks the prompt the worker waits with, if any; true when it did.
    bool AnswerPending();
    // On the worker: waits for the answer.
    MXPromptAnswer Ask(const MXPromptRequest& request);

private:
    std::mutex m_lock;
    std::condition_variable m_answered;
    std::optional<MXPromptRequest> m_pending;
    std::optional<MXPromptAnswer> m_answer;
};
