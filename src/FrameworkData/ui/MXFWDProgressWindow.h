#pragma once
// The progress dialog with its Cancel button as the framework client's long operations
// see it, with the wait cursor while it is shown.
#include "Control/MXOperationProgressDlg.h"

#include <QApplication>
#include <string>

class CMXFWDProgressWindow : public CMXProgressDlgWindow
{
public:
    explicit CMXFWDProgressWindow(std::string title) : m_title(std::move(title)) {}
    ~CMXFWDProgressWindow() override { DestroyWindow(); }
    CMXFWDProgressWindow(const CMXFWDProgressWindow&) = delete;
    CMXFWDProgressWindow& operator=(const CMXFWDProgressWindow&) = delete;

    // The window is made and shown once; later calls only change its text.
    void Create(const std::string& status) override
    {
        if (!m_bShown) {
            m_dialog.Create(nullptr);
            m_dialog.setWindowTitle(QString::fromStdString(m_title));
            m_dialog.show();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_bShown = true;
        }
        m_dialog.SetStatus(status);
    }
    // A new range starts at its lower end.
    void SetRange(int nLower, int nUpper) override
    {
        m_dialog.SetRange(nLower, nUpper);
        m_dialog.SetPos(nLower);
    }
    void DestroyWindow() override
    {
        if (!m_bShown)
            return;
        m_dialog.DestroyWindow();
        QApplication::restoreOverrideCursor();
        m_bShown = false;
    }
    void SetStatus(const std::string& status) { m_dialog.SetStatus(status); }

private:
    std::string m_title;
    bool m_bShown = false;
};

// Every wait on the framework database that keeps the operator waiting without a progress
// window of its own shows this one, whose Cancel stops the wait.
void MXInstallFrameworkWaitWindow();
