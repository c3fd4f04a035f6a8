// The framework shapefile export of a ZRM text map of 100,000 lines of three vertices, each
// with an attribute row of three fields (ID, NAME, KIND): the .shp/.dbf pair written
// from the map, in ms, with the records per second. Each record's row is looked up by
// its id in the map's table.
#include "FileIO/SHP/MXFrameworkShapeExport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRecords = 100000;

std::filesystem::path Folder()
{
    return std::filesystem::temp_directory_path() / ("kartovia_bench_fwshp_" + std::to_string(getpid()));
}

// The map: one layer A001 of lines, its rows in the same order.
std::string WriteMap()
{
    std::filesystem::create_directories(Folder());
    const std::string base = (Folder() / "37608000").string();
    const std::string header =
        "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"A001\"\n$END\n<HEADER>\n$VERSION\n1\n$END\n";
    std::string map = header + "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
    std::string attributes = header + "$ASPATIAL_FIELD_DEF\nATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\n"
                                      "ATTRIB(\"NAME\",STRING, 32, 0, TRUE)\nATTRIB(\"KIND\",STRING, 8, 0, TRUE)\n"
                                      "$END\n<END>\n<DATA>\n";
    for (int i = 1; i <= kRecords; ++i) {
        const double x = 200000.0 + i * 2.5;
        map += "$RECORD " + std::to_string(i) + "\nLINESTRING\n3\n" + std::to_string(x) + " 450000.0\n" +
               std::to_string(x + 1.0) + " 450001.5\n" + std::to_string(x + 2.0) + " 450000.5\nLINEGATTR(1)\n";
        attributes += "$RECORD " + std::to_string(i) + "\n" + std::to_string(i) + ", \"road " + std::to_string(i) +
                      "\", \"k" + std::to_string(i % 7) + "\"\n";
    }
    map += "<END>\n<LAYER_END>\n";
    attributes += "<END>\n<LAYER_END>\n";
    std::ofstream(base + ".zrm", std::ios::binary) << map;
    std::ofstream(base + ".zra", std::ios::binary) << attributes;
    return base + ".zrm";
}

void BM_FrameworkShapefileExport(benchmark::State& state)
{
    const std::string map = WriteMap();
    for (auto _ : state)
        if (!MXExportFrameworkShapefiles(map))
            state.SkipWithError("the export failed");
    const bool bWritten = std::filesystem::exists(Folder() / "37608000_A001.dbf");
    std::filesystem::remove_all(Folder());
    if (!bWritten)
        state.SkipWithError("no .dbf was written");
    state.counters["records_per_s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_FrameworkShapefileExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
