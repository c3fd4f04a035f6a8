/*
 * Drives the dialogs that bind a database to a data set and release it again, by setting controls,
 * pressing buttons and reading back the dialog's members, the engine list and the disk. The
 * fixture supplies four data sets with invented paths and a temporary directory for real files.
 * Where a dialog needs data sets they are passed in before OnInitDialog, which fills the controls
 * from them. File choices and prompts are scripted, so nothing waits for an operator.
 */
#include "Database/ui/MXDBConnectDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DBConnectDlgTest : public ::testing::Test
{
protected:
    DBConnectDlgTest()
    {
        // The process number keeps test processes that run at the same time out of each other's
        // directory, which the destructor removes with its contents.
        m_dir = std::filesystem::temp_directory_path() / ("kartovia_dbdlg_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        // Two paths end in the same file name on purpose, to see how the reference list deals with
        // it.
        const char* paths[] = {"/maps/a.zrm", "/maps/b.zrm", "/other/b.zrm", "/maps/c.zrm"};
        for (int i = 0; i < 4; ++i) {
            m_sets[i].m_pszFilePath = paths[i];
            // The entries point into a member array, so the addresses hold while the vector grows.
            m_entries.push_back({static_cast<short>(i), &m_sets[i]});
        }
    }
    ~DBConnectDlgTest() override { std::filesystem::remove_all(m_dir); }

    QStringList Items(const QComboBox* combo) const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    std::filesystem::path m_dir;
    CMXVectorEngine m_sets[4];
    std::vector<MXDataSetEntry> m_entries;
    CMXScriptedPrompts m_prompts;
};

TEST_F(DBConnectDlgTest, OffersTheTypesAndTheOtherDataSetsOnce)
{
    CMXDBConnectDlg dialog;
    dialog.SetDataSets(m_entries, 1);
    dialog.OnInitDialog();
    auto* types = MXFindControl<QComboBox>(&dialog, 1008);
    EXPECT_EQ(Items(types), (QStringList{"Database Type Zra (*.zra)", "Microsoft Access Driver (*.mdb)",
                                         "Driver do Microsoft dBase (*.dbf)"}));
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1175)->text(), "b.zrm");
    auto* references = MXFindControl<QComboBox>(&dialog, 1174);
    // Files are listed by name without directory. Two of the sets are called b.zrm, yet that name
    // appears once.
    EXPECT_EQ(Items(references), (QStringList{"a.zrm", "b.zrm", "c.zrm"}));
    EXPECT_FALSE(references->isEnabled());
    // The reference combo and the edit for the set's own name exclude each other; this button
    // switches from the edit to the combo.
    MXFindControl<QRadioButton>(&dialog, 1177)->click();
    EXPECT_TRUE(references->isEnabled());
    EXPECT_FALSE(MXFindControl<QLineEdit>(&dialog, 1175)->isEnabled());
    references->setCurrentIndex(2);
    // OK needs a store to connect.
    MXFindControl<QLineEdit>(&dialog, 1001)->setText("/maps/attr.zra");
    MXFindControl<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.m_nFileChoice, 1);
    EXPECT_EQ(dialog.m_strReferenceFile, "c.zrm");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DBConnectDlgTest, BrowseAndOkShapeThePath)
{
    CMXScriptedFileChooser chooser;
    chooser.PushPath((m_dir / "picked.dbf").string());
    CMXDBConnectDlg dialog;
    dialog.SetDataSets(m_entries, 0);
    dialog.OnInitDialog();
    MXFindControl<QComboBox>(&dialog, 1008)->setCurrentIndex(2);
    MXFindControl<QPushButton>(&dialog, 1009)->click();
    ASSERT_EQ(chooser.Asked().size(), 1u);
    // The extension follows the type chosen just before, index 2, which is dBase.
    EXPECT_EQ(chooser.Asked()[0].defaultExtension, "dbf");
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1001)->text().toStdString(), (m_dir / "picked.dbf").string());

    // The Access type gets ".mdb" only when the path holds no point at all.
    struct Case
    {
        std::string typed;
        // In the second case the point belongs to the directory, and that alone is enough to leave
        // the path as typed.
        std::string expected;
    } cases[] = {{"/maps/attr", "/maps/attr.mdb"}, {"/maps.v2/attr", "/maps.v2/attr"}};
    for (const Case& c : cases) {
        CMXDBConnectDlg ok;
        ok.OnInitDialog();
        MXFindControl<QComboBox>(&ok, 1008)->setCurrentIndex(1);
        MXFindControl<QLineEdit>(&ok, 1001)->setText(QString::fromStdString(c.typed));
        ok.OnOK();
        EXPECT_EQ(ok.m_strDatabasePath, c.expected);
        EXPECT_EQ(ok.m_strTypeText, MX_DRIVER_ACCESS);
    }
    // Has to be checked before the next part, which shares these prompts and adds a notice.
    EXPECT_TRUE(m_prompts.ShownTexts().empty());

    // A file the owner cannot write becomes writable, with the notice.
    const std::string locked = (m_dir / "locked.mdb").string();
    std::ofstream(locked) << "x";
    ::chmod(locked.c_str(), 0444);
    CMXDBConnectDlg ro;
    ro.OnInitDialog();
    // The file has lost its write permission by now, so OK meets an existing path that is
    // read-only.
    MXFindControl<QLineEdit>(&ro, 1001)->setText(QString::fromStdString(locked));
    ro.OnOK();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("This file status is \"Read-Only\"", 0), 0u);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(locked.c_str(), &info), 0);
    // Looks at the permission bit itself. Trying to open the file would prove nothing under an
    // account that may write regardless of the mode.
    EXPECT_TRUE(info.st_mode & S_IWUSR);
}

TEST_F(DBConnectDlgTest, DisconnectUnbindsTheSelectedRow)
{
    CMXDBEngineArray engines;
    const std::string dbPath = (m_dir / "attr.mdb").string();
    // The file does not exist yet, so connecting creates an empty one and adds its engine for data
    // set 2.
    ASSERT_EQ(MXConnectStore(engines, 2, dbPath, MX_DRIVER_ACCESS), MXConnectStatus::CreatedEmpty);
    // The description holds the path and the driver, joined by a semicolon. The list shows the
    // part before the semicolon in its third column.
    m_sets[2].SetDescription((dbPath + ";" + MX_DRIVER_ACCESS).c_str());
    CMXDBDisconnectDlg dialog;
    dialog.SetDataSets(m_entries, &engines);
    dialog.OnInitDialog();
    auto* list = MXFindControl<QTreeWidget>(&dialog, 1178);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->topLevelItem(2)->text(0), "2");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "/other/b.zrm");
    EXPECT_EQ(list->topLevelItem(2)->text(2).toStdString(), dbPath);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "");

    MXFindControl<QPushButton>(&dialog, 1199)->click();
    EXPECT_EQ(engines.GetSize(), 1) << "nothing selected: nothing unbound";
    list->topLevelItem(2)->setSelected(true);
    MXFindControl<QPushButton>(&dialog, 1199)->click();
    // Unbinding takes out the engine and empties the description, so the set does not keep naming
    // a store it no longer uses.
    EXPECT_EQ(engines.GetSize(), 0);
    EXPECT_EQ(m_sets[2].m_pszDescription, "");
    EXPECT_EQ(list->topLevelItem(2)->text(2), "");
    EXPECT_TRUE(std::filesystem::exists(dbPath)) << "the store itself stays";
}

} // namespace
