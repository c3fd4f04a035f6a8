/*
 * A sorted pick list over a grid cell that the grid fills and that reports back to it once. Keys
 * end it through EndByKey, which also returns the focus to the grid; a mouse click or loss of
 * focus goes straight to EndEdit. EndEdit builds the report from the selected item, or from the
 * initial text when there is none, and then schedules deletion.
 */
#include "Control/MXInPlaceList.h"

#include "Control/GridCtrl.h"
#include "Control/MXDialogUtil.h"

#include <QKeyEvent>
#include <QScrollBar>

CMXInPlaceList::CMXInPlaceList(CGridCtrl* pGrid, const QRect& cellRect, int nRow, int nColumn,
                               const QString& strInitial)
    : QListWidget(pGrid->viewport()), m_pGrid(pGrid), m_strInitial(strInitial), m_nRow(nRow), m_nColumn(nColumn)
{
    MXSetControlId(this, IDC_IN_PLACE_LIST);
    setSortingEnabled(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);

    // Sorting is already on, so the order in which the grid adds the values does not matter. The
    // size hints and the preselection below need the items, so this must come first.
    m_pGrid->FillListItems(nColumn, this);

    // Over the cell and five rows of its height below it, with room for a scroll bar.
    const int rowHeight = cellRect.height();
    QRect area = cellRect;
    // With a row height of 20 and a scroll bar extent of 16, the height is 20 * 6 + 16 = 136.
    area.setHeight(rowHeight * (1 + kRowsShown) + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setGeometry(area);
    setFont(m_pGrid->font());
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(area.width(), rowHeight));

    // The first value that begins with the cell's text, letter case aside.
    if (!m_strInitial.isEmpty()) {
        for (int i = 0; i < count(); ++i) {
            if (item(i)->text().startsWith(m_strInitial, Qt::CaseInsensitive)) {
                // Making the row current also selects it, so leaving the list untouched reports
                // this value rather than the cell's original text.
                setCurrentRow(i);
                scrollToItem(item(i), QAbstractItemView::PositionAtTop);
                break;
            }
        }
    }
    show();
    setFocus(Qt::OtherFocusReason);
}

bool CMXInPlaceList::event(QEvent* event)
{
    // Tab would otherwise move the focus before the list sees it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            EndByKey(key->key());
            return true;
        }
    }
    return QListWidget::event(event);
}

void CMXInPlaceList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Arrow and page keys move within the list unless Ctrl is held or m_bExitOnArrows is set;
        // then they end the edit with the current selection.
        if (m_bExitOnArrows || (event->modifiers() & Qt::ControlModifier)) {
            EndByKey(event->key());
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape gives up the choice: the cell keeps its own text.
        clearSelection();
        // With the selection cleared just above, EndEdit falls back to m_strInitial.
        EndByKey(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndByKey(event->key());
        return;
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
}

void CMXInPlaceList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // A release outside the viewport, as after dragging off the list, leaves the editor open.
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
        EndEdit();
}

void CMXInPlaceList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    EndEdit();
}

void CMXInPlaceList::EndByKey(int nKey)
{
    // Stored before EndEdit so that GetLastKey is already right while the grid handles the report.
    m_nLastKey = nKey;
    EndEdit();
    m_pGrid->setFocus(Qt::OtherFocusReason);
}

void CMXInPlaceList::EndEdit()
{
    if (m_bEnded)
        return;
    // Must precede hide(), which can take the focus away and re-enter EndEdit through
    // focusOutEvent.
    m_bEnded = true;
    MXGridEditEnd end;
    end.nRow = m_nRow;
    end.nColumn = m_nColumn;
    const QList<QListWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty()) {
        // Only the text is filled in here; end.data keeps its default value, as no item supplies
        // one.
        end.strText = m_strInitial;
    } else {
        end.strText = chosen.front()->text();
        end.data = chosen.front()->data(Qt::UserRole);
    }
    hide();
    m_pGrid->OnEndInPlaceEdit(end);
    // Deferred deletion, because the event handlers that called EndEdit are still running on this
    // object.
    deleteLater();
}
