// The refinements over a whole sheet: the single-line length refinement over 200,000
// selected lines (short spurs hanging off a street network, a quarter of them removed),
// and the contour refinement over 50,000 contours in the two contour layers (moved to
// the main layer, to the sub layer, or deleted), each one whole run with its undo step.
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerRefinContour.h"
#include "general/MXGenerRefinLength.h"
#include "general/MXGenerRefineDialogs.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

struct Sheet
{
    Sheet()
    {
        pDataSet = new CMXVectorEngine;
        auto* group = new CMXUserLayer;
        group->SetName("contour");
        pDataSet->AddUserLayer(group);
        for (const char* name : {"7114", "7111"}) {
            auto* layer = new CMXSystemLayer;
            layer->m_nUserLayerId = group->m_nLayerId;
            layer->SetName(name);
            pDataSet->AddSystemLayer(layer);
            layers.push_back(layer->m_nLayerId);
        }
        sets.Add(pDataSet);
        sets.m_nActiveId = pDataSet->m_nDataSetId;
        undo.m_pMapFileSet = &sets;
    }
    ~Sheet() { undo.Clear(); }
    void AddLine(short nLayer, double x0, double y0, double x1, double y1, double z)
    {
        auto* line = new CMXLine;
        line->m_mxVertices.AddXYZ(x0, y0, z);
        line->m_mxVertices.AddXYZ((x0 + x1) / 2, (y0 + y1) / 2, z);
        line->m_mxVertices.AddXYZ(x1, y1, z);
        line->m_nLayerId = nLayer;
        line->UpdateMBR();
        pDataSet->AddEntity(line);
        selected.AddTail(line);
    }
    CMXMapFileSet sets;
    CMXUndoManager undo;
    CMXVectorEngine* pDataSet = nullptr;
    std::vector<short> layers;
    CMXCursorList selected;
};

void LengthSingle(benchmark::State& state)
{
    constexpr int kLines = 200'000;
    std::unique_ptr<Sheet> kept;
    for (auto _ : state) {
        state.PauseTiming();
        kept = std::make_unique<Sheet>();
        Sheet& sheet = *kept;
        // Street segments 100 units long chained along rows, every fourth a 10-unit spur.
        std::mt19937_64 random(3);
        std::uniform_real_distribution<double> jitter(0.0, 0.01);
        for (int i = 0; i < kLines; ++i) {
            const double x = (i % 1000) * 100.0;
            const double y = (i / 1000) * 200.0;
            if (i % 4 == 3)
                sheet.AddLine(sheet.layers[0], x, y, x, y + 10.0 + jitter(random), 0);
            else
                sheet.AddLine(sheet.layers[0], x, y, x + 100.0, y, 0);
        }
        CMXGenerRefinLengthSingle command;
        command.Init(&sheet.sets, &sheet.undo);
        state.ResumeTiming();
        command.Refine(sheet.selected, 24.9);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(LengthSingle)->Unit(benchmark::kMillisecond)->Iterations(3);

void Contour(benchmark::State& state)
{
    constexpr int kContours = 50'000;
    std::unique_ptr<Sheet> kept;
    for (auto _ : state) {
        state.PauseTiming();
        kept = std::make_unique<Sheet>();
        Sheet& sheet = *kept;
        for (int i = 0; i < kContours; ++i) {
            const double z = 5.0 * (i % 40);
            sheet.AddLine(sheet.layers[i % 2], 0, i, 1000, i, z);
        }
        CMXGenerRefinContour command;
        command.Init(&sheet.sets, &sheet.undo);
        state.ResumeTiming();
        command.Refine(sheet.selected, MXContourParams{});
    }
    state.SetItemsProcessed(state.iterations() * kContours);
}
BENCHMARK(Contour)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
