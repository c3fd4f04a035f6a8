/*
 * Shows system layers as list rows and lets rows be copied from one list into a second, chosen
 * list. A row holds the layer's name and description as they were when the row was made, plus the
 * layer's address; sorting and name checks use those texts, while LayerAt uses the address. In the
 * chooser box, buttons and double clicks both pass through OnAdd and OnRemove to the two free
 * functions, which work on the selected rows and change only the chosen list. Rows do not own
 * their layers, so after layers may have been deleted the chosen ones have to be read through
 * LayersStillIn.
 */
#include "Control/MXLayerChoiceList.h"

#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

constexpr const char* kNothingToAdd = "삽입할 Layer를 선택하여 주십시오.";
constexpr const char* kAlreadyChosen = "선택하신 Layer가 이미 삽입되어 있습니다.";
constexpr const char* kNothingToRemove = "제거할 Layer를 선택하여 주십시오.";

} // namespace

CMXLayerChoiceList::CMXLayerChoiceList(QWidget* pParent, int nId, int nNameWidth, int nDescriptionWidth)
    : QTreeWidget(pParent)
{
    MXSetControlId(this, nId);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
    setColumnWidth(0, nNameWidth);
    setColumnWidth(1, nDescriptionWidth);
    // The header reports sectionClicked only when its sections are clickable; without this
    // OnColumnClick would not run.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int nColumn) { OnColumnClick(nColumn); });
}

void CMXLayerChoiceList::Fill(const CMXUserLayerList* pUserLayers)
{
    clear();
    if (!pUserLayers)
        return;
    // A layer that stands in two groups gets two rows, as nothing is checked for duplicates here.
    for (CMXUserLayer* group : *pUserLayers)
        if (group)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    AddLayer(layer);
}

void CMXLayerChoiceList::AddLayer(CMXSystemLayer* pLayer)
{
    auto* item = new QTreeWidgetItem(
        this, {QString::fromStdString(pLayer->m_pszName), QString::fromStdString(pLayer->m_pszDescription)});
    // The address is stored as a plain integer and LayerAt casts it back to the same type. The row
    // borrows the layer: deleting the row leaves the layer alone.
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(pLayer)));
}

CMXSystemLayer* CMXLayerChoiceList::LayerAt(int nRow) const
{
    const QTreeWidgetItem* item = topLevelItem(nRow);
    // topLevelItem gives null for a row number outside the list, so such a row yields null here
    // and an empty string in NameAt.
    return item ? reinterpret_cast<CMXSystemLayer*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

std::string CMXLayerChoiceList::NameAt(int nRow) const
{
    const QTreeWidgetItem* item = topLevelItem(nRow);
    return item ? item->text(0).toStdString() : std::string();
}

bool CMXLayerChoiceList::HasName(const std::string& name) const
{
    // Names are compared exactly, upper and lower case apart. Two different layers with the same
    // name therefore count as one.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (NameAt(i) == name)
            return true;
    return false;
}

std::vector<CMXSystemLayer*> CMXLayerChoiceList::SelectedLayers() const
{
    std::vector<CMXSystemLayer*> layers;
    for (int nRow : MXSelectedRows(this))
        layers.push_back(LayerAt(nRow));
    return layers;
}

std::vector<CMXSystemLayer*> CMXLayerChoiceList::LayersStillIn(const CMXUserLayerList* pUserLayers) const
{
    // Only addresses are compared and no layer of a row is dereferenced, which is why rows of
    // deleted layers can be passed over. With a null list the set stays empty and so does the
    // result.
    std::unordered_set<const CMXSystemLayer*> present;
    if (pUserLayers)
        for (CMXUserLayer* group : *pUserLayers)
            if (group)
                for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    present.insert(layer);
    std::vector<CMXSystemLayer*> layers;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CMXSystemLayer* layer = LayerAt(i); layer && present.count(layer))
            layers.push_back(layer);
    return layers;
}

void CMXLayerChoiceList::RemoveSelected()
{
    const std::vector<int> rows = MXSelectedRows(this);
    // The row numbers are collected beforehand and used from the last to the first, because each
    // removal moves the rows below it up: with rows 1 and 3 selected, taking 1 first would turn
    // row 3 into row 2. takeTopLevelItem hands over the item, so it has to be deleted here.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete takeTopLevelItem(*it);
}

void CMXLayerChoiceList::OnColumnClick(int nColumn)
{
    // Keeps the column within the two direction flags. A list of at most one row returns before
    // the flip, so such a click does not change the direction.
    if (nColumn < 0 || nColumn > 1 || topLevelItemCount() <= 1)
        return;
    // The flag is flipped before it is used and starts at 1, so the first click on a column sorts
    // descending and the second ascending. The other column keeps its own direction.
    m_bAscending[nColumn] = !m_bAscending[nColumn];
    const bool bAscending = m_bAscending[nColumn] != 0;
    std::vector<std::pair<std::string, QTreeWidgetItem*>> rows;
    // Taken items belong to this function until they are added again below, so nothing may leave
    // it in between.
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem* item = takeTopLevelItem(0);
        rows.emplace_back(item->text(nColumn).toStdString(), item);
    }
    // The bytes of the stored texts decide, as the layer names are compared elsewhere.
    std::stable_sort(rows.begin(), rows.end(), [bAscending](const auto& a, const auto& b) {
        const int n = std::strcmp(a.first.c_str(), b.first.c_str());
        // Both directions are strict comparisons, so rows with equal text keep their previous
        // order. Negating the ascending result instead would put equal texts before each other
        // both ways, which stable_sort does not allow.
        return bAscending ? n < 0 : n > 0;
    });
    for (auto& row : rows)
        addTopLevelItem(row.second);
}

void MXAddChosenLayers(const CMXLayerChoiceList& layers, CMXLayerChoiceList& chosen, bool bTellOnce)
{
    const std::vector<int> rows = MXSelectedRows(&layers);
    if (rows.empty()) {
        MXMessageBox(kNothingToAdd);
        return;
    }
    bool bTold = false;
    for (int nRow : rows) {
        // The chosen list is asked again for each row while it grows. If two selected rows share a
        // name, the first is added and the second is reported as already chosen.
        if (chosen.HasName(layers.NameAt(nRow))) {
            // With three rows already chosen this gives three messages, or just the first when
            // bTellOnce is set; the remaining rows are still handled either way.
            if (!bTellOnce || !bTold)
                MXMessageBox(kAlreadyChosen);
            bTold = true;
            continue;
        }
        if (CMXSystemLayer* layer = layers.LayerAt(nRow))
            chosen.AddLayer(layer);
    }
}

void MXRemoveChosenLayers(CMXLayerChoiceList& chosen)
{
    // Asked here only for the message, since RemoveSelected does nothing on an empty selection.
    if (MXSelectedRows(&chosen).empty()) {
        MXMessageBox(kNothingToRemove);
        return;
    }
    chosen.RemoveSelected();
}

CMXLayerChooserBox::CMXLayerChooserBox(QWidget* pParent, const QString& title, const Ids& ids, bool bTellOnce)
    : QGroupBox(title, pParent), m_bTellOnce(bTellOnce)
{
    m_wndLayers = new CMXLayerChoiceList(this, ids.nLayers, 60, 80);
    m_wndChosen = new CMXLayerChoiceList(this, ids.nChosen, 60, 80);
    m_wndAdd = MXSetControlId(new QPushButton(QStringLiteral(">>"), this), ids.nAdd);
    m_wndRemove = MXSetControlId(new QPushButton(QStringLiteral("<<"), this), ids.nRemove);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_wndAdd, m_wndRemove}) {
        // A push button in a dialog is an auto-default button unless told otherwise, and Enter
        // could then move layers instead of confirming the dialog.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* lists = new QHBoxLayout(this);
    lists->addWidget(m_wndLayers);
    lists->addLayout(buttons);
    lists->addWidget(m_wndChosen);
    connect(m_wndAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_wndRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    // The clicked item is not passed on: the press has already selected its row, and OnAdd works
    // on the selection.
    connect(m_wndLayers, &QTreeWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(m_wndChosen, &QTreeWidget::itemDoubleClicked, this, [this] { OnRemove(); });
}

void CMXLayerChooserBox::SetChoosing(bool bChoosing)
{
    // Disabling leaves the rows in place, so the choice is still there when choosing is switched
    // on again.
    for (QWidget* control : std::initializer_list<QWidget*>{m_wndAdd, m_wndRemove, m_wndLayers, m_wndChosen})
        control->setEnabled(bChoosing);
}

void CMXLayerChooserBox::OnAdd()
{
    MXAddChosenLayers(*m_wndLayers, *m_wndChosen, m_bTellOnce);
}

void CMXLayerChooserBox::OnRemove()
{
    MXRemoveChosenLayers(*m_wndChosen);
}
