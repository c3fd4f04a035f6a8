/*
 * Passes a message to the main window if a cast finds the message interface there; a null window
 * also casts to null.
 */
#include "Control/MXMainWindowMessage.h"

#include "Control/MXDialogUtil.h"
#include "Platform/UserMessages.h"

std::intptr_t MXSendToMainWindow(int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto* target = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow());
    return target ? target->HandleUserMessage(id, wParam, lParam) : 0;
}
