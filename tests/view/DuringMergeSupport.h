#pragma once
// Runs an action on the window thread while an import's merge runs on its worker thread,
// at one of two moments of the worker:
// - Writing: the worker has written its first item into the map. It goes on writing
//   meanwhile, and keeps (or gives back) what it wrote only once the action has returned,
//   so the action always comes while the merge is writing.
// - Reading: the worker has read the first part of the merged file and more is to come.
//   It reads no further until the action has returned.
// The action arrives through the event handling that the progress window keeps running.
#include "Vector/Engine/MXMergeProgress.h"

#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

class CWhileMerging : public IMXMergeWatch
{
public:
    enum class Moment
    {
        Reading,
        Writing,
    };
    CWhileMerging(Moment moment, std::function<void()> action) : m_moment(moment), m_action(std::move(action))
    {
        MXSetMergeWatch(this);
    }
    ~CWhileMerging() override { MXSetMergeWatch(nullptr); }
    CWhileMerging(const CWhileMerging&) = delete;
    CWhileMerging& operator=(const CWhileMerging&) = delete;

    // On the merging thread.
    void OnReading() override
    {
        if (m_moment == Moment::Reading && Post())
            WaitForAction();
    }
    void OnFirstItemWritten() override
    {
        if (m_moment == Moment::Writing)
            Post();
    }
    void OnItemsWritten() override { WaitForAction(); }

    // Whether the action ran (read once the merge has returned).
    bool Ran() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_bDone;
    }

    // The Cancel button of the import's progress window (355), as the operator presses it.
    static void PressCancel()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "355" && window->isVisible())
                if (auto* cancel = window->findChild<QPushButton*>("2"))
                    cancel->click();
    }

private:
    bool Post()
    {
        if (m_bPosted)
            return false;
        m_bPosted = true;
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                m_action();
                {
                    const std::lock_guard<std::mutex> lock(m_lock);
                    m_bDone = true;
                }
                m_done.notify_all();
            },
            Qt::QueuedConnection);
        return true;
    }
    // Bounded: a window thread that never gets to the action fails the test (Ran) rather
    // than hanging it.
    void WaitForAction()
    {
        if (!m_bPosted)
            return;
        std::unique_lock<std::mutex> lock(m_lock);
        m_done.wait_for(lock, std::chrono::minutes(2), [this] { return m_bDone; });
    }

    const Moment m_moment;
    std::function<void()> m_action;
    // Set and read on the merging thread only.
    bool m_bPosted = false;
    mutable std::mutex m_lock;
    std::condition_variable m_done;
    bool m_bDone = false;
};
