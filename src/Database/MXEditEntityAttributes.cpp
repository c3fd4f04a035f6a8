#include "Database/MXEditEntityAttributes.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Edit/MXModifyEntity.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <string>
#include <vector>

namespace {

// The table of the entity's layer group; false when the layer or the group is missing.
bool TableOf(CMXVectorEngine& dataSet, const CMXEntity& entity, std::string& table)
{
    const CMXSystemLayer* layer = dataSet.FindSystemLayerById(entity.m_nLayerId);
    const CMXUserLayer* group = layer ? dataSet.m_mxUserLayerList.FindById(layer->m_nUserLayerId) : nullptr;
    if (!group)
        return false;
    table = group->m_pszName;
    return true;
}

// The entity's attribute row: each field's value from the store; at the first field
// the store does not have, the values of the entity's first history record instead
// (all of them, ending the row), or "" for that field when it has none.
std::vector<std::string> AttributeRowOf(CMXDBEngine& engine, const std::string& table, int nEntityId)
{
    std::vector<std::string> values;
    bool bFromHistory = false;
    // The field count is asked again for every field: a table can change under a store
    // that other windows write to.
    for (std::int16_t i = 0; i < engine.GetFieldCount(table) && !bFromHistory; ++i) {
        std::int16_t nFound = 0;
        std::string value = engine.GetValueByIndex(nFound, table, nEntityId, i);
        if (nFound) {
            values.push_back(value);
            continue;
        }
        const CMXAttributeHistory& history = engine.m_history;
        for (int n = 0; n < history.GetAppliedCount() && !bFromHistory; ++n) {
            const CMXAttributeChangeRecord& record = history.GetRecord(n);
            if (record.m_nEntityId != nEntityId)
                continue;
            values.insert(values.end(), record.m_arrValues.begin(), record.m_arrValues.end());
            bFromHistory = true;
        }
        if (!bFromHistory)
            values.emplace_back();
    }
    return values;
}

} // namespace

std::vector<std::string> MXSourceAttributeValues(CMXDBEngine& engine, const std::string& table, int nSourceId)
{
    return AttributeRowOf(engine, table, nSourceId);
}

int MXRecordCopiedEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& source,
                                   const CMXEntity& copy)
{
    std::string table;
    if (!pEngine || !TableOf(dataSet, copy, table))
        return 0;
    pEngine->m_history.AddRecord(copy.m_nId, table, static_cast<std::int16_t>(MX_MODE_COPY),
                                 AttributeRowOf(*pEngine, table, source.m_nId));
    return 1;
}

int MXRecordPieceAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& replaced,
                            const std::vector<const CMXEntity*>& pieces, short nOperation, bool bNameSource)
{
    std::string table;
    // Without the replaced entity's layer or layer group there is no table to record in;
    // the edit itself stands.
    if (!pEngine || !TableOf(dataSet, replaced, table))
        return 0;
    const std::vector<std::string> row = AttributeRowOf(*pEngine, table, replaced.m_nId);
    int nRecords = 0;
    for (const CMXEntity* piece : pieces) {
        if (!piece)
            continue;
        if (bNameSource)
            pEngine->m_history.AddRecordWithSource(piece->m_nId, replaced.m_nId, table, nOperation, row);
        else
            pEngine->m_history.AddRecord(piece->m_nId, table, nOperation, row);
        ++nRecords;
    }
    return nRecords;
}

int MXRecordDeletedEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    std::string table;
    if (!pEngine || !TableOf(dataSet, entity, table))
        return 0;
    pEngine->m_history.AddRecord(entity.m_nId, table, static_cast<std::int16_t>(MX_MODE_DELETE), {});
    return 1;
}

void MXInstallEditEntityAttributes()
{
    MXSetEditAttributeRecorders(&MXRecordCopiedEntityAttributes, &MXRecordDeletedEntityAttributes);
    MXSetPieceAttributeRecorder(&MXRecordPieceAttributes);
}
