#pragma once
// The change-text dialog ("Text 정보 변경"): which properties of the selected texts the
// change-text tool changes (style, alignment, angle, string) and to what. The style list
// holds the active data set's text styles by number. Modeless, made hidden with the main
// frame and shown by the command; 변경 applies through the active view, closing the
// dialog ends the tool. It keeps its values from one use of the command to the next.
#include "Control/MXToolDialogWindow.h"
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXChangeOptions.h"

#include <QDialog>

class CMXTextStyleList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// One step of the angle spin: above 359.9 becomes 0, below 0 becomes 359.
double MXStepChangeTextAngle(double dAngle, int nStep);

class CMXChangeTextDlg : public QDialog, public IMXChangeTextOptions, public IMXToolDialogWindow
{
public:
    enum
    {
        IDD = 242,
        IDC_CHECK_STYLE = 1075,
        IDC_CHECK_ALIGNMENT = 1076,
        IDC_CHECK_ANGLE = 1078,
        IDC_CHECK_TEXT = 1079,
        IDC_STYLE = 1157,
        IDC_HORIZONTAL = 1259,
        IDC_VERTICAL = 1260,
        IDC_ANGLE = 1110,
        IDC_SPIN = 1111,
        IDC_TEXT = 1106,
        IDC_APPLY = 1207
    };
    explicit CMXChangeTextDlg(QWidget* parent = nullptr);
    ~CMXChangeTextDlg() override;

    // The styles by name (sorted), each with its number; the first is chosen.
    void FillTextStyles(const CMXTextStyleList* pStyles);

    void OnCheckFont();
    void OnCheckAlignment();
    void OnCheckAngle();
    void OnCheckText();
    void OnDeltaposAngle(int nStep);
    void OnApply();

    // IMXChangeTextOptions.
    bool GetChangeFlags(int& nFlags) override;
    short GetTextStyleNumber() override;
    std::uint8_t GetAlignment() override;
    double GetAngle() override { return m_dAngle; }
    std::string GetText() override { return m_strText; }
    void EnableApply(bool bEnable) override;
    // IMXToolDialogWindow: the apply button goes off with the tool.
    void OnToolEnded(MXDialogAction action) override;

    // Enter keeps the dialog; Esc and the close box end the tool.
    void accept() override {}
    void reject() override;

    MXViewMessageSender m_fnSend;
    int m_bStyle = 0;
    int m_bAlignment = 0;
    int m_bAngle = 0;
    int m_bText = 0;
    double m_dAngle = 0.0;
    std::string m_strText;

private:
    // Reads every control; false when the angle field was refused.
    bool ReadControls();
    void ShowValues();

    QCheckBox* m_wndCheckStyle = nullptr;
    QCheckBox* m_wndCheckAlignment = nullptr;
    QCheckBox* m_wndCheckAngle = nullptr;
    QCheckBox* m_wndCheckText = nullptr;
    QComboBox* m_wndStyle = nullptr;
    QComboBox* m_wndHorizontal = nullptr;
    QComboBox* m_wndVertical = nullptr;
    QLineEdit* m_wndAngle = nullptr;
    QSpinBox* m_wndSpin = nullptr;
    QLineEdit* m_wndText = nullptr;
    QPushButton* m_wndApply = nullptr;
};
