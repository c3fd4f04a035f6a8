#pragma once
// The schema dialogs over a list of tables and fields: the schema file dialog builds,
// loads and saves schema files and applies the schema to a store on OK; the schema
// view dialog lists the store of a chosen data set and saves it as a schema file; the
// modify schema dialog renames a table, or renames and retypes a field, in the list.
//
// The list is what the operator sees and edits; the schema is rebuilt from it
// (MXSchemaFromRows) before it is added to, saved or applied.
#include "Database/MXSchema.h"
#include "Database/MXSchemaRows.h"
#include "Database/ui/MXDBConnectDlg.h"

#include <QDialog>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class QComboBox;
class QLineEdit;
class QTreeWidget;

class CMXModifySchemaDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXModifySchemaDlg(QWidget* parent = nullptr);
    void OnInitDialog();
    int DoModal();
    void OnOK();

    std::string m_strTypeText;
    std::string m_strFieldName;
    std::string m_strTableName;
    // 1: a table row is edited; otherwise a field row.
    int m_nTableMode = 1;

private:
    QLineEdit* m_pTable = nullptr;
    QLineEdit* m_pField = nullptr;
    QComboBox* m_pType = nullptr;
};

// The list and schema the two list dialogs share, with the add, modify and delete
// buttons' work.
class CMXSchemaListDlg : public QDialog
{
    Q_OBJECT
public:
    CMXSchemaListDlg(QWidget* parent, int nListId, bool bFirstFieldBesideTable);

    void OnAddTable();
    void OnDelete();
    void OnModify();

    // The rows of the list and the schema they describe.
    std::vector<MXSchemaRow> Rows() const;
    void SyncSchemaFromList() { MXSchemaFromRows(Rows(), m_schema); }

    CMXSchema m_schema;

protected:
    // Lists the schema; a table whose name is already listed is warned about and left out.
    void ListSchema();
    void AppendRow(const MXSchemaRow& row);
    // The last selected row; -1 when none.
    int SelectedRow() const;
    bool WriteSchemaFile(const std::string& path);

    QTreeWidget* m_pList = nullptr;
    bool m_bFirstFieldBesideTable = false;
};

class CMXSchemaFileDlg : public CMXSchemaListDlg
{
    Q_OBJECT
public:
    explicit CMXSchemaFileDlg(QWidget* parent = nullptr);
    ~CMXSchemaFileDlg() override;

    void SetEngine(CMXDBEngine* engine) { m_pEngine = engine; }
    void OnInitDialog();
    int DoModal();
    void OnLoad();
    void OnSaveAs();
    void OnOK();

    std::string m_strFilePath;

private:
    CMXDBEngine* m_pEngine = nullptr;
    QLineEdit* m_pPath = nullptr;
};

class CMXSchemaViewDlg : public CMXSchemaListDlg
{
    Q_OBJECT
public:
    explicit CMXSchemaViewDlg(QWidget* parent = nullptr);

    void SetDataSets(const std::vector<MXDataSetEntry>& dataSets, CMXDBEngineArray* engines);
    void OnInitDialog();
    int DoModal();
    // Lists the store of the data set chosen in the combo.
    void ListStore();
    void OnSaveAs();

private:
    std::vector<MXDataSetEntry> m_arrDataSets;
    CMXDBEngineArray* m_pEngines = nullptr;
    QComboBox* m_pDataSets = nullptr;
};
