#pragma once
// The modeless progress dialog as a generalisation run sees it: made without a parent
// and shown for the run, taken down when the window object goes (or when the run
// takes it down itself).
#include "Control/MXOperationProgressDlg.h"

#include <string>

class CMXGenerProgressWindow : public CMXProgressDlgWindow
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
};
