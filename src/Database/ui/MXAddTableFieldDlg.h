#pragma once
// The table-field dialog: lists the fields of one table of a store and changes them
// on OK, altering only what changed (see MXFieldChanges). The field add dialog asks
// one field name and type for its caller.
#include "Database/MXFieldChanges.h"

#include <QDialog>
#include <string>
#include <vector>

class CMXDBEngine;
class QComboBox;
class QLineEdit;
class QTreeWidget;

// The type texts of the two combo-box dialogs, in the order they offer them.
extern const char* const kMXFieldTypeChoices[4];

class CMXAddFieldDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXAddFieldDlg(QWidget* parent = nullptr);
    void OnInitDialog();
    int DoModal();
    void OnOK();

    std::string m_strFieldName;
    std::string m_strTypeText;

private:
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pType = nullptr;
};

class CMXAddTableFieldDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXAddTableFieldDlg(QWidget* parent = nullptr);

    void SetEngine(CMXDBEngine* engine) { m_pEngine = engine; }
    void OnInitDialog();
    int DoModal();

    void ListFields();
    void OnListClick();
    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnOK();

    std::string m_strDatabaseName;
    std::string m_strTableName;
    std::string m_strTypeText;
    std::string m_strFieldName;
    short m_nSelectedRow = -1;

private:
    void UpdateData(bool bSaveAndValidate);
    std::vector<MXFieldRow> Rows() const;

    CMXDBEngine* m_pEngine = nullptr;
    QLineEdit* m_pDatabase = nullptr;
    QComboBox* m_pTable = nullptr;
    QComboBox* m_pType = nullptr;
    QLineEdit* m_pName = nullptr;
    QTreeWidget* m_pList = nullptr;
};
