#pragma once
// The command window ("결과창"): a docked pane filled by the command edit, in which the
// operator types coordinate commands and the program prints its running messages.
#include "Utility/ui/MXCommandEdit.h"

#include <QWidget>

class CMXCommandDlgBar : public QWidget
{
public:
    enum
    {
        IDC_COMMAND_BAR = 161
    };
    explicit CMXCommandDlgBar(QWidget* parent = nullptr);

    // The origin of the relative commands: every click of a map view sets it.
    void SetLastPoint(const CMXVertex& point) { m_wndEdit->SetLastPoint(point); }
    void PrintMessage(const std::string& text) { m_wndEdit->PrintMessage(text); }
    // True when nothing is typed after the prompt: the map view then keeps Backspace.
    bool IsInputEmpty() const { return m_wndEdit->IsInputEmpty(); }
    // A character the map view passes on.
    void OnChar(int nChar) { m_wndEdit->TypeChar(nChar); }

    CMXCommandEdit* Edit() const { return m_wndEdit; }

private:
    CMXCommandEdit* m_wndEdit = nullptr;
};
