#pragma once
// The map view's own progress dialog: the program's progress dialog with a percentage
// label beside the bar and a stored status text. The view keeps one; nothing runs it yet.
#include "Control/MXProgressDlg.h"

#include <string>

class QLabel;

class CMXViewProgressDlg : public CMXProgressDlg
{
public:
    enum
    {
        IDD = 355,
        IDC_PERCENT = 1504
    };

    explicit CMXViewProgressDlg(QWidget* pParent = nullptr);

    void SetRange(int nLower, int nUpper);
    // Each moves the bar as the program's progress dialog does, then shows the percentage
    // of the new position; each returns the previous position.
    int SetPos(int nPos);
    int OffsetPos(int nDelta);
    int StepIt();
    // Shows the stored status text.
    void ShowStatus();
    // The percentage label's text for a position: (position - lower) * 100 / (upper - lower)
    // in whole numbers, wrapped below 100 past the upper bound; 0 for an empty range.
    static int Percent(int nPos, int nLower, int nUpper);

    std::string m_strStatus;
    int m_nCount = 0;

private:
    void ShowPercent();

    QLabel* m_wndPercent = nullptr;
    int m_nLower = 0;
    int m_nUpper = 100;
};
