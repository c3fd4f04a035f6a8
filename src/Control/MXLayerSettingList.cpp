/*
 * Shows either layer groups or layers as rows, and sorts them by name or description. AddRow
 * stores the object's untyped address in the name column and ShowRow copies the object's values
 * into the cells, so a changed object shows up only after RefreshRows. The mode alone decides to
 * which class an address is cast, so SetMode has to come before the rows are added. Sorting moves
 * whole items: each row keeps its object, but row numbers taken earlier no longer fit. The objects
 * are borrowed and must live as long as ShowRow may read them.
 */
#include "Control/MXLayerSettingList.h"

#include "Control/MXDialogUtil.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

constexpr int kRoleObject = Qt::UserRole;

QColor FromColorRef(std::uint32_t color)
{
    // Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

} // namespace

QIcon MXLayerColorBox(std::uint32_t crLine, std::uint32_t crFill)
{
    QPixmap box(28, 12);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    painter.setPen(QPen(FromColorRef(crLine), 2));
    painter.setBrush(FromColorRef(crFill));
    // The two-pixel pen is centred on the edge of the rectangle, so one pixel of it falls outside.
    // Insetting by 1 (a 26 by 10 rectangle in the 28 by 12 box) keeps the whole outline visible.
    painter.drawRect(QRectF(1, 1, box.width() - 2, box.height() - 2));
    return QIcon(box);
}

const char* MXLineTypeName(int nLineType)
{
    static const char* const names[] = {"SOLID", "DASH", "DOT", "DASH_DOT", "DASH_DOT_DOT"};
    return nLineType >= 0 && nLineType < 5 ? names[nLineType] : "";
}

CMXLayerSettingList::CMXLayerSettingList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    // Matches the pixmap of MXLayerColorBox; a smaller icon size would shrink the box.
    setIconSize(QSize(28, 12));
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &CMXLayerSettingList::OnColumnClick);
}

void CMXLayerSettingList::SetMode(int nMode)
{
    // Only the mode and the headers change. Rows already listed stay and would then be read as the
    // other class, so the list has to be emptied when the mode changes.
    m_nMode = nMode;
    if (nMode == 1)
        setHeaderLabels({"Name", "Description", "Color", "Linetype", "LineWidth"});
    else
        setHeaderLabels({"Name", "Description", "Color", "Linetype", "LineWidth", "ByLayer", "Fill"});
}

// pObject must have been converted from exactly the class that the mode stands for, since the cast
// back from void* can neither check the type nor adjust the address.
void CMXLayerSettingList::AddRow(void* pObject)
{
    auto* item = new QTreeWidgetItem(this);
    item->setData(COLUMN_NAME, kRoleObject, QVariant::fromValue(reinterpret_cast<quintptr>(pObject)));
    ShowRow(item);
}

void CMXLayerSettingList::AddGroup(CMXUserLayer* pGroup)
{
    AddRow(pGroup);
}

void CMXLayerSettingList::AddLayer(CMXSystemLayer* pLayer)
{
    AddRow(pLayer);
}

void CMXLayerSettingList::FillGroups()
{
    // Emptied before the data set is tested, so without a data set no old rows remain.
    RemoveAllRows();
    if (!m_pVectorEngine)
        return;
    for (CMXUserLayer* group : m_pVectorEngine->m_mxUserLayerList)
        if (group)
            AddGroup(group);
}

void CMXLayerSettingList::FillLayers(CMXUserLayer* pGroup)
{
    RemoveAllRows();
    // Must follow RemoveAllRows, which sets the group to null.
    m_pGroup = pGroup;
    if (!pGroup)
        return;
    for (CMXSystemLayer* layer : pGroup->m_mxSystemLayerList)
        if (layer)
            AddLayer(layer);
}

void CMXLayerSettingList::RemoveAllRows()
{
    clear();
    m_pGroup = nullptr;
}

void* CMXLayerSettingList::ObjectAt(int nRow) const
{
    const QTreeWidgetItem* item = topLevelItem(nRow);
    return item ? reinterpret_cast<void*>(item->data(COLUMN_NAME, kRoleObject).value<quintptr>()) : nullptr;
}

CMXUserLayer* CMXLayerSettingList::GroupAt(int nRow) const
{
    // Asking for a group in layer mode gives null, so an address is not cast to the wrong class;
    // LayerAt does the same the other way round.
    return m_nMode == 1 ? static_cast<CMXUserLayer*>(ObjectAt(nRow)) : nullptr;
}

CMXSystemLayer* CMXLayerSettingList::LayerAt(int nRow) const
{
    return m_nMode == 0 ? static_cast<CMXSystemLayer*>(ObjectAt(nRow)) : nullptr;
}

std::vector<int> CMXLayerSettingList::SelectedRows() const
{
    return MXSelectedRows(this);
}

void CMXLayerSettingList::SelectRow(int nRow, bool bSelect)
{
    if (QTreeWidgetItem* item = topLevelItem(nRow))
        item->setSelected(bSelect);
}

int CMXLayerSettingList::RowOf(const void* pObject) const
{
    // Compares addresses without reading the object, so the row of an object that has just been
    // deleted can still be found.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (ObjectAt(i) == pObject)
            return i;
    return -1;
}

void CMXLayerSettingList::RefreshRows()
{
    // The rows keep their places even when a changed name or description no longer fits the sort
    // order.
    for (int i = 0; i < topLevelItemCount(); ++i)
        ShowRow(topLevelItem(i));
    viewport()->update();
}

void CMXLayerSettingList::ShowRow(QTreeWidgetItem* item)
{
    void* object = reinterpret_cast<void*>(item->data(COLUMN_NAME, kRoleObject).value<quintptr>());
    if (!object)
        return;
    if (m_nMode == 1) {
        const auto* group = static_cast<const CMXUserLayer*>(object);
        item->setText(0, QString::fromStdString(group->m_pszName));
        item->setText(1, QString::fromStdString(group->m_pszDescription));
        item->setIcon(2, MXLayerColorBox(group->m_crLineColor, group->m_crFillColor));
        item->setText(3, MXLineTypeName(group->m_nLineType));
        item->setText(4, QString::number(group->m_nLineWidth));
        return;
    }
    const auto* layer = static_cast<const CMXSystemLayer*>(object);
    item->setText(0, QString::fromStdString(layer->m_pszName));
    item->setText(1, QString::fromStdString(layer->m_pszDescription));
    item->setIcon(2, MXLayerColorBox(layer->m_crLineColor, layer->m_crFillColor));
    item->setText(3, MXLineTypeName(layer->m_nLineType));
    item->setText(4, QString::number(layer->m_nLineWidth));
    item->setText(5, layer->IsByLayer() ? "TRUE" : "FALSE");
    item->setText(6, layer->IsFillPolygon() ? "TRUE" : "FALSE");
}

void CMXLayerSettingList::Sort(bool bByDescription, bool bAscending)
{
    // The items belong to this function until they are added again at the end.
    std::vector<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0)
        items.push_back(takeTopLevelItem(0));
    const auto less = [bByDescription](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        if (bByDescription) {
            // Descriptions that differ only in case are equal, and then the name decides: "Road"
            // with name A and "road" with name b give A, b ascending and b, A descending.
            const int byDescription = a->text(1).compare(b->text(1), Qt::CaseInsensitive);
            if (byDescription != 0)
                return byDescription < 0;
        }
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return bAscending ? less(a, b) : less(b, a); });
    for (QTreeWidgetItem* item : items)
        addTopLevelItem(item);
}

void CMXLayerSettingList::SortByName(bool bAscending)
{
    // The click flags are not touched here, so after a direct call the next header click still
    // goes by the earlier flags.
    Sort(false, bAscending);
}

void CMXLayerSettingList::SortByDescription(bool bAscending)
{
    Sort(true, bAscending);
}

void CMXLayerSettingList::OnColumnClick(int nColumn)
{
    if (nColumn == COLUMN_NAME) {
        // The flag holds the present direction, 1 for ascending, and is read before it is flipped.
        // It starts at 1 for names, so a first click on that column sorts descending. After a
        // click on the description it is 0, and the next click on the name sorts ascending.
        SortByName(m_bNameSort != 1);
        m_bNameSort = m_bNameSort == 1 ? 0 : 1;
        m_bDescriptionSort = 0;
    } else if (nColumn == COLUMN_DESCRIPTION) {
        SortByDescription(m_bDescriptionSort != 1);
        m_bDescriptionSort = m_bDescriptionSort == 1 ? 0 : 1;
        m_bNameSort = 0;
    }
}
