/*
 * Gathers layer groups from a combo box into a list and runs one worker over the listed groups in
 * turn. The rows hold plain pointers to groups of the data set that the caller sets before
 * DoModal, and the dialog owns none of them. Each DoModal refills the combo and empties the list,
 * so no pointer from an earlier run remains. Execute adds up the entity counts for the progress
 * range and then runs the groups from top to bottom until the last one or a cancel.
 */
#include "general/ui/MXPolygonToLineDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXWaitCursor.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXPolygonToLine.h"
#include "general/ui/MXGenerProgressWindow.h"
#include "general/ui/MXLayerGroupCombo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* Button(QWidget* parent, int id, const char* text)
{
    return MXSetControlId(new QPushButton(QString::fromUtf8(text), parent), id);
}

} // namespace

CMXPolygonToLineDlg::CMXPolygonToLineDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Polygon to Line");
    auto* group = new QGroupBox(QString::fromUtf8("레이어 그룹"), this);
    m_pCombo = MXSetControlId(new QComboBox(group), IDC_LAYER_COMBO);
    m_pList = MXSetControlId(new QTreeWidget(group), IDC_LAYER_LIST);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({"Name", "Description"});
    m_pList->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto* add = Button(group, IDC_ADD, "Add");
    auto* remove = Button(group, IDC_DELETE, "Delete");
    auto* comboRow = new QHBoxLayout;
    comboRow->addWidget(m_pCombo, 1);
    comboRow->addWidget(add);
    comboRow->addWidget(remove);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(comboRow);
    groupLayout->addWidget(m_pList);
    auto* execute = Button(this, IDC_EXECUTE, "Execute");
    auto* close = Button(this, MX_IDOK, "Close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(execute);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(execute, &QPushButton::clicked, this, [this] { OnExecute(); });
    // Close accepts, so DoModal returns MX_IDOK; closing the window by Escape or its title bar
    // rejects and gives MX_IDCANCEL.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 320);
}

int CMXPolygonToLineDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXPolygonToLineDlg::OnInitDialog()
{
    MXFillLayerGroupCombo(m_pCombo, m_pDataSet);
    m_pCombo->setCurrentIndex(m_pCombo->count() > 0 ? 0 : -1);
    m_pList->clear();
}

CMXUserLayer* CMXPolygonToLineDlg::RowLayer(int nRow) const
{
    // The row must lie between 0 and the item count less one, since the item is used without a
    // null test.
    return static_cast<CMXUserLayer*>(m_pList->topLevelItem(nRow)->data(0, Qt::UserRole).value<void*>());
}

void CMXPolygonToLineDlg::OnAdd()
{
    CMXUserLayer* layer = MXLayerGroupOfCombo(m_pCombo);
    if (!layer) {
        MXMessageBox("삽입할 Layer를 선택하여 주십시오.");
        return;
    }
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        // Pointers are compared and not names, so two different groups with the same name can both
        // be listed.
        if (RowLayer(row) == layer) {
            MXMessageBox("선택하신 Layer가 이미 삽입되어 있습니다.");
            return;
        }
    }
    auto* item = new QTreeWidgetItem(
        {QString::fromStdString(layer->m_pszName), QString::fromStdString(layer->m_pszDescription)});
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(layer)));
    m_pList->addTopLevelItem(item);
}

void CMXPolygonToLineDlg::OnDelete()
{
    if (m_pList->selectedItems().isEmpty()) {
        MXMessageBox("제거할 Layer를 선택하여 주십시오.");
        return;
    }
    DeleteSelected();
}

void CMXPolygonToLineDlg::DeleteSelected()
{
    // takeTopLevelItem hands the item over without freeing it, hence the delete.
    for (int row = m_pList->topLevelItemCount() - 1; row >= 0; --row)
        if (m_pList->topLevelItem(row)->isSelected())
            delete m_pList->takeTopLevelItem(row);
}

void CMXPolygonToLineDlg::OnExecute()
{
    const int nRows = m_pList->topLevelItemCount();
    if (nRows == 0) {
        MXMessageBox("수행할 Layer가 존재하지 않습니다.");
        return;
    }
    CMXPolygonToLine worker;
    worker.SetContext(m_pDataSet, m_pUndoManager);
    bool bCancelled = false;
    {
        // The block closes the progress window and ends the wait cursor before the result message
        // is shown.
        CMXGenerProgressWindow progress("", "");
        worker.m_pProgress = &progress;
        const CMXWaitCursor wait;
        // The range covers all listed groups together, so the bar runs through once: groups of 120
        // and 80 entities give 0 to 200.
        int nTotal = 0;
        for (int row = 0; row < nRows; ++row)
            nTotal += RowLayer(row)->GetEntityCount();
        progress.SetRange(0, nTotal);
        progress.SetStep(1);
        // A cancel stops the loop before the next group. Groups that were finished earlier are not
        // taken back here.
        for (int row = 0; row < nRows && !bCancelled; ++row)
            bCancelled = worker.Run(RowLayer(row)) == CMXPolygonToLine::kCancelled;
    }
    MXMessageBox(bCancelled ? "작업을 취소하였습니다." : "해당 Layer에 대해 면선형화를 수행하였습니다.");
}
