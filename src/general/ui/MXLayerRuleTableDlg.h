#pragma once
// The layer-rule table dialog (9101), which asks for each row through the "Layer Name" dialog (278), the
// classification type dialog (316), and the window side of IMXGenerTableDialogs.
// The table dialog lives on its caller's stack: set m_nMode, DoModal, and on OK read
// m_listRows in order.
#include "general/MXGenerTableDialogs.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;

class CMXLayerRuleTableDlg : public QDialog
{
public:
    enum
    {
        IDD = 9101
    };
    explicit CMXLayerRuleTableDlg(QWidget* parent = nullptr);
    int DoModal();

    // Sets the caption from the mode and disables Change, Delete and Save.
    void OnInitDialog();
    // Relists the rows; Change, Delete and Save are enabled when there is one.
    void FillList();
    void OnBrowse();
    void OnAppend();
    void OnChange();
    void OnDelete();
    void OnSave();
    // Reads the table at the path into the rows; a file of another kind is refused with
    // a message and clears the path.
    void LoadTable(const std::string& path);
    // Writes the rows as a table of the mode; a failure is reported.
    bool SaveTable(const std::string& path);

    short m_nMode = 0;
    std::vector<std::string> m_listRows;
    std::string m_strTablePath;

private:
    // The row positions of the selected list items, in list order.
    std::vector<int> SelectedRows() const;
    // The layer name dialog preset with the text; false on Cancel.
    static bool AskLayerName(std::string& text);

    QLineEdit* m_pPath = nullptr;
    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pChange = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pSave = nullptr;
};

class CMXClassifySelectTypeDlg : public QDialog
{
public:
    enum
    {
        IDD = 316
    };
    explicit CMXClassifySelectTypeDlg(QWidget* parent = nullptr);
    // MX_IDOK after one of the three choices, MX_IDCANCEL otherwise.
    int DoModal();

    short m_nSelectType = MX_CLASSIFY_CANCEL;
};

class CMXGenerTableDialogsQt : public IMXGenerTableDialogs
{
public:
    bool AskRuleTable(short nMode, std::vector<std::string>& rows) override;
    bool AskSavePath(const std::string& defaultExtension, const std::string& filter, std::string& path) override;
    short AskClassifySelectType() override;
};

// Installs the table dialogs for the program.
void MXInstallGenerTableDialogs();
