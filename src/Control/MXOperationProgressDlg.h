#pragma once
// The window side of a data-core operation's progress: the modeless progress dialog with
// its Cancel button, as an IMXOperationProgress.
#include "Control/MXProgressDlg.h"
#include "Platform/MXOperationProgress.h"

#include <memory>
#include <optional>
#include <string>

class QWidget;

// A progress dialog the window keeps for its life; every call goes to the dialog as it
// is, and Create only sets the status text of a dialog its owner made and showed. Windows
// that make, dress or take down the dialog otherwise override those calls.
class CMXProgressDlgWindow : public IMXOperationProgress
{
public:
    void Create(const std::string& status) override { m_dialog.SetStatus(status); }
    void SetRange(int nLower, int nUpper) override { m_dialog.SetRange(nLower, nUpper); }
    void SetStep(int nStep) override { m_dialog.SetStep(nStep); }
    void StepIt() override { m_dialog.StepIt(); }
    void OffsetPos(int nDelta) override { m_dialog.OffsetPos(nDelta); }
    bool CheckCancelButton() override { return m_dialog.CheckCancelButton(); }
    void DestroyWindow() override { m_dialog.DestroyWindow(); }

    CMXProgressDlg& Dialog() { return m_dialog; }

protected:
    CMXProgressDlg m_dialog;
};

// A progress dialog made on Create and taken down on DestroyWindow.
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
    void OffsetPos(int nDelta) override;
    bool CheckCancelButton() override;
    void DestroyWindow() override;

    // The dialog while it runs, else null.
    CMXProgressDlg* Dialog() const { return m_pDialog.get(); }

private:
    QWidget* m_pParent = nullptr;
    std::optional<std::string> m_caption;
    std::unique_ptr<CMXProgressDlg> m_pDialog;
};
