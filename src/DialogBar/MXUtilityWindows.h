#pragma once
// The utilities' windows in the main frame: the command window in the docking pane
// "결과창", wired to the active map view, and the measuring tools' result dialogs.
class CMainFrame;

// Registers the windows with the frame; frames made afterwards use them.
void MXInstallUtilityWindows();
