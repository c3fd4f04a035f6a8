#pragma once
// The progress window of a long generalisation run, as the data core sees it: a bar
// stepped once per item and a Cancel button polled where the run can stop. The window
// side adapts its modeless progress dialog; tests script the Cancel button. A run given
// no window shows nothing and cannot be cancelled.
class IMXGenerProgress
{
public:
    virtual ~IMXGenerProgress() = default;
    virtual void SetRange(int nLower, int nUpper) = 0;
    virtual void SetStep(int nStep) = 0;
    virtual void StepIt() = 0;
    // Whether the operator asked to stop since the last call.
    virtual bool CheckCancelButton() = 0;
};
