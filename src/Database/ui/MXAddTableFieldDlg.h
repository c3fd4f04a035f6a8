#pragma once
// The table-field dialog: lists the fields of one table of a store and changes them
// on OK, altering only what changed (see MXFieldChanges). A field the store cannot take
// (a name too long for it, a type it cannot make) is refused with the reason before
// anything changes; fields only added are one step Undo takes back. The field add dialog asks
// one field name and type for its caller.
#include "Database/MXFieldChanges.h"

#include <QDialog>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXUndoManager;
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
    // The document's engines and edit history: fields added on OK become a step Undo
    // takes back.
    void SetHistory(const CMXDBEngineArray* engines, CMXUndoManager* history)
    {
        m_pEngines = engines;
        m_pHistory = history;
    }
    // Whether OK changed the store's fields.
    bool Changed() const { return m_bChanged; }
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
    const CMXDBEngineArray* m_pEngines = nullptr;
    CMXUndoManager* m_pHistory = nullptr;
    bool m_bChanged = false;
    QLineEdit* m_pDatabase = nullptr;
    QComboBox* m_pTable = nullptr;
    QComboBox* m_pType = nullptr;
    QLineEdit* m_pName = nullptr;
    QTreeWidget* m_pList = nullptr;
};
