// The view's schema and attribute update commands: each needs a store of the active
// data set (or any store, for the schema view) and opens its dialog on it.
#include "Control/MXDialogUtil.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void WhenModal(std::function<void(QWidget*)> act)
{
    // Call this before the command that opens the dialog, because that command blocks until the
    // dialog is closed.
    QTimer::singleShot(0, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

// Overrides nothing, so the interface's own default answers serve the view.
class NoHost : public IMXViewHost
{
};

} // namespace

TEST(ViewSchemaCommands, NeedAStoreThenOpenTheirDialogOnIt)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kartovia_viewschema_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    CMXScriptedPrompts prompts;
    CKartoviaDoc doc;
    auto* dataSet = new CMXVectorEngine;
    dataSet->m_pszFilePath = "/maps/a.zrm";
    doc.GetMapFileSet().Add(dataSet);
    NoHost host;
    CKartoviaView view(&doc, &host);

    // The order matters: titles below is matched to this array by index.
    const int commands[] = {MX_ID_DB_SCHEMA_FILE, MX_ID_DB_SCHEMA_VIEW, MX_ID_DB_TABLE_FIELD,
                            MX_ID_DB_ATTRIBUTE_UPDATE};
    // True means the command was handled, not that a dialog opened. No modal callback is queued in
    // this pass, since each command should stop at its prompt.
    for (const int id : commands)
        EXPECT_TRUE(view.OnCommand(id)) << id;
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>(4, "First, Connect Database..."));

    const std::string dbPath = (dir / "attr.mdb").string();
    // The store is registered under the data set's id, which is also the key used to disconnect
    // it. Any status but OpenFailed is accepted.
    ASSERT_NE(MXConnectStore(doc.GetDBEngines(), dataSet->m_nDataSetId, dbPath, MX_DRIVER_ACCESS),
              MXConnectStatus::OpenFailed);
    const char* titles[] = {"스키마 파일 생성", "데이터베이스 스키마 보기", "Table, Field 추가", "속성 변경..."};
    for (std::size_t i = 0; i < 4; ++i) {
        // Capturing this by reference works because OnCommand returns only after the dialog has
        // closed, so the title is already filled in when it is compared.
        QString shown;
        WhenModal([&shown](QWidget* dialog) {
            shown = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        });
        EXPECT_TRUE(view.OnCommand(commands[i]));
        EXPECT_EQ(shown, QString::fromUtf8(titles[i]));
    }
    // The table-field dialog names the store it works on.
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(MXFindControl<QLineEdit>(dialog, 1002)->text().toStdString(), dbPath);
        static_cast<QDialog*>(dialog)->reject();
    });
    view.OnCommand(MX_ID_DB_TABLE_FIELD);
    // Disconnect before deleting the folder, so that the store is not still open on a file being
    // removed.
    MXDisconnectStore(doc.GetDBEngines(), dataSet->m_nDataSetId);
    std::filesystem::remove_all(dir);
}
