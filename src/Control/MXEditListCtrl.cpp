/*
 * Edits cells in place: a left press on a row that was already current opens a CMXInPlaceEdit over
 * the cell, and the text that comes back goes into the item. mousePressEvent decides between
 * selecting and editing, EditSubLabel builds the edit and keeps it in m_pEdit, and OnEndLabelEdit
 * clears that pointer and emits LabelEditEnded.
 */
#include "Control/MXEditListCtrl.h"

#include "Control/MXInPlaceEdit.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

CMXEditListCtrl::CMXEditListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CMXEditListCtrl::~CMXEditListCtrl()
{
    // An open edit goes first, so that it cannot report to a list being destroyed.
    delete m_pEdit;
}

int CMXEditListCtrl::HitTestEx(const QPoint& point, int* pCol) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    if (pCol)
        *pCol = index.column();
    return index.row();
}

void CMXEditListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Read before the base class handles the press, which moves the current item to the clicked
    // row; read afterwards, a first click would already count as a click on the focused row.
    const int focusedRow = currentIndex().isValid() ? currentIndex().row() : -1;
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    int column = 0;
    const int row = HitTestEx(event->position().toPoint(), &column);
    if (row < 0)
        return;
    if (row == focusedRow && column > 0 && row > 0 && m_bEditLabels) {
        EditSubLabel(row, column);
        return;
    }
    setCurrentItem(topLevelItem(row), column, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

CMXInPlaceEdit* CMXEditListCtrl::EditSubLabel(int nItem, int nCol)
{
    QTreeWidgetItem* item = topLevelItem(nItem);
    // The edit is 3 pixels narrower than its column, so a column under 5 pixels would leave next
    // to nothing to type in.
    if (!item || nCol < 0 || nCol >= header()->count() || columnWidth(nCol) < 5)
        return nullptr;
    if (m_pEdit)
        m_pEdit->EndEdit();

    const QModelIndex index = indexFromItem(item, nCol);
    // All scrolling comes before the edit is created, because scrollContentsBy ends whatever edit
    // m_pEdit holds.
    scrollTo(index);
    // Bring the column's left edge into view.
    const int left = header()->sectionViewportPosition(nCol);
    if (left < 0 || left > viewport()->width())
        horizontalScrollBar()->setValue(header()->sectionPosition(nCol));

    const QRect cell = visualRect(index);
    QRect area(cell.left() + 4, cell.top(), columnWidth(nCol) - 3, cell.height());
    area.setRight(std::min(area.right(), viewport()->rect().right()));

    auto* edit = new CMXInPlaceEdit(this, nItem, nCol, item->text(nCol));
    // Aligned like the column's heading.
    const int columnAlignment = headerItem()->textAlignment(nCol) & Qt::AlignHorizontal_Mask;
    edit->setAlignment(columnAlignment ? Qt::Alignment(columnAlignment) : Qt::Alignment(Qt::AlignLeft));
    edit->setGeometry(area);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    m_pEdit = edit;
    return edit;
}

void CMXEditListCtrl::OnEndLabelEdit(int nRow, int nColumn, const std::optional<QString>& text)
{
    // Cleared first, so that a slot of LabelEditEnded can open the next edit without ending this
    // one a second time.
    m_pEdit = nullptr;
    QTreeWidgetItem* item = topLevelItem(nRow);
    if (!item)
        return;
    if (text)
        item->setText(nColumn, *text);
    // Reports the cell's text as it now stands: without a returned text that is the old one, with
    // bChanged false.
    emit LabelEditEnded(nRow, nColumn, item->text(nColumn), text.has_value());
}

void CMXEditListCtrl::scrollContentsBy(int dx, int dy)
{
    // Scrolling ends an open edit, which would otherwise float over another cell.
    if (m_pEdit)
        m_pEdit->EndEdit();
    QTreeWidget::scrollContentsBy(dx, dy);
}
