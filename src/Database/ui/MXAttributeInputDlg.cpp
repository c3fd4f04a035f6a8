/*
 * Shows one record as a grid of field names and values, takes the operator's edits back, and
 * registers the factories for the input and search dialogs. FillGrid writes m_arrValue into the
 * grid, and ReadGridValues copies the value column back. OnOK then sends a message that carries no
 * data, so m_arrValue must be up to date by then; Apply hides the dialog only when the reply is
 * nonzero. The senders installed at the end look up the active view on each call, so one dialog
 * serves whichever view is active.
 */
#include "Database/ui/MXAttributeInputDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXMainWindowMessage.h"
#include "Control/MXModelessDialogs.h"
#include "Database/ui/MXAttributeSearchDlg.h"
#include "Platform/UserMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The caller must pass the new item to setItem, which makes the table its owner. A cell without
// the editable flag can still be selected.
QTableWidgetItem* Cell(const std::string& text, bool bEditable)
{
    auto* item = new QTableWidgetItem(Q(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (bEditable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

} // namespace

CMXAttributeInputDlg::CMXAttributeInputDlg(QWidget* parent)
    : QDialog(parent), m_fnSend([](int id, std::uintptr_t wParam, std::intptr_t lParam) {
          // Default route to the main window; MXInstallAttributeToolDialogs replaces it with one
          // to the active map view.
          return MXSendToMainWindow(id, wParam, lParam);
      })
{
    MXSetControlId(this, IDD);
    setWindowTitle(QString::fromUtf8("속성 입력"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* group = new QGroupBox(this);
    auto* top = new QGridLayout(group);
    m_pId = MXSetControlId(new QLineEdit(group), IDC_ID);
    m_pId->setReadOnly(true);
    m_pId->setAlignment(Qt::AlignRight);
    m_pLayerName = MXSetControlId(new QLineEdit(group), IDC_LAYER_NAME);
    m_pLayerName->setReadOnly(true);
    m_pDescription = MXSetControlId(new QLineEdit(group), IDC_DESCRIPTION);
    m_pDescription->setReadOnly(true);
    top->addWidget(new QLabel(QStringLiteral("ID :"), group), 0, 0);
    top->addWidget(m_pId, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Layer Name :"), group), 1, 0);
    top->addWidget(m_pLayerName, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Description :"), group), 2, 0);
    top->addWidget(m_pDescription, 2, 1);
    m_pGrid = MXSetControlId(new QTableWidget(this), IDC_GRID);
    m_pGrid->setColumnCount(2);
    m_pGrid->horizontalHeader()->hide();
    m_pGrid->verticalHeader()->hide();
    m_pGrid->horizontalHeader()->setStretchLastSection(true);
    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* apply = MXSetControlId(new QPushButton(QStringLiteral("Apply"), this), IDC_APPLY);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("Close"), this), IDC_CLOSE);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_pGrid, 1);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 166, 193));
    connect(apply, &QPushButton::clicked, this, &CMXAttributeInputDlg::OnOK);
    // Close only hides: nothing is sent, and typed cells stay in the grid until the next fill or
    // clear.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    MXKeepDialogPlace(this);
}

CMXAttributeInputDlg::~CMXAttributeInputDlg() {}

void CMXAttributeInputDlg::ShowTexts()
{
    m_pId->setText(Q(m_strId));
    m_pLayerName->setText(Q(m_strLayerName));
    m_pDescription->setText(Q(m_strDescription));
}

void CMXAttributeInputDlg::ClearFields()
{
    CMXAttributeInputForm::ClearFields();
    m_pGrid->setRowCount(0);
    m_pGrid->setFocus();
}

void CMXAttributeInputDlg::FillGrid()
{
    const int nRows = m_pFieldNames ? static_cast<int>(m_pFieldNames->size()) : 0;
    // Going through zero rows deletes the old items and the current cell, so nothing of the
    // previous record carries over.
    m_pGrid->setRowCount(0);
    m_pGrid->setRowCount(nRows);
    for (int i = 0; i < nRows; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        m_pGrid->setItem(i, 0, Cell((*m_pFieldNames)[row], false));
        // The value list may be shorter than the name list: with 3 names and 2 values, row 2 gets
        // an empty cell instead of a read past the end.
        const std::string value = row < m_arrValue.size() ? m_arrValue[row] : std::string();
        // Row 0 of a table keyed by its first field is the entity id: not editable.
        m_pGrid->setItem(i, 1, Cell(value, i > 0 || !m_bFirstFieldIsKey));
    }
    // The current cell starts at the first editable value: (1, 1) when row 0 is the key, otherwise
    // (0, 1). A keyed table with a single row has none, so no cell is made current.
    if (nRows >= 2 && m_bFirstFieldIsKey)
        m_pGrid->setCurrentCell(1, 1);
    else if (nRows >= 1 && !m_bFirstFieldIsKey)
        m_pGrid->setCurrentCell(0, 1);
    m_pGrid->resizeColumnToContents(0);
    m_pGrid->resizeRowsToContents();
    ShowTexts();
}

// Rebuilds the grid from the form's fields, so these must be set before the call; edits not yet
// read back are lost.
void CMXAttributeInputDlg::ShowFilled()
{
    show();
    FillGrid();
}

// Brings the dialog forward without refilling it, so typed cells stay as they are.
void CMXAttributeInputDlg::Activate()
{
    show();
    raise();
    activateWindow();
}

// Returns false and leaves values untouched while the dialog is hidden. Otherwise the whole value
// column is copied, the key row included.
bool CMXAttributeInputDlg::TypedValues(MXStringArray& values)
{
    if (!isVisible())
        return false;
    // An edit still open in the grid is taken in.
    m_pGrid->setCurrentItem(nullptr);
    values = GridValues();
    return true;
}

// Stops at the shorter of grid and list: with 5 rows and 3 values only rows 0 to 2 change.
// m_arrValue stays as it was until ReadGridValues runs.
void CMXAttributeInputDlg::ShowTypedValues(const MXStringArray& values)
{
    for (int i = 0; i < m_pGrid->rowCount() && static_cast<std::size_t>(i) < values.size(); ++i)
        if (QTableWidgetItem* item = m_pGrid->item(i, 1))
            item->setText(Q(values[static_cast<std::size_t>(i)]));
}

MXStringArray CMXAttributeInputDlg::GridValues() const
{
    MXStringArray values(static_cast<std::size_t>(m_pGrid->rowCount()));
    for (int i = 0; i < m_pGrid->rowCount(); ++i)
        if (const QTableWidgetItem* item = m_pGrid->item(i, 1))
            values[static_cast<std::size_t>(i)] = item->text().toStdString();
    return values;
}

void CMXAttributeInputDlg::ReadGridValues()
{
    m_arrValue = GridValues();
}

void CMXAttributeInputDlg::OnOK()
{
    // An edit still open in the grid is committed first.
    m_pGrid->setCurrentItem(nullptr);
    // Must come before the send, or m_arrValue would still hold the values from before the edit.
    ReadGridValues();
    // A refused row keeps the dialog open with what the operator typed, to be corrected
    // rather than typed again.
    if (m_fnSend(UWM_MX_APPLY_ATTRIBUTES, 0, 0) != 0)
        hide();
}

void CMXAttributeInputDlg::OnToolEnded(MXDialogAction action)
{
    if (action == MXDialogAction::Clear) {
        ClearFields();
        // The texts are emptied before ShowTexts, which would otherwise put the old ones back.
        m_strId.clear();
        m_strLayerName.clear();
        m_strDescription.clear();
        ShowTexts();
    }
}

namespace {

// Returns 0 for a null view or one that takes no user messages. OnOK reads 0 as a refusal, so
// Apply with no active view leaves the dialog open.
std::intptr_t SendTo(QWidget* view, int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto* target = dynamic_cast<IMXUserMessageTarget*>(view);
    return target ? target->HandleUserMessage(id, wParam, lParam) : 0;
}

} // namespace

void MXInstallAttributeToolDialogs()
{
    MXRegisterModelessDialog(CMXAttributeInputDlg::IDD, [](IMXDialogFrame& frame, QWidget* pParent) -> QWidget* {
        auto* dialog = new CMXAttributeInputDlg(pParent);
        // The frame is captured by reference and must outlive the dialog.
        dialog->m_fnSend = [&frame](int id, std::uintptr_t wParam, std::intptr_t lParam) {
            return SendTo(frame.ActiveMapView(), id, wParam, lParam);
        };
        return dialog;
    });
    MXRegisterModelessDialog(CMXAttributeSearchDlg::IDD, [](IMXDialogFrame& frame, QWidget* pParent) -> QWidget* {
        auto* dialog = new CMXAttributeSearchDlg(pParent);
        dialog->m_fnGetSelect = [&frame]() -> CMXSelect* {
            IMXMapDocument* document = frame.ActiveMapDocument();
            return document ? &document->GetSelect() : nullptr;
        };
        dialog->m_fnSendToActiveView = [&frame](int id, std::uintptr_t wParam, std::intptr_t lParam) {
            return SendTo(frame.ActiveMapView(), id, wParam, lParam);
        };
        dialog->m_fnSendToViews = [&frame](int id, std::uintptr_t wParam, std::intptr_t lParam) {
            // Goes to the views of the active document, not just the active one, and drops their
            // replies.
            if (IMXMapDocument* document = frame.ActiveMapDocument())
                for (QWidget* view : document->Views())
                    SendTo(view, id, wParam, lParam);
        };
        return dialog;
    });
}
