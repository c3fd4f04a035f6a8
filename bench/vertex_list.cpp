// Building a vertex list point by point (must cost the same per vertex at every size) and
// the point-in-ring test on a large ring.
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXVertexList.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
#include <vector>

namespace {
// Keep freed memory in the process: otherwise each large array comes fresh from the system
// and the figures measure page faults (and whichever benchmark runs first pays them)
// rather than the list.
const bool kAllocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

void AppendVerticesOneByOne(benchmark::State& state)
{
    const int nVertices = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CMXVertexList list;
        for (int i = 0; i < nVertices; ++i)
            list.AddXYZ(i, i * 0.5, 0.0);
        benchmark::DoNotOptimize(list.m_arrVertex);
    }
    // Time per appended vertex, shown as "per_vertex".
    state.counters["per_vertex"] =
        benchmark::Counter(nVertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(AppendVerticesOneByOne)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same appends to a std::vector, measured in the same run as a yardstick for the
// machine's allocation and page costs.
void AppendToStdVector(benchmark::State& state)
{
    const int nVertices = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<CMXVertex> vertices;
        for (int i = 0; i < nVertices; ++i)
            vertices.emplace_back(i, i * 0.5, 0.0);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["per_vertex"] =
        benchmark::Counter(nVertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(AppendToStdVector)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void PointInRing(benchmark::State& state)
{
    const int nVertices = static_cast<int>(state.range(0));
    CMXVertexList ring;
    const double step = 2.0 * std::acos(-1.0) / (nVertices - 1);
    for (int i = 0; i < nVertices - 1; ++i)
        ring.AddXYZ(1000.0 * std::cos(i * step), 1000.0 * std::sin(i * step), 0.0);
    ring.AddVertex(ring.m_arrVertex[0]);
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MXPointInRing(&ring, x, 250.0));
        x = x > 500.0 ? -500.0 : x + 7.0;
    }
    state.SetItemsProcessed(state.iterations() * (nVertices - 1));
}
BENCHMARK(PointInRing)->Arg(10'000)->Unit(benchmark::kMicrosecond);
} // namespace
