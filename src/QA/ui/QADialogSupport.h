#pragma once
// What the Q/A dialogs share: the row lists of the table editors and of the source file
// set (one item per record, the record as the item's data, in the collection's order),
// their selection rules and messages, and the choice of a table file.
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "QA/QARecords.h"

#include <QFontMetrics>
#include <QString>
#include <QTreeWidget>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

inline constexpr char QA_MSG_NO_ROW_SELECTED[] = " 선택된 행이 없습니다.";
inline constexpr char QA_MSG_ONE_ROW_ONLY[] = "하나의 행만이 수정 가능합니다.";
inline constexpr char QA_TABLE_FILTER[] = "Table File(*.tbl)|*.tbl|";

inline QString QAText(const std::string& text)
{
    return QString::fromStdString(text);
}

// A report list: full rows selected, grid lines, several rows selectable, centred columns
// of the given titles and widths. A path too long for its cell is shown as QAElidedPath
// gives it.
QTreeWidget* QAMakeRowList(QWidget* parent, int nId, std::initializer_list<std::pair<const char*, int>> columns);

// The text within the width: a path too long keeps its file name whole and loses the middle
// of its folders; any other text is elided in the middle.
QString QAElidedPath(const QString& text, const QFontMetrics& metrics, int nWidth);

// Adds one item with the texts, keeping the record.
void QAAddRowItem(QTreeWidget* list, const void* record, const QStringList& texts);

// The record of the one selected item; null after " 선택된 행이 없습니다." or "하나의 행만이
// 수정 가능합니다.".
template <class T> T* QASingleSelectedRecord(const QTreeWidget* list)
{
    const std::vector<int> rows = MXSelectedRows(list);
    if (rows.empty()) {
        MXMessageBox(QA_MSG_NO_ROW_SELECTED);
        return nullptr;
    }
    if (rows.size() > 1) {
        MXMessageBox(QA_MSG_ONE_ROW_ONLY);
        return nullptr;
    }
    return static_cast<T*>(list->topLevelItem(rows.front())->data(0, Qt::UserRole).value<void*>());
}

// Removes the records of the selected items from the collection after the question (the
// editors word it in their own way); false when nothing was selected or the operator
// said Cancel.
template <class T>
bool QARemoveSelectedRecords(const QTreeWidget* list, CQARecordListOf<T>& records, const char* pszQuestion)
{
    const std::vector<int> rows = MXSelectedRows(list);
    if (rows.empty()) {
        MXMessageBox(QA_MSG_NO_ROW_SELECTED);
        return false;
    }
    if (MXPrompt(pszQuestion, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, "Delete", MXPromptIcon::Information) !=
        MXPromptAnswer::Ok)
        return false;
    for (const int nRow : rows)
        records.Remove(static_cast<const T*>(list->topLevelItem(nRow)->data(0, Qt::UserRole).value<void*>()));
    return true;
}

// Enables the buttons when the list has items, disables them when it has none.
void QAEnableWithRows(const QTreeWidget* list, std::initializer_list<QPushButton*> buttons);

// The table file the operator chose in the program's file dialog (".tbl"), starting on
// the initial file; empty after Cancel. The save chooser (bOpen false) can name a file
// that does not exist yet: every save of a table uses it.
std::string QAChooseTableFile(bool bOpen, const std::string& initial, QWidget* owner);

// A line of a label, an edit and an optional unit, for the settings dialogs.
QLineEdit* QAAddLabelledEdit(QWidget* parent, QGridLayout* grid, int nRow, const char* pszLabel, int nEditId,
                             const char* pszUnit = nullptr, int nLabelId = -1, int nUnitId = -1);

// The dialog's OK and Cancel buttons (ids 1 and 2; no Cancel without its caption) under
// the layout; OK is the default button and the dialog connects it, Cancel rejects.
QPushButton* QAAddOkCancel(QDialog* dialog, QVBoxLayout* layout, const char* pszOk, const char* pszCancel);
