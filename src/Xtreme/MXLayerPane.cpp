/*
 * Shows the map's data sets, groups and layers as rows of a property grid and writes the
 * operator's edits back into them. BuildGrid creates the rows and records in m_bindings which
 * objects a row stands for; Binding looks a row up there and confirms that the objects still
 * belong to the map before a handler uses them. Edits arrive through OnGridValueChanged and
 * commands through OnCommand; applied edits and switched or deleted layers are followed by
 * RefreshMap. While m_nReporting is above zero a rebuild is queued, because it would delete the
 * row whose signal is still running.
 */
#include "Xtreme/MXLayerPane.h"

#include "Control/MXPropertyGrid.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXLayerEdit.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/ChildFrame.h"
#include "app/MXFrameLayout.h"
#include "app/XTPActiveLayerToolBar.h"
#include "view/KartoviaView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Caption and value colours of the group and layer rows.
const QColor kRowBack(255, 235, 90);

// These captions are also keys: OnItemValueChanged finds the attribute to write by comparing the
// row's caption with them, and IsPropertyCaption uses them to tell property rows from layer rows.
// They are UTF-8 bytes and must go through QString::fromUtf8 before a comparison.
const char* const kLineColor = "선 색상";
const char* const kFillColor = "면 색상";
const char* const kLineType = "선 유형";
const char* const kLineWidth = "선 두께";
const char* const kByLayer = "By-LAYER";
const char* const kFillPolygon = "Fill Polygon";

// The number beside each name is what ends up in m_nLineType, so choosing "DOT" stores 2. The
// order and the numbers have to stay in step with the line types already held by layers.
const CMXPropertyGrid::Choices& LineTypeChoices()
{
    static const CMXPropertyGrid::Choices choices = {
        {"SOLID", 0}, {"DASH", 1}, {"DOT", 2}, {"DASH_DOT", 3}, {"DASH_DOT_DOT", 4}};
    return choices;
}

const CMXPropertyGrid::Choices& LineWidthChoices()
{
    static const CMXPropertyGrid::Choices choices = [] {
        CMXPropertyGrid::Choices list;
        // The bound is inclusive, giving eight entries from "0" to "7", each with its caption
        // equal to the stored width.
        for (int i = 0; i <= 7; ++i)
            list.emplace_back(QString::number(i), i);
        return list;
    }();
    return choices;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string FileNameOf(const std::string& path)
{
    // For "maps/town.dat" the last separator is at index 4, so the name is taken from index 5:
    // "town.dat". Both slash kinds count, and a path without one is returned whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPropertyCaption(const QString& caption)
{
    for (const char* name : {kLineColor, kFillColor, kLineType, kLineWidth, kFillPolygon, kByLayer})
        if (caption == QString::fromUtf8(name))
            return true;
    return false;
}

// Compares addresses only and does not dereference the group, so it can be asked about a pointer
// whose object may already be gone.
bool HoldsGroup(const CMXVectorEngine& dataSet, const CMXUserLayer* group)
{
    for (const CMXUserLayer* each : dataSet.m_mxUserLayerList)
        if (each == group)
            return true;
    return false;
}

// The group is dereferenced here, so Binding confirms it with HoldsGroup first; the layer itself
// is only compared by address.
bool HoldsLayer(const CMXUserLayer& group, const CMXSystemLayer* layer)
{
    for (const CMXSystemLayer* each : group.m_mxSystemLayerList)
        if (each == layer)
            return true;
    return false;
}

// The group whose only layer carries its name exactly: one row stands for both.
bool IsSingleLayerGroup(const CMXUserLayer& group)
{
    // The count is tested before the element is fetched, and the element for null before its name
    // is read; changing this order would read a layer that is not there.
    return group.m_mxSystemLayerList.GetCount() == 1 && group.m_mxSystemLayerList.GetAt(0) &&
           group.m_mxSystemLayerList.GetAt(0)->m_pszName == group.m_pszName;
}

} // namespace

CMXLayerPane::CMXLayerPane(IMXUserMessageTarget* pFrame, QWidget* parent) : QWidget(parent), m_pFrame(pFrame)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Has to run before the toolbar is added to the layout, since it creates m_wndToolBar.
    CreateToolBar();
    layout->addWidget(m_wndToolBar);
    m_wndPropertyGrid = new CMXPropertyGrid(this);
    m_wndPropertyGrid->setObjectName("PropertyGrid");
    m_wndPropertyGrid->SetHighlightChangedValues(true);
    // With this policy the grid leaves the right-click to its parent, so it reaches
    // contextMenuEvent of the pane.
    m_wndPropertyGrid->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_wndPropertyGrid, 1);
    setFocusProxy(m_wndPropertyGrid);
    setMinimumWidth(160);
    // Edits must enter through OnGridValueChanged and not go straight to OnItemValueChanged,
    // because only the former raises m_nReporting and so holds back a rebuild.
    connect(m_wndPropertyGrid, &CMXPropertyGrid::itemValueChanged, this, &CMXLayerPane::OnGridValueChanged);
}

CMXLayerPane::~CMXLayerPane() = default;

void CMXLayerPane::Install()
{
    // The factory runs when the frame wants the pane, not now. The functions it hands out keep a
    // reference to the frame, so the frame has to outlive their use.
    CMainFrame::SetPaneFactory(MX_PANE_LAYER, [](CMainFrame& frame) -> QWidget* {
        auto* pane = new CMXLayerPane(&frame);
        pane->SetEndToolFunction([&frame] {
            // Does nothing when there is no active child window or when its view is of another
            // class than CKartoviaView.
            if (CChildFrame* child = frame.ActiveChildFrame())
                if (auto* view = dynamic_cast<CKartoviaView*>(child->View()))
                    view->EndCurrentTool();
        });
        QObject::connect(pane, &CMXLayerPane::layerItemChanged, &frame,
                         [&frame](const QString& owner, const QString& item) {
                             frame.ReportLayerItemChanged(owner.toStdString(), item.toStdString());
                         });
        // Comes last so that a pane created after a map was opened fills its grid at once from the
        // frame's current file set.
        pane->SetMapFileSet(frame.GetMapFileSet());
        return pane;
    });
}

void CMXLayerPane::CreateToolBar()
{
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QString::number(0xE800));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // One entry per button in display order; an id of 0 stands for a separator, whose other two
    // values are not used.
    const struct
    {
        int id;
        const char* tip;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {MX_ID_LAYERPANE_SORT_CATEGORY, "Categorized", QStyle::SP_FileDialogDetailedView},
        {MX_ID_LAYERPANE_SORT_ALPHABETIC, "Alphabetical", QStyle::SP_FileDialogListView},
        {0, nullptr, QStyle::SP_CustomBase},
        {MX_ID_LAYERPANE_ALL_ON, "All On", QStyle::SP_DialogYesButton},
        {MX_ID_LAYERPANE_ALL_OFF, "All Off", QStyle::SP_DialogNoButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {MX_ID_LAYERPANE_EXPAND_ALL, "Expand/Collapse", QStyle::SP_ToolBarVerticalExtensionButton},
    };
    for (const auto& button : buttons) {
        if (button.id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = m_wndToolBar->addAction(style()->standardIcon(button.icon), QString::fromUtf8(button.tip));
        action->setToolTip(QString::fromUtf8(button.tip));
        // The decimal id is the name under which UpdateLayers and OnCommand find the action again
        // to set its check mark.
        action->setObjectName(QString::number(button.id));
        // Expand/Collapse alternates between two actions and has no state in IsCommandChecked, so
        // it carries no check mark.
        action->setCheckable(button.id != MX_ID_LAYERPANE_EXPAND_ALL);
        // Copied so that the lambda holds its own value; the button table is gone by the time the
        // action is triggered.
        const int id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

// ---------------------------------------------------------------- building

void CMXLayerPane::SetMapFileSet(CMXMapFileSet* pMapFileSet)
{
    // Held without ownership. Null is accepted and leaves an empty grid, since BuildGrid then adds
    // no rows.
    m_pMapFileSet = pMapFileSet;
    BuildGrid();
}

// The data set passed in is ignored and the grid is refilled from the whole file set. Outside an
// edit report this is a full reset: the expansion is not saved and the sorting goes back to
// categorized.
void CMXLayerPane::UpdateLayers(CMXVectorEngine*)
{
    // Clearing the grid now would delete the row whose value change is still being reported, so
    // the request joins the deferred rebuild, which also keeps the expansion.
    if (m_nReporting > 0) {
        RebuildKeepingExpansion();
        return;
    }
    m_wndPropertyGrid->Clear();
    m_bindings.clear();
    BuildGrid();
    m_wndPropertyGrid->SetHighlightChangedValues(true);
    m_wndPropertyGrid->SetAlphabetical(false);
    // SetAlphabetical has just changed the sorting without a click, so the two sort buttons are
    // brought in line with it.
    for (int id : {MX_ID_LAYERPANE_SORT_CATEGORY, MX_ID_LAYERPANE_SORT_ALPHABETIC})
        if (auto* action = m_wndToolBar->findChild<QAction*>(QString::number(id)))
            action->setChecked(IsCommandChecked(id));
}

void CMXLayerPane::OnDocumentCleared()
{
    // Once this is null, ActiveDataSet and Binding return null as well, so a late command or edit
    // finds nothing to work on.
    m_pMapFileSet = nullptr;
    m_pContextLayer = nullptr;
    m_pContextGroup = nullptr;
    m_pContextItem = m_pContextCategory = nullptr;
    m_wndPropertyGrid->Clear();
    m_bindings.clear();
}

void CMXLayerPane::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    // The context is examined before the erase below, because the binding is what tells which data
    // set the context row belongs to.
    const auto binding = m_bindings.find(m_pContextItem);
    if (binding != m_bindings.end() && binding->second.dataSet == pDataSet) {
        m_pContextLayer = nullptr;
        m_pContextGroup = nullptr;
        m_pContextItem = m_pContextCategory = nullptr;
    }
    // The rows stay visible until the next build, but without an entry here Binding returns null
    // for them and the departing data set is not touched through them.
    std::erase_if(m_bindings, [pDataSet](const auto& entry) { return entry.second.dataSet == pDataSet; });
}

int CMXLayerPane::BuildGrid()
{
    ++m_nBuildCount;
    // Paired with EndUpdate at the end; a return added in between would have to close the update
    // as well.
    m_wndPropertyGrid->BeginUpdate();
    m_wndPropertyGrid->Clear();
    // The keys are item addresses. Entries left from deleted rows could be matched by a new row
    // that happens to receive the same address, so the map is emptied together with the grid.
    m_bindings.clear();
    // These point at rows that Clear has just removed; a command that comes later needs a newly
    // chosen row.
    m_pContextItem = m_pContextCategory = nullptr;
    if (m_pMapFileSet) {
        const CMXVectorEngine* active = ActiveDataSet();
        for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets) {
            if (!dataSet)
                continue;
            const bool bActive = dataSet == active;
            QTreeWidgetItem* category =
                m_wndPropertyGrid->AddCategory(Q(FileNameOf(dataSet->m_pszFilePath)), Q(dataSet->m_pszFilePath));
            m_bindings[category] = {RowKind::Category, dataSet, nullptr, nullptr};
            for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
                if (group)
                    AddGroupRows(category, *dataSet, *group, bActive);
            // Only the active data set starts open and with the file icon. RestoreExpansion works
            // on groups and layers and does not bring back an opened category.
            if (bActive) {
                category->setExpanded(true);
                category->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            }
        }
    }
    m_wndPropertyGrid->EndUpdate();
    return 1;
}

void CMXLayerPane::AddGroupRows(QTreeWidgetItem* category, CMXVectorEngine& dataSet, CMXUserLayer& group, bool bActive)
{
    CMXPropertyGrid& grid = *m_wndPropertyGrid;
    QTreeWidgetItem* row = grid.AddTextItem(category, Q(group.m_pszName), QString());
    // A merged row is bound as a group that also names its layer. No Layer row exists then, so
    // LayerRow returns null for that layer and callers have to allow for it.
    const bool bSingle = IsSingleLayerGroup(group);
    m_bindings[row] = {RowKind::Group, &dataSet, &group, bSingle ? group.m_mxSystemLayerList.GetAt(0) : nullptr};
    if (bActive)
        grid.SetItemColors(row, Qt::black, kRowBack, Qt::black);
    // One binding serves all four property rows; which attribute a row edits is decided by its
    // caption alone.
    const RowBinding property{RowKind::GroupProperty, &dataSet, &group, nullptr};
    QTreeWidgetItem* items[] = {
        grid.AddColorItem(row, QString::fromUtf8(kLineColor), group.m_crLineColor),
        grid.AddColorItem(row, QString::fromUtf8(kFillColor), group.m_crFillColor),
        grid.AddEnumItem(row, QString::fromUtf8(kLineType), LineTypeChoices(), group.m_nLineType),
        grid.AddEnumItem(row, QString::fromUtf8(kLineWidth), LineWidthChoices(), group.m_nLineWidth),
    };
    for (QTreeWidgetItem* item : items) {
        m_bindings[item] = property;
        // Group attributes of a data set that is not active can be seen but not edited.
        grid.SetReadOnly(item, !bActive);
    }
    if (!bSingle)
        for (CMXSystemLayer* layer : group.m_mxSystemLayerList)
            if (layer)
                AddLayerRows(row, dataSet, *layer);
    UpdateGroupValue(row, group);
}

void CMXLayerPane::AddLayerRows(QTreeWidgetItem* groupRow, CMXVectorEngine& dataSet, CMXSystemLayer& layer)
{
    CMXPropertyGrid& grid = *m_wndPropertyGrid;
    QTreeWidgetItem* row = grid.AddTextItem(groupRow, Q(layer.m_pszName), layer.m_bOn == 1 ? "On" : "Off");
    grid.SetItemColors(row, Qt::black, kRowBack, Qt::black);
    // The group is taken from the layer's own back pointer, not from the row above. Binding later
    // requires that this group really lists the layer, so a layer with a null back pointer yields
    // no usable binding.
    m_bindings[row] = {RowKind::Layer, &dataSet, layer.m_pUserLayer, &layer};
    const RowBinding property{RowKind::LayerProperty, &dataSet, layer.m_pUserLayer, &layer};
    QTreeWidgetItem* items[] = {
        grid.AddBoolItem(row, QString::fromUtf8(kByLayer), layer.IsByLayer()),
        grid.AddBoolItem(row, QString::fromUtf8(kFillPolygon), layer.IsFillPolygon()),
        grid.AddColorItem(row, QString::fromUtf8(kLineColor), layer.m_crLineColor),
        grid.AddColorItem(row, QString::fromUtf8(kFillColor), layer.m_crFillColor),
        grid.AddEnumItem(row, QString::fromUtf8(kLineType), LineTypeChoices(), layer.m_nLineType),
        grid.AddEnumItem(row, QString::fromUtf8(kLineWidth), LineWidthChoices(), layer.m_nLineWidth),
    };
    for (QTreeWidgetItem* item : items)
        m_bindings[item] = property;
}

void CMXLayerPane::UpdateGroupValue(QTreeWidgetItem* groupRow, CMXUserLayer& group)
{
    // A group without layers has no common flag and shows no value.
    bool bFirst = true;
    // Flags are compared as on or off, not as numbers. Layers 1, 1 give "On", 0, 0 give "Off", and
    // 1, 0 give an empty value; null entries are skipped and do not count as the first layer.
    bool bEqual = true;
    int bCommon = 0;
    for (const CMXSystemLayer* layer : group.m_mxSystemLayerList) {
        if (!layer)
            continue;
        if (bFirst)
            bCommon = layer->m_bOn;
        else if ((layer->m_bOn != 0) != (bCommon != 0))
            bEqual = false;
        bFirst = false;
    }
    m_wndPropertyGrid->SetValueText(groupRow, bFirst || !bEqual ? QString() : (bCommon ? "On" : "Off"));
}

// Records expanded groups, and within them expanded layers, by caption, because the rows
// themselves do not survive the rebuild. Layers below a collapsed group are not recorded, so they
// come back collapsed.
void CMXLayerPane::SaveExpansion()
{
    m_arrExpansion.clear();
    for (int c = 0; c < m_wndPropertyGrid->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_wndPropertyGrid->topLevelItem(c);
        for (int g = 0; g < category->childCount(); ++g) {
            QTreeWidgetItem* group = category->child(g);
            if (!group->isExpanded())
                continue;
            ExpansionRecord record{CMXPropertyGrid::Caption(group).toStdString(), {}};
            for (int l = 0; l < group->childCount(); ++l)
                if (group->child(l)->isExpanded())
                    record.layers.push_back(CMXPropertyGrid::Caption(group->child(l)).toStdString());
            m_arrExpansion.push_back(std::move(record));
        }
    }
}

// Needs the rows of the new build and the records SaveExpansion made before it. A caption without
// a record, such as a renamed group, simply keeps the state BuildGrid gave it.
void CMXLayerPane::RestoreExpansion()
{
    for (int c = 0; c < m_wndPropertyGrid->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_wndPropertyGrid->topLevelItem(c);
        for (int g = 0; g < category->childCount(); ++g) {
            QTreeWidgetItem* group = category->child(g);
            const std::string caption = CMXPropertyGrid::Caption(group).toStdString();
            for (const ExpansionRecord& record : m_arrExpansion) {
                if (record.group != caption)
                    continue;
                group->setExpanded(true);
                for (int l = 0; l < group->childCount(); ++l) {
                    const std::string layer = CMXPropertyGrid::Caption(group->child(l)).toStdString();
                    for (const std::string& name : record.layers)
                        if (name == layer)
                            group->child(l)->setExpanded(true);
                }
            }
        }
    }
    // The records describe one rebuild only; emptying them keeps old captions out of a later one.
    m_arrExpansion.clear();
}

void CMXLayerPane::RebuildKeepingExpansion()
{
    if (m_nReporting > 0) {
        // The grid is still reporting an edit on one of its rows: rebuild once it is done.
        if (!m_bRebuildPending) {
            // Several requests during one report share a single queued rebuild.
            m_bRebuildPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Lowered before the retry: if an edit is still being reported when the call
                    // arrives, for instance inside a message box's event loop, the rebuild must be
                    // able to queue itself again.
                    m_bRebuildPending = false;
                    RebuildKeepingExpansion();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    // The order matters: captions are read from the old rows, then the rows are replaced, then the
    // captions are matched against the new ones.
    SaveExpansion();
    BuildGrid();
    RestoreExpansion();
}

// ---------------------------------------------------------------- services

CMXVectorEngine* CMXLayerPane::ActiveDataSet() const
{
    return m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
}

// The checks go from the outside in, because each level may only be dereferenced once it is known
// to be alive: first the data set is sought in the file set, then the group in that data set, then
// the layer in that group. The returned pointer refers into m_bindings and is lost when the entry
// is erased or the grid rebuilt, so it should not be kept across such calls.
const CMXLayerPane::RowBinding* CMXLayerPane::Binding(const QTreeWidgetItem* item) const
{
    const auto it = item ? m_bindings.find(item) : m_bindings.end();
    if (it == m_bindings.end() || !m_pMapFileSet)
        return nullptr;
    const RowBinding& binding = it->second;
    bool bLoaded = false;
    for (const CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets)
        bLoaded = bLoaded || dataSet == binding.dataSet;
    if (!bLoaded)
        return nullptr;
    if (binding.group && !HoldsGroup(*binding.dataSet, binding.group))
        return nullptr;
    // A merged group row also names its layer, so it stops being valid when that layer leaves the
    // group, even if the group remains.
    if (binding.layer && (!binding.group || !HoldsLayer(*binding.group, binding.layer)))
        return nullptr;
    return &binding;
}

bool CMXLayerPane::CheckActiveFile(const RowBinding& binding) const
{
    // The second test covers the case of no active data set, where two null pointers would
    // otherwise compare equal.
    if (binding.dataSet == ActiveDataSet() && binding.dataSet)
        return true;
    MXMessageBox("ActiveVector가 아닙니다.");
    return false;
}

// The two parameters carry small numbers or object addresses, depending on the message. Without a
// frame the result is 0, which callers see as "nothing" or null.
std::intptr_t CMXLayerPane::Send(int id, std::uintptr_t wParam, std::intptr_t lParam) const
{
    return m_pFrame ? m_pFrame->HandleUserMessage(id, wParam, lParam) : 0;
}

CMXUndoManager* CMXLayerPane::UndoManager() const
{
    // The frame's answer is an address in integer form; without a frame it becomes null.
    return reinterpret_cast<CMXUndoManager*>(Send(UWM_MX_GET_UNDO_MANAGER, 0, 0));
}

void CMXLayerPane::RefreshMap()
{
    // The tool is ended before the redraw is requested, so that it is no longer running on the map
    // data just changed.
    if (m_fnEndCurrentTool)
        m_fnEndCurrentTool();
    Send(UWM_MX_REDRAW_VIEW, 1, 0);
}

// This and the two lookups below scan all bindings and compare addresses without dereferencing
// them. The kind must match too, since a group's property rows and layer rows name the same group.
QTreeWidgetItem* CMXLayerPane::CategoryRow(const CMXVectorEngine* pDataSet) const
{
    for (const auto& [item, binding] : m_bindings)
        if (binding.kind == RowKind::Category && binding.dataSet == pDataSet)
            return const_cast<QTreeWidgetItem*>(item);
    return nullptr;
}

QTreeWidgetItem* CMXLayerPane::GroupRow(const CMXUserLayer* pGroup) const
{
    for (const auto& [item, binding] : m_bindings)
        if (binding.kind == RowKind::Group && binding.group == pGroup)
            return const_cast<QTreeWidgetItem*>(item);
    return nullptr;
}

QTreeWidgetItem* CMXLayerPane::LayerRow(const CMXSystemLayer* pLayer) const
{
    for (const auto& [item, binding] : m_bindings)
        if (binding.kind == RowKind::Layer && binding.layer == pLayer)
            return const_cast<QTreeWidgetItem*>(item);
    return nullptr;
}

QTreeWidgetItem* CMXLayerPane::PropertyRow(QTreeWidgetItem* owner, const QString& caption)
{
    // A null owner ends the loop at once and gives null, so the result of a failed row lookup can
    // be passed straight in.
    for (int i = 0; owner && i < owner->childCount(); ++i)
        if (CMXPropertyGrid::Caption(owner->child(i)) == caption)
            return owner->child(i);
    return nullptr;
}

// ---------------------------------------------------------------- property edits

void CMXLayerPane::OnGridValueChanged(QTreeWidgetItem* item)
{
    // Both captions are copied before the edit is applied, so the signal at the end does not
    // depend on the row.
    const QString owner = item->parent() ? CMXPropertyGrid::Caption(item->parent()) : QString();
    const QString caption = CMXPropertyGrid::Caption(item);
    // A counter and not a flag, so that a nested report does not lift the protection of the outer
    // one. It is lowered before the signal, so a listener that asks for a rebuild gets it
    // immediately.
    ++m_nReporting;
    OnItemValueChanged(item);
    --m_nReporting;
    emit layerItemChanged(owner, caption);
}

// Reads the new value back from the row, picks the attribute by caption and writes it to the bound
// group or layer. Paths that change nothing return before SetModified and RefreshMap, so the map
// is neither marked nor redrawn for them.
int CMXLayerPane::OnItemValueChanged(QTreeWidgetItem* item)
{
    CMXVectorEngine* active = ActiveDataSet();
    if (!active)
        return 0;
    const RowBinding* binding = Binding(item);
    if (!binding)
        return 1; // a row of something no longer in the map: nothing to change
    if (!CheckActiveFile(*binding))
        return 0;
    const CMXSystemLayer* activeLayer = active->FindSystemLayerById(active->m_nActiveLayerId);
    // Copied as text, since the name is compared again below and an empty name stands for no
    // active layer.
    m_strActiveLayerName = activeLayer ? activeLayer->m_pszName : std::string();
    const QString caption = CMXPropertyGrid::Caption(item);
    const std::int64_t value = CMXPropertyGrid::Value(item);
    auto is = [&caption](const char* name) { return caption == QString::fromUtf8(name); };

    if (binding->kind == RowKind::GroupProperty) {
        CMXUserLayer* group = binding->group;
        // Stays 0 when the caption is none of the four group attributes; then no message is sent
        // and the switch below returns without a change.
        int nKind = 0;
        if (is(kLineColor))
            nKind = MX_ATTR_LINE_COLOR;
        else if (is(kFillColor))
            nKind = MX_ATTR_FILL_COLOR;
        else if (is(kLineType))
            nKind = MX_ATTR_LINE_TYPE;
        else if (is(kLineWidth))
            nKind = MX_ATTR_LINE_WIDTH;
        // A group named like the active layer carries the current drawing attributes along.
        if (nKind != 0 && activeLayer && m_strActiveLayerName == group->m_pszName)
            Send(UWM_MX_SET_DRAW_ATTRIBUTE, static_cast<std::uintptr_t>(nKind), static_cast<std::intptr_t>(value));
        // The frame may have done anything while handling the message, including dropping the data
        // set. The row is looked up again before the group is written, and the earlier binding
        // pointer is no longer used.
        if (!Binding(item))
            return 1;
        switch (nKind) {
        case MX_ATTR_LINE_COLOR:
            group->m_crLineColor = static_cast<std::uint32_t>(value);
            break;
        case MX_ATTR_FILL_COLOR:
            group->m_crFillColor = static_cast<std::uint32_t>(value);
            break;
        case MX_ATTR_LINE_TYPE:
            group->m_nLineType = static_cast<int>(value);
            break;
        case MX_ATTR_LINE_WIDTH:
            group->m_nLineWidth = static_cast<int>(value);
            break;
        default:
            return 1;
        }
        m_pContextGroup = group;
        // CheckActiveFile has established that the row's data set is the active one, so this marks
        // the file that was really edited.
        active->SetModified();
    } else if (binding->kind == RowKind::LayerProperty) {
        // Layer edits send no drawing attribute message, so the binding found above is still
        // current here.
        CMXSystemLayer* layer = binding->layer;
        if (is(kLineColor))
            layer->m_crLineColor = static_cast<std::uint32_t>(value);
        else if (is(kFillColor))
            layer->m_crFillColor = static_cast<std::uint32_t>(value);
        else if (is(kLineType))
            layer->m_nLineType = static_cast<int>(value);
        else if (is(kLineWidth))
            layer->m_nLineWidth = static_cast<int>(value);
        else if (is(kByLayer))
            layer->SetByLayer(value == 1);
        else if (is(kFillPolygon))
            layer->SetFillPolygon(value == 1);
        else
            return 1;
        m_pContextLayer = layer;
        active->SetModified();
    } else {
        return 1; // a category, group or layer row itself
    }
    RefreshMap();
    return 1;
}

// Carries the active data set's current drawing attribute over to its active layer, or to that
// layer's group, and shows the result in the grid.
void CMXLayerPane::OnDrawAttributeChanged(CMXVectorEngine*, int nType)
{
    // The flag swallows exactly one notification. It starts at 1, so the first one after the pane
    // is created is ignored, and SetContextActive raises it again.
    if (m_bSkipAttribute) {
        m_bSkipAttribute = 0;
        return;
    }
    CMXVectorEngine* active = ActiveDataSet();
    CMXSystemLayer* layer = active ? active->FindSystemLayerById(active->m_nActiveLayerId) : nullptr;
    if (!layer)
        return;
    CMXUserLayer* group = layer->m_pUserLayer;
    // A By-LAYER layer takes its attributes from its group: a new line colour then goes to the
    // group and the layer's own colour stays as it was. Without a group the layer is written even
    // if it is By-LAYER.
    const bool bGroup = layer->IsByLayer() && group;
    switch (nType) {
    case MX_ATTR_LINE_COLOR:
        (bGroup ? group->m_crLineColor : layer->m_crLineColor) = active->m_crLineColor;
        break;
    case MX_ATTR_FILL_COLOR:
        (bGroup ? group->m_crFillColor : layer->m_crFillColor) = active->m_crFillColor;
        break;
    case MX_ATTR_LINE_TYPE:
        (bGroup ? group->m_nLineType : layer->m_nLineType) = active->m_nLineType;
        break;
    case MX_ATTR_LINE_WIDTH:
        (bGroup ? group->m_nLineWidth : layer->m_nLineWidth) = active->m_nLineWidth;
        break;
    // Other attribute kinds write nothing, but the redraw and the rebuild below still take place.
    default:
        break;
    }
    RefreshMap();
    // This can be reached from within OnItemValueChanged through the frame; the rebuild is then
    // deferred until the edit has been reported.
    RebuildKeepingExpansion();
}

// ---------------------------------------------------------------- context menu and commands

bool CMXLayerPane::SelectContextRow(QTreeWidgetItem* item)
{
    if (!item) {
        MXMessageBox("레이어를 선택하여 주시기 바랍니다.");
        return false;
    }
    // A property row stands for the group or layer row above it.
    const RowBinding* binding = Binding(item);
    if (binding && (binding->kind == RowKind::GroupProperty || binding->kind == RowKind::LayerProperty))
        item = item->parent();
    // Looked up again because the row may have moved to its parent. Rows without a valid binding
    // and category rows give no menu, and the earlier context stays unchanged.
    binding = Binding(item);
    if (!binding || binding->kind == RowKind::Category)
        return false;
    m_pContextItem = item;
    m_bContextIsGroup = binding->kind == RowKind::Group ? 1 : 0;
    m_pContextCategory = CMXPropertyGrid::CategoryOf(item);
    m_wndPropertyGrid->setCurrentItem(item);
    m_pContextGroup = binding->group;
    // Null for a merged group row, although its binding names a layer: the choice counts as the
    // group, and commands then act on the group.
    m_pContextLayer = binding->kind == RowKind::Layer ? binding->layer : nullptr;
    return true;
}

// The caller owns the returned menu and has to keep it while it is shown; destroying it also
// removes its actions.
std::unique_ptr<QMenu> CMXLayerPane::PrepareContextMenu(const QPoint& viewportPoint)
{
    if (!SelectContextRow(m_wndPropertyGrid->ItemAtPoint(viewportPoint)))
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("305");
    const struct
    {
        int id;
        const char* text;
    } entries[] = {{MX_ID_LAYER_ON, "On"},
                   {MX_ID_LAYER_OFF, "Off"},
                   {MX_ID_LAYER_SET_ACTIVE, "Set Active"},
                   {0, nullptr},
                   {MX_ID_LAYER_DELETE, "Delete"}};
    // Set Active needs one definite layer. It is offered on a layer row and on a group row without
    // layer rows of its own; for a layer row the loop does not run at all.
    bool bHasLayerRows = false;
    for (int i = 0; m_bContextIsGroup && i < m_pContextItem->childCount(); ++i)
        bHasLayerRows = bHasLayerRows || !IsPropertyCaption(CMXPropertyGrid::Caption(m_pContextItem->child(i)));
    for (const auto& entry : entries) {
        if (entry.id == 0) {
            menu->addSeparator();
            continue;
        }
        if (entry.id == MX_ID_LAYER_SET_ACTIVE && bHasLayerRows)
            continue;
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::number(entry.id));
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return menu;
}

void CMXLayerPane::contextMenuEvent(QContextMenuEvent* event)
{
    // The event's global position is converted to viewport coordinates because ItemAtPoint expects
    // those, not the pane's.
    const QPoint point = m_wndPropertyGrid->viewport()->mapFromGlobal(event->globalPos());
    if (std::unique_ptr<QMenu> menu = PrepareContextMenu(point))
        menu->exec(event->globalPos());
}

void CMXLayerPane::focusInEvent(QFocusEvent*)
{
    m_wndPropertyGrid->setFocus();
}

void CMXLayerPane::OnCommand(int id)
{
    switch (id) {
    case MX_ID_LAYERPANE_SORT_CATEGORY:
    case MX_ID_LAYERPANE_SORT_ALPHABETIC:
        m_wndPropertyGrid->SetAlphabetical(id == MX_ID_LAYERPANE_SORT_ALPHABETIC);
        break;
    case MX_ID_LAYERPANE_ALL_ON:
    case MX_ID_LAYERPANE_ALL_OFF:
        SwitchAll(id == MX_ID_LAYERPANE_ALL_ON ? 1 : 0);
        break;
    case MX_ID_LAYERPANE_EXPAND_ALL:
        // The old state decides the direction: from the initial 0 the first click expands
        // everything and stores 1, the second collapses and stores 0.
        m_wndPropertyGrid->SetAllExpanded(m_bExpandAll == 0);
        m_bExpandAll = m_bExpandAll ? 0 : 1;
        break;
    case MX_ID_LAYER_ON:
    case MX_ID_LAYER_OFF:
        SwitchContext(id == MX_ID_LAYER_ON ? 1 : 0);
        break;
    case MX_ID_LAYER_SET_ACTIVE:
        SetContextActive();
        break;
    case MX_ID_LAYER_DELETE:
        DeleteContext();
        break;
    default:
        // An unknown id leaves the check marks alone as well.
        return;
    }
    // A click toggles a checkable action by itself, so clicking the active sort button would
    // uncheck it. Setting all four from the real state undoes that and keeps each pair exclusive.
    for (int each : {MX_ID_LAYERPANE_SORT_CATEGORY, MX_ID_LAYERPANE_SORT_ALPHABETIC, MX_ID_LAYERPANE_ALL_ON,
                     MX_ID_LAYERPANE_ALL_OFF})
        if (auto* action = m_wndToolBar->findChild<QAction*>(QString::number(each)))
            action->setChecked(IsCommandChecked(each));
}

bool CMXLayerPane::IsCommandChecked(int id) const
{
    switch (id) {
    case MX_ID_LAYERPANE_SORT_CATEGORY:
        return !m_wndPropertyGrid->IsAlphabetical();
    case MX_ID_LAYERPANE_SORT_ALPHABETIC:
        return m_wndPropertyGrid->IsAlphabetical();
    case MX_ID_LAYERPANE_ALL_ON:
        // Reflects the last All On or All Off command, not the layers' flags; switching a single
        // layer does not change it. Before any command All On counts as checked.
        return m_bAllOff == 0;
    case MX_ID_LAYERPANE_ALL_OFF:
        return m_bAllOff == 1;
    default:
        return false;
    }
}

void CMXLayerPane::SwitchContext(int bOn)
{
    // The row was chosen earlier, when the menu was prepared, so its objects are confirmed again
    // before they are changed.
    const RowBinding* binding = Binding(m_pContextItem);
    if (!binding || !CheckActiveFile(*binding))
        return;
    const QString text = bOn ? "On" : "Off";
    if (m_bContextIsGroup) {
        CMXUserLayer* group = binding->group;
        if (!group)
            return;
        m_wndPropertyGrid->SetValueText(m_pContextItem, text);
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer)
                continue;
            layer->m_bOn = bOn;
            // The texts are updated in place, without a rebuild. A layer merged into its group row
            // has no row of its own and is covered by the group's text set above.
            if (QTreeWidgetItem* row = LayerRow(layer))
                m_wndPropertyGrid->SetValueText(row, text);
        }
        m_bContextIsGroup = 0;
    } else {
        CMXSystemLayer* layer = binding->layer;
        if (!layer)
            return;
        layer->m_bOn = bOn;
        m_wndPropertyGrid->SetValueText(m_pContextItem, text);
        // In a group of two layers that are both on, switching one off leaves the flags 1 and 0,
        // so the group row's value becomes empty.
        if (layer->m_pUserLayer && layer->m_pUserLayer->m_mxSystemLayerList.GetCount() != 1)
            if (QTreeWidgetItem* groupRow = m_pContextItem->parent())
                UpdateGroupValue(groupRow, *layer->m_pUserLayer);
    }
    RefreshMap();
}

void CMXLayerPane::SetContextActive()
{
    const RowBinding* binding = Binding(m_pContextItem);
    if (!binding || !CheckActiveFile(*binding))
        return;
    CMXSystemLayer* layer = binding->layer;
    // For a group row the first layer stands for the group; the menu offers this command only for
    // groups without separate layer rows.
    if (m_bContextIsGroup)
        layer = binding->group ? binding->group->m_mxSystemLayerList.GetAt(0) : nullptr;
    // Raised before the message is sent, because the frame may call OnDrawAttributeChanged while
    // handling it. That call would otherwise copy the drawing attributes into the layer and
    // rebuild the grid.
    m_bSkipAttribute = 1;
    Send(UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_LAYER, reinterpret_cast<std::intptr_t>(layer));
    // A message the frame refused brings no notification back to consume the flag.
    if (!layer)
        m_bSkipAttribute = 0;
}

void CMXLayerPane::DeleteContext()
{
    const RowBinding* binding = Binding(m_pContextItem);
    if (!binding || !CheckActiveFile(*binding))
        return;
    // Both remaining answers are Cancel, and anything but Ok leaves the map unchanged.
    if (MXPromptKeeping("정말로 지우시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel) != MXPromptAnswer::Ok)
        return;
    // Taken from the binding before the deletion and used for the refill message after it, since
    // the binding may no longer be valid by then.
    CMXVectorEngine& active = *binding->dataSet;
    if (m_bContextIsGroup) {
        MXDeleteUserLayerWithEntities(active, binding->group, UndoManager());
        m_bContextIsGroup = 0;
    } else {
        // The active layer is recognised by its id, as the data set stores no pointer to it here;
        // it is refused before anything is removed.
        if (binding->layer->m_nLayerId == active.m_nActiveLayerId) {
            MXMessageBox("Active Layer는 삭제하실 수 없습니다.");
            return;
        }
        MXDeleteSystemLayerWithEntities(active, binding->layer, UndoManager());
    }
    // The deleted objects must not stay reachable as context; the row pointers are dropped by the
    // rebuild at the end.
    m_pContextLayer = nullptr;
    m_pContextGroup = nullptr;
    RefreshMap();
    Send(UWM_MX_REFILL_LAYER_LISTS, reinterpret_cast<std::uintptr_t>(&active), 0);
    RebuildKeepingExpansion();
}

void CMXLayerPane::SwitchAll(int bOn)
{
    // With an empty grid nothing is switched and m_bAllOff keeps its value, so OnCommand puts the
    // check marks back as they were.
    if (m_wndPropertyGrid->topLevelItemCount() == 0 || !m_pMapFileSet)
        return;
    for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets)
        for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    layer->m_bOn = bOn;
    RefreshMap();
    // The flags were written directly into the layers, so the On and Off texts are produced anew
    // from them; groups that were open stay open.
    RebuildKeepingExpansion();
    // OnCommand reads this through IsCommandChecked right after the return, so it has to be set
    // here.
    m_bAllOff = bOn ? 0 : 1;
}
