#include "MXStartup.h"
#include "MXTransformationDlg.h"
#include "Platform/Prompt.h"
#include "Utility/MXTransformationClient.h"
#include "app/KartoviaApp.h"
#include "app/MXMessageBoxResponder.h"
#include "app/MainFrame.h"
#include "view/MXTimingRun.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("Quorvane");
    QCoreApplication::setApplicationName("Kartovia");
    MXInstallQtTranslations();
    CMXMessageBoxResponder prompts;
    MXSetPromptResponder(&prompts);
    CMXTransformationClient::SetParameterDialogHandler(&MXRunTransformationDialog);

    // Qt has taken its own options out of the arguments by now.
    std::vector<std::string> arguments;
    const QStringList list = QCoreApplication::arguments();
    for (qsizetype i = 1; i < list.size(); ++i)
        arguments.push_back(list[i].toStdString());

    CKartoviaApp& app = MXApp();
    MXConnectMainFrame(app);
    int result = 0;
    if (app.InitInstance(arguments)) {
        if (auto* frame = qobject_cast<CMainFrame*>(app.MainWindow()))
            frame->AttachShortcutManager(app.ShortcutManager());
        MXStartTimingRun(app);
        result = QApplication::exec();
    }
    app.ExitInstance();
    MXSetPromptResponder(nullptr);
    return result;
}
