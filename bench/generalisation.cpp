// The heavy generalisation runs on a realistic sheet: simplifying and smoothing 100,000
// contour lines of 100 vertices each (10 million vertices), and reducing 20,000
// building outlines, each through the command's whole run (keep flags or curve pieces,
// replacement lines under the same ids, one undo step). The vertex marking alone is
// measured beside the whole simplification run, and the default method beside
// Douglas-Peucker on the same lines.
#include "BenchPairs.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerReduce.h"
#include "general/MXGenerSimplification.h"
#include "general/MXGenerSmooth.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <geos_c.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kContours = 100'000;
constexpr int kContourVertices = 100;
constexpr int kBuildings = 20'000;

// One data set with one layer, as a sheet of the map file set, and its undo manager.
struct Sheet
{
    Sheet()
    {
        auto* dataSet = new CMXVectorEngine;
        auto* group = new CMXUserLayer;
        group->SetName("contour");
        dataSet->AddUserLayer(group);
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = group->m_nLayerId;
        layer->SetName("main");
        dataSet->AddSystemLayer(layer);
        nLayer = layer->m_nLayerId;
        sets.Add(dataSet);
        sets.m_nActiveId = dataSet->m_nDataSetId;
        undo.m_pMapFileSet = &sets;
        pDataSet = dataSet;
    }
    ~Sheet() { undo.Clear(); }

    void Add(CMXEntity* entity)
    {
        entity->m_nLayerId = nLayer;
        entity->UpdateMBR();
        pDataSet->AddEntity(entity);
        selected.AddTail(entity);
    }

    CMXMapFileSet sets;
    CMXUndoManager undo;
    CMXVectorEngine* pDataSet = nullptr;
    short nLayer = 0;
    CMXCursorList selected;
};

// Contour lines as a digitiser leaves them: a vertex every 10 map units along a meander,
// with half a unit of jitter, over a 100 km square.
void AddContours(Sheet& sheet, int nContours = kContours, int nVertices = kContourVertices)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> origin(0.0, 100000.0);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::uniform_real_distribution<double> phase(0.0, 6.283);
    for (int n = 0; n < nContours; ++n) {
        auto* line = new CMXLine;
        line->m_mxVertices.AllocVertices(nVertices);
        const double x0 = origin(random), y0 = origin(random), z = 10.0 * (n % 50), p = phase(random);
        for (int i = 0; i < nVertices; ++i) {
            const double t = i * 10.0;
            line->m_mxVertices.AddXYZ(x0 + t + jitter(random), y0 + 40.0 * std::sin(t / 150.0 + p) + jitter(random), z);
        }
        sheet.Add(line);
    }
}

// Building outlines of 8 to 20 m with a few short jogs in their walls, as surveyed
// footprints carry them.
void AddBuildings(Sheet& sheet)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> origin(0.0, 20000.0);
    std::uniform_real_distribution<double> side(8.0, 20.0);
    std::uniform_real_distribution<double> jog(0.5, 3.0);
    for (int n = 0; n < kBuildings; ++n) {
        const double x = origin(random), y = origin(random), w = side(random), h = side(random), j = jog(random);
        const std::vector<CMXVertex> corners = {
            {x, y, 0},         {x + w / 2, y, 0},         {x + w / 2, y + j, 0},         {x + w, y + j, 0},
            {x + w, y + h, 0}, {x + j, y + h, 0},         {x + j, y + h - j, 0},         {x, y + h - j, 0},
            {x, y + h / 3, 0}, {x + j / 2, y + h / 3, 0}, {x + j / 2, y + h / 3 + j, 0}, {x, y + h / 3 + j, 0}};
        auto* polygon = new CMXPolygon;
        auto ring = std::make_unique<CMXVertexList>();
        for (const CMXVertex& corner : corners)
            ring->AddVertex(corner);
        ring->AddVertex(corners.front());
        polygon->m_ringList.push_back(std::move(ring));
        sheet.Add(polygon);
    }
}

void MarkContourVertices(benchmark::State& state)
{
    Sheet sheet;
    AddContours(sheet);
    const MXSimplificationParams params;
    std::vector<short> flags;
    for (auto _ : state) {
        long long nDropped = 0;
        for (CMXEntity* entity : sheet.selected)
            nDropped +=
                CMXGenerSimplification::MarkVertices(static_cast<CMXLine*>(entity)->m_mxVertices, params, flags);
        state.counters["dropped"] = static_cast<double>(nDropped);
    }
    state.counters["vertices"] = double(kContours) * kContourVertices;
}
BENCHMARK(MarkContourVertices)->Unit(benchmark::kMillisecond)->Iterations(1);

void SimplifyContours(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        AddContours(*sheet);
        CMXGenerSimplification command;
        command.Init(&sheet->sets, &sheet->undo);
        MXSimplificationParams params;
        params.nMethod = static_cast<short>(state.range(0));
        state.ResumeTiming();
        command.SimplifyLines(sheet->selected, params);
        state.PauseTiming();
        state.counters["replaced"] =
            sheet->undo.GetUndoList().empty() ? 0.0 : double(sheet->undo.GetUndoList()[0]->m_mxAfterList.GetCount());
        sheet.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SimplifyContours)
    ->ArgName("method")
    ->Arg(MX_SIMPLIFY_DISTANCE_ANGLE)
    ->Arg(MX_SIMPLIFY_LANG)
    ->Arg(MX_SIMPLIFY_DOUGLAS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The default method (distance and angle) beside Douglas-Peucker on the same lines, in
// the same run: the whole command for each, alternating, and the vertex marking alone
// for each; distance_angle_over_douglas is the ratio of the commands' times (the goal is
// at most 2), marking_ratio that of the markings.
void SimplifyDistanceAngleBesideDouglas(benchmark::State& state)
{
    const auto command = [](short nMethod) {
        auto sheet = std::make_unique<Sheet>();
        AddContours(*sheet);
        CMXGenerSimplification simplification;
        simplification.Init(&sheet->sets, &sheet->undo);
        MXSimplificationParams params;
        params.nMethod = nMethod;
        const auto start = std::chrono::steady_clock::now();
        simplification.SimplifyLines(sheet->selected, params);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return ms;
    };
    Sheet lines;
    AddContours(lines);
    const auto marking = [&lines](short nMethod) {
        MXSimplificationParams params;
        params.nMethod = nMethod;
        std::vector<short> flags;
        long long nDropped = 0;
        const auto start = std::chrono::steady_clock::now();
        for (CMXEntity* entity : lines.selected)
            nDropped +=
                CMXGenerSimplification::MarkVertices(static_cast<CMXLine*>(entity)->m_mxVertices, params, flags);
        benchmark::DoNotOptimize(nDropped);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    double defaultMs = 0, douglasMs = 0, defaultMarkMs = 0, douglasMarkMs = 0;
    for (auto _ : state) {
        defaultMs += command(MX_SIMPLIFY_DISTANCE_ANGLE);
        douglasMs += command(MX_SIMPLIFY_DOUGLAS);
        defaultMarkMs += marking(MX_SIMPLIFY_DISTANCE_ANGLE);
        douglasMarkMs += marking(MX_SIMPLIFY_DOUGLAS);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["distance_angle_ms"] = defaultMs / n;
    state.counters["douglas_ms"] = douglasMs / n;
    state.counters["distance_angle_over_douglas"] = defaultMs / douglasMs;
    state.counters["marking_ratio"] = defaultMarkMs / douglasMarkMs;
}
BENCHMARK(SimplifyDistanceAngleBesideDouglas)->Unit(benchmark::kMillisecond)->Iterations(3);

// The default method beside GEOS's Douglas-Peucker simplifier at the same tolerance
// (the dialog's distance tolerance), on the same 100,000 contours, five paired runs:
// - whole: ours is the whole command (keep flags, replacement lines under the same ids,
//   one undo step); the peer makes a geometry of each line from its vertex array in one
//   copy, simplifies it and copies the kept vertices back into a vertex list that it
//   keeps, as a caller replacing the lines would need them;
// - marking: our vertex marking alone beside GEOSSimplify alone on geometries made
//   beforehand.
// Medians of the runs; simplify_over_douglas_peucker is the goal's ratio.
void SimplifyBesideGeosDouglasPeucker(benchmark::State& state)
{
    static_assert(sizeof(CMXVertex) == 3 * sizeof(double), "vertex arrays are x, y, z triples");
    const MXSimplificationParams params;
    const double dTolerance = params.dDistanceTolerance;
    GEOSContextHandle_t context = GEOS_init_r();
    const auto geometryOf = [context](const CMXVertexList& vertices) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_copyFromBuffer_r(context, &vertices.m_arrVertex[0].x,
                                                                    static_cast<unsigned>(vertices.m_nCount), 1, 0);
        return GEOSGeom_createLineString_r(context, sequence);
    };
    bench::CPairedTimes whole, marking;
    long long nOursKept = 0, nPeerKept = 0;
    for (auto _ : state) {
        auto sheet = std::make_unique<Sheet>();
        AddContours(*sheet);
        // The peer, whole.
        long long nKept = 0;
        // The peer keeps its results, as ours does (freed after the timing).
        std::vector<CMXVertexList> results;
        const double dPeerMs = bench::TimeMs([&] {
            results.reserve(static_cast<std::size_t>(sheet->selected.GetCount()));
            std::vector<double> buffer;
            for (CMXEntity* entity : sheet->selected) {
                GEOSGeometry* line = geometryOf(static_cast<CMXLine*>(entity)->m_mxVertices);
                GEOSGeometry* simple = GEOSSimplify_r(context, line, dTolerance);
                const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context, simple);
                unsigned nSize = 0;
                GEOSCoordSeq_getSize_r(context, sequence, &nSize);
                buffer.resize(3 * std::size_t(nSize));
                GEOSCoordSeq_copyToBuffer_r(context, sequence, buffer.data(), 1, 0);
                CMXVertexList kept;
                kept.AllocVertices(static_cast<int>(nSize));
                for (unsigned i = 0; i < nSize; ++i)
                    kept.AddXYZ(buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]);
                nKept += kept.GetCount();
                results.push_back(std::move(kept));
                GEOSGeom_destroy_r(context, simple);
                GEOSGeom_destroy_r(context, line);
            }
        });
        nPeerKept = nKept;
        results.clear();
        results.shrink_to_fit();
        // Ours, whole.
        CMXGenerSimplification command;
        command.Init(&sheet->sets, &sheet->undo);
        MXSimplificationParams ours;
        const double dOursMs = bench::TimeMs([&] { command.SimplifyLines(sheet->selected, ours); });
        whole.Add(state, dOursMs, dPeerMs);
        nOursKept = 0;
        for (CMXEntity* entity : sheet->pDataSet->FindSystemLayerById(sheet->nLayer)->m_mxEntityList)
            nOursKept += static_cast<CMXLine*>(entity)->m_mxVertices.GetCount();
        sheet.reset();

        // The kernels alone, on fresh lines.
        Sheet lines;
        AddContours(lines);
        std::vector<GEOSGeometry*> geometries;
        for (CMXEntity* entity : lines.selected)
            geometries.push_back(geometryOf(static_cast<CMXLine*>(entity)->m_mxVertices));
        const double dPeerMarkMs = bench::TimeMs([&] {
            for (GEOSGeometry* line : geometries)
                GEOSGeom_destroy_r(context, GEOSSimplify_r(context, line, dTolerance));
        });
        std::vector<short> flags;
        const double dOursMarkMs = bench::TimeMs([&] {
            long long nDropped = 0;
            for (CMXEntity* entity : lines.selected)
                nDropped +=
                    CMXGenerSimplification::MarkVertices(static_cast<CMXLine*>(entity)->m_mxVertices, params, flags);
            benchmark::DoNotOptimize(nDropped);
        });
        marking.Add(state, dOursMarkMs, dPeerMarkMs);
        for (GEOSGeometry* line : geometries)
            GEOSGeom_destroy_r(context, line);
        // The iteration's time is the whole command's.
        state.SetIterationTime(dOursMs / 1e3);
    }
    GEOS_finish_r(context);
    whole.Report(state, "simplify", "douglas_peucker");
    marking.Report(state, "marking", "geos_simplify");
    state.counters["vertices"] = double(kContours) * kContourVertices;
    state.counters["kept"] = static_cast<double>(nOursKept);
    state.counters["geos_kept"] = static_cast<double>(nPeerKept);
}
BENCHMARK(SimplifyBesideGeosDouglasPeucker)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Smoothing the 10 million vertices as 100,000 lines of 100 vertices and as 10,000 lines
// of 1,000: ns_per_vertex stays the same when the smoothing is linear per vertex.
void SmoothContours(benchmark::State& state)
{
    const int nVertices = static_cast<int>(state.range(0));
    const int nContours = kContours * kContourVertices / nVertices;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        AddContours(*sheet, nContours, nVertices);
        CMXGenerSmooth command;
        command.Init(&sheet->sets, &sheet->undo);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        command.SmoothLines(sheet->selected, 0.2617);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        long long nPoints = 0;
        for (CMXEntity* entity : sheet->undo.GetUndoList()[0]->m_mxAfterList)
            nPoints += static_cast<CMXLine*>(entity)->m_mxVertices.GetCount();
        state.counters["points"] = static_cast<double>(nPoints);
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_vertex"] =
        total / static_cast<double>(state.iterations()) / (double(nContours) * double(nVertices));
}
BENCHMARK(SmoothContours)->ArgName("vertices")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReduceBuildings(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        AddBuildings(*sheet);
        state.ResumeTiming();
        MXGenerReplaceOutlines(
            *sheet->pDataSet, &sheet->undo, sheet->selected,
            [](const CMXVertexList& outline) { return CMXGenerReduce::ReduceOutline(outline, 2.5); }, 164);
        state.PauseTiming();
        state.counters["replaced"] = double(sheet->undo.GetUndoList()[0]->m_mxAfterList.GetCount());
        sheet.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ReduceBuildings)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
