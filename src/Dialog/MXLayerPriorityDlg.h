#pragma once
// The drawing-priority dialog "우선순위": the layers of a data set in drawing priority
// (the top row is drawn last, over the others), moved to the top, up, down or to the
// bottom, found by name, or put into the order of a priority table file. Every change
// goes into the data set's priority list at once.
#include <QDialog>
#include <string>
#include <vector>

class CMXLayerDragListCtrl;
class CMXVectorEngine;
class QLineEdit;

class CMXLayerPriorityDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXLayerPriorityDlg(QWidget* parent = nullptr);

    CMXVectorEngine* m_pVectorEngine = nullptr;
    std::string m_strSearch;
    std::vector<std::string> m_arrTableLines;
    std::string m_strTablePath;

    int DoModal();
    void OnInitDialog();
    void FillList();
    void OnTop();
    void OnUp();
    void OnDown();
    void OnBottom();
    // "열기": the file dialog, then OpenTable.
    void OnOpenTable();
    // Reads the table and applies it; false when it cannot be opened or is no table.
    bool OpenTable(const std::string& path);
    void OnFind();
    CMXLayerDragListCtrl& List() const { return *m_wndList; }

private:
    // The first selected row; -1 (after the message) when none.
    int FirstSelectedRow() const;
    // Puts the row's item at the new row, selected and in view.
    void MoveRow(int nFrom, int nTo);

    CMXLayerDragListCtrl* m_wndList = nullptr;
    QLineEdit* m_wndSearch = nullptr;
};
