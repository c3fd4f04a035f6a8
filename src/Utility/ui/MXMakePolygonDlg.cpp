/*
 * Gathers what a polygon-making run needs (source layers or the selection, target, error and
 * symbol layers, deletion of the source) and has the map view do the work through a message. The
 * list rows and target entries hold bare layer addresses, so SetUserLayerList must run after each
 * change of the layers to drop the rows that are gone. OnMake checks the target, resolves the
 * chosen rows and keeps a progress window alive while the message is handled; the run reads the
 * options back through the getters. When the data set leaves the map, its pointers are cleared and
 * OnMake refuses until a new list arrives.
 */
#include "Utility/ui/MXMakePolygonDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXMainWindowMessage.h"
#include "Control/MXModelessDialogs.h"
#include "Control/MXOperationProgressDlg.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerTableDialogs.h"
#include "general/MXLayerRuleTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {

constexpr const char* kAlreadyChosen = "선택하신 Layer가 이미 삽입되어 있습니다.";
constexpr const char* kChooseLayer = "삽입할 Layer를 선택하여 주십시오.";
constexpr const char* kNoLayers = "선택하신 Layer에 개체가 없거나 Layer를 선택하지 않았습니다.!";
constexpr const char* kWrongTarget = "올바른 Target Layer를 지정하여 주십시요.";
constexpr const char* kMapClosed =
    "Polygon을 제작하던 지도 파일이 닫혔습니다. Polygon 제작 명령을 다시 실행하여 주십시요.";
constexpr const char* kDeleteWarning = "삭제된 선형개체는 복구하실수 없습니다..\n\n 확인을 하시면 계속 진행됩니다.";
constexpr const char* kFreeEnds =
    "폐합되지 않은 %d개의 오류가 발생하였습니다. \n계속 진행시 오류들로 인해 올바른 결과가 "
    "나타나지 않을 수 있습니다.";
// In column 0 this role holds the layer's address; in column 1 of a chosen row it holds whether
// that address is a user layer.
constexpr int kLayerRole = Qt::UserRole;

QTreeWidget* MakeLayerList(QWidget* parent, int id)
{
    auto* list = MXSetControlId(new QTreeWidget(parent), id);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
    list->setColumnWidth(0, 60);
    list->setColumnWidth(1, 80);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own sorting stays off because SortLayerList orders the rows; the header only has to
    // report its clicks.
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
    return list;
}

// The result has no type and may be stale: a chosen row needs IsListed to confirm the address, and
// its column 1 flag to pick the cast, before anything is read through it.
void* LayerOf(const QTreeWidgetItem* item)
{
    return item->data(0, kLayerRole).value<void*>();
}

} // namespace

// True means go on despite the free ends. Esc and the close box count as the reject button, so
// they give false, the same as asking to see the errors.
bool MXAskMakePolygonFreeEnds(QWidget* parent, const std::string& text)
{
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Make Polygon Error"));
    box.setText(QString::fromStdString(text));
    QPushButton* go = box.addButton(QStringLiteral("계속 진행"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("오류 표시"), QMessageBox::RejectRole);
    box.setDefaultButton(go);
    box.exec();
    return box.clickedButton() == go;
}

CMXMakePolygonDlg::CMXMakePolygonDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Polygon 제작"));
    setModal(false);
    // The question is held as a function, so ContinueWithFreeEnds can be given another way of
    // answering without opening a box.
    m_fnAskFreeEnds = [this](const std::string& text) { return MXAskMakePolygonFreeEnds(this, text); };

    auto* layers = new QGroupBox(QStringLiteral("레이어 선택"), this);
    m_wndUserLayers = MXSetControlId(new QRadioButton(QStringLiteral("유저레이어"), layers), IDC_USER_LAYERS);
    m_wndSystemLayers = MXSetControlId(new QRadioButton(QStringLiteral("레이어"), layers), IDC_SYSTEM_LAYERS);
    // Checked before the toggled signal is connected further down; otherwise FillLayerLists would
    // run while m_wndAvailable does not exist yet.
    m_wndUserLayers->setChecked(true);
    m_wndAvailable = MakeLayerList(layers, IDC_AVAILABLE);
    m_wndChosen = MakeLayerList(layers, IDC_CHOSEN);
    auto* add = MXSetControlId(new QPushButton(QStringLiteral(">>"), layers), IDC_ADD);
    auto* remove = MXSetControlId(new QPushButton(QStringLiteral("<<"), layers), IDC_REMOVE);
    m_wndAdd = add;
    m_wndRemove = remove;
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_wndUserLayers);
    kinds->addWidget(m_wndSystemLayers);
    auto* layerGrid = new QGridLayout(layers);
    layerGrid->addLayout(kinds, 0, 0, 1, 3);
    layerGrid->addWidget(m_wndAvailable, 1, 0);
    layerGrid->addLayout(buttons, 1, 1);
    layerGrid->addWidget(m_wndChosen, 1, 2);

    m_wndTarget = MXSetControlId(new QComboBox(this), IDC_TARGET);
    m_wndTarget->setEditable(true);
    // Enter in the edit field must not add an entry, since each entry has to carry a layer address
    // as its data.
    m_wndTarget->setInsertPolicy(QComboBox::NoInsert);
    m_wndErrorLayer = MXSetControlId(new QLineEdit(QStringLiteral("MakePolygonErr"), this), IDC_ERROR_LAYER);
    m_wndFromSelection = MXSetControlId(new QCheckBox(QStringLiteral("선택 객체 제작"), this), IDC_FROM_SELECTION);
    m_wndInSymbol = MXSetControlId(new QCheckBox(QStringLiteral("In Symbol :"), this), IDC_IN_SYMBOL);
    m_wndSymbolLayer = MXSetControlId(new QLineEdit(this), IDC_SYMBOL_LAYER);
    m_wndDeleteSource = MXSetControlId(new QCheckBox(QStringLiteral("원본 객체 삭제"), this), IDC_DELETE_SOURCE);
    auto* make = MXSetControlId(new QPushButton(QStringLiteral("제작"), this), IDC_MAKE);
    make->setAutoDefault(false);
    auto* deleteGroup = new QGroupBox(QStringLiteral("선형 객체 삭제"), this);
    auto* deleteLines = MXSetControlId(new QPushButton(QStringLiteral("선 삭제"), deleteGroup), IDC_DELETE_LINES);
    deleteLines->setAutoDefault(false);
    (new QVBoxLayout(deleteGroup))->addWidget(deleteLines);

    auto* layout = new QGridLayout(this);
    layout->addWidget(layers, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("대상 레이어 :"), this), 1, 0);
    layout->addWidget(m_wndTarget, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("오류 레이어 :"), this), 2, 0);
    layout->addWidget(m_wndErrorLayer, 2, 1);
    layout->addWidget(m_wndFromSelection, 3, 0);
    layout->addWidget(m_wndDeleteSource, 3, 1);
    layout->addWidget(m_wndInSymbol, 4, 0);
    layout->addWidget(m_wndSymbolLayer, 4, 1);
    layout->addWidget(make, 5, 0, 1, 2);
    layout->addWidget(deleteGroup, 6, 0, 1, 2);

    connect(add, &QPushButton::clicked, this, &CMXMakePolygonDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CMXMakePolygonDlg::OnRemove);
    connect(m_wndAvailable, &QTreeWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(m_wndChosen, &QTreeWidget::itemDoubleClicked, this, [this] { OnRemove(); });
    // Clicking a chosen layer also makes it the target. A user layer's row changes nothing: the
    // target box lists system layers only, so findData gives -1 for a group's address.
    connect(m_wndChosen, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int at = m_wndTarget->findData(QVariant::fromValue(LayerOf(item)));
        if (at >= 0)
            m_wndTarget->setCurrentIndex(at);
    });
    for (QTreeWidget* list : {m_wndAvailable, m_wndChosen})
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, list](int nColumn) { SortLayerList(list, nColumn); });
    // One button's signal is enough: the two radio buttons share a parent and exclude each other,
    // so each switch toggles this one exactly once.
    connect(m_wndUserLayers, &QRadioButton::toggled, this, [this] { FillLayerLists(); });
    connect(m_wndFromSelection, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(m_wndInSymbol, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(make, &QPushButton::clicked, this, &CMXMakePolygonDlg::OnMake);
    connect(deleteLines, &QPushButton::clicked, this, &CMXMakePolygonDlg::OnDeleteLines);
    UpdateControls();
    MXKeepDialogPlace(this);
}

CMXMakePolygonDlg::~CMXMakePolygonDlg() {}

void CMXMakePolygonDlg::UpdateControls()
{
    const bool bLayers = !m_wndFromSelection->isChecked();
    for (QWidget* control :
         {m_wndAdd, m_wndRemove, static_cast<QWidget*>(m_wndTarget), static_cast<QWidget*>(m_wndChosen)})
        control->setEnabled(bLayers);
    // Deleting the source is offered only for a run on layers without the symbol option.
    // IsDeleteSource applies the same rule to the options themselves, so change both together.
    m_wndDeleteSource->setEnabled(bLayers && !m_wndInSymbol->isChecked());
    m_wndSymbolLayer->setEnabled(m_wndInSymbol->isChecked());
}

void CMXMakePolygonDlg::SetUserLayerList(const CMXUserLayerList* pList)
{
    // Only a real list lifts the closed state; the null list passed by OnDocumentCleared leaves it
    // set, so OnMake goes on refusing.
    if (pList)
        m_bMapClosed = false;
    // Set before the chosen rows are examined, because IsListed searches this list.
    m_pUserLayers = pList;
    // These pointers came from the previous list; OnMake collects them anew from the rows.
    m_arrChosen.clear();
    // Only addresses are compared here: a layer that went may already be freed.
    const int nOldTarget = m_wndTarget->currentIndex();
    void* oldTarget = nOldTarget >= 0 ? m_wndTarget->itemData(nOldTarget).value<void*>() : nullptr;
    m_wndTarget->clear();
    // Walked from the end, since taking a row out shifts the ones after it.
    for (int i = m_wndChosen->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = m_wndChosen->topLevelItem(i);
        const bool bGroup = item->data(1, kLayerRole).toBool();
        // From here on the row's address is known to be in the new list, so its name may be read.
        // Dropping this test would dereference layers that may be freed.
        if (!IsListed(LayerOf(item), bGroup)) {
            delete m_wndChosen->takeTopLevelItem(i);
            continue;
        }
        // A kept layer may have been renamed.
        if (bGroup)
            item->setText(0, QString::fromStdString(static_cast<CMXUserLayer*>(LayerOf(item))->m_pszName));
        else
            item->setText(0, QString::fromStdString(static_cast<CMXSystemLayer*>(LayerOf(item))->m_pszName));
    }
    if (pList) {
        std::vector<std::pair<QString, CMXSystemLayer*>> names;
        for (CMXUserLayer* group : *pList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                names.emplace_back(QString::fromStdString(layer->m_pszName), layer);
        // Ordered by UTF-8 bytes, so case counts. This order also decides which entry a typed
        // beginning picks, as both searches take the first match.
        std::stable_sort(names.begin(), names.end(),
                         [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
        for (const auto& [name, layer] : names)
            m_wndTarget->addItem(name, QVariant::fromValue(static_cast<void*>(layer)));
        // The target stays while its layer is listed: a refill after an unrelated change
        // must not send the polygons elsewhere.
        const int nKept = oldTarget ? m_wndTarget->findData(QVariant::fromValue(oldTarget)) : -1;
        // The old target's new position wins, then the first entry, and -1 for an empty box. With
        // entries A, B, C and old target B the index is 1; if B is gone it is 0.
        m_wndTarget->setCurrentIndex(nKept >= 0 ? nKept : (m_wndTarget->count() > 0 ? 0 : -1));
    }
    FillLayerLists();
}

// Looks for the address without ever reading through pLayer, so a pointer to a freed layer may be
// passed. bGroup chooses the level compared: the user layers themselves or the system layers
// inside them. Without a list nothing counts as listed.
bool CMXMakePolygonDlg::IsListed(const void* pLayer, bool bGroup) const
{
    if (!m_pUserLayers || !pLayer)
        return false;
    for (const CMXUserLayer* group : *m_pUserLayers) {
        if (bGroup && group == pLayer)
            return true;
        if (!bGroup && group)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer == pLayer)
                    return true;
    }
    return false;
}

void CMXMakePolygonDlg::RefillLayerLists(const CMXUserLayerList* pList)
{
    // The dialog serves the data set its tool was started on; another data set's change
    // leaves it as it is.
    if (m_pDataSet && pList != &m_pDataSet->m_mxUserLayerList)
        return;
    // Reached when the list belongs to the bound data set, or when none is bound. A null list is
    // ignored while a data set is bound; clearing goes through OnDocumentCleared instead.
    SetUserLayerList(pList);
}

void CMXMakePolygonDlg::OnDocumentCleared()
{
    // The old value is kept because clearing can happen twice: the first call sets the flag and
    // forgets the data set, and a second one, finding m_pDataSet null, would otherwise reset it to
    // false.
    m_bMapClosed = m_bMapClosed || m_pDataSet != nullptr;
    m_pDataSet = nullptr;
    m_pUndoManager = nullptr;
    SetUserLayerList(nullptr);
}

void CMXMakePolygonDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    // The null test matters: with no data set bound, a null argument would equal m_pDataSet and
    // clear a dialog that lost nothing.
    if (pDataSet && pDataSet == m_pDataSet)
        OnDocumentCleared();
}

void CMXMakePolygonDlg::OnMapFileSetChanged(CMXMapFileSet* pMapFileSet)
{
    // Closing the map window or opening another map frees the data set the lists point into.
    if (!m_pDataSet)
        return;
    // The dialog stays as it is only if the new file set still contains its data set; a null file
    // set counts as the map being closed.
    if (pMapFileSet && std::find(pMapFileSet->m_dataSets.begin(), pMapFileSet->m_dataSets.end(), m_pDataSet) !=
                           pMapFileSet->m_dataSets.end())
        return;
    OnDocumentCleared();
}

// Rebuilds only the left list, as user layers or as system layers according to the radio buttons.
// The chosen list keeps its rows when the kind is switched, so it can hold both kinds at once.
void CMXMakePolygonDlg::FillLayerLists()
{
    m_wndAvailable->clear();
    if (!m_pUserLayers)
        return;
    auto add = [this](const std::string& name, const std::string& description, void* layer) {
        auto* item = new QTreeWidgetItem(m_wndAvailable);
        item->setText(0, QString::fromStdString(name));
        item->setText(1, QString::fromStdString(description));
        item->setData(0, kLayerRole, QVariant::fromValue(layer));
    };
    for (CMXUserLayer* group : *m_pUserLayers) {
        if (m_wndUserLayers->isChecked()) {
            add(group->m_pszName, group->m_pszDescription, group);
            continue;
        }
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            add(layer->m_pszName, layer->m_pszDescription, layer);
    }
}

void CMXMakePolygonDlg::SortLayerList(QTreeWidget* list, int nColumn)
{
    if (list->topLevelItemCount() <= 1)
        return;
    // Each list and column alternates, the first click sorting descending.
    bool& bDescending = m_sortDescending[{list, nColumn}];
    bDescending = !bDescending;
    std::vector<QTreeWidgetItem*> rows;
    // The rows are taken out, not deleted, so their texts, addresses and kind flags survive. Until
    // they are added back, the list does not own them.
    while (list->topLevelItemCount() > 0)
        rows.push_back(list->takeTopLevelItem(0));
    const bool bDown = bDescending;
    // Being stable, the sort keeps rows that are equal in this column in their former order:
    // sorting by name and then by description leaves equal descriptions ordered by name. Swapping
    // the operands, rather than negating the result, keeps the comparison strict in both
    // directions.
    std::stable_sort(rows.begin(), rows.end(), [nColumn, bDown](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const QByteArray x = a->text(nColumn).toUtf8(), y = b->text(nColumn).toUtf8();
        return bDown ? y < x : x < y;
    });
    for (QTreeWidgetItem* row : rows)
        list->addTopLevelItem(row);
}

void CMXMakePolygonDlg::OnAdd()
{
    const QList<QTreeWidgetItem*> selected = m_wndAvailable->selectedItems();
    if (selected.isEmpty()) {
        MXMessageBox(kChooseLayer);
        return;
    }
    // Goes through the rows in their displayed order, so the chosen list receives them in that
    // order. A row already present is reported and skipped, and the others are still added.
    for (int i = 0; i < m_wndAvailable->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_wndAvailable->topLevelItem(i);
        if (!item->isSelected())
            continue;
        bool bPresent = false;
        // Compared by address, so layers of the same name in different groups can both be chosen.
        // A group and one of its own layers also count as different here; OnMake removes that
        // overlap.
        for (int k = 0; k < m_wndChosen->topLevelItemCount() && !bPresent; ++k)
            bPresent = LayerOf(m_wndChosen->topLevelItem(k)) == LayerOf(item);
        if (bPresent) {
            MXMessageBox(kAlreadyChosen);
            continue;
        }
        // A clone keeps the address and texts independent of the left list, whose rows are deleted
        // at each refill.
        auto* copy = item->clone();
        // The kind of the entry travels with it: a user layer's entry takes all its layers.
        copy->setData(1, kLayerRole, m_wndUserLayers->isChecked());
        m_wndChosen->addTopLevelItem(copy);
    }
}

void CMXMakePolygonDlg::OnRemove()
{
    const std::vector<int> rows = MXSelectedRows(m_wndChosen);
    if (rows.empty()) {
        MXMessageBox(kChooseLayer);
        return;
    }
    // Removed from the last index back, so the earlier ones stay valid: with rows 1 and 3
    // selected, 3 goes first and 1 still names the same row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete m_wndChosen->takeTopLevelItem(*it);
}

void CMXMakePolygonDlg::OnMake()
{
    // Tested first, because after the map has closed the target box is empty and the user would be
    // told of a wrong target instead of the real reason.
    if (m_bMapClosed) {
        MXMessageBox(kMapClosed);
        return;
    }
    if (!CheckTypedTarget())
        return;
    if (!IsFromSelection()) {
        m_arrChosen.clear();
        // A layer chosen twice (itself and with its group) is taken once.
        std::unordered_set<const CMXSystemLayer*> seen;
        // With layer L1 chosen by itself and then its group of L1 and L2, the second L1 fails the
        // insert, and the result is L1, L2 in the order first met.
        auto choose = [this, &seen](CMXSystemLayer* layer) {
            if (layer && seen.insert(layer).second)
                m_arrChosen.push_back(layer);
        };
        for (int i = 0; i < m_wndChosen->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_wndChosen->topLevelItem(i);
            const bool bGroup = item->data(1, kLayerRole).toBool();
            // The address is confirmed before the casts below, which read through it or pass it on
            // to the run.
            if (!IsListed(LayerOf(item), bGroup))
                continue;
            if (bGroup) {
                for (CMXSystemLayer* layer : static_cast<CMXUserLayer*>(LayerOf(item))->m_mxSystemLayerList)
                    choose(layer);
            } else {
                choose(static_cast<CMXSystemLayer*>(LayerOf(item)));
            }
        }
        // Also reached when each chosen row is a user layer without system layers, so the run
        // never starts with nothing to read.
        if (m_arrChosen.empty()) {
            MXMessageBox(kNoLayers);
            return;
        }
    }
    // The window exists only around the send, during which GetProgress hands it out. The handler
    // must therefore finish its work before m_fnSend returns, and must not keep the pointer.
    m_pProgress = std::make_unique<CMXOperationProgressDlg>(this);
    m_pProgress->SetCaption("Polygon 제작");
    m_fnSend(UWM_MX_MAKE_POLYGON, 0, 0);
    m_pProgress.reset();
}

// Accepts the current entry's exact name, or completes a typed beginning to the first entry that
// has it, without regard to case: with ROAD_A and ROAD_B listed, "road" selects ROAD_A. Empty text
// matches no beginning.
bool CMXMakePolygonDlg::CheckTypedTarget()
{
    const QString typed = m_wndTarget->currentText().trimmed();
    const int nCurrent = m_wndTarget->currentIndex();
    if (nCurrent >= 0 && m_wndTarget->itemText(nCurrent) == typed)
        return true;
    for (int i = 0; i < m_wndTarget->count(); ++i)
        if (!typed.isEmpty() && m_wndTarget->itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
            m_wndTarget->setCurrentIndex(i);
            m_wndTarget->setEditText(m_wndTarget->itemText(i));
            return true;
        }
    // After the message the box goes back to its first entry and takes the focus. The run is still
    // refused, so the user sees the replaced target and has to press the button again.
    MXMessageBox(kWrongTarget);
    if (m_wndTarget->count() > 0) {
        m_wndTarget->setCurrentIndex(0);
        m_wndTarget->setEditText(m_wndTarget->itemText(0));
    }
    m_wndTarget->setFocus();
    return false;
}

void CMXMakePolygonDlg::OnDeleteLines()
{
    // Any answer but Ok leaves the lines alone.
    if (MXPromptKeeping(kDeleteWarning, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, MXPromptAnswer::Cancel,
                        "Line Type Delete", MXPromptIcon::Information) != MXPromptAnswer::Ok)
        return;
    std::vector<std::string> rows;
    // The data set is tested after the table dialog has returned, just before it is dereferenced;
    // without one, the rows are discarded.
    if (!MXGenerTableDialogs().AskRuleTable(MX_RULE_TABLE_DELETE_LINE, rows) || !m_pDataSet)
        return;
    // The view is redrawn only when the call reports a result above zero.
    if (MXDeleteLinesOfLayers(*m_pDataSet, m_pUndoManager, rows) > 0)
        MXSendToMainWindow(UWM_MX_REDRAW_VIEW, 1, 0);
}

// Only hides the dialog, without calling QDialog::reject, so no finished signal is sent. The lists
// and options stay for the next time it is shown.
void CMXMakePolygonDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    hide();
}

bool CMXMakePolygonDlg::IsFromSelection()
{
    return m_wndFromSelection->isChecked();
}

bool CMXMakePolygonDlg::IsInSymbol()
{
    return m_wndInSymbol->isChecked();
}

bool CMXMakePolygonDlg::IsDeleteSource()
{
    // Read from the options, not from the box being enabled: the progress window
    // disables the whole dialog while the run asks.
    return m_wndDeleteSource->isChecked() && !IsFromSelection() && !IsInSymbol();
}

std::string CMXMakePolygonDlg::GetSymbolLayerName()
{
    return m_wndSymbolLayer->text().trimmed().toStdString();
}

std::string CMXMakePolygonDlg::GetErrorLayerName()
{
    return m_wndErrorLayer->text().trimmed().toStdString();
}

// Resolves the text again, because it can have been edited since CheckTypedTarget ran. Unlike that
// check it shows no message: if nothing matches, the current entry stands, and null is returned
// only when no entry is current.
CMXSystemLayer* CMXMakePolygonDlg::GetTargetLayer()
{
    // A typed name picks the first entry it begins (without case).
    const QString typed = m_wndTarget->currentText().trimmed();
    if (m_wndTarget->currentIndex() < 0 || m_wndTarget->itemText(m_wndTarget->currentIndex()) != typed)
        for (int i = 0; i < m_wndTarget->count(); ++i)
            if (!typed.isEmpty() && m_wndTarget->itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
                m_wndTarget->setCurrentIndex(i);
                break;
            }
    const int at = m_wndTarget->currentIndex();
    return at < 0 ? nullptr : static_cast<CMXSystemLayer*>(m_wndTarget->itemData(at).value<void*>());
}

bool CMXMakePolygonDlg::ContinueWithFreeEnds(int nCount)
{
    char text[256];
    // The count replaces %d; snprintf writes at most 255 bytes and the terminating zero, so a
    // longer text would be cut rather than overrun the buffer.
    std::snprintf(text, sizeof text, kFreeEnds, nCount);
    return m_fnAskFreeEnds(text);
}

// Null except while OnMake is sending its message, so callers must allow for having no progress
// window.
IMXOperationProgress* CMXMakePolygonDlg::GetProgress()
{
    return m_pProgress.get();
}

void MXInstallMakePolygonDialog()
{
    // Only the factory is registered here; the dialog is built when it is called, and the parent
    // passed to it then owns the dialog.
    MXRegisterModelessDialog(CMXMakePolygonDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXMakePolygonDlg(pParent);
    });
}
