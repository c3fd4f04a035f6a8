/*
 * Loads a rule table chosen by the operator, shows its rows and applies them to the data set on
 * OK. OnBrowseTable drives the loading: ReadTable fills m_rows, and FillList turns them into
 * m_records for the list control. The records serve display alone, while OnOK works from m_rows.
 * After a change to m_rows FillList must run, or the list shows the former rows.
 */
#include "general/ui/MXAutoRefineDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Prompt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Optional fields that are not set become empty text, so the list shows an unset field and an
// empty one alike. The row itself keeps the difference for MXApplyAutoRefine.
MXColorListRecord RecordOf(const CMXAutoRefineRow& row)
{
    MXColorListRecord record;
    record.strColumn0 = row.m_strLayerName;
    record.strColumn1 = row.m_strView.value_or("");
    record.strColumn2 = row.m_strFill.value_or("");
    record.crFill = row.m_crFill;
    record.strColumn4 = row.m_strLineType.value_or("");
    record.strColumn5 = row.m_strLineWidth.value_or("");
    record.crOutline = row.m_crLine;
    return record;
}

} // namespace

CMXAutoRefineDlg::CMXAutoRefineDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Auto Refine");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Layer List", this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Table File:", box), 0, 0);
    m_pPath = MXSetControlId(new QLineEdit(box), 1489);
    grid->addWidget(m_pPath, 0, 1);
    auto* browse = MXSetControlId(new QPushButton("...", box), 1271);
    grid->addWidget(browse, 0, 2);
    m_pList = MXSetControlId(new CMXColorListCtrl(box), 1034);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setHeaderLabels({"Name", "View", "Fill", "Color", "LineType", "LineWidth"});
    m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
    m_pList->setMinimumWidth(MXDialogUnitsToPixels(this, 300, 0).width());
    grid->addWidget(m_pList, 1, 0, 1, 3);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), 1);
    ok->setDefault(true);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMXAutoRefineDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &CMXAutoRefineDlg::OnBrowseTable);
}

CMXAutoRefineDlg::~CMXAutoRefineDlg() = default;

int CMXAutoRefineDlg::DoModal()
{
    // Sets column widths and the path text only. Rows and list stay as the last browse left them.
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXAutoRefineDlg::OnInitDialog()
{
    // Before the dialog is first shown the list has only its minimum width.
    const int w = std::max(m_pList->viewport()->width(), m_pList->minimumWidth());
    // The shares add up to the whole width: for w = 300 they are 50, 50, 50, 50, 75 and 25. The
    // array needs an entry for each column the loop visits.
    const int widths[] = {w / 6, w / 6, w / 6, w / 6, w / 4, w / 12};
    for (int column = 0; column < CMXColorListCtrl::COLUMN_COUNT; ++column)
        m_pList->setColumnWidth(column, widths[column]);
    m_pPath->setText(QString::fromStdString(m_strTablePath));
}

void CMXAutoRefineDlg::OnBrowseTable()
{
    CMXFileDialog dialog(true, "tbl", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, "Table File(*.tbl)|*.tbl|",
                         this);
    // Cancelling leaves the path, the rows and the list untouched.
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strTablePath = dialog.GetPathName();
    // ReadTable adds to the rows already held, so the old table has to go first.
    m_rows.DeleteAll();
    // After a failed read the path is emptied too, so the box does not name a file whose rows were
    // not loaded.
    if (ReadTable(m_strTablePath) == 0)
        m_strTablePath.clear();
    FillList();
    m_pPath->setText(QString::fromStdString(m_strTablePath));
}

short CMXAutoRefineDlg::ReadTable(const std::string& path)
{
    // Both failures return 0, but only a file of the wrong kind is reported here. One that cannot
    // be opened gives no message from this method.
    switch (MXLoadAutoRefineTable(path, m_rows)) {
    case MXRuleTableLoad::Loaded:
        return 1;
    case MXRuleTableLoad::WrongKind:
        MXMessageBox("올바른 Table File이 아닙니다!.", "Warning!!", MXPromptIcon::Information);
        return 0;
    case MXRuleTableLoad::CannotOpen:
        break;
    }
    return 0;
}

void CMXAutoRefineDlg::FillList()
{
    // The list is emptied before the records it was given are destroyed.
    m_pList->clear();
    m_records.clear();
    m_records.reserve(static_cast<std::size_t>(m_rows.GetCount()));
    for (int i = 0; i < m_rows.GetCount(); ++i)
        m_records.push_back(RecordOf(*m_rows.GetAt(i)));
    // A second loop, because InsertRecord receives the address of a vector element. Every record
    // is in place before the first address is handed out, and m_records must not grow afterwards
    // while the list may use them.
    for (std::size_t i = 0; i < m_records.size(); ++i)
        m_pList->InsertRecord(static_cast<int>(i), &m_records[i]);
}

void CMXAutoRefineDlg::OnOK()
{
    // Without a data set OK just closes the dialog.
    if (m_pVectorEngine)
        MXApplyAutoRefine(*m_pVectorEngine, m_rows, m_pUndoManager);
    accept();
}
