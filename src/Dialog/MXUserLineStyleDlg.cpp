/*
 * Runs two dialogs over the user-defined line types of a data set: one lists the types, the other
 * edits a single type and its elements. Rows hold only an id, so a handler turns its row back into
 * an object through SelectedLineStyle or SelectedElement before acting on it. After a change the
 * rows are rebuilt from the data, which drops the selection. The editor writes element changes
 * straight into the line type, while name, description and base point wait for OK. A new line type
 * joins the data set only after OK.
 */
#include "Dialog/MXUserLineStyleDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXUserLineStyleList.h"
#include "Dialog/MXLineStyleElementDlg.h"
#include "Dialog/MXStyleDialogSupport.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Makes a flat table out of a tree widget: no expand arrows, whole rows selected and one row at
// most, so the handlers can speak of a single selected row.
QTreeWidget* ReportList(QWidget* parent, int id, const QStringList& columns)
{
    auto* list = MXSetControlId(new QTreeWidget(parent), id);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The list's width as laid out, or as it will be once shown.
int ListWidth(const QTreeWidget* list)
{
    return std::max(list->viewport()->width(), list->sizeHint().width());
}

QPushButton* Button(QWidget* parent, const char* text, int id)
{
    return MXSetControlId(new QPushButton(QString::fromUtf8(text), parent), id);
}

const char* KindText(int nKind)
{
    switch (nKind) {
    case MX_ELEMENT_STROKE:
        return "STROKE";
    case MX_ELEMENT_SYMBOL:
        return "SYMBOL";
    case MX_ELEMENT_TEXT:
        return "TEXT";
    // An unknown kind gives an empty text, not null, so its row is still built with a blank first
    // column.
    default:
        return "";
    }
}

// One row per element: its kind and its name; the row keeps the element's id.
void FillElementRows(QTreeWidget* list, CMXUserLineStyle& style, bool bSetPatternLength)
{
    list->clear();
    for (CMXLineStyleElement* element : style.m_mxElementList) {
        if (!element)
            continue;
        auto* row = new QTreeWidgetItem(
            list, {QString::fromLatin1(KindText(element->GetKind())), MXFromUtf8(element->m_pszName)});
        // The row keeps the id instead of the pointer, so a row left over from a removed element
        // finds nothing rather than a freed object.
        row->setData(0, Qt::UserRole, element->m_nElementId);
        // Each stroke overwrites the length set before it: with dash totals 4 and then 6 the line
        // type ends up with 6. Without a stroke the old length stays.
        if (bSetPatternLength && element->GetKind() == MX_ELEMENT_STROKE)
            style.m_dPatternLength = static_cast<CMXLineStyleDash*>(element)->GetDashTotal();
    }
}

} // namespace

// ---------------------------------------------------------------- editor

CMXUserLineStyleEditDlg::CMXUserLineStyleEditDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("User Defined Line Control"));
    m_wndName = MXSetControlId(new QLineEdit(this), IDC_NAME);
    m_wndDescription = MXSetControlId(new QLineEdit(this), IDC_DESCRIPTION);
    m_wndBaseX = MXSetControlId(new QLineEdit(this), IDC_BASE_X);
    m_wndBaseY = MXSetControlId(new QLineEdit(this), IDC_BASE_Y);
    for (QLineEdit* edit : {m_wndBaseX, m_wndBaseY}) {
        // The validator keeps letters out while typing, but unfinished input such as a lone minus
        // sign can still be in the field on OK.
        edit->setValidator(new QDoubleValidator(edit));
        edit->setText(MXNumberText(0.0));
    }
    auto* group = new QGroupBox(QStringLiteral("Sub Element List"), this);
    m_wndElements = ReportList(group, IDC_ELEMENTS, {QStringLiteral("Type"), QStringLiteral("Description")});
    auto* add = Button(group, "Add", IDC_ADD);
    auto* modify = Button(group, "Modify", IDC_MODIFY);
    auto* remove = Button(group, "Delete", IDC_DELETE);
    auto* ok = Button(this, "OK", MX_IDOK);
    auto* cancel = Button(this, "Cancel", MX_IDCANCEL);
    ok->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name :"), m_wndName);
    form->addRow(QStringLiteral("Description :"), m_wndDescription);
    auto* base = new QHBoxLayout;
    base->addWidget(new QLabel(QStringLiteral("BasePoint  X :"), this));
    base->addWidget(m_wndBaseX, 1);
    base->addWidget(new QLabel(QStringLiteral("Y :"), this));
    base->addWidget(m_wndBaseY, 1);
    auto* elementButtons = new QVBoxLayout;
    for (QPushButton* button : {add, modify, remove})
        elementButtons->addWidget(button);
    elementButtons->addStretch(1);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_wndElements, 1);
    groupLayout->addLayout(elementButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(base);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] { OnAddElement(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnModifyElement(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteElement(); });
    // The lambda drops the item and column of the signal, because OnModifyElement finds the row
    // itself.
    connect(m_wndElements, &QTreeWidget::itemDoubleClicked, this, [this] { OnModifyElement(); });
    // accept is virtual, so this runs the override below with its checks before the dialog may
    // close.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the fields before it waits, so m_nMode, m_pLineStyle and m_pSymbolList must be set before
// this call.
int CMXUserLineStyleEditDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXUserLineStyleEditDlg::OnInitDialog()
{
    // In a list 300 pixels wide the type column gets 100; the last column stretches over the rest.
    m_wndElements->setColumnWidth(0, ListWidth(m_wndElements) / 3);
    // In add mode the fields keep what the constructor gave them: empty texts and a base point of
    // 0, 0.
    if (m_nMode != 2 || !m_pLineStyle)
        return;
    m_wndName->setText(MXFromUtf8(m_pLineStyle->m_pszName));
    m_wndDescription->setText(MXFromUtf8(m_pLineStyle->m_pszDescription));
    m_wndBaseX->setText(MXNumberText(m_pLineStyle->m_vtOrigin.x));
    m_wndBaseY->setText(MXNumberText(m_pLineStyle->m_vtOrigin.y));
    FillElements();
}

// Passing true also brings the pattern length up to date, so a change to the elements has to end
// with this call.
void CMXUserLineStyleEditDlg::FillElements()
{
    if (m_pLineStyle)
        FillElementRows(m_wndElements, *m_pLineStyle, true);
}

// Goes by the current row and searches the line type for its id. The result is null without a
// current row, without a line type or when the id is no longer there; of two elements with the
// same id the first in the list wins.
CMXLineStyleElement* CMXUserLineStyleEditDlg::SelectedElement() const
{
    const QTreeWidgetItem* row = m_wndElements->currentItem();
    if (!row || !m_pLineStyle)
        return nullptr;
    const int nId = row->data(0, Qt::UserRole).toInt();
    for (CMXLineStyleElement* element : m_pLineStyle->m_mxElementList)
        if (element && element->m_nElementId == nId)
            return element;
    return nullptr;
}

// The kind picks both the dialog and the cast. static_cast checks nothing at run time, so an
// element's class must agree with the kind it reports.
bool CMXUserLineStyleEditDlg::EditElement(CMXLineStyleElement& element, int nMode)
{
    switch (element.GetKind()) {
    case MX_ELEMENT_STROKE: {
        CMXLineStyleStrokeDlg dialog(this);
        dialog.m_nMode = nMode;
        dialog.m_pElement = static_cast<CMXLineStyleDash*>(&element);
        return dialog.DoModal() == MX_IDOK;
    }
    case MX_ELEMENT_SYMBOL: {
        CMXLineStyleSymbolDlg dialog(this);
        dialog.m_nMode = nMode;
        dialog.m_pElement = static_cast<CMXLineStyleSymbol*>(&element);
        dialog.m_pSymbolList = m_pSymbolList;
        return dialog.DoModal() == MX_IDOK;
    }
    case MX_ELEMENT_TEXT: {
        CMXLineStyleTextDlg dialog(this);
        dialog.m_nMode = nMode;
        dialog.m_pElement = static_cast<CMXLineStyleText*>(&element);
        return dialog.DoModal() == MX_IDOK;
    }
    // A kind without a dialog looks like a cancel to both callers, which then add or refresh
    // nothing.
    default:
        return false;
    }
}

void CMXUserLineStyleEditDlg::OnAddElement()
{
    if (!m_pLineStyle)
        return;
    CMXLineStyleElementTypeDlg chooser(this);
    if (chooser.DoModal() != MX_IDOK)
        return;
    // Owns the new element until OK, so a cancelled element dialog frees it again.
    std::unique_ptr<CMXLineStyleElement> element;
    switch (chooser.GetKind()) {
    case MX_ELEMENT_STROKE:
        element = std::make_unique<CMXLineStyleDash>();
        break;
    case MX_ELEMENT_SYMBOL:
        element = std::make_unique<CMXLineStyleSymbol>();
        break;
    // Every choice other than stroke and symbol becomes a text element.
    default:
        element = std::make_unique<CMXLineStyleText>();
        break;
    }
    if (!EditElement(*element, MX_ELEMENT_DIALOG_ADD))
        return;
    m_pLineStyle->AddElement(element.release());
    FillElements();
}

void CMXUserLineStyleEditDlg::OnModifyElement()
{
    CMXLineStyleElement* element = SelectedElement();
    if (!element || !EditElement(*element, MX_ELEMENT_DIALOG_MODIFY))
        return;
    if (element->GetKind() == MX_ELEMENT_STROKE)
        m_pLineStyle->m_dPatternLength = static_cast<CMXLineStyleDash*>(element)->GetDashTotal();
    FillElements();
}

void CMXUserLineStyleEditDlg::OnDeleteElement()
{
    CMXLineStyleElement* element = SelectedElement();
    if (!element)
        return;
    if (MXPromptKeeping("선택된 Element을 삭제하시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel, "Delete", MXPromptIcon::Information) != MXPromptAnswer::Ok)
        return;
    // The element leaves the list before it is freed; the other way round the list would hold a
    // dead pointer for a moment.
    m_pLineStyle->RemoveElement(element);
    delete element;
    FillElements();
}

// All checks come before the first write, so a refused OK leaves name, description and base point
// of the line type as they were.
bool CMXUserLineStyleEditDlg::OnOK()
{
    // Counts rows, not list entries: null entries get no row and so do not pass for an element.
    if (m_wndElements->topLevelItemCount() == 0) {
        MXMessageBox("User Defined Line을 구성하는 Element가 하나이상 존재하여야합니다.");
        return false;
    }
    // A name of blanks only becomes empty here and is refused; "  A " is stored as "A".
    const std::string name = m_wndName->text().trimmed().toStdString();
    if (name.empty()) {
        MXMessageBox("Line Type의 이름을 입력하여 주십시요");
        return false;
    }
    if (!m_pLineStyle)
        return true;
    m_pLineStyle->SetName(name.c_str());
    const std::string description = m_wndDescription->text().toStdString();
    // An empty description is passed on as null. Unlike the name it is not trimmed, so blanks
    // alone count as a description.
    m_pLineStyle->SetDescription(description.empty() ? nullptr : description.c_str());
    m_pLineStyle->m_vtOrigin = CMXVertex(MXReadNumber(m_wndBaseX), MXReadNumber(m_wndBaseY), 0.0);
    return true;
}

void CMXUserLineStyleEditDlg::accept()
{
    if (OnOK())
        QDialog::accept();
}

// ---------------------------------------------------------------- list dialog

CMXUserLineStyleDlg::CMXUserLineStyleDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("User Defined Line Control"));
    m_wndLineStyles = ReportList(this, IDC_LINE_STYLES, {QStringLiteral("Name"), QStringLiteral("Description")});
    m_wndElements = ReportList(this, IDC_ELEMENTS, {QStringLiteral("Element Type"), QStringLiteral("Description")});
    auto* add = Button(this, "Add", IDC_ADD);
    auto* remove = Button(this, "Delete", IDC_DELETE);
    auto* modify = Button(this, "Modify", IDC_MODIFY);
    auto* active = Button(this, "Active", IDC_ACTIVE);
    auto* close = Button(this, "OK", MX_IDOK);

    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("User Defined Line List"), this));
    lists->addWidget(m_wndLineStyles, 1);
    lists->addWidget(new QLabel(QStringLiteral("Sub Element List"), this));
    lists->addWidget(m_wndElements, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, remove, modify, active})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(active, &QPushButton::clicked, this, [this] { OnActive(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_wndLineStyles, &QTreeWidget::itemClicked, this, [this] { OnLineStyleClicked(); });
    connect(m_wndLineStyles, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
}

int CMXUserLineStyleDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXUserLineStyleDlg::OnInitDialog()
{
    m_wndLineStyles->setColumnWidth(0, ListWidth(m_wndLineStyles) / 2);
    m_wndElements->setColumnWidth(0, ListWidth(m_wndElements) / 3);
    FillList();
}

// Empties the element list too: the refill clears the selection, and the old element rows would
// then belong to no selected line type.
void CMXUserLineStyleDlg::FillList()
{
    m_wndLineStyles->clear();
    m_wndElements->clear();
    if (!m_pDataSet)
        return;
    for (CMXUserLineStyle* style : m_pDataSet->m_mxUserLineStyleList) {
        if (!style)
            continue;
        auto* row =
            new QTreeWidgetItem(m_wndLineStyles, {MXFromUtf8(style->m_pszName), MXFromUtf8(style->m_pszDescription)});
        // The id is widened to int for the row; SelectedLineStyle narrows it back to 16 bits for
        // the lookup.
        row->setData(0, Qt::UserRole, static_cast<int>(style->m_nLineStyleId));
    }
}

// Goes by the selection, not by the current row as the editor does, and looks the id up afresh on
// each call. After FillList nothing is selected and the result is null, so a caller that still
// needs the line type must fetch it before the refill.
CMXUserLineStyle* CMXUserLineStyleDlg::SelectedLineStyle() const
{
    const QList<QTreeWidgetItem*> rows = m_wndLineStyles->selectedItems();
    if (rows.isEmpty() || !m_pDataSet)
        return nullptr;
    return m_pDataSet->FindUserLineStyleById(static_cast<std::uint16_t>(rows.front()->data(0, Qt::UserRole).toInt()));
}

void CMXUserLineStyleDlg::OnLineStyleClicked()
{
    m_wndElements->clear();
    // With false this only displays: looking at a line type must not change its pattern length.
    if (CMXUserLineStyle* style = SelectedLineStyle())
        FillElementRows(m_wndElements, *style, false);
}

void CMXUserLineStyleDlg::OnAdd()
{
    if (!m_pDataSet)
        return;
    // Holds the new line type while the editor works on it; after a cancel it is freed here and
    // the data set never sees it.
    auto style = std::make_unique<CMXUserLineStyle>();
    CMXUserLineStyleEditDlg editor(this);
    editor.m_nMode = 1;
    editor.m_pLineStyle = style.get();
    editor.m_pSymbolList = &m_pDataSet->m_mxSymbolList;
    if (editor.DoModal() != MX_IDOK)
        return;
    m_pDataSet->AddUserLineStyle(style.release());
    FillList();
}

void CMXUserLineStyleDlg::OnModify()
{
    if (!m_pDataSet)
        return;
    CMXUserLineStyle* style = SelectedLineStyle();
    if (!style) {
        MXMessageBox("Line Type이 선택되지 않았습니다.");
        return;
    }
    CMXUserLineStyleEditDlg editor(this);
    editor.m_nMode = 2;
    editor.m_pLineStyle = style;
    editor.m_pSymbolList = &m_pDataSet->m_mxSymbolList;
    const int nResult = editor.DoModal();
    // Element changes went into the line type even when the editor was cancelled.
    m_pDataSet->SetModified();
    if (nResult != MX_IDOK)
        return;
    // Rebuilds the rows only; the line type itself stays in the data set, so the pointer taken
    // above is still good for the toolbar.
    FillList();
    if (m_pToolBar)
        m_pToolBar->SelectUserLineStyle(style);
}

void CMXUserLineStyleDlg::OnDelete()
{
    CMXUserLineStyle* style = SelectedLineStyle();
    if (!m_pDataSet || !style)
        return;
    if (MXPromptKeeping("선택된 User Defined Line을 삭제하시겠습니까?", MXPromptButtons::OkCancel,
                        MXPromptAnswer::Cancel, MXPromptAnswer::Cancel, "Delete",
                        MXPromptIcon::Information) != MXPromptAnswer::Ok)
        return;
    // The toolbar lets go first, while the pointer still leads to a live line type; the data set
    // deletes it right after.
    if (m_pToolBar)
        m_pToolBar->RemoveUserLineStyle(style);
    m_pDataSet->DeleteUserLineStyle(style);
    FillList();
}

void CMXUserLineStyleDlg::OnActive()
{
    if (m_wndLineStyles->selectedItems().size() != 1 || !SelectedLineStyle()) {
        MXMessageBox("선택되지 않았거나 User Defined Line이 존재하지 않습니다.");
        return;
    }
    // Fetched before FillList, which clears the selection; asked afterwards, SelectedLineStyle
    // would return null.
    CMXUserLineStyle* style = SelectedLineStyle();
    FillList();
    if (!m_pToolBar)
        return;
    // False is taken to mean that the toolbar already has this line type, and picks the second
    // message.
    if (m_pToolBar->AddUserLineStyle(style))
        MXMessageBox("Line ToolBar에 해당 Line이 추가되었습니다.", std::string(), MXPromptIcon::Information);
    else
        MXMessageBox("이미 Line ToolBar에 해당 Line이 존재합니다.", std::string(), MXPromptIcon::Information);
}
