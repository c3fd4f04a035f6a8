#pragma once
// Connects the application's start-up to the program's main frame and its one map
// document: the main window is a CMainFrame with its autosave timer running, a file
// named on the command line opens as the document in a map window, and the map
// window's New closes the open document first.
#include "app/MXFrameStartup.h"

class CKartoviaApp;

void MXConnectMainFrame(CKartoviaApp& app);

// Loads Qt's Korean translations from the Qt installation, so that Qt's own dialogs
// and buttons (file dialogs, OK and Cancel, ...) speak the program's language. false
// when they are not installed; the standard texts then stay in English.
bool MXInstallQtTranslations();
