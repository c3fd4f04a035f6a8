/*
 * Keeps a sorted list of value ranges contiguous while one range is taken out or put in, and
 * supplies the ranges' texts and positions. A changed range is handled as a removal followed by an
 * insertion, so its neighbours first close the gap and are then cut back to the new bounds.
 */
#include "Control/MXRangeItem.h"

#include <cstdio>
#include <iterator>

void MXRemoveRange(MXRangeList& list, MXRangeList::iterator item)
{
    if (item == list.end())
        return;
    if (item != list.begin()) {
        const auto next = std::next(item);
        if (next != list.end())
            std::prev(item)->SetMax(next->GetMin());
    }
    list.erase(item);
}

void MXInsertRange(MXRangeList& list, const CMXRangeItem& item)
{
    for (auto it = list.begin(); it != list.end();) {
        if (it->IsWithin(item)) {
            // The next position is taken first, because erasing a list node invalidates the
            // iterator to that node and no other.
            const auto next = std::next(it);
            MXRemoveRange(list, it);
            it = next;
        } else {
            ++it;
        }
    }
    list.push_back(item);
    list.sort();
    auto inserted = list.begin();
    while (inserted != list.end() && !(*inserted == item))
        ++inserted;
    if (inserted == list.end())
        return;
    // With 0-20 and 20-30 in the list, inserting 10-25 leaves 0-10, 10-25 and 25-30.
    const auto next = std::next(inserted);
    if (next != list.end())
        next->SetMin(inserted->GetMax());
    if (inserted != list.begin())
        std::prev(inserted)->SetMax(inserted->GetMin());
}

std::string MXRangeText(double dMin, double dMax)
{
    // The longest double prints as 313 characters here, so two bounds, the separator and the
    // closing null need at most 630 bytes.
    char buffer[768];
    std::snprintf(buffer, sizeof buffer, "%.2f ~ %.2f", dMin, dMax);
    return buffer;
}

void MXRelabelRanges(MXRangeList& list)
{
    for (CMXRangeItem& item : list)
        item.SetDescription(MXRangeText(item.GetMin(), item.GetMax()));
}

MXRangeList::iterator MXRangeAt(MXRangeList& list, int nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= list.size())
        return list.end();
    return std::next(list.begin(), nIndex);
}
