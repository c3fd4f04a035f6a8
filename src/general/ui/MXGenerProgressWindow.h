#pragma once
// The modeless progress dialog as a generalisation run sees it: made without a parent
// and shown for the run, taken down when the window object goes (or when the run
// takes it down itself).
#include "Utility/MXOperationProgress.h"
#include "app/MXProgressDlg.h"

#include <string>

class CMXGenerProgressWindow : public IMXOperationProgress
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

    void Create(const std::string& status) override { m_dialog.SetStatus(status); }
    void SetRange(int nLower, int nUpper) override { m_dialog.SetRange(nLower, nUpper); }
    void SetStep(int nStep) override { m_dialog.SetStep(nStep); }
    void StepIt() override { m_dialog.StepIt(); }
    bool CheckCancelButton() override { return m_dialog.CheckCancelButton(); }
    void DestroyWindow() override { m_dialog.DestroyWindow(); }

    CMXProgressDlg& Dialog() { return m_dialog; }

private:
    CMXProgressDlg m_dialog;
};
