// The index bar on the 300,000-entity sheet of the rendering benchmark. Rebuild: the
// overview drawn anew into a 300 x 200 bar (after a resize, a background change or a
// change of the overview's layers), in ms; outline_ms is the ordinary repaint that copies
// the kept overview and draws the green outline, which is all a pan or zoom costs.
#include "BenchSheet.h"
#include "DialogBar/MXIndexDlgBar.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace bench;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_index_bar";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

CMXMapFileSet& SheetFiles()
{
    static std::unique_ptr<CMXMapFileSet> files = [] {
        auto f = std::make_unique<CMXMapFileSet>();
        std::unique_ptr<Sheet> sheet = MakeSheet();
        CMXVectorEngine* engine = sheet->pOwned.release();
        engine->m_mxPriorityList.m_mxViewWindow =
            CMXMBR(kWorldW * 0.375, kWorldH * 0.375, kWorldW * 0.625, kWorldH * 0.625);
        f->Add(engine);
        return f;
    }();
    return *files;
}

void BM_IndexBarRebuild(benchmark::State& state)
{
    App();
    CMXIndexDlgBar bar;
    bar.resize(300, 200);
    bar.SetMapFileSet(&SheetFiles());
    bar.RebuildIfDirty();
    for (auto _ : state) {
        bar.RequestRedraw(1);
        bar.RebuildIfDirty();
    }
    constexpr int kRounds = 20;
    const int nRebuilt = bar.RebuildCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        bar.RequestRedraw(0);
        benchmark::DoNotOptimize(bar.grab());
    }
    const auto end = std::chrono::steady_clock::now();
    state.counters["outline_ms"] = std::chrono::duration<double, std::milli>(end - start).count() / kRounds;
    state.counters["outline_rebuilds"] = bar.RebuildCount() - nRebuilt;
}

} // namespace

BENCHMARK(BM_IndexBarRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
