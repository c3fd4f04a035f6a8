#pragma once
// The import dialog ("Import"): a map file to import and its conversion table.
#include "Dialog/MXFileTableDlg.h"

class CMXImportFileDlg : public CMXFileTableDlg
{
public:
    enum
    {
        IDD = 231,
        IDC_IMPORT_FILE = 1174,
        IDC_BROWSE_FILE = 1176,
        IDC_BROWSE_TABLE = 1177
    };
    explicit CMXImportFileDlg(QWidget* parent = nullptr);

    std::string GetImportPath() const { return m_strFilePath; }
    std::string GetTablePath() const { return m_strTablePath; }
};
