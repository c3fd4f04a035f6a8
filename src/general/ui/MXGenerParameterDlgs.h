#pragma once
// The parameter dialogs of the generalisation commands and the window side of
// IMXGenerDialogs, which shows them modally. Each dialog holds its values in members
// (filled in before it is shown, read after OK); OnOK reads the controls and refuses a
// value it cannot take with the standard message, keeping the dialog open.
#include "Dialog/MXInputDialogSupport.h"
#include "general/MXGenerDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// What the five dialogs share: a group box of label and edit rows, and OK and Cancel.
class CMXGenerParameterDlg : public QDialog
{
public:
    // MX_IDOK or MX_IDCANCEL.
    int DoModal();
    // Reads the controls; closes with OK when every value was taken.
    void OnOK();

protected:
    CMXGenerParameterDlg(const char* caption, const char* group, QWidget* parent);
    // Adds a label and an edit in the next row of the group; returns the edit.
    QLineEdit* AddRow(int nLabelId, const char* label, int nEditId, const char* unit = nullptr);
    // Shows the members in the controls / takes them back (false: a value was refused).
    virtual void ShowValues() = 0;
    virtual bool ReadValues() = 0;

    QGridLayout* m_pGrid = nullptr;
    CMXNumberField m_number;
    int m_nRows = 0;
};

class CMXSimplificationDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 8501
    };
    explicit CMXSimplificationDlg(QWidget* parent = nullptr);
    // Shows only the fields of the method chosen in the list.
    void OnSelchangeMethod();

    MXSimplificationParams m_params;

private:
    void ShowValues() override;
    bool ReadValues() override;

    QComboBox* m_pMethod = nullptr;
};

class CMXSmoothingDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 8521
    };
    explicit CMXSmoothingDlg(QWidget* parent = nullptr);
    void OnSelchangeMethod();

    MXSmoothingParams m_params;

private:
    void ShowValues() override;
    bool ReadValues() override;

    QComboBox* m_pMethod = nullptr;
};

// Reduce (9021) and Separate (9041): one number each.
class CMXGenerReduceDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 9021
    };
    explicit CMXGenerReduceDlg(QWidget* parent = nullptr);
    double m_dTolerance = 12.5;

private:
    void ShowValues() override;
    bool ReadValues() override;
    QLineEdit* m_pEdit = nullptr;
};

class CMXGenerSeparateDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 9041
    };
    explicit CMXGenerSeparateDlg(QWidget* parent = nullptr);
    double m_dAreaSize = 156.25;

private:
    void ShowValues() override;
    bool ReadValues() override;
    QLineEdit* m_pEdit = nullptr;
};

class CMXAggregationDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 9071
    };
    explicit CMXAggregationDlg(QWidget* parent = nullptr);
    MXAggregationParams m_params;

private:
    void ShowValues() override;
    bool ReadValues() override;
    QLineEdit* m_pLayer = nullptr;
    QLineEdit* m_pRatio = nullptr;
    QCheckBox* m_pDeleteSource = nullptr;
};

// Shows the dialogs modally, each made afresh for every question.
class CMXGenerDialogsQt : public IMXGenerDialogs
{
public:
    bool AskSimplification(MXSimplificationParams& params) override;
    bool AskSmoothing(MXSmoothingParams& params) override;
    bool AskReduce(double& dTolerance) override;
    bool AskSeparate(double& dAreaSize) override;
    bool AskAggregation(MXAggregationParams& params) override;
};

// Installs the dialogs for the generalisation commands of the program.
void MXInstallGenerDialogs();
