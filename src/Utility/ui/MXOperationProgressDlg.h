#pragma once
// The window side of a data-core operation's progress: the modeless progress dialog with
// its Cancel button, made on Create and taken down on DestroyWindow.
#include "Utility/MXOperationProgress.h"

#include <memory>
#include <optional>
#include <string>

class CMXProgressDlg;
class QWidget;

class CMXOperationProgressDlg : public IMXOperationProgress
{
public:
    // pParent: the window whose top-level window the dialog disables while it runs; null
    // for the main window.
    explicit CMXOperationProgressDlg(QWidget* pParent = nullptr);
    ~CMXOperationProgressDlg() override;

    // The caption of the windows made afterwards; unset keeps the dialog's own.
    void SetCaption(const std::string& caption) { m_caption = caption; }

    void Create(const std::string& status) override;
    void SetStatus(const std::string& status) override;
    void SetRange(int nLower, int nUpper) override;
    void SetStep(int nStep) override;
    void SetPos(int nPos) override;
    void StepIt() override;
    bool CheckCancelButton() override;
    void DestroyWindow() override;

    // The dialog while it runs, else null.
    CMXProgressDlg* Dialog() const { return m_pDialog.get(); }

private:
    QWidget* m_pParent = nullptr;
    std::optional<std::string> m_caption;
    std::unique_ptr<CMXProgressDlg> m_pDialog;
};
