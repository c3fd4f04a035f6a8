#pragma once
// The progress dialog with its Cancel button as the framework client's long operations
// see it, with the wait cursor while it is shown.
#include "FrameworkData/MXSpatialDB.h"
#include "app/MXProgressDlg.h"

#include <QApplication>
#include <string>

class CMXFWDProgressWindow : public IMXFrameworkProgress
{
public:
    explicit CMXFWDProgressWindow(std::string title) : m_title(std::move(title)) {}
    ~CMXFWDProgressWindow() override { End(); }
    CMXFWDProgressWindow(const CMXFWDProgressWindow&) = delete;
    CMXFWDProgressWindow& operator=(const CMXFWDProgressWindow&) = delete;

    void Begin(const std::string& status, int nLower, int nUpper) override
    {
        if (!m_bShown) {
            m_dialog.Create(nullptr);
            m_dialog.setWindowTitle(QString::fromStdString(m_title));
            m_dialog.show();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_bShown = true;
        }
        m_dialog.SetStatus(status);
        m_dialog.SetRange(nLower, nUpper);
        m_dialog.SetStep(1);
        m_dialog.SetPos(nLower);
    }
    void Step(int nCount) override { m_dialog.OffsetPos(nCount); }
    bool CheckCancel() override { return m_dialog.CheckCancelButton(); }
    void End() override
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
    CMXProgressDlg m_dialog;
    bool m_bShown = false;
};
