// The map view on the 300,000-entity sheet of the rendering benchmark, at 1920 x 1080.
// PanDrag: one frame of a pan drag (a mouse move of a few pixels, then the paint that
// follows it), reported in ms per frame; full_render_ms is the same paint when the map
// is rendered again completely, which is what every pan step would cost without the
// shifted picture, and compose_ms a paint that renders nothing. WheelZoom: one wheel
// notch and the paint that follows it, in ms, with cores_free, how many cores the
// process could get just before (the full render is drawn in tiles on all of them).
// Each runs on the whole sheet and on a window of 1/16 of its area.
#include "BenchCores.h"
#include "BenchViewSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace bench;

CMXMBR Window(bool bZoomed)
{
    if (!bZoomed)
        return CMXMBR(0, 0, kWorldW, kWorldH);
    return CMXMBR(kWorldW * 0.375, kWorldH * 0.375, kWorldW * 0.625, kWorldH * 0.625);
}

std::unique_ptr<CKartoviaView> MakeView(bool bZoomed)
{
    App();
    CKartoviaDoc& doc = SheetDocument();
    doc.GetActiveVectorEngine()->m_mxPriorityList.m_mxViewWindow = Window(bZoomed);
    auto view = std::make_unique<CKartoviaView>(&doc);
    view->resize(kWidth, kHeight);
    view->OnDraw(); // builds the layer grids and the font cache
    return view;
}

// A paint that renders nothing: the copies to the front and client pictures.
double ComposeMilliseconds(CKartoviaView& view)
{
    constexpr int kRounds = 10;
    view.OnDraw();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        view.Invalidate();
        view.OnDraw();
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / kRounds;
}

void BM_PanDrag(benchmark::State& state, bool bZoomed)
{
    std::unique_ptr<CKartoviaView> view = MakeView(bZoomed);
    view->OnCommand(MX_ID_VIEW_PAN);
    QPoint cursor(kWidth / 2, kHeight / 2);
    view->OnLButtonDown({}, cursor, Qt::LeftButton);
    int frame = 0;
    for (auto _ : state) {
        // Back and forth, 40 frames each way, a few pixels a frame as a hand drags.
        cursor += (frame++ / 40) % 2 == 0 ? QPoint(6, 3) : QPoint(-6, -3);
        view->OnMouseMove(cursor);
        view->OnDraw();
    }
    view->OnLButtonUp(cursor);
    state.counters["shifted_frames"] = view->ShiftedRenderCount();
    state.counters["compose_ms"] = ComposeMilliseconds(*view);
    state.counters["full_render_ms"] = FullRenderMilliseconds(*view);
}

void BM_WheelZoom(benchmark::State& state, bool bZoomed)
{
    std::unique_ptr<CKartoviaView> view = MakeView(bZoomed);
    state.counters["cores_free"] = FreeCores();
    int notch = 0;
    for (auto _ : state) {
        view->OnMouseWheel(notch++ % 2 == 0 ? 120 : -120);
        view->OnDraw();
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_PanDrag, Full, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PanDrag, Zoom16, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WheelZoom, Full, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WheelZoom, Zoom16, true)->Unit(benchmark::kMillisecond)->UseRealTime();
