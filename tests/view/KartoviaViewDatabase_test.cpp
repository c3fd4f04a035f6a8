// The view's database commands: binding an attribute store to a data set with the
// connect dialog and unbinding it with the disconnect dialog, as the operator does.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Acts on the next modal dialog once it runs.
void WhenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

class TitleHost : public IMXViewHost
{
public:
    void UpdateTitle() override { ++m_nTitles; }
    int m_nTitles = 0;
};

TEST(ViewDatabase, ConnectBindsTheChosenDataSetAndDisconnectUnbindsIt)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kartovia_viewdb_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string dbPath = (dir / "attr.mdb").string();
    CMXScriptedPrompts prompts;
    CKartoviaDoc doc;
    for (const char* path : {"/maps/a.zrm", "/maps/b.zrm"}) {
        auto* dataSet = new CMXVectorEngine;
        dataSet->m_pszFilePath = path;
        doc.GetMapFileSet().Add(dataSet);
    }
    CMXVectorEngine* reference = doc.GetMapFileSet().FindById(1);
    TitleHost host;
    CKartoviaView view(&doc, &host);

    // Connect the reference file "b.zrm" to a new Access store.
    auto connectReference = [&](QWidget* dialog) {
        MXFindControl<QRadioButton>(dialog, 1177)->click();
        MXFindControl<QComboBox>(dialog, 1008)->setCurrentIndex(1);
        MXFindControl<QLineEdit>(dialog, 1001)->setText(QString::fromStdString(dbPath));
        EXPECT_EQ(MXFindControl<QComboBox>(dialog, 1174)->currentText(), "b.zrm");
        MXFindControl<QPushButton>(dialog, 1)->click();
    };
    WhenModal(connectReference);
    EXPECT_TRUE(view.OnCommand(MX_ID_DB_CONNECT));
    const CMXDBEngine* engine = doc.GetDBEngines().FindByDataSetId(1);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(doc.GetDBEngines().FindByDataSetId(0), nullptr);
    EXPECT_EQ(reference->m_pszDescription, dbPath + ";" + MX_DRIVER_ACCESS);
    EXPECT_EQ(host.m_nTitles, 1);

    // The same data set again: refused, and the dialog stays open with the reason.
    prompts.Clear();
    WhenModal([&](QWidget* dialog) {
        connectReference(dialog);
        EXPECT_TRUE(dialog->isVisible());
        qobject_cast<QDialog*>(dialog)->reject();
    });
    view.OnCommand(MX_ID_DB_CONNECT);
    EXPECT_EQ(prompts.ShownTexts(), (std::vector<std::string>{"Aleady, Database was Connected.."}));
    EXPECT_EQ(doc.GetDBEngines().GetSize(), 1);

    // No store named, then one that cannot be made: each reason is shown, naming the
    // store, and the dialog stays open for another choice.
    prompts.Clear();
    const std::string unreachable = (dir / "missing-folder" / "attr.mdb").string();
    WhenModal([&](QWidget* dialog) {
        MXFindControl<QComboBox>(dialog, 1008)->setCurrentIndex(1);
        MXFindControl<QLineEdit>(dialog, 1001)->setText(QString());
        MXFindControl<QPushButton>(dialog, 1)->click();
        EXPECT_TRUE(dialog->isVisible());
        MXFindControl<QLineEdit>(dialog, 1001)->setText(QString::fromStdString(unreachable));
        MXFindControl<QPushButton>(dialog, 1)->click();
        EXPECT_TRUE(dialog->isVisible());
        qobject_cast<QDialog*>(dialog)->reject();
    });
    view.OnCommand(MX_ID_DB_CONNECT);
    ASSERT_EQ(prompts.ShownTexts().size(), 2u);
    EXPECT_EQ(prompts.ShownTexts()[0], "데이터베이스 파일을 지정하십시오.");
    EXPECT_NE(prompts.ShownTexts()[1].find(unreachable), std::string::npos);
    EXPECT_EQ(doc.GetDBEngines().FindByDataSetId(0), nullptr);

    WhenModal([](QWidget* dialog) {
        auto* list = MXFindControl<QTreeWidget>(dialog, 1178);
        list->topLevelItem(1)->setSelected(true);
        MXFindControl<QPushButton>(dialog, 1199)->click();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_TRUE(view.OnCommand(MX_ID_DB_DISCONNECT));
    EXPECT_EQ(doc.GetDBEngines().GetSize(), 0);
    EXPECT_EQ(reference->m_pszDescription, "");
    std::filesystem::remove_all(dir);
}

} // namespace
