/*
 * Shows either layer groups or layers as tree rows and carries out the commands given on them.
 * Each row holds only a raw pointer to its object, so texts, grey state and colour boxes are
 * worked out from the object whenever rows are refreshed or painted, and the rows must be refilled
 * or cleared before those objects go away. Filling ends in a sort, which rebuilds the rows and
 * refreshes them. Commands go through one dispatcher, act on the selected rows or the whole data
 * set, and then tell the owner through callbacks. On/off commands record the history state before
 * changing a flag.
 */
#include "Control/BarLayerList.h"

#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXRemovalStep.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewOnOffMemento.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The deletion is one step of the edit history, so the warning that Undo cannot bring it
// back is not given.
constexpr char MSG_CONFIRM_DELETE[] = "정말로 지우시겠습니까?";
constexpr char MSG_ACTIVE_LAYER[] = "Active Layer는 삭제하실 수 없습니다.";
// These column numbers must match the order of the header labels set in the constructor.
constexpr int kColorColumn = 2;
constexpr int kOnOffColumn = 3;

// Byte-wise comparison ignoring the case of A-Z.
int CompareNoCase(const std::string& a, const std::string& b)
{
    // Only the common length is compared byte by byte; if it is equal, the shorter text comes
    // first, so "Road" sorts before "road2".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast to unsigned char makes bytes from 0x80 up, as in UTF-8 Korean text, sort after
        // ASCII instead of turning negative.
        auto lower = [](char c) { return static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 32 : c); };
        const int d = lower(a[i]) - lower(b[i]);
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The colour column: a box in the line colour (2 pixels wide) filled with the fill colour.
class ColorBoxDelegate : public QStyledItemDelegate
{
public:
    explicit ColorBoxDelegate(CBarLayerList* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints the cell's background and selection first, so that the box lies on
        // top of them.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != kColorColumn)
            return;
        std::uint32_t crLine = 0, crFill = 0;
        // The mode decides which lookup can succeed: the other one returns null, so at most one
        // branch finds an object. Colours are read at paint time and are not kept in the item.
        if (CMXUserLayer* group = m_list->UserLayerAt(index.row())) {
            crLine = group->m_crLineColor;
            crFill = group->m_crFillColor;
        } else if (CMXSystemLayer* layer = m_list->SystemLayerAt(index.row())) {
            crLine = layer->m_crLineColor;
            crFill = layer->m_crFillColor;
        } else {
            return;
        }
        // The inset of 2 pixels keeps the 2-pixel pen, which straddles the rectangle's edge,
        // inside the cell.
        const QRect box = option.rect.adjusted(2, 2, -2, -2);
        // The view uses the same painter for other cells, so the pen and brush must be restored
        // after the box.
        painter->save();
        painter->setPen(QPen(MXColorFromRef(crLine), 2));
        painter->setBrush(MXColorFromRef(crFill));
        painter->drawRect(box);
        painter->restore();
    }

private:
    CBarLayerList* m_list;
};

} // namespace

void MXSwitchLayer(CMXSystemLayer& layer, int bOn, bool bApplyAll, CMXMapFileSet* pFileSet)
{
    layer.m_bOn = bOn;
    if (!bApplyAll || !pFileSet)
        return;
    // The layer's own data set is left out because its flag is already set. A layer without a
    // group has no known owner, so then every data set is searched.
    const CMXVectorEngine* owner = layer.m_pUserLayer ? layer.m_pUserLayer->m_pVectorEngine : nullptr;
    for (CMXVectorEngine* dataSet : pFileSet->m_dataSets)
        if (dataSet && dataSet != owner)
            if (CMXSystemLayer* same = dataSet->FindSystemLayerByName(layer.m_pszName.c_str()))
                same->m_bOn = bOn;
}

void MXSwitchGroup(CMXUserLayer& group, int bOn, bool bApplyAll, CMXMapFileSet* pFileSet)
{
    // A group has no flag of its own here: switching it means setting the flag of each of its
    // layers, and CountShown derives the group's state from them.
    const auto switchAll = [bOn](CMXUserLayer& each) {
        for (CMXSystemLayer* layer : each.m_mxSystemLayerList)
            if (layer)
                layer->m_bOn = bOn;
    };
    switchAll(group);
    if (!bApplyAll || !pFileSet)
        return;
    // Every group with a matching name in the other data sets is switched, with all its layers,
    // even those that have no namesake in the given group. A second group of that name in the
    // group's own data set is left alone.
    for (CMXVectorEngine* dataSet : pFileSet->m_dataSets) {
        if (!dataSet || dataSet == group.m_pVectorEngine)
            continue;
        for (CMXUserLayer* other : dataSet->m_mxUserLayerList)
            if (other && MXSameTextIgnoringCase(other->m_pszName, group.m_pszName))
                switchAll(*other);
    }
}

CBarLayerList::CBarLayerList(int nMode, QWidget* pParent) : QTreeWidget(pParent), m_nMode(nMode)
{
    setObjectName(nMode == MX_BAR_LIST_GROUPS ? "101" : "102");
    setColumnCount(4);
    setHeaderLabels({"Name", "Description", "Color", "On/Off"});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list is the delegate's parent and so deletes it; the view itself does not take ownership
    // of a delegate.
    setItemDelegate(new ColorBoxDelegate(this));
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    // Qt's own sorting stays off; header clicks go to SortByColumn, which orders the objects and
    // rebuilds the rows.
    connect(header(), &QHeaderView::sectionClicked, this, &CBarLayerList::SortByColumn);
}

CBarLayerList::~CBarLayerList() = default;

void CBarLayerList::Clear()
{
    clear();
    m_pUserLayers = nullptr;
    m_pSystemLayers = nullptr;
}

void CBarLayerList::SetUserLayers(CMXUserLayerList* pList)
{
    clear();
    m_pUserLayers = pList;
    if (pList)
        for (CMXUserLayer* group : *pList)
            if (group)
                AddRow(group);
    // SortByColumn flips the flag before it sorts, so 0 here becomes 1 and a fresh fill is always
    // ascending. The call also writes the cell texts, which AddRow leaves empty.
    m_bNameSort = 0;
    SortByColumn(0);
}

void CBarLayerList::SetSystemLayers(CMXSystemLayerList* pList)
{
    clear();
    m_pSystemLayers = pList;
    if (pList)
        for (CMXSystemLayer* layer : *pList)
            if (layer)
                AddRow(layer);
    // Cleared for the same reason as in SetUserLayers: the flip in SortByColumn turns it into
    // ascending order.
    m_bNameSort = 0;
    SortByColumn(0);
}

void CBarLayerList::AddRow(void* pObject)
{
    auto* item = new QTreeWidgetItem(this);
    // The pointer is kept as an integer in column 0 under UserRole; the item does not own the
    // object. Sorting relies on it never being null, which the fill methods ensure by skipping
    // null entries.
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(pObject)));
}

void* CBarLayerList::ObjectAt(int nRow) const
{
    // topLevelItem gives null for a row out of range, so callers may pass any row number and get
    // null back.
    const QTreeWidgetItem* item = topLevelItem(nRow);
    return item ? reinterpret_cast<void*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

CMXUserLayer* CBarLayerList::UserLayerAt(int nRow) const
{
    // The stored pointer has lost its type, so the mode check is what makes the cast valid. In
    // layer mode the result is null, which callers use to tell the two kinds apart.
    return m_nMode == MX_BAR_LIST_GROUPS ? static_cast<CMXUserLayer*>(ObjectAt(nRow)) : nullptr;
}

CMXSystemLayer* CBarLayerList::SystemLayerAt(int nRow) const
{
    return m_nMode == MX_BAR_LIST_LAYERS ? static_cast<CMXSystemLayer*>(ObjectAt(nRow)) : nullptr;
}

int CBarLayerList::FindRow(const void* pObject) const
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (ObjectAt(row) == pObject)
            return row;
    // Row numbers hold only until the next sort, fill or deletion, so look the row up again after
    // any of these.
    return -1;
}

std::vector<int> CBarLayerList::SelectedRows() const
{
    return MXSelectedRows(this);
}

int CBarLayerList::CountShown(const CMXUserLayer& group, int& nLayers) const
{
    int nShown = 0;
    // Null entries are left out of both counts, so IsCellGray compares like with like.
    nLayers = 0;
    for (const CMXSystemLayer* layer : group.m_mxSystemLayerList)
        if (layer) {
            ++nLayers;
            if (layer->m_bOn == 1)
                ++nShown;
        }
    return nShown;
}

QString CBarLayerList::CellText(int nRow, int nColumn) const
{
    const CMXUserLayer* group = UserLayerAt(nRow);
    const CMXSystemLayer* layer = SystemLayerAt(nRow);
    if (!group && !layer)
        return QString();
    switch (nColumn) {
    case 0:
        return QString::fromStdString(group ? group->m_pszName : layer->m_pszName);
    case 1:
        return QString::fromStdString(group ? group->m_pszDescription : layer->m_pszDescription);
    case kOnOffColumn:
        if (layer)
            return layer->m_bOn == 1 ? "On" : "Off";
        else {
            int nLayers = 0;
            // One shown layer is enough for "On": a group with 1 of 3 layers shown reads "On", and
            // IsCellGray turns it grey. An empty group reads "Off".
            return CountShown(*group, nLayers) > 0 ? "On" : "Off";
        }
    // The colour column has no text; ColorBoxDelegate draws its content.
    default:
        return QString();
    }
}

bool CBarLayerList::IsCellGray(int nRow, int nColumn) const
{
    const CMXUserLayer* group = UserLayerAt(nRow);
    if (nColumn != kOnOffColumn || !group)
        return false;
    int nLayers = 0;
    const int nShown = CountShown(*group, nLayers);
    // Strictly between none and all: 2 of 5 is grey, while 0 of 5, 5 of 5 and an empty group are
    // not.
    return nShown > 0 && nShown < nLayers;
}

void CBarLayerList::RefreshRows()
{
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        for (int column = 0; column < columnCount(); ++column) {
            item->setText(column, CellText(row, column));
            // Removing the role's data, rather than setting black, gives the cell back the
            // palette's text colour, including the one for selected rows.
            if (IsCellGray(row, column))
                item->setForeground(column, QColor(128, 128, 128));
            else
                item->setData(column, Qt::ForegroundRole, QVariant());
        }
    }
    // The colour boxes are not item data, so a change of colour alone would not make the view
    // repaint.
    viewport()->update();
}

void CBarLayerList::SortByColumn(int nColumn)
{
    // Sorting by one column resets the other's flag, so returning to a column starts ascending
    // again. After a fill, a click on Name gives descending, the next one ascending.
    if (nColumn == 0) {
        m_bNameSort = m_bNameSort ? 0 : 1;
        m_bDescriptionSort = 0;
    } else if (nColumn == 1) {
        m_bDescriptionSort = m_bDescriptionSort ? 0 : 1;
        m_bNameSort = 0;
    } else {
        return;
    }
    const bool bAscending = nColumn == 0 ? m_bNameSort != 0 : m_bDescriptionSort != 0;
    // The rebuild below deletes every item, so each object is carried over together with its
    // selection state.
    std::vector<std::pair<void*, bool>> rows;
    for (int row = 0; row < topLevelItemCount(); ++row)
        rows.emplace_back(ObjectAt(row), topLevelItem(row)->isSelected());
    const auto texts = [this](void* object) {
        if (m_nMode == MX_BAR_LIST_GROUPS) {
            const auto* group = static_cast<const CMXUserLayer*>(object);
            return std::make_pair(group->m_pszName, group->m_pszDescription);
        }
        const auto* layer = static_cast<const CMXSystemLayer*>(object);
        return std::make_pair(layer->m_pszName, layer->m_pszDescription);
    };
    // Equal descriptions are ordered by name, in the same direction. Rows that still tie keep
    // their present order because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const auto ta = texts(a.first);
        const auto tb = texts(b.first);
        int d = nColumn == 0 ? CompareNoCase(ta.first, tb.first) : CompareNoCase(ta.second, tb.second);
        if (d == 0 && nColumn == 1)
            d = CompareNoCase(ta.first, tb.first);
        // Both directions use a strict comparison, since the sort requires that equal elements
        // compare false either way.
        return bAscending ? d < 0 : d > 0;
    });
    clear();
    for (const auto& [object, bSelected] : rows) {
        AddRow(object);
        topLevelItem(topLevelItemCount() - 1)->setSelected(bSelected);
    }
    RefreshRows();
}

// ---------------------------------------------------------------- commands

QMenu* CBarLayerList::BuildMenu()
{
    const int nSelected = static_cast<int>(SelectedRows().size());
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](int id, const char* text, bool bEnabled) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setEnabled(bEnabled);
        // The id is captured by value because the action fires after BuildMenu has returned. With
        // this list as context, the connection ends when the list is destroyed.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    if (m_nMode == MX_BAR_LIST_GROUPS) {
        menu->setObjectName("303");
        add(MX_ID_GROUP_ON, "On", nSelected > 0);
        add(MX_ID_GROUP_OFF, "Off", nSelected > 0);
        menu->addSeparator();
        add(MX_ID_GROUP_DELETE, "Delete", nSelected > 0);
        add(MX_ID_GROUP_MODIFY, "Modify...", nSelected > 0);
    } else {
        menu->setObjectName("305");
        add(MX_ID_LAYER_ON, "On", nSelected > 0);
        add(MX_ID_LAYER_OFF, "Off", nSelected > 0);
        // Only one layer can be active, so exactly one row must be selected; SetActive checks this
        // again.
        add(MX_ID_LAYER_SET_ACTIVE, "Set Active", nSelected == 1);
        menu->addSeparator();
        add(MX_ID_LAYER_DELETE, "Delete", nSelected > 0);
    }
    return menu;
}

void CBarLayerList::contextMenuEvent(QContextMenuEvent* event)
{
    // The callback runs before the menu is built, so a selection it changes is reflected in which
    // items are enabled.
    if (m_nMode == MX_BAR_LIST_GROUPS && m_fnBeforeMenu)
        m_fnBeforeMenu();
    BuildMenu()->popup(event->globalPos());
}

bool CBarLayerList::OnCommand(int id)
{
    // True means that the command belongs to this list, not that something changed: switching with
    // no row selected also returns true. False lets the caller try elsewhere.
    switch (id) {
    case MX_ID_GROUP_ON:
    case MX_ID_GROUP_OFF:
        if (m_nMode != MX_BAR_LIST_GROUPS)
            return false;
        SwitchGroups(id == MX_ID_GROUP_ON ? 1 : 0);
        return true;
    case MX_ID_LAYER_ON:
    case MX_ID_LAYER_OFF:
        if (m_nMode != MX_BAR_LIST_LAYERS)
            return false;
        SwitchLayers(id == MX_ID_LAYER_ON ? 1 : 0);
        return true;
    case MX_ID_LAYER_SET_ACTIVE:
        // No mode check is needed: in group mode SystemLayerAt returns null and SetActive does
        // nothing.
        SetActive();
        return true;
    case MX_ID_GROUP_DELETE:
    case MX_ID_LAYER_DELETE:
        // Both delete ids lead to the same method, which goes by the list's mode and not by the
        // id.
        DeleteSelected();
        return true;
    case MX_ID_SET_BY_LAYER:
        SetByLayer();
        return true;
    case MX_ID_GROUP_MODIFY:
    case MX_ID_LAYER_MODIFY:
        // The id must fit the mode: the group command in a layer list compares true with false and
        // is turned down.
        if ((id == MX_ID_GROUP_MODIFY) != (m_nMode == MX_BAR_LIST_GROUPS))
            return false;
        ModifySelected();
        return true;
    default:
        return false;
    }
}

void CBarLayerList::RecordState()
{
    // Must run before any flag changes, or the snapshot would hold the new state. Without a
    // history or a file set nothing is recorded.
    if (m_pHistory && m_pMapFileSet)
        m_pHistory->RecordState(*m_pMapFileSet);
}

void CBarLayerList::SwitchGroups(int bOn)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Recorded once for the whole selection, and only after the empty check, so that a command
    // without rows leaves no snapshot.
    RecordState();
    for (int row : rows)
        if (CMXUserLayer* group = UserLayerAt(row))
            MXSwitchGroup(*group, bOn, m_bApplyAll != 0, m_pMapFileSet);
    RefreshRows();
    if (m_fnStatesChanged)
        m_fnStatesChanged();
}

void CBarLayerList::SwitchLayers(int bOn)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    RecordState();
    for (int row : rows)
        if (CMXSystemLayer* layer = SystemLayerAt(row))
            MXSwitchLayer(*layer, bOn, m_bApplyAll != 0, m_pMapFileSet);
    RefreshRows();
    if (m_fnStatesChanged)
        m_fnStatesChanged();
}

void CBarLayerList::ModifySelected()
{
    bool bChanged = false;
    if (m_nMode == MX_BAR_LIST_GROUPS) {
        std::vector<CMXUserLayer*> groups;
        for (int row : SelectedRows())
            if (CMXUserLayer* group = UserLayerAt(row))
                groups.push_back(group);
        // The callback is tested first because calling an empty std::function throws. A missing
        // dialog counts as no change, and an empty selection is passed on as an empty vector.
        bChanged = m_fnModifyGroups && m_fnModifyGroups(m_pVectorEngine, groups);
    } else {
        std::vector<CMXSystemLayer*> layers;
        for (int row : SelectedRows())
            if (CMXSystemLayer* layer = SystemLayerAt(row))
                layers.push_back(layer);
        bChanged = m_fnModifyLayers && m_fnModifyLayers(m_pVectorEngine, layers);
    }
    if (!bChanged)
        return;
    RefreshRows();
    if (m_fnStatesChanged)
        m_fnStatesChanged();
}

void CBarLayerList::SetActive()
{
    const std::vector<int> rows = SelectedRows();
    CMXSystemLayer* layer = rows.size() == 1 ? SystemLayerAt(rows.front()) : nullptr;
    if (!layer || !m_pVectorEngine)
        return;
    // The active layer is kept by id, not by pointer; DeleteSelected looks it up again from that
    // id.
    m_pVectorEngine->m_nActiveLayerId = layer->m_nLayerId;
    if (m_fnActiveLayerSet)
        m_fnActiveLayerSet(layer);
}

void CBarLayerList::SetByLayer()
{
    if (!m_pVectorEngine)
        return;
    // Works on the whole data set, whatever the selection or mode: each layer first, then each of
    // its entities.
    for (CMXUserLayer* group : m_pVectorEngine->m_mxUserLayerList)
        if (group)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer) {
                    layer->SetByLayer(true);
                    for (CMXEntity* entity : layer->m_mxEntityList)
                        if (entity)
                            entity->SetByLayer(true);
                }
    // The entities' drawing attributes changed: the map must be saved to keep them.
    m_pVectorEngine->SetModified();
    RefreshRows();
    if (m_fnStatesChanged)
        m_fnStatesChanged();
}

void CBarLayerList::DeleteSelected()
{
    if (SelectedRows().empty() || !m_pVectorEngine)
        return;
    if (MXPrompt(MSG_CONFIRM_DELETE, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) != MXPromptAnswer::Ok)
        return;
    // Everything deleted here is one step of the edit history.
    CMXRemovalStep removal(*m_pVectorEngine, m_pMapFileSet ? m_pMapFileSet->m_pUndoManager : nullptr);
    const bool bGroups = m_nMode == MX_BAR_LIST_GROUPS;
    // Looked up once: the loop refuses to remove the active layer or the group that holds it, so
    // the pointer stays good throughout.
    const CMXSystemLayer* active = m_pVectorEngine->FindSystemLayerById(m_pVectorEngine->m_nActiveLayerId);
    // The selection is read again on each pass because a deletion moves later rows up: with rows 1
    // and 3 selected, deleting 1 makes 3 into 2. Each pass deletes a row or deselects it, so the
    // loop ends.
    for (std::vector<int> rows = SelectedRows(); !rows.empty(); rows = SelectedRows()) {
        const int row = rows.front();
        QTreeWidgetItem* item = topLevelItem(row);
        bool bDeleted = false;
        if (bGroups) {
            CMXUserLayer* group = UserLayerAt(row);
            if (active && group && active->m_pUserLayer == group) {
                MXMessageBox(MSG_ACTIVE_LAYER);
            } else if (group) {
                bDeleted = removal.RemoveUserLayer(group) == MX_RESULT_SUCCESS;
            }
        } else {
            CMXSystemLayer* layer = SystemLayerAt(row);
            if (layer && layer == active) {
                MXMessageBox(MSG_ACTIVE_LAYER);
            } else if (layer) {
                bDeleted = removal.RemoveSystemLayer(layer) == MX_RESULT_SUCCESS;
            }
        }
        // The row goes only when the removal succeeded. A refused or failed row stays and is
        // deselected, otherwise the loop would pick it forever.
        if (bDeleted)
            delete takeTopLevelItem(row);
        else
            item->setSelected(false);
    }
    // Committed after the loop, so that all removals join in one step, and before the owner is
    // told.
    removal.Commit();
    if (m_fnDeleted)
        m_fnDeleted(bGroups);
}
