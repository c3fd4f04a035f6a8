#pragma once
// The distance dialog of the parallel copy and move ("Distance Setting"): with "Use
// Distance" on, the parallel lies at the typed distance; otherwise it passes through the
// clicked point. Modeless, made hidden with the main frame; closing it ends the tool.
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXEditOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CMXDistanceSettingDlg : public QDialog, public IMXDistanceOptions
{
public:
    enum
    {
        IDD = 183,
        IDC_USE_DISTANCE = 1043,
        IDC_DISTANCE = 1044
    };
    explicit CMXDistanceSettingDlg(QWidget* parent = nullptr);
    ~CMXDistanceSettingDlg() override;

    // Reads the controls, stores the distance and shows it.
    void SetDistance(double dDistance);
    // Enables the distance exactly when "Use Distance" is on, and shows the dialog.
    void ShowWithDistanceState();
    // Turns "Use Distance" off (a parallel copy starts from the clicked point).
    void ClearUseDistance();
    void Hide() { hide(); }
    void OnUseDistance();
    void OnDistanceChange();

    // IMXDistanceOptions: each reads the controls first.
    bool IsUseDistance() override;
    double GetDistance() override;

    // Enter does nothing; Esc and the close box end the tool.
    void accept() override;
    void reject() override;

    MXViewMessageSender m_fnSend;
    int m_bUseDistance = 0;
    double m_dDistance = 1.0;

private:
    void ReadControls();
    void ShowControls();

    QCheckBox* m_wndUseDistance = nullptr;
    QLineEdit* m_wndDistance = nullptr;
    CMXNumberField m_distanceField;
};

void MXInstallDistanceSettingDialog();
