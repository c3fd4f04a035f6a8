// Elevation models: shaded relief and legend colours of a 5,000 x 5,000 grid drawn into
// a 3840 x 2160 view (the whole grid, and a zoom on a quarter of it), and a grid built
// from 1,000,000 scattered spot heights by triangulation, with the longest time the
// operator's Cancel goes unanswered during it: without a model path, and with one, so
// that the writing of the .sdm file is measured too (its time, and the longest wait for
// Cancel while it runs).
#include "GeoProcess/MXDelaunay.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Draw/MXDraw.h"
#include "view/MXDEMRenderer.h"

#include <QImage>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 5000;
constexpr double kCell = 10.0;

double Terrain(double x, double y)
{
    return 500.0 + 300.0 * std::sin(x * 0.00031) * std::cos(y * 0.00027) + 40.0 * std::sin(x * 0.003 + y * 0.002);
}

CSDM& Grid()
{
    static CSDM grid;
    if (!grid.m_pHeights) {
        std::vector<double> heights(std::size_t(kSide) * kSide);
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i)
                heights[std::size_t(j) * kSide + i] = Terrain(i * kCell, j * kCell);
        grid.Assign(kSide, kSide, 0.0, 0.0, kCell, kCell, heights, "bench");
    }
    return grid;
}

// The view's window: the whole grid fitted to 3840 x 2160, or a quarter of its width.
void SetView(CMXDraw& draw, double dFraction)
{
    const double w = kSide * kCell * dFraction, h = w * 2160.0 / 3840.0;
    draw.SetViewport(0, 0, 3840, 2160);
    draw.SetWorldWindow(CMXMBR(0, 0, w, h));
}

void Relief(benchmark::State& state)
{
    CMXDEMRenderer renderer;
    renderer.m_pDEM = &Grid();
    CMXDraw draw;
    SetView(draw, state.range(0) == 0 ? 1.0 : 0.25);
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (auto _ : state) {
        renderer.DrawRelief(image, draw, image.rect());
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "whole grid" : "quarter width");
}
BENCHMARK(Relief)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LegendCells(benchmark::State& state)
{
    CMXLegendTable legend;
    for (int i = 0; i < 50; ++i)
        legend.Add(CMXLegendItem(i * 20.0, (i + 1) * 20.0, "", std::uint32_t(i * 0x050403)));
    CMXDEMRenderer renderer;
    renderer.m_pDEM = &Grid();
    CMXDraw draw;
    SetView(draw, 1.0);
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (auto _ : state) {
        renderer.DrawLegendCells(image, draw, image.rect(), legend);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LegendCells)->Unit(benchmark::kMillisecond);

// How long the operator waits for Cancel to answer: the longest time between two looks at
// the button (or from the start to the first one, or from the last one to the end).
class CancelWatch : public IMXOperationProgress
{
public:
    using Clock = std::chrono::steady_clock;
    void Create(const std::string&) override { m_last = Clock::now(); }
    void SetStatus(const std::string& status) override
    {
        if (status == "DEM 파일을 저장하고 있습니다.") {
            m_bWriting = true;
            m_writeStart = Clock::now();
        }
    }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override {}
    void OffsetPos(int) override {}
    bool CheckCancelButton() override
    {
        Look();
        return false;
    }
    void DestroyWindow() override
    {
        Look();
        if (m_bWriting)
            m_writing = Clock::now() - m_writeStart;
        m_bWriting = false;
    }
    double LongestMs() const { return std::chrono::duration<double, std::milli>(m_longest).count(); }
    double LongestInWriteMs() const { return std::chrono::duration<double, std::milli>(m_longestInWrite).count(); }
    double WriteMs() const { return std::chrono::duration<double, std::milli>(m_writing).count(); }

private:
    void Look()
    {
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        if (m_bWriting)
            m_longestInWrite = std::max(m_longestInWrite, now - std::max(m_last, m_writeStart));
        m_last = now;
    }
    Clock::time_point m_last = Clock::now();
    Clock::duration m_longest{};
    bool m_bWriting = false;
    Clock::time_point m_writeStart;
    Clock::duration m_longestInWrite{};
    Clock::duration m_writing{};
};

std::vector<MXHeightPoint> ScatteredHeights(int n)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(0.0, 100000.0);
    std::vector<MXHeightPoint> points(static_cast<std::size_t>(n));
    for (MXHeightPoint& p : points) {
        p.x = coordinate(random);
        p.y = coordinate(random);
        p.z = Terrain(p.x, p.y);
    }
    return points;
}

// Argument 1: the number of heights; argument 2: 1 to write the model's file as DEM
// Create does for a saved map, 0 to build it in memory only.
void BuildFromPoints(benchmark::State& state)
{
    const std::vector<MXHeightPoint> points = ScatteredHeights(int(state.range(0)));
    const bool bWrite = state.range(1) != 0;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kartovia_bench_dem_" + std::to_string(::getpid()) + ".sdm");
    for (auto _ : state) {
        CSDM model;
        for (const MXHeightPoint& p : points)
            model.AddHeightPoint(p);
        model.SetValues(CMXMBR(0, 0, 100000, 100000));
        if (bWrite)
            model.SetDEMPath(path.string().c_str());
        CancelWatch watch;
        if (model.MakeDEMData(&watch) != MX_SDM_OK)
            state.SkipWithError(("build failed: " + model.GetLastError()).c_str());
        state.counters["columns"] = model.m_nColumns;
        state.counters["longest_wait_for_cancel_ms"] = watch.LongestMs();
        if (bWrite) {
            state.counters["write_ms"] = watch.WriteMs();
            state.counters["longest_wait_for_cancel_in_write_ms"] = watch.LongestInWriteMs();
        }
    }
    std::filesystem::remove(path);
    state.SetLabel(bWrite ? "with the .sdm written" : "in memory");
}
BENCHMARK(BuildFromPoints)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer of the wait above: the triangulation of the same heights alone, which the build
// used to run without a look at Cancel.
void TriangulationOfTheHeights(benchmark::State& state)
{
    const std::vector<MXHeightPoint> heights = ScatteredHeights(int(state.range(0)));
    std::vector<CMXDelaunayVertex> vertices;
    for (const MXHeightPoint& p : heights)
        vertices.emplace_back(p.x, p.y, p.z, 0.0);
    std::vector<const CMXDelaunayVertex*> points;
    for (const CMXDelaunayVertex& v : vertices)
        points.push_back(&v);
    for (auto _ : state)
        benchmark::DoNotOptimize(CMXDelaunay::TriangleCorners(points).size());
}
BENCHMARK(TriangulationOfTheHeights)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
