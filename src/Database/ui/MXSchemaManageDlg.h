#pragma once
// The schema dialog: the tables and fields of the store of one data set as a tree in a
// property grid ("Database Schema" > table > field with its type), where the operator
// adds, renames and removes tables and fields. The edits stay in the tree: nothing is
// written to the store or to a file.
#include "Database/MXSchema.h"
#include "Database/ui/MXDBConnectDlg.h"

#include <QDialog>
#include <vector>

class CMXDBEngineArray;
class CMXPropertyGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;

class CMXSchemaManageDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXSchemaManageDlg(QWidget* parent = nullptr);

    void SetDataSets(const std::vector<MXDataSetEntry>& dataSets, CMXDBEngineArray* engines);
    void OnInitDialog();
    int DoModal();

    // Lists the store of the data set chosen in list 1227.
    void FillSchemaGrid();
    void UpdateEditControls();
    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnExpandCollapseAll();

    CMXPropertyGrid* Grid() const { return m_pGrid; }
    QTreeWidgetItem* Category() const { return m_pCategory; }

    CMXSchema m_schema;

private:
    QTreeWidgetItem* AddTableItem(const QString& name);
    QTreeWidgetItem* AddFieldItem(QTreeWidgetItem* table, const QString& name, const QString& type);
    bool IsTable(const QTreeWidgetItem* item) const;

    std::vector<MXDataSetEntry> m_arrDataSets;
    CMXDBEngineArray* m_pEngines = nullptr;
    QComboBox* m_pDataSets = nullptr;
    CMXPropertyGrid* m_pGrid = nullptr;
    QTreeWidgetItem* m_pCategory = nullptr;
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pType = nullptr;
    QLabel* m_pNameLabel = nullptr;
    QLabel* m_pTypeLabel = nullptr;
    bool m_bExpanded = false;
};
