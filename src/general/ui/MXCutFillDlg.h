#pragma once
// The cut/fill dialog ("성절토 표현"): chooses fill or cut slopes for the cut/fill tool.
// Modeless, made hidden with the main frame and shown by the slope command; a radio
// click switches the running tool at once, Esc and the close box end it, Enter does
// nothing.
#include "Dialog/MXInputDialogSupport.h"
#include "general/MXCutFillTool.h"

#include <QDialog>

class QRadioButton;

class CMXCutFillDlg : public QDialog, public IMXCutFillOptions
{
public:
    enum
    {
        IDD = 347,
        IDC_FILL = 1476,
        IDC_CUT = 1475
    };
    explicit CMXCutFillDlg(QWidget* parent = nullptr);
    ~CMXCutFillDlg() override;

    void OnFill();
    void OnCut();
    int GetKind() override;

    void accept() override;
    void reject() override;

    MXViewMessageSender m_fnSend;
    // 0 fill, 1 cut.
    int m_nKind = 0;

private:
    void ReadControls();

    QRadioButton* m_wndFill = nullptr;
    QRadioButton* m_wndCut = nullptr;
};

void MXInstallCutFillDialog();
