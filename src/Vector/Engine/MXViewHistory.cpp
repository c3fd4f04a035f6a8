/*
 * Holds the steps in a deque, oldest at the front and newest at the back, where Pop takes them.
 */
#include "Vector/Engine/MXViewHistory.h"

void CMXViewHistory::Push(const CMXViewStep& step)
{
    // Room is made first: an eleventh push drops the first step and the count stays ten.
    if (GetCount() >= kMaxCount)
        m_steps.pop_front();
    CMXViewStep& kept = m_steps.emplace_back();
    kept.reserve(step.size());
    for (const auto& [nId, window] : step)
        kept.emplace_back(nId, CMXMBR(window.m_vtMin.x, window.m_vtMin.y, window.m_vtMax.x, window.m_vtMax.y));
}

CMXViewStep CMXViewHistory::Pop()
{
    if (m_steps.empty())
        return {};
    CMXViewStep newest = std::move(m_steps.back());
    m_steps.pop_back();
    return newest;
}
