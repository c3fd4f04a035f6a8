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

    // IMXChangeHeightOptions: reads the field; a text that is no number, the height 0 (a
    // height of 0 counts as none) or one past the coordinate limit is refused with a
    // message and false. The field starts empty: no height has been given.
    bool GetHeight(double& dHeight) override;

    double m_dHeight = 0.0;

private:
    // A refused height is told as soon as the operator leaves or confirms the field.
    void OnHeightEdited();

    QLineEdit* m_wndHeight = nullptr;
    // Remembers the text last refused on leaving the field: a focus change the message
    // box itself causes is not told twice.
    CMXNumberField m_editedField;
};
