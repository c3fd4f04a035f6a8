#pragma once
// Asks for the polygon layers, the text layers that label them and the file that the
// polygon export writes.
#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;

class CMXExportExcelDlg : public QDialog
{
public:
    enum
    {
        IDD = 378,
        IDC_POLYGON_LAYERS = 1561,
        IDC_TEXT_LAYERS = 1558,
        IDC_FILE_NAME = 1559,
        IDC_BROWSE = 1560
    };

    explicit CMXExportExcelDlg(QWidget* pParent = nullptr);
    // MX_IDOK or MX_IDCANCEL.
    int DoModal();
    void OnBrowse();
    void accept() override;

    std::string m_strPolygonLayers;
    std::string m_strTextLayers;
    std::string m_strFileName;
    std::vector<std::string> m_arrPolygonLayers;
    std::vector<std::string> m_arrTextLayers;

private:
    void ReadControls();

    QLineEdit* m_wndPolygonLayers = nullptr;
    QLineEdit* m_wndTextLayers = nullptr;
    QLineEdit* m_wndFileName = nullptr;
};
