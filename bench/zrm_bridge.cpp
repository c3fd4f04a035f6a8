// Opening and saving the map of BenchBridgeMap.h, as the text pair (.zrm/.zra) and as
// the binary pair (.zrb/.zrn, saved with the streamed writer), in steady state. Prints the
// wall time of each operation, its throughput in bytes of the pair per second and the
// process's peak resident memory.
//
// Freed memory stays in the process, and each operation runs once untimed before the
// timed run, so that the figure measures the work and not the page faults of whichever
// operation first touches fresh memory. An operator's open is always the first in a fresh
// program: bench_zrm_process measures that, as a whole process. Run one benchmark per
// process (--benchmark_filter) for the peak memory of that operation alone (a save
// includes opening the map it saves).
#include "BenchBridgeMap.h"
#include "Platform/FrameServices.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

namespace {

using namespace bench;

// The largest threshold the allocator takes (a larger one is refused and changes nothing).
const bool kAllocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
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
