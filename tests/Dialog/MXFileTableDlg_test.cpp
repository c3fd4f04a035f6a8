// The import and export dialogs: the browse buttons and what the caller gets on confirm.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Dialog/MXExportFileDlg.h"
#include "Dialog/MXImportFileDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The steps shared by both dialogs. The ids of the map file's edit and of the browse buttons
// differ and are passed in; the table edit has one id in the common base. An ASSERT that fails
// here leaves this helper only, and the calling test goes on.
template <class Dialog> void BrowseAndConfirm(int nFileEdit, int nFileBrowse, int nTableBrowse)
{
    Dialog dialog;
    auto* file = MXFindControl<QLineEdit>(&dialog, nFileEdit);
    auto* table = MXFindControl<QLineEdit>(&dialog, CMXFileTableDlg::IDC_TABLE);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(table, nullptr);
    // Gives the edit a path first, so that a cancelled browse has something to preserve and the
    // chooser has a name to start from.
    file->setText("/maps/old.zrm");
    // Answers are handed out in the order they are pushed, one for each browse click: cancel, then
    // the map path, then the table path. The clicks below must keep that order.
    CMXScriptedFileChooser chooser;
    chooser.PushCancel();
    chooser.PushPath("/maps/new.dxf");
    chooser.PushPath("/tables/codes.tbl");
    MXFindControl<QPushButton>(&dialog, nFileBrowse)->click();
    EXPECT_EQ(file->text(), "/maps/old.zrm"); // cancelled: as it was
    MXFindControl<QPushButton>(&dialog, nFileBrowse)->click();
    EXPECT_EQ(file->text(), "/maps/new.dxf");
    MXFindControl<QPushButton>(&dialog, nTableBrowse)->click();
    EXPECT_EQ(table->text(), "/tables/codes.tbl");
    // The cancelled request counts as well, which is why three are expected for two chosen paths.
    ASSERT_EQ(chooser.Asked().size(), 3u);
    // The map file is picked with the save dialog (it asks before replacing a file).
    const MXFileRequest& map = chooser.Asked()[0];
    EXPECT_EQ(map.kind, MXFileRequest::SaveFile);
    // Request 0 is the cancelled one, made while the edit still held the old path, so it shows
    // that the edit's text is handed over as the starting name.
    EXPECT_EQ(map.fileName, "/maps/old.zrm");
    EXPECT_EQ(map.defaultExtension, "zrm");
    EXPECT_TRUE(map.flags & MX_OFN_OVERWRITEPROMPT);
    EXPECT_EQ(map.nameFilters.size(), 3);
    // Request 2 is the table's. It opens an existing file, unlike the map file's request, and has
    // its own default extension.
    const MXFileRequest& tableRequest = chooser.Asked()[2];
    EXPECT_EQ(tableRequest.kind, MXFileRequest::OpenFile);
    EXPECT_EQ(tableRequest.defaultExtension, "tbl");

    // Replaces the browsed path by typing. The path returned after OK has to be this one, so the
    // edit's text counts and not the chooser's last answer.
    table->setText("/tables/typed.tbl");
    MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetTablePath(), "/tables/typed.tbl");
}

TEST(FileTableDlg, ImportBrowsesAndHandsOverBothPaths)
{
    BrowseAndConfirm<CMXImportFileDlg>(CMXImportFileDlg::IDC_IMPORT_FILE, CMXImportFileDlg::IDC_BROWSE_FILE,
                                       CMXImportFileDlg::IDC_BROWSE_TABLE);
    // A second dialog is needed for what the shared steps cannot reach: the title and
    // GetImportPath, which the template does not call. It also confirms with no table chosen.
    CMXImportFileDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Import");
    MXFindControl<QLineEdit>(&dialog, CMXImportFileDlg::IDC_IMPORT_FILE)->setText("/a.dgn");
    MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
    EXPECT_EQ(dialog.GetImportPath(), "/a.dgn");
}

TEST(FileTableDlg, ExportBrowsesAndHandsOverBothPaths)
{
    BrowseAndConfirm<CMXExportFileDlg>(CMXExportFileDlg::IDC_EXPORT_FILE, CMXExportFileDlg::IDC_BROWSE_FILE,
                                       CMXExportFileDlg::IDC_BROWSE_TABLE);
    // As in the import test, a new dialog checks the title and the getter of its own. The typed
    // path comes back without any browsing.
    CMXExportFileDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Export");
    MXFindControl<QLineEdit>(&dialog, CMXExportFileDlg::IDC_EXPORT_FILE)->setText("/b.zrm");
    MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
    EXPECT_EQ(dialog.GetExportPath(), "/b.zrm");
}

} // namespace
