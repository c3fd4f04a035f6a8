// Triangulating control points and mapping points through the triangulation, with GEOS's
// Delaunay triangulation of the same points measured in the same run.
#include "GeoProcess/MXDelaunay.h"
#include "GeoProcess/MXGeosBridge.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

// Keep freed memory in the process, so that the figures measure the triangulations and
// not the page faults of whichever runs first on fresh memory.
const bool kAllocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// Uniform random points in a 100 km square of map coordinates, with a mild shift as the
// second pair.
CMXDelaunayVertexSet RandomControlPoints(int nCount, unsigned nSeed)
{
    std::mt19937_64 random(nSeed);
    std::uniform_real_distribution<double> coordinate(0.0, 100000.0);
    CMXDelaunayVertexSet vertices;
    while (static_cast<int>(vertices.size()) < nCount) {
        const double x = coordinate(random), y = coordinate(random);
        vertices.insert(CMXDelaunayVertex(200000.0 + x, 400000.0 + y, 200010.0 + x + 1e-5 * y, 399990.0 + y));
    }
    return vertices;
}

// GEOS triangulates the coordinates of any geometry; a line string carries them most cheaply.
MXGeosGeometryPtr GeometryOfPoints(const CMXDelaunayVertexSet& vertices)
{
    GEOSContextHandle_t context = MXGeosContext();
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(vertices.size()), 2);
    unsigned i = 0;
    for (const CMXDelaunayVertex& v : vertices)
        GEOSCoordSeq_setXY_r(context, sequence, i++, v.x, v.y);
    MXGeosGeometryPtr points(GEOSGeom_createLineString_r(context, sequence));
    return points;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The construction alone, the same work as GEOS's triangulation.
void BuildTriangles(benchmark::State& state)
{
    const CMXDelaunayVertexSet vertices = RandomControlPoints(static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        CMXDelaunayTriangleSet triangles;
        CMXDelaunay::BuildTriangles(vertices, triangles);
        benchmark::DoNotOptimize(triangles.size());
    }
}
BENCHMARK(BuildTriangles)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Construction plus the affine fit of every triangle and the lookup index.
void Triangulate(benchmark::State& state)
{
    const CMXDelaunayVertexSet vertices = RandomControlPoints(static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        CMXDelaunay delaunay;
        delaunay.Triangulate(vertices);
        benchmark::DoNotOptimize(delaunay.GetTriangles().size());
    }
}
BENCHMARK(Triangulate)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void GeosDelaunayTriangulation(benchmark::State& state)
{
    const CMXDelaunayVertexSet vertices = RandomControlPoints(static_cast<int>(state.range(0)), 1);
    const MXGeosGeometryPtr points = GeometryOfPoints(vertices);
    for (auto _ : state) {
        const MXGeosGeometryPtr triangles(GEOSDelaunayTriangulation_r(MXGeosContext(), points.get(), 0.0, 0));
        benchmark::DoNotOptimize(triangles.get());
    }
}
BENCHMARK(GeosDelaunayTriangulation)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both on the same points, one after the other; "ratio" is our construction time over
// GEOS's.
void ConstructionRatioToGeos(benchmark::State& state)
{
    const CMXDelaunayVertexSet vertices = RandomControlPoints(static_cast<int>(state.range(0)), 1);
    const MXGeosGeometryPtr points = GeometryOfPoints(vertices);
    double dOurs = 0.0, dGeos = 0.0;
    std::size_t nOurs = 0;
    int nGeos = 0;
    {
        // One untimed run of each first, so that both find the memory they need.
        CMXDelaunayTriangleSet triangles;
        CMXDelaunay::BuildTriangles(vertices, triangles);
        const MXGeosGeometryPtr geosTriangles(GEOSDelaunayTriangulation_r(MXGeosContext(), points.get(), 0.0, 0));
    }
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            CMXDelaunayTriangleSet triangles;
            CMXDelaunay::BuildTriangles(vertices, triangles);
            nOurs = triangles.size();
        }
        dOurs += Seconds(start);
        start = std::chrono::steady_clock::now();
        {
            const MXGeosGeometryPtr triangles(GEOSDelaunayTriangulation_r(MXGeosContext(), points.get(), 0.0, 0));
            nGeos = GEOSGetNumGeometries_r(MXGeosContext(), triangles.get());
        }
        dGeos += Seconds(start);
    }
    state.counters["ours_s"] = dOurs / static_cast<double>(state.iterations());
    state.counters["geos_s"] = dGeos / static_cast<double>(state.iterations());
    state.counters["ratio"] = dOurs / dGeos;
    state.counters["our_triangles"] = static_cast<double>(nOurs);
    state.counters["geos_triangles"] = nGeos;
}
BENCHMARK(ConstructionRatioToGeos)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A million points through the triangulation of 2,000 control points.
void MapMillionPoints(benchmark::State& state)
{
    const CMXDelaunayVertexSet vertices = RandomControlPoints(2'000, 2);
    CMXDelaunay delaunay;
    delaunay.Triangulate(vertices);
    std::mt19937_64 random(3);
    // A tenth of the points lie outside the control points' hull.
    std::uniform_real_distribution<double> coordinate(-5000.0, 105000.0);
    std::vector<CMXPoint2D> points;
    for (int i = 0; i < 1'000'000; ++i)
        points.emplace_back(200000.0 + coordinate(random), 400000.0 + coordinate(random));
    for (auto _ : state) {
        double dSum = 0.0;
        for (const CMXPoint2D& p : points)
            dSum += delaunay.MapPoint(p).x;
        benchmark::DoNotOptimize(dSum);
    }
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(points.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(MapMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
