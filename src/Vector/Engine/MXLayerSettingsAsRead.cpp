/*
 * Keeps a copy of each data set's group and layer settings in one table keyed by the data set's
 * address, with a mutex around every access to it. A note replaces the earlier one for the same
 * data set.
 */
#include "Vector/Engine/MXLayerSettingsAsRead.h"

#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <mutex>

namespace {

// Data sets are read, edited and destroyed on the window's thread; the lock keeps a
// batch conversion's reads apart all the same.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<const CMXVectorEngine*, MXLayerSettingsAsRead>& Noted()
{
    static std::map<const CMXVectorEngine*, MXLayerSettingsAsRead> noted;
    return noted;
}

} // namespace

void MXNoteLayerSettingsAsRead(const CMXVectorEngine& dataSet)
{
    MXLayerSettingsAsRead settings;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        settings.groups[group->m_nLayerId] = MXSettingsOf(*group);
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            settings.layers[layer->m_nLayerId] = MXSettingsOf(*layer);
    }
    const std::lock_guard<std::mutex> hold(Lock());
    Noted()[&dataSet] = std::move(settings);
}

// The pointer outlives the lock: map entries stay put when others come or go, so it holds until
// this data set is forgotten.
const MXLayerSettingsAsRead* MXFindLayerSettingsAsRead(const CMXVectorEngine& dataSet)
{
    const std::lock_guard<std::mutex> hold(Lock());
    const auto found = Noted().find(&dataSet);
    return found == Noted().end() ? nullptr : &found->second;
}

// Must be called when a data set goes, or a later one at the same address would find its settings.
void MXForgetLayerSettingsAsRead(const CMXVectorEngine& dataSet)
{
    const std::lock_guard<std::mutex> hold(Lock());
    Noted().erase(&dataSet);
}
