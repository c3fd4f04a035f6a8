#pragma once
// Sends a service message to the program's main window (MXMainWindow), as the dialogs
// that live beside it do; 0 when there is no main window or it takes no messages.
#include <cstdint>

std::intptr_t MXSendToMainWindow(int id, std::uintptr_t wParam, std::intptr_t lParam);
