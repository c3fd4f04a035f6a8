/*
 * Gives the selected entities one z in two clicks: the first only arms the tool, the second asks
 * the dialog for the height and edits. Each edit clones the entity, sets the height on the clone,
 * compares it with the original and hands it to CMXEditedCopies::Put, so no selected entity is
 * written to here. The before and after lists grow in step and become one undo record. Init has to
 * bind the data set first; without one the second click disarms the tool and replaces nothing.
 */
#include "Vector/Edit/MXChangeHeight.h"

#include "Platform/FrameServices.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Edit/MXChangeOptions.h"
#include "Vector/Edit/MXEditedCopy.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"

#include <vector>

namespace {

void SetListHeight(CMXVertexList& list, double z)
{
    for (int i = 0; i < list.GetCount(); ++i)
        list.m_arrVertex[i].z = z;
}

} // namespace

int CMXChangeHeight::Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager)
{
    // The dialog pointer is not set here. Until one is assigned, the arming click works but the
    // next returns early and leaves the tool armed.
    m_pVectorEngine = pVectorEngine;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    m_nMode = MX_MODE_CHANGE_HEIGHT;
    m_nStep = 0;
    return 1;
}

std::unique_ptr<CMXEntity> CMXChangeHeight::CloneEntity(const CMXEntity& entity)
{
    return entity.Clone();
}

void CMXChangeHeight::SetHeight(CMXEntity& entity, double z)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        static_cast<CMXPoint&>(entity).m_vtPoint.z = z;
        break;
    case MX_ENTITY_LINE:
        SetListHeight(static_cast<CMXLine&>(entity).m_mxVertices, z);
        break;
    case MX_ENTITY_POLYGON:
        // Each ring of the polygon gets the height; a null slot in the list is passed over.
        for (const auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            if (ring)
                SetListHeight(*ring, z);
        break;
    case MX_ENTITY_SYMBOL:
        static_cast<CMXSymbolEntity&>(entity).m_vtInsertion.z = z;
        break;
    case MX_ENTITY_TEXT:
        static_cast<CMXText&>(entity).m_vtInsertion.z = z;
        break;
    case MX_ENTITY_CIRCLE:
        static_cast<CMXCircle&>(entity).m_vtCentre.z = z;
        break;
    case MX_ENTITY_ELLIPSE:
        static_cast<CMXEllipse&>(entity).m_vtCentre.z = z;
        break;
    case MX_ENTITY_ARC:
        static_cast<CMXArc&>(entity).m_vtCentre.z = z;
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        SetListHeight(static_cast<CMXUserStyleLine&>(entity).m_mxVertices, z);
        break;
    default:
        break;
    }
}

short CMXChangeHeight::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    return OnLButtonDown(vtPoint.x, vtPoint.y, &select.m_listSelected);
}

short CMXChangeHeight::OnLButtonDown(double, double, CMXCursorList* pSelected)
{
    // The arming click looks neither at the selection nor at the dialog.
    if (m_nStep == 0) {
        m_nStep = 1;
        return MX_TOOL_DONE;
    }
    double z = 0.0;
    // A height field that holds no number was refused with a message: the tool stays armed.
    if (!m_pHeightDlg || !m_pHeightDlg->GetHeight(z))
        return MX_TOOL_DONE;
    // Disarmed before the edit, so the next click arms again however many copies are accepted.
    m_nStep = 0;
    CMXCursorList before;
    CMXCursorList after;
    if (pSelected && m_pVectorEngine) {
        // The loop runs over a snapshot of the pointers, so it holds even if replacing an entity
        // alters the selected list.
        const std::vector<CMXEntity*> entities(pSelected->begin(), pSelected->end());
        CMXEditedCopies copies(*m_pVectorEngine);
        for (CMXEntity* entity : entities) {
            if (!entity)
                continue;
            std::unique_ptr<CMXEntity> copy = CloneEntity(*entity);
            SetHeight(*copy, z);
            // An entity already at the height stays as it is: nothing of it changes.
            if (MXIsUnchangedCopy(*entity, *copy))
                continue;
            if (CMXEntity* added = copies.Put(*entity, std::move(copy))) {
                // Paired by position: entity n of before was replaced by entity n of after. A
                // refused copy enters neither list.
                before.AddTail(entity);
                after.AddTail(added);
            }
        }
        copies.Finish();
    }
    if (after.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, MX_MODE_CHANGE_HEIGHT);
    else if (after.GetCount() == 0 && pSelected && pSelected->GetCount() > 0)
        MXFrameServices().AddCommandMessage("선택한 객체는 모두 이미 그 높이여서 바뀐 객체가 없습니다.",
                                            MX_COMMAND_INFO);
    return MX_TOOL_CHANGED;
}

short CMXChangeHeight::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return MX_TOOL_DONE;
}
