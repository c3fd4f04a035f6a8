#pragma once
// A report list of system layers: column 0 the layer's name, column 1 its description,
// column 2 a swatch of its fill colour outlined in its line colour. Rows cannot be
// dragged. The host keeps the layers alive while their rows exist.
#include <QTreeWidget>

class CMXSystemLayer;

class CMXLayerDragListCtrl : public QTreeWidget
{
public:
    enum
    {
        SWATCH_COLUMN = 2,
        COLUMN_COUNT = 3
    };

    explicit CMXLayerDragListCtrl(QWidget* parent = nullptr);

    // Inserts a row for the layer at nRow (clamped to the list); returns the row.
    int InsertLayer(int nRow, CMXSystemLayer* pLayer);
    CMXSystemLayer* GetLayer(int nRow) const;
};
