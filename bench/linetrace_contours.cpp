// Traces the contour lines of a generated one-bit contour map with the raster vectorizer,
// ending each side where it stops: traced vertices per second and peak memory. The map is
// drawn at 10,000 x 10,000 and, the same landscape twice as large, at 20,000 x 20,000, where
// every contour is twice as long: a flat cost per vertex shows that a trace costs its length.
#include "Linetrace/Vectorizing.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kBaseSize = 10000; // the size the hills below are laid out for
constexpr double kContourInterval = 10.0;
constexpr double kHalfLineWidth = 1.5; // pixels: lines about three pixels wide

// One bit per pixel, set for ink.
class BitRaster : public IVectorizingPixelSource
{
public:
    BitRaster(int width, int height)
        : m_width(width), m_height(height), m_stride((width + 63) / 64), m_bits(m_stride * height, 0)
    {}
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    LinetraceColor GetPixel(int x, int y) const override { return IsInk(x, y) ? 0x000000u : 0xFFFFFFu; }
    bool IsInk(int x, int y) const { return (m_bits[y * m_stride + x / 64] >> (x % 64)) & 1u; }
    void SetInk(int x, int y) { m_bits[y * m_stride + x / 64] |= std::uint64_t{1} << (x % 64); }

private:
    int m_width;
    int m_height;
    std::size_t m_stride;
    std::vector<std::uint64_t> m_bits;
};

struct Hill
{
    double x, y, height, spread;
};

const Hill kHills[] = {
    {2500, 2600, 420, 1900}, {7200, 2100, 310, 1500}, {5200, 6800, 520, 2300},
    {1500, 8200, 260, 1200}, {8600, 8000, 380, 1700}, {5000, 4200, -180, 1300},
};

double Height(double x, double y, double& gx, double& gy)
{
    double h = 40.0 * std::sin(x / 1700.0) * std::cos(y / 2300.0);
    gx = 40.0 / 1700.0 * std::cos(x / 1700.0) * std::cos(y / 2300.0);
    gy = -40.0 / 2300.0 * std::sin(x / 1700.0) * std::sin(y / 2300.0);
    for (const Hill& hill : kHills) {
        const double dx = x - hill.x;
        const double dy = y - hill.y;
        const double s2 = hill.spread * hill.spread;
        const double e = hill.height * std::exp(-(dx * dx + dy * dy) / (2.0 * s2));
        h += e;
        gx += -e * dx / s2;
        gy += -e * dy / s2;
    }
    return h;
}

// Ink where the pixel lies within half a line width of a contour level; the landscape is
// stretched to the map's size, the lines keep their width.
const BitRaster& ContourMap(int size)
{
    static std::map<int, std::unique_ptr<BitRaster>> maps;
    std::unique_ptr<BitRaster>& raster = maps[size];
    if (!raster) {
        const double scale = static_cast<double>(size) / kBaseSize;
        auto map = std::make_unique<BitRaster>(size, size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                double gx = 0.0;
                double gy = 0.0;
                const double h = Height(x / scale, y / scale, gx, gy);
                gx /= scale;
                gy /= scale;
                const double offset = std::abs(h - std::round(h / kContourInterval) * kContourInterval);
                const double slope = std::hypot(gx, gy);
                if (slope > 1e-9 && offset / slope <= kHalfLineWidth) {
                    map->SetInk(x, y);
                }
            }
        }
        raster = std::move(map);
    }
    return *raster;
}

long PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

long CountVertices(const _TK_ARC_SET_* records)
{
    long count = 0;
    for (; records; records = records->next) {
        for (const _TK_ARC_* arc = records->arcs; arc; arc = arc->next) {
            for (const _T_POINT_* p = arc->points; p; p = p->next) {
                ++count;
            }
        }
    }
    return count;
}

void BM_TraceContourMap(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const BitRaster& map = ContourMap(size);
    constexpr int kCell = 16;      // a start inside a cell some trace already passed is skipped
    constexpr int kScanStep = 250; // start candidates are taken along every 250th row and column
    long vertices = 0;
    long traces = 0;
    for (auto _ : state) {
        CVectorizing vectorizer(const_cast<BitRaster*>(&map), nullptr);
        vectorizer.m_crBackground = 0xFFFFFF;
        std::vector<std::uint8_t> claimed((size / kCell + 1) * (size / kCell + 1), 0);
        const _TK_ARC_SET_* lastSeen = nullptr;
        auto claim = [&](const _T_POINT_* p) {
            for (; p; p = p->next) {
                claimed[(p->y / kCell) * (size / kCell + 1) + p->x / kCell] = 1;
            }
        };
        auto tryStart = [&](int x, int y) {
            if (!map.IsInk(x, y) || claimed[(y / kCell) * (size / kCell + 1) + x / kCell]) {
                return;
            }
            int result = vectorizer.CheckLineFollow(x, y);
            for (int answers = 0; result == -1 && answers < 8; ++answers) {
                vectorizer.m_bEndRequested = true;
                vectorizer.m_bWaiting = false;
                result = vectorizer.ScreenLineFollow(nullptr);
            }
            claim(vectorizer.m_pFrontList);
            claim(vectorizer.m_pBackList);
            for (const _TK_ARC_SET_* record = lastSeen ? lastSeen->next : vectorizer.m_pArcSets; record;
                 record = record->next) {
                for (const _TK_ARC_* arc = record->arcs; arc; arc = arc->next) {
                    claim(arc->points);
                }
                lastSeen = record;
                ++traces;
            }
        };
        for (int line = kScanStep / 2; line < size; line += kScanStep) {
            for (int i = 0; i < size; ++i) {
                tryStart(i, line);
                tryStart(line, i);
            }
        }
        vertices = CountVertices(vectorizer.m_pArcSets);
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["traces"] = static_cast<double>(traces);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(vertices) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["ns_per_vertex"] = benchmark::Counter(static_cast<double>(vertices) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentMegabytes());
}

} // namespace

BENCHMARK(BM_TraceContourMap)->Arg(10000)->Arg(20000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
