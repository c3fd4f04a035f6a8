#pragma once
// The circle input dialog ("원 생성"): chooses between the circle by centre and the
// circle through three points, and gives the circle by centre a fixed radius. Modeless,
// made hidden with the main frame and shown by the circle command; closing it ends the
// input tool. Its values last as long as the program.
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXInputOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CMXCircleInputDlg : public QDialog, public IMXCircleInputOptions
{
public:
    enum
    {
        IDD = 253,
        IDC_CENTRE = 1068,
        IDC_THREE_POINTS = 1069,
        IDC_SET_RADIUS = 1075,
        IDC_RADIUS = 1247
    };
    explicit CMXCircleInputDlg(QWidget* parent = nullptr);
    ~CMXCircleInputDlg() override;

    void OnCentrePoint();
    void OnThreePoints();
    void OnSetRadius();
    void OnRadiusChange();

    // IMXCircleInputOptions: each reads the controls first.
    int GetCircleKind() override;
    bool IsSetRadius() override;
    double GetRadius() override;

    // Enter does nothing; Esc and the close box end the input tool.
    void accept() override;
    void reject() override;

    MXViewMessageSender m_fnSend;
    int m_nCircleKind = MX_CIRCLE_BY_CENTRE;
    int m_bSetRadius = 0;
    double m_dRadius = 1.0;

private:
    void ReadControls();
    void ShowControls();

    QRadioButton* m_wndCentre = nullptr;
    QRadioButton* m_wndThreePoints = nullptr;
    QCheckBox* m_wndSetRadius = nullptr;
    QLineEdit* m_wndRadius = nullptr;
    CMXNumberField m_radiusField;
};

void MXInstallCircleInputDialog();
