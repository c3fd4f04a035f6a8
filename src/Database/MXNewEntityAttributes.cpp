#include "Database/MXNewEntityAttributes.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXEditAttributes.h"
#include "Vector/Edit/MXViewCodes.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <string>
#include <vector>

int MXRecordNewEntityAttributes(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity)
{
    if (!pEngine)
        return 0;
    CMXSystemLayer* layer = dataSet.FindSystemLayerById(entity.m_nLayerId);
    if (!layer)
        return 0;
    CMXUserLayer* group = dataSet.m_mxUserLayerList.FindById(layer->m_nUserLayerId);
    if (!group)
        return 0;
    const std::string table = group->m_pszName;
    std::vector<std::string> values;
    bool bFromHistory = false;
    // The field count is asked again for every field: a table can change under a store
    // that other windows write to.
    for (std::int16_t i = 0; i < pEngine->GetFieldCount(table) && !bFromHistory; ++i) {
        std::int16_t nFound = 0;
        std::string value = pEngine->GetValueByIndex(nFound, table, entity.m_nId, i);
        if (nFound) {
            values.push_back(value);
            continue;
        }
        const CMXAttributeHistory& history = pEngine->m_history;
        bool bMatched = false;
        for (int n = 0; n < history.GetCount() && !bMatched; ++n) {
            const CMXAttributeChangeRecord& record = history.GetRecord(n);
            if (record.m_nEntityId != entity.m_nId)
                continue;
            values.insert(values.end(), record.m_arrValues.begin(), record.m_arrValues.end());
            bMatched = true;
        }
        if (bMatched)
            bFromHistory = true;
        else
            values.emplace_back();
    }
    pEngine->m_history.AddRecord(entity.m_nId, table, static_cast<std::int16_t>(MX_MODE_COPY), values);
    return 1;
}

void MXInstallNewEntityAttributes()
{
    MXSetNewEntityRecorder(&MXRecordNewEntityAttributes);
}
