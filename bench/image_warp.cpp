// Warping benchmarks.
//
// BM_WarpImage: a 10,000 x 10,000 8-bit grey image (strips of 16 rows, written once per
// run) warped by a slight rotation into a new GeoTIFF. Reports the time per warp and
// the peak resident memory the warp added (VmHWM after resetting it, less VmRSS before).
//
// BM_PiecewiseVectorWarp: 1,000,000 vertices (1,000 lines of 1,000 vertices) mapped by
// the triangulation of 2,000 control points, recorded as one undo step; the step is
// undone outside the timing so that every round warps the same data.
#include "BenchMemory.h"
#include "GeoProcess/MXDelaunay.h"
#include "GeoProcess/MXWarping.h"
#include "ImageEngine/MXImageWarp.h"
#include "ImageEngine/MXVectorWarp.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times two warps, one from image file to image file and one of vector data in memory, each driven
// by a mapping that is built before the timed loop. The image case writes to the same output path
// in each iteration. The vector case changes its data set in place, so a round has to take its
// change back before the next one starts. Fixed formulas and a fixed seed give the same data on
// repeated runs.
constexpr std::uint32_t kImageSize = 10000;

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("kartovia_bench_warp_" + std::to_string(getpid()) + "_" + name))
        .string();
}

const std::string& ImagePath()
{
    static const std::string path = [] {
        const std::string file = TempPath("in.tif");
        TIFF* tiff = TIFFOpen(file.c_str(), "w");
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kImageSize);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kImageSize);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        std::vector<std::uint8_t> row(kImageSize);
        for (std::uint32_t y = 0; y < kImageSize; ++y) {
            // Cells of 50 x 50 pixels alternate between plain 255 and a ramp of 0 to 199. At x =
            // 60, y = 10 the cell sum is 1, which gives 255; at x = 120, y = 10 it is 2, which
            // gives 850 % 200 = 50.
            for (std::uint32_t x = 0; x < kImageSize; ++x)
                row[x] = std::uint8_t((x / 50 + y / 50) % 2 ? 255 : (x * 7 + y) % 200);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        // Closing flushes what is still buffered and writes the directory, so it must come before
        // the path is handed to a reader.
        TIFFClose(tiff);
        return file;
    }();
    return path;
}

void BM_WarpImage(benchmark::State& state)
{
    const std::string& input = ImagePath();
    const std::string output = TempPath("out.tif");
    CMXWarping rotation;
    const double a = 2.0 * M_PI / 180.0;
    // Each target is its source turned by 2 degrees about the origin and then shifted by (100,
    // -50), so (10000, 0) goes to about (10093.9, 299.0). The three points are not on one line,
    // which is enough to settle such a mapping.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10000.0, 0.0}, {0.0, 10000.0}}) {
        rotation.m_arrSource.emplace_back(x, y);
        rotation.m_arrTarget.emplace_back(x * std::cos(a) - y * std::sin(a) + 100,
                                          x * std::sin(a) + y * std::cos(a) - 50);
    }
    rotation.Fit();
    const MXPixelTransform source = MXPixelTransform::NorthUp(0, kImageSize, 1, 1);
    // The baseline is taken after the input is written and the fit is done, so neither counts as
    // added memory. The peak is reset once, so the counter covers the highest point of all
    // iterations.
    bench::ResetPeak();
    const double dBefore = bench::StatusMegabytes("VmRSS");
    for (auto _ : state) {
        CMXImageWarp warp;
        if (warp.WarpImage(output, input, rotation, source) != MX_IMAGE_WARP_DONE) {
            state.SkipWithError("warp failed");
            break;
        }
    }
    state.counters["peak_added_MB"] = bench::StatusMegabytes("VmHWM") - dBefore;
    state.counters["input_MB"] = double(std::filesystem::file_size(input)) / 1e6;
    std::remove(output.c_str());
}
BENCHMARK(BM_WarpImage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PiecewiseVectorWarp(benchmark::State& state)
{
    CMXVectorEngine dataSet;
    auto* group = new CMXUserLayer;
    group->SetName("g");
    dataSet.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group->m_nLayerId;
    layer->SetName("a");
    dataSet.AddSystemLayer(layer);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 100000.0);
    for (int l = 0; l < 1000; ++l) {
        auto* line = new CMXLine;
        line->m_nLayerId = layer->m_nLayerId;
        double x = coordinate(random), y = coordinate(random);
        for (int v = 0; v < 1000; ++v) {
            line->AddVertex(x, y, 0.0);
            // Wrapping keeps the vertices inside the square that the control points are drawn
            // from: x = 99,980 steps to 100,017 and becomes 17.
            x = std::fmod(x + 37.0, 100000.0);
            y = std::fmod(y + 53.0, 100000.0);
        }
        line->UpdateMBR();
        dataSet.AddEntity(line);
    }
    CMXDelaunayVertexSet pairs;
    std::normal_distribution<double> shift(0.0, 5.0);
    // Testing the size instead of counting insertions still gives 2,000 pairs if the set turns one
    // away as a duplicate.
    while (pairs.size() < 2000) {
        const double x = coordinate(random), y = coordinate(random);
        pairs.insert(CMXDelaunayVertex(x, y, x + shift(random), y + shift(random)));
    }
    CMXDelaunay mapping;
    mapping.Triangulate(pairs);
    CMXUndoManager undo;
    for (auto _ : state) {
        const int nMapped = MXWarpVectorData(
            dataSet, [&](const CMXPoint2D& p) { return mapping.MapPoint(p); }, &undo, 0x2002);
        benchmark::DoNotOptimize(nMapped);
        state.PauseTiming();
        // The step must be undone before the list is cleared, as clearing drops the record needed
        // to restore the vertices. Clearing also keeps steps from piling up over the rounds.
        undo.Undo();
        undo.Clear();
        state.ResumeTiming();
    }
    state.counters["vertices"] = 1e6;
    state.counters["triangles"] = double(mapping.GetTriangles().size());
}
BENCHMARK(BM_PiecewiseVectorWarp)->Unit(benchmark::kMillisecond);

} // namespace
