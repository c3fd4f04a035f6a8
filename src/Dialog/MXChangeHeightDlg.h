#pragma once
// The change-height dialog ("객체 높이 변경"): the height the change-height tool gives
// the selected entities. Modeless, made hidden with the main frame and shown by the
// command; Enter and Esc only hide it (the tool goes on).
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXChangeOptions.h"

#include <QDialog>

class QLineEdit;

class CMXChangeHeightDlg : public QDialog, public IMXChangeHeightOptions
{
public:
    enum
    {
        IDD = 241,
        IDC_HEIGHT = 1148
    };
    explicit CMXChangeHeightDlg(QWidget* parent = nullptr);
    ~CMXChangeHeightDlg() override;

    // IMXChangeHeightOptions: reads the field; a text that is no number is refused with
    // the standard message and false.
    bool GetHeight(double& dHeight) override;

    double m_dHeight = 0.0;

private:
    QLineEdit* m_wndHeight = nullptr;
};
