/*
 * Stacks view extents at the back of a deque and drops the front one when it is full.
 */
#include "Vector/MXViewHistory.h"

void CMXViewHistory::Push(const CMXMBR& extent)
{
    if (GetCount() >= kMaxCount)
        m_extents.pop_front();
    m_extents.emplace_back(extent.m_vtMin.x, extent.m_vtMin.y, extent.m_vtMax.x, extent.m_vtMax.y);
}

CMXMBR CMXViewHistory::Pop()
{
    if (m_extents.empty())
        return CMXMBR();
    const CMXMBR newest = m_extents.back();
    m_extents.pop_back();
    return newest;
}
