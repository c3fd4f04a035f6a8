/*
 * Modal picker that lists the layer groups of one vector engine and hands the chosen one back as a
 * pointer. The caller sets m_pVectorEngine first and then calls DoModal, which fills the list and
 * runs the dialog. OnOK stores the selected group in m_pUserLayer, to be read after MX_IDOK;
 * Cancel leaves that field as it was.
 */
#include "Dialog/MXRelinkDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXIndexLayerListCtrl.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CMXRelinkDlg::CMXRelinkDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setObjectName("302");
    setWindowTitle("Relink");
    auto* layout = new QVBoxLayout(this);
    m_wndList = MXSetControlId(new CMXIndexLayerListCtrl(this), 1008);
    m_wndList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndList->setMinimumSize(360, 240);
    layout->addWidget(m_wndList);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), MX_IDOK);
    ok->setDefault(true);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), MX_IDCANCEL);
    // The click goes to OnOK, not straight to accept, so that OK without a selection keeps the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, &CMXRelinkDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CMXRelinkDlg::DoModal()
{
    OnInitDialog();
    MXKeepDialogPlace(this);
    const int result = exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
    return result;
}

void CMXRelinkDlg::OnInitDialog()
{
    // The fourth column shows the overview state under the heading "Linetype".
    m_wndList->setHeaderLabels({"Name", "Description", "Color", "Linetype", "LineWidth"});
    const int width = std::max(360, m_wndList->viewport()->width());
    // The shares add up to the whole: a width of 360 gives 120, 80, 60, 60 and 40.
    const int widths[] = {width / 3, width * 2 / 9, width / 6, width / 6, width / 9};
    for (int i = 0; i < 5; ++i)
        m_wndList->setColumnWidth(i, widths[i]);
    m_wndList->m_nMode = 1;
    // Emptied first, or a second DoModal would list the groups twice.
    m_wndList->RemoveAllRows();
    if (m_pVectorEngine)
        for (CMXUserLayer* group : m_pVectorEngine->m_mxUserLayerList)
            if (group)
                m_wndList->AddGroup(group);
}

void CMXRelinkDlg::OnOK()
{
    QTreeWidgetItem* current = m_wndList->currentItem();
    // In Qt an item can stay current after it is deselected, so being current is not enough.
    if (!current || !current->isSelected()) {
        MXMessageBox("레이어 그룹을 선택하여 주십시오.");
        return;
    }
    m_pUserLayer = m_wndList->GroupAt(m_wndList->indexOfTopLevelItem(current));
    accept();
}
