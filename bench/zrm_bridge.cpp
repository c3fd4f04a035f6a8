// Opening and saving a map of 500,000 features (lines of 5 vertices) with 10
// attribute fields, as the text pair (.zrm/.zra) and as the binary pair
// (.zrb/.zrn, saved with the streamed writer). Prints the wall time of each and the
// process's peak resident memory after it. The input maps are generated once into
// the temporary folder ("kartovia_bridge_bench.*") and kept, so that a run of one
// benchmark per process (--benchmark_filter) measures the peak of that operation
// alone (a save includes opening the map it saves).
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/FrameServices.h"
#include "Vector/MXLine.h"
#include "Vector/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int FEATURES = 500000;
constexpr int VERTICES = 5;

std::string Base()
{
    static const std::string base = (std::filesystem::temp_directory_path() / "kartovia_bridge_bench").string();
    return base;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Builds the data set and its ZRA engine: ID and nine fields, strings and doubles.
void BuildMap(CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    auto* userLayer = new CMXUserLayer;
    userLayer->SetName("ROAD");
    dataSet.AddUserLayer(userLayer);
    auto* systemLayer = new CMXSystemLayer;
    systemLayer->SetName("ROAD");
    systemLayer->m_nUserLayerId = userLayer->m_nLayerId;
    dataSet.AddSystemLayer(systemLayer);
    engine.m_nKind = MX_DBKIND_ZRA;
    MXStringArray names = {"ID"};
    MXStringArray types = {"long"};
    for (int f = 1; f < 10; ++f) {
        names.push_back(std::string(1, 'F').append(std::to_string(f)));
        types.push_back(f % 2 ? "string" : "double");
    }
    engine.CreateTable("ROAD", names, types);
    MXStringArray values(10);
    for (int id = 0; id < FEATURES; ++id) {
        auto* line = new CMXLine;
        for (int v = 0; v < VERTICES; ++v)
            line->m_mxVertices.AddVertex(CMXVertex(200000.0 + id * 0.5 + v, 450000.0 + v * 1.25, 0));
        line->m_nLayerId = systemLayer->m_nLayerId;
        dataSet.AddEntity(line);
        values[0] = std::to_string(id);
        for (int f = 1; f < 10; ++f)
            values[static_cast<std::size_t>(f)] = f % 2 ? "ROAD-" + std::to_string(id) : std::to_string(f * 0.25);
        engine.InsertRecord("ROAD", id, values);
    }
}

// Writes both pairs once, so that each benchmark finds its input.
void EnsureFiles()
{
    static bool done = false;
    if (done || (std::filesystem::exists(Base() + ".zrb") && std::filesystem::exists(Base() + ".zra")))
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

void Run(benchmark::State& state, bool binary, bool save)
{
    CMXFrameServicesRecorder frame;
    EnsureFiles();
    for (auto _ : state) {
        state.PauseTiming();
        auto dataSet = std::make_unique<CMXVectorEngine>();
        auto engine = std::make_unique<CMXDBEngine>();
        if (save && !Open(binary, *dataSet, *engine))
            state.SkipWithError("open failed");
        state.ResumeTiming();
        bool ok = true;
        if (!save) {
            ok = Open(binary, *dataSet, *engine);
        } else {
            CMXImportExportZRM bridge;
            bridge.m_pVectorEngine = dataSet.get();
            bridge.m_pDBEngine = engine.get();
            ok =
                binary ? bridge.WriteZrbStreaming(Base() + "_saved.zrb", 2) : bridge.WriteZrm(Base() + "_saved.zrm", 2);
        }
        if (!ok || dataSet->GetEntityCount() != FEATURES)
            state.SkipWithError("operation failed");
        state.PauseTiming();
        dataSet.reset();
        engine.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(Base() + "_saved.zrm");
    std::filesystem::remove(Base() + "_saved.zra");
    std::filesystem::remove(Base() + "_saved.zrb");
    std::filesystem::remove(Base() + "_saved.zrn");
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

BENCHMARK(BM_OpenText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenBinary)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveBinaryStreamed)->Unit(benchmark::kMillisecond)->Iterations(1);
