// Imports a generated DXF drawing of 200,000 entities over 20 layers into an empty data
// set: 60,000 points, 30,000 lines with z, 30,000 light-weight polylines of ten vertices
// with bulges, 20,000 polylines drawn from below (extrusion 0,0,-1), 20,000 texts (half
// of them from below), 10,000 circles from below, 10,000 arcs with fractional angles,
// 10,000 arcs from below and 10,000 placed blocks. GDAL reads the same file as ogr2ogr
// does into an in-memory layer (GDALVectorTranslate to the Memory driver). Each reports
// its time and the peak resident memory it added (VmHWM after resetting it, less the
// resident memory before).
#include "BenchMemory.h"
#include "FileIO/CAD/MXCadImport.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// Writes one drawing and times two readers on it. DrawingPath generates the file on its first
// call, so either benchmark can run alone and both read the same bytes. Each asks for the path
// before ResidentBeforeRun sets the memory baseline, which keeps the generation out of both the
// time and the peak, and Report subtracts that baseline afterwards. Both loops release their data
// sets in every pass, so the passes do not pile up in the peak.
constexpr int kEntities = 200000;

std::string Group(int code, const std::string& value)
{
    // A DXF group is two lines, the code and then its value: Group(8, "LAYER3") gives "8", then
    // "LAYER3".
    return std::to_string(code) + "\n" + value + "\n";
}

std::string Number(double value)
{
    char text[64];
    // Rounds to four decimals, so 400031.54321 is written as 400031.5432.
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

const std::string& DrawingPath()
{
    // The static runs the lambda once. The stream is local to it, so the file is flushed and
    // closed before any caller gets the path.
    static const std::string path = [] {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("kartovia_bench_dxfin_" + std::to_string(getpid()) + ".dxf");
        std::ofstream out(file, std::ios::binary);
        out << Group(0, "SECTION") << Group(2, "HEADER") << Group(9, "$ACADVER") << Group(1, "AC1015")
            << Group(9, "$DWGCODEPAGE") << Group(3, "ANSI_949") << Group(0, "ENDSEC");
        out << Group(0, "SECTION") << Group(2, "TABLES") << Group(0, "TABLE") << Group(2, "LAYER");
        for (int i = 0; i < 20; ++i)
            out << Group(0, "LAYER") << Group(2, "LAYER" + std::to_string(i)) << Group(70, "0")
                << Group(62, std::to_string(i + 1));
        out << Group(0, "ENDTAB") << Group(0, "ENDSEC");
        // The block the INSERT entities name: a circle of radius 1 centred on the block's base
        // point.
        out << Group(0, "SECTION") << Group(2, "BLOCKS") << Group(0, "BLOCK") << Group(8, "0") << Group(2, "TREE")
            << Group(70, "0") << Group(10, "0") << Group(20, "0") << Group(30, "0") << Group(0, "CIRCLE")
            << Group(8, "0") << Group(10, "0") << Group(20, "0") << Group(30, "0") << Group(40, "1")
            << Group(0, "ENDBLK") << Group(0, "ENDSEC");
        out << Group(0, "SECTION") << Group(2, "ENTITIES");
        // An extrusion of 0,0,-1 turns the entity's own x axis round and keeps y, so a point
        // written at -x lands at x on the map. That is why the entities from below negate x.
        const std::string fromBelow = Group(210, "0") + Group(220, "0") + Group(230, "-1");
        for (int i = 0; i < kEntities; ++i) {
            const double x = 200000.0 + (i % 1000) * 97.12345;
            const double y = 400000.0 + (i / 1000) * 31.54321;
            const std::string layer = "LAYER" + std::to_string(i % 20);
            // The layer number is also i % 20, so each layer holds one kind, with 10,000 entities
            // for each value.
            const int kind = i % 20;
            if (kind < 6) {
                out << Group(0, "POINT") << Group(8, layer) << Group(10, Number(x)) << Group(20, Number(y))
                    << Group(30, "12.5");
            } else if (kind < 9) {
                out << Group(0, "LINE") << Group(8, layer) << Group(10, Number(x)) << Group(20, Number(y))
                    << Group(30, "3.5") << Group(11, Number(x + 10)) << Group(21, Number(y + 5)) << Group(31, "4");
            } else if (kind < 14) {
                // Polylines with a bulge on every other segment; two in five drawn from below.
                const bool bBelow = kind >= 12;
                // Group 90 announces the vertex count and has to agree with the ten passes of the
                // loop below.
                out << Group(0, "LWPOLYLINE") << Group(8, layer) << Group(90, "10") << Group(70, "0");
                for (int v = 0; v < 10; ++v) {
                    // From below, the steps run the other way on the map: with x = 200000 and v =
                    // 2 the file holds -199997.5, which lands at 199997.5.
                    out << Group(10, Number((bBelow ? -x : x) + v * 1.25)) << Group(20, Number(y + (v % 3) * 0.5));
                    // A bulge belongs to the vertex just written and bends the segment that leaves
                    // it. It is the tangent of a quarter of the arc's angle: 0.4142 at v = 0, 4
                    // and 8 is a quarter circle, and -0.25 at v = 2 and 6 an arc of about 56
                    // degrees turning clockwise.
                    if (v % 2 == 0)
                        out << Group(42, v % 4 == 0 ? "0.4142" : "-0.25");
                }
                if (bBelow)
                    out << fromBelow;
            } else if (kind < 16) {
                out << Group(0, "TEXT") << Group(8, layer) << Group(10, Number(kind == 15 ? -x : x))
                    << Group(20, Number(y)) << Group(30, "0") << Group(40, "2.5")
                    << Group(1, "ROAD " + std::to_string(i % 100)) << Group(50, std::to_string(i % 90));
                if (kind == 15)
                    out << fromBelow;
            } else if (kind == 16) {
                out << Group(0, "CIRCLE") << Group(8, layer) << Group(10, Number(-x)) << Group(20, Number(y))
                    << Group(30, "0") << Group(40, "4") << fromBelow;
            } else if (kind < 19) {
                const bool bBelow = kind == 18;
                // The sweep is 123.81 - 10.37 = 113.44 degrees. Seen from below, an angle a
                // becomes 180 - a, so kind 18 covers 56.19 to 169.63 degrees on the map.
                out << Group(0, "ARC") << Group(8, layer) << Group(10, Number(bBelow ? -x : x)) << Group(20, Number(y))
                    << Group(30, "0") << Group(40, kind == 17 ? "250" : "4") << Group(50, "10.37")
                    << Group(51, "123.81");
                if (bBelow)
                    out << fromBelow;
            } else {
                out << Group(0, "INSERT") << Group(8, layer) << Group(2, "TREE") << Group(10, Number(x))
                    << Group(20, Number(y)) << Group(30, "0");
            }
        }
        out << Group(0, "ENDSEC") << Group(0, "EOF");
        return file.string();
    }();
    return path;
}

// Hands the memory an earlier benchmark freed back to the system, so that the next one's
// peak is measured from what it holds itself.
double ResidentBeforeRun()
{
    // The order matters: trimming after the reset would leave the freed pages in the new peak, and
    // the baseline has to be read once they are gone.
    malloc_trim(0);
    bench::ResetPeak();
    return bench::StatusMegabytes("VmRSS");
}

void Report(benchmark::State& state, double dResidentBefore)
{
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(DrawingPath())) / 1e6;
    // A baseline of 50 and a peak of 170 give 120.
    state.counters["peak_added_MB"] = bench::StatusMegabytes("VmHWM") - dResidentBefore;
}

void BM_ImportDxf(benchmark::State& state)
{
    CMXScriptedPrompts prompts;
    const std::string& path = DrawingPath();
    const double dBefore = ResidentBeforeRun();
    int nEntities = 0;
    for (auto _ : state) {
        // A new data set for each pass keeps every import starting from empty. It is destroyed at
        // the end of the pass, inside the timed loop, so its count is read before that.
        CMXVectorEngine dataSet;
        if (MXImportDxf(dataSet, path, "") != MX_RESULT_SUCCESS) {
            state.SkipWithError("import failed");
            break;
        }
        nEntities = dataSet.GetEntityCount();
    }
    state.counters["entities"] = nEntities;
    Report(state, dBefore);
}

void BM_GdalDxfToMemory(benchmark::State& state)
{
    // Drivers must be registered before GDALOpenEx can find one. Doing it ahead of the baseline
    // keeps their memory out of the result.
    GDALAllRegister();
    const std::string& path = DrawingPath();
    const double dBefore = ResidentBeforeRun();
    long long nFeatures = 0;
    for (auto _ : state) {
        // Limits the open to the DXF driver; the list has to end in a null pointer.
        const char* const drivers[] = {"DXF", nullptr};
        GDALDatasetH source = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
        if (source == nullptr) {
            state.SkipWithError("GDAL cannot open the drawing");
            break;
        }
        // ogr2ogr -f Memory: every feature copied into an in-memory layer.
        char* arguments[] = {const_cast<char*>("-f"), const_cast<char*>("Memory"), nullptr};
        GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(arguments, nullptr);
        int bUsageError = FALSE;
        GDALDatasetH copy = GDALVectorTranslate("", nullptr, 1, &source, options, &bUsageError);
        // Freed before the result is checked, so the failure path needs no release of its own.
        GDALVectorTranslateOptionsFree(options);
        if (copy == nullptr) {
            // The break skips the closing calls at the end of the pass, so the source is closed
            // here.
            GDALClose(source);
            state.SkipWithError("GDAL cannot copy the drawing");
            break;
        }
        // Starts again in each pass, so the counter shows one copy's features and not the total of
        // three. TRUE below asks for an exact count even if the layer has to be scanned.
        nFeatures = 0;
        for (int i = 0; i < GDALDatasetGetLayerCount(copy); ++i)
            nFeatures += OGR_L_GetFeatureCount(GDALDatasetGetLayer(copy, i), TRUE);
        GDALClose(copy);
        GDALClose(source);
    }
    state.counters["entities"] = static_cast<double>(nFeatures);
    Report(state, dBefore);
}

} // namespace

// A fixed count of three replaces the library's own choice of iterations, so both readers do the
// same number of passes.
BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GdalDxfToMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
