#pragma once
// The modeless progress dialog of long operations: a status text, a progress bar and
// a Cancel button. The operation runs on the user-interface thread and reports each
// step; the dialog then lets pending events run (at most every few milliseconds, so a
// loop of a million steps spends little time on it) and the operator can ask it to
// stop. While the dialog exists its owner is disabled and input to every other window
// is refused, so no command can start in the middle of the operation.
//
// Protocol: Create, show, SetStatus/SetRange/SetStep, StepIt or SetPos per item and
// CheckCancelButton where the operation can stop, then DestroyWindow.
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <string>

class CEstProgressCtrl;
class QLabel;

class CMXProgressDlg : public QDialog
{
public:
    enum
    {
        IDD = 260,
        IDC_PROGRESS = 1265,
        IDC_STATUS = 1322,
        IDC_SPARE_TEXT = 1176
    };

    explicit CMXProgressDlg(QWidget* pParent = nullptr);
    ~CMXProgressDlg() override;

    // Disables the owner (the parent's window, else the main window) when it is enabled.
    // The dialog is not shown: callers show it themselves.
    bool Create(QWidget* pParent = nullptr);
    // Re-enables the owner when this dialog disabled it, restores the constructed
    // state (range 0..100, step 10, no cancel) and hides the dialog. The object can be
    // created again afterwards.
    virtual bool DestroyWindow();

    void SetStatus(const std::string& text);
    void SetRange(int nLower, int nUpper);
    void SetStep(int nStep);
    // Each of these lets pending events run first and returns the previous position.
    int SetPos(int nPos);
    int OffsetPos(int nDelta);
    int StepIt();
    // Lets pending events run and returns whether Cancel was pressed since the last call.
    bool CheckCancelButton();
    // Sets the bar's window text, which it does not paint.
    void SetBarText(const std::string& text);

    CEstProgressCtrl* ProgressCtrl() const { return m_wndProgress; }
    bool IsOwnerDisabled() const { return m_bOwnerDisabled; }

    // True while any progress dialog exists between Create and DestroyWindow. Timers and
    // other event-driven work check it, since events keep being dispatched meanwhile.
    static bool IsAnyRunning() { return s_nRunning > 0; }

public slots:
    // Cancel button, Escape or closing the window: remembers the request and hides the dialog.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PumpEvents();
    // Gives the status text the height its lines take at the window's width.
    void FitStatus();

    CEstProgressCtrl* m_wndProgress = nullptr;
    QLabel* m_wndStatus = nullptr;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    bool m_bCancel = false;
    bool m_bOwnerDisabled = false;
    bool m_bCreated = false;
    QPointer<QWidget> m_pParent;
    QPointer<QWidget> m_pOwner;
    QElapsedTimer m_pumpClock;

    static int s_nRunning;
};
