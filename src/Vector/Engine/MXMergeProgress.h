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

// What every command and window of the map hears while a merge writes into it.
inline constexpr char MX_MERGE_HOLD_MESSAGE[] =
    "파일을 병합하는 동안에는 명령을 실행할 수 없습니다. 병합이 끝난 뒤에 다시 실행하여 주십시요.";

// The refusal of a merge of the map's own file into itself.
inline std::string MXOwnFileRefusal(const std::string& path)
{
    return path + " 파일을 가져올 수 없습니다.\n열려 있는 지도 자신의 파일입니다.";
}

// A look into a merge at the moments that matter to what else may run meanwhile: once
// a window of the merged file has been read and more is to come, once the first item has
// been written into the target, and when every item is written and the merge is about to
// keep them (or give them back when it was cancelled). Each call runs on the merging
// thread, which goes on when it returns. Tests install one to act while the merge runs.
class IMXMergeWatch
{
public:
    virtual ~IMXMergeWatch() = default;
    virtual void OnReading() {}
    virtual void OnFirstItemWritten() {}
    virtual void OnItemsWritten() {}
};

// The process's watch (null: none). The caller keeps it alive until it sets null again.
inline std::atomic<IMXMergeWatch*> g_pMXMergeWatch{nullptr};
inline void MXSetMergeWatch(IMXMergeWatch* pWatch)
{
    g_pMXMergeWatch = pWatch;
}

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
    // A reader's own bar (0 to 100 over its reading) as the reading's share of the merge's.
    // It only moves on: a reader that sets its bar back once done has not gone back.
    void SetReadingPercent(int nPercent)
    {
        const int nShare = std::clamp(nPercent, 0, 100) * kReadShare / 100;
        int nShown = m_nPercent;
        while (nShare > nShown && !m_nPercent.compare_exchange_weak(nShown, nShare)) {
        }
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
    // The share the reading reached stays shown until the merge's items move the bar on.
    void EndReading()
    {
        const int nReached = GetPercent();
        m_nFileBytes = 0;
        if (nReached > m_nPercent)
            m_nPercent = nReached;
    }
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
    // What the merge changed in the tables the data set had, one line each.
    void SetNotes(std::vector<std::string> notes)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_notes = std::move(notes);
    }
    std::vector<std::string> GetNotes() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_notes;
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
    std::vector<std::string> m_notes;
    std::atomic<int> m_nPercent{0};
    std::atomic<std::uint64_t> m_nBytesRead{0};
    std::atomic<std::uint64_t> m_nFileBytes{0};
    std::atomic<bool> m_bCancel{false};
};
