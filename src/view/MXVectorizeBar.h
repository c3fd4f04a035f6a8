#pragma once
// The small step bar of raster line tracing: the background choice and the three
// answers to a paused trace. It tells the view through its user messages; the view
// enables the buttons while a trace waits for the operator.
#include <QDialog>

class IMXUserMessageTarget;
class QComboBox;
class QPushButton;

class CMXVectorizeBar : public QDialog
{
public:
    enum
    {
        IDD = 289,
        IDC_BACKGROUND = 1384,
        IDC_BACK = 1023,
        IDC_END = 1030,
        IDC_PROCEED = 1185
    };

    // The target (the view) is borrowed and outlives the bar.
    explicit CMXVectorizeBar(IMXUserMessageTarget* pView);

    // The three buttons together.
    void EnableButtons(bool bEnable);
    // 0 "BASE WHITE", 1 "BASE BLACK".
    int m_nBackground = 0;

private:
    void Send(int id);

    IMXUserMessageTarget* m_pView = nullptr;
    QComboBox* m_wndBackground = nullptr;
    QPushButton* m_wndButtons[3] = {};
};
