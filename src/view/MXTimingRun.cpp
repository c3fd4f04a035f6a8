#include "view/MXTimingRun.h"

#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/MainFrame.h"
#include "view/KartoviaView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char* kVariable = "KARTOVIA_TIMING_RUN";
// A run that never paints ends on its own, reporting failure.
constexpr int kGiveUpMs = 600000;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Watches the active map view's paints: a paint that rendered the map is a frame.
class CMXTimingRun : public QObject
{
public:
    CMXTimingRun(CMainFrame& frame, std::string mode, std::string path)
        : m_frame(frame), m_strMode(std::move(mode)), m_strPath(std::move(path))
    {}

    bool Watch()
    {
        CChildFrame* child = m_frame.ActiveChildFrame();
        m_pView = child ? qobject_cast<CKartoviaView*>(child->View()) : nullptr;
        if (!m_pView)
            return false;
        m_pView->installEventFilter(this);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_pView.data() || event->type() != QEvent::Paint)
            return false;
        const int nRendersBefore = m_pView->RenderCount();
        const long long start = MonotonicNs();
        // The view paints here, so that the frame's end is known.
        static_cast<QObject*>(watched)->event(event);
        const long long end = MonotonicNs();
        if (m_pView->RenderCount() > nRendersBefore)
            OnFrame(start, end);
        return true;
    }

private:
    static void End(int code)
    {
        std::fflush(stdout);
        _exit(code);
    }

    void OnFrame(long long start, long long end)
    {
        const double frameMs = double(end - start) / 1e6;
        switch (m_nStage++) {
        case 0:
            std::printf("kartovia_timing first_frame_end_ns=%lld first_frame_ms=%.3f first_peak_kb=%ld\n", end, frameMs,
                        PeakKb());
            if (m_strMode != "reopen")
                End(0);
            QTimer::singleShot(0, this, [this] { OpenAgain(); });
            break;
        case 1:
            std::printf("kartovia_timing second_open_ms=%.3f second_frame_ms=%.3f second_peak_kb=%ld\n",
                        double(end - m_nSecondOpenStart) / 1e6, frameMs, PeakKb());
            // The whole map once more, the window unchanged: a later full frame.
            QTimer::singleShot(0, this, [this] {
                m_pView->MarkStale();
                m_pView->Invalidate();
            });
            break;
        default:
            std::printf("kartovia_timing later_frame_ms=%.3f\n", frameMs);
            End(0);
        }
    }

    void OpenAgain()
    {
        m_pView->removeEventFilter(this);
        m_nSecondOpenStart = MonotonicNs();
        // As File > Open: the file is read, the open map closed, the new one shown.
        m_frame.m_nOpenMode = 2;
        if (!m_frame.OpenDocumentFile(m_strPath) || !Watch()) {
            std::printf("kartovia_timing failed=second_open\n");
            End(3);
        }
    }

    CMainFrame& m_frame;
    std::string m_strMode;
    std::string m_strPath;
    QPointer<CKartoviaView> m_pView;
    int m_nStage = 0;
    long long m_nSecondOpenStart = 0;
};

} // namespace

void MXStartTimingRun(CKartoviaApp& app)
{
    const char* mode = std::getenv(kVariable);
    if (!mode || !*mode)
        return;
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    const QStringList arguments = QCoreApplication::arguments();
    const std::string path = arguments.size() > 1 ? arguments.last().toStdString() : std::string();
    auto* run = frame ? new CMXTimingRun(*frame, mode, path) : nullptr;
    if (!run || !run->Watch()) {
        std::printf("kartovia_timing failed=no_map_view\n");
        std::fflush(stdout);
        _exit(2);
    }
    run->setParent(frame);
    QTimer::singleShot(kGiveUpMs, [] {
        std::printf("kartovia_timing failed=no_frame\n");
        std::fflush(stdout);
        _exit(4);
    });
}
