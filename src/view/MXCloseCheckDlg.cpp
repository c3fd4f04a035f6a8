/*
 * Lists the layers of a data set, tests the lines and polygon rings of the selected ones for ends
 * that do not meet, and has the failing places drawn as circles on an error layer. OnInitDialog
 * must run after the caller has set the engine and before a check, because it ties each list row
 * to its layer. A check goes from the selected rows to a candidate list, through CheckClosure and
 * CheckEnds to a list of error points, and AddErrorCircles turns those points into circles. Both
 * lists are members that outlive a check, so OnCheck empties them before refilling them.
 */
#include "view/MXCloseCheckDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXProgressDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Utility/MXCheckErrorMarks.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The sort state of the layer list lasts as long as the program: the last clicked column
// and one direction per column (1 ascending).
int s_nSortColumn = 0;
// Flipped before it is used, so the first click on a column in a program run sorts it descending.
int s_bSortAscending[2] = {1, 1};

CMXSystemLayer* LayerOf(const QTreeWidgetItem* item)
{
    // Undoes the cast made in OnInitDialog; a row without stored data gives 0 and so a null layer.
    return item ? reinterpret_cast<CMXSystemLayer*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

} // namespace

CMXCloseCheckDlg::CMXCloseCheckDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("폐합 오류 검사"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("레이어 선택"), this), 0, 0, 1, 2);
    m_wndLayers = new QTreeWidget(this);
    m_wndLayers->setObjectName(QString::number(IDC_LAYERS));
    m_wndLayers->setRootIsDecorated(false);
    m_wndLayers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndLayers->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
    m_wndLayers->setColumnWidth(0, 80);
    m_wndLayers->setColumnWidth(1, 110);
    m_wndLayers->header()->setSectionsClickable(true);
    connect(m_wndLayers->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    layout->addWidget(m_wndLayers, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("오류 생성 레이어 :"), this), 2, 0);
    // The field takes the member's value only here; later the text flows the other way, from the
    // field to the member in OnCheck.
    m_wndErrorLayer = new QLineEdit(QString::fromStdString(m_strErrorLayer), this);
    m_wndErrorLayer->setObjectName(QString::number(IDC_ERROR_LAYER));
    layout->addWidget(m_wndErrorLayer, 2, 1);
    auto* check = new QPushButton(QStringLiteral("검사"), this);
    check->setObjectName(QString::number(IDC_CHECK));
    // Keeps Enter in the layer name field from pressing the button, which QDialog would otherwise
    // do for an auto-default one.
    check->setAutoDefault(false);
    connect(check, &QPushButton::clicked, this, [this] { OnCheck(); });
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    close->setObjectName(QString::number(IDC_CLOSE));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(check, 3, 0);
    layout->addWidget(close, 3, 1);
}

CMXCloseCheckDlg::~CMXCloseCheckDlg() = default;

void CMXCloseCheckDlg::OnInitDialog()
{
    m_wndLayers->clear();
    m_pUserLayerList = m_pVectorEngine ? &m_pVectorEngine->m_mxUserLayerList : nullptr;
    if (!m_pUserLayerList)
        return;
    for (CMXUserLayer* group : *m_pUserLayerList) {
        if (!group)
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer)
                continue;
            auto* item = new QTreeWidgetItem(m_wndLayers, {QString::fromStdString(layer->m_pszName),
                                                           QString::fromStdString(layer->m_pszDescription)});
            // The row keeps only the bare address and does not own the layer, so the layers must
            // stay alive as long as the list shows them.
            item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(layer)));
        }
    }
}

void CMXCloseCheckDlg::OnColumnClick(int nColumn)
{
    // With fewer than two rows there is nothing to reorder, and the stored direction stays as it
    // was.
    if (m_wndLayers->topLevelItemCount() <= 1 || nColumn < 0 || nColumn > 1)
        return;
    s_nSortColumn = nColumn;
    s_bSortAscending[nColumn] = !s_bSortAscending[nColumn];
    const bool bAscending = s_bSortAscending[nColumn] != 0;
    std::vector<QTreeWidgetItem*> items;
    // Taking a row out hands its ownership to this function until addTopLevelItem gives it back to
    // the tree.
    while (m_wndLayers->topLevelItemCount() > 0)
        items.push_back(m_wndLayers->takeTopLevelItem(0));
    // Byte order of the names or descriptions, as they are stored.
    auto key = [nColumn](const QTreeWidgetItem* item) {
        const CMXSystemLayer* layer = LayerOf(item);
        if (!layer)
            return std::string();
        return nColumn == 0 ? layer->m_pszName : layer->m_pszDescription;
    };
    // Being stable, the sort leaves rows with equal keys, such as several empty descriptions, in
    // their previous order.
    std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        // Both temporary strings live until the end of this statement, so the pointers from
        // c_str() stay valid during the comparison.
        const int n = std::strcmp(key(a).c_str(), key(b).c_str());
        return bAscending ? n < 0 : n > 0;
    });
    for (QTreeWidgetItem* item : items)
        m_wndLayers->addTopLevelItem(item);
}

void CMXCloseCheckDlg::OnCheck()
{
    m_strErrorLayer = m_wndErrorLayer->text().trimmed().toStdString();
    std::vector<QTreeWidgetItem*> selected;
    for (int i = 0; i < m_wndLayers->topLevelItemCount(); ++i)
        if (m_wndLayers->topLevelItem(i)->isSelected())
            selected.push_back(m_wndLayers->topLevelItem(i));
    if (selected.empty()) {
        MXMessageBox("검사할 레이어를 선택하여 주십시오.");
        return;
    }
    if (m_strErrorLayer.empty()) {
        MXMessageBox("오류를 표시할 레이어의 이름을 입력하여 주십시오.");
        return;
    }
    m_listCandidate.RemoveAll();
    for (QTreeWidgetItem* item : selected) {
        CMXSystemLayer* layer = LayerOf(item);
        if (!layer)
            break;
        // The examined layers become visible.
        if (layer->m_bOn == 0)
            layer->m_bOn = 1;
        // CheckClosure relies on this filter: whatever is not a line there is cast to a polygon
        // without a further test.
        for (CMXEntity* entity : layer->m_mxEntityList)
            if (entity && (entity->GetType() == MX_ENTITY_LINE || entity->GetType() == MX_ENTITY_POLYGON))
                m_listCandidate.AddTail(entity);
    }
    m_listError.RemoveAll();
    m_nErrorCount = 0;
    CMXProgressDlg progress;
    progress.Create(this);
    progress.show();
    if (m_listCandidate.GetCount() > 0) {
        progress.SetRange(0, m_listCandidate.GetCount());
        progress.SetStep(1);
    }
    // A cancelled run drops the errors found so far, so no partial set of circles is drawn.
    if (!CheckClosure(progress)) {
        m_listCandidate.RemoveAll();
        m_listError.RemoveAll();
    }
    progress.DestroyWindow();
    // The error layer is looked up or made only once there is an error to draw; a check without
    // errors ends here with no message.
    if (m_listError.GetCount() == 0 || !AddErrorCircles())
        return;
    MXFrameServices().AddCommandMessage("폐합 오류 발생개수 : " + std::to_string(m_nErrorCount), MX_COMMAND_INFO);
}

bool CMXCloseCheckDlg::CheckClosure(CMXProgressDlg& progress)
{
    if (m_listCandidate.GetCount() == 0)
        return false;
    if (m_pSelect) {
        m_pSelect->m_nShape = 1;
        m_pSelect->m_nSelectState = MX_SELECT_PICKING;
    }
    for (CMXEntity* entity : m_listCandidate) {
        // Cancelling takes effect between entities; a polygon already begun has its remaining
        // rings tested first.
        if (progress.CheckCancelButton())
            return false;
        progress.StepIt();
        if (entity->GetType() == MX_ENTITY_LINE) {
            CheckEnds(&static_cast<CMXLine*>(entity)->m_mxVertices);
        } else {
            const auto* polygon = static_cast<CMXPolygon*>(entity);
            // Rings are tested separately, so a polygon with two open rings adds two errors.
            for (int i = 0; i < polygon->GetRingCount(); ++i)
                CheckEnds(polygon->GetRing(i));
        }
    }
    if (m_pSelect)
        m_pSelect->Reset();
    return true;
}

// Compares only the first and last vertex. A list with a single vertex passes, as both are the
// same one, while a ring that does not repeat its first vertex at the end counts as open.
void CMXCloseCheckDlg::CheckEnds(const CMXVertexList* vertices)
{
    if (!vertices || vertices->GetCount() == 0)
        return;
    const CMXVertex& first = vertices->m_arrVertex[0];
    const CMXVertex& last = vertices->m_arrVertex[vertices->GetCount() - 1];
    // Each axis is tested by itself, not the distance: ends at (10, 20) and (10, 20.5) differ by 0
    // in x but 0.5 in y, so (10, 20) is recorded with height 0.
    if (std::fabs(first.x - last.x) < kTolerance && std::fabs(first.y - last.y) < kTolerance)
        return;
    m_listError.AddVertex(CMXVertex(first.x, first.y, 0.0));
    ++m_nErrorCount;
}

bool CMXCloseCheckDlg::AddErrorCircles()
{
    // The engine is not null here: error points come only from layers that OnInitDialog read out
    // of it.
    CMXVectorEngine& dataSet = *m_pVectorEngine;
    bool bLayerMade = false;
    CMXSystemLayer* layer = MXFindOrMakeErrorLayer(dataSet, "CloseError", "", m_strErrorLayer, "", &bLayerMade);
    if (!layer)
        return false;
    // The layer controls need refreshing only when the call above added a layer; a main window
    // that does not take user messages is passed over.
    if (bLayerMade)
        if (auto* frame = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow()))
            frame->HandleUserMessage(UWM_MX_UPDATE_LAYER_CONTROLS,
                                     reinterpret_cast<std::uintptr_t>(&dataSet.m_mxUserLayerList), 0);
    MXAddErrorCircles(dataSet, *layer, m_listError, MXCurrentDrawingCircleStyle(dataSet));
    return true;
}
