/*
 * Starts the program, runs its event loop and shuts it down. The Qt application object comes
 * first, then the handlers that answer prompts and parameter questions, so that start-up code can
 * already ask. The event loop runs only if InitInstance succeeds, while ExitInstance is called
 * either way.
 */
#include "MXStartup.h"
#include "MXTransformationDlg.h"
#include "Platform/HeapSettings.h"
#include "Platform/Prompt.h"
#include "Utility/MXCommandLine.h"
#include "Utility/MXTransformationClient.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaApp.h"
#include "app/MXMessageBoxResponder.h"
#include "app/MainFrame.h"
#include "view/MXTimingRun.h"

#include <QApplication>
#include <optional>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Both names are set early because a default-constructed QSettings takes its storage place
    // from them.
    QCoreApplication::setOrganizationName("Quorvane");
    QCoreApplication::setApplicationName("Kartovia");
    MXInstallQtTranslations();
    CMXMessageBoxResponder prompts;
    MXSetPromptResponder(&prompts);
    CMXTransformationClient::SetParameterDialogHandler(&MXRunTransformationDialog);

    // Qt has taken its own options out of the arguments by now.
    std::vector<std::string> arguments;
    const QStringList list = QCoreApplication::arguments();
    // Entry 0 is the program's own name and is skipped.
    for (qsizetype i = 1; i < list.size(); ++i)
        arguments.push_back(list[i].toStdString());

    // The memory for a large map named on the command line is taken in while the window
    // is built.
    std::optional<CMXHeapReserve> reserve;
    const MXStartupCommand command = MXParseStartupCommand(arguments);
    if (command.shell != MXStartupCommand::Nothing)
        if (const std::size_t bytes = CMXVectorEngine::ExpectedOpenMemory(command.fileName))
            reserve.emplace(bytes);

    CKartoviaApp& app = MXApp();
    MXConnectMainFrame(app);
    int result = 0;
    const bool bStarted = app.InitInstance(arguments);
    // The reserve is let go as soon as InitInstance has returned, whether or not it succeeded.
    reserve.reset();
    if (bStarted) {
        if (auto* frame = qobject_cast<CMainFrame*>(app.MainWindow()))
            frame->AttachShortcutManager(app.ShortcutManager());
        MXStartTimingRun(app);
        result = QApplication::exec();
    }
    app.ExitInstance();
    // The responder is a local of main and is destroyed on return, so the pointer to it is
    // withdrawn first.
    MXSetPromptResponder(nullptr);
    return result;
}
