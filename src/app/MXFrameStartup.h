#pragma once
// The window layer's part of the start-up: the application's main window is a CMainFrame
// with its autosave timer running, a file named on the command line opens as the document
// in a map window (and is printed when asked), and the map window's New closes the open
// document first.
#include <functional>

class CKartoviaApp;
class CMainFrame;

// Prints the opened map through its view.
constexpr int MX_ID_FILE_PRINT_DIRECT = 57608;

// fnFitFrame: what the layers above the frame add to each new main frame (its docking bars).
void MXConnectFrameToApp(CKartoviaApp& app, std::function<void(CMainFrame&)> fnFitFrame);
