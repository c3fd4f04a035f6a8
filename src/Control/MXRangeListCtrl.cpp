/*
 * Shows the owner's range list as rows and turns clicks into changes of that list. Painting reads
 * the range at the row's index, so a cell shows the list's present state whatever text the row
 * holds. A click on the row that already has the focus opens an in-place edit; its text comes back
 * through LabelEditEnded to OnEndInPlaceEdit, which rewrites the ranges and posts
 * RangeListChanged. A colour is picked by double click and goes straight into its range.
 */
#include "Control/MXRangeListCtrl.h"

#include "Control/MXColorChooser.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
QColor FromColorRef(std::uint32_t color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// 12.5 becomes "12.500000". Painting and FitColumnsToValues share this text, so the measured width
// is the drawn one.
QString SixDecimals(double value)
{
    return QString::asprintf("%f", value);
}

// Room the delegate leaves on either side of a cell's text.
constexpr int kTextMargin = 3;

// Draws each cell from the range list rather than from the row texts: the bounds with
// six decimals, the colour as a rounded swatch, the number in a raised box.
class CRangeRowDelegate : public QStyledItemDelegate
{
public:
    explicit CRangeRowDelegate(CMXRangeListCtrl* pList) : QStyledItemDelegate(pList), m_pList(pList) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        MXRangeList* list = m_pList->GetRangeList();
        // Without a list the iterator is a default one that may not be compared, so the next test
        // has to look at the list first. A row beyond the end of the list is drawn from its own
        // texts.
        const auto item = list ? MXRangeAt(*list, index.row()) : MXRangeList::iterator();
        if (!list || item == list->end()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->setClipRect(option.rect);
        const bool highlighted = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, highlighted ? QColor(0, 0, 255) : QColor(Qt::white));
        painter->setPen(highlighted ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        const QRect text = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
        const int leftMiddle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        switch (index.column()) {
        case CMXRangeListCtrl::ColumnNumber: {
            const QRect box = option.rect.adjusted(0, 0, -1, -1);
            painter->fillRect(option.rect, option.palette.color(QPalette::Button));
            // White top and left edges against black bottom and right ones make the box look
            // raised.
            painter->setPen(Qt::white);
            painter->drawLine(box.topLeft(), box.topRight());
            painter->drawLine(box.topLeft(), box.bottomLeft());
            painter->setPen(Qt::black);
            painter->drawLine(box.bottomLeft(), box.bottomRight());
            painter->drawLine(box.topRight(), box.bottomRight());
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, QString::number(index.row() + 1));
            break;
        }
        case CMXRangeListCtrl::ColumnMin:
            painter->drawText(text, leftMiddle, SixDecimals(item->GetMin()));
            break;
        case CMXRangeListCtrl::ColumnMax:
            painter->drawText(text, leftMiddle, SixDecimals(item->GetMax()));
            break;
        case CMXRangeListCtrl::ColumnDescription:
            painter->drawText(text, leftMiddle, QString::fromStdString(item->GetDescription()));
            break;
        case CMXRangeListCtrl::ColumnColor:
            painter->setPen(Qt::black);
            painter->setBrush(FromColorRef(item->GetColor()));
            painter->drawRoundedRect(option.rect.adjusted(2, 1, -3, -2), 1, 1);
            break;
        default:
            break;
        }
        painter->restore();
    }

private:
    CMXRangeListCtrl* m_pList;
};

} // namespace

CMXRangeListCtrl::CMXRangeListCtrl(QWidget* parent) : CMXEditListCtrl(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // setItemDelegate takes no ownership; the delegate is deleted with the list because the list
    // is its parent.
    setItemDelegate(new CRangeRowDelegate(this));
    SetEditLabels(true);
    // An edit that ends without a change stops here, so it neither relabels the ranges nor makes
    // the owner refill the rows.
    connect(this, &CMXEditListCtrl::LabelEditEnded, this,
            [this](int row, int column, const QString& text, bool bChanged) {
                if (bChanged)
                    OnEndInPlaceEdit(row, column, text);
            });
}

void CMXRangeListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The focused row must be read before the base class handles the press, which moves the focus
    // to the clicked row. Read afterwards, the first click on any row would already open an
    // editor.
    const int focusedRow = currentIndex().isValid() ? currentIndex().row() : -1;
    // The list's own selection handling, not the edit list's single-row one: rows are
    // selected together for Delete and Set Color.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || ActiveEdit())
        return;
    int column = 0;
    const int row = HitTestEx(event->position().toPoint(), &column);
    if (row < 0 || row != focusedRow || column < ColumnMin || column > ColumnDescription)
        return;
    if (CMXInPlaceEdit* edit = EditSubLabel(row, column))
        edit->SetEscapeKeepsText(true);
}

// Changes the colour of the range itself, which leaves bounds and labels as they are, so a repaint
// is enough and RangeListChanged is not emitted. When no colour is chosen the range stays
// untouched.
void CMXRangeListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    int column = 0;
    const int row = HitTestEx(event->position().toPoint(), &column);
    if (!m_pRangeList || row < 0 || column != ColumnColor || !currentIndex().isValid() || currentIndex().row() != row)
        return;
    const auto item = MXRangeAt(*m_pRangeList, row);
    if (item == m_pRangeList->end())
        return;
    if (const std::optional<std::uint32_t> color = MXChooseColor(item->GetColor(), this)) {
        item->SetColor(*color);
        viewport()->update();
    }
}

void CMXRangeListCtrl::FitColumnsToValues()
{
    if (!m_pRangeList)
        return;
    const QFontMetrics metrics = fontMetrics();
    int nBounds = 0;
    int nDescription = 0;
    for (const CMXRangeItem& item : *m_pRangeList) {
        nBounds = std::max({nBounds, metrics.horizontalAdvance(SixDecimals(item.GetMin())),
                            metrics.horizontalAdvance(SixDecimals(item.GetMax()))});
        nDescription = std::max(nDescription, metrics.horizontalAdvance(QString::fromStdString(item.GetDescription())));
    }
    // One more character's room: a value that just fits reads as if it were cut.
    const int nRoom = 2 * kTextMargin + metrics.horizontalAdvance(QLatin1Char('0'));
    // With a widest bound of 60 pixels and a "0" of 7, a bound column needs 60 + 6 + 7 = 73
    // pixels. Columns that are wider already keep their width.
    const std::pair<int, int> needs[] = {
        {ColumnMin, nBounds + nRoom}, {ColumnMax, nBounds + nRoom}, {ColumnDescription, nDescription + nRoom}};
    for (const auto& [column, need] : needs)
        if (columnWidth(column) < need)
            setColumnWidth(column, need);
}

void CMXRangeListCtrl::OnEndInPlaceEdit(int nRow, int nColumn, const QString& text)
{
    if (QTreeWidgetItem* row = topLevelItem(nRow))
        row->setText(nColumn, text);
    if (!m_pRangeList)
        return;
    const auto item = MXRangeAt(*m_pRangeList, nRow);
    if (item == m_pRangeList->end())
        return;
    // The edit is made on a copy: the bounds have to be compared with the old ones, and
    // MXRemoveRange destroys the original before the changed range is inserted.
    CMXRangeItem changed = *item;
    const std::string value = text.toStdString();
    // Text that does not start with a number reads as 0.
    if (nColumn == ColumnMin)
        changed.SetMin(std::atof(value.c_str()));
    else if (nColumn == ColumnMax)
        changed.SetMax(std::atof(value.c_str()));
    else if (nColumn == ColumnDescription)
        changed.SetDescription(value);
    else
        return;

    // Equality looks at the bounds alone, so an edited description or a bound retyped with the
    // same value comes here and the list keeps its shape and labels.
    if (changed == *item) {
        item->SetDescription(changed.GetDescription());
    } else {
        // Removing first lets the range before grow over the old place; the insertion then trims
        // the neighbours to the new bounds. Relabelling replaces every description, including
        // those typed by hand.
        MXRemoveRange(*m_pRangeList, item);
        MXInsertRange(*m_pRangeList, changed);
        MXRelabelRanges(*m_pRangeList);
    }
    // Posted: the owner refills the rows after the edit has gone.
    QMetaObject::invokeMethod(
        this, [this] { emit RangeListChanged(); }, Qt::QueuedConnection);
}
