#pragma once
// The modeless progress dialog as a generalisation run sees it: made without a parent
// and shown for the run, taken down when the window object goes.
#include "app/MXProgressDlg.h"
#include "general/MXGenerProgress.h"

#include <string>

class CMXGenerProgressWindow : public IMXGenerProgress
{
public:
    CMXGenerProgressWindow(const std::string& caption, const std::string& status)
    {
        m_dialog.Create(nullptr);
        m_dialog.setWindowTitle(QString::fromStdString(caption));
        m_dialog.SetStatus(status);
        m_dialog.show();
    }
    ~CMXGenerProgressWindow() override { m_dialog.DestroyWindow(); }
    CMXGenerProgressWindow(const CMXGenerProgressWindow&) = delete;
    CMXGenerProgressWindow& operator=(const CMXGenerProgressWindow&) = delete;

    void SetRange(int nLower, int nUpper) override { m_dialog.SetRange(nLower, nUpper); }
    void SetStep(int nStep) override { m_dialog.SetStep(nStep); }
    void StepIt() override { m_dialog.StepIt(); }
    bool CheckCancelButton() override { return m_dialog.CheckCancelButton(); }

    CMXProgressDlg& Dialog() { return m_dialog; }

private:
    CMXProgressDlg m_dialog;
};
