#include "Vector/Engine/MXDataSetObserver.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<IMXDataSetObserver*>& Observers()
{
    static std::vector<IMXDataSetObserver*> observers;
    return observers;
}

unsigned g_nLeavingCount = 0;

} // namespace

void MXAddDataSetObserver(IMXDataSetObserver* observer)
{
    if (observer && std::find(Observers().begin(), Observers().end(), observer) == Observers().end())
        Observers().push_back(observer);
}

void MXRemoveDataSetObserver(IMXDataSetObserver* observer)
{
    std::erase(Observers(), observer);
}

void MXNotifyObjectsLeaving()
{
    ++g_nLeavingCount;
    // A copy: an observer may unregister while being told.
    const std::vector<IMXDataSetObserver*> observers = Observers();
    for (IMXDataSetObserver* observer : observers)
        observer->OnObjectsLeaving();
}

unsigned MXObjectsLeavingCount()
{
    return g_nLeavingCount;
}
