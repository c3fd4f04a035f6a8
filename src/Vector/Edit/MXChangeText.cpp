/*
 * Changes the selected texts when the dialog's apply is pressed, not on a click. A left click
 * stores the pointer to the selection and enables the button, a right click takes that back, and
 * Apply reads the flags, checks the chosen style once, then clones, changes and replaces each
 * text. m_bApplyEnabled keeps repeated left clicks from enabling the button again. ChangeCopy
 * reads the dialog anew for each copy, so the dialog has to outlive the whole of Apply.
 */
#include "Vector/Edit/MXChangeText.h"

#include "Platform/Prompt.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Edit/MXChangeOptions.h"
#include "Vector/Edit/MXEditedCopy.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <vector>

int CMXChangeText::Init(CMXVectorEngine* pVectorEngine, CMXUndoManager* pUndoManager)
{
    m_pVectorEngine = pVectorEngine;
    m_pUndoManager = pUndoManager;
    m_nMode = MX_MODE_CHANGE_TEXT;
    m_pSelected = nullptr;
    m_bApplyEnabled = 0;
    return 1;
}

short CMXChangeText::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    return OnLButtonDown(vtPoint.x, vtPoint.y, &select.m_listSelected);
}

short CMXChangeText::OnLButtonDown(double, double, CMXCursorList* pSelected)
{
    // Borrowed and not copied: Apply works on what the list holds at that time, so the list has to
    // live until the next click or Init.
    m_pSelected = pSelected;
    if (m_bApplyEnabled == 0 && pSelected && pSelected->GetCount() > 0) {
        m_bApplyEnabled = 1;
        if (m_pTextInfoDlg)
            m_pTextInfoDlg->EnableApply(true);
    }
    return MX_TOOL_DONE;
}

short CMXChangeText::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return OnRButtonDown();
}

short CMXChangeText::OnRButtonDown()
{
    if (m_bApplyEnabled == 0)
        return MX_TOOL_DONE;
    DisableApply();
    return MX_TOOL_CHANGED;
}

void CMXChangeText::DisableApply()
{
    if (m_pTextInfoDlg)
        m_pTextInfoDlg->EnableApply(false);
    m_bApplyEnabled = 0;
}

bool CMXChangeText::ChangeCopy(CMXText& copy, int nFlags) const
{
    if (nFlags & MX_CHANGE_TEXT_STYLE) {
        // The style comes first so that a missing one returns before any field of the copy is
        // touched. Id and pointer are set together to keep them in agreement.
        CMXTextStyle* style = m_pVectorEngine->FindTextStyleById(m_pTextInfoDlg->GetTextStyleNumber());
        if (!style)
            return false;
        copy.m_nTextStyleId = style->m_nTextStyleId;
        copy.m_pTextStyle = style;
    }
    if (nFlags & MX_CHANGE_ALIGNMENT)
        copy.SetAlignment(m_pTextInfoDlg->GetAlignment());
    if (nFlags & MX_CHANGE_ANGLE)
        copy.m_nAngle = static_cast<int>(m_pTextInfoDlg->GetAngle()); // whole degrees, toward zero
    if (nFlags & MX_CHANGE_STRING)
        copy.SetText(m_pTextInfoDlg->GetText().c_str());
    return true;
}

short CMXChangeText::Apply()
{
    // Null means that no click has handed over a list since Init. The user is told only in this
    // case; an empty selection ends silently below.
    if (!m_pSelected) {
        MXMessageBox("Text를 선택하여 주십시오");
        DisableApply();
        return MX_TOOL_NONE;
    }
    if (m_pSelected->GetCount() == 0 || !m_pVectorEngine || !m_pTextInfoDlg) {
        DisableApply();
        return MX_TOOL_NONE;
    }
    // Cleared before the early returns below, so after each of them a left click on a selection
    // enables the button again.
    m_bApplyEnabled = 0;
    int nFlags = 0;
    if (!m_pTextInfoDlg->GetChangeFlags(nFlags) || nFlags == 0)
        return MX_TOOL_NONE;
    // A style list filled before styles were deleted, or a data set without styles, offers
    // no style that the texts could take.
    if ((nFlags & MX_CHANGE_TEXT_STYLE) && !m_pVectorEngine->FindTextStyleById(m_pTextInfoDlg->GetTextStyleNumber())) {
        MXMessageBox("선택한 글꼴이 지도에 없습니다.");
        return MX_TOOL_NONE;
    }
    CMXCursorList before;
    CMXCursorList after;
    const std::vector<CMXEntity*> entities(m_pSelected->begin(), m_pSelected->end());
    CMXEditedCopies copies(*m_pVectorEngine);
    for (CMXEntity* entity : entities) {
        if (!entity || entity->GetType() != MX_ENTITY_TEXT)
            continue;
        std::unique_ptr<CMXEntity> copy = entity->Clone();
        if (!ChangeCopy(static_cast<CMXText&>(*copy), nFlags))
            continue;
        if (CMXEntity* added = copies.Put(*entity, std::move(copy))) {
            before.AddTail(entity);
            after.AddTail(added);
        }
    }
    copies.Finish();
    if (after.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, MX_MODE_CHANGE_TEXT);
    // Counts accepted replacements, not selected entities: with five selected, two of them texts
    // and one copy refused, after holds one and the result is MX_TOOL_CHANGED.
    return after.GetCount() > 0 ? MX_TOOL_CHANGED : MX_TOOL_NONE;
}
