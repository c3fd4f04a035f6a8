#pragma once
// What the map-view benchmarks share: the offscreen application, the document holding
// the 300,000-entity sheet (made once), and the time of a paint that renders the whole
// map again.
#include "BenchSheet.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace bench {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_view";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

inline CKartoviaDoc& SheetDocument()
{
    static std::unique_ptr<CKartoviaDoc> doc = [] {
        auto d = std::make_unique<CKartoviaDoc>();
        std::unique_ptr<Sheet> sheet = MakeSheet();
        d->GetMapFileSet().Add(sheet->pOwned.release());
        return d;
    }();
    return *doc;
}

inline double FullRenderMilliseconds(CKartoviaView& view)
{
    constexpr int kRounds = 3;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        view.MarkStale();
        view.OnDraw();
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / kRounds;
}

} // namespace bench
