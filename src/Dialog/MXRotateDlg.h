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
    // Leaving the angle field (or Enter in it): a refused angle is told at once.
    void OnAngleEdited();

    // IMXRotateOptions: each reads the controls first. An angle that does not turn (0,
    // 360 or beyond) is refused with a message and the last good angle kept; while no
    // good angle has been given the tool reads 0 and refuses to rotate.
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
    // False when the fixed angle is on and its field is refused (told when bTell is set).
    bool ReadControls(bool bTell);
    void ShowControls();

    QRadioButton* m_wndInPlace = nullptr;
    QRadioButton* m_wndAboutPoint = nullptr;
    QCheckBox* m_wndFixedAngle = nullptr;
    QLineEdit* m_wndAngle = nullptr;
    CMXNumberField m_angleField;
};

void MXInstallRotateDialog();
