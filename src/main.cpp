#include "Platform/Prompt.h"
#include "app/KartoviaApp.h"
#include "app/MXMessageBoxResponder.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("Quorvane");
    QCoreApplication::setApplicationName("Kartovia");
    CMXMessageBoxResponder prompts;
    MXSetPromptResponder(&prompts);

    // Qt has taken its own options out of the arguments by now.
    std::vector<std::string> arguments;
    const QStringList list = QCoreApplication::arguments();
    for (qsizetype i = 1; i < list.size(); ++i)
        arguments.push_back(list[i].toStdString());

    CKartoviaApp& app = MXApp();
    int result = 0;
    if (app.InitInstance(arguments))
        result = QApplication::exec();
    app.ExitInstance();
    MXSetPromptResponder(nullptr);
    return result;
}
