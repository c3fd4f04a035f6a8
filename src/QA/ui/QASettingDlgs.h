#pragma once
// The Q/A tolerance settings: the 1/1,000 (and visual), 1/5,000 and underground dialogs,
// and the empty new-address one. Each edits the application's values of its run kind and
// on OK stores them both in the application's settings and in the profile section
// "Application"; the engines take them at the start of each run. Cancel changes nothing.
#include "Dialog/MXInputDialogSupport.h"

#include <QDialog>

#include <string>

class CQAGraphicList;
class QGroupBox;
class QLineEdit;

// The five tolerances of one scale (the base line's upper and lower limits, the smallest
// angle, distance and area) that the 1/1,000 and 1/5,000 dialogs show and store.
class CQAScaleSettingDlg : public QDialog
{
public:
    int DoModal();
    virtual void OnInitDialog();
    // Stores the values of the controls and closes; stays open on a field that is no number.
    void OnOK();

    double m_dAngle = 0.0;
    double m_dDistance = 0.0;
    double m_dOver = 0.0;
    double m_dUnder = 0.0;
    double m_dArea = 0.0;

protected:
    // nScale: 1000 or 5000, whose values the dialog edits; ids: the control ids of the
    // over, under, angle, distance and area fields.
    CQAScaleSettingDlg(QWidget* parent, int nIdd, int nScale, const char* pszTitle, const int (&ids)[5]);
    // false: OK closes without storing the values.
    virtual bool StoresValues() const { return true; }

private:
    int m_nScale;
    QLineEdit* m_pOver = nullptr;
    QLineEdit* m_pUnder = nullptr;
    QLineEdit* m_pAngle = nullptr;
    QLineEdit* m_pDistance = nullptr;
    QLineEdit* m_pArea = nullptr;
    CMXNumberField m_field;
};

// The 1/1,000 settings (218); mode 3 for the 1/1,000 run, 6 for the visual run (the two
// share the values); any other mode stores nothing.
class CQA1000SettingDlg : public CQAScaleSettingDlg
{
public:
    enum
    {
        IDD = 218
    };
    explicit CQA1000SettingDlg(QWidget* parent = nullptr);
    void OnInitDialog() override;

    short m_nMode = 0;

protected:
    bool StoresValues() const override { return m_nMode == 3 || m_nMode == 6; }
};

// The 1/5,000 settings (219).
class CQA5000SettingDlg : public CQAScaleSettingDlg
{
public:
    enum
    {
        IDD = 219
    };
    explicit CQA5000SettingDlg(QWidget* parent = nullptr);
};

// The underground settings (216): mode 1 general, 5 electronic (overshoot and undershoot
// only), 7 water (also angle and symbol distance). "Setting" edits the skip layers (a
// layer miss table) the opener hands in; the opener takes the path back after OK.
class CQAUnderSettingDlg : public QDialog
{
public:
    enum
    {
        IDD = 216
    };
    explicit CQAUnderSettingDlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    void OnSetting();
    void OnOK();

    // Not owned; null: "Setting" edits nothing.
    CQAGraphicList* m_pSkipLayers = nullptr;
    short m_nMode = 0;
    double m_dOver = 0.0;
    double m_dUnder = 0.0;
    std::string m_strSkipLayerPath;
    double m_dAngle = 0.0;
    double m_dSymbolDistance = 0.0;

private:
    QLineEdit* m_pOver = nullptr;
    QLineEdit* m_pUnder = nullptr;
    QLineEdit* m_pAngle = nullptr;
    QLineEdit* m_pDistance = nullptr;
    QLineEdit* m_pSkipPath = nullptr;
    CMXNumberField m_field;
};

// The new-address run has no settings of its own (220).
class CQANewAddressSettingDlg : public QDialog
{
public:
    enum
    {
        IDD = 220
    };
    explicit CQANewAddressSettingDlg(QWidget* parent = nullptr);
    int DoModal();
};

// The settings of the Q/A 2.0 run's scale code (2, 34 or 8: 1/5,000; 3 or 35: 1/1,000);
// other codes (9, the road-hole pass, uses no tolerance) open nothing.
void QAOpenQA20Settings(short nScaleCode, QWidget* parent);
// The settings of the facilities run's kind, the underground ones with the skip layers
// and their path (taken back after OK); other kinds open nothing.
void QAOpenQA10Settings(short nKind, CQAGraphicList& skipLayers, std::string& skipLayerPath, QWidget* parent);
