/*
 * Lists either layer groups (m_nMode 1) or single layers and switches their index view on or off.
 * Each row carries a bare pointer to its object, and m_nMode alone tells which type it is;
 * ShowRow, GroupAt, LayerAt and OnCommand all depend on it. A command from the context menu
 * changes the flags of the selected rows' layers, redraws the rows and emits flagsChanged. Clicks
 * on the first two headers sort the rows.
 */
#include "Control/MXIndexLayerListCtrl.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXLayerSettingList.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXLayerEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>

namespace {

constexpr int kRoleObject = Qt::UserRole;

} // namespace

CMXIndexLayerListCtrl::CMXIndexLayerListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    setIconSize(QSize(28, 12));
    setHeaderLabels({"Name", "Description", "Color", "View"});
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &CMXIndexLayerListCtrl::OnColumnClick);
}

void CMXIndexLayerListCtrl::AddRow(void* pObject)
{
    auto* item = new QTreeWidgetItem(this);
    // The pointer is stored as a plain integer and the list does not own the object, so it must
    // outlive the row. ShowRow reads it at once, so m_nMode must already match the kind of object
    // being added.
    item->setData(0, kRoleObject, QVariant::fromValue(reinterpret_cast<quintptr>(pObject)));
    ShowRow(item);
}

void CMXIndexLayerListCtrl::AddGroup(CMXUserLayer* pGroup)
{
    AddRow(pGroup);
}

void CMXIndexLayerListCtrl::AddLayer(CMXSystemLayer* pLayer)
{
    AddRow(pLayer);
}

void* CMXIndexLayerListCtrl::ObjectAt(int nRow) const
{
    const QTreeWidgetItem* item = topLevelItem(nRow);
    // A row outside the list has no item and gives null.
    return item ? reinterpret_cast<void*>(item->data(0, kRoleObject).value<quintptr>()) : nullptr;
}

CMXUserLayer* CMXIndexLayerListCtrl::GroupAt(int nRow) const
{
    // The stored pointer carries no type, so the mode is checked before the cast; in the other
    // mode the answer is null instead of a wrongly typed object.
    return m_nMode == 1 ? static_cast<CMXUserLayer*>(ObjectAt(nRow)) : nullptr;
}

CMXSystemLayer* CMXIndexLayerListCtrl::LayerAt(int nRow) const
{
    return m_nMode == 0 ? static_cast<CMXSystemLayer*>(ObjectAt(nRow)) : nullptr;
}

std::vector<int> CMXIndexLayerListCtrl::SelectedRows() const
{
    return MXSelectedRows(this);
}

void CMXIndexLayerListCtrl::RefreshRows()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        ShowRow(topLevelItem(i));
}

// Rebuilds the texts, colour box and view state of one row from its object. The row keeps no copy
// of the flags, so it must be called again after they change.
void CMXIndexLayerListCtrl::ShowRow(QTreeWidgetItem* item)
{
    void* object = reinterpret_cast<void*>(item->data(0, kRoleObject).value<quintptr>());
    if (!object)
        return;
    QString view;
    bool bPartly = false;
    if (m_nMode == 1) {
        const auto* group = static_cast<const CMXUserLayer*>(object);
        item->setText(0, QString::fromStdString(group->m_pszName));
        item->setText(1, QString::fromStdString(group->m_pszDescription));
        item->setIcon(2, MXLayerColorBox(group->m_crLineColor, group->m_crFillColor));
        int nOn = 0;
        int nCount = 0;
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer)
                continue;
            ++nCount;
            nOn += layer->m_bIndexView == 1 ? 1 : 0;
        }
        // A group counts as on as soon as one layer is on, and grey marks a mixed state: with 1 of
        // 3 layers on it shows a grey "On", with 3 of 3 a normal "On". A group without layers
        // shows "Off".
        view = nOn == 0 ? "Off" : "On";
        bPartly = nOn > 0 && nOn < nCount;
    } else {
        const auto* layer = static_cast<const CMXSystemLayer*>(object);
        item->setText(0, QString::fromStdString(layer->m_pszName));
        item->setText(1, QString::fromStdString(layer->m_pszDescription));
        item->setIcon(2, MXLayerColorBox(layer->m_crLineColor, layer->m_crFillColor));
        view = layer->m_bIndexView == 1 ? "On" : "Off";
    }
    item->setText(3, view);
    item->setForeground(3, bPartly ? QBrush(QColor(128, 128, 128)) : palette().text());
}

std::unique_ptr<QMenu> CMXIndexLayerListCtrl::PrepareContextMenu()
{
    // Emitted before the selection is read, so a handler that changes the selection still affects
    // which actions are enabled.
    if (m_nMode == 1)
        emit aboutToShowMenu();
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("310");
    const bool bSelection = !SelectedRows().empty();
    for (const auto& [id, text] : {std::pair{33104, "On"}, std::pair{33105, "Off"}}) {
        // The command number serves as the action's object name, and the same number goes to
        // OnCommand when the action is triggered.
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setEnabled(bSelection);
        const int command = id;
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
    return menu;
}

void CMXIndexLayerListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The temporary owner lives until the end of this statement, so the menu exists for as long as
    // exec runs.
    PrepareContextMenu()->exec(event->globalPos());
}

// Sets the flag to a fixed value rather than toggling it, so a partly shown group becomes uniform.
// Other command numbers and an empty selection do nothing, not even emit the signal.
void CMXIndexLayerListCtrl::OnCommand(int id)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || (id != 33104 && id != 33105))
        return;
    const int bOn = id == 33104 ? 1 : 0;
    for (int row : rows) {
        if (m_nMode == 1) {
            if (CMXUserLayer* group = GroupAt(row))
                for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    if (layer)
                        MXSetIndexView(m_pMapFileSet, *layer, bOn);
        } else if (CMXSystemLayer* layer = LayerAt(row)) {
            MXSetIndexView(m_pMapFileSet, *layer, bOn);
        }
    }
    // Refreshes every row, not just the selected ones, then signals once for the whole command.
    RefreshRows();
    emit flagsChanged();
}

void CMXIndexLayerListCtrl::Sort(bool bByDescription, bool bAscending)
{
    std::vector<QTreeWidgetItem*> items;
    // takeTopLevelItem detaches an item without deleting it, so the items and their stored
    // pointers survive until they are added back below.
    while (topLevelItemCount() > 0)
        items.push_back(takeTopLevelItem(0));
    const auto less = [bByDescription](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        if (bByDescription) {
            const int byDescription = a->text(1).compare(b->text(1), Qt::CaseInsensitive);
            // Equal descriptions fall through to the name, so rows sharing a description are
            // ordered by name.
            if (byDescription != 0)
                return byDescription < 0;
        }
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    };
    // Descending order swaps the arguments instead of negating the result; negation would call
    // equal rows less than each other, which std::stable_sort does not allow. Rows that compare
    // equal keep their order in both directions.
    std::stable_sort(items.begin(), items.end(),
                     [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return bAscending ? less(a, b) : less(b, a); });
    for (QTreeWidgetItem* item : items)
        addTopLevelItem(item);
}

void CMXIndexLayerListCtrl::OnColumnClick(int nColumn)
{
    // Each flag tells whether its column was last sorted ascending, so repeated clicks alternate.
    // Sorting by one column resets the other: after a click on Description, the next click on Name
    // sorts ascending. Clicks on Color and View do nothing.
    if (nColumn == 0) {
        Sort(false, !m_bNameSort);
        m_bNameSort = !m_bNameSort;
        m_bDescriptionSort = false;
    } else if (nColumn == 1) {
        Sort(true, !m_bDescriptionSort);
        m_bDescriptionSort = !m_bDescriptionSort;
        m_bNameSort = false;
    }
}
