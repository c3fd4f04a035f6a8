/*
 * Runs the layer dialog: the combo chooses a data set, the upper list shows its groups, the lower
 * one the layers of the one selected group, and buttons and context menus change them. Handlers
 * ask ChosenDataSet for the data set and the lists for their selected rows each time they run.
 * Deletions and moves between groups turn row numbers into pointers first, since rows vanish on
 * the way, and join the edit history as one step. m_pMapFileSet must be set before DoModal, which
 * fills the combo and the lists before it waits; without it ChosenDataSet gives null.
 */
#include "Dialog/SettingLayer.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXEnterKeyEdit.h"
#include "Control/MXLayerSettingList.h"
#include "Database/MXGroupTables.h"
#include "Dialog/MXLayerModify.h"
#include "Dialog/MXLayerPriorityDlg.h"
#include "Dialog/MXRelinkDlg.h"
#include "Dialog/MXSystemLayerDlg.h"
#include "Dialog/MXUserLayerDlg.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXLayerEdit.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXRemovalStep.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A list that asks its dialog for its context menu.
template <class Handler> void InstallMenu(CMXLayerSettingList* list, Handler makeMenu)
{
    // This policy turns a request for a context menu into the signal below. The menu is built at
    // that moment, so its entries fit the present selection.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [list, makeMenu](const QPoint& point) {
        // exec waits until the menu closes, so the chosen command has run before the menu is freed
        // at the end of this block. For a scrolling view the point is relative to the viewport,
        // hence the mapping through it.
        if (std::unique_ptr<QMenu> menu = makeMenu())
            menu->exec(list->viewport()->mapToGlobal(point));
    });
}

} // namespace

// Builds and connects the widgets but fills none of them; OnInitDialog does that. Without a parent
// the main window takes its place.
CSettingLayer::CSettingLayer(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setObjectName("297");
    setWindowTitle(QString::fromUtf8("레이어 구성"));
    setFont(QFont(QString::fromUtf8("굴림"), 9));
    auto* layout = new QVBoxLayout(this);
    m_wndDataSet = MXSetControlId(new QComboBox(this), 1370);
    layout->addWidget(m_wndDataSet);

    auto addButton = [this](QBoxLayout* box, int id, const char* text, void (CSettingLayer::*handler)()) {
        auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(text), this), id);
        // Push buttons in a dialog are auto-default unless told otherwise. With that off, Enter on
        // one of these goes to Close, the default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        box->addWidget(button);
    };

    auto* groups = new QGroupBox(QString::fromUtf8("레이어 그룹"), this);
    auto* groupLayout = new QHBoxLayout(groups);
    m_wndGroupList = MXSetControlId(new CMXLayerSettingList(groups), 1008);
    groupLayout->addWidget(m_wndGroupList, 1);
    auto* groupButtons = new QVBoxLayout;
    addButton(groupButtons, 1029, "추가...", &CSettingLayer::OnAddGroup);
    addButton(groupButtons, 1031, "수정...", &CSettingLayer::OnModifyGroup);
    // Made by hand because OnDeleteGroup takes an argument, while addButton accepts only handlers
    // without one.
    auto* deleteGroup = MXSetControlId(new QPushButton(QString::fromUtf8("삭제"), this), 1030);
    deleteGroup->setAutoDefault(false);
    connect(deleteGroup, &QPushButton::clicked, this, [this] { OnDeleteGroup(false); });
    groupButtons->addWidget(deleteGroup);
    addButton(groupButtons, 1032, "Table설정", &CSettingLayer::OnColorTable);
    groupButtons->addStretch(1);
    groupLayout->addLayout(groupButtons);
    layout->addWidget(groups, 1);

    auto* layers = new QGroupBox(QString::fromUtf8("레이어"), this);
    auto* layerLayout = new QHBoxLayout(layers);
    m_wndLayerList = MXSetControlId(new CMXLayerSettingList(layers), 1371);
    layerLayout->addWidget(m_wndLayerList, 1);
    auto* layerButtons = new QVBoxLayout;
    addButton(layerButtons, 1033, "추가...", &CSettingLayer::OnAddLayer);
    addButton(layerButtons, 1035, "수정...", &CSettingLayer::OnModifyLayer);
    addButton(layerButtons, 1034, "삭제", &CSettingLayer::OnDeleteLayer);
    addButton(layerButtons, 1037, "그룹 변경...", &CSettingLayer::OnRelink);
    addButton(layerButtons, 1038, "ByLayer 설정", &CSettingLayer::OnByLayer);
    addButton(layerButtons, 1036, "활성화", &CSettingLayer::OnActivate);
    layerButtons->addStretch(1);
    layerLayout->addLayout(layerButtons);
    layout->addWidget(layers, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QString::fromUtf8("활성 레이어"), this));
    m_wndActiveLayer = MXSetControlId(new QLineEdit(this), 1372);
    // Display only; ShowActiveLayerName sets the text.
    m_wndActiveLayer->setEnabled(false);
    bottom->addWidget(m_wndActiveLayer);
    addButton(bottom, 1375, "우선순위 설정...", &CSettingLayer::OnPriority);
    m_wndSearch = MXSetControlId(new CMXEnterKeyEdit(this), 1393);
    bottom->addWidget(m_wndSearch);
    addButton(bottom, 1392, "Go", &CSettingLayer::OnFind);
    auto* close = MXSetControlId(new QPushButton("Close", this), MX_IDOK);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(720, 560);

    // activated comes only from a choice by the user, so setCurrentIndex in OnInitDialog does not
    // set off OnSelchangeDataSet.
    connect(m_wndDataSet, &QComboBox::activated, this, &CSettingLayer::OnSelchangeDataSet);
    connect(m_wndGroupList, &QTreeWidget::itemClicked, this, &CSettingLayer::OnClickGroupList);
    connect(m_wndSearch, &CMXEnterKeyEdit::enterPressed, this, &CSettingLayer::OnFind);
    InstallMenu(m_wndGroupList, [this] { return GroupContextMenu(); });
    InstallMenu(m_wndLayerList, [this] { return LayerContextMenu(); });
}

// The result tells only how the dialog was closed. Changes go into the data set as they are made,
// so MX_IDCANCEL takes none of them back.
int CSettingLayer::DoModal()
{
    OnInitDialog();
    MXKeepDialogPlace(this);
    const int result = exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
    return result;
}

void CSettingLayer::OnInitDialog()
{
    m_wndDataSet->clear();
    if (m_pMapFileSet) {
        int nIndex = 0;
        // ChosenDataSet counts through the same list by the combo's index, so each data set needs
        // exactly one item, in list order. If none of them is the active one, the first item stays
        // current, as Qt selects the first item added to an empty combo.
        for (const CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets) {
            m_wndDataSet->addItem(Q(dataSet->m_pszFilePath));
            if (dataSet == m_pMapFileSet->GetActive())
                m_wndDataSet->setCurrentIndex(nIndex);
            ++nIndex;
        }
    }
    m_wndGroupList->SetMode(1);
    m_wndLayerList->SetMode(0);
    // The width is cut into ten parts, and the shares 2+3+2+2+1 use them all: at a width of 500 a
    // part is 50 and the second column gets 150. The minimum of 400 covers a list that has not
    // been laid out yet.
    const int groupWidth = std::max(400, m_wndGroupList->viewport()->width()) / 10;
    const int groupColumns[] = {2, 3, 2, 2, 1};
    for (int i = 0; i < 5; ++i)
        m_wndGroupList->setColumnWidth(i, groupWidth * groupColumns[i]);
    // Ten parts again, for seven columns: at the minimum of 400 a part is 40 and the first column
    // gets 80.
    const int layerWidth = std::max(400, m_wndLayerList->viewport()->width()) / 10;
    const int layerColumns[] = {2, 2, 1, 2, 1, 1, 1};
    for (int i = 0; i < 7; ++i)
        m_wndLayerList->setColumnWidth(i, layerWidth * layerColumns[i]);
    // Must come after the combo is filled, because ChosenDataSet reads the combo's index.
    CMXVectorEngine* dataSet = ChosenDataSet();
    m_wndGroupList->SetDataSet(dataSet);
    m_wndGroupList->FillGroups();
    m_wndGroupList->SortByName(true);
    m_wndLayerList->SetDataSet(dataSet);
    // No group is selected yet, so there are no layers to show.
    m_wndLayerList->RemoveAllRows();
    ShowActiveLayerName(true);
}

// Counts through the data sets up to the combo's index. An empty combo has index -1, which the
// count never meets, so the result is null, as it is without a file set.
CMXVectorEngine* CSettingLayer::ChosenDataSet() const
{
    if (!m_pMapFileSet)
        return nullptr;
    const int nIndex = m_wndDataSet->currentIndex();
    int i = 0;
    for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets)
        if (i++ == nIndex)
            return dataSet;
    return nullptr;
}

// Looks the data set's active id up and shows that layer's name, or an empty text when nothing is
// found. The fallback changes only what is displayed: the active id in the data set stays as it
// is.
void CSettingLayer::ShowActiveLayerName(bool bFallBackToFirst)
{
    const CMXVectorEngine* dataSet = ChosenDataSet();
    const CMXSystemLayer* layer = dataSet ? dataSet->FindSystemLayerById(dataSet->m_nActiveLayerId) : nullptr;
    // A data set without an active layer shows its first layer (or nothing without one).
    if (!layer && bFallBackToFirst && dataSet && dataSet->m_mxUserLayerList.GetCount() > 0) {
        const CMXUserLayer* first = dataSet->m_mxUserLayerList.GetAt(0);
        layer = first ? first->m_mxSystemLayerList.GetAt(0) : nullptr;
    }
    m_strActiveLayer = layer ? layer->m_pszName : std::string();
    m_wndActiveLayer->setText(Q(m_strActiveLayer));
}

void CSettingLayer::Repaint()
{
    m_wndGroupList->RefreshRows();
    m_wndLayerList->RefreshRows();
    update();
}

// Sends the address of the data set's own group list as a message parameter, not a copy, so the
// receiver sees the list as it is now. Without a frame or a data set nothing is sent.
void CSettingLayer::SendLayerControls()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    if (m_pFrame && dataSet)
        m_pFrame->HandleUserMessage(UWM_MX_UPDATE_LAYER_CONTROLS,
                                    reinterpret_cast<std::uintptr_t>(&dataSet->m_mxUserLayerList), 0);
}

void CSettingLayer::OnSelchangeDataSet()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    // Both lists are emptied before they get the new data set, so no row of the old one remains
    // beside it. The layer list stays empty until a group is selected.
    m_wndGroupList->RemoveAllRows();
    m_wndLayerList->RemoveAllRows();
    m_wndGroupList->SetDataSet(dataSet);
    m_wndLayerList->SetDataSet(dataSet);
    m_wndGroupList->FillGroups();
    m_wndGroupList->SortByName(true);
    // No fallback here: a data set without an active layer leaves the field empty, unlike when the
    // dialog opens.
    ShowActiveLayerName(false);
}

// Layers are listed only for exactly one selected group; with none or several the layer list is
// emptied. Code that changes the group selection itself has to call this, as OnFind does, because
// only a click sends itemClicked.
void CSettingLayer::OnClickGroupList()
{
    const std::vector<int> rows = m_wndGroupList->SelectedRows();
    if (rows.size() != 1) {
        m_wndLayerList->RemoveAllRows();
        return;
    }
    m_wndLayerList->FillLayers(m_wndGroupList->GroupAt(rows.front()));
    m_wndLayerList->SortByName(true);
}

// ---------------------------------------------------------------- groups

void CSettingLayer::OnAddGroup()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    if (!dataSet)
        return;
    CMXUserLayerDlg dialog(this);
    dialog.m_pVectorEngine = dataSet;
    if (dialog.DoModal() != MX_IDOK)
        return;
    // Created only after OK, so a cancelled dialog leaves nothing to free.
    auto* group = new CMXUserLayer;
    MXTakeLayerValues(dialog, *group);
    dataSet->AddUserLayer(group);
    dataSet->SetModified();
    // Adds a single row instead of refilling the list; the sort then moves it to its place by
    // name.
    m_wndGroupList->AddGroup(group);
    m_wndGroupList->SortByName(true);
}

// Gathers the selected groups, one or several, and leaves both the dialog and the changes to
// MXModifyUserLayers; an empty selection is passed on as it is.
void CSettingLayer::OnModifyGroup()
{
    std::vector<CMXUserLayer*> groups;
    for (int row : m_wndGroupList->SelectedRows())
        groups.push_back(m_wndGroupList->GroupAt(row));
    MXModifyUserLayers(this, ChosenDataSet(), groups, {m_pDBEngines, m_pUndoManager});
    Repaint();
}

// The two ways in differ only at the end: the button also sends the frame the group list, while
// the menu just redraws the dialog.
void CSettingLayer::OnDeleteGroup(bool bFromMenu)
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    const std::vector<int> rows = m_wndGroupList->SelectedRows();
    if (rows.empty() || !dataSet)
        return;
    if (MXPromptKeeping("정말로 지우시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel) != MXPromptAnswer::Ok)
        return;
    // Pointers replace the row numbers, since taking a row out shifts those after it: once row 1
    // is gone, the former row 2 is row 1 and a stored 2 would hit the wrong group.
    std::vector<CMXUserLayer*> groups;
    for (int row : rows)
        groups.push_back(m_wndGroupList->GroupAt(row));
    // One step of the edit history for all of them.
    CMXRemovalStep removal(*dataSet, m_pUndoManager);
    for (CMXUserLayer* group : groups) {
        // The row is looked up before the removal, while the group still exists.
        const int nRow = m_wndGroupList->RowOf(group);
        // takeTopLevelItem hands the item over to the caller, so it is deleted here. A group that
        // could not be removed keeps its row.
        if (removal.RemoveUserLayer(group) == MX_RESULT_SUCCESS)
            delete m_wndGroupList->takeTopLevelItem(nRow);
    }
    removal.Commit();
    // The layers listed may have belonged to a group that is now gone.
    m_wndLayerList->RemoveAllRows();
    if (bFromMenu)
        update();
    else
        SendLayerControls();
}

void CSettingLayer::OnColorTable()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    const std::string path = MXAppSettings().ColorTablePath;
    if (path.empty()) {
        MXMessageBox("\"Setting...\"메뉴에서 Color Table Path를 설정하여 주십시요");
        return;
    }
    // A missing data set counts as -1 and ends in the same message as a table that could not be
    // used. A count of 0 is a success that adjusted nothing.
    const int nCount = dataSet ? MXApplyColorTable(*dataSet, path) : -1;
    if (nCount < 0) {
        MXMessageBox("Color Table File을 열 수 없습니다.");
        return;
    }
    MXMessageBox(std::to_string(nCount) + "개의 UserLayer Color를 조정하였습니다!", "Color Setting",
                 MXPromptIcon::Information);
    Repaint();
}

// ---------------------------------------------------------------- layers

void CSettingLayer::OnAddLayer()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    if (!dataSet)
        return;
    const std::vector<int> groupRows = m_wndGroupList->SelectedRows();
    // Only a single selected group is offered as the preset; the dialog may still return another
    // one.
    CMXUserLayer* selected = groupRows.size() == 1 ? m_wndGroupList->GroupAt(groupRows.front()) : nullptr;
    CMXSystemLayerDlg dialog(this);
    dialog.m_pVectorEngine = dataSet;
    dialog.m_pPreselectGroup = selected;
    if (dialog.DoModal() != MX_IDOK)
        return;
    // The index counts in the data set's group list, not in the rows here, which are sorted by
    // name.
    CMXUserLayer* group = dataSet->m_mxUserLayerList.GetAt(dialog.m_nGroupIndex);
    if (!group)
        return;
    auto* layer = new CMXSystemLayer;
    MXTakeLayerValues(dialog, *layer);
    // For this flag and the next any value other than 1 means off.
    layer->SetByLayer(dialog.m_nByLayer == 1);
    layer->SetFillPolygon(dialog.m_nFill == 1);
    // Set before AddSystemLayer, which is given the layer alone and no group.
    layer->m_nUserLayerId = group->m_nLayerId;
    // A refused layer still belongs to this method and is freed; an accepted one stays with the
    // data set.
    if (dataSet->AddSystemLayer(layer) != MX_RESULT_SUCCESS) {
        delete layer;
        return;
    }
    // The list shows the layers of the selected group, so a layer that went into another group
    // gets no row now.
    if (selected == group) {
        m_wndLayerList->AddLayer(layer);
        m_wndLayerList->SortByName(true);
    }
}

void CSettingLayer::OnModifyLayer()
{
    std::vector<CMXSystemLayer*> layers;
    for (int row : m_wndLayerList->SelectedRows())
        layers.push_back(m_wndLayerList->LayerAt(row));
    MXModifySystemLayers(this, ChosenDataSet(), layers, {m_pDBEngines, m_pUndoManager});
    Repaint();
}

void CSettingLayer::OnDeleteLayer()
{
    DeleteSelectedLayers(true);
}

// Asks once for the whole selection, then removes layer by layer. bTellFrame is true for the
// button and false for the menu command.
void CSettingLayer::DeleteSelectedLayers(bool bTellFrame)
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    const std::vector<int> rows = m_wndLayerList->SelectedRows();
    if (rows.empty() || !dataSet)
        return;
    if (MXPromptKeeping("정말로 지우시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel) != MXPromptAnswer::Ok)
        return;
    // As in OnDeleteGroup, pointers stay right while the row numbers shift.
    std::vector<CMXSystemLayer*> layers;
    for (int row : rows)
        layers.push_back(m_wndLayerList->LayerAt(row));
    // One step of the edit history for all of them.
    CMXRemovalStep removal(*dataSet, m_pUndoManager);
    for (CMXSystemLayer* layer : layers) {
        const int nRow = m_wndLayerList->RowOf(layer);
        // The active layer is refused by the data set and keeps its entities and row.
        if (removal.RemoveSystemLayer(layer) == MX_RESULT_SUCCESS)
            delete m_wndLayerList->takeTopLevelItem(nRow);
    }
    removal.Commit();
    if (bTellFrame)
        SendLayerControls();
}

// Moves the selected layers into another group in two passes. The first only asks about values
// that would find no field in the new table, and nothing has changed if the operator declines. The
// second moves the layers, and the database rows follow for those that really moved.
void CSettingLayer::OnRelink()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    const std::vector<int> rows = m_wndLayerList->SelectedRows();
    if (rows.empty() || !dataSet) {
        MXMessageBox("relink할 system layer를 선택하여 주십시오.");
        return;
    }
    CMXRelinkDlg dialog(this);
    dialog.m_pVectorEngine = dataSet;
    if (dialog.DoModal() != MX_IDOK || !dialog.m_pUserLayer)
        return;
    const std::vector<int> groupRows = m_wndGroupList->SelectedRows();
    // The layers listed are those of the one selected group, so choosing that group again leaves
    // nothing to do.
    const CMXUserLayer* present = groupRows.size() == 1 ? m_wndGroupList->GroupAt(groupRows.front()) : nullptr;
    if (dialog.m_pUserLayer == present)
        return;
    std::vector<CMXSystemLayer*> layers;
    for (int row : rows)
        layers.push_back(m_wndLayerList->LayerAt(row));
    // The entities' rows go with them into the group's table: the operator hears first
    // of values its table has no field for.
    const auto carrierOf = [&](const std::vector<std::pair<CMXSystemLayer*, CMXUserLayer*>>& moves) {
        // Built twice: for the question with all selected layers, later with just the layers that
        // moved.
        auto carrier = std::make_unique<CMXRowCarrier>(*dataSet, m_pDBEngines);
        for (const auto& [layer, from] : moves)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                carrier->Add(entity->m_nId, from, dialog.m_pUserLayer);
        return carrier;
    };
    std::vector<std::pair<CMXSystemLayer*, CMXUserLayer*>> moves;
    for (CMXSystemLayer* layer : layers)
        moves.emplace_back(layer, layer->m_pUserLayer);
    if (!carrierOf(moves)->ConfirmMissingFields("레이어를 그룹 \"" + dialog.m_pUserLayer->m_pszName +
                                                "\"(으)로 옮깁니다."))
        return;
    // Refilled below with the moved layers only, so the rows of a refused layer stay in its old
    // group's table.
    moves.clear();
    // Pairs of layer id and former group id; ids instead of pointers keep the undo step
    // independent of the objects' lifetime.
    std::vector<std::pair<short, short>> undo;
    for (CMXSystemLayer* layer : layers) {
        // Read before the relink gives the layer its new group; both the undo step and the row
        // transfer need the old one.
        CMXUserLayer* from = layer->m_pUserLayer;
        if (MXRelinkSystemLayer(*dataSet, layer, dialog.m_pUserLayer) != MX_RESULT_SUCCESS)
            continue;
        // The layer has left the group whose layers are listed, so its row goes too.
        delete m_wndLayerList->takeTopLevelItem(m_wndLayerList->RowOf(layer));
        moves.emplace_back(layer, from);
        // A layer that had no group before has none to return to, so the undo step leaves it out.
        if (from)
            undo.emplace_back(layer->m_nLayerId, from->m_nLayerId);
    }
    std::vector<std::unique_ptr<CMXUndoSnapshot>> steps;
    steps.push_back(MXRelinkUndo(std::move(undo)));
    // Runs after the layers have moved and also without an undo manager; only the record below
    // depends on one. Joined with the regrouping, a single undo takes back both.
    steps.push_back(carrierOf(moves)->Carry());
    // When every layer was refused, the edit history gets no empty step.
    if (m_pUndoManager && !moves.empty())
        MXAddSnapshotRecord(*m_pUndoManager, MXJoinSnapshots(std::move(steps)), dataSet->m_nDataSetId, 0,
                            MX_UNDO_STRUCTURE);
    Repaint();
}

// Works on all layers of the chosen data set, whatever is selected, and sets the flag on their
// entities too, so an entity that had it off loses that setting.
void CSettingLayer::OnByLayer()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    if (!dataSet)
        return;
    for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer)
                continue;
            layer->SetByLayer(true);
            for (CMXEntity* entity : layer->m_mxEntityList)
                if (entity)
                    entity->SetByLayer(true);
        }
    dataSet->SetModified();
    Repaint();
}

void CSettingLayer::OnActivate()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    const std::vector<int> rows = m_wndLayerList->SelectedRows();
    // There can be only one active layer, so a selection of several is ignored.
    if (rows.size() != 1 || !dataSet)
        return;
    dataSet->m_nActiveLayerId = m_wndLayerList->LayerAt(rows.front())->m_nLayerId;
    // Looks the id just stored up again, so the field shows the layer that the data set finds
    // under it.
    ShowActiveLayerName(false);
    m_bActiveLayerChanged = 1;
}

void CSettingLayer::OnPriority()
{
    CMXLayerPriorityDlg dialog(this);
    dialog.m_pVectorEngine = ChosenDataSet();
    dialog.DoModal();
}

// Finds a layer by name in the chosen data set and shows it in both lists. The group comes first:
// the layer has no row until the layers of its group are listed.
void CSettingLayer::OnFind()
{
    CMXVectorEngine* dataSet = ChosenDataSet();
    m_strSearch = m_wndSearch->text().toStdString();
    CMXSystemLayer* layer = dataSet ? dataSet->FindSystemLayerByName(m_strSearch.c_str()) : nullptr;
    // Without a hit the text stays in the field for correction and both selections stay as they
    // are.
    if (!layer)
        return;
    // Cleared first so that exactly one group is selected afterwards; with two, OnClickGroupList
    // would empty the layer list.
    m_wndGroupList->clearSelection();
    const int nGroupRow = m_wndGroupList->RowOf(layer->m_pUserLayer);
    m_wndGroupList->SelectRow(nGroupRow, true);
    // topLevelItem gives null for a row number out of range, so then nothing is scrolled.
    if (QTreeWidgetItem* item = m_wndGroupList->topLevelItem(nGroupRow))
        m_wndGroupList->scrollToItem(item);
    OnClickGroupList();
    m_wndLayerList->clearSelection();
    const int nLayerRow = m_wndLayerList->RowOf(layer);
    m_wndLayerList->SelectRow(nLayerRow, true);
    if (QTreeWidgetItem* item = m_wndLayerList->topLevelItem(nLayerRow))
        m_wndLayerList->scrollToItem(item);
    m_strSearch.clear();
    m_wndSearch->clear();
}

// ---------------------------------------------------------------- the lists' menus

std::unique_ptr<QMenu> CSettingLayer::GroupContextMenu()
{
    // Brings the layer list in line with the selected groups before the menu opens.
    OnClickGroupList();
    // The menu has a parent as well as this pointer. That is no double delete: a QObject that is
    // destroyed takes itself off its parent's list.
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("303");
    const bool bSelection = !m_wndGroupList->SelectedRows().empty();
    const struct
    {
        int id;
        const char* text;
    } entries[] = {{33094, "On"}, {33095, "Off"}, {0, nullptr}, {33092, "Delete"}, {33093, "Modify..."}};
    for (const auto& entry : entries) {
        // An id of 0 marks a separator.
        if (!entry.id) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::number(entry.id));
        action->setEnabled(bSelection);
        // Copied because entry refers to a local array that is gone by the time the menu is shown.
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnListCommand(id); });
    }
    return menu;
}

std::unique_ptr<QMenu> CSettingLayer::LayerContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("305");
    const std::size_t nSelected = m_wndLayerList->SelectedRows().size();
    const struct
    {
        int id;
        const char* text;
    } entries[] = {{33096, "On"}, {33097, "Off"}, {33098, "Set Active"}, {0, nullptr}, {33099, "Delete"}};
    for (const auto& entry : entries) {
        if (!entry.id) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::number(entry.id));
        // Set Active (33098) needs exactly one layer: with two selected it is greyed while the
        // others stay enabled, and with none all are greyed.
        action->setEnabled(nSelected > 0 && (entry.id != 33098 || nSelected == 1));
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnListCommand(id); });
    }
    return menu;
}

// A group is switched through its layers: each of them gets the new state, and nothing is set on
// the group itself.
void CSettingLayer::SwitchSelected(bool bGroups, int bOn)
{
    if (bGroups) {
        for (int row : m_wndGroupList->SelectedRows())
            for (CMXSystemLayer* layer : m_wndGroupList->GroupAt(row)->m_mxSystemLayerList)
                if (layer)
                    layer->m_bOn = bOn;
    } else {
        for (int row : m_wndLayerList->SelectedRows())
            m_wndLayerList->LayerAt(row)->m_bOn = bOn;
    }
    Repaint();
}

// Takes the commands of both menus. No id occurs in both, so the id alone tells which list is
// meant.
void CSettingLayer::OnListCommand(int id)
{
    switch (id) {
    case 33094:
    case 33095:
        // The two ids share a branch: 33094 passes 1 for on, 33095 passes 0 for off.
        SwitchSelected(true, id == 33094 ? 1 : 0);
        break;
    case 33092:
        OnDeleteGroup(true);
        break;
    case 33093:
        OnModifyGroup();
        break;
    case 33096:
    case 33097:
        SwitchSelected(false, id == 33096 ? 1 : 0);
        break;
    case 33098:
        OnActivate();
        break;
    case 33099:
        DeleteSelectedLayers(false);
        break;
    default:
        break;
    }
}
