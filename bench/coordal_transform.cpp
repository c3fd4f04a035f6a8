// Coordal beside PROJ on 1,000,000 points over the Korean peninsula, one case at a time,
// both in the same run on the same points:
// - TmToGeographic and GeographicToTm: the GRS80 central belt and GRS80 latitude and
//   longitude, each way;
// - BesselTmToGrs80Tm: the 1/5,000 model between the central belts (shift about the fixed
//   rotation centre, the Bessel belt counted from 10.405" further east);
// - DatumShift: Bessel latitude and longitude to GRS80 by the seven parameters (the Bessel
//   longitude counted from 10.405" further east, as the 2D conversion does).
// PROJ runs each case as a pipeline at its best: geographic values go in and come out in
// radians, converted before and after its timed run; Coordal takes and gives degrees as
// its interface does. Each case reports points per second of each, coordal_over_proj
// (how many times faster Coordal is: PROJ's time over Coordal's) and max_diff_mm, the
// largest distance between the two results (geographic differences in metres on the
// ground).
#include "Coordal/ITransformation.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <proj.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t POINT_COUNT = 1000000;
constexpr double kDegree = M_PI / 180.0;
constexpr double kBesselMeridianSeconds = 10.405;

struct MXPoints
{
    std::vector<double> x, y;
};

struct MXCase
{
    bool bGeographicIn;
    bool bGeographicOut;
    // Coordal's set-up: input and output ellipsoid and coordinate kind, the model.
    int nInEllipsoid, nInCoord, nOutEllipsoid, nOutCoord, nModel;
    bool bShift;
    std::string strPipeline;
};

const std::string kGrs80Belt = "+proj=tmerc +lat_0=38 +lon_0=127 +k=1 +x_0=200000 +y_0=500000 +ellps=GRS80";
const std::string kBesselBelt =
    "+proj=tmerc +lat_0=38 +lon_0=127.00289027777778 +k=1 +x_0=200000 +y_0=500000 +ellps=bessel";
const std::string kHelmert = "+x=-145.907 +y=505.034 +z=685.756 +rx=-1.162 +ry=2.347 +rz=1.592 +s=6.342 "
                             "+convention=coordinate_frame";

std::string Exact(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

MXCase Case(int index)
{
    switch (index) {
    case 0:
        return {
            false, true, 4, MX_COORD_TM, 4, MX_COORD_GEOGRAPHIC, 0, false, "+proj=pipeline +step +inv " + kGrs80Belt};
    case 1:
        return {true, false, 4, MX_COORD_GEOGRAPHIC, 4, MX_COORD_TM, 0, false, kGrs80Belt};
    case 2:
        return {false,
                false,
                1,
                MX_COORD_TM,
                4,
                MX_COORD_TM,
                MX_MODEL_5000,
                true,
                "+proj=pipeline +step +inv " + kBesselBelt + " +step +proj=cart +ellps=bessel " +
                    "+step +proj=molobadekas " + kHelmert + " +px=-3159521.31 +py=4068151.32 +pz=3748113.85 " +
                    "+step +inv +proj=cart +ellps=GRS80 +step " + kGrs80Belt};
    default:
        return {true,
                true,
                1,
                MX_COORD_GEOGRAPHIC,
                4,
                MX_COORD_GEOGRAPHIC,
                0,
                true,
                "+proj=pipeline +step +proj=affine +xoff=" + Exact(kBesselMeridianSeconds / 3600 * kDegree) +
                    " +step +proj=cart +ellps=bessel +step +proj=helmert +exact " + kHelmert +
                    " +step +inv +proj=cart +ellps=GRS80"};
    }
}

// Points over the central belt, from the south coast to the armistice line, as TM
// coordinates and as the latitudes and longitudes they stand for (GRS80).
const MXPoints& InputPoints(bool bGeographic)
{
    static const MXPoints projected = [] {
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
    static const MXPoints geographic = [] {
        MXPoints p = projected;
        PJ_CONTEXT* context = proj_context_create();
        PJ* pj = proj_create(context, ("+proj=pipeline +step +inv " + kGrs80Belt).c_str());
        proj_trans_generic(pj, PJ_FWD, p.x.data(), sizeof(double), p.x.size(), p.y.data(), sizeof(double), p.y.size(),
                           nullptr, 0, 0, nullptr, 0, 0);
        proj_destroy(pj);
        proj_context_destroy(context);
        for (std::size_t i = 0; i < POINT_COUNT; ++i) {
            p.x[i] /= kDegree;
            p.y[i] /= kDegree;
        }
        return p;
    }();
    return bGeographic ? geographic : projected;
}

class MXCoordalRun
{
public:
    explicit MXCoordalRun(const MXCase& c) : m_t(CoordalCreateInstance(CLSID_Transformation))
    {
        const double shift[7] = {-145.907, 505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342};
        const double none[7] = {0, 0, 0, 0, 0, 0, 1};
        const double* s = c.bShift ? shift : none;
        const bool inTm = c.nInCoord == MX_COORD_TM, outTm = c.nOutCoord == MX_COORD_TM;
        m_bReady = m_t->SetParameter(c.nInEllipsoid, c.nInCoord, inTm ? 127 : 0, inTm ? 38 : 0, inTm ? 200000 : 0,
                                     inTm ? 500000 : 0, 1, 0, c.nOutEllipsoid, c.nOutCoord, outTm ? 127 : 0,
                                     outTm ? 38 : 0, outTm ? 200000 : 0, outTm ? 500000 : 0, 1, 0, s[0], s[1], s[2],
                                     s[3], s[4], s[5], s[6], 0, 0, c.nModel) == S_OK;
    }
    ~MXCoordalRun() { m_t->Release(); }
    bool IsReady() const { return m_bReady; }
    void Run(const MXPoints& in, MXPoints& out)
    {
        for (std::size_t i = 0; i < in.x.size(); ++i)
            m_t->Transformation2D(in.x[i], in.y[i], &out.x[i], &out.y[i]);
    }

private:
    ITransformation* m_t;
    bool m_bReady = false;
};

class MXProjRun
{
public:
    explicit MXProjRun(const std::string& pipeline)
        : m_context(proj_context_create()), m_pj(proj_create(m_context, pipeline.c_str()))
    {}
    ~MXProjRun()
    {
        proj_destroy(m_pj);
        proj_context_destroy(m_context);
    }
    bool IsValid() const { return m_pj != nullptr; }
    void Run(MXPoints& inOut)
    {
        proj_trans_generic(m_pj, PJ_FWD, inOut.x.data(), sizeof(double), inOut.x.size(), inOut.y.data(), sizeof(double),
                           inOut.y.size(), nullptr, 0, 0, nullptr, 0, 0);
    }

private:
    PJ_CONTEXT* m_context;
    PJ* m_pj;
};

MXPoints Scaled(const MXPoints& points, double factor)
{
    MXPoints scaled = points;
    for (std::size_t i = 0; i < scaled.x.size(); ++i) {
        scaled.x[i] *= factor;
        scaled.y[i] *= factor;
    }
    return scaled;
}

// Distance in metres between two results of a case, geographic ones on the ground.
double Distance(bool bGeographic, double x1, double y1, double x2, double y2)
{
    if (!bGeographic)
        return std::hypot(x1 - x2, y1 - y2);
    constexpr double kMetresPerDegree = 111320.0;
    return std::hypot((y1 - y2) * kMetresPerDegree, (x1 - x2) * kMetresPerDegree * std::cos(y1 * kDegree));
}

// Both in turn on the same points, alternating within each iteration.
void BM_CoordalVersusProj(benchmark::State& state, int nCase)
{
    const MXCase c = Case(nCase);
    const MXPoints& in = InputPoints(c.bGeographicIn);
    const MXPoints projIn = c.bGeographicIn ? Scaled(in, kDegree) : in;
    MXPoints coordalOut = in;
    MXPoints projOut;
    MXCoordalRun coordal(c);
    MXProjRun proj(c.strPipeline);
    if (!proj.IsValid() || !coordal.IsReady()) {
        state.SkipWithError("a set-up was refused");
        return;
    }
    double coordalSeconds = 0;
    double projSeconds = 0;
    for (auto _ : state) {
        projOut = projIn;
        const auto start = std::chrono::steady_clock::now();
        coordal.Run(in, coordalOut);
        const auto middle = std::chrono::steady_clock::now();
        proj.Run(projOut);
        const auto end = std::chrono::steady_clock::now();
        coordalSeconds += std::chrono::duration<double>(middle - start).count();
        projSeconds += std::chrono::duration<double>(end - middle).count();
    }
    if (c.bGeographicOut)
        projOut = Scaled(projOut, 1.0 / kDegree);
    double largest = 0;
    for (std::size_t i = 0; i < POINT_COUNT; ++i)
        largest =
            std::max(largest, Distance(c.bGeographicOut, coordalOut.x[i], coordalOut.y[i], projOut.x[i], projOut.y[i]));
    const double points = static_cast<double>(state.iterations()) * POINT_COUNT;
    state.counters["coordal_pts_per_s"] = points / coordalSeconds;
    state.counters["proj_pts_per_s"] = points / projSeconds;
    state.counters["coordal_over_proj"] = projSeconds / coordalSeconds;
    state.counters["max_diff_mm"] = largest * 1e3;
}

} // namespace

BENCHMARK_CAPTURE(BM_CoordalVersusProj, TmToGeographic, 0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_CoordalVersusProj, GeographicToTm, 1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_CoordalVersusProj, BesselTmToGrs80Tm, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_CoordalVersusProj, DatumShift, 3)->Unit(benchmark::kMillisecond)->Iterations(5);
