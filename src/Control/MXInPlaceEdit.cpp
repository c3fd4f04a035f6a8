/*
 * An edit laid over one list cell that reports its result to the list exactly once. Enter, Escape
 * and loss of focus all lead to EndEdit, which hides the edit, hands over the text or nullopt,
 * returns the focus to the list and schedules deletion.
 */
#include "Control/MXInPlaceEdit.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXEditListCtrl.h"

#include <QKeyEvent>

CMXInPlaceEdit::CMXInPlaceEdit(CMXEditListCtrl* pList, int nRow, int nColumn, const QString& strInitial)
    : QLineEdit(pList->viewport()), m_pList(pList), m_nRow(nRow), m_nColumn(nColumn), m_strInitial(strInitial)
{
    MXSetControlId(this, IDC_IN_PLACE_EDIT);
    setFont(pList->font());
    setText(strInitial);
    // textEdited fires for the user's typing only, so setText above does not widen the edit.
    connect(this, &QLineEdit::textEdited, this, &CMXInPlaceEdit::WidenToText);
}

void CMXInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape end the edit here; they must not reach the dialog's buttons.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndEdit();
        event->accept();
        return;
    case Qt::Key_Escape:
        m_bEscape = !m_bEscapeKeepsText;
        EndEdit();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
        // QLineEdit ignores keys it has no use for; accepting them keeps them from travelling on
        // to the parent widgets.
        event->accept();
    }
}

void CMXInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    EndEdit();
}

void CMXInPlaceEdit::WidenToText()
{
    const int wanted = fontMetrics().horizontalAdvance(text()) + 5;
    // Growth stops at the viewport's right edge: with x 150 in a viewport 200 wide, an edit 40
    // wide that wants 80 becomes 50.
    const int room = m_pList->viewport()->width() - x();
    if (wanted > width())
        resize(std::min(wanted, room), height());
}

void CMXInPlaceEdit::EndEdit()
{
    if (m_bEnded)
        return;
    // Set before hide(), since hiding a focused widget sends focusOutEvent, which calls EndEdit
    // again.
    m_bEnded = true;
    hide();
    m_pList->OnEndLabelEdit(m_nRow, m_nColumn, m_bEscape ? std::nullopt : std::optional<QString>(text()));
    m_pList->setFocus(Qt::OtherFocusReason);
    deleteLater();
}
