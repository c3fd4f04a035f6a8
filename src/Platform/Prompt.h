#pragma once
// Message boxes and Yes/No questions. The program installs a responder that shows
// a real message box; tests install CMXScriptedPrompts; with none installed (batch
// runs) the question is written to standard error and the call's batch answer is
// taken, so nothing ever blocks without a window.
#include <deque>
#include <optional>
#include <string>
#include <vector>

enum class MXPromptButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel
};
enum class MXPromptIcon
{
    None,
    Information,
    Question,
    Warning,
    Error
};
// The numbers are those of the classic message-box answers, which some callers store.
enum class MXPromptAnswer
{
    Ok = 1,
    Cancel = 2,
    Retry = 4,
    Yes = 6,
    No = 7
};

struct MXPromptRequest
{
    std::string text;
    std::string caption;
    MXPromptButtons buttons = MXPromptButtons::Ok;
    MXPromptIcon icon = MXPromptIcon::Warning;
    MXPromptAnswer batchAnswer = MXPromptAnswer::Ok;
    // The button Enter presses in the window; unset: the box's own choice.
    std::optional<MXPromptAnswer> defaultButton;
};

class IMXPromptResponder
{
public:
    virtual ~IMXPromptResponder() = default;
    virtual MXPromptAnswer Answer(const MXPromptRequest& request) = 0;
};

// Installs the responder for all later prompts (nullptr: batch mode). The caller keeps ownership.
void MXSetPromptResponder(IMXPromptResponder* responder);
IMXPromptResponder* MXPromptResponder();

// Asks a question; batchAnswer is what a run without a window answers.
MXPromptAnswer MXPrompt(const std::string& text, MXPromptButtons buttons, MXPromptAnswer batchAnswer,
                        const std::string& caption = std::string(), MXPromptIcon icon = MXPromptIcon::Question);
// A Yes/No question whose Yes replaces or drops what the operator has: No is the answer of
// a run without a window and the button the box offers by default.
MXPromptAnswer MXPromptDefaultNo(const std::string& text, const std::string& caption = std::string(),
                                 MXPromptIcon icon = MXPromptIcon::Warning);
// A question whose other answers write over, merge for good or drop data: the box offers
// keepAnswer to the Enter key, while a run without a window answers batchAnswer (a batch
// export goes on where the operator at the window is first offered to stop).
MXPromptAnswer MXPromptKeeping(const std::string& text, MXPromptButtons buttons, MXPromptAnswer batchAnswer,
                               MXPromptAnswer keepAnswer, const std::string& caption = std::string(),
                               MXPromptIcon icon = MXPromptIcon::Warning);
// A message pattern with its "%s" (or "%d") places filled in order by the parts; places
// beyond the parts stay as written.
std::string MXFillPlaces(const char* pattern, const std::vector<std::string>& parts);
// Shows a message with an OK button.
void MXMessageBox(const std::string& text, const std::string& caption = std::string(),
                  MXPromptIcon icon = MXPromptIcon::Warning);
// How many prompts have been shown so far. A caller that would report a reader's failure
// compares it with the count before the read: a reader that refused a file has already
// told the operator why, and a second, general message only repeats it.
unsigned long MXPromptsShown();
// How many prompts are open now, waiting for their answer. Input from outside the program
// (the drawing channel) waits while one is: it would act under the operator's question.
int MXPromptsOpen();

// Answers prompts from a script and records every prompt shown. Installs itself for
// its lifetime and restores the previous responder afterwards. When the script is
// used up, each prompt gets its batch answer.
class CMXScriptedPrompts : public IMXPromptResponder
{
public:
    CMXScriptedPrompts();
    ~CMXScriptedPrompts() override;
    CMXScriptedPrompts(const CMXScriptedPrompts&) = delete;
    CMXScriptedPrompts& operator=(const CMXScriptedPrompts&) = delete;

    void Push(MXPromptAnswer answer) { m_answers.push_back(answer); }
    MXPromptAnswer Answer(const MXPromptRequest& request) override;

    const std::vector<MXPromptRequest>& Shown() const { return m_shown; }
    std::vector<std::string> ShownTexts() const;
    void Clear() { m_shown.clear(); }

private:
    std::deque<MXPromptAnswer> m_answers;
    std::vector<MXPromptRequest> m_shown;
    IMXPromptResponder* m_previous = nullptr;
};
