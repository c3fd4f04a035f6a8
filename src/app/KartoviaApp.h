#pragma once
// The application object: starts the program (main window, command line, settings,
// command keys, window placement) and holds what lives for the whole run. The
// application-wide settings themselves are in the data core (MXAppSettings()), so that
// readers and writers without a window can use them.
#include "Platform/MXAcceleratorManager.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMXCommonUtil;
class CMXShortcutManager;
class QWidget;

class CKartoviaApp
{
public:
    // Builds the program's main window; nullptr ends the start-up.
    using MainWindowFactory = std::function<QMainWindow*()>;
    // Opens a map file at start; bPrint asks for it to be printed as well. false ends the start-up.
    using DocumentOpener = std::function<bool(const std::string& path, bool bPrint)>;

    CKartoviaApp();
    ~CKartoviaApp();
    CKartoviaApp(const CKartoviaApp&) = delete;
    CKartoviaApp& operator=(const CKartoviaApp&) = delete;

    // The main window; the plain placeholder window until a factory is installed.
    void SetMainWindowFactory(MainWindowFactory factory) { m_fnCreateMainWindow = std::move(factory); }
    // Without an opener a file named on the command line is not opened.
    void SetDocumentOpener(DocumentOpener opener) { m_fnOpenDocument = std::move(opener); }
    // Opens a map file through the installed opener; false without one.
    bool OpenDocumentFile(const std::string& path) { return m_fnOpenDocument && m_fnOpenDocument(path, false); }

    // Start-up; arguments without the program name. false: the program ends (usage or
    // version shown, no main window, a printed command-line file). A command-line
    // file that cannot be opened is reported and the program stays open, empty.
    bool InitInstance(const std::vector<std::string>& arguments);
    // Frees what start-up made, the main window included when it is still there.
    int ExitInstance();

    QMainWindow* MainWindow() const { return m_pMainWindow; }
    CMXAcceleratorManager& AcceleratorManager() { return m_accelerators; }
    CMXShortcutManager* ShortcutManager() const { return m_pShortcuts.get(); }
    CMXCommonUtil* CommonUtil() const { return m_pCommonUtil.get(); }

    // Gives the main window's actions the keys of the accelerator manager.
    void RebuildAccelerators();

    // Modeless dialogs keep their screen position under their window title.
    static void RestoreDialogPosition(QWidget* window);
    static void SaveDialogPosition(const QWidget* window);

private:
    void RegisterCommands();
    void ShowMainWindow();

    MainWindowFactory m_fnCreateMainWindow;
    DocumentOpener m_fnOpenDocument;
    QPointer<QMainWindow> m_pMainWindow;
    CMXAcceleratorManager m_accelerators;
    std::unique_ptr<CMXShortcutManager> m_pShortcuts;
    std::unique_ptr<CMXCommonUtil> m_pCommonUtil;
};

// The program's one application object.
CKartoviaApp& MXApp();

// The main window's title.
extern const char* const g_szMainWindowTitle;

// The window's size, position and maximised state as kept in value "Placement" of
// section "Window" (written when the main window closes, restored at start).
void MXSaveWindowPlacement(const QWidget* window);
// Restores the stored placement; false when none (or an unreadable one) is stored.
bool MXRestoreWindowPlacement(QWidget* window);
