// Bringing the attribute tables in line with the edit history around a save.
#include "Database/MXDBEngine.h"

#include "Database/MXDbaseReadHold.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXChangeKind.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <unordered_set>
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

CMXDBEngine::EditRows CMXDBEngine::RowsOfRecord(const CMXUndoRecord& record, std::uint16_t flags) const
{
    EditRows rows;
    if ((flags & CT_CREATE) && (flags & CT_SOURCE_GROUPS)) {
        // Groups of sources and of results, each ended by a null, the n-th of one list
        // belonging to the n-th of the other; a result takes its group's first source.
        // A grouped edit that kept its sources (a join with operation 91) recorded them as
        // the extra list of an addition.
        const CMXCursorList& sources = record.m_nKind == MX_UNDO_ADDED ? record.m_mxExtraList : record.m_mxBeforeList;
        auto result = record.m_mxAfterList.begin();
        const auto resultEnd = record.m_mxAfterList.end();
        std::vector<const CMXEntity*> group;
        for (const CMXEntity* source : sources) {
            if (source) {
                group.push_back(source);
                continue;
            }
            for (; result != resultEnd; ++result) {
                if (!*result) {
                    ++result;
                    break;
                }
                if (!group.empty())
                    rows.made.emplace_back(*result, group.front());
            }
            if (flags & CT_DELETE)
                rows.removed.insert(rows.removed.end(), group.begin(), group.end());
            group.clear();
        }
        return rows;
    }
    if (flags & CT_CREATE) {
        // Copies: each result takes the next entity of the extra list, when there is one.
        auto source = record.m_mxExtraList.begin();
        const auto sourceEnd = record.m_mxExtraList.end();
        for (const CMXEntity* made : record.m_mxAfterList) {
            if (!made)
                break;
            const CMXEntity* from = source != sourceEnd ? *source : nullptr;
            if (from)
                ++source;
            rows.made.emplace_back(made, from);
        }
        return rows;
    }
    if (flags & CT_DELETE)
        for (const CMXEntity* removed : record.m_mxBeforeList) {
            if (!removed)
                break;
            rows.removed.push_back(removed);
        }
    return rows;
}

bool CMXDBEngine::HasRecordOf(const std::string& table, int nId)
{
    const std::unique_ptr<MXStringArray> values = GetRecordValues(table, nId, 1);
    return values && !values->empty();
}

void CMXDBEngine::GiveRow(const std::string& table, int nMade, int nSource)
{
    if (IsDbaseFileTable(table) || m_nKind == MX_DBKIND_ZRN) {
        // A dBase file worked on in place is laid out again by the map writer, which takes
        // the source's row for the made entity: written into the file now, the row would
        // land on a record number the writer is about to change. A .zrn is read from its
        // file, whose rows no edit changes before the save.
        if (m_strDbaseWorking.empty() || !IsDbaseFileTable(table)) {
            if (nSource >= 0 && nSource != nMade)
                m_rowSources[nMade] = nSource;
            return;
        }
        // The store's edits take the source's record, bytes and all, as a new record of the
        // made entity's.
        if (nSource >= 0)
            Dbase().CopyRecords({{nMade, nSource}});
        return;
    }
    if (nSource >= 0)
        CopyRecord(table, nMade, nSource);
    else
        InsertEmptyRecord(table, nMade);
    ApplyJoinedValues(table, nMade);
}

void CMXDBEngine::GiveRowsMadeBy(const CMXUndoRecord& record, CMXVectorEngine* dataSet)
{
    if (record.m_nDataSetId != m_nDataSetId || !dataSet)
        return;
    const std::uint16_t flags = MXFWDGetChangeKind(static_cast<std::uint16_t>(record.m_nOperation));
    if (!(flags & CT_CREATE))
        return;
    const EditRows rows = RowsOfRecord(record, flags);
    // The rows of a dBase file's own table are copied in one pass over its edits.
    std::vector<std::pair<int, int>> fileRows;
    for (const auto& [made, source] : rows.made) {
        // An entity made from nothing gets its empty row with the save.
        if (!source)
            continue;
        const std::string* table = TableOf(made, dataSet);
        if (!table)
            continue;
        if (IsDbaseFileTable(*table) && !m_strDbaseWorking.empty()) {
            fileRows.emplace_back(made->m_nId, source->m_nId);
            continue;
        }
        if (HasRecordOf(*table, made->m_nId) || !HasRecordOf(*table, source->m_nId))
            continue;
        GiveRow(*table, made->m_nId, source->m_nId);
        if (HasRecordOf(*table, made->m_nId))
            m_madeRows.insert(made->m_nId);
    }
    if (!fileRows.empty())
        Dbase().CopyRecords(fileRows);
}

int CMXDBEngine::RowSourceOf(int nId) const
{
    int nSource = -1;
    // A copy of a copy takes the row its own source takes: the walk ends at an entity that
    // had a row, and never takes more steps than there are names (no loop can hold it).
    for (std::size_t n = 0; n <= m_rowSources.size(); ++n) {
        const auto it = m_rowSources.find(nSource < 0 ? nId : nSource);
        if (it == m_rowSources.end())
            break;
        nSource = it->second;
    }
    return nSource;
}

void CMXDBEngine::ApplyEditHistory()
{
    if (!m_pUndoManager)
        return;
    // Only this data set's records reach its tables and leave the history: the waiting
    // edits of the other data sets stay undoable and wait for their own save.
    ApplyEditRecords(true);
    m_pUndoManager->ForgetDataSet(m_nDataSetId);
    // The save wrote every made entity's row where the entity is.
    m_rowSources.clear();
}

void CMXDBEngine::CatchUpWithEditHistory()
{
    if (m_pUndoManager)
        ApplyEditRecords(true);
}

void CMXDBEngine::GiveMadeEntitiesTheirRows()
{
    if (m_pUndoManager)
        ApplyEditRecords(false);
}

void CMXDBEngine::ApplyEditRecords(bool bDeletions)
{
    struct Removed
    {
        const CMXEntity* entity;
        CMXVectorEngine* dataSet;
    };
    std::vector<Removed> removed;
    // Whether each made entity has a row is read from the dBase file many times over.
    const CMXDbaseReadHold hold(m_nKind == MX_DBKIND_DBASE ? DbaseFile() : std::string());
    for (const auto& record : m_pUndoManager->GetUndoList()) {
        if (!record || record->m_nDataSetId != m_nDataSetId)
            continue;
        const std::uint16_t flags = MXFWDGetChangeKind(static_cast<std::uint16_t>(record->m_nOperation));
        CMXVectorEngine* dataSet = DataSetOf(*record);
        EditRows rows = RowsOfRecord(*record, flags);
        // Every made entity first, in the order of the edits: a source is still in its
        // table when its results take its row, even when a later edit removes it.
        for (const auto& [made, source] : rows.made) {
            const std::string* table = TableOf(made, dataSet);
            if (!table || HasRecordOf(*table, made->m_nId))
                continue;
            GiveRow(*table, made->m_nId, source ? source->m_nId : -1);
        }
        for (const CMXEntity* entity : rows.removed)
            removed.push_back({entity, dataSet});
    }
    if (!bDeletions || (removed.empty() && m_madeRows.empty()))
        return;
    // A removed entity's row goes only when no entity holds its id now: a piece that took
    // its parent's id, or an entity put back, keeps the row.
    std::unordered_set<int> held;
    CMXVectorEngine* dataSet = !removed.empty() ? removed.front().dataSet : m_pVectorEngine;
    if (!dataSet && m_pUndoManager->m_pMapFileSet)
        dataSet = m_pUndoManager->m_pMapFileSet->FindById(m_nDataSetId);
    if (dataSet)
        for (const CMXUserLayer* group : dataSet->m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : layer->m_mxEntityList)
                    held.insert(entity->m_nId);
    const CRemovalBatch batch(this);
    for (const Removed& each : removed) {
        const std::string* table = TableOf(each.entity, each.dataSet);
        if (!table || held.count(each.entity->m_nId) || IsDbaseFileTable(*table))
            continue;
        DeleteRecord(*table, each.entity->m_nId);
    }
    // A row given to an entity as it was made, whose edit was undone and not redone, is
    // no entity's: it goes too (a dBase file's writer never writes it).
    if (dataSet && !m_madeRows.empty())
        if (const std::unique_ptr<MXStringArray> tables = GetTableNames())
            for (const int nId : m_madeRows)
                if (!held.count(nId))
                    for (const std::string& table : *tables)
                        if (!IsDbaseFileTable(table) && HasRecordOf(table, nId))
                            DeleteRecord(table, nId);
    m_madeRows.clear();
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
