// A whole map of 1,000,000 vertices (10,000 lines of 100 vertices on the central belt)
// transformed Bessel/TM -> GRS80/TM into a new data set through Coordal, beside PROJ's own
// rate on the same points with the equivalent pipeline, in the same run.
#include "Coordal/ITransformation.h"
#include "Utility/MXMapTransformSetup.h"
#include "Utility/MXMapTransformer.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <proj.h>
#include <random>
#include <vector>

namespace {

constexpr int LINE_COUNT = 10000;
constexpr int VERTICES_PER_LINE = 100;
constexpr std::size_t VERTEX_COUNT = static_cast<std::size_t>(LINE_COUNT) * VERTICES_PER_LINE;

// The steps run left to right: inverse transverse Mercator on Bessel to longitude and latitude,
// then geocentric coordinates, a seven-parameter shift about the pivot px, py, pz, back to
// geographic on GRS80, and forward transverse Mercator. Input and output are both easting then
// northing in metres, so the sheet's x and y go in as they are.
const char* const PROJ_PIPELINE =
    "+proj=pipeline "
    "+step +inv +proj=tmerc +lat_0=38 +lon_0=127.00289027777778 +k=1 +x_0=200000 +y_0=500000 +ellps=bessel "
    "+step +proj=cart +ellps=bessel "
    "+step +proj=molobadekas +x=-145.907 +y=505.034 +z=685.756 +rx=-1.162 +ry=2.347 +rz=1.592 +s=6.342 "
    "+px=-3159521.31 +py=4068151.32 +pz=3748113.85 +convention=coordinate_frame "
    "+step +inv +proj=cart +ellps=GRS80 "
    "+step +proj=tmerc +lat_0=38 +lon_0=127 +k=1 +x_0=200000 +y_0=500000 +ellps=GRS80";

// Wandering lines over the central belt, in one layer of one group.
std::unique_ptr<CMXVectorEngine> MakeSheet()
{
    auto sheet = std::make_unique<CMXVectorEngine>();
    auto* group = new CMXUserLayer;
    group->SetName("등고선");
    sheet->AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->SetName("주곡선");
    layer->m_nUserLayerId = group->m_nLayerId;
    sheet->AddSystemLayer(layer);
    // The fixed seed gives the same sheet on every run with the same standard library, so figures
    // from separate runs can be compared.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> start(120000, 280000);
    std::uniform_real_distribution<double> step(-20, 20);
    for (int i = 0; i < LINE_COUNT; ++i) {
        auto* line = new CMXLine;
        line->m_nLayerId = layer->m_nLayerId;
        // Starts lie within 80 km of the projection's false origin (200000, 500000) on both axes:
        // x from 120,000 to 280,000, y from 420,000 to 580,000.
        double x = start(random), y = start(random) + 300000;
        for (int j = 0; j < VERTICES_PER_LINE; ++j) {
            line->m_mxVertices.AddXYZ(x, y, 0);
            // A vertex moves at most 20 units per axis from the one before, so the last of 100 is
            // at most 99 * 20 = 1,980 from the start.
            x += step(random);
            y += step(random);
        }
        // The bounding box is taken once the line has all its vertices and before the sheet
        // receives it.
        line->UpdateMBR();
        sheet->AddEntity(line);
    }
    return sheet;
}

// Parallel arrays: index i in x and y is one vertex, and both must stay the same length.
struct Points
{
    std::vector<double> x, y;
};

Points SheetPoints(const CMXVectorEngine& sheet)
{
    Points points;
    points.x.reserve(VERTEX_COUNT);
    points.y.reserve(VERTEX_COUNT);
    for (const CMXUserLayer* group : sheet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                // The cast is unchecked and holds because MakeSheet adds nothing but CMXLine;
                // another entity type in the sheet would make it undefined behaviour.
                const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
                for (int i = 0; i < list.m_nCount; ++i) {
                    points.x.push_back(list.m_arrVertex[i].x);
                    points.y.push_back(list.m_arrVertex[i].y);
                }
            }
    return points;
}

// The map transformation and PROJ in turn: vertices per second of each and their ratio.
void BM_MapTransformVersusProj(benchmark::State& state)
{
    const std::unique_ptr<CMXVectorEngine> sheet = MakeSheet();
    const Points in = SheetPoints(*sheet);
    ITransformation* coordal = CoordalCreateInstance(CLSID_Transformation);
    MXCoordalDialogValues v;
    MXMapTransformValues(MX_MAP_TRANSFORM_BESSEL_TO_GRS80, 258, v);
    coordal->SetParameter(v.nInEllipsoidType, v.nInCoordType, v.dInOriginLongitude, v.dInOriginLatitude, v.dInAddX,
                          v.dInAddY, v.dInScale, v.bInCorrected, v.nOutEllipsoidType, v.nOutCoordType,
                          v.dOutOriginLongitude, v.dOutOriginLatitude, v.dOutAddX, v.dOutAddY, v.dOutScale,
                          v.bOutCorrect, v.dDeltaX, v.dDeltaY, v.dDeltaZ, v.dOmegaX, v.dOmegaY, v.dOmegaZ,
                          v.dScaleCorrect, v.bInInterCorrect, v.bOutInterCorrect, v.nModelScaleType);
    PJ_CONTEXT* context = proj_context_create();
    PJ* pj = proj_create(context, PROJ_PIPELINE);
    if (!pj) {
        state.SkipWithError("PROJ pipeline not available");
        return;
    }
    double mapSeconds = 0, projSeconds = 0;
    int nRefused = 0;
    for (auto _ : state) {
        // Each pass fills a fresh data set, so no pass inserts into the results of an earlier one.
        // Creating it falls before the start mark and is not in mapSeconds.
        auto destination = std::make_unique<CMXVectorEngine>();
        destination->EnsureDefaultLayer();
        const auto start = std::chrono::steady_clock::now();
        CMXMapTransformer transformer;
        transformer.SetContext(coordal, nullptr, nullptr);
        transformer.CopySymbolsAndTextStyles(destination.get(), sheet.get());
        transformer.TransformEntities(sheet.get(), destination.get(), nullptr, nullptr);
        const auto middle = std::chrono::steady_clock::now();
        // PROJ overwrites the arrays it is given, so every pass works on a copy and the input
        // stays intact; the copying counts towards PROJ's time.
        Points out = in;
        // The stride is one double because x and y are separate arrays; heights and times are
        // passed as absent.
        proj_trans_generic(pj, PJ_FWD, out.x.data(), sizeof(double), out.x.size(), out.y.data(), sizeof(double),
                           out.y.size(), nullptr, 0, 0, nullptr, 0, 0);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.x.data());
        // Summed over all passes, so a position refused in each of three passes counts three
        // times.
        nRefused += transformer.GetRefusedPositionCount();
        mapSeconds += std::chrono::duration<double>(middle - start).count();
        projSeconds += std::chrono::duration<double>(end - middle).count();
        // Freeing the million transformed vertices is kept out of the benchmark's own time; the
        // two sums above are already closed.
        state.PauseTiming();
        destination.reset();
        state.ResumeTiming();
    }
    const double vertices = static_cast<double>(state.iterations()) * VERTEX_COUNT;
    state.counters["map_vertices_per_s"] = vertices / mapSeconds;
    state.counters["proj_vertices_per_s"] = vertices / projSeconds;
    // Both sides handle the same vertices, so the ratio of rates is the inverse ratio of times: 2
    // s for the map against 1 s for PROJ gives 0.5, and above 1 the map is faster.
    state.counters["map_over_proj"] = projSeconds / mapSeconds;
    state.counters["refused"] = nRefused;
    // The transformation goes before the context it was created in.
    proj_destroy(pj);
    proj_context_destroy(context);
    coordal->Release();
}
BENCHMARK(BM_MapTransformVersusProj)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
