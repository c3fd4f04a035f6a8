// Opening and saving a map as a user would have it, as the text pair (.zrm/.zra) and as
// the binary pair (.zrb/.zrn, saved with the streamed writer): 500,000 features in four
// layers (lines of 2 to 40 vertices, building polygons, some with a courtyard, texts in
// Korean, symbols), each layer with a table of 6 to 9 fields. Prints the wall time of each
// operation, its throughput in bytes of the pair per second (the goal is 250 MB/s end to
// end) and the process's peak resident memory.
//
// The input maps are generated once into the temporary folder ("kartovia_bridge_map.*")
// and kept. Freed memory stays in the process, and each operation runs once untimed before
// the timed run, so that the figure measures the work and not the page faults of whichever
// operation first touches fresh memory. Run one benchmark per process (--benchmark_filter)
// for the peak memory of that operation alone (a save includes opening the map it saves).
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

// The largest threshold the allocator takes (a larger one is refused and changes nothing).
const bool kAllocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

constexpr int LINES = 250000;
constexpr int POLYGONS = 120000;
constexpr int TEXTS = 80000;
constexpr int SYMBOLS = 50000;
constexpr int FEATURES = LINES + POLYGONS + TEXTS + SYMBOLS;

std::string Base()
{
    static const std::string base = (std::filesystem::temp_directory_path() / "kartovia_bridge_map").string();
    return base;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::int64_t PairBytes(const std::string& base, bool binary)
{
    std::error_code error;
    const auto size = [&](const std::string& path) {
        const auto bytes = std::filesystem::file_size(path, error);
        return error ? std::int64_t{0} : static_cast<std::int64_t>(bytes);
    };
    return binary ? size(base + ".zrb") + size(base + ".zrn") : size(base + ".zrm") + size(base + ".zra");
}

struct LayerPlan
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields; // name, type
};

CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, CMXDBEngine& engine, const LayerPlan& plan)
{
    auto* userLayer = new CMXUserLayer;
    userLayer->SetName(plan.name);
    dataSet.AddUserLayer(userLayer);
    auto* systemLayer = new CMXSystemLayer;
    systemLayer->SetName(plan.name);
    systemLayer->m_nUserLayerId = userLayer->m_nLayerId;
    dataSet.AddSystemLayer(systemLayer);
    MXStringArray names, types;
    for (const auto& [name, type] : plan.fields) {
        names.push_back(name);
        types.push_back(type);
    }
    engine.CreateTable(plan.name, names, types);
    return systemLayer;
}

// Builds the data set and its ZRA engine; every table starts with the "ID" field.
void BuildMap(CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    engine.m_nKind = MX_DBKIND_ZRA;
    std::mt19937 random(27);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto coordinate = [&](double origin, double extent) {
        // Map coordinates in centimetres, as a survey gives them.
        return std::round((origin + extent * unit(random)) * 100.0) / 100.0;
    };
    int id = 1;

    CMXSystemLayer* roads = AddLayer(dataSet, engine,
                                     {"ROAD",
                                      {{"ID", "long"},
                                       {"NAME", "string"},
                                       {"KIND", "string"},
                                       {"LANES", "long"},
                                       {"WIDTH", "double"},
                                       {"SURFACE", "string"},
                                       {"ROUTE_NO", "long"},
                                       {"LENGTH", "double"}}});
    static const char* const kinds[] = {"고속국도", "일반국도", "지방도", "시군도", "면리간도로"};
    for (int i = 0; i < LINES; ++i, ++id) {
        auto* line = new CMXLine;
        const int count = 2 + static_cast<int>(unit(random) * 39);
        double x = coordinate(200000.0, 60000.0), y = coordinate(440000.0, 60000.0);
        for (int v = 0; v < count; ++v) {
            line->m_mxVertices.AddVertex(CMXVertex(x, y, 0));
            x = std::round((x + 40.0 * (unit(random) - 0.3)) * 100.0) / 100.0;
            y = std::round((y + 40.0 * (unit(random) - 0.5)) * 100.0) / 100.0;
        }
        line->m_nLayerId = roads->m_nLayerId;
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(line);
        engine.InsertRecord("ROAD", id,
                            {std::to_string(id), "도로-" + std::to_string(i % 5000), kinds[i % 5],
                             std::to_string(1 + i % 6), std::to_string(3.0 + (i % 12) * 0.5), i % 3 ? "ASP" : "CON",
                             std::to_string(i % 900), std::to_string(count * 17.25)});
    }

    CMXSystemLayer* buildings = AddLayer(dataSet, engine,
                                         {"BUILDING",
                                          {{"ID", "long"},
                                           {"NAME", "string"},
                                           {"USE", "string"},
                                           {"FLOORS", "long"},
                                           {"HEIGHT", "double"},
                                           {"ADDRESS", "string"},
                                           {"AREA", "double"},
                                           {"BUILT", "long"},
                                           {"OWNER", "string"}}});
    static const char* const uses[] = {"주택", "아파트", "상가", "공장", "학교", "창고"};
    for (int i = 0; i < POLYGONS; ++i, ++id) {
        auto* polygon = new CMXPolygon;
        const double x = coordinate(200000.0, 60000.0), y = coordinate(440000.0, 60000.0);
        const double w = 5.0 + std::round(unit(random) * 3000.0) / 100.0;
        const double h = 5.0 + std::round(unit(random) * 3000.0) / 100.0;
        auto outer = std::make_unique<CMXVertexList>();
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h * 0.6}, {w * 0.5, h}, {0.0, h}, {0.0, 0.0}})
            outer->AddVertex(CMXVertex(x + dx, y + dy, 0));
        polygon->m_ringList.push_back(std::move(outer));
        if (i % 10 == 0) {
            auto inner = std::make_unique<CMXVertexList>();
            for (const auto& [dx, dy] : {std::pair{1.0, 1.0}, {2.0, 1.0}, {2.0, 2.0}, {1.0, 2.0}, {1.0, 1.0}})
                inner->AddVertex(CMXVertex(x + dx, y + dy, 0));
            polygon->m_ringList.push_back(std::move(inner));
        }
        polygon->m_nLayerId = buildings->m_nLayerId;
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(polygon);
        engine.InsertRecord("BUILDING", id,
                            {std::to_string(id), "건물" + std::to_string(i), uses[i % 6], std::to_string(1 + i % 25),
                             std::to_string(3.5 + (i % 25) * 3.1),
                             "서울특별시 중구 세종대로 " + std::to_string(i % 300), std::to_string(w * h),
                             std::to_string(1960 + i % 60), i % 2 ? "개인" : "법인"});
    }

    CMXSystemLayer* names = AddLayer(dataSet, engine,
                                     {"NAME",
                                      {{"ID", "long"},
                                       {"TEXT", "string"},
                                       {"KIND", "string"},
                                       {"SIZE", "double"},
                                       {"SOURCE", "string"},
                                       {"YEAR", "long"}}});
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->SetStyleName("굴림");
    style->m_dHeight = style->m_dWidth = 3.0;
    dataSet.AddTextStyle(style);
    static const char* const places[] = {"한강", "남산", "종로", "을지로", "북한산", "청계천", "명동"};
    for (int i = 0; i < TEXTS; ++i, ++id) {
        auto* text = new CMXText;
        const std::string label = std::string(places[i % 7]) + std::to_string(i % 100);
        text->SetText(label.c_str());
        text->m_vtInsertion = CMXVertex(coordinate(200000.0, 60000.0), coordinate(440000.0, 60000.0), 0);
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->m_nAngle = (i % 4) * 15;
        text->m_nLayerId = names->m_nLayerId;
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(text);
        engine.InsertRecord(
            "NAME", id,
            {std::to_string(id), label, i % 2 ? "지명" : "하천명", "3.00", "수치지도", std::to_string(2000 + i % 20)});
    }

    CMXSystemLayer* symbols = AddLayer(dataSet, engine,
                                       {"SYMBOL",
                                        {{"ID", "long"},
                                         {"CODE", "string"},
                                         {"NAME", "string"},
                                         {"SCALE", "double"},
                                         {"ROTATION", "double"},
                                         {"CHECKED", "long"}}});
    auto* tree = new CMXSymbol;
    tree->SetName("TREE");
    dataSet.AddSymbol(tree);
    for (int i = 0; i < SYMBOLS; ++i, ++id) {
        auto* symbol = new CMXSymbolEntity;
        symbol->m_nSymbolId = tree->m_nSymbolId;
        symbol->m_vtInsertion = CMXVertex(coordinate(200000.0, 60000.0), coordinate(440000.0, 60000.0), 0);
        symbol->m_dScaleX = 1.0 + (i % 3) * 0.5;
        symbol->m_nLayerId = symbols->m_nLayerId;
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(symbol);
        engine.InsertRecord("SYMBOL", id,
                            {std::to_string(id), "S" + std::to_string(100 + i % 40), "독립수", "1.00",
                             std::to_string((i % 8) * 45.0), std::to_string(i % 2)});
    }
}

// Writes both pairs once, so that each benchmark finds its input.
void EnsureFiles()
{
    static bool done = false;
    if (done || (std::filesystem::exists(Base() + ".zrb") && std::filesystem::exists(Base() + ".zrn") &&
                 std::filesystem::exists(Base() + ".zrm") && std::filesystem::exists(Base() + ".zra")))
        return;
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildMap(dataSet, engine);
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    bridge.WriteZrm(Base() + ".zrm", 2);
    bridge.WriteZrm(Base() + ".zrb", 2);
    done = true;
}

bool Open(bool binary, CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    engine.m_nKind = binary ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
    engine.m_strPath = Base() + (binary ? ".zrn" : ".zra");
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    return binary ? bridge.ReadZrb(Base() + ".zrb") : bridge.ReadZrm(Base() + ".zrm");
}

std::string SavedBase()
{
    return Base() + "_saved";
}

bool Save(bool binary, CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    return binary ? bridge.WriteZrbStreaming(SavedBase() + ".zrb", 2) : bridge.WriteZrm(SavedBase() + ".zrm", 2);
}

void Run(benchmark::State& state, bool binary, bool save)
{
    CMXFrameServicesRecorder frame;
    EnsureFiles();
    // The untimed first run.
    {
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        if (!Open(binary, dataSet, engine) || (save && !Save(binary, dataSet, engine))) {
            state.SkipWithError("warm-up failed");
            return;
        }
    }
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dataSet = std::make_unique<CMXVectorEngine>();
        auto engine = std::make_unique<CMXDBEngine>();
        if (save && !Open(binary, *dataSet, *engine))
            state.SkipWithError("open failed");
        state.ResumeTiming();
        const bool ok = save ? Save(binary, *dataSet, *engine) : Open(binary, *dataSet, *engine);
        if (!ok || dataSet->GetEntityCount() != FEATURES)
            state.SkipWithError("operation failed");
        state.PauseTiming();
        dataSet.reset();
        engine.reset();
        bytes += save ? PairBytes(SavedBase(), binary) : PairBytes(Base(), binary);
        state.ResumeTiming();
    }
    for (const char* extension : {".zrm", ".zra", ".zrb", ".zrn"})
        std::filesystem::remove(SavedBase() + extension);
    state.SetBytesProcessed(bytes);
    state.counters["peak_MB"] = PeakResidentMegabytes();
}

void BM_OpenText(benchmark::State& state)
{
    Run(state, false, false);
}
void BM_OpenBinary(benchmark::State& state)
{
    Run(state, true, false);
}
void BM_SaveText(benchmark::State& state)
{
    Run(state, false, true);
}
void BM_SaveBinaryStreamed(benchmark::State& state)
{
    Run(state, true, true);
}

} // namespace

BENCHMARK(BM_OpenText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenBinary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveBinaryStreamed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
