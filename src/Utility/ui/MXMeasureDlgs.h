#pragma once
// The result dialogs of the measuring tools: "Calculate Angle", "Calculation Distance"
// and "Calculate Area". Modeless, made hidden with the main frame and shown by their
// commands; closing one ends its tool. Each comes back where the operator left it.
#include "Dialog/MXInputDialogSupport.h"
#include "Utility/MXMeasureTools.h"
#include "Control/MXToolDialogWindow.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QTreeWidget;

// What the three share: a close (box, Escape or Cancel) ends the tool and hides the
// dialog; Enter does not close it.
class CMXMeasureDlg : public QDialog, public IMXToolDialogWindow
{
public:
    CMXMeasureDlg(int nResourceId, const char* caption, QWidget* parent);
    ~CMXMeasureDlg() override;

    void accept() override {}
    void reject() override;
    void OnToolEnded(MXDialogAction) override {}

    // Sends to the active view; tests replace it to record.
    MXViewMessageSender m_fnSend;

protected:
    // A read-only field with its label in the dialog's next row.
    QLineEdit* AddValueField(int nId, const char* label);
    // A double as the dialogs show it: up to 15 significant digits.
    static QString FormatValue(double dValue);
};

class CMXAngleDlg : public CMXMeasureDlg, public IMXAngleResult
{
public:
    enum
    {
        IDD = 245,
        IDC_VALUE = 1244
    };
    explicit CMXAngleDlg(QWidget* parent = nullptr);
    void SetValue(double dAngle) override;
    double m_dValue = 0;

private:
    QLineEdit* m_wndValue = nullptr;
};

class CMXDistanceDlg : public CMXMeasureDlg, public IMXDistanceResult
{
public:
    enum
    {
        IDD = 244,
        IDC_DISTANCES = 1252,
        IDC_CURRENT = 1253,
        IDC_TOTAL = 1254
    };
    explicit CMXDistanceDlg(QWidget* parent = nullptr);
    void AddDistance(double dDistance) override;
    void SetCurrent(double dDistance) override;
    void SetTotal(double dTotal) override;
    void Clear() override;
    // Ending the distance tool empties the dialog.
    void OnToolEnded(MXDialogAction) override { Clear(); }

    double m_dCurrent = 0;
    double m_dTotal = 0;

private:
    QTreeWidget* m_wndList = nullptr;
    QLineEdit* m_wndCurrent = nullptr;
    QLineEdit* m_wndTotal = nullptr;
};

class CMXAreaDlg : public CMXMeasureDlg, public IMXAreaResult
{
public:
    enum
    {
        IDD = 243,
        IDC_VALUE = 1255,
        IDC_POLYGON = 1087,
        IDC_RECTANGLE = 1089
    };
    explicit CMXAreaDlg(QWidget* parent = nullptr);
    void SetValue(double dArea) override;
    int GetKind() override;
    // Ending the area tool sets the value to 0.
    void OnToolEnded(MXDialogAction) override { SetValue(0); }

    double m_dValue = 0;

private:
    void OnKind(int nKind);

    QLineEdit* m_wndValue = nullptr;
    QRadioButton* m_wndRectangle = nullptr;
    QRadioButton* m_wndPolygon = nullptr;
};
