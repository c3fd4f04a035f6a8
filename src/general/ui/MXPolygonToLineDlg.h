#pragma once
// "Polygon to Line": the operator lists layer groups and executes polygon to line on
// each, one undo step per group. The dialog stays open after each execution and keeps
// its list.
#include <QDialog>

class CMXUndoManager;
class CMXUserLayer;
class CMXVectorEngine;
class QComboBox;
class QTreeWidget;

class CMXPolygonToLineDlg : public QDialog
{
public:
    enum
    {
        IDD = 344,
        IDC_LAYER_COMBO = 1469,
        IDC_LAYER_LIST = 1008,
        IDC_ADD = 1029,
        IDC_DELETE = 1030,
        IDC_EXECUTE = 1031,
    };

    explicit CMXPolygonToLineDlg(QWidget* parent = nullptr);

    // Fills the lists, then runs the dialog; MX_IDOK when closed.
    int DoModal();
    // The data set's layer groups into the combo; the list starts empty.
    void OnInitDialog();
    void OnAdd();
    void OnDelete();
    void OnExecute();

    // Set by the view before DoModal.
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;

private:
    // Removes the selected rows, later rows first so the earlier indexes hold.
    void DeleteSelected();
    CMXUserLayer* RowLayer(int nRow) const;

    QTreeWidget* m_pList = nullptr;
    QComboBox* m_pCombo = nullptr;
};
