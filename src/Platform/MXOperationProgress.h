#pragma once
// The progress window of a long operation of the data core, as the core sees it: a
// status text, a bar and a Cancel button, used as the modeless progress dialog is (make
// it with a status text, set the range and step, step or move on per item, ask for
// Cancel where the work can stop, take it down). Every long operation reports here:
// generalisation, the check tools and the framework client alike. The window side adapts
// the progress dialog; tests script the Cancel button. Without a window nothing is shown
// and nothing cancels.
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
    // Puts the bar at nPos.
    virtual void SetPos(int /*nPos*/) {}
    // One step forward; past the end of the range the bar starts again at its beginning.
    virtual void StepIt() = 0;
    // nDelta forward (or back), stopping at the ends of the range.
    virtual void OffsetPos(int nDelta) = 0;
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
    void OffsetPos(int) override {}
    bool CheckCancelButton() override { return false; }
    void DestroyWindow() override {}
};

// Shows the window with the status text over the range, one per step.
inline void MXBeginProgress(IMXOperationProgress& progress, const std::string& status, int nLower, int nUpper)
{
    progress.Create(status);
    progress.SetRange(nLower, nUpper);
    progress.SetStep(1);
}
