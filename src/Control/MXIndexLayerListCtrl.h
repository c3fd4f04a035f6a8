#pragma once
// Report list of layer groups (mode 1) or layers (mode 0) that shows whether each is drawn
// in the overview of the index bar: name, description, a colour box and "On"/"Off" (a group
// whose layers are partly on shows "On" in gray). Its context menu switches the overview
// flag of the selected rows; a switch reaches the layers of the same name in every other
// data set of the file set. Rows carry their group or layer (borrowed).
#include <QTreeWidget>
#include <memory>

class CMXMapFileSet;
class CMXSystemLayer;
class CMXUserLayer;
class QMenu;

class CMXIndexLayerListCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CMXIndexLayerListCtrl(QWidget* parent = nullptr);

    int m_nMode = 0;
    bool m_bNameSort = false;
    bool m_bDescriptionSort = false;
    // The file set whose data sets receive the switches; none: the menu changes nothing.
    CMXMapFileSet* m_pMapFileSet = nullptr;

    void AddGroup(CMXUserLayer* pGroup);
    void AddLayer(CMXSystemLayer* pLayer);
    void RemoveAllRows() { clear(); }
    CMXUserLayer* GroupAt(int nRow) const;
    CMXSystemLayer* LayerAt(int nRow) const;
    std::vector<int> SelectedRows() const;
    // Cell texts and colours again from the objects.
    void RefreshRows();

    // The menu "On"/"Off" (grayed without a selection); a group list first emits
    // aboutToShowMenu so that its owner can refill the layer list.
    std::unique_ptr<QMenu> PrepareContextMenu();
    // 33104 on, 33105 off, for the selected rows.
    void OnCommand(int id);
    // Header click on column 0 or 1.
    void OnColumnClick(int nColumn);

signals:
    void aboutToShowMenu();
    // The flags of rows changed (the owner repaints).
    void flagsChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void AddRow(void* pObject);
    void ShowRow(QTreeWidgetItem* item);
    void* ObjectAt(int nRow) const;
    void Sort(bool bByDescription, bool bAscending);
};
