#pragma once
// Registers with the main frame the modeless dialogs of the change-height, change-entity,
// change-text and hole-polygon tools, so the frame makes them hidden when it is made.
void MXInstallChangeToolDialogs();
