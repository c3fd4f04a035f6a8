/*
 * Fills two lists from the active data set: the groups on opening, and the layers of one group
 * when a single group is selected. The caller sets m_pMapFileSet before DoModal, which builds the
 * group list through OnInitDialog and then runs the dialog. All On and All Off walk the data
 * itself, while changes made in a list arrive through flagsChanged; both ways end in Repaint. All
 * On and All Off act at once, and DoModal takes nothing back on cancel.
 */
#include "Dialog/MXIndexLayerViewDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXIndexLayerListCtrl.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXLayerEdit.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CMXIndexLayerViewDlg::CMXIndexLayerViewDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setObjectName("309");
    setWindowTitle("Index Layer View");
    setFont(QFont(QString::fromUtf8("굴림"), 9));
    auto* layout = new QVBoxLayout(this);
    m_wndGroupList = MXSetControlId(new CMXIndexLayerListCtrl(this), 1008);
    m_wndGroupList->m_nMode = 1;
    m_wndLayerList = MXSetControlId(new CMXIndexLayerListCtrl(this), 1371);
    m_wndLayerList->m_nMode = 0;
    layout->addWidget(m_wndGroupList);
    layout->addWidget(m_wndLayerList);
    auto* buttons = new QHBoxLayout;
    auto* allOn = MXSetControlId(new QPushButton("All On", this), 1029);
    auto* allOff = MXSetControlId(new QPushButton("All Off", this), 1030);
    auto* ok = MXSetControlId(new QPushButton("OK", this), MX_IDOK);
    // Without this Qt could make either button the default while it has the focus, and Enter would
    // switch all layers instead of pressing OK.
    for (QPushButton* button : {allOn, allOff})
        button->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(allOn);
    buttons->addWidget(allOff);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(allOn, &QPushButton::clicked, this, &CMXIndexLayerViewDlg::OnAllOn);
    connect(allOff, &QPushButton::clicked, this, &CMXIndexLayerViewDlg::OnAllOff);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_wndGroupList, &QTreeWidget::itemClicked, this, &CMXIndexLayerViewDlg::OnClickGroupList);
    // Before a menu opens the layer list is rebuilt too, so that it matches the group selection
    // the menu works on.
    connect(m_wndGroupList, &CMXIndexLayerListCtrl::aboutToShowMenu, this, &CMXIndexLayerViewDlg::OnClickGroupList);
    for (CMXIndexLayerListCtrl* list : {m_wndGroupList, m_wndLayerList})
        connect(list, &CMXIndexLayerListCtrl::flagsChanged, this, &CMXIndexLayerViewDlg::Repaint);
}

int CMXIndexLayerViewDlg::DoModal()
{
    OnInitDialog();
    MXKeepDialogPlace(this);
    const int result = exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
    return result;
}

void CMXIndexLayerViewDlg::OnInitDialog()
{
    for (CMXIndexLayerListCtrl* list : {m_wndGroupList, m_wndLayerList}) {
        // At the minimum of 300 the four columns get 100, 100, 50 and 50 pixels. The minimum
        // counts because the viewport may still be narrow before the dialog is shown.
        const int width = std::max(300, list->viewport()->width());
        for (int i = 0; i < 4; ++i)
            list->setColumnWidth(i, i < 2 ? width / 3 : width / 6);
        list->m_pMapFileSet = m_pMapFileSet;
        // Emptied first, so that a second DoModal on the same object does not list the groups
        // twice.
        list->RemoveAllRows();
    }
    // A file set without an active data set leaves the lists empty.
    CMXVectorEngine* active = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    if (active)
        for (CMXUserLayer* group : active->m_mxUserLayerList)
            if (group)
                m_wndGroupList->AddGroup(group);
}

void CMXIndexLayerViewDlg::OnClickGroupList()
{
    const std::vector<int> rows = m_wndGroupList->SelectedRows();
    // Cleared before the count is checked: with no group or several selected the layer list stays
    // empty.
    m_wndLayerList->RemoveAllRows();
    if (rows.size() != 1)
        return;
    if (CMXUserLayer* group = m_wndGroupList->GroupAt(rows.front()))
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            if (layer)
                m_wndLayerList->AddLayer(layer);
}

void CMXIndexLayerViewDlg::SwitchAll(int bOn)
{
    CMXVectorEngine* active = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    if (!active)
        return;
    for (CMXUserLayer* group : active->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            if (layer)
                MXSetIndexView(m_pMapFileSet, *layer, bOn);
    // The loop changes the layers, not the rows, so both lists have to read the flags again.
    Repaint();
}

void CMXIndexLayerViewDlg::Repaint()
{
    m_wndGroupList->RefreshRows();
    m_wndLayerList->RefreshRows();
    update();
}
