#pragma once
// The "다중 포맷 변환" dialog: the operator collects source files (or folders), picks
// the direction, the kind and the error-check level, runs the conversion (on a worker,
// with a progress window that shows the file, its step and a bar, and whose Cancel stops
// the conversion inside the file it is at), reads the outcome in the status box and opens
// the error log. Its lower area holds the layer option table of
// the kinds that honour it (KVS and DXF import, ZRB export).
#include "conversion/MXMultiConvert.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

class CMXMultiConvertDlg : public QDialog
{
public:
    enum
    {
        IDD = 9155,
        IDC_IMPORT = 1096,
        IDC_EXPORT = 1073,
        IDC_KIND = 1339,
        IDC_CLASSIFY = 1532,
        IDC_FILES = 1338,
        IDC_ADD = 1340,
        IDC_REMOVE = 1341,
        IDC_CONVERT = 1337,
        IDC_LEVEL = 1633,
        IDC_VIEW_ERRORS = 1342,
        IDC_STATUS = 1635,
        IDC_SEPARATOR = 1103,
        IDC_TABLE_PATH = 9105,
        IDC_BROWSE_TABLE = 9106,
        IDC_OPTIONS = 9104,
        IDC_ADD_OPTION = 9108,
        IDC_CHANGE_OPTION = 9109,
        IDC_DELETE_OPTION = 9110,
        IDC_SAVE_TABLE = 9111,
    };

    explicit CMXMultiConvertDlg(QWidget* pParent = nullptr);
    ~CMXMultiConvertDlg() override;

    int DoModal();

    // ---- Handlers ----
    void OnImportDirection();
    void OnExportDirection();
    void OnKindChange();
    void OnAddFiles();
    void OnRemoveFiles();
    void OnConvert();
    void OnLevelChange();
    void OnViewErrors();
    void OnBrowseTable();
    void OnAddOption();
    void OnChangeOption();
    void OnDeleteOption();
    void OnSaveTable();

    // ---- State the operator sees ----
    bool IsExport() const { return m_nDirection == 1; }
    int SelectedKind() const;
    std::vector<std::string> Rows() const;
    void AddRow(const std::string& row);
    QString StatusText() const { return m_strStatus; }
    std::string ErrorLogPath() const { return m_convert.m_strErrorLogPath; }
    const CMXMultiConvert& Converter() const { return m_convert; }
    CMXLayerOptions& Options() { return m_convert.m_options; }
    bool IsOptionAreaShown() const;

    void AddSubfolders(const std::string& folder);
    void AddZrmFilesBelow(const std::string& folder);

protected:
    // Asks for an option row in the "Layer Name" dialog; nothing when cancelled.
    virtual std::optional<QString> AskLayerName(const QString& text);

private:
    void FillKindList();
    // The option area is shown for the kinds that apply the rows.
    void ShowOptionArea();
    void RefreshOptionList();
    void AppendStatus(const std::string& text);
    std::vector<int> SelectedOptionRows() const;

    CMXMultiConvert m_convert;
    int m_nDirection = 0;
    QString m_strStatus;

    QRadioButton* m_wndImport = nullptr;
    QRadioButton* m_wndExport = nullptr;
    QComboBox* m_wndKind = nullptr;
    QTreeWidget* m_wndFiles = nullptr;
    QComboBox* m_wndLevel = nullptr;
    QPushButton* m_wndViewErrors = nullptr;
    QPlainTextEdit* m_wndStatus = nullptr;
    QWidget* m_wndOptionArea = nullptr;
    QLineEdit* m_wndTablePath = nullptr;
    QTreeWidget* m_wndOptions = nullptr;
};
