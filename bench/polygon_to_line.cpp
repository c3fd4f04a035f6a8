// Polygon to line on a sheet of 20,000 parcels (200 x 100, about 10 m across, corners
// jittered, a vertex in the middle of every side, every boundary shared vertex for
// vertex with the neighbour): the whole run of one layer group, through the undo step.
// Reports the time of a run and the peak resident memory during it (the peak mark is
// reset after the sheet is built, so the figure is the sheet plus what the run adds).
#include "BenchMemory.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXPolygonToLine.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 100;
constexpr double kSide = 10.0;

struct ParcelSheet
{
    ParcelSheet()
    {
        auto* dataSet = new CMXVectorEngine;
        pGroup = new CMXUserLayer;
        pGroup->SetName("parcel");
        dataSet->AddUserLayer(pGroup);
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = pGroup->m_nLayerId;
        layer->SetName("D001");
        dataSet->AddSystemLayer(layer);
        sets.Add(dataSet);
        sets.m_nActiveId = dataSet->m_nDataSetId;
        undo.m_pMapFileSet = &sets;
        pDataSet = dataSet;

        std::mt19937 random(55);
        std::uniform_real_distribution<double> jitter(-2.0, 2.0);
        std::vector<CMXVertex> nodes;
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c)
                nodes.emplace_back(200000.0 + c * kSide + jitter(random), 450000.0 + r * kSide + jitter(random), 0.0);
        auto node = [&](int c, int r) { return nodes[static_cast<std::size_t>(r * (kColumns + 1) + c)]; };
        auto middle = [](const CMXVertex& a, const CMXVertex& b) {
            return CMXVertex((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
        };
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const CMXVertex corners[] = {node(c, r), node(c + 1, r), node(c + 1, r + 1), node(c, r + 1)};
                auto ring = std::make_unique<CMXVertexList>();
                for (int k = 0; k < 4; ++k) {
                    ring->AddVertex(corners[k]);
                    ring->AddVertex(middle(corners[k], corners[(k + 1) % 4]));
                }
                ring->AddVertex(corners[0]);
                auto* polygon = new CMXPolygon;
                polygon->m_ringList.push_back(std::move(ring));
                polygon->m_nLayerId = layer->m_nLayerId;
                static_cast<CMXEntity&>(*polygon).UpdateMBR();
                dataSet->AddEntity(polygon);
            }
        }
    }
    ~ParcelSheet() { undo.Clear(); }

    CMXMapFileSet sets;
    CMXUndoManager undo;
    CMXVectorEngine* pDataSet = nullptr;
    CMXUserLayer* pGroup = nullptr;
};

void BM_PolygonToLine20000Parcels(benchmark::State& state)
{
    double dPeak = 0.0;
    int nPairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<ParcelSheet>();
        const double dSheet = bench::StatusMegabytes("VmRSS");
        bench::ResetPeak();
        state.ResumeTiming();
        CMXPolygonToLine worker;
        worker.SetContext(sheet->pDataSet, &sheet->undo);
        nPairs = worker.Run(sheet->pGroup);
        state.PauseTiming();
        dPeak = bench::StatusMegabytes("VmHWM");
        state.counters["sheet_rss_MB"] = dSheet;
        state.counters["lines"] = sheet->pDataSet->GetEntityCount();
        sheet.reset();
        state.ResumeTiming();
    }
    if (nPairs != 2 * ((kColumns - 1) * kRows + (kRows - 1) * kColumns))
        state.SkipWithError("unexpected pair count");
    state.counters["pairs"] = nPairs;
    state.counters["peak_rss_MB"] = dPeak;
}

} // namespace

BENCHMARK(BM_PolygonToLine20000Parcels)->Unit(benchmark::kMillisecond)->Iterations(3);
