// The check tools over one sheet of 50,000 lines and 20,000 polygons (16,000 x 9,000 map
// units, ten layers): the over- and undershoot check of every line end (limit 0.01) and
// the geometry validity check of every line and polygon.
//
// Lines have 6 to 12 vertices wandering up to ~160 units; every tenth line is laid
// straight up to a segment of an earlier line and ends 0.005 short of or past it (5,000
// planted findings). Polygons are
// squares of 10 to 60 units with a square hole; one in twenty is a bow tie and one in
// twenty has its hole outside the shell (2,000 invalid polygons).
//
// Each benchmark reports the time of one whole check (finding, marking, and for the
// validity check the error file) and the peak resident memory it added (VmHWM after
// resetting it, less VmRSS before), with what it found. Beside the over- and undershoot
// check, BM_UnderOverShootByPointPick measures the road of a map pick per line end (the
// selection's point pick walks every line of the sheet) on a sample of 1,000 ends, to
// show what the grid of line boxes saves per end.
#include "BenchMemory.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Utility/MXUnderOverCheck.h"
#include "Utility/MXUtilityIntersection.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 50'000;
constexpr int kPolygons = 20'000;
constexpr int kLayers = 10;
constexpr double kWorldW = 16'000;
constexpr double kWorldH = 9'000;
constexpr double kLimit = 0.01;

struct Sheet
{
    Sheet()
    {
        pDataSet = new CMXVectorEngine;
        pDataSet->m_pszFilePath =
            (std::filesystem::temp_directory_path() / ("kartovia_check_bench_" + std::to_string(getpid()) + ".kvs"))
                .string();
        auto* group = new CMXUserLayer;
        group->SetName("sheet");
        pDataSet->AddUserLayer(group);
        for (int i = 0; i < kLayers; ++i) {
            auto* layer = new CMXSystemLayer;
            layer->m_nUserLayerId = group->m_nLayerId;
            layer->SetName(("L" + std::to_string(i)).c_str());
            pDataSet->AddSystemLayer(layer);
            layers.push_back(layer);
        }
        sets.Add(pDataSet);
        sets.m_nActiveId = pDataSet->m_nDataSetId;

        std::mt19937_64 random(80);
        std::uniform_real_distribution<double> ux(200, kWorldW - 200), uy(200, kWorldH - 200), u01(0, 1);
        for (int i = 0; i < kLines; ++i) {
            auto* line = new CMXLine;
            double x = ux(random), y = uy(random);
            const int n = 6 + static_cast<int>(u01(random) * 7);
            for (int k = 0; k < n; ++k) {
                line->m_mxVertices.AddXYZ(x, y, 0);
                x += (u01(random) - 0.5) * 40;
                y += (u01(random) - 0.5) * 40;
            }
            if (i % 10 == 9)
                EndNear(*line, *lines[static_cast<std::size_t>(u01(random) * static_cast<double>(lines.size()))],
                        u01(random) < 0.5);
            Add(line, i);
            lines.push_back(line);
        }
        for (int i = 0; i < kPolygons; ++i) {
            auto* polygon = new CMXPolygon;
            const double x = ux(random), y = uy(random), r = 5 + u01(random) * 25;
            auto ring = [&](double cx, double cy, double half, bool bBowTie) {
                auto vertices = std::make_unique<CMXVertexList>();
                const double square[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
                const double bowTie[5][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
                for (const auto& p : bBowTie ? bowTie : square)
                    vertices->AddXYZ(cx + p[0] * half, cy + p[1] * half, 0);
                return vertices;
            };
            polygon->m_ringList.push_back(ring(x, y, r, i % 20 == 7));
            polygon->m_ringList.push_back(i % 20 == 13 ? ring(x + 3 * r, y, r / 3, false) : ring(x, y, r / 3, false));
            Add(polygon, i);
        }
    }
    ~Sheet() { std::filesystem::remove(std::filesystem::path(pDataSet->m_pszFilePath).replace_extension(".err")); }

    // The line is laid out anew as a straight line coming square at the middle of one of
    // the other line's segments and ending 0.005 short of it or past it.
    static void EndNear(CMXLine& line, const CMXLine& other, bool bPast)
    {
        const CMXVertexList& v = other.m_mxVertices;
        const int k = v.m_nCount / 2 - 1;
        const CMXVertex& a = v.m_arrVertex[k];
        const CMXVertex& b = v.m_arrVertex[k + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double nx = -(b.y - a.y) / length, ny = (b.x - a.x) / length;
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        CMXVertexList& mine = line.m_mxVertices;
        const int n = mine.m_nCount;
        for (int j = 0; j < n - 1; ++j) {
            const double dAway = 20.0 * (n - 1 - j);
            mine.m_arrVertex[j] = CMXVertex(mx + nx * dAway, my + ny * dAway, 0);
        }
        const double dSide = bPast ? -0.005 : 0.005;
        mine.m_arrVertex[n - 1] = CMXVertex(mx + nx * dSide, my + ny * dSide, 0);
    }
    void Add(CMXEntity* entity, int i)
    {
        entity->m_nLayerId = layers[static_cast<std::size_t>(i % kLayers)]->m_nLayerId;
        entity->UpdateMBR();
        pDataSet->AddEntity(entity);
    }

    CMXMapFileSet sets;
    CMXVectorEngine* pDataSet = nullptr;
    std::vector<CMXSystemLayer*> layers;
    std::vector<CMXLine*> lines;
};

void BM_UnderOverShoot(benchmark::State& state)
{
    CMXScriptedPrompts prompts;
    double dPeakAdded = 0.0;
    int nUnder = 0;
    int nOver = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        bench::ResetPeak();
        const double dRss = bench::StatusMegabytes("VmRSS");
        state.ResumeTiming();
        CMXUnderOverCheck check;
        check.m_dLimit = kLimit;
        check.TakeLayers(sheet->layers);
        CMXNoProgress progress;
        if (!check.CheckEnds(*sheet->pDataSet, progress) || !check.MarkErrors(*sheet->pDataSet))
            state.SkipWithError("the check did not run");
        state.PauseTiming();
        dPeakAdded = std::max(dPeakAdded, bench::StatusMegabytes("VmHWM") - dRss);
        nUnder = check.m_nUnderShootCount;
        nOver = check.m_nOverShootCount;
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["line_ends"] = 2.0 * kLines;
    state.counters["undershoots"] = nUnder;
    state.counters["overshoots"] = nOver;
    state.counters["peak_added_MB"] = dPeakAdded;
}
BENCHMARK(BM_UnderOverShoot)->Unit(benchmark::kMillisecond)->Iterations(3);

// A point pick of the selection around each of 1,000 line ends, as a pick in the map
// would find the lines near an end: every pick walks the sheet's lines.
void BM_UnderOverShootByPointPick(benchmark::State& state)
{
    const auto sheet = std::make_unique<Sheet>();
    CMXSelect select;
    select.m_pMapFileSet = &sheet->sets;
    constexpr int kSample = 1'000;
    long nFound = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSample; ++i) {
            const CMXVertexList& v = sheet->lines[static_cast<std::size_t>(i * (kLines / kSample))]->m_mxVertices;
            const CMXVertex& p = v.m_arrVertex[v.m_nCount - 1];
            select.Restart();
            select.SelectAtPoint(CMXMBR(p.x - 3 * kLimit, p.y - 3 * kLimit, p.x + 3 * kLimit, p.y + 3 * kLimit));
            nFound += select.m_listCandidate.GetCount();
        }
    }
    benchmark::DoNotOptimize(nFound);
    state.counters["ends"] = kSample;
}
BENCHMARK(BM_UnderOverShootByPointPick)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeometryValidity(benchmark::State& state)
{
    CMXScriptedPrompts prompts;
    double dPeakAdded = 0.0;
    int nInvalid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        CMXUtilityIntersection utility;
        utility.Init(sheet->pDataSet, nullptr, nullptr, 0.005f);
        for (CMXSystemLayer* layer : sheet->layers)
            for (CMXEntity* entity : layer->m_mxEntityList)
                utility.m_SourceEntityList.AddTail(entity);
        bench::ResetPeak();
        const double dRss = bench::StatusMegabytes("VmRSS");
        state.ResumeTiming();
        utility.ValidateSourceEntities();
        state.PauseTiming();
        dPeakAdded = std::max(dPeakAdded, bench::StatusMegabytes("VmHWM") - dRss);
        nInvalid = utility.m_nInvalidCount;
        if (!prompts.Shown().empty())
            state.SkipWithError("the error file was not written");
        utility.Clear();
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = kLines + kPolygons;
    state.counters["invalid"] = nInvalid;
    state.counters["peak_added_MB"] = dPeakAdded;
}
BENCHMARK(BM_GeometryValidity)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
