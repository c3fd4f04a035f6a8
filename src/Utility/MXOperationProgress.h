#pragma once
// The progress window of a long operation of the data core, as the core sees it: a
// status text, a bar and a Cancel button, used as the modeless progress dialog is (make
// it with a status text, set the range and step, step per item, ask for Cancel where the
// work can stop, take it down). The window side adapts the progress dialog; tests script
// the Cancel button. Without a window nothing is shown and nothing cancels.
#include <string>

class IMXOperationProgress
{
public:
    virtual ~IMXOperationProgress() = default;
    // Makes and shows the window with the status text.
    virtual void Create(const std::string& status) = 0;
    // A new status text for the next stage of the work, on the window already shown.
    virtual void SetStatus(const std::string& /*status*/) {}
    virtual void SetRange(int nLower, int nUpper) = 0;
    virtual void SetStep(int nStep) = 0;
    virtual void SetPos(int /*nPos*/) {}
    virtual void StepIt() = 0;
    // Whether the operator asked to stop since the last call.
    virtual bool CheckCancelButton() = 0;
    virtual void DestroyWindow() = 0;
};

// Stands in when the caller gave no window.
class CMXNoProgress : public IMXOperationProgress
{
public:
    void Create(const std::string&) override {}
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override {}
    bool CheckCancelButton() override { return false; }
    void DestroyWindow() override {}
};
