/*
 * Keeps the calling thread's current check in a thread-local pointer that nested scopes save and
 * restore, and asks it after calling the process-wide watch.
 */
#include "Platform/MXCancel.h"

#include <atomic>
#include <utility>

namespace {
thread_local const MXCancelCheck* t_pCheck = nullptr;
std::atomic<IMXCancelWatch*> g_pWatch{nullptr};
} // namespace

void MXSetCancelWatch(IMXCancelWatch* pWatch)
{
    g_pWatch = pWatch;
}

CMXCancelScope::CMXCancelScope(MXCancelCheck check) : m_check(std::move(check)), m_pPrevious(t_pCheck)
{
    // Points into this scope, so inner scopes must end before outer ones.
    t_pCheck = m_check ? &m_check : nullptr;
}

CMXCancelScope::~CMXCancelScope()
{
    t_pCheck = m_pPrevious;
}

bool MXCancelRequested()
{
    if (!t_pCheck)
        return false;
    if (IMXCancelWatch* watch = g_pWatch)
        watch->OnCancelCheck();
    return (*t_pCheck)();
}

MXCancelCheck MXCurrentCancelCheck()
{
    return t_pCheck ? *t_pCheck : MXCancelCheck();
}
