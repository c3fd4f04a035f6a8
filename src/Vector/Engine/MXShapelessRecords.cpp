/*
 * Keeps the ids of records without geometry in one process-wide table, keyed by the data set's
 * address and then by layer number. Adding and looking up also compare the layer's name, and each
 * function that touches the table holds the mutex while it does. The count walks the layers the
 * data set has now, and the loss line is built from that count. Entries stay until
 * MXForgetShapelessRecords is called for the data set.
 */
#include "Vector/Engine/MXShapelessRecords.h"

#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// A layer's records, with the layer's name: a layer made later under the number of one
// that is gone does not take its records.
struct LayerRecords
{
    std::string name;
    MXShapelessRecords records;
};

// By data set, then by layer number. The batch converter reads maps on a thread of its own.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<const CMXVectorEngine*, std::map<short, LayerRecords>>& Registry()
{
    static std::map<const CMXVectorEngine*, std::map<short, LayerRecords>> registry;
    return registry;
}

} // namespace

// Returns a copy, so the caller can go on using it after the lock is released and the table
// changes.
MXShapelessRecords MXShapelessRecordsOf(const CMXVectorEngine& dataSet, const CMXSystemLayer& layer)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    const auto set = Registry().find(&dataSet);
    if (set == Registry().end())
        return {};
    const auto found = set->second.find(layer.m_nLayerId);
    if (found == set->second.end() || found->second.name != layer.m_pszName)
        return {};
    return found->second.records;
}

void MXAddShapelessRecord(const CMXVectorEngine& dataSet, const CMXSystemLayer& layer, int nId, int nShapeType)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    LayerRecords& entry = Registry()[&dataSet][layer.m_nLayerId];
    // A new entry has an empty name and one left by a gone layer usually another name; either is
    // replaced by an empty entry under this layer's name.
    if (entry.name != layer.m_pszName)
        entry = LayerRecords{layer.m_pszName, {}};
    std::vector<int>& ids = entry.records.ids;
    // Keeps the ids ascending and lets duplicates stand: adding 5 to 3, 5, 9 gives 3, 5, 5, 9.
    ids.insert(std::upper_bound(ids.begin(), ids.end(), nId), nId);
    if (entry.records.nShapeType == 0)
        entry.records.nShapeType = nShapeType;
}

// Must not hold the lock here: MXShapelessRecordsOf takes it for each layer, and one thread cannot
// lock a std::mutex twice.
int MXShapelessRecordCount(const CMXVectorEngine& dataSet)
{
    std::size_t nCount = 0;
    for (const CMXUserLayer* user : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : user->m_mxSystemLayerList)
            nCount += MXShapelessRecordsOf(dataSet, *layer).ids.size();
    return static_cast<int>(nCount);
}

std::string MXShapelessRecordLoss(const CMXVectorEngine& dataSet)
{
    const int nCount = MXShapelessRecordCount(dataSet);
    if (nCount == 0)
        return std::string();
    return "도형이 없는 레코드 " + std::to_string(nCount) + "개는 속성 행과 함께 저장되지 않습니다.";
}

// The key is an address, so entries left behind could be found by a data set made later at the
// same address.
void MXForgetShapelessRecords(const CMXVectorEngine& dataSet)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(&dataSet);
}
