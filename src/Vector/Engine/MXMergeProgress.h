#pragma once
// What a merge running on a worker thread shares with the window that watches it: the
// phase text and the percentage it writes, and the operator's request to stop, which
// it reads before each item. Every member may be used from either thread.
#include "Platform/Prompt.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CMXMergeProgress
{
public:
    void SetStatus(const std::string& status)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_strStatus = status;
        }
        Changed();
    }
    std::string GetStatus() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_strStatus;
    }
    void SetPercent(int nPercent)
    {
        m_nPercent = nPercent;
        Changed();
    }
    // While the file is read (between StartReading and EndReading) the percentage follows
    // the bytes read, up to kReadShare; the merge's items then share the rest.
    int GetPercent() const
    {
        const std::uint64_t nFileBytes = m_nFileBytes;
        if (nFileBytes == 0)
            return m_nPercent;
        const std::uint64_t nRead = std::min<std::uint64_t>(m_nBytesRead, nFileBytes);
        return static_cast<int>(nRead * kReadShare / nFileBytes);
    }
    // The share of the percentage the reading of the file takes: about what it takes of
    // the merge's time.
    static constexpr int kReadShare = 50;
    void StartReading(std::uint64_t nFileBytes)
    {
        m_nBytesRead = 0;
        m_nFileBytes = nFileBytes;
    }
    void EndReading() { m_nFileBytes = 0; }
    // The reader adds the bytes it reads here.
    std::atomic<std::uint64_t>* BytesReadCounter() { return &m_nBytesRead; }
    // What stopped the merge, for the caller to show once the merge returned (a worker
    // thread shows no message); empty when nothing did or the operator cancelled.
    void SetFailure(const std::string& message)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_strFailure = message;
    }
    std::string GetFailure() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_strFailure;
    }
    // Messages the merge's own steps (the attribute store, the readers) raised on the
    // merging thread, kept for the caller to show on the window thread afterwards.
    void SetHeldPrompts(std::vector<MXPromptRequest> prompts)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_heldPrompts = std::move(prompts);
    }
    std::vector<MXPromptRequest> GetHeldPrompts() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_heldPrompts;
    }
    void Cancel() { m_bCancel = true; }
    bool IsCancelled() const { return m_bCancel; }

    // Called on the merging thread after each new status or percentage; none by default.
    std::function<void(const std::string& status, int nPercent)> m_fnChanged;

private:
    void Changed()
    {
        if (m_fnChanged)
            m_fnChanged(GetStatus(), m_nPercent);
    }

    mutable std::mutex m_lock;
    std::string m_strStatus;
    std::string m_strFailure;
    std::vector<MXPromptRequest> m_heldPrompts;
    std::atomic<int> m_nPercent{0};
    std::atomic<std::uint64_t> m_nBytesRead{0};
    std::atomic<std::uint64_t> m_nFileBytes{0};
    std::atomic<bool> m_bCancel{false};
};
