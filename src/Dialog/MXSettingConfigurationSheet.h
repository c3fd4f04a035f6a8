#pragma once
// The settings sheet: the pages System, Path and Window over the application-wide
// settings. A page copies the settings into its controls when it is first shown; OK
// checks every shown page, then each of them writes the settings and the profile.
// A page never shown writes nothing. Function keys are stored the moment they are
// chosen, whatever the sheet's end.
#include "Dialog/MXMenuSelectDlg.h"

#include <QDialog>
#include <QFrame>
#include <array>
#include <functional>
#include <optional>

class CMXAcceleratorManager;
class CMXLegendTable;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QTabWidget;

class CMXSettingConfigPage : public QWidget
{
public:
    using QWidget::QWidget;
    // Copies the settings into the members and the controls (once, when first shown).
    virtual void OnInitDialog() = 0;
    // Takes the controls' values; false (after telling the operator) when one is refused.
    virtual bool Validate() { return true; }
    // Writes the taken values to the settings and the profile.
    virtual void OnOK() = 0;

    bool IsInitialized() const { return m_bInitialized; }
    void EnsureInitialized();

private:
    bool m_bInitialized = false;
};

class CMXSettingConfigSystemPage : public CMXSettingConfigPage
{
public:
    // Asks for a command; nullopt when cancelled.
    using CommandChooser = std::function<std::optional<MXMenuChoice>(const CMXAcceleratorManager&)>;

    explicit CMXSettingConfigSystemPage(QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool Validate() override;
    void OnOK() override;

    // Rebinds function key n (1..10) to a command the operator picks.
    void OnFunctionKey(int n);

    // The accelerators the function keys change, and what gives the main window's
    // actions the changed keys (the frame hands over the application's own). Without
    // accelerators the function-key buttons change nothing.
    void SetAcceleratorManager(CMXAcceleratorManager* accelerators, std::function<void()> rebuild = {})
    {
        m_pAccelerators = accelerators;
        m_fnRebuildAccelerators = std::move(rebuild);
    }
    // The command chooser (the menu chooser dialog by default).
    void SetCommandChooser(CommandChooser chooser) { m_fnChooseCommand = std::move(chooser); }

    int nBackground = -1; // 0 white, 1 black
    int nDEMView = -1;    // 0 3D, 1 legend
    int nAutoSave = 10;

private:
    void ShowFunctionKey(int n);

    QButtonGroup* m_pBackground = nullptr;
    QButtonGroup* m_pDEMView = nullptr;
    QLineEdit* m_pAutoSave = nullptr;
    std::array<QLabel*, 10> m_arrKeyLabel{};
    CMXAcceleratorManager* m_pAccelerators = nullptr;
    std::function<void()> m_fnRebuildAccelerators;
    CommandChooser m_fnChooseCommand;
};

class CMXSettingConfigPathPage : public CMXSettingConfigPage
{
public:
    explicit CMXSettingConfigPathPage(QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool Validate() override;
    void OnOK() override;

    // The browse buttons (1268 seed file, 1029 DGN, 1269 colour, 1030 ZRM, 1031 priority table).
    void OnBrowse(int nButton);
    // 1270: picks the elevation legend table.
    void OnBrowseLegendTable();
    // 1271: the legend editor on the legend table; after OK the table is saved where the
    // editor left it, becomes the page's table, and the frame's legend is read again
    // when it holds classes.
    void OnEditLegendTable();

    // The frame's elevation legend (set by the sheet's creator; may stay null).
    CMXLegendTable* pLegendTable = nullptr;

    std::string strSeedFile;
    std::string strDGNTable;
    std::string strColorTable;
    std::string strZRMTable;
    // Empty: the program's own legend table.
    std::string strLegendTable;
    std::string strPriorityTable;

private:
    void UpdateControls();
    QLineEdit* Edit(int id) const;
};

// The selection colour's swatch: shows the colour, a press asks for another.
class CMXColorSwatch : public QFrame
{
    Q_OBJECT
public:
    explicit CMXColorSwatch(QWidget* parent = nullptr);
    void SetColor(std::uint32_t crColor);

signals:
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::uint32_t m_crColor = 0;
};

class CMXSettingConfigWindowPage : public CMXSettingConfigPage
{
public:
    // Asks for a colour (0x00BBGGRR); nullopt when cancelled.
    using ColorChooser = std::function<std::optional<std::uint32_t>()>;

    explicit CMXSettingConfigWindowPage(QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool Validate() override;
    void OnOK() override;

    // A press on the swatch: the colour dialog, opened on black.
    void OnSwatchPressed();
    void SetColorChooser(ColorChooser chooser) { m_fnChooseColor = std::move(chooser); }

    std::uint32_t crSelect = 0;
    double dJoinTol = 0.0;
    double dJoinWarning = 0.0;
    int nZoomRate = 0;
    int nDecimalPlaces = 0;

private:
    QLineEdit* Edit(int id) const;

    CMXColorSwatch* m_pSwatch = nullptr;
    ColorChooser m_fnChooseColor;
};

class CMXSettingConfigurationSheet : public QDialog
{
public:
    CMXSettingConfigurationSheet(const QString& caption, QWidget* parent = nullptr, int nSelectPage = 0);

    CMXSettingConfigSystemPage m_SystemPage;
    CMXSettingConfigPathPage m_PathPage;
    CMXSettingConfigWindowPage m_WindowPage;

    // Shows a page (0 System, 1 Path, 2 Window), filling it the first time.
    void SetActivePage(int nPage);
    // OK: every shown page is checked first; only then do they write.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CMXSettingConfigPage* Page(int nPage);

    QTabWidget* m_pTabs = nullptr;
};
