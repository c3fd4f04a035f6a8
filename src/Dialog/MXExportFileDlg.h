#pragma once
// The export dialog ("Export"): a map file to export to and its conversion table.
#include "Dialog/MXFileTableDlg.h"

class CMXExportFileDlg : public CMXFileTableDlg
{
public:
    enum
    {
        IDD = 232,
        IDC_EXPORT_FILE = 1178,
        IDC_BROWSE_FILE = 1179,
        IDC_BROWSE_TABLE = 1180
    };
    explicit CMXExportFileDlg(QWidget* parent = nullptr);

    std::string GetExportPath() const { return m_strFilePath; }
    std::string GetTablePath() const { return m_strTablePath; }
};
