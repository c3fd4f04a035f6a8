/*
 * Drives the layer bar: it fills the two lists from the active data set, switches layers on and
 * off, and keeps a history of those states. The bar owns the history, while the lists hold plain
 * pointers to it, to the file set and to the active data set, so these are always changed together
 * in Init, FillLists, Reset and OnDataSetLeaving. A switch made here first records the present
 * states, then writes the layers' flags, then runs AfterStatesChanged to refresh the rows and
 * redraw the map. Picking a group fills the layer list, and effects outside the bar go through
 * optional callbacks that are tested before each call.
 */
#include "DialogBar/MXLayerDlgBar.h"

#include "Control/BarLayerList.h"
#include "Dialog/MXLayerModify.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Profile.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewOnOffMemento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Runs parallel to kColumnDefaults: entry c names the profile value for column c and the default
// there is its first width. The loops that load and save widths count to 4, so a new column needs
// both arrays and both loops changed.
const char* const kColumnEntries[] = {"Name", "Description", "Color", "On"};
constexpr int kColumnDefaults[] = {73, 73, 37, 37};
constexpr char kStoreCue[] = "On/Off Store";

// Each list has its own profile section, so the same four entry names can keep different widths
// for groups and layers.
const char* ColumnSection(const CBarLayerList& list)
{
    return list.m_nMode == MX_BAR_LIST_GROUPS ? "UserLayerColumn" : "SystemLayerColumn";
}

// The id is stored as decimal text in the object name, and the constructor reads it back from
// there to connect the button to OnCommand.
QPushButton* MakeButton(QWidget* parent, int id, const char* text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

} // namespace

CMXLayerDlgBar::CMXLayerDlgBar(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("162");
    setWindowTitle("Layer Bar");
    QFont font("굴림");
    font.setPointSize(9);
    setFont(font);

    m_pFiles = new QComboBox(this);
    m_pFiles->setObjectName(QString::number(MX_IDC_LAYERBAR_FILES));
    m_pApplyAll = new QCheckBox("On/Off : Apply All Files", this);
    m_pApplyAll->setObjectName(QString::number(MX_IDC_LAYERBAR_APPLY_ALL));
    m_pGroupList = new CBarLayerList(MX_BAR_LIST_GROUPS, this);
    m_pLayerList = new CBarLayerList(MX_BAR_LIST_LAYERS, this);
    m_pAllOn = MakeButton(this, MX_IDC_LAYERBAR_ALL_ON, "All On");
    m_pAllOff = MakeButton(this, MX_IDC_LAYERBAR_ALL_OFF, "All Off");
    m_pGo = MakeButton(this, MX_IDC_LAYERBAR_GO, "Go");
    m_pFind = new QLineEdit(this);
    m_pFind->setObjectName(QString::number(MX_IDC_LAYERBAR_FIND));
    m_pStates = new QComboBox(this);
    m_pStates->setObjectName(QString::number(MX_IDC_LAYERBAR_STATES));
    m_pStates->setEditable(true);
    // Text typed here must not become a row by itself, because RestoreState uses the row number as
    // the index of the stored state.
    m_pStates->setInsertPolicy(QComboBox::NoInsert);
    m_pStore = MakeButton(this, MX_IDC_LAYERBAR_STORE, "On/Off Store");
    m_pUndo = MakeButton(this, MX_IDC_LAYERBAR_UNDO, "Undo");
    m_pRedo = MakeButton(this, MX_IDC_LAYERBAR_REDO, "Redo");

    for (QPushButton* button : {m_pAllOn, m_pAllOff, m_pGo, m_pStore, m_pUndo, m_pRedo}) {
        const int id = button->objectName().toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
    connect(m_pFind, &QLineEdit::returnPressed, this, [this] { OnCommand(MX_IDC_LAYERBAR_GO); });
    // The signals clicked and activated come from the user's actions, not from setChecked or
    // setCurrentIndex, so the bar can set these controls itself without running the handlers
    // again.
    connect(m_pApplyAll, &QCheckBox::clicked, this, &CMXLayerDlgBar::ToggleApplyAll);
    connect(m_pFiles, &QComboBox::activated, this, &CMXLayerDlgBar::SelectDataSet);
    connect(m_pStates, &QComboBox::activated, this, &CMXLayerDlgBar::RestoreState);
    connect(m_pGroupList, &QTreeWidget::itemClicked, this, [this] { OnGroupSelection(); });

    for (CBarLayerList* list : {m_pGroupList, m_pLayerList}) {
        list->m_fnStatesChanged = [this] { AfterStatesChanged(); };
        list->m_fnDeleted = [this](bool bGroups) { AfterDeletion(bGroups); };
        list->m_fnModifyGroups = [this](CMXVectorEngine* dataSet, const std::vector<CMXUserLayer*>& groups) {
            // The stores are fetched when the change is made, so a document opened after the bar
            // was built is the one that takes part.
            return MXModifyUserLayers(this, dataSet, groups, m_fnStores ? m_fnStores() : MXLayerModifyStores());
        };
        list->m_fnModifyLayers = [this](CMXVectorEngine* dataSet, const std::vector<CMXSystemLayer*>& layers) {
            return MXModifySystemLayers(this, dataSet, layers, m_fnStores ? m_fnStores() : MXLayerModifyStores());
        };
        list->m_fnActiveLayerSet = [this](CMXSystemLayer* layer) {
            if (m_fnActiveLayerChanged)
                m_fnActiveLayerChanged(layer);
        };
    }
    // Refills the layer list before the group list's menu opens, so that it matches the groups
    // selected at that moment.
    m_pGroupList->m_fnBeforeMenu = [this] { OnGroupSelection(); };
    LoadColumnWidths();
    resize(220, 400);
}

CMXLayerDlgBar::~CMXLayerDlgBar()
{
    // The lists are child widgets, which Qt deletes after this body has run, so their widths can
    // still be read.
    SaveColumnWidths();
}

void CMXLayerDlgBar::LoadColumnWidths()
{
    for (CBarLayerList* list : {m_pGroupList, m_pLayerList})
        for (int c = 0; c < 4; ++c)
            list->setColumnWidth(c,
                                 MXProfile::GetProfileInt(ColumnSection(*list), kColumnEntries[c], kColumnDefaults[c]));
}

void CMXLayerDlgBar::SaveColumnWidths() const
{
    for (const CBarLayerList* list : {m_pGroupList, m_pLayerList})
        for (int c = 0; c < 4; ++c)
            MXProfile::WriteProfileInt(ColumnSection(*list), kColumnEntries[c], list->columnWidth(c));
}

// Places the controls by hand: fixed rows at the top and bottom, with the two lists sharing the
// remaining height equally. At 220 by 400, a is 55 and b is (400 - 110) / 2 = 145, so the groups
// span 50 to 195, the layers 205 to 350, the All On and All Off buttons 355 to 376 and the bottom
// row 381 to 400.
void CMXLayerDlgBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    const int a = cx / 4;
    const int b = (cy - 110) / 2;
    const auto place = [](QWidget* w, int l, int t, int r, int bottom) {
        // In a bar lower than 110 pixels b turns negative; the clamp then gives the lists a height
        // of zero instead of a negative one.
        w->setGeometry(l, t, std::max(0, r - l), std::max(0, bottom - t));
    };
    place(m_pFiles, 0, 0, cx, 22);
    place(m_pApplyAll, 0, 24, cx / 2 - 3, 45);
    place(m_pStates, cx / 2, 24, cx / 2 + a - 2, 45);
    place(m_pStore, cx / 2 + a, 24, cx, 45);
    place(m_pGroupList, 0, 50, cx, b + 50);
    place(m_pLayerList, 0, b + 60, cx, 2 * b + 60);
    place(m_pAllOn, 0, 2 * b + 65, cx / 2 - 2, cy - 24);
    place(m_pAllOff, cx / 2 + 3, 2 * b + 65, cx, cy - 24);
    place(m_pFind, 0, cy - 19, a - 5, cy);
    place(m_pGo, a, cy - 19, 2 * a - 5, cy);
    place(m_pUndo, 2 * a, cy - 19, 3 * a - 5, cy);
    place(m_pRedo, 3 * a, cy - 19, cx, cy);
}

// ---------------------------------------------------------------- document

void CMXLayerDlgBar::OnMapFileSetChanged(CMXMapFileSet* pMapFileSet)
{
    if (pMapFileSet)
        Init(pMapFileSet);
    else
        Reset();
}

// The argument is not used: Init asks the file set for its active data set. It also starts a new
// history, so earlier undo steps and stored states end here.
void CMXLayerDlgBar::OnDataSetActivated(CMXVectorEngine*)
{
    if (m_pMapFileSet)
        Init(m_pMapFileSet);
}

void CMXLayerDlgBar::Init(CMXMapFileSet* pMapFileSet)
{
    m_pMapFileSet = pMapFileSet;
    m_pGroupList->m_pMapFileSet = m_pLayerList->m_pMapFileSet = pMapFileSet;
    m_pFiles->clear();
    if (pMapFileSet) {
        for (CMXVectorEngine* dataSet : pMapFileSet->m_dataSets) {
            if (!dataSet)
                continue;
            const std::string name = CMXCommonUtil::GetPathPart(dataSet->m_pszFilePath, 0x0011);
            // The entry carries the data set's address as an integer and owns nothing, so
            // OnDataSetLeaving has to remove it before the data set is gone.
            m_pFiles->addItem(QString::fromStdString(name), QVariant::fromValue(reinterpret_cast<quintptr>(dataSet)));
            if (dataSet == pMapFileSet->GetActive())
                m_pFiles->setCurrentIndex(m_pFiles->count() - 1);
        }
    }
    UpdateToolTip();
    // Assigning the new history destroys the old one, so the lists must get the new pointer before
    // anything uses them again.
    m_pHistory = std::make_unique<MXViewOnOffMemento>();
    m_pGroupList->m_pHistory = m_pLayerList->m_pHistory = m_pHistory.get();
    FillLists();
    // The named states belong to the history just replaced, so their rows go with it and row
    // numbers start at 0 again.
    m_pStates->clear();
    m_pStates->setEditText(kStoreCue);
}

// Points both lists at the active data set and shows its groups. The layer list is left empty
// until a group is picked, and the history is not touched, so a rebuild of the layers through
// RebuildLayers keeps the undo steps.
void CMXLayerDlgBar::FillLists()
{
    CMXVectorEngine* active = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    m_pGroupList->m_pVectorEngine = m_pLayerList->m_pVectorEngine = active;
    m_pGroupList->SetUserLayers(active ? &active->m_mxUserLayerList : nullptr);
    m_pLayerList->Clear();
}

void CMXLayerDlgBar::Reset()
{
    m_pFiles->clear();
    m_pHistory.reset();
    m_pGroupList->m_pHistory = m_pLayerList->m_pHistory = nullptr;
    m_pStates->clear();
    m_pGroupList->Clear();
    m_pLayerList->Clear();
    m_pMapFileSet = nullptr;
    m_pGroupList->m_pMapFileSet = m_pLayerList->m_pMapFileSet = nullptr;
    m_pGroupList->m_pVectorEngine = m_pLayerList->m_pVectorEngine = nullptr;
}

void CMXLayerDlgBar::UpdateToolTip()
{
    CMXVectorEngine* active = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    m_pFiles->setToolTip(active ? QString::fromStdString(active->m_pszFilePath) : QString());
}

void CMXLayerDlgBar::RecordState()
{
    if (m_pHistory && m_pMapFileSet)
        m_pHistory->RecordState(*m_pMapFileSet);
}

// ---------------------------------------------------------------- commands

void CMXLayerDlgBar::OnGroupSelection()
{
    // Layers are shown for exactly one selected group; with none or several selected the layer
    // list is emptied.
    const std::vector<int> rows = m_pGroupList->SelectedRows();
    CMXUserLayer* group = rows.size() == 1 ? m_pGroupList->UserLayerAt(rows.front()) : nullptr;
    if (group)
        m_pLayerList->SetSystemLayers(&group->m_mxSystemLayerList);
    else
        m_pLayerList->Clear();
}

void CMXLayerDlgBar::ToggleApplyAll()
{
    m_bApplyAll = m_bApplyAll ? 0 : 1;
    // Both lists keep their own copy of the flag for the switches made in them, so the three
    // values must change together.
    m_pGroupList->m_bApplyAll = m_pLayerList->m_bApplyAll = m_bApplyAll;
    m_pApplyAll->setChecked(m_bApplyAll != 0);
}

// The address serves as the search key in the combo. The lists are emptied only if they show the
// leaving data set; otherwise they stay as they are and just the file entry goes.
void CMXLayerDlgBar::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    const int nItem = m_pFiles->findData(QVariant::fromValue(reinterpret_cast<quintptr>(pDataSet)));
    if (nItem >= 0)
        m_pFiles->removeItem(nItem);
    if (m_pGroupList->m_pVectorEngine != pDataSet)
        return;
    m_pGroupList->Clear();
    m_pLayerList->Clear();
    m_pGroupList->m_pVectorEngine = m_pLayerList->m_pVectorEngine = nullptr;
}

void CMXLayerDlgBar::SelectDataSet(int nIndex)
{
    if (!m_pMapFileSet || nIndex < 0 || nIndex >= m_pFiles->count())
        return;
    auto* dataSet = reinterpret_cast<CMXVectorEngine*>(m_pFiles->itemData(nIndex).value<quintptr>());
    // Picking the data set that is already active does nothing, so the lists keep their selection
    // and no callback runs.
    if (!dataSet || dataSet == m_pMapFileSet->GetActive())
        return;
    // The active id has to change first, since UpdateToolTip and FillLists both ask the file set
    // for its active data set.
    m_pMapFileSet->m_nActiveId = dataSet->m_nDataSetId;
    UpdateToolTip();
    FillLists();
    if (m_fnLayersChanged)
        m_fnLayersChanged(dataSet);
    if (m_fnDataSetActivated)
        m_fnDataSetActivated(dataSet);
    if (m_fnRestartSelection)
        m_fnRestartSelection();
}

bool CMXLayerDlgBar::OnCommand(int id)
{
    switch (id) {
    case MX_IDC_LAYERBAR_ALL_ON:
    case MX_IDC_LAYERBAR_ALL_OFF:
        SwitchAll(id == MX_IDC_LAYERBAR_ALL_ON ? 1 : 0);
        return true;
    case MX_IDC_LAYERBAR_GO:
        FindLayer();
        return true;
    case MX_IDC_LAYERBAR_STORE:
        StoreState();
        return true;
    case MX_IDC_LAYERBAR_UNDO:
    case MX_IDC_LAYERBAR_REDO:
        StepHistory(id == MX_IDC_LAYERBAR_UNDO);
        return true;
    default:
        return false;
    }
}

// Writes bOn into the layers of every group, in the active data set alone or, with apply-all set,
// in each loaded one. One snapshot is taken before the loop, so it holds the states from before
// any layer was switched.
void CMXLayerDlgBar::SwitchAll(int bOn)
{
    if (!m_pMapFileSet || m_pMapFileSet->GetCount() == 0)
        return;
    RecordState();
    CMXVectorEngine* active = m_pMapFileSet->GetActive();
    for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets) {
        if (!dataSet || (!m_bApplyAll && dataSet != active))
            continue;
        for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
            if (group)
                for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    if (layer)
                        layer->m_bOn = bOn;
    }
    AfterStatesChanged();
}

// Looks in the active data set alone, selects the group that holds the layer, and then the layer
// itself. If no such layer or group row is found it returns early and leaves the typed text in
// place for correction.
void CMXLayerDlgBar::FindLayer()
{
    CMXVectorEngine* active = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    if (!active)
        return;
    const std::string name = m_pFind->text().toStdString();
    CMXSystemLayer* layer = active->FindSystemLayerByName(name.c_str());
    if (!layer || !layer->m_pUserLayer)
        return;
    m_pGroupList->clearSelection();
    const int groupRow = m_pGroupList->FindRow(layer->m_pUserLayer);
    if (groupRow < 0)
        return;
    QTreeWidgetItem* groupItem = m_pGroupList->topLevelItem(groupRow);
    groupItem->setSelected(true);
    m_pGroupList->scrollToItem(groupItem);
    // Selecting an item from code does not raise itemClicked, so the layer list is filled here;
    // the layer's row can be looked up only after that.
    OnGroupSelection();
    m_pLayerList->clearSelection();
    // FindRow may give no valid row, for which topLevelItem returns null, and then just the group
    // stays selected.
    if (QTreeWidgetItem* layerItem = m_pLayerList->topLevelItem(m_pLayerList->FindRow(layer))) {
        layerItem->setSelected(true);
        m_pLayerList->scrollToItem(layerItem);
    }
    m_pFind->clear();
}

void CMXLayerDlgBar::StoreState()
{
    if (!m_pMapFileSet || !m_pHistory)
        return;
    m_pHistory->AddRecords(*m_pMapFileSet);
    m_pHistory->StoreState();
    QString name = m_pStates->currentText();
    if (name.isEmpty())
        name = kStoreCue;
    // One row is added for each stored state, even when the name is already there, because states
    // are told apart by row and not by name.
    m_pStates->addItem(name);
    m_pStates->setCurrentIndex(m_pStates->count() - 1);
}

void CMXLayerDlgBar::RestoreState(int nIndex)
{
    // The row is checked against the number of stored states rather than the combo's rows, as it
    // goes straight to the history as an index.
    if (!m_pMapFileSet || !m_pHistory || nIndex < 0 || nIndex >= m_pHistory->GetStoredCount())
        return;
    // Restoring is a change of its own that Undo takes back.
    RecordState();
    m_pHistory->RestoreStored(nIndex, *m_pMapFileSet);
    AfterStatesChanged();
}

void CMXLayerDlgBar::StepHistory(bool bUndo)
{
    if (!m_pMapFileSet || !m_pMapFileSet->GetActive() || !m_pHistory)
        return;
    const bool bStepped = bUndo ? m_pHistory->Undo(*m_pMapFileSet) : m_pHistory->Redo(*m_pMapFileSet);
    // When the history has no step to take, neither the lists nor the map are redrawn.
    if (bStepped)
        AfterStatesChanged();
}

void CMXLayerDlgBar::AfterStatesChanged()
{
    m_pGroupList->RefreshRows();
    m_pLayerList->RefreshRows();
    if (m_fnRedrawMap)
        m_fnRedrawMap();
}

// The selection is restarted before the rows are refreshed and the map is redrawn. After groups
// were deleted the layer list may still show layers of one of them, so it is emptied before its
// rows are refreshed.
void CMXLayerDlgBar::AfterDeletion(bool bGroups)
{
    CMXVectorEngine* active = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    if (m_fnRestartSelection)
        m_fnRestartSelection();
    if (bGroups)
        m_pLayerList->Clear();
    m_pGroupList->RefreshRows();
    m_pLayerList->RefreshRows();
    if (m_fnLayersChanged && active)
        m_fnLayersChanged(active);
    if (m_fnRedrawMap)
        m_fnRedrawMap();
}
