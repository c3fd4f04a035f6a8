#include "Database/MXEditEntityAttributes.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Edit/MXViewCodes.h"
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

} // namespace

std::vector<std::string> MXSourceAttributeValues(CMXDBEngine& engine, const std::string& table, int nSourceId)
{
    std::vector<std::string> values;
    // The field count is asked again for every field: a table can change under a store
    // that other windows write to.
    for (std::int16_t i = 0; i < engine.GetFieldCount(table); ++i) {
        std::int16_t nFound = 0;
        std::string value = engine.GetValueByIndex(nFound, table, nSourceId, i);
        if (nFound) {
            values.push_back(value);
            continue;
        }
        const CMXAttributeHistory& history = engine.m_history;
        for (int n = 0; n < history.GetCount(); ++n) {
            const CMXAttributeChangeRecord& record = history.GetRecord(n);
            if (record.m_nEntityId == nSourceId) {
                values.insert(values.end(), record.m_arrValues.begin(), record.m_arrValues.end());
                return values;
            }
        }
        values.emplace_back();
    }
    return values;
}

int MXRecordCopiedEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& source,
                                   const CMXEntity& copy)
{
    std::string table;
    if (!pEngine || !TableOf(dataSet, copy, table))
        return 0;
    pEngine->m_history.AddRecord(copy.m_nId, table, static_cast<std::int16_t>(MX_MODE_COPY),
                                 MXSourceAttributeValues(*pEngine, table, source.m_nId));
    return 1;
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
}
