// Bessel TM to GRS80 TM with the 1/5,000 model for 1,000,000 points, through
// Coordal and, in the same run, through PROJ on the equivalent pipeline (shift about
// the fixed rotation centre, Bessel belt counted from 10.405" further east).
#include "Coordal/ITransformation.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <proj.h>
#include <random>
#include <vector>

namespace {

constexpr std::size_t POINT_COUNT = 1000000;

const char* const PROJ_PIPELINE =
    "+proj=pipeline "
    "+step +inv +proj=tmerc +lat_0=38 +lon_0=127.00289027777778 +k=1 +x_0=200000 +y_0=500000 +ellps=bessel "
    "+step +proj=cart +ellps=bessel "
    "+step +proj=molobadekas +x=-145.907 +y=505.034 +z=685.756 +rx=-1.162 +ry=2.347 +rz=1.592 +s=6.342 "
    "+px=-3159521.31 +py=4068151.32 +pz=3748113.85 +convention=coordinate_frame "
    "+step +inv +proj=cart +ellps=GRS80 "
    "+step +proj=tmerc +lat_0=38 +lon_0=127 +k=1 +x_0=200000 +y_0=500000 +ellps=GRS80";

struct MXPoints
{
    std::vector<double> x, y;
};

// Points over the central belt, from the south coast to the armistice line.
const MXPoints& InputPoints()
{
    static const MXPoints points = [] {
        MXPoints p;
        std::mt19937_64 random(20261213);
        std::uniform_real_distribution<double> easting(110000, 290000);
        std::uniform_real_distribution<double> northing(150000, 560000);
        p.x.resize(POINT_COUNT);
        p.y.resize(POINT_COUNT);
        for (std::size_t i = 0; i < POINT_COUNT; ++i) {
            p.x[i] = easting(random);
            p.y[i] = northing(random);
        }
        return p;
    }();
    return points;
}

class MXCoordalRun
{
public:
    MXCoordalRun() : m_t(CoordalCreateInstance(CLSID_Transformation))
    {
        m_t->SetParameter(1, MX_COORD_TM, 127, 38, 200000, 500000, 1, 0, 4, MX_COORD_TM, 127, 38, 200000, 500000, 1, 0,
                          -145.907, 505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342, 0, 0, MX_MODEL_5000);
    }
    ~MXCoordalRun() { m_t->Release(); }
    void Run(const MXPoints& in, MXPoints& out)
    {
        for (std::size_t i = 0; i < in.x.size(); ++i)
            m_t->Transformation2D(in.x[i], in.y[i], &out.x[i], &out.y[i]);
    }

private:
    ITransformation* m_t;
};

class MXProjRun
{
public:
    MXProjRun() : m_context(proj_context_create()), m_pj(proj_create(m_context, PROJ_PIPELINE)) {}
    ~MXProjRun()
    {
        proj_destroy(m_pj);
        proj_context_destroy(m_context);
    }
    bool IsValid() const { return m_pj != nullptr; }
    void Run(const MXPoints& in, MXPoints& out)
    {
        out = in;
        proj_trans_generic(m_pj, PJ_FWD, out.x.data(), sizeof(double), out.x.size(), out.y.data(), sizeof(double),
                           out.y.size(), nullptr, 0, 0, nullptr, 0, 0);
    }

private:
    PJ_CONTEXT* m_context;
    PJ* m_pj;
};

void BM_CoordalModel4(benchmark::State& state)
{
    const MXPoints& in = InputPoints();
    MXPoints out = in;
    MXCoordalRun coordal;
    for (auto _ : state) {
        coordal.Run(in, out);
        benchmark::DoNotOptimize(out.x.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * POINT_COUNT));
}
BENCHMARK(BM_CoordalModel4)->Unit(benchmark::kMillisecond);

void BM_ProjModel4(benchmark::State& state)
{
    const MXPoints& in = InputPoints();
    MXPoints out;
    MXProjRun proj;
    if (!proj.IsValid()) {
        state.SkipWithError("PROJ pipeline not available");
        return;
    }
    for (auto _ : state) {
        proj.Run(in, out);
        benchmark::DoNotOptimize(out.x.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * POINT_COUNT));
}
BENCHMARK(BM_ProjModel4)->Unit(benchmark::kMillisecond);

// Both in turn on the same points: points per second of each, the ratio
// Coordal / PROJ, and the largest difference between their results in metres.
void BM_CoordalVersusProj(benchmark::State& state)
{
    const MXPoints& in = InputPoints();
    MXPoints coordalOut = in;
    MXPoints projOut;
    MXCoordalRun coordal;
    MXProjRun proj;
    if (!proj.IsValid()) {
        state.SkipWithError("PROJ pipeline not available");
        return;
    }
    double coordalSeconds = 0;
    double projSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        coordal.Run(in, coordalOut);
        const auto middle = std::chrono::steady_clock::now();
        proj.Run(in, projOut);
        const auto end = std::chrono::steady_clock::now();
        coordalSeconds += std::chrono::duration<double>(middle - start).count();
        projSeconds += std::chrono::duration<double>(end - middle).count();
    }
    double largest = 0;
    for (std::size_t i = 0; i < POINT_COUNT; ++i)
        largest = std::max(largest, std::hypot(coordalOut.x[i] - projOut.x[i], coordalOut.y[i] - projOut.y[i]));
    const double points = static_cast<double>(state.iterations()) * POINT_COUNT;
    state.counters["coordal_pts_per_s"] = points / coordalSeconds;
    state.counters["proj_pts_per_s"] = points / projSeconds;
    state.counters["coordal_over_proj"] = projSeconds / coordalSeconds;
    state.counters["max_diff_m"] = largest;
}
BENCHMARK(BM_CoordalVersusProj)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
