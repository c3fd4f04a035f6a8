#pragma once
// "Auto Refine": loads an Auto Refine table, lists its rows (name, view, fill, a swatch
// of the fill and line colours, line type, line width) and applies them to the data set
// on OK.
#include "Control/MXColorListCtrl.h"
#include "general/MXAutoRefine.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class CMXUndoManager;
class CMXVectorEngine;

class CMXAutoRefineDlg : public QDialog
{
public:
    enum
    {
        IDD = 9160
    };
    explicit CMXAutoRefineDlg(QWidget* parent = nullptr);
    ~CMXAutoRefineDlg() override;
    int DoModal();

    void OnInitDialog();
    void OnBrowseTable();
    // Reads the table's rows after those held; 1 read, 0 failed (a wrong header is told).
    short ReadTable(const std::string& path);
    void FillList();
    void OnOK();

    CMXAutoRefineRowList m_rows;
    std::string m_strTablePath;
    // Set by the view; not owned. The undo manager takes the step of the replaced lines.
    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXColorListCtrl* m_pList = nullptr;

private:
    QLineEdit* m_pPath = nullptr;
    // What the list shows of each row, in row order.
    std::vector<MXColorListRecord> m_records;
};
