/*
 * Builds and fills a docked pane that shows one map entity: its graphic properties, position lines
 * and attribute rows. SetAttributeContext supplies the data set and attribute engine that
 * ShowEntity then relies on for line styles, positions and attributes. SetSelection queues the
 * remaining candidates at a picked point, and GetNextPending hands them out one at a time. The
 * pane holds plain pointers to entities, data sets and engines it does not own, so the leaving and
 * map-change notifications must empty it or trim the queue before those pointers go stale.
 */
#include "Xtreme/XTPEntityInfoDlg.h"

#include "Control/MXPropertyGrid.h"
#include "Database/MXDBEngine.h"
#include "Database/MXEntityAttributes.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXEntityPositionText.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr char MSG_COPIED[] = "객체의 위치정보가 클립보드에 저장되었습니다.";
constexpr char MSG_UNSUPPORTED_TYPE[] = "지원하지 않는 타입의 속성이 발견되었습니다.";
const QColor kCaptionBack(255, 235, 90);

// The numeric id becomes the object name as decimal text, so the position title is found under
// "1613".
QLabel* MakeLabel(QWidget* parent, int id, const char* text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    return label;
}

// A layer line type of 0 to 4 wins even for a user-style line; only other numbers lead to the
// style list. If no style is found, the layer's number itself is the text, so type 7 without a
// style shows "7".
std::string LineTypeText(const CMXEntity& entity, const CMXSystemLayer& layer, const CMXVectorEngine* dataSet)
{
    static const char* const kBuiltIn[] = {"Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot"};
    if (layer.m_nLineType >= 0 && layer.m_nLineType < 5)
        return kBuiltIn[layer.m_nLineType];
    // A user line style: the entity's own when it is a user-style line, else the
    // one the layer's line type numbers.
    int nNumber = layer.m_nLineType;
    if (entity.GetType() == MX_ENTITY_USER_STYLE_LINE)
        nNumber = static_cast<const CMXUserStyleLine&>(entity).m_nLineStyleId;
    // Without a data set there is no style list to search, and the numeric text below is used.
    const CMXUserLineStyle* style =
        dataSet ? dataSet->m_mxUserLineStyleList.FindByNumber(static_cast<std::int16_t>(nNumber)) : nullptr;
    return style ? style->m_pszName : std::to_string(layer.m_nLineType);
}

} // namespace

CXTPEntityInfoDlg::CXTPEntityInfoDlg(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("401");
    setWindowTitle("객체정보");
    QFont font("굴림");
    font.setPointSize(9);
    setFont(font);

    m_pPositionTitle = MakeLabel(this, MX_IDC_ENTITYINFO_POSITION_TITLE, "위치정보");
    m_pPositionList = new QListWidget(this);
    m_pPositionList->setObjectName(QString::number(MX_IDC_ENTITYINFO_POSITIONS));
    m_pPositionList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pAttributeTitle = MakeLabel(this, MX_IDC_ENTITYINFO_ATTRIBUTE_TITLE, "속성정보");
    m_pAttributeList = new QTreeWidget(this);
    m_pAttributeList->setObjectName(QString::number(MX_IDC_ENTITYINFO_ATTRIBUTES));
    m_pAttributeList->setColumnCount(3);
    m_pAttributeList->setHeaderLabels({"Name", "Type", "Value"});
    m_pAttributeList->setRootIsDecorated(false);
    m_pAttributeList->setAllColumnsShowFocus(true);
    m_pGraphicTitle = MakeLabel(this, MX_IDC_ENTITYINFO_GRAPHIC_TITLE, "그래픽 정보");
    m_pGrid = new CMXPropertyGrid(this);
    m_pGrid->setObjectName(QString::number(MX_IDC_ENTITYINFO_GRID));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pPositionTitle);
    layout->addWidget(m_pPositionList, 2);
    layout->addWidget(m_pAttributeTitle);
    layout->addWidget(m_pAttributeList, 2);
    layout->addWidget(m_pGraphicTitle);
    layout->addWidget(m_pGrid, 3);

    connect(m_pPositionList, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkPositionList(); });
    // Both calls work on the controls, so they come after the controls are created.
    ResetGrid();
    UpdateEnabled();
    // Registered last, because a notification may call Reset, which uses every list and the grid.
    MXAddDataSetObserver(this);
}

CXTPEntityInfoDlg::~CXTPEntityInfoDlg()
{
    // Ends the registration made in the constructor, so that no notification reaches a destroyed
    // pane.
    MXRemoveDataSetObserver(this);
}

void CXTPEntityInfoDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitAttributeColumns();
}

void CXTPEntityInfoDlg::FitAttributeColumns()
{
    // Integer division drops the remainder: a viewport 504 wide gives a fifth of 100 and columns
    // of 120, 140 and 240.
    const int fifth = m_pAttributeList->viewport()->width() / 5;
    m_pAttributeList->setColumnWidth(0, static_cast<int>(1.2 * fifth));
    m_pAttributeList->setColumnWidth(1, static_cast<int>(1.4 * fifth));
    m_pAttributeList->setColumnWidth(2, static_cast<int>(2.4 * fifth));
}

void CXTPEntityInfoDlg::ResetGrid()
{
    m_pGrid->Clear();
    m_pGrid->AddCategory("Default");
}

// Empties what is shown and what waits, but keeps the data set and attribute engine, so another
// entity of the same data set can be shown without a new SetAttributeContext. The position text
// also stays until FillPositions replaces it; with the list empty there is no row left to
// double-click.
void CXTPEntityInfoDlg::Reset()
{
    ResetGrid();
    m_pPositionList->clear();
    m_pAttributeList->clear();
    m_listPending.RemoveAll();
    m_itPending = 0;
    m_nPending = 0;
    m_pEntity = nullptr;
    m_strLayerName.clear();
    m_strTableName.clear();
    m_strMaxX.clear();
    m_strMaxY.clear();
    m_strMinX.clear();
    m_strMinY.clear();
    m_crLineColor = 0;
    m_crFillColor = 0;
    UpdateEnabled();
}

// Runs while the data set still exists, since its entities are gathered here to tell which
// pointers belong to it.
void CXTPEntityInfoDlg::OnDataSetLeaving(CMXVectorEngine& dataSet)
{
    const CMXLinkedEntities leaving(dataSet);
    // Either link is enough: the attribute context may point to the leaving data set while no
    // entity is shown, and the shown entity may belong to it while the context points elsewhere.
    if (m_pVectorEngine == &dataSet || (m_pEntity && leaving.Has(m_pEntity))) {
        Reset();
        m_pVectorEngine = nullptr;
        m_pDBEngine = nullptr;
        m_pAttributeHistory = nullptr;
        m_bHasAttributes = false;
        return;
    }
    // What the pane shows is of another map, which stays; only the entities found at the
    // same point in the leaving one are no longer offered.
    std::vector<CMXEntity*> kept;
    int nShownGone = 0;
    int nWaitingGone = 0;
    // Entries before m_itPending have already been handed out and the rest still wait, so the two
    // kinds of loss are counted apart. With five entries, m_itPending at 2 and entries 1 and 3
    // leaving, each count becomes 1.
    for (int i = 0; i < m_listPending.GetCount(); ++i) {
        CMXEntity* entity = m_listPending.GetAt(i);
        if (!leaving.Has(entity))
            kept.push_back(entity);
        else
            ++(i < m_itPending ? nShownGone : nWaitingGone);
    }
    if (nShownGone + nWaitingGone == 0)
        return;
    m_listPending.RemoveAll();
    for (CMXEntity* entity : kept)
        m_listPending.AddTail(entity);
    // The cursor moves back by the handed-out entries that vanished, so the next call still
    // returns the same waiting entity. In the example above it goes from 2 to 1.
    m_itPending -= nShownGone;
    // Callers can change this count through PendingCount(), so it need not match the list; the
    // clamp keeps the subtraction from going below zero.
    m_nPending = std::max(0, m_nPending - nWaitingGone);
}

// Queues every candidate but the first: three candidates give a count of 2 and two queued
// entities. The queue is appended to, not emptied, so Reset has to come before a new selection.
void CXTPEntityInfoDlg::SetSelection(const CMXCursorList& candidates)
{
    m_nPending = candidates.GetCount() - 1;
    bool bFirst = true;
    for (CMXEntity* entity : candidates) {
        if (!bFirst)
            m_listPending.AddTail(entity);
        bFirst = false;
    }
    m_itPending = 0;
}

// Moves only the cursor; the entry stays in the list and m_nPending is left to the caller. Returns
// nullptr once the queue is used up.
CMXEntity* CXTPEntityInfoDlg::GetNextPending()
{
    if (m_itPending >= m_listPending.GetCount())
        return nullptr;
    return m_listPending.GetAt(m_itPending++);
}

void CXTPEntityInfoDlg::SetAttributeContext(CMXVectorEngine* pDataSet, CMXDBEngineArray* pEngines)
{
    m_pVectorEngine = pDataSet;
    m_pDBEngineArray = pEngines;
    // If either pointer is null, or no engine matches the data set's id, the pane works without
    // attributes.
    m_pDBEngine = pDataSet && pEngines ? pEngines->FindByDataSetId(pDataSet->m_nDataSetId) : nullptr;
    m_bHasAttributes = m_pDBEngine != nullptr;
    // Points inside the engine, so it is valid only as long as the engine is and must be cleared
    // together with it.
    m_pAttributeHistory = m_pDBEngine ? &m_pDBEngine->m_history : nullptr;
}

void CXTPEntityInfoDlg::OnMapFileSetChanged(CMXMapFileSet* pMapFileSet)
{
    // The same map told again (a reference added or removed, another data set made
    // active): an entity of a data set that is still one of its own stays shown. A data
    // set that went was announced before it was freed (OnDataSetLeaving), and an entity
    // taken out of its layer before it left (OnObjectsLeaving).
    const bool bSameMap = pMapFileSet && pMapFileSet == m_pMapFileSet;
    // Stored only after the comparison above, which needs the previous map.
    m_pMapFileSet = pMapFileSet;
    // With no entity shown there is nothing to preserve, so even the same map falls through to the
    // full reset.
    if (bSameMap && m_pEntity && m_pVectorEngine) {
        for (short i = 0; i < pMapFileSet->GetCount(); ++i)
            if (pMapFileSet->GetAt(i) == m_pVectorEngine)
                return;
    }
    Reset();
    // The data sets and attribute engines of the old document are gone.
    SetAttributeContext(nullptr, nullptr);
    // Without a document the pane is grey and empty.
    setEnabled(pMapFileSet != nullptr);
}

// A hidden pane keeps its contents when the tool ends.
void CXTPEntityInfoDlg::OnToolEnded(MXDialogAction)
{
    if (isVisible())
        Reset();
}

void CXTPEntityInfoDlg::UpdateEnabled()
{
    m_pAttributeList->setEnabled(m_pAttributeList->topLevelItemCount() > 0);
}

// Returns 1 when the entity is shown and 0 for nullptr, which leaves the pane as it was. The names
// and bounds are set before FillGraphicGrid, which reads them from the members.
int CXTPEntityInfoDlg::ShowEntity(CMXEntity* pEntity)
{
    if (!pEntity)
        return 0;
    // The cast yields null when the parent is not a dock widget, and then no window is shown or
    // raised.
    if (auto* pane = qobject_cast<QDockWidget*>(parentWidget()); pane && pane->isHidden()) {
        pane->show();
        pane->raise();
    }
    setEnabled(true);
    // Cleared here because ShowAttributes only appends and is skipped for a data set without
    // attributes; the former entity's rows would otherwise remain.
    m_pAttributeList->clear();
    const int nPlaces = MXAppSettings().Setting_DecimalPlace;
    const std::string format = MXDecimalPlaceFormat(nPlaces);
    const auto number = [&format](double value) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format.c_str(), value);
        return std::string(buffer);
    };
    m_pEntity = pEntity;
    const CMXSystemLayer* layer = pEntity->m_pSystemLayer;
    const CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
    // The user layer's name serves as the table name for the attribute lookup; an entity without a
    // layer or group gets an empty one.
    m_strTableName = group ? group->m_pszName : std::string();
    m_strLayerName = layer ? layer->m_pszName : std::string();
    m_strMaxX = number(pEntity->m_mxMBR.m_vtMax.x);
    m_strMaxY = number(pEntity->m_mxMBR.m_vtMax.y);
    m_strMinX = number(pEntity->m_mxMBR.m_vtMin.x);
    m_strMinY = number(pEntity->m_mxMBR.m_vtMin.y);
    FillGraphicGrid(*pEntity);
    FillPositions(*pEntity, nPlaces);
    if (m_bHasAttributes)
        ShowAttributes();
    // Follows the filling of the list, because the enabled state depends on its row count.
    UpdateEnabled();
    FitAttributeColumns();
    return 1;
}

// Returns the item so that it can serve as parent for further rows, as the MBR row does.
QTreeWidgetItem* CXTPEntityInfoDlg::AddGridItem(QTreeWidgetItem* parent, const char* caption, const std::string& value)
{
    QTreeWidgetItem* item = m_pGrid->AddTextItem(parent, QString::fromUtf8(caption), QString::fromStdString(value));
    m_pGrid->SetReadOnly(item, true);
    m_pGrid->SetItemColors(item, Qt::black, kCaptionBack, Qt::black);
    return item;
}

QTreeWidgetItem* CXTPEntityInfoDlg::AddGridColor(QTreeWidgetItem* parent, const char* caption, std::uint32_t crColor)
{
    QTreeWidgetItem* item = m_pGrid->AddColorItem(parent, QString::fromUtf8(caption), crColor);
    m_pGrid->SetReadOnly(item, true);
    m_pGrid->SetItemColors(item, Qt::black, kCaptionBack, Qt::black);
    return item;
}

// Expects m_strLayerName and the four bound strings to be set already for this entity.
void CXTPEntityInfoDlg::FillGraphicGrid(const CMXEntity& entity)
{
    m_pGrid->Clear();
    QTreeWidgetItem* category = m_pGrid->AddCategory(QString("Graphic [Entity ID : %1]").arg(entity.m_nId));
    category->setExpanded(true);
    const CMXSystemLayer* layer = entity.m_pSystemLayer;
    const CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
    AddGridItem(category, "레이어", m_strLayerName);
    AddGridItem(category, "By Layer", entity.IsByLayer() ? "TRUE" : "FALSE");
    if (layer) {
        AddGridItem(category, "선 종류", LineTypeText(entity, *layer, m_pVectorEngine));
        AddGridItem(category, "선 두께", std::to_string(layer->m_nLineWidth));
        // The layer's colours, or its group's when the layer draws by its group.
        const bool bLayerByGroup = layer->IsByLayer() && group;
        const std::uint32_t crLayerLine = bLayerByGroup ? group->m_crLineColor : layer->m_crLineColor;
        const std::uint32_t crLayerFill = bLayerByGroup ? group->m_crFillColor : layer->m_crFillColor;
        // Colours resolve in up to three steps: an entity drawn by layer takes the layer's colour,
        // and a layer drawn by its group passes on the group's. An entity not drawn by layer keeps
        // its own line colour.
        m_crLineColor = entity.IsByLayer() ? crLayerLine : entity.m_crLineColor;
        AddGridColor(category, "선 색상", m_crLineColor);
        // Only a polygon on a filling layer gets a fill row, and its colour comes from the layer
        // or group even when the line colour is the entity's own.
        if (entity.GetType() == MX_ENTITY_POLYGON && layer->IsFillPolygon()) {
            m_crFillColor = crLayerFill;
            AddGridColor(category, "면 색상", m_crFillColor);
        }
    } else {
        // With no layer to inherit from, the entity's own colour is shown whatever its By Layer
        // state.
        m_crLineColor = entity.m_crLineColor;
        AddGridColor(category, "선 색상", m_crLineColor);
    }
    // The MBR row has no value of its own; it only groups the four bounds below it.
    QTreeWidgetItem* mbr = AddGridItem(category, "MBR", std::string());
    AddGridItem(mbr, "Max_X", m_strMaxX);
    AddGridItem(mbr, "Max_Y", m_strMaxY);
    AddGridItem(mbr, "Min_X", m_strMinX);
    AddGridItem(mbr, "Min_Y", m_strMinY);
    mbr->setExpanded(true);
}

// Fills the visible rows from the description's lines and keeps its single text separately for the
// clipboard.
void CXTPEntityInfoDlg::FillPositions(const CMXEntity& entity, int nDecimalPlaces)
{
    m_pPositionList->clear();
    m_nRow = 0;
    const MXEntityPosition position = MXDescribeEntityPosition(entity, m_pVectorEngine, nDecimalPlaces);
    for (const std::string& line : position.m_lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(line), m_pPositionList);
        // Rows alternate from the top: 0, 2 and 4 are yellow, 1 and 3 white.
        item->setBackground(m_nRow % 2 == 0 ? QColor(255, 235, 90) : QColor(Qt::white));
        item->setForeground(Qt::black);
        ++m_nRow;
    }
    m_strPosition = position.m_strText;
}

void CXTPEntityInfoDlg::ShowAttributes()
{
    if (!m_pDBEngine || !m_pEntity)
        return;
    // The record is found by the table name and the entity's id, so ShowEntity must have set both
    // the name and m_pEntity.
    const MXAttributeListing listing = MXReadEntityAttributes(*m_pDBEngine, m_strTableName, m_pEntity->m_nId);
    // Each item is owned by the list it is constructed with, so clearing the list deletes it.
    for (const MXAttributeRow& row : listing.m_rows)
        new QTreeWidgetItem(m_pAttributeList,
                            {QString::fromStdString(row.m_strName), QString::fromStdString(row.m_strType),
                             QString::fromStdString(row.m_strValue)});
    // One flag covers the whole listing, so the message appears once however many fields are
    // affected.
    if (listing.m_bUnsupportedType)
        MXFrameServices().AddCommandMessage(MSG_UNSUPPORTED_TYPE, MX_COMMAND_ERROR);
}

void CXTPEntityInfoDlg::OnDblclkPositionList()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    // Copies the whole position text, whichever row was double-clicked.
    clipboard->setText(QString::fromStdString(m_strPosition));
    MXMessageBox(MSG_COPIED, std::string(), MXPromptIcon::Information);
}
