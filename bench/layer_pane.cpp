// The layer pane. Rebuild: UpdateLayers on a map of 1,000 layers in 100 groups, in ms.
// ColourEditToRedraw: a colour edit of a layer in the pane until the map view has drawn
// the 300,000-entity sheet of the rendering benchmark again at 1920 x 1080, in ms.
#include "BenchSheet.h"
#include "Control/MXPropertyGrid.h"
#include "Platform/UserMessages.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Xtreme/MXLayerPane.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace bench;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_layer_pane";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

void Rebuild(benchmark::State& state)
{
    App();
    CMXMapFileSet fileSet;
    auto* engine = new CMXVectorEngine;
    engine->m_pszFilePath = "/maps/thousand.kvs";
    for (int g = 0; g < 100; ++g) {
        auto* group = new CMXUserLayer;
        group->SetName(("G" + std::to_string(g)).c_str());
        engine->AddUserLayer(group);
        for (int l = 0; l < 10; ++l)
            NewLayer(*engine, *group, "L" + std::to_string(g * 10 + l));
    }
    fileSet.Add(engine);
    fileSet.m_nActiveId = engine->m_nDataSetId;
    CMXLayerPane pane;
    pane.resize(300, 900);
    pane.show();
    pane.SetMapFileSet(&fileSet);
    for (auto _ : state)
        pane.UpdateLayers(engine);
    state.counters["rows"] = 100 * (1 + 4 + 10 * 7) + 1;
}
BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond);

// The frame's part of the redraw: the view renders the map again at once.
class RedrawingFrame : public IMXUserMessageTarget
{
public:
    explicit RedrawingFrame(CKartoviaView& view) : m_view(view) {}
    std::intptr_t HandleUserMessage(int id, std::uintptr_t, std::intptr_t) override
    {
        if (id == UWM_MX_REDRAW_VIEW) {
            m_view.MarkStale();
            m_view.OnDraw();
        }
        return 0;
    }

private:
    CKartoviaView& m_view;
};

void ColourEditToRedraw(benchmark::State& state)
{
    App();
    CKartoviaDoc doc;
    std::unique_ptr<Sheet> sheet = MakeSheet();
    CMXSystemLayer* layer = sheet->geometryLayers.front();
    doc.GetMapFileSet().Add(sheet->pOwned.release());
    CMXVectorEngine* engine = doc.GetActiveVectorEngine();
    engine->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, kWorldW, kWorldH);
    CKartoviaView view(&doc);
    view.resize(kWidth, kHeight);
    view.OnDraw();
    RedrawingFrame frame(view);
    CMXLayerPane pane(&frame);
    pane.SetMapFileSet(&doc.GetMapFileSet());
    QTreeWidgetItem* colour = CMXLayerPane::PropertyRow(pane.LayerRow(layer), QString::fromUtf8("선 색상"));
    std::uint32_t value = 0x102030;
    for (auto _ : state) {
        value ^= 0x00FF00;
        pane.Grid().ApplyOperatorValue(colour, value);
    }
    if (layer->m_crLineColor != value)
        state.SkipWithError("the edit did not reach the layer");
}
BENCHMARK(ColourEditToRedraw)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
