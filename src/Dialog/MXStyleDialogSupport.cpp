/*
 * Passes requests to the main window, whose integer results carry pointers back, and converts text
 * and numbers for the dialogs.
 */
#include "Dialog/MXStyleDialogSupport.h"

#include "Control/MXMainWindowMessage.h"
#include "Platform/FrameServices.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"

#include <QLineEdit>

CMXUndoManager* MXFrameUndoManager()
{
    return reinterpret_cast<CMXUndoManager*>(MXSendToMainWindow(UWM_MX_GET_UNDO_MANAGER, 0, 0));
}

void MXRedrawMap()
{
    MXSendToMainWindow(UWM_MX_REDRAW_VIEW, 1, 0);
}

void MXForgetPickedEntities()
{
    if (auto* select = reinterpret_cast<CMXSelect*>(MXSendToMainWindow(UWM_MX_GET_SELECT, 0, 0))) {
        // Only an idle selection gets Reset; in any other state it is restarted instead.
        if (select->m_nSelectState == MX_SELECT_IDLE)
            select->Reset();
        else
            select->Restart();
    }
    MXSendToMainWindow(UWM_MX_RESET_ENTITY_INFO, 0, 0);
}

void MXCommandPrompt(const char* text)
{
    MXFrameServices().AddCommandMessage(text, MX_COMMAND_INFO);
}

QString MXFromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString MXNumberText(double value)
{
    // Fifteen significant digits drop binary noise: 0.1 + 0.2 shows as 0.3.
    return QString::number(value, 'g', 15);
}

double MXReadNumber(const QLineEdit* edit)
{
    // A null edit reads as 0, like unreadable text.
    return edit ? edit->text().trimmed().toDouble() : 0.0;
}
