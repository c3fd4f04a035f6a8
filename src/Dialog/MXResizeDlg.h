#pragma once
// The resize dialog ("크기 변경"): with "확대/축소 비율" on, entities are scaled by the
// two factors (equal when "가로 세로 동일비율" is on); otherwise the cursor's distance
// gives the factor. Modeless, made hidden with the main frame and shown by the resize
// command; closing it ends the tool.
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXEditOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CMXResizeDlg : public QDialog, public IMXResizeOptions
{
public:
    enum
    {
        IDD = 234,
        IDC_SCALE_X = 1248,
        IDC_SCALE_Y = 1249,
        IDC_SAME_RATIO = 1075,
        IDC_USE_SCALE = 1251
    };
    explicit CMXResizeDlg(QWidget* parent = nullptr);
    ~CMXResizeDlg() override;

    void OnUseScale();
    void OnSameRatio();
    void OnScaleXChange();
    void OnScaleYChange();
    // Leaving a factor field (or Enter in it): a refused factor is told at once.
    void OnScaleEdited();

    // IMXResizeOptions: each reads the controls first. A factor that is not above 0 is
    // refused with a message and the last good factor kept.
    bool IsUseScale() override;
    double GetScaleX() override;
    double GetScaleY() override;

    // Enter reads the values and hides the dialog (the tool goes on); Esc and the close
    // box end the tool.
    void accept() override;
    void reject() override;

    MXViewMessageSender m_fnSend;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    int m_bSameRatio = 0;
    int m_bUseScale = 0;

private:
    // False when a factor field is refused (told when bTell is set; while the operator
    // types, a text such as "0" on the way to "0.5" is only not taken).
    bool ReadControls(bool bTell);
    void ShowControls();

    QLineEdit* m_wndScaleX = nullptr;
    QLineEdit* m_wndScaleY = nullptr;
    QCheckBox* m_wndSameRatio = nullptr;
    QCheckBox* m_wndUseScale = nullptr;
    CMXNumberField m_scaleXField;
    CMXNumberField m_scaleYField;
};

void MXInstallResizeDialog();
