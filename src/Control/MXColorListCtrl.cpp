/*
 * Draws list rows straight from records that the host owns. InsertRecord stores the record's
 * address in the item's first column, and the delegate reads it back for whichever cell it paints.
 * A record must therefore outlive its row, or the next repaint follows a dangling pointer.
 */
#include "Control/MXColorListCtrl.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const int kRecordRole = Qt::UserRole + 1;

const MXColorListRecord* RecordOf(const QModelIndex& index)
{
    // The pointer is kept on column 0 only, so a cell of another column goes through its sibling
    // there.
    return static_cast<const MXColorListRecord*>(index.siblingAtColumn(0).data(kRecordRole).value<const void*>());
}

const std::string* TextOf(const MXColorListRecord& record, int column)
{
    switch (column) {
    case 0:
        return &record.strColumn0;
    case 1:
        return &record.strColumn1;
    case 2:
        return &record.strColumn2;
    case 4:
        return &record.strColumn4;
    case 5:
        return &record.strColumn5;
    // The swatch column has no text and ends here, as does a column out of range.
    default:
        return nullptr;
    }
}

class ColorListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const MXColorListRecord* record = RecordOf(index);
        // A row inserted with a null record is left to the standard painting.
        if (!record) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& colours = option.palette;
        const QColor background = selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base);
        const QColor windowText = colours.color(QPalette::Text);
        // Inverts the text colour for selected rows and restores full alpha: black 0xFF000000
        // turns into 0x00FFFFFF, then 0xFFFFFFFF, which is white.
        const QColor text = selected ? QColor::fromRgb(~windowText.rgb() | 0xFF000000u) : windowText;
        painter->save();
        painter->fillRect(option.rect, background);
        if (index.column() == CMXColorListCtrl::SWATCH_COLUMN) {
            // The 2-pixel pen straddles the rectangle's edge, so the rectangle is inset: a 60 by
            // 20 cell gives 57 by 17 at offset 1,1, and its outline stays within the cell.
            const QRect swatch = option.rect.adjusted(1, 1, -2, -2);
            painter->setPen(QPen(MXColorFromRgbValue(record->crOutline), 2));
            painter->setBrush(MXColorFromRgbValue(record->crFill));
            painter->drawRect(swatch);
        } else if (const std::string* cell = TextOf(*record, index.column()); cell && !cell->empty()) {
            painter->setPen(text);
            const Qt::Alignment align = (index.column() == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
            painter->drawText(option.rect.adjusted(2, 0, -2, 0), align | Qt::TextSingleLine,
                              QString::fromStdString(*cell));
        }
        painter->restore();
    }
};

} // namespace

QColor MXColorFromRgbValue(std::uint32_t rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

CMXColorListCtrl::CMXColorListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(COLUMN_COUNT);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new ColorListDelegate(this));
}

int CMXColorListCtrl::InsertRecord(int nRow, const MXColorListRecord* record)
{
    // A row out of range is moved to the nearest end: with three rows, 9 appends as row 3 and -1
    // inserts at 0.
    const int row = std::clamp(nRow, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setData(0, kRecordRole, QVariant::fromValue(static_cast<const void*>(record)));
    // These texts are copies taken now. Painting reads the record instead, so a later change to
    // the record shows at the next repaint while the item's text stays as it was.
    for (int column = 0; column < COLUMN_COUNT; ++column)
        if (const std::string* text = record ? TextOf(*record, column) : nullptr)
            item->setText(column, QString::fromStdString(*text));
    insertTopLevelItem(row, item);
    return row;
}

const MXColorListRecord* CMXColorListCtrl::GetRecord(int nRow) const
{
    // Null comes back both for a row out of range and for a row inserted without a record.
    const QTreeWidgetItem* item = topLevelItem(nRow);
    return item ? static_cast<const MXColorListRecord*>(item->data(0, kRecordRole).value<const void*>()) : nullptr;
}
