#pragma once
// The report lists of layer groups (group mode) and layers (layer mode) of the layer
// configuration dialog and the layer docking bar. Each row carries its group or layer
// (borrowed); the cells are drawn from the object, so a repaint shows its present state:
// name, description, a colour box (line colour outline, fill colour inside), line type,
// width and, for layers, the by-layer and fill flags.
#include <QIcon>
#include <QTreeWidget>

#include <cstdint>

class CMXSystemLayer;
class CMXUserLayer;
class CMXVectorEngine;

class CMXLayerSettingList : public QTreeWidget
{
    Q_OBJECT
public:
    enum
    {
        COLUMN_NAME = 0,
        COLUMN_DESCRIPTION = 1,
        COLUMN_COLOR = 2,
    };

    explicit CMXLayerSettingList(QWidget* parent = nullptr);

    // 1 groups, 0 layers; sets the columns of the mode.
    void SetMode(int nMode);
    int Mode() const { return m_nMode; }
    void SetDataSet(CMXVectorEngine* pDataSet) { m_pVectorEngine = pDataSet; }
    CMXVectorEngine* DataSet() const { return m_pVectorEngine; }

    void AddGroup(CMXUserLayer* pGroup);
    void AddLayer(CMXSystemLayer* pLayer);
    // Every group of the data set / every layer of the group, in their order.
    void FillGroups();
    void FillLayers(CMXUserLayer* pGroup);
    void RemoveAllRows();
    CMXUserLayer* GroupAt(int nRow) const;
    CMXSystemLayer* LayerAt(int nRow) const;
    int RowCount() const { return topLevelItemCount(); }
    // Rows in their present order that are selected.
    std::vector<int> SelectedRows() const;
    void SelectRow(int nRow, bool bSelect);
    // Row of the object; -1 when not listed.
    int RowOf(const void* pObject) const;
    // Texts of the cells again from the objects.
    void RefreshRows();

    // Sorting by name (ignoring case), ascending or descending.
    void SortByName(bool bAscending);
    // By description (missing counts as empty), equal descriptions by name in the same direction.
    void SortByDescription(bool bAscending);
    // The header click: column 0 and 1 flip their own direction and reset the other's.
    void OnColumnClick(int nColumn);

    int m_bNameSort = 1;
    int m_bDescriptionSort = 0;

private:
    void AddRow(void* pObject);
    void ShowRow(QTreeWidgetItem* item);
    void* ObjectAt(int nRow) const;
    void Sort(bool bByDescription, bool bAscending);

    int m_nMode = 0;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXUserLayer* m_pGroup = nullptr;
};

// Text of a line type 0..4 ("SOLID" ...); empty for other values.
const char* MXLineTypeName(int nLineType);
// The colour box of a group or layer row: a two-pixel outline in the line colour filled
// with the fill colour.
QIcon MXLayerColorBox(std::uint32_t crLine, std::uint32_t crFill);
