// Saving and loading a seed file of 1,000,000 entities with 10,000,000 vertices in
// total (lines of 10 vertices over 100 system layers). Prints the wall time of each,
// the file's throughput, and two memory figures: the resident memory before the
// operation (for the save: the data set) and the peak resident memory during it (the
// peak mark is reset first, so each figure belongs to its operation; the file is read
// in blocks of a few megabytes, so the load's peak is the data set's). Run the load
// alone (--benchmark_filter=Load) for a peak that holds no memory left over from the save.
// The timed loads follow an untimed one, whose wall time and peak are reported, and
// reuse its memory. The load's throughput is of wall time; its processor time is that
// of all the threads that read. cores_free tells how busy the shared machine was.
#include "BenchCores.h"
#include "BenchMemory.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXSeedEntityBlocks.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keep freed memory in the process between loads, as the other benchmarks do: otherwise
// every load takes its entities' memory fresh from the system and the figure measures
// page faults (which a virtual machine makes dear) rather than the reader.
// 32 MB is the largest mapping threshold the allocator takes: a larger one is refused and
// changes nothing.
const bool kAllocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

constexpr int ENTITIES = 1000000;
constexpr int VERTICES = 10;
constexpr int LAYERS = 100;

std::string SeedPath()
{
    return (std::filesystem::temp_directory_path() / ("kartovia_bench_" + std::to_string(getpid()) + ".kvs")).string();
}

std::unique_ptr<CMXVectorEngine> BuildDataSet()
{
    auto engine = std::make_unique<CMXVectorEngine>();
    auto* group = new CMXUserLayer;
    group->SetName("default");
    engine->AddUserLayer(group);
    for (int l = 0; l < LAYERS; ++l) {
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = group->m_nLayerId;
        const std::string name = std::to_string(l);
        layer->SetName(name.c_str());
        engine->AddSystemLayer(layer);
    }
    for (int i = 0; i < ENTITIES; ++i) {
        auto* line = new CMXLine;
        line->m_nLayerId = static_cast<short>(i % LAYERS);
        for (int v = 0; v < VERTICES; ++v)
            line->AddVertex(200000.0 + i * 0.5 + v, 450000.0 + v * 1.25, 0.0);
        engine->AddEntity(line);
    }
    return engine;
}

bool Save(CMXVectorEngine& engine, const std::string& path)
{
    CMXReplacingFile file;
    return file.Open(path) && engine.WriteSeed(file.Writer(), MX_SEED_VERSION_CURRENT) == MX_RESULT_SUCCESS &&
           file.Commit();
}

void BM_SaveSeedFile(benchmark::State& state)
{
    std::unique_ptr<CMXVectorEngine> engine = BuildDataSet();
    const std::string path = SeedPath();
    const double dataSet = bench::StatusMegabytes("VmRSS");
    bench::ResetPeak();
    for (auto _ : state)
        if (!Save(*engine, path))
            state.SkipWithError("save failed");
    state.counters["data_set_rss_MB"] = dataSet;
    state.counters["peak_rss_MB"] = bench::StatusMegabytes("VmHWM");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_LoadSeedFile(benchmark::State& state)
{
    const std::string path = SeedPath();
    // Without the save benchmark's file, a child process writes it, so that the memory
    // of building the data set is not counted here.
    if (!std::filesystem::exists(path)) {
        const pid_t child = fork();
        if (child == 0)
            _exit(Save(*BuildDataSet(), path) ? 0 : 1);
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("no file");
            return;
        }
    }
    // Threads 0: one record after another, the program's default; otherwise blocks
    // read by that many threads.
    const int nThreads = static_cast<int>(state.range(0));
    MXSeedBlockReading settings;
    settings.nThreads = nThreads;
    if (nThreads == 0)
        settings.nSmallestSection = std::numeric_limits<std::size_t>::max();
    MXSetSeedBlockReading(settings);
    const double before = bench::StatusMegabytes("VmRSS");
    // Reads the file into a new data set; null when it fails. The reader keeps the file
    // open until the caller closes it.
    auto load = [&](CMXRecordReader& reader) {
        auto engine = std::make_unique<CMXVectorEngine>();
        if (reader.Open(path) != MX_RESULT_SUCCESS || engine->ReadSeed(reader) != MX_RESULT_SUCCESS ||
            engine->GetEntityCount() != ENTITIES)
            engine.reset();
        return engine;
    };
    // The first load, untimed, takes its memory from the system as a program's first
    // open does, and its peak is the one reported; the timed loads reuse that memory.
    state.counters["cores_free"] = bench::FreeCores();
    const std::size_t nInBlocks = MXSeedSectionsReadInBlocks();
    bench::ResetPeak();
    double peak = 0.0;
    {
        CMXRecordReader reader;
        const auto start = std::chrono::steady_clock::now();
        if (!load(reader))
            state.SkipWithError("load failed");
        state.counters["first_load_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        peak = bench::StatusMegabytes("VmHWM");
    }
    for (auto _ : state) {
        CMXRecordReader reader;
        std::unique_ptr<CMXVectorEngine> engine = load(reader);
        if (!engine)
            state.SkipWithError("load failed");
        state.PauseTiming();
        reader.Close();
        engine.reset();
        state.ResumeTiming();
    }
    // 1 when every load read its entities in blocks.
    state.counters["in_blocks"] = double(MXSeedSectionsReadInBlocks() - nInBlocks) / double(state.iterations() + 1);
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The file the loads share goes when the program ends.
const struct SeedFileRemover
{
    ~SeedFileRemover() { std::remove(SeedPath().c_str()); }
} kRemoveSeedFile;

} // namespace

BENCHMARK(BM_SaveSeedFile)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each thread count in a process of its own gives a peak of its own
// (--benchmark_filter='Load/threads:4$'); in one process the later ones keep the memory
// the earlier ones freed.
BENCHMARK(BM_LoadSeedFile)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
