/*
 * Keeps one process-wide list of borrowed observer pointers and passes each notification on to it
 * synchronously, in registration order. Notices about leaving objects also advance a counter,
 * which holders of picks compare with the value they saw earlier.
 */
#include "Vector/Engine/MXDataSetObserver.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<IMXDataSetObserver*>& Observers()
{
    static std::vector<IMXDataSetObserver*> observers;
    return observers;
}

// Store moves leave this unchanged, because the entities and their engine stay the same objects.
unsigned g_nLeavingCount = 0;

// Tells each observer registered now that is still registered when its turn comes: one
// observer's answer may end another (a tool the view ends goes, and its registration
// with it).
template <typename Tell> void TellObservers(const Tell& tell, bool bLeaving = true)
{
    if (bLeaving)
        ++g_nLeavingCount;
    // Iterating a copy keeps the loop valid when an observer adds or removes registrations while
    // being told; one added meanwhile waits for the next notification.
    const std::vector<IMXDataSetObserver*> observers = Observers();
    for (IMXDataSetObserver* observer : observers)
        if (std::find(Observers().begin(), Observers().end(), observer) != Observers().end())
            tell(*observer);
}

} // namespace

void MXAddDataSetObserver(IMXDataSetObserver* observer)
{
    // Null and repeated registrations are ignored, so a single removal is enough.
    if (observer && std::find(Observers().begin(), Observers().end(), observer) == Observers().end())
        Observers().push_back(observer);
}

void MXRemoveDataSetObserver(IMXDataSetObserver* observer)
{
    std::erase(Observers(), observer);
}

void MXNotifyObjectsLeaving()
{
    TellObservers([](IMXDataSetObserver& observer) { observer.OnObjectsLeaving(); });
}

void MXNotifyDataSetLeaving(CMXVectorEngine& dataSet)
{
    TellObservers([&dataSet](IMXDataSetObserver& observer) { observer.OnDataSetLeaving(dataSet); });
}

void MXNotifyStoreMoving(CMXVectorEngine& dataSet)
{
    TellObservers([&dataSet](IMXDataSetObserver& observer) { observer.OnStoreMoving(dataSet); }, false);
}

void MXNotifyStoreMoved(CMXVectorEngine& dataSet)
{
    TellObservers([&dataSet](IMXDataSetObserver& observer) { observer.OnStoreMoved(dataSet); }, false);
}

unsigned MXObjectsLeavingCount()
{
    return g_nLeavingCount;
}
