// Bringing the attribute tables in line with the edit history before a save.
#include "Database/MXDBEngine.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXChangeKind.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <vector>

CMXVectorEngine* CMXDBEngine::DataSetOf(const CMXUndoRecord& record) const
{
    if (m_pUndoManager->m_pMapFileSet)
        return m_pUndoManager->m_pMapFileSet->FindById(record.m_nDataSetId);
    // Without a map file set the engine's own data set is the only one there is.
    return m_pVectorEngine && m_pVectorEngine->m_nDataSetId == record.m_nDataSetId ? m_pVectorEngine : nullptr;
}

const std::string* CMXDBEngine::TableOf(const CMXEntity* entity, CMXVectorEngine* dataSet) const
{
    if (!entity || !dataSet)
        return nullptr;
    const CMXSystemLayer* layer = entity->m_pSystemLayer;
    if (!layer)
        layer = dataSet->FindSystemLayerById(entity->m_nLayerId);
    if (!layer)
        return nullptr;
    const CMXUserLayer* group = dataSet->FindUserLayerById(layer->m_nUserLayerId);
    return group ? &group->m_pszName : nullptr;
}

void CMXDBEngine::ApplyJoinedValues(const std::string& table, int nId)
{
    // The join records its result's values under the result's own id as second id.
    const CMXAttributeChangeRecord* joined = nullptr;
    for (int n = m_history.GetAppliedCount() - 1; n >= 0 && !joined; --n) {
        const CMXAttributeChangeRecord& each = m_history.GetRecord(n);
        if (each.m_nEntityId == nId && each.m_nSourceId == nId && each.m_nOpCode == 84)
            joined = &each;
    }
    if (!joined)
        return;
    const std::unique_ptr<MXStringArray> names = GetFieldNames(table);
    if (!names)
        return;
    for (std::size_t j = 1; j < names->size() && j < joined->m_arrValues.size(); ++j) {
        const std::string& name = (*names)[j];
        if (name == "면적" || name == "연장" || name == "층수")
            UpdateValue(table, name, joined->m_arrValues[j], nId);
    }
}

void CMXDBEngine::ApplyGroupedRecord(const CMXUndoRecord& record, std::uint16_t flags)
{
    CMXVectorEngine* dataSet = DataSetOf(record);
    auto result = record.m_mxAfterList.begin();
    const auto resultEnd = record.m_mxAfterList.end();
    // A grouped edit that kept its sources (a join with operation 91) recorded them as
    // the extra list of an addition.
    const CMXCursorList& sources = record.m_nKind == MX_UNDO_ADDED ? record.m_mxExtraList : record.m_mxBeforeList;
    std::vector<const CMXEntity*> group;
    for (const CMXEntity* source : sources) {
        if (source) {
            group.push_back(source);
            continue;
        }
        // The group is complete: its results are the next group of the after list.
        for (; result != resultEnd; ++result) {
            const CMXEntity* made = *result;
            if (!made) {
                ++result;
                break;
            }
            const std::string* table = TableOf(made, dataSet);
            if (table && !group.empty()) {
                CopyRecord(*table, made->m_nId, group.front()->m_nId);
                ApplyJoinedValues(*table, made->m_nId);
            }
        }
        if (flags & CT_DELETE) {
            for (const CMXEntity* removed : group)
                if (const std::string* table = TableOf(removed, dataSet))
                    DeleteRecord(*table, removed->m_nId);
        }
        group.clear();
    }
}

void CMXDBEngine::ApplyCreateRecord(const CMXUndoRecord& record)
{
    CMXVectorEngine* dataSet = DataSetOf(record);
    auto source = record.m_mxExtraList.begin();
    const auto sourceEnd = record.m_mxExtraList.end();
    for (const CMXEntity* made : record.m_mxAfterList) {
        if (!made)
            break;
        const std::string* table = TableOf(made, dataSet);
        if (!table)
            continue;
        const CMXEntity* from = source != sourceEnd ? *source : nullptr;
        if (source != sourceEnd && from)
            ++source;
        if (from)
            CopyRecord(*table, made->m_nId, from->m_nId);
        else
            InsertEmptyRecord(*table, made->m_nId);
    }
}

void CMXDBEngine::ApplyDeleteRecord(const CMXUndoRecord& record)
{
    CMXVectorEngine* dataSet = DataSetOf(record);
    for (const CMXEntity* removed : record.m_mxBeforeList) {
        if (!removed)
            break;
        if (const std::string* table = TableOf(removed, dataSet))
            DeleteRecord(*table, removed->m_nId);
    }
}

void CMXDBEngine::ApplyEditHistory()
{
    if (!m_pUndoManager)
        return;
    // Only this data set's records reach its tables and leave the history: the waiting
    // edits of the other data sets stay undoable and wait for their own save.
    ApplyEditRecords();
    m_pUndoManager->ForgetDataSet(m_nDataSetId);
}

void CMXDBEngine::CatchUpWithEditHistory()
{
    if (m_pUndoManager)
        ApplyEditRecords();
}

void CMXDBEngine::ApplyEditRecords()
{
    {
        const CRemovalBatch batch(this);
        for (const auto& record : m_pUndoManager->GetUndoList()) {
            if (!record || record->m_nDataSetId != m_nDataSetId)
                continue;
            const std::uint16_t flags = MXFWDGetChangeKind(static_cast<std::uint16_t>(record->m_nOperation));
            if ((flags & CT_CREATE) && (flags & CT_SOURCE_GROUPS))
                ApplyGroupedRecord(*record, flags);
            else if (flags & CT_CREATE)
                ApplyCreateRecord(*record);
            else if (flags & CT_DELETE)
                ApplyDeleteRecord(*record);
        }
    }
}

int CMXDBEngine::HasDeleteOrModifyEdits() const
{
    if (!m_pUndoManager)
        return 0;
    for (const auto& record : m_pUndoManager->GetUndoList())
        if (record && (record->m_nKind == MX_UNDO_DELETED || record->m_nKind == MX_UNDO_MODIFIED ||
                       record->m_nKind == MX_UNDO_STRUCTURE))
            return 1;
    return 0;
}
