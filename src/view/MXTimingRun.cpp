/*
 * Measures how long the map view takes to paint and prints the figures. MXStartTimingRun reads the
 * mode from the environment and puts an event filter on the active view; a paint that raised the
 * view's render count goes to OnFrame, where a stage counter decides what is printed and which
 * step is queued next. The steps run from zero-delay timers, after the paint that queued them has
 * returned, and the next rendered frame closes their measurement. The process leaves through _exit
 * at the last stage, on a failure or when the time limit runs out.
 */
#include "view/MXTimingRun.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"
#include "view/KartoviaView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char* kVariable = "KARTOVIA_TIMING_RUN";
constexpr int MX_ID_EDIT_DELETE = 30111;
constexpr int MX_ID_EDIT_UNDO = 57643;
constexpr int MX_ID_EDIT_REDO = 57644;
// A run that never paints ends on its own, reporting failure.
constexpr int kGiveUpMs = 600000;

// Not affected by changes of the wall clock. 2 s and 5 ns give 2000000005.
long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The peak since the process started, which does not fall again: second_peak_kb therefore covers
// the first open too.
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

    // Called at the start and again after the reopening, when the active view may be another
    // object.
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
    // Delivers the paint itself and returns true, since passing the event on would paint a second
    // time. Other events return false and go their usual way. The view is called as a QObject
    // because event is public there but protected in QWidget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_pView.data() || event->type() != QEvent::Paint)
            return false;
        // A paint that leaves this count unchanged is no frame and does not advance the stages.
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
    // _exit does not flush stdio, so the report is flushed first or it could be lost in a pipe.
    // Code 0 is a finished run, 2 no map view, 3 a failed second open, 4 the time limit, 5 no map
    // or no line to delete.
    static void End(int code)
    {
        std::fflush(stdout);
        _exit(code);
    }

    void OnFrame(long long start, long long end)
    {
        const double frameMs = double(end - start) / 1e6;
        if (m_strMode == "edit-undo") {
            OnEditFrame(end, frameMs);
            return;
        }
        // The stage moves on before its case runs, so the frame caused by the queued step meets
        // the next case. A mode other than reopen and edit-undo ends at stage 0.
        switch (m_nStage++) {
        case 0:
            std::printf("kartovia_timing first_frame_end_ns=%lld first_frame_ms=%.3f first_peak_kb=%ld\n", end, frameMs,
                        PeakKb());
            if (m_strMode != "reopen")
                End(0);
            // Queued because this runs inside the paint of the very view that the reopening
            // closes.
            QTimer::singleShot(0, this, [this] { OpenAgain(); });
            break;
        case 1:
            // second_open_ms runs from before the file is opened to the end of the frame, so it
            // includes second_frame_ms.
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

    // The stages of edit-undo: the first frame, the deletion's, the undo's, the redo's,
    // then the whole render.
    void OnEditFrame(long long end, double frameMs)
    {
        // The view's count only tells how many partial renders there were; its rise since the
        // previous frame tells that this step was one.
        const bool bPartial = m_pView->PartialRenderCount() > m_nPartialBefore;
        m_nPartialBefore = m_pView->PartialRenderCount();
        // At stage 0 no step has started and m_nStepStart is still 0, so the value has no meaning
        // there and is not printed.
        const double stepMs = double(end - m_nStepStart) / 1e6;
        switch (m_nStage++) {
        case 0:
            std::printf("kartovia_timing first_frame_end_ns=%lld first_frame_ms=%.3f\n", end, frameMs);
            QTimer::singleShot(0, this, [this] { DeleteNearTheMiddle(); });
            return;
        case 1:
            std::printf("kartovia_timing edit_frame_ms=%.3f edit_partial=%d\n", stepMs, bPartial ? 1 : 0);
            QTimer::singleShot(0, this, [this] { Step(MX_ID_EDIT_UNDO); });
            return;
        case 2:
            // undo_ms is the command call alone, undo_frame_ms runs from the start of the command
            // to the end of the frame, and undo_paint_ms is the paint alone.
            std::printf("kartovia_timing undo_ms=%.3f undo_frame_ms=%.3f undo_paint_ms=%.3f undo_partial=%d\n",
                        m_dStepCallMs, stepMs, frameMs, bPartial ? 1 : 0);
            QTimer::singleShot(0, this, [this] { Step(MX_ID_EDIT_REDO); });
            return;
        case 3:
            std::printf("kartovia_timing redo_ms=%.3f redo_frame_ms=%.3f redo_partial=%d\n", m_dStepCallMs, stepMs,
                        bPartial ? 1 : 0);
            // A deep copy, so that the whole render that follows cannot change the picture it is
            // compared with.
            m_picture = m_pView->m_dibBack.GetImage().copy();
            QTimer::singleShot(0, this, [this] {
                m_pView->MarkStale();
                m_pView->Invalidate();
            });
            return;
        default: {
            const QImage& whole = m_pView->m_dibBack.GetImage();
            // Pictures of different size give -1 and skip both loops. Otherwise each differing
            // pixel adds 1.
            long long nOff = whole.size() == m_picture.size() ? 0 : -1;
            for (int y = 0; nOff >= 0 && y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    nOff += whole.pixel(x, y) != m_picture.pixel(x, y);
            std::printf("kartovia_timing full_frame_ms=%.3f pixels_off=%lld\n", frameMs, nOff);
            End(0);
        }
        }
    }

    // The delete tool, as the operator uses it: a line near the middle of the view picked
    // with a click, deleted with the next one. The second click is the step timed.
    void DeleteNearTheMiddle()
    {
        CKartoviaDoc* doc = m_pView->GetDocument();
        CMXVectorEngine* dataSet = doc ? doc->GetActiveVectorEngine() : nullptr;
        if (!dataSet) {
            std::printf("kartovia_timing failed=no_map\n");
            // End does not return, so the code below can rely on a data set.
            End(5);
        }
        const CMXLine* target = nullptr;
        const CMXVertex middle = m_pView->ClientToWorld(QPoint(m_pView->width() / 2, m_pView->height() / 2));
        double dBest = 0;
        for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (CMXEntity* entity : layer->m_mxEntityList)
                    if (entity && entity->GetType() == MX_ENTITY_LINE) {
                        // Only the first vertex counts: a long line that crosses the middle loses
                        // to a short one that starts nearer to it.
                        const CMXVertex& first = static_cast<const CMXLine*>(entity)->m_mxVertices.m_arrVertex[0];
                        const double d = std::hypot(first.x - middle.x, first.y - middle.y);
                        // The first line found is taken at any distance; of two equally near lines
                        // the earlier one stays.
                        if (!target || d < dBest) {
                            target = static_cast<const CMXLine*>(entity);
                            dBest = d;
                        }
                    }
        if (!target) {
            std::printf("kartovia_timing failed=no_line\n");
            End(5);
        }
        // Worked out once, before the tool starts, so both clicks hit the same pixel.
        const QPoint at = m_pView->m_draw.WorldToDevice(target->m_mxVertices.m_arrVertex[0]);
        m_pView->OnCommand(MX_ID_EDIT_DELETE);
        m_pView->OnLButtonDown({}, at, Qt::LeftButton);
        m_nStepStart = MonotonicNs();
        m_pView->OnLButtonDown({}, at, Qt::LeftButton);
    }

    // Undo or Redo as the menu gives it.
    void Step(int id)
    {
        // Stays set after the call, as OnEditFrame measures from it to the end of the frame.
        m_nStepStart = MonotonicNs();
        m_frame.OnCommand(id);
        m_dStepCallMs = double(MonotonicNs() - m_nStepStart) / 1e6;
    }

    void OpenAgain()
    {
        // The filter comes off first, so paints of the old view during the opening do not advance
        // the stages. Watch installs it again, and only once the file has opened.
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
    // Becomes null by itself when the view is destroyed.
    QPointer<CKartoviaView> m_pView;
    int m_nStage = 0;
    long long m_nSecondOpenStart = 0;
    long long m_nStepStart = 0;
    double m_dStepCallMs = 0;
    int m_nPartialBefore = 0;
    QImage m_picture;
};

} // namespace

// An unset or empty variable leaves the program as it is. The map path is the last command-line
// argument, or empty when there is none; only OpenAgain uses it.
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
    // The main frame owns the run from here on. Nothing has to be deleted on the failure path
    // above, which ends the process.
    run->setParent(frame);
    // Frames do not stop this timer: it limits the whole run to 600000 ms, which is 10 minutes.
    QTimer::singleShot(kGiveUpMs, [] {
        std::printf("kartovia_timing failed=no_frame\n");
        std::fflush(stdout);
        _exit(4);
    });
}
