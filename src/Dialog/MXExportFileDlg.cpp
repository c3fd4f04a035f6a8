/*
 * Supplies the ids and captions that specialise CMXFileTableDlg for exporting.
 */
#include "Dialog/MXExportFileDlg.h"

CMXExportFileDlg::CMXExportFileDlg(QWidget* parent)
    : CMXFileTableDlg(parent, IDD, "Export", "Export File :", IDC_EXPORT_FILE, IDC_BROWSE_FILE, IDC_BROWSE_TABLE,
                      "&Export")
{}
