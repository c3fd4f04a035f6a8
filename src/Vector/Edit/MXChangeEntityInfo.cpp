/*
 * Gives the selected entities the line style or layer chosen in an info dialog. A left click with
 * a selection arms the tool (step 1) and enables the dialog's apply button. Apply then changes a
 * clone of each entity, hands it to CMXEditedCopies and records the old and new entities for undo.
 * The selection is held by pointer between these calls, so the list must outlive them.
 */
#include "Vector/Edit/MXChangeEntityInfo.h"

#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Edit/MXChangeOptions.h"
#include "Vector/Edit/MXEditedCopy.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"

#include <vector>

int CMXChangeEntityInfo::Init(CMXVectorEngine* pVectorEngine, CMXUndoManager* pUndoManager)
{
    m_pVectorEngine = pVectorEngine;
    m_pUndoManager = pUndoManager;
    m_nMode = MX_MODE_CHANGE_ENTITY;
    m_pSelected = nullptr;
    m_nStep = 0;
    return 1;
}

short CMXChangeEntityInfo::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    return OnLButtonDown(vtPoint.x, vtPoint.y, &select.m_listSelected);
}

short CMXChangeEntityInfo::OnLButtonDown(double, double, CMXCursorList* pSelected)
{
    // Kept even when null or empty, as Apply tells the two apart: null brings a message, an empty
    // list ends quietly.
    m_pSelected = pSelected;
    if (m_nStep == 1 || !pSelected || pSelected->GetCount() == 0)
        return MX_TOOL_DONE;
    m_nStep = 1;
    if (m_pInfoDlg)
        m_pInfoDlg->EnableApply(true);
    return MX_TOOL_DONE;
}

short CMXChangeEntityInfo::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return OnRButtonDown();
}

short CMXChangeEntityInfo::OnRButtonDown()
{
    if (m_nStep == 0)
        return MX_TOOL_DONE;
    // With entities still selected the tool stays armed.
    if (!m_pSelected || m_pSelected->GetCount() == 0)
        Disarm();
    return MX_TOOL_CHANGED;
}

void CMXChangeEntityInfo::Disarm()
{
    if (m_pInfoDlg)
        m_pInfoDlg->EnableApply(false);
    m_nStep = 0;
}

// By-layer and own style exclude each other: when by-layer is switched on, colour, line type and
// width are ignored even if flagged. The layer number is taken only in that case.
void CMXChangeEntityInfo::ChangeCopy(CMXEntity& copy) const
{
    if (!m_pInfoDlg)
        return;
    const int nFlags = m_pInfoDlg->GetChangeFlags();
    const bool bOwnStyle = m_pInfoDlg->GetByLayerChoice() == MX_BYLAYER_CLEAR;
    if (nFlags & MX_CHANGE_BYLAYER) {
        copy.SetByLayer(!bOwnStyle);
        if (!bOwnStyle && (nFlags & MX_CHANGE_LAYER))
            copy.m_nLayerId = m_pInfoDlg->GetLayerNumber();
    }
    if (!(nFlags & MX_CHANGE_BYLAYER) || bOwnStyle) {
        if (nFlags & MX_CHANGE_COLOR)
            copy.m_crLineColor = m_pInfoDlg->GetColor();
        if (nFlags & MX_CHANGE_LINE_TYPE)
            copy.m_nLineType = m_pInfoDlg->GetLineType();
        if (nFlags & MX_CHANGE_WIDTH)
            copy.m_nLineWidth = m_pInfoDlg->GetWidth();
    }
}

short CMXChangeEntityInfo::Apply()
{
    if (!m_pSelected) {
        MXMessageBox("Entity를 선택하여 주십시오");
        Disarm();
        return MX_TOOL_NONE;
    }
    if (m_pSelected->GetCount() == 0 || !m_pVectorEngine) {
        Disarm();
        return MX_TOOL_NONE;
    }
    CMXCursorList before;
    CMXCursorList after;
    // The loop runs over its own copy, so it does not depend on the selection list staying
    // unchanged meanwhile.
    const std::vector<CMXEntity*> entities(m_pSelected->begin(), m_pSelected->end());
    CMXEditedCopies copies(*m_pVectorEngine);
    for (CMXEntity* entity : entities) {
        if (!entity)
            continue;
        std::unique_ptr<CMXEntity> copy = entity->Clone();
        ChangeCopy(*copy);
        // An entity whose copy is not taken enters neither list, which keeps before and after
        // paired: three entities with one refused give two and two.
        if (CMXEntity* added = copies.Put(*entity, std::move(copy))) {
            before.AddTail(entity);
            after.AddTail(added);
        }
    }
    copies.Finish();
    if (after.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, MX_MODE_CHANGE_ENTITY);
    Disarm();
    return after.GetCount() > 0 ? MX_TOOL_CHANGED : MX_TOOL_NONE;
}
