#pragma once
// Position access shared by the typed cursor lists.
#include <iterator>
#include <list>

// Item at a 0-based position; null outside the list.
template <typename T> T* MXItemAt(const std::list<T*>& items, int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(items.size()))
        return nullptr;
    return *std::next(items.begin(), nIndex);
}
