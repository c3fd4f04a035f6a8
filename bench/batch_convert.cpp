// Batch conversion: 20 ZRM maps of about 20 MB each (lines of 8 vertices with one
// attribute row each) exported as shapefile sets in one run of the multi-format
// conversion, and a 100 MB ZRM text recoded by a table of 2,000 code pairs. Prints the
// wall time of each and the megabytes per second.
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "conversion/MXCodeConvert.h"
#include "conversion/MXMultiConvert.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int MAPS = 20;
// Measured in units of 1 << 20 bytes, so the map file is complete once it holds at least
// 20,971,520 bytes.
constexpr double MAP_MEGABYTES = 20.0;
constexpr std::size_t RECODE_BYTES = 100u << 20;
constexpr int PAIRS = 2000;

fs::path Folder()
{
    // The lambda runs on the first call only, so the folder is emptied once per process. Later
    // calls return the same path and leave the maps already written there alone.
    static const fs::path folder = [] {
        const auto path = fs::temp_directory_path() / "kartovia_bench_batch";
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// One map written as a ZRM text pair, then copied until there are MAPS of them.
std::vector<std::string> Maps()
{
    // Built on the first call and kept for the process, so the slow writing happens once, before
    // any timed loop that asks for the maps.
    static const std::vector<std::string> maps = [] {
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        engine.m_nKind = MX_DBKIND_ZRA;
        engine.CreateTable("road", {"ID", "NAME", "WIDTH"}, {"long", "string", "double"});
        auto* user = new CMXUserLayer;
        user->SetName("road");
        dataSet.AddUserLayer(user);
        auto* layer = new CMXSystemLayer;
        layer->SetName("road");
        layer->m_nUserLayerId = user->m_nLayerId;
        dataSet.AddSystemLayer(layer);
        const std::string first = (Folder() / "map0.zrm").string();
        // The loop has no condition of its own; the size check after each 10,000th line ends it,
        // so the line count is a multiple of 10,000.
        for (int i = 0;; ++i) {
            auto* line = new CMXLine;
            // Lines stand on a grid 10 units apart, 1,000 to a row. For i = 12345 the start is x =
            // 200000 + 345 * 10 = 203450 and y = 450000 + 12 * 10 = 450120.
            const double x = 200000 + (i % 1000) * 10.0;
            const double y = 450000 + (i / 1000) * 10.0;
            // Eight vertices 1.25 apart span 8.75 units, less than the grid step of 10, so
            // neighbouring lines do not touch.
            for (int v = 0; v < 8; ++v)
                line->AddVertex(x + v * 1.25, y + (v % 2) * 0.75, 0);
            line->m_nLayerId = layer->m_nLayerId;
            dataSet.AddEntity(line);
            // The row is keyed by the line's id and repeats that id in its ID column, which ties
            // the attributes to the geometry.
            engine.InsertRecord("road", line->m_nId, {std::to_string(line->m_nId), "road " + std::to_string(i), "7.5"});
            // About 20 MB of text: checked every 10,000 lines by writing the map.
            if (i % 10000 != 9999)
                continue;
            CMXImportExportZRM bridge;
            bridge.m_pVectorEngine = &dataSet;
            bridge.m_pDBEngine = &engine;
            dataSet.m_pszFilePath = first;
            bridge.WriteZrm(first, 2);
            // Only the .zrm text counts towards the size; the .zra file beside it comes on top.
            if (fs::file_size(first) >= MAP_MEGABYTES * (1 << 20))
                break;
        }
        std::vector<std::string> paths{first};
        for (int m = 1; m < MAPS; ++m) {
            const std::string path = (Folder() / ("map" + std::to_string(m) + ".zrm")).string();
            fs::copy_file(first, path, fs::copy_options::overwrite_existing);
            // The attribute file has to travel with its map under the same base name, or the copy
            // would have geometry without its rows.
            fs::copy_file(CMXMultiConvert::ChangeExtension(first, "zra"), CMXMultiConvert::ChangeExtension(path, "zra"),
                          fs::copy_options::overwrite_existing);
            paths.push_back(path);
        }
        return paths;
    }();
    return maps;
}

void ZrmMapsToShapefiles(benchmark::State& state)
{
    // Fetched before the timed loop, so generating the maps is not part of the measured
    // conversion.
    const std::vector<std::string> maps = Maps();
    double megabytes = 0;
    for (const std::string& map : maps)
        megabytes += static_cast<double>(fs::file_size(map)) / (1 << 20);
    for (auto _ : state) {
        CMXMultiConvert convert;
        convert.Run(true, MX_CONVERT_EXPORT_SHP, maps, std::time(nullptr));
        benchmark::DoNotOptimize(convert.m_arrRowSucceeded.size());
    }
    state.counters["MB"] = megabytes;
    // The total over all iterations is passed in because kIsRate divides by the time of the whole
    // run, not of one iteration.
    state.counters["MB/s"] =
        benchmark::Counter(megabytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RecodeZrmText(benchmark::State& state)
{
    MXCodePairArray pairs;
    for (int i = 0; i < PAIRS; ++i)
        pairs.push_back({"A" + std::to_string(1000000 + i), "B" + std::to_string(1000000 + i)});
    std::string text;
    // The loop stops after the record that reaches the limit, so the text may overshoot by less
    // than one record of 116 bytes. The extra 256 bytes hold that without a reallocation.
    text.reserve(RECODE_BYTES + 256);
    for (int i = 0; text.size() < RECODE_BYTES; ++i) {
        // Names cycle through twice as many codes as there are pairs: i = 1999 gives A1001999, the
        // last code in the table, and i = 2000 gives A1002000, which has no pair. Half of the
        // cycle therefore tests lookups that find nothing.
        text += "$LAYER_NAME\r\n\"A" + std::to_string(1000000 + i % (2 * PAIRS)) + "\"\r\n$END\r\n";
        text += "LINESTRING(200000.12345 450000.12345, 200001.12345 450001.12345, 200002.5 450002.5)\r\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(MXRecodeZrmText(text, pairs));
    const double megabytes = static_cast<double>(text.size()) / (1 << 20);
    state.counters["MB"] = megabytes;
    state.counters["MB/s"] =
        benchmark::Counter(megabytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(ZrmMapsToShapefiles)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(RecodeZrmText)->Unit(benchmark::kMillisecond)->Iterations(3);
