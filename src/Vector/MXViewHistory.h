#pragma once
// The last ten view extents of a map view, so that "previous view" can step back.
#include "Vector/MXMBR.h"

#include <deque>

class CMXViewHistory
{
public:
    static constexpr int kMaxCount = 10;

    int GetCount() const { return static_cast<int>(m_extents.size()); }
    void Clear() { m_extents.clear(); }
    // Keeps the extent's x and y corners (z 0); the oldest goes when ten are kept.
    void Push(const CMXMBR& extent);
    // Takes out the newest extent; the empty rectangle when there is none.
    CMXMBR Pop();

private:
    std::deque<CMXMBR> m_extents;
};
