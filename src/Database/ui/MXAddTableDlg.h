#pragma once
// The table add dialog: a table name, a number of fields and a grid of field names and
// types. Its caller turns the result (table name, ID texts, names, types) into a
// schema table.
#include "Control/GridCtrl.h"

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;

// The field grid: the type column offers the four type texts.
class CMXFieldGridCtrl : public CGridCtrl
{
    Q_OBJECT
public:
    explicit CMXFieldGridCtrl(QWidget* parent = nullptr) : CGridCtrl(parent) {}
    void FillListItems(int nColumn, QListWidget* pList) override { FillListEditor(nColumn, pList); }
    // Column 2: "string", "long", "short", "double"; nothing for the others.
    static void FillListEditor(int nColumn, QListWidget* pList);
};

class CMXAddTableDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXAddTableDlg(QWidget* parent = nullptr);
    ~CMXAddTableDlg() override;

    void OnInitDialog();
    int DoModal();
    // "추가": rebuilds the grid for the typed field count, keeping the entered cells.
    void OnBuildGrid();
    void OnOK();

    std::string m_strTableName;
    short m_nFieldCount = 0;
    std::vector<std::string> m_arrIds;
    std::vector<std::string> m_arrNames;
    std::vector<std::string> m_arrTypes;

private:
    void UpdateData(bool bSaveAndValidate);
    void CopyGridToArrays();
    void FillGrid();

    CMXFieldGridCtrl* m_pGrid = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pCount = nullptr;
};
