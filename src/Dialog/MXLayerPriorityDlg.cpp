/*
 * Shows a data set's layers in priority order and keeps two orders in step: the rows of the list
 * and the numbers in the engine's m_mxPriorityList. The move handlers take the first selected row,
 * change the priority list by layer number, mark the data set modified and then move the row to
 * match. Loading a table works the other way round: the engine reorders its list and FillList
 * builds the rows anew. Set m_pVectorEngine before DoModal, which fills the controls; without it
 * the list stays empty and the moves do nothing.
 */
#include "Dialog/MXLayerPriorityDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXLayerDragListCtrl.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPriorityTable.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CMXLayerPriorityDlg::CMXLayerPriorityDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setObjectName("311");
    setWindowTitle(QString::fromUtf8("우선순위"));
    setFont(QFont(QString::fromUtf8("굴림"), 9));
    auto* layout = new QHBoxLayout(this);
    m_wndList = MXSetControlId(new CMXLayerDragListCtrl(this), 1011);
    m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndList->setMinimumSize(320, 300);
    layout->addWidget(m_wndList, 1);
    auto* side = new QVBoxLayout;
    auto* move = new QGroupBox(QString::fromUtf8("이동"), this);
    auto* moveLayout = new QVBoxLayout(move);
    const struct
    {
        int id;
        const char* text;
        void (CMXLayerPriorityDlg::*handler)();
    } buttons[] = {{1029, "맨 위로", &CMXLayerPriorityDlg::OnTop},
                   {1030, "위로", &CMXLayerPriorityDlg::OnUp},
                   {1031, "아래로", &CMXLayerPriorityDlg::OnDown},
                   {1032, "맨 아래로", &CMXLayerPriorityDlg::OnBottom}};
    for (const auto& button : buttons) {
        auto* push = MXSetControlId(new QPushButton(QString::fromUtf8(button.text), move), button.id);
        // Without auto-default, Enter on a focused move button is left to the default Close button
        // instead of moving the layer again.
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, button.handler);
        moveLayout->addWidget(push);
    }
    side->addWidget(move);
    auto* table = new QGroupBox(QString::fromUtf8("Table 파일"), this);
    auto* tableLayout = new QVBoxLayout(table);
    auto* open = MXSetControlId(new QPushButton(QString::fromUtf8("열기"), table), 1228);
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, &CMXLayerPriorityDlg::OnOpenTable);
    tableLayout->addWidget(open);
    side->addWidget(table);
    side->addWidget(new QLabel("Search :", this));
    m_wndSearch = MXSetControlId(new QLineEdit(this), 1397);
    side->addWidget(m_wndSearch);
    auto* find = MXSetControlId(new QPushButton(QString::fromUtf8("검색"), this), 1033);
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, &CMXLayerPriorityDlg::OnFind);
    side->addWidget(find);
    side->addStretch(1);
    auto* close = MXSetControlId(new QPushButton("Close", this), MX_IDOK);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    side->addWidget(close);
    layout->addLayout(side);
}

int CMXLayerPriorityDlg::DoModal()
{
    // Runs here and not in the constructor, because the rows and the search text come from fields
    // the caller sets after construction.
    OnInitDialog();
    MXKeepDialogPlace(this);
    const int result = exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
    return result;
}

void CMXLayerPriorityDlg::OnInitDialog()
{
    m_wndList->setHeaderLabels({"Name", "Description", "Color"});
    // The viewport may still be narrow before the dialog is shown, so at least 300 is shared out:
    // 100, 100 and 50.
    const int width = std::max(300, m_wndList->viewport()->width());
    m_wndList->setColumnWidth(0, width / 3);
    m_wndList->setColumnWidth(1, width / 3);
    m_wndList->setColumnWidth(2, width / 6);
    FillList();
    m_wndSearch->setText(QString::fromStdString(m_strSearch));
}

void CMXLayerPriorityDlg::FillList()
{
    m_wndList->clear();
    if (!m_pVectorEngine)
        return;
    // Numbers that name no layer get no row.
    for (const short nNumber : m_pVectorEngine->m_mxPriorityList)
        if (CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerById(nNumber))
            m_wndList->InsertLayer(m_wndList->topLevelItemCount(), layer);
}

int CMXLayerPriorityDlg::FirstSelectedRow() const
{
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i)
        if (m_wndList->topLevelItem(i)->isSelected())
            return i;
    MXMessageBox("Layer를 선택하세요.");
    return -1;
}

// nTo counts rows with the item already taken out: of 4 rows, moving row 1 to 3 leaves 3 rows and
// appends it. Taking the item out drops its selection, so it is selected again, and a further
// click moves the same layer on when it is the only one selected.
void CMXLayerPriorityDlg::MoveRow(int nFrom, int nTo)
{
    QTreeWidgetItem* item = m_wndList->takeTopLevelItem(nFrom);
    m_wndList->insertTopLevelItem(nTo, item);
    item->setSelected(true);
    m_wndList->scrollToItem(item);
}

void CMXLayerPriorityDlg::OnTop()
{
    const int nRow = FirstSelectedRow();
    if (nRow <= 0 || !m_pVectorEngine)
        return;
    // The layer number is the key, not the row, because numbers without a layer have an entry in
    // the priority list but no row.
    const short nNumber = m_wndList->GetLayer(nRow)->m_nLayerId;
    m_pVectorEngine->m_mxPriorityList.RemoveNumber(nNumber);
    m_pVectorEngine->m_mxPriorityList.AddHead(nNumber);
    // The drawing order is kept in the map file.
    m_pVectorEngine->SetModified();
    MoveRow(nRow, 0);
}

void CMXLayerPriorityDlg::OnUp()
{
    const int nRow = FirstSelectedRow();
    if (nRow <= 0 || !m_pVectorEngine)
        return;
    CMXLayerPriorityList& list = m_pVectorEngine->m_mxPriorityList;
    const short nNumber = m_wndList->GetLayer(nRow)->m_nLayerId;
    const short nAbove = m_wndList->GetLayer(nRow - 1)->m_nLayerId;
    list.RemoveNumber(nNumber);
    // The number goes just before the one shown above it, past entries that have no row: with 5,
    // 9, 7 and no layer 9, moving 7 up gives 7, 5, 9. The max keeps a negative index from reaching
    // InsertAt.
    list.InsertAt(std::max(0, list.IndexOf(nAbove)), nNumber);
    // The drawing order is kept in the map file.
    m_pVectorEngine->SetModified();
    MoveRow(nRow, nRow - 1);
}

void CMXLayerPriorityDlg::OnDown()
{
    const int nRow = FirstSelectedRow();
    if (nRow < 0 || nRow + 1 >= m_wndList->topLevelItemCount() || !m_pVectorEngine)
        return;
    CMXLayerPriorityList& list = m_pVectorEngine->m_mxPriorityList;
    const short nNumber = m_wndList->GetLayer(nRow)->m_nLayerId;
    const short nBelow = m_wndList->GetLayer(nRow + 1)->m_nLayerId;
    list.RemoveNumber(nNumber);
    // The index is looked up after the removal, which shifts later entries down by one. With 5, 9,
    // 7 and no layer 9, moving 5 down leaves 9, 7, finds 7 at 1 and inserts at 2: 9, 7, 5.
    list.InsertAt(list.IndexOf(nBelow) + 1, nNumber);
    // The drawing order is kept in the map file.
    m_pVectorEngine->SetModified();
    MoveRow(nRow, nRow + 1);
}

void CMXLayerPriorityDlg::OnBottom()
{
    const int nRow = FirstSelectedRow();
    const int nLast = m_wndList->topLevelItemCount() - 1;
    if (nRow < 0 || nRow == nLast || !m_pVectorEngine)
        return;
    const short nNumber = m_wndList->GetLayer(nRow)->m_nLayerId;
    m_pVectorEngine->m_mxPriorityList.RemoveNumber(nNumber);
    m_pVectorEngine->m_mxPriorityList.AddTail(nNumber);
    // The drawing order is kept in the map file.
    m_pVectorEngine->SetModified();
    MoveRow(nRow, nLast);
}

void CMXLayerPriorityDlg::OnOpenTable()
{
    CMXFileDialog dialog(true, "tbl", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, "Table File(*.tbl)|*.tbl|",
                         this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    OpenTable(dialog.GetPathName());
}

bool CMXLayerPriorityDlg::OpenTable(const std::string& path)
{
    // Path and lines are replaced before the read, so a failed read leaves the new path, no lines,
    // and the priority list and rows as they were.
    m_strTablePath = path;
    m_arrTableLines.clear();
    auto lines = MXReadPriorityTable(path, "Warning!!");
    if (!lines)
        return false;
    m_arrTableLines = *lines;
    if (m_pVectorEngine) {
        m_pVectorEngine->ApplyPriorityNames(m_arrTableLines);
        m_pVectorEngine->SetModified();
    }
    // Has to follow ApplyPriorityNames, since the rows are read from the engine's priority list.
    FillList();
    m_wndSearch->setText(QString::fromStdString(m_strSearch));
    return true;
}

void CMXLayerPriorityDlg::OnFind()
{
    m_strSearch = m_wndSearch->text().toStdString();
    const QString search = QString::fromStdString(m_strSearch);
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i) {
        const CMXSystemLayer* layer = m_wndList->GetLayer(i);
        // The whole name has to match, ignoring case: "road" finds "ROAD" but not "ROAD2". The
        // first match in row order ends the search.
        if (layer && QString::fromStdString(layer->m_pszName).compare(search, Qt::CaseInsensitive) == 0) {
            m_wndList->topLevelItem(i)->setSelected(true);
            m_wndList->scrollToItem(m_wndList->topLevelItem(i));
            return;
        }
    }
}
