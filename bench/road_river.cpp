// Road and river clean-up on a sheet of 10,000 road areas: 100 rows of 100 road pieces
// (thin polygons 100 units long, 6 wide, neighbours touching end to end), crossed by 200
// streams of 100 vertices each that run across every row, plus 10,000 short target lines
// along the roads, half of them inside one. One run cuts the streams at
// every road outline (about 40,000 crossings) and deletes the pieces and short lines
// that lie inside a road, recording both undo steps.
//
// Reports the time of one whole run and the peak resident memory it added (VmHWM after
// resetting it, less VmRSS before), with the numbers of entities before and after.
#include "BenchMemory.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXRefineRoadRiver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kRows = 100;
constexpr int kRoadsPerRow = 100;
constexpr double kRoadLength = 100.0;
constexpr double kRowSpacing = 100.0;
constexpr double kRoadWidth = 6.0;
constexpr int kStreams = 200;
constexpr int kStreamVertices = 100;
constexpr int kShortLines = 10'000;

struct Sheet
{
    Sheet()
    {
        pDataSet = new CMXVectorEngine;
        nRoads = AddLayer("A001", "A0010000");
        nStreams = AddLayer("F001", "F0010000");
        sets.Add(pDataSet);
        sets.m_nActiveId = pDataSet->m_nDataSetId;
        undo.m_pMapFileSet = &sets;

        for (int row = 0; row < kRows; ++row) {
            const double y = (row + 0.5) * kRowSpacing;
            for (int n = 0; n < kRoadsPerRow; ++n) {
                const double x = n * kRoadLength;
                auto* road = new CMXPolygon;
                auto ring = std::make_unique<CMXVertexList>();
                for (const auto& [px, py] : {std::pair{x, y - kRoadWidth / 2},
                                             {x + kRoadLength, y - kRoadWidth / 2},
                                             {x + kRoadLength, y + kRoadWidth / 2},
                                             {x, y + kRoadWidth / 2},
                                             {x, y - kRoadWidth / 2}})
                    ring->AddXYZ(px, py, 0.0);
                road->m_ringList.push_back(std::move(ring));
                Add(road, nRoads);
            }
        }
        std::mt19937_64 random(55);
        std::uniform_real_distribution<double> wander(-20.0, 20.0);
        const double dHeight = kRows * kRowSpacing;
        for (int s = 0; s < kStreams; ++s) {
            auto* stream = new CMXLine;
            const double x = (s + 0.5) * (kRoadsPerRow * kRoadLength / kStreams);
            for (int k = 0; k < kStreamVertices; ++k)
                stream->m_mxVertices.AddXYZ(x + wander(random), dHeight * (k + 0.37) / kStreamVertices, 0.0);
            Add(stream, nStreams);
        }
        std::uniform_real_distribution<double> anywhere(0.0, kRoadsPerRow * kRoadLength);
        std::uniform_real_distribution<double> offset(-8.0, 8.0);
        for (int i = 0; i < kShortLines; ++i) {
            auto* line = new CMXLine;
            const double x = anywhere(random);
            // Around the middle of a road: every other one stays within its width.
            const double y = (static_cast<int>(anywhere(random) / kRowSpacing) + 0.5) * kRowSpacing;
            const double spread = i % 2 == 0 ? 0.25 : 1.0;
            line->m_mxVertices.AddXYZ(x, y + offset(random) * spread, 0.0);
            line->m_mxVertices.AddXYZ(x + 5.0, y + offset(random) * spread, 0.0);
            Add(line, nStreams);
        }
    }
    ~Sheet() { undo.Clear(); }

    short AddLayer(const char* group, const char* name)
    {
        auto* userLayer = new CMXUserLayer;
        userLayer->SetName(group);
        pDataSet->AddUserLayer(userLayer);
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = userLayer->m_nLayerId;
        layer->SetName(name);
        pDataSet->AddSystemLayer(layer);
        return layer->m_nLayerId;
    }
    void Add(CMXEntity* entity, short nLayer)
    {
        entity->m_nLayerId = nLayer;
        entity->UpdateMBR();
        pDataSet->AddEntity(entity);
    }

    CMXMapFileSet sets;
    CMXUndoManager undo;
    CMXVectorEngine* pDataSet = nullptr;
    short nRoads = 0;
    short nStreams = 0;
};

void BM_RoadRiverCleanUp(benchmark::State& state)
{
    CMXScriptedPrompts prompts;
    double dPeakAdded = 0.0;
    int nBefore = 0;
    int nAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        nBefore = sheet->pDataSet->GetEntityCount();
        bench::ResetPeak();
        const double dRss = bench::StatusMegabytes("VmRSS");
        state.ResumeTiming();
        MXRefineRoadRiverExecute(sheet->pDataSet, &sheet->undo, "A001", "F001", nullptr, nullptr);
        state.PauseTiming();
        dPeakAdded = std::max(dPeakAdded, bench::StatusMegabytes("VmHWM") - dRss);
        nAfter = sheet->pDataSet->GetEntityCount();
        if (sheet->undo.GetUndoList().size() != 2)
            state.SkipWithError("the run did not record its two steps");
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["roads"] = kRows * kRoadsPerRow;
    state.counters["entities_before"] = nBefore;
    state.counters["entities_after"] = nAfter;
    state.counters["peak_added_MB"] = dPeakAdded;
}
BENCHMARK(BM_RoadRiverCleanUp)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
