/*
 * Keeps one editor type per column and picks by it what opens when an edit is asked for: the base
 * class's text editor, a list editor, a widget made by the owner, or nothing. An open list editor
 * holds off further list and owner edits until OnEndInPlaceEdit clears the pointer, fills the cell
 * and emits the signal.
 */
#include "Control/GridCtrl.h"

#include "Control/MXInPlaceList.h"

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent) {}

CGridCtrl::~CGridCtrl()
{
    // An open editor goes first, so that it cannot report to a grid being destroyed.
    delete m_pListEditor;
}

bool CGridCtrl::SetColumnEditorType(int nColumn, int nType)
{
    if (nColumn < 0 || nColumn >= columnCount() || nType < 0)
        return false;
    // Grows only as far as needed: setting column 3 first makes four entries, the first three
    // MX_GRID_EDITOR_NONE.
    if (m_arrEditorType.size() <= static_cast<std::size_t>(nColumn))
        m_arrEditorType.resize(nColumn + 1, MX_GRID_EDITOR_NONE);
    m_arrEditorType[nColumn] = nType;
    return true;
}

int CGridCtrl::GetColumnEditorType(int nColumn) const
{
    if (nColumn < 0 || nColumn >= columnCount() || static_cast<std::size_t>(nColumn) >= m_arrEditorType.size())
        return MX_GRID_EDITOR_NONE;
    return m_arrEditorType[nColumn];
}

void CGridCtrl::FillListItems(int, QListWidget*) {}

QWidget* CGridCtrl::CreateInPlaceEditor(int, int, const QRect&)
{
    return nullptr;
}

bool CGridCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid())
        return false;
    const int type = GetColumnEditorType(index.column());
    if (type == MX_GRID_EDITOR_TEXT)
        return QTableWidget::edit(index, trigger, event);
    if (type != MX_GRID_EDITOR_LIST && type != MX_GRID_EDITOR_OWNER)
        return false;
    // AllEditTriggers comes from Qt's edit(index) slot, so an edit asked for by code opens
    // whatever triggers the grid allows.
    if (trigger != AllEditTriggers && !(editTriggers() & trigger))
        return false;
    if (m_pListEditor)
        return false;

    const QRect cell = visualRect(index);
    if (type == MX_GRID_EDITOR_OWNER)
        return CreateInPlaceEditor(index.row(), index.column(), cell) != nullptr;
    m_pListEditor = new CMXInPlaceList(this, cell, index.row(), index.column(), index.data().toString());
    return true;
}

void CGridCtrl::OnEndInPlaceEdit(const MXGridEditEnd& end)
{
    // Cleared before the signal, so a slot may open the next list editor.
    m_pListEditor = nullptr;
    QTableWidgetItem* cell = item(end.nRow, end.nColumn);
    // A cell that was never filled has no item; setItem hands the new one to the table.
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(end.nRow, end.nColumn, cell);
    }
    cell->setText(end.strText);
    emit CellEditEnded(end.nRow, end.nColumn, end.strText, end.data);
}
