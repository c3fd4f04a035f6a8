/*
 * Holds the steps that the refinement commands share: choosing the dialogs, checking the selection
 * and deleting an entity's attribute record. TableOf gives an empty name when the entity has no
 * system or user layer, and DeleteRecord then does nothing.
 */
#include "general/MXGenerRefine.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "general/MXGenerRefineDialogs.h"

IMXRefineDialogs& CMXGenerRefineCommand::RefineDialogs() const
{
    return m_pRefineDialogs ? *m_pRefineDialogs : MXRefineDialogs();
}

short CMXGenerRefineCommand::CheckSelection(const CMXSelect* pSelect)
{
    // An unfinished selection is answered first, before its list is looked at.
    if (!pSelect || pSelect->m_nSelectState != MX_SELECT_DONE)
        return MX_TOOL_CHANGED;
    if (pSelect->m_listSelected.GetCount() == 0)
        return MX_TOOL_NONE;
    return 0;
}

std::string CMXGenerRefineCommand::TableOf(const CMXEntity& entity)
{
    if (!entity.m_pSystemLayer || !entity.m_pSystemLayer->m_pUserLayer)
        return std::string();
    return entity.m_pSystemLayer->m_pUserLayer->m_pszName;
}

void CMXGenerRefineCommand::DeleteRecord(const CMXEntity& entity) const
{
    const std::string table = TableOf(entity);
    if (m_pDBEngine && !table.empty())
        m_pDBEngine->DeleteRecord(table, entity.m_nId);
}
