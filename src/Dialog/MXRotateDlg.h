#pragma once
// The rotate dialog ("객체 회전"): rotation in place or about a point, and an optional
// fixed angle. Modeless, made hidden with the main frame and shown by the rotate command;
// choosing the kind switches the running tool, closing the dialog ends it.
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXEditOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CMXRotateDlg : public QDialog, public IMXRotateOptions
{
public:
    enum
    {
        IDD = 255,
        IDC_IN_PLACE = 1135,
        IDC_ABOUT_POINT = 1134,
        IDC_FIXED_ANGLE = 1075,
        IDC_ANGLE = 1244
    };
    explicit CMXRotateDlg(QWidget* parent = nullptr);
    ~CMXRotateDlg() override;

    void OnInPlace();
    void OnAboutPoint();
    void OnFixedAngle();
    void OnAngleChange();

    // IMXRotateOptions: each reads the controls first. An angle outside 0 to 360 is
    // refused with the standard message and the last good angle kept.
    int GetRotateKind() override;
    bool IsFixedAngle() override;
    double GetAngle() override;

    // Enter switches the tool to rotation in place and hides the dialog; Esc and the
    // close box end the tool.
    void accept() override;
    void reject() override;

    MXViewMessageSender m_fnSend;
    int m_nRotateKind = MX_ROTATE_IN_PLACE;
    int m_bFixedAngle = 0;
    double m_dAngle = 0.0;

private:
    void ReadControls();
    void ShowControls();

    QRadioButton* m_wndInPlace = nullptr;
    QRadioButton* m_wndAboutPoint = nullptr;
    QCheckBox* m_wndFixedAngle = nullptr;
    QLineEdit* m_wndAngle = nullptr;
    CMXNumberField m_angleField;
};

void MXInstallRotateDialog();
