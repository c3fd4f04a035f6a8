#pragma once
// The transformation parameter dialog: the operator composes a whole set-up (input and
// output ellipsoid, coordinate system and origin, datum model and parameters, the user
// distortion grid files). Its choices are kept in the profile section "Coordal"; OK
// hands the values to SetParameterDialog. This is the window side of Coordal, linked by
// the host program: the library itself shows no window.
#include "Coordal/ITransformation.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CMXTransformationDlg : public QDialog
{
public:
    enum
    {
        IDD = 104
    };

    // The dialog fills values on OK (its grid buffers and reader included).
    explicit CMXTransformationDlg(MXCoordalDialogValues& values, QWidget* pParent = nullptr);

    // Runs the dialog: 1 for OK, 2 for Cancel.
    int DoModal();

    // OK: collects the values and saves them; refused while a grid file cannot be read.
    void accept() override;

    // Handlers of the controls (the operator's changes reach them through signals).
    void OnEllipsoidChanged();
    void OnInputCoordinateChanged();
    void OnInputOriginChanged();
    void OnOutputCoordinateChanged();
    void OnOutputOriginChanged();
    void OnModelChanged();
    void OnParameterKindChanged();
    void OnOutputDistortionClicked();
    void OnBrowseGridFile(int nButtonId);
    void OnLoadParameterFile();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Side
    {
        QComboBox* ellipsoid = nullptr;
        QComboBox* coordinate = nullptr;
        QComboBox* origin = nullptr;
        QLineEdit* scale = nullptr;
        QLineEdit* latitude = nullptr;
        QLineEdit* longitude = nullptr;
        QLineEdit* addX = nullptr;
        QLineEdit* addY = nullptr;
        QCheckBox* correct10405 = nullptr;
        QCheckBox* distortion = nullptr;
    };

    void BuildControls();
    void LoadProfile();
    void LoadSide(Side& side, const char* prefix);
    void SaveSide(const Side& side, const char* prefix) const;
    // Empties and refills the side's origin list for its coordinate system, selecting the
    // entry of that item data when the list has one, else the first.
    void FillOriginList(Side& side, int nPreviousOrigin);
    void ShowOriginValues(Side& side);
    void ApplyDatumEnableRules();
    void ApplyDistortionRules();
    void ApplyDatumPreset();
    void SetGridControlsEnabled(bool bEnable);

    MXCoordalDialogValues& m_values;
    // While the profile is read the rules wait: both sides' check boxes must be set
    // before either side's lists can clear them.
    bool m_bLoading = true;
    Side m_in;
    Side m_out;
    QComboBox* m_wndModel = nullptr;
    QComboBox* m_wndParameterKind = nullptr;
    QPushButton* m_wndLoadParameters = nullptr;
    std::array<QLineEdit*, 7> m_wndParameters{};
    QLineEdit* m_wndInfoPath = nullptr;
    QLineEdit* m_wndDxPath = nullptr;
    QLineEdit* m_wndDyPath = nullptr;
    std::array<QPushButton*, 3> m_wndBrowse{};
};

// The host's handler for CoordalSetParameterDialogHandler: shows the dialog modally
// over the active window; 1 for OK, 2 for Cancel.
int MXRunTransformationDialog(MXCoordalDialogValues* values);
