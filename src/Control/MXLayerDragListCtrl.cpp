/*
 * Lists layers in a table whose cells are painted straight from the layer objects. InsertLayer
 * stores the layer's address with column 0, and the delegate fetches it for whichever cell it
 * paints, so a repaint shows the layer's present name, description and colours. The item texts set
 * on insertion are not what is painted; only a row without a layer falls back to the standard
 * painting.
 */
#include "Control/MXLayerDragListCtrl.h"

#include "Control/MXColorListCtrl.h"
#include "Vector/Data/MXSystemLayer.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

const int kLayerRole = Qt::UserRole + 1;

CMXSystemLayer* LayerOf(const QModelIndex& index)
{
    // Just column 0 carries the address, so the cells of the other columns have to look there.
    return static_cast<CMXSystemLayer*>(index.siblingAtColumn(0).data(kLayerRole).value<void*>());
}

class LayerListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CMXSystemLayer* layer = LayerOf(index);
        if (!layer) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& colours = option.palette;
        const QColor windowText = colours.color(QPalette::Text);
        painter->save();
        // The standard painting is skipped for layer rows, so the background and the selection
        // colour have to be filled here.
        painter->fillRect(option.rect, selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base));
        if (index.column() == CMXLayerDragListCtrl::SWATCH_COLUMN) {
            MXDrawColorSwatch(painter, option.rect, layer->m_crFillColor, layer->m_crLineColor);
        } else {
            const std::string& text = index.column() == 0 ? layer->m_pszName : layer->m_pszDescription;
            if (!text.empty()) {
                // Inverting the colour also flips its alpha byte, which is then set back to
                // opaque: black 0xFF000000 becomes 0x00FFFFFF and then white 0xFFFFFFFF.
                painter->setPen(selected ? QColor::fromRgb(~windowText.rgb() | 0xFF000000u) : windowText);
                painter->drawText(option.rect.adjusted(2, 0, -2, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(text));
            }
        }
        painter->restore();
    }
};

} // namespace

CMXLayerDragListCtrl::CMXLayerDragListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(COLUMN_COUNT);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setItemDelegate(new LayerListDelegate(this));
}

int CMXLayerDragListCtrl::InsertLayer(int nRow, CMXSystemLayer* pLayer)
{
    // In a list of three rows, -1 becomes 0 and 10 becomes 3, which appends; the caller learns the
    // real row from the return value.
    const int row = std::clamp(nRow, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setData(0, kLayerRole, QVariant::fromValue(static_cast<void*>(pLayer)));
    // A null layer makes a blank row, for which GetLayer returns null just as it does outside the
    // list.
    if (pLayer) {
        item->setText(0, QString::fromStdString(pLayer->m_pszName));
        item->setText(1, QString::fromStdString(pLayer->m_pszDescription));
    }
    insertTopLevelItem(row, item);
    return row;
}

CMXSystemLayer* CMXLayerDragListCtrl::GetLayer(int nRow) const
{
    const QTreeWidgetItem* item = topLevelItem(nRow);
    return item ? static_cast<CMXSystemLayer*>(item->data(0, kLayerRole).value<void*>()) : nullptr;
}
