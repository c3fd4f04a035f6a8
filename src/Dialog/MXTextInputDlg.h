#pragma once
// The text input dialog ("글자 입력"): the text style, the angle, the horizontal and
// vertical alignment and the text to place. Modeless, made hidden with the main frame,
// filled and shown by the text command; OK and Cancel end the input tool. The style list
// keeps style numbers; the dialog remembers the entry last used and selects it again the
// next time the text command starts.
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXInputOptions.h"

#include <QDialog>

#include <string>

class CMXTextStyleList;
class QComboBox;
class QLineEdit;
class QSpinBox;

class CMXTextInputDlg : public QDialog, public IMXTextInputOptions
{
public:
    enum
    {
        IDD = 136,
        IDC_HORIZONTAL = 1001,
        IDC_TEXT = 1106,
        IDC_ANGLE = 1110,
        IDC_SPIN = 1111,
        IDC_STYLE = 1157,
        IDC_VERTICAL = 1261
    };
    explicit CMXTextInputDlg(QWidget* parent = nullptr);
    ~CMXTextInputDlg() override;

    // Lists the styles by name and selects the remembered entry (held within the list).
    void SetTextStyleList(const CMXTextStyleList* pStyles);
    void OnTextChange();
    void OnAngleSpin(int nStep);

    // IMXTextInputOptions.
    // Remembers the selected entry and returns its style number (-1 for none).
    int GetTextStyle() override;
    std::string GetText() override;
    std::uint8_t GetAlignment() override;
    double GetAngle() override;
    void ClearText() override;

    // Enter and Esc both end the input tool.
    void accept() override;
    void reject() override;

protected:
    // The dialog has no buttons: Enter stands for OK.
    void keyPressEvent(QKeyEvent* event) override;

public:
    MXViewMessageSender m_fnSend;
    int m_nStyleIndex = 0;
    double m_dAngle = 0.0;
    std::string m_strText;

private:
    void ReadControls();

    QLineEdit* m_wndText = nullptr;
    QComboBox* m_wndVertical = nullptr;
    QComboBox* m_wndHorizontal = nullptr;
    QComboBox* m_wndStyle = nullptr;
    QLineEdit* m_wndAngle = nullptr;
    QSpinBox* m_wndSpin = nullptr;
    CMXNumberField m_angleField;
};

void MXInstallTextInputDialog();
