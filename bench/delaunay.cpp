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

std::vector<const CMXDelaunayVertex*> PointersOf(const CMXDelaunayVertexSet& vertices)
{
    std::vector<const CMXDelaunayVertex*> points;
    points.reserve(vertices.size());
    for (const CMXDelaunayVertex& v : vertices)
        points.push_back(&v);
    return points;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The construction and the ordered set of triangle objects.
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

// The mesh alone: three corners per triangle, no triangle objects.
void TriangleCorners(benchmark::State& state)
{
    const CMXDelaunayVertexSet vertices = RandomControlPoints(static_cast<int>(state.range(0)), 1);
    const std::vector<const CMXDelaunayVertex*> points = PointersOf(vertices);
    for (auto _ : state)
        benchmark::DoNotOptimize(CMXDelaunay::TriangleCorners(points).size());
}
BENCHMARK(TriangleCorners)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ours and GEOS's on the same points, one after the other, each after one untimed run.
// GEOS gets its points as one geometry and returns a collection of triangle polygons.
// Ours is measured twice: "mesh" is the construction alone (corner triples from the
// points in vertex order), "set" is what BuildTriangles returns: the mesh plus the
// ordered set of triangle objects, each with its circumcircle and control points, which
// is what the callers use. "ratio" is set / GEOS, "mesh_ratio" mesh / GEOS. The set costs
// one to two times the mesh on top of it: each triangle is a warping object of its own (some
// 500 bytes in a block of the set's pool; its control points are loaded only when it is
// fitted), so the memory written decides that part.
void ConstructionRatioToGeos(benchmark::State& state)
{
    const CMXDelaunayVertexSet vertices = RandomControlPoints(static_cast<int>(state.range(0)), 1);
    const std::vector<const CMXDelaunayVertex*> pointers = PointersOf(vertices);
    const MXGeosGeometryPtr points = GeometryOfPoints(vertices);
    double dMesh = 0.0, dSet = 0.0, dGeos = 0.0;
    std::size_t nMesh = 0, nSet = 0;
    int nGeos = 0;
    {
        CMXDelaunayTriangleSet triangles;
        CMXDelaunay::BuildTriangles(vertices, triangles);
        benchmark::DoNotOptimize(CMXDelaunay::TriangleCorners(pointers).size());
        const MXGeosGeometryPtr geosTriangles(GEOSDelaunayTriangulation_r(MXGeosContext(), points.get(), 0.0, 0));
    }
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        nMesh = CMXDelaunay::TriangleCorners(pointers).size() / 3;
        dMesh += Seconds(start);
        start = std::chrono::steady_clock::now();
        {
            CMXDelaunayTriangleSet triangles;
            CMXDelaunay::BuildTriangles(vertices, triangles);
            nSet = triangles.size();
        }
        dSet += Seconds(start);
        start = std::chrono::steady_clock::now();
        {
            const MXGeosGeometryPtr triangles(GEOSDelaunayTriangulation_r(MXGeosContext(), points.get(), 0.0, 0));
            nGeos = GEOSGetNumGeometries_r(MXGeosContext(), triangles.get());
        }
        dGeos += Seconds(start);
    }
    const double dIterations = static_cast<double>(state.iterations());
    state.counters["mesh_s"] = dMesh / dIterations;
    state.counters["set_s"] = dSet / dIterations;
    state.counters["geos_s"] = dGeos / dIterations;
    state.counters["mesh_ratio"] = dMesh / dGeos;
    state.counters["ratio"] = dSet / dGeos;
    state.counters["mesh_triangles"] = static_cast<double>(nMesh);
    state.counters["set_triangles"] = static_cast<double>(nSet);
    state.counters["geos_triangles"] = nGeos;
}
BENCHMARK(ConstructionRatioToGeos)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
