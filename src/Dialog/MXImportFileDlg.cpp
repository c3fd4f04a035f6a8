/*
 * Supplies the shared file-and-table dialog with the import texts and ids.
 */
#include "Dialog/MXImportFileDlg.h"

CMXImportFileDlg::CMXImportFileDlg(QWidget* parent)
    : CMXFileTableDlg(parent, IDD, "Import", "Import File :", IDC_IMPORT_FILE, IDC_BROWSE_FILE, IDC_BROWSE_TABLE,
                      "&Import")
{}
