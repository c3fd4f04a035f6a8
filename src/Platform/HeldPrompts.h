#pragma once
// Prompts raised on a worker thread must not open a message box there: windows belong to
// the user-interface thread. While a CMXHeldPrompts lives, every prompt of the thread
// that made it is kept instead of shown and answered with its batch answer; the thread
// that owns the windows shows the kept ones once the work has ended.
#include "Platform/Prompt.h"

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
