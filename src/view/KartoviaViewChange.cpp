// The view's vertex, change and hole-polygon commands: insert, delete and move a vertex,
// reverse directions, change heights, drawing attributes and texts, and make hole
// polygons, with the messages by which the tools' dialogs apply their values.
#include "Database/MXDBEngine.h"
#include "Database/MXGroupTables.h"
#include "Database/MXHolePolygonAttributes.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Edit/MXChangeEntityInfo.h"
#include "Vector/Edit/MXChangeHeight.h"
#include "Vector/Edit/MXChangeText.h"
#include "Vector/Edit/MXEditVertex.h"
#include "Vector/Edit/MXMakeHolePolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

namespace {

struct ChangeCommand
{
    int id;
    short nMode;
};

constexpr ChangeCommand kChangeCommands[] = {
    {30510, MX_MODE_VERTEX_INSERT},     {30511, MX_MODE_VERTEX_DELETE}, {30509, MX_MODE_VERTEX_MOVE},
    {33151, MX_MODE_REVERSE_DIRECTION}, {30506, MX_MODE_CHANGE_ENTITY}, {30508, MX_MODE_CHANGE_HEIGHT},
    {30507, MX_MODE_CHANGE_TEXT},       {30812, MX_MODE_HOLE_POLYGON},
};

short ChangeModeOfCommand(int id)
{
    for (const ChangeCommand& command : kChangeCommands)
        if (command.id == id)
            return command.nMode;
    return 0;
}

// The change-entity dialog's apply: entities moved to a layer of another group take their
// rows into its table, in the same step of the edit history.
void ApplyEntityInfo(CKartoviaDoc& document, CMXChangeEntityInfo& tool)
{
    CMXVectorEngine* dataSet = tool.m_pVectorEngine;
    if (!dataSet || !tool.m_pSelected) {
        tool.Apply();
        return;
    }
    // The entities that go to a layer of another group take their rows into its table:
    // the operator hears first of values that table has no field for.
    CMXRowCarrier carrier(*dataSet, &document.GetDBEngines());
    for (CMXEntity* entity : *tool.m_pSelected) {
        if (!entity)
            continue;
        std::unique_ptr<CMXEntity> changed = entity->Clone();
        tool.ChangeCopy(*changed);
        const CMXSystemLayer* from = dataSet->FindSystemLayerById(entity->m_nLayerId);
        const CMXSystemLayer* to = dataSet->FindSystemLayerById(changed->m_nLayerId);
        if (from && to)
            carrier.Add(entity->m_nId, from->m_pUserLayer, to->m_pUserLayer);
    }
    if (!carrier.IsEmpty() && !carrier.ConfirmMissingFields("객체를 다른 그룹의 레이어로 옮깁니다."))
        return;
    CMXUndoManager& history = document.GetUndoManager();
    const std::size_t nRecords = history.GetUndoList().size();
    if (tool.Apply() != MX_TOOL_CHANGED || carrier.IsEmpty())
        return;
    // The rows go back with the entities in the same step of the edit history.
    std::unique_ptr<CMXUndoSnapshot> rows = carrier.Carry();
    if (rows && history.GetUndoList().size() > nRecords)
        history.GetUndoList().back()->m_mxExtraList.AddTail(rows.release());
}

} // namespace

bool CKartoviaView::OnChangeToolCommand(int id)
{
    const short nMode = ChangeModeOfCommand(id);
    if (nMode == 0)
        return false;
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return true;
    CMXUndoManager& undo = m_pDoc->GetUndoManager();
    CMXSelect& select = m_pDoc->GetSelect();
    switch (nMode) {
    case MX_MODE_CHANGE_ENTITY: {
        auto tool = std::make_unique<CMXChangeEntityInfo>();
        tool->Init(active, &undo);
        tool->m_pInfoDlg = Host().ShowChangeEntityInfo(active);
        SetTool(MXToolSlot::ChangeEntity, std::move(tool));
        break;
    }
    case MX_MODE_CHANGE_HEIGHT: {
        auto tool = std::make_unique<CMXChangeHeight>();
        tool->Init(active, &m_draw, &undo);
        tool->m_pHeightDlg = Host().ShowChangeHeight();
        SetTool(MXToolSlot::ChangeHeight, std::move(tool));
        break;
    }
    case MX_MODE_CHANGE_TEXT: {
        auto tool = std::make_unique<CMXChangeText>();
        tool->Init(active, &undo);
        tool->m_pTextInfoDlg = Host().ShowChangeText(active);
        SetTool(MXToolSlot::ChangeText, std::move(tool));
        select.SetShape(&m_draw, 1);
        break;
    }
    case MX_MODE_HOLE_POLYGON: {
        auto tool = std::make_unique<CMXMakeHolePolygon>();
        tool->Init(&m_pDoc->GetMapFileSet(), &undo);
        MXInstallHolePolygonAttributes();
        tool->m_pDBEngine = m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
        SetTool(MXToolSlot::HolePolygon, std::move(tool));
        Host().ShowHolePolygon();
        // Picks hit polygons by their outlines, and polygons are drawn unfilled, so the
        // polygons inside others can be picked.
        select.m_bEdgePickOnly = 1;
        m_draw.m_nViewMode = MX_MODE_HOLE_POLYGON;
        MarkStale();
        break;
    }
    default: {
        auto tool = std::make_unique<CMXEditVertex>();
        tool->Init(active, &m_draw, &undo, nMode);
        tool->m_fnShowPrompt = [this](int nPrompt) { ShowPrompt(nPrompt); };
        tool->m_fnSetLastPoint = [this](const CMXVertex& point) { Host().SetLastPoint(point); };
        SetTool(MXToolSlot::Vertex, std::move(tool));
        select.SetShape(&m_draw, 1);
        // The renderer marks the direction of every line while directions are reversed.
        if (nMode == MX_MODE_REVERSE_DIRECTION) {
            m_draw.m_nViewMode = MX_MODE_REVERSE_DIRECTION;
            MarkStale();
        }
        break;
    }
    }
    m_nMode = nMode;
    select.SetAllFiles(false);
    select.Restart();
    Invalidate();
    UpdateCursor();
    return true;
}

bool CKartoviaView::OnUpdateChangeToolCommand(int id, bool& bEnabled, bool& bChecked)
{
    const short nMode = ChangeModeOfCommand(id);
    if (nMode == 0)
        return false;
    bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
    bChecked = m_nMode == nMode;
    return true;
}

std::intptr_t CKartoviaView::OnChangeToolMessage(int id, std::uintptr_t, std::intptr_t)
{
    if (!m_pDoc)
        return 1;
    switch (id) {
    case UWM_MX_APPLY_ENTITY_INFO:
        if (auto* tool = dynamic_cast<CMXChangeEntityInfo*>(Tool(MXToolSlot::ChangeEntity)))
            ApplyEntityInfo(*m_pDoc, *tool);
        break;
    case UWM_MX_APPLY_TEXT_INFO:
        if (auto* tool = dynamic_cast<CMXChangeText*>(Tool(MXToolSlot::ChangeText)))
            tool->Apply();
        break;
    case UWM_MX_MAKE_HOLE_POLYGON:
        if (auto* tool = dynamic_cast<CMXMakeHolePolygon*>(Tool(MXToolSlot::HolePolygon))) {
            tool->Make();
            tool->Reset();
        }
        break;
    default:
        return 0;
    }
    m_pDoc->GetSelect().Restart();
    MarkStale();
    Invalidate();
    return 1;
}
