#pragma once
// The contour interpolation dialog ("등고선 자동생성"): how many lines the tool lays
// between two selected contours and the elevation step between them. Modeless, made
// hidden with the main frame and shown by the command; leaving a field takes its value,
// and the tool reads the fields again at every run.
#include "Dialog/MXInputDialogSupport.h"
#include "general/MXInterpolateContourTool.h"

#include <QDialog>

class QLineEdit;

class CMXContourAutoDlg : public QDialog, public IMXContourAutoOptions
{
public:
    enum
    {
        IDD = 9164,
        IDC_COUNT = 1577,
        IDC_INTERVAL = 1150
    };
    explicit CMXContourAutoDlg(QWidget* parent = nullptr);
    ~CMXContourAutoDlg() override;

    // A count that is no whole number from 0 to 100, or an interval that is no number,
    // is refused with the standard message and the last good value kept.
    void ReadControls();
    int GetCount() override;
    double GetInterval() override;

    void accept() override;

    int m_nCount = CMXInterpolateContourTool::kDefaultCount;
    double m_dInterval = CMXInterpolateContourTool::kDefaultInterval;

private:
    QLineEdit* m_wndCount = nullptr;
    QLineEdit* m_wndInterval = nullptr;
    CMXNumberField m_intervalField;
    QString m_strRefusedCount;
};

void MXInstallContourAutoDialog();
