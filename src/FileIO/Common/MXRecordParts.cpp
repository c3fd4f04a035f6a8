#include "FileIO/Common/MXRecordParts.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXEntity.h"

#include <algorithm>
#include <map>

namespace {

// Whether two of the entities hold the same id. Ids in a range of a few times the
// count are marked in a table; any others make the answer a careful yes.
bool HasRepeatedId(const std::vector<CMXEntity*>& entities)
{
    const std::size_t nLimit = entities.size() * 4 + 1024;
    std::vector<bool> seen;
    for (const CMXEntity* entity : entities) {
        if (entity->m_nId < 0 || static_cast<std::size_t>(entity->m_nId) >= nLimit)
            return true;
        const auto at = static_cast<std::size_t>(entity->m_nId);
        if (at >= seen.size())
            seen.resize(std::min(nLimit, std::max(at + 1, seen.size() * 2)));
        if (seen[at])
            return true;
        seen[at] = true;
    }
    return false;
}

} // namespace

std::vector<MXRecordParts> MXGroupRecordParts(const std::vector<CMXEntity*>& entities, const CMXDBEngine* engine)
{
    std::vector<MXRecordParts> records;
    const bool bDbase = engine && engine->m_nKind == MX_DBKIND_DBASE;
    // Without shared records every entity reads the row of its own id: records join only
    // where two entities hold the same id, which is told without the maps below.
    if ((!bDbase || engine->m_dbaseSharedRecords.empty()) && !HasRepeatedId(entities)) {
        records.reserve(entities.size());
        for (CMXEntity* entity : entities)
            records.push_back({entity, {}});
        return records;
    }
    // An entity without a row yet (made since the file was read) shares none.
    const auto rowOf = [&](const CMXEntity& entity) {
        const int nRow = bDbase ? engine->DbaseRecordOf(entity.m_nId) : entity.m_nId;
        return nRow < 0 && bDbase ? -1 - entity.m_nId : nRow;
    };
    const auto joins = [bDbase](const CMXEntity& entity) {
        return entity.GetType() == MX_ENTITY_LINE || (bDbase && entity.GetType() == MX_ENTITY_POLYGON);
    };
    // The record of each row: the entity holding it (id equal to the row), or the first
    // entity met that reads it.
    std::map<int, CMXEntity*> holder;
    for (CMXEntity* entity : entities) {
        const int nRow = rowOf(*entity);
        auto [it, bNew] = holder.emplace(nRow, entity);
        if (!bNew && entity->m_nId == nRow && it->second->m_nId != nRow)
            it->second = entity;
    }
    std::map<CMXEntity*, std::size_t> at;
    std::vector<CMXEntity*> further;
    for (CMXEntity* entity : entities) {
        CMXEntity* first = holder[rowOf(*entity)];
        if (first != entity && joins(*entity) && first->GetType() == entity->GetType()) {
            further.push_back(entity);
            continue;
        }
        at[entity] = records.size();
        records.push_back({entity, {}});
    }
    for (CMXEntity* entity : further)
        records[at[holder[rowOf(*entity)]]].second.push_back(entity);
    return records;
}
