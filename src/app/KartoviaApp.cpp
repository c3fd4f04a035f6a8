#include "app/KartoviaApp.h"

#include "Control/MXDialogFit.h"
#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommandCatalog.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Utility/MXCommandLine.h"
#include "app/MXShortcutManager.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>

const char* const g_szMainWindowTitle = "Kartovia 1.0 (공개버전)";

namespace {
const char* const kWindowSection = "Window";
const char* const kPlacementValue = "Placement";

QMainWindow* CreatePlaceholderWindow()
{
    auto* window = new QMainWindow;
    window->resize(1024, 768);
    return window;
}
} // namespace

CKartoviaApp& MXApp()
{
    static CKartoviaApp app;
    return app;
}

CKartoviaApp::CKartoviaApp() : m_fnCreateMainWindow(CreatePlaceholderWindow) {}

CKartoviaApp::~CKartoviaApp() = default;

void CKartoviaApp::RestoreDialogPosition(QWidget* window)
{
    MXRestoreDialogPosition(window);
}

void CKartoviaApp::SaveDialogPosition(const QWidget* window)
{
    MXSaveDialogPosition(window);
}

void CKartoviaApp::RegisterCommands()
{
    MXRegisterCommandCatalog(m_accelerators);
    m_accelerators.LoadFromProfile();
    CMXAppSettings& settings = MXAppSettings();
    m_accelerators.BindFunctionKeys({settings.m_arrFunctionKeyCommand.begin(), settings.m_arrFunctionKeyCommand.end()});
    m_pShortcuts = std::make_unique<CMXShortcutManager>(m_accelerators);
    m_pShortcuts->Attach(m_pMainWindow);
    // The keyboard settings return to this map.
    m_accelerators.KeepAsDefault();
}

void CKartoviaApp::RebuildAccelerators()
{
    if (m_pShortcuts)
        m_pShortcuts->Rebuild();
}

void CKartoviaApp::ShowMainWindow()
{
    if (MXRestoreWindowPlacement(m_pMainWindow)) {
        m_pMainWindow->show();
        return;
    }
    // The first start: most of the screen, maximised where the window system lets it.
    if (const QScreen* screen = m_pMainWindow->screen()) {
        const QRect available = screen->availableGeometry();
        m_pMainWindow->setGeometry(available.adjusted(available.width() / 20, available.height() / 20,
                                                      -available.width() / 20, -available.height() / 20));
    }
    m_pMainWindow->showMaximized();
}

bool CKartoviaApp::InitInstance(const std::vector<std::string>& arguments)
{
    m_pMainWindow = m_fnCreateMainWindow ? m_fnCreateMainWindow() : nullptr;
    if (!m_pMainWindow)
        return false;
    MXSetMainWindow(m_pMainWindow);
    // Installed first: the widening runs before it, as filters run the last installed first.
    MXInstallDialogPlacement();
    MXInstallDialogFit();
    // Every window without an icon of its own (map windows, dialogs) shows the program's.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/program/kartovia.svg")));
    m_pMainWindow->setWindowTitle(QString::fromUtf8(g_szMainWindowTitle));
    MXProfile::WriteProfileString(std::string(), MXAppKey::ClassName, m_pMainWindow->metaObject()->className());
    m_pMainWindow->setAcceptDrops(true);

    const MXStartupCommand command = MXParseStartupCommand(arguments);
    if (command.scan.scale)
        MXProfile::WriteProfileInt("PrintConfiguration", "Scale", *command.scan.scale);
    if (command.scan.print)
        MXAppSettings().m_bPrintMode = true;
    for (const MXCommandLineScan::Box box : command.scan.boxes)
        MXMessageBox(box == MXCommandLineScan::Usage ? g_szCommandLineUsage : g_szCommandLineVersion, "Kartovia",
                     MXPromptIcon::None);
    if (command.scan.EndsProgram())
        return false;

    // The settings and keys are in place before a command-line map is read: the
    // readers use the table paths and decimal places.
    MXReadAppSettings(MXAppSettings());
    RegisterCommands();

    if (command.shell != MXStartupCommand::Nothing && m_fnOpenDocument) {
        const bool bPrint = command.shell == MXStartupCommand::Print;
        // A file that cannot be opened has been reported; the program stays open,
        // without a map. A printed file ends the program, as the print command of
        // the shell does.
        m_fnOpenDocument(command.fileName, bPrint);
        if (bPrint)
            return false;
    }

    ShowMainWindow();
    m_pCommonUtil = std::make_unique<CMXCommonUtil>();
    return true;
}

int CKartoviaApp::ExitInstance()
{
    m_pCommonUtil.reset();
    m_pShortcuts.reset();
    MXSetMainWindow(nullptr);
    delete m_pMainWindow.data();
    MXProfile::Flush();
    return 0;
}

void MXSaveWindowPlacement(const QWidget* window)
{
    if (!window)
        return;
    MXProfile::WriteProfileString(kWindowSection, kPlacementValue, window->saveGeometry().toBase64().toStdString());
}

bool MXRestoreWindowPlacement(QWidget* window)
{
    if (!window || !MXProfile::HasProfileValue(kWindowSection, kPlacementValue))
        return false;
    const std::string stored = MXProfile::GetProfileString(kWindowSection, kPlacementValue);
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(stored), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && window->restoreGeometry(*decoded);
}
