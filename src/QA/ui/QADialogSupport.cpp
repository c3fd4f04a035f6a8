/*
 * Builds the widgets the Q/A dialogs have in common: row lists, labelled edits, the OK and Cancel
 * pair, and the chooser for table files. A row list is made by QAMakeRowList and filled by
 * QAAddRowItem, which hides a pointer to the record in the first column; the selection templates
 * of the header read that pointer back to reach the record. The items own no records, so a list
 * must be refilled when its collection drops or moves them. Long cell texts pass through
 * QAElidedPath at paint time, so the item keeps the full text.
 */
#include "QA/ui/QADialogSupport.h"

#include "Control/MXFileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Draws a cell's text as QAElidedPath fits it to the room the cell leaves for it.
class CPathCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call must come first, since it fills option->text from the model; the shortened
    // text then replaces it in the option alone. The margin is taken off on both sides because the
    // style insets the text by that much, and a text fitted to the full cell would be elided a
    // second time.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        const int nMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
        option->text = QAElidedPath(option->text, option->fontMetrics, option->rect.width() - 2 * nMargin);
    }
};

} // namespace

QString QAElidedPath(const QString& text, const QFontMetrics& metrics, int nWidth)
{
    if (metrics.horizontalAdvance(text) <= nWidth)
        return text;
    // Both separators count, and the later one wins, so a path mixing them is still cut before its
    // file name.
    const int nSlash = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    if (nSlash < 0)
        return metrics.elidedText(text, Qt::ElideMiddle, nWidth);
    // The name keeps its leading separator. For "C:/maps/a.dxf" it is "/a.dxf" and the folders are
    // "C:/maps"; with a width of 100 and a name 40 wide, the folders are elided into 60. When the
    // name alone fills the width, the folders are dropped and the name itself is elided.
    const QString name = text.mid(nSlash);
    const int nFolderRoom = nWidth - metrics.horizontalAdvance(name);
    if (nFolderRoom <= 0)
        return metrics.elidedText(name, Qt::ElideMiddle, nWidth);
    return metrics.elidedText(text.left(nSlash), Qt::ElideMiddle, nFolderRoom) + name;
}

QTreeWidget* QAMakeRowList(QWidget* parent, int nId, std::initializer_list<std::pair<const char*, int>> columns)
{
    auto* list = MXSetControlId(new QTreeWidget(parent), nId);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAlternatingRowColors(true);
    // A text too long for its column keeps its end in sight, which for a path is the file
    // name.
    list->setTextElideMode(Qt::ElideMiddle);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted with the list.
    list->setItemDelegate(new CPathCellDelegate(list));
    // The columns must exist before the loop, as a width set on a missing column is lost.
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    int nColumn = 0;
    for (const auto& [pszTitle, nWidth] : columns) {
        titles << QString::fromUtf8(pszTitle);
        list->setColumnWidth(nColumn++, MXDialogUnitsToPixels(list, nWidth, 8).width());
    }
    list->setHeaderLabels(titles);
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                       "border-bottom: 1px solid #d0d0d0; }"));
    return list;
}

void QAAddRowItem(QTreeWidget* list, const void* record, const QStringList& texts)
{
    // Constructing the item with the list appends it, so the rows stand in the order of the calls.
    auto* item = new QTreeWidgetItem(list, texts);
    for (int i = 0; i < texts.size(); ++i)
        item->setTextAlignment(i, Qt::AlignCenter);
    // The pointer loses its type and its const here. The templates cast it straight back to T*, so
    // the record must be passed as a pointer to that same T, not to a base or derived class.
    item->setData(0, Qt::UserRole, QVariant::fromValue(const_cast<void*>(record)));
}

void QAEnableWithRows(const QTreeWidget* list, std::initializer_list<QPushButton*> buttons)
{
    const bool bAny = list->topLevelItemCount() > 0;
    for (QPushButton* button : buttons)
        button->setEnabled(bAny);
}

std::string QAChooseTableFile(bool bOpen, const std::string& initial, QWidget* owner)
{
    CMXFileDialog dialog(bOpen, "tbl", initial.empty() ? nullptr : initial.c_str(),
                         MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, QA_TABLE_FILTER, owner);
    return dialog.DoModal() == MX_IDOK ? dialog.GetPathName() : std::string();
}

QLineEdit* QAAddLabelledEdit(QWidget* parent, QGridLayout* grid, int nRow, const char* pszLabel, int nEditId,
                             const char* pszUnit, int nLabelId, int nUnitId)
{
    auto* label = new QLabel(QString::fromUtf8(pszLabel), parent);
    // Any negative id leaves the label without a control id; 0 is set as an id.
    if (nLabelId >= 0)
        MXSetControlId(label, nLabelId);
    grid->addWidget(label, nRow, 0);
    auto* edit = MXSetControlId(new QLineEdit(parent), nEditId);
    edit->setAlignment(Qt::AlignRight);
    grid->addWidget(edit, nRow, 1);
    if (pszUnit) {
        auto* unit = new QLabel(QString::fromUtf8(pszUnit), parent);
        if (nUnitId >= 0)
            MXSetControlId(unit, nUnitId);
        grid->addWidget(unit, nRow, 2);
    }
    return edit;
}

QPushButton* QAAddOkCancel(QDialog* dialog, QVBoxLayout* layout, const char* pszOk, const char* pszCancel)
{
    auto* buttons = new QDialogButtonBox(dialog);
    // With ActionRole the button box does not emit accepted, so a click on OK does nothing until
    // the dialog connects the returned button and can check its fields first.
    QPushButton* ok = MXSetControlId(buttons->addButton(QString::fromUtf8(pszOk), QDialogButtonBox::ActionRole), 1);
    ok->setDefault(true);
    if (pszCancel) {
        QPushButton* cancel =
            MXSetControlId(buttons->addButton(QString::fromUtf8(pszCancel), QDialogButtonBox::RejectRole), 2);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    layout->addWidget(buttons);
    return ok;
}
