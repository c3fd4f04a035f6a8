/*
 * Runs a join from the picks to the result. The view's left clicks reach OnMapClick, which gathers
 * usable lines and polygons in m_join until two of a kind are held; m_bCollected then freezes the
 * lists and the merge button opens. OnMerge checks picks and target again, sets the mode, joins
 * and creates the results. The option handlers read the controls into the members before they
 * change one and show them all again. A terrain join needs SetTarget and FillTargetLayers
 * beforehand; ForgetDataSet undoes both when the data set goes.
 */
#include "Dialog/MXJoinDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXWaitCursor.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Adds up the straight segments in x and y: (0,0), (3,4), (3,10) gives 5 + 6 = 11. With no vertex
// or one the loop does not run and the length is 0.
double LengthOf(const CMXLine& line)
{
    double dLength = 0.0;
    const CMXVertexList& vertices = line.m_mxVertices;
    for (int i = 0; i + 1 < vertices.m_nCount; ++i)
        dLength += std::hypot(vertices.m_arrVertex[i + 1].x - vertices.m_arrVertex[i].x,
                              vertices.m_arrVertex[i + 1].y - vertices.m_arrVertex[i].y);
    return dLength;
}

} // namespace

CMXJoinDlg::CMXJoinDlg(QWidget* parent)
    : QDialog(parent), m_fnSend(MXDefaultViewMessageSender()), m_pFramework(MXFrameworkAttributeReader())
{
    m_nMode = MX_MODE_JOIN;
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("객체 합치기"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);

    auto* group = new QGroupBox(this);
    m_wndTerrain = MXSetControlId(new QRadioButton(QStringLiteral("지형 기준"), group), IDC_TERRAIN_BASE);
    auto* label = MXSetControlId(new QLabel(QStringLiteral("대상 레이어 :"), group), IDC_TARGET_LABEL);
    m_wndTarget = MXSetControlId(new QComboBox(group), IDC_TARGET_LAYER);
    m_wndLayer = MXSetControlId(new QRadioButton(QStringLiteral("레이어 기준"), group), IDC_LAYER_BASE);
    m_wndAttribute = MXSetControlId(new QRadioButton(QStringLiteral("속성 기준"), group), IDC_ATTRIBUTE_BASE);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_wndTerrain, 0, 0, 1, 2);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_wndTarget, 1, 1);
    grid->addWidget(m_wndLayer, 2, 0, 1, 2);
    grid->addWidget(m_wndAttribute, 3, 0, 1, 2);
    m_wndDeleteSources = MXSetControlId(new QCheckBox(QStringLiteral("원본 객체 삭제(&S)"), this), IDC_DELETE_SOURCES);
    m_wndMerge = MXSetControlId(new QPushButton(QStringLiteral("병합"), this), IDC_MERGE);
    m_wndMerge->setDefault(true);
    m_wndAcreJoin = MXSetControlId(new QCheckBox(QStringLiteral("Generalization Acre Join"), this), IDC_ACRE_JOIN);
    m_wndAcreJoin->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_wndDeleteSources);
    layout->addWidget(m_wndMerge);
    layout->addWidget(m_wndAcreJoin);
    resize(MXDialogUnitsToPixels(this, 150, 109));

    connect(m_wndTerrain, &QRadioButton::clicked, this, &CMXJoinDlg::OnTerrainBase);
    connect(m_wndLayer, &QRadioButton::clicked, this, &CMXJoinDlg::OnLayerBase);
    connect(m_wndAttribute, &QRadioButton::clicked, this, &CMXJoinDlg::OnAttributeBase);
    connect(m_wndAcreJoin, &QCheckBox::clicked, this, &CMXJoinDlg::OnAcreJoin);
    connect(m_wndMerge, &QPushButton::clicked, this, &CMXJoinDlg::OnMerge);

    // Set before SetJoinBase, which copies the member into the check box.
    m_bDeleteSources = 1;
    MXKeepDialogPlace(this);
    // Nothing is collected yet; OnMapClick enables the button.
    m_wndMerge->setEnabled(false);
    SetJoinBase(MX_JOIN_BY_LAYER);
    m_wndTerrain->setEnabled(true);
    m_wndLayer->setEnabled(true);
}

CMXJoinDlg::~CMXJoinDlg()
{
    m_join.Reset();
}

// The pointers are stored, not owned. Three nulls leave the dialog without a data set, a state
// OnMerge and GetTargetLayer check for.
void CMXJoinDlg::SetTarget(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager)
{
    m_join.SetTarget(pDataSet, pDBEngine, pUndoManager);
    m_pUndoManager = pUndoManager;
    m_pDBEngine = pDBEngine;
}

// If no radio button is checked, m_nJoinBase keeps its value.
void CMXJoinDlg::ReadControls()
{
    if (m_wndTerrain->isChecked())
        m_nJoinBase = MX_JOIN_BY_TERRAIN;
    else if (m_wndAttribute->isChecked())
        m_nJoinBase = MX_JOIN_BY_ATTRIBUTE;
    else if (m_wndLayer->isChecked())
        m_nJoinBase = MX_JOIN_BY_LAYER;
    m_bDeleteSources = m_wndDeleteSources->isChecked() ? 1 : 0;
    m_bAcreJoin = m_wndAcreJoin->isChecked() ? 1 : 0;
}

// setChecked does not emit clicked, the signal the handlers are connected to, so showing the
// members does not run those handlers again.
void CMXJoinDlg::ShowControls()
{
    m_wndTerrain->setChecked(m_nJoinBase == MX_JOIN_BY_TERRAIN);
    m_wndLayer->setChecked(m_nJoinBase == MX_JOIN_BY_LAYER);
    m_wndAttribute->setChecked(m_nJoinBase == MX_JOIN_BY_ATTRIBUTE);
    m_wndDeleteSources->setChecked(m_bDeleteSources != 0);
    m_wndAcreJoin->setChecked(m_bAcreJoin != 0);
}

void CMXJoinDlg::SetJoinBase(int nBase)
{
    m_nJoinBase = nBase;
    const bool bTerrain = nBase == MX_JOIN_BY_TERRAIN;
    // The target layer and the choice to delete the sources are open to the operator for the
    // terrain base alone; both are greyed for the other two bases.
    m_wndTarget->setEnabled(bTerrain);
    m_wndDeleteSources->setEnabled(bTerrain);
    ShowControls();
}

void CMXJoinDlg::OnTerrainBase()
{
    // Read first: SetJoinBase writes all the members back to the controls, and a check box changed
    // since the last read would otherwise jump back. The other two base handlers keep the same
    // order.
    ReadControls();
    SetJoinBase(MX_JOIN_BY_TERRAIN);
}

void CMXJoinDlg::OnLayerBase()
{
    ReadControls();
    SetJoinBase(MX_JOIN_BY_LAYER);
}

void CMXJoinDlg::OnAttributeBase()
{
    ReadControls();
    SetJoinBase(MX_JOIN_BY_ATTRIBUTE);
}

void CMXJoinDlg::FillTargetLayers(CMXUserLayerList& userLayers)
{
    m_wndTarget->clear();
    // Each item carries its layer's address, because a name may occur in more than one group. The
    // address stays with the item when the list is sorted.
    for (CMXUserLayer* group : userLayers)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            m_wndTarget->addItem(QString::fromStdString(layer->m_pszName),
                                 QVariant::fromValue(static_cast<void*>(layer)));
    m_wndTarget->model()->sort(0);
    // Chosen after sorting, so it is the first name in order; -1 leaves an empty list without a
    // choice.
    m_wndTarget->setCurrentIndex(m_wndTarget->count() > 0 ? 0 : -1);
}

// Also refreshes the option members, since it reads the controls first. Without a current item the
// stored address is null, and the result is null as well.
CMXSystemLayer* CMXJoinDlg::GetTargetLayer()
{
    ReadControls();
    auto* layer = static_cast<CMXSystemLayer*>(m_wndTarget->currentData().value<void*>());
    // Compared by address only: a layer deleted meanwhile may be freed.
    return m_join.m_pDataSet && MXIsLayerOf(*m_join.m_pDataSet, layer) ? layer : nullptr;
}

bool CMXJoinDlg::DropUnlinked(const CMXLinkedEntities& linked)
{
    // Two separate statements on purpose: joined in one || expression, a change among the lines
    // would skip the polygons and leave unlinked ones in their list.
    const bool bLines = linked.KeepLinked(m_join.m_listLineA);
    const bool bPolygons = linked.KeepLinked(m_join.m_listPolygonA);
    return bLines || bPolygons;
}

void CMXJoinDlg::OnAcreJoin()
{
    ReadControls();
    const bool bAcre = m_bAcreJoin != 0;
    m_wndDeleteSources->setEnabled(!bAcre);
    m_wndTarget->setEnabled(bAcre);
    for (QRadioButton* radio : {m_wndTerrain, m_wndLayer, m_wndAttribute})
        radio->setEnabled(!bAcre);
    // The acre join fixes its own options: attribute base, sources kept, and a target layer to
    // choose. Switching it off ticks the deletion of the sources again but leaves the base at
    // attribute.
    if (bAcre) {
        m_nJoinBase = MX_JOIN_BY_ATTRIBUTE;
        m_bDeleteSources = 0;
    } else {
        m_bDeleteSources = 1;
    }
    ShowControls();
}

short CMXJoinDlg::OnMapClick(CMXCursorList& selected)
{
    // Once enough is held, later picks are ignored until a right click or a finished merge clears
    // the flag.
    if (m_bCollected)
        return MX_TOOL_DONE;
    // The view hands over the whole selection after every further pick: each entity
    // is taken once.
    std::unordered_set<int> ids;
    // Seeded with what earlier clicks collected. If the first click hands over A and the second A
    // and B, the second adds B alone. Ids are also added below as entities are taken, so a repeat
    // within one selection is skipped too.
    for (const CMXCursorList* list : {&m_join.m_listLineA, &m_join.m_listPolygonA})
        for (const CMXEntity* entity : *list)
            ids.insert(entity->m_nId);
    const double dTolerance = CMXJoin::Tolerance();
    for (CMXEntity* entity : selected) {
        if (!entity || ids.count(entity->m_nId))
            continue;
        if (entity->GetType() == MX_ENTITY_LINE) {
            const auto* line = static_cast<const CMXLine*>(entity);
            // A line shorter than the tolerance, or with a single vertex, has no two distinct ends
            // to join at. Polygons are taken without such a test.
            if (line->m_mxVertices.m_nCount > 1 && LengthOf(*line) >= dTolerance) {
                m_join.m_listLineA.AddTail(entity);
                ids.insert(entity->m_nId);
            }
        } else if (entity->GetType() == MX_ENTITY_POLYGON) {
            m_join.m_listPolygonA.AddTail(entity);
            ids.insert(entity->m_nId);
        }
    }
    // Two of the same kind are needed: one line and one polygon do not enable the merge.
    const bool bEnough = m_join.m_listLineA.GetCount() > 1 || m_join.m_listPolygonA.GetCount() > 1;
    m_wndMerge->setEnabled(bEnough);
    if (bEnough)
        m_bCollected = 1;
    return MX_TOOL_DONE;
}

short CMXJoinDlg::OnMapRButtonDown(int nSelectState)
{
    // While the pick is still stepping through candidates the right click belongs to the
    // selection, and the collected entities stay.
    if (m_bCollected && nSelectState != MX_SELECT_PICKED) {
        m_bCollected = 0;
        m_join.m_listLineA.RemoveAll();
        m_join.m_listPolygonA.RemoveAll();
        m_wndMerge->setEnabled(false);
    }
    return MX_TOOL_DONE;
}

void CMXJoinDlg::OnMerge()
{
    ReadControls();
    if (!m_bCollected)
        return;
    // Entities may have been deleted between the pick and the merge. They go before the counts
    // below are taken, so that those count just what is still in the map.
    if (m_join.m_pDataSet)
        DropUnlinked(CMXLinkedEntities(*m_join.m_pDataSet));
    // A target deleted since the list was filled: the operator chooses again.
    if (m_join.m_pDataSet && (m_nJoinBase == MX_JOIN_BY_TERRAIN || m_bAcreJoin) && m_wndTarget->currentIndex() >= 0 &&
        !GetTargetLayer()) {
        MXMessageBox("올바른 Target Layer를 지정하여 주십시요.");
        FillTargetLayers(m_join.m_pDataSet->m_mxUserLayerList);
        return;
    }
    CMXWaitCursor wait;
    // Counted again although m_bCollected is set, since dropping unlinked entities may have left
    // fewer than two.
    const int nLines = m_join.m_listLineA.GetCount();
    const int nPolygons = m_join.m_listPolygonA.GetCount();
    if (nLines < 2 && nPolygons < 2) {
        MXMessageBox("Join할 개체가 없습니다!\n 다시 선택하여 주십시요!");
        m_join.Reset();
        return;
    }
    // Handed over before the mode is set and the joins run, so that they work with the reader
    // taken when the dialog was made.
    m_join.m_pFramework = m_pFramework;
    const short nMode = m_join.SetMode(m_nJoinBase, m_bDeleteSources, m_bAcreJoin, GetTargetLayer());
    // The top bit of the 16-bit result marks a refused mode, as in any negative short: -1 & 0x8000
    // is 0x8000. The operator then starts picking afresh, and no entity has been joined.
    if (nMode & 0x8000) {
        m_fnSend(UWM_MX_RESTART_SELECTION, 0, 0);
        m_bCollected = 0;
        m_wndMerge->setEnabled(false);
        return;
    }
    // Each kind is joined by itself. With two polygons and one line the line is left alone.
    if (nLines > 1)
        m_join.JoinLines();
    if (nPolygons > 1)
        m_join.JoinPolygons();
    // Tested after both joins, so an empty list means that neither produced a chain.
    if (m_join.m_arrChains.empty()) {
        MXMessageBox("Join된 개체가 없습니다.");
        m_join.Reset();
        return;
    }
    // Has to come before Reset, which drops the working state the entities are created from.
    m_join.CreateJoinedEntities();
    m_join.Reset();
    m_fnSend(UWM_MX_RESTART_SELECTION, 0, 0);
    m_bCollected = 0;
    m_wndMerge->setEnabled(false);
    MXMessageBox("Join을 완료하였습니다!");
}

// The point itself is not needed: the view's selection already holds what was hit, and its whole
// list is passed on.
short CMXJoinDlg::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    return OnMapClick(select.m_listSelected);
}

short CMXJoinDlg::OnRButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    return OnMapRButtonDown(select.m_nSelectState);
}

// Clears the picks whatever the action, so the next use of the tool starts empty.
void CMXJoinDlg::OnToolEnded(MXDialogAction)
{
    m_join.Reset();
    m_bCollected = 0;
}

void CMXJoinDlg::OnMapFileSetChanged(CMXMapFileSet* pMapFileSet)
{
    CMXVectorEngine* dataSet = m_join.m_pDataSet;
    // The data set is looked up by address without being touched, as it may already be gone. A
    // null file set counts as not holding it.
    if (!dataSet || (pMapFileSet && std::find(pMapFileSet->m_dataSets.begin(), pMapFileSet->m_dataSets.end(),
                                              dataSet) != pMapFileSet->m_dataSets.end()))
        return;
    ForgetDataSet();
}

void CMXJoinDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    // Another data set leaving the map does not disturb the picks.
    if (pDataSet && pDataSet == m_join.m_pDataSet)
        ForgetDataSet();
}

void CMXJoinDlg::ForgetDataSet()
{
    m_join.Reset();
    m_bCollected = 0;
    SetTarget(nullptr, nullptr, nullptr);
    // The items hold addresses of layers in the data set just given up, so they must not stay
    // selectable.
    m_wndTarget->clear();
    m_wndMerge->setEnabled(false);
}

void CMXJoinDlg::reject()
{
    QDialog::reject();
    // Last: ending the tool destroys this dialog.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
}
