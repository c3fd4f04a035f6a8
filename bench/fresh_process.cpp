// What an operator waits for in a fresh program, each in a process of its own started for
// it, as the program has it: nothing runs before the operation (no warm-up), and the
// process has no allocator settings but the program's own (those the data core applies).
//
// Open and save of the map of BenchBridgeMap.h (the text pair, 500,000 features): the
// child opens the map the way the document does (CMXVectorEngine::OpenByExtension with a
// new attribute engine) and, for a save, writes it back the way Save does (the map's
// format handler), then ends without freeing the map, as the program keeps it open.
// - Open: the child process is timed whole, from its start to its end: wall time, and
//   processor time over all its threads (user and system) as the kernel reports them
//   when it ends; its peak resident memory is its own high-water mark (VmHWM) as it
//   ends. Beside it, in the same run, the peer: `wc -l` over the same pair.
// - Save: the child first opens the map, then times the save alone: wall time, processor
//   time over all its threads, and the peak resident memory during the save (the peak
//   mark is reset before it; the figure includes the open map). Beside it, `cp` of the
//   pair.
// Seed load: a seed file of 1,000,000 lines of 10 vertices over 100 layers (323 MB,
// written once into the temporary folder, "kartovia_bench_seed.kvs", and kept) read by
// OpenByExtension; the load's own wall time and GB/s (10^9 bytes), the whole process's
// wall time, and cores_free, how many cores the machine could give just before.
//
// Each iteration runs the peer and then our process, so the files are in the page cache
// for both. Figures are means over the iterations: MB/s of the pair's bytes (2^20 bytes),
// wall and processor ms, peak MB and the peak over the pair's size.
#include "BenchBridgeMap.h"
#include "BenchCores.h"
#include "BenchMemory.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXReplacingFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildMode = "KARTOVIA_BENCH_PROCESS";
constexpr double kMegabyte = 1024.0 * 1024.0;

double Milliseconds(const timeval& t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

double ProcessorMilliseconds(const rusage& usage)
{
    return Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
}

std::string SavedBase()
{
    return bench::Base() + "_process";
}

// Where the peer copies the pair.
std::string PeerFolder()
{
    return (std::filesystem::temp_directory_path() / "kartovia_bridge_peer").string();
}

// What one process did: wall and processor time in ms, peak resident memory in MB, and
// the line the child printed (its own figures), if any.
struct ProcessRun
{
    bool bOk = false;
    double dWallMs = 0;
    double dCpuMs = 0;
    double dSystemMs = 0;
    std::string strOutput;
};

// Runs the program with its arguments and extra environment entries, waits for it and
// takes the kernel's account of it.
ProcessRun Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
{
    ProcessRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.strOutput.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.dWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.dCpuMs = ProcessorMilliseconds(usage);
    run.dSystemMs = Milliseconds(usage.ru_stime);
    run.bOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string SelfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// A figure the child printed as "name=value".
double ChildFigure(const std::string& output, const std::string& name)
{
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? 0.0 : std::atof(output.c_str() + at + name.size() + 1);
}

// Sums of the figures over the iterations, reported as means.
struct Means
{
    void Add(const std::string& name, double value) { m_sums.emplace_back(name, value); }
    void Report(benchmark::State& state, int runs) const
    {
        for (const auto& [name, value] : m_sums)
            state.counters[name] = state.counters[name].value + value / runs;
    }
    std::vector<std::pair<std::string, double>> m_sums;
};

void BM_OpenInFreshProcess(benchmark::State& state)
{
    bench::EnsureFiles();
    const std::string zrm = bench::Base() + ".zrm", zra = bench::Base() + ".zra";
    const double pairMB = double(bench::PairBytes(bench::Base(), false)) / kMegabyte;
    Means means;
    int runs = 0;
    for (auto _ : state) {
        const ProcessRun peer = Spawn({"wc", "-l", zrm, zra}, {});
        const ProcessRun ours = Spawn({SelfPath()}, {std::string(kChildMode) + "=open"});
        if (!peer.bOk || !ours.bOk || ChildFigure(ours.strOutput, "entities") != bench::FEATURES) {
            state.SkipWithError("a process failed");
            return;
        }
        state.SetIterationTime(ours.dWallMs / 1e3);
        ++runs;
        means.Add("MB_per_s", pairMB / (ours.dWallMs / 1e3));
        means.Add("wall_ms", ours.dWallMs);
        const double peakMB = ChildFigure(ours.strOutput, "peak_MB");
        means.Add("cpu_ms", ours.dCpuMs);
        means.Add("system_ms", ours.dSystemMs);
        means.Add("open_call_ms", ChildFigure(ours.strOutput, "open_ms"));
        means.Add("peak_MB", peakMB);
        means.Add("peak_over_file", peakMB / pairMB);
        means.Add("peer_wc_MB_per_s", pairMB / (peer.dWallMs / 1e3));
        means.Add("peer_wc_wall_ms", peer.dWallMs);
    }
    means.Report(state, runs);
    state.counters["file_MB"] = pairMB;
}

void BM_SaveInFreshProcess(benchmark::State& state)
{
    bench::EnsureFiles();
    const std::string saved = SavedBase();
    const double pairMB = double(bench::PairBytes(bench::Base(), false)) / kMegabyte;
    Means means;
    int runs = 0;
    for (auto _ : state) {
        std::filesystem::create_directories(PeerFolder());
        const ProcessRun peer = Spawn({"cp", bench::Base() + ".zrm", bench::Base() + ".zra", PeerFolder()}, {});
        const ProcessRun ours = Spawn({SelfPath()}, {std::string(kChildMode) + "=save"});
        if (!peer.bOk || !ours.bOk || ChildFigure(ours.strOutput, "entities") != bench::FEATURES) {
            state.SkipWithError("a process failed");
            return;
        }
        const double savedMB = double(bench::PairBytes(saved, false)) / kMegabyte;
        const double saveMs = ChildFigure(ours.strOutput, "save_ms");
        state.SetIterationTime(saveMs / 1e3);
        ++runs;
        means.Add("MB_per_s", savedMB / (saveMs / 1e3));
        means.Add("save_wall_ms", saveMs);
        means.Add("save_cpu_ms", ChildFigure(ours.strOutput, "save_cpu_ms"));
        means.Add("save_peak_MB", ChildFigure(ours.strOutput, "save_peak_MB"));
        means.Add("saved_MB", savedMB);
        means.Add("process_wall_ms", ours.dWallMs);
        means.Add("peer_cp_MB_per_s", pairMB / (peer.dWallMs / 1e3));
        means.Add("peer_cp_wall_ms", peer.dWallMs);
    }
    for (const char* extension : {".zrm", ".zra"})
        std::filesystem::remove(saved + extension);
    std::filesystem::remove_all(PeerFolder());
    means.Report(state, runs);
}

std::string SeedPath()
{
    return (std::filesystem::temp_directory_path() / "kartovia_bench_seed.kvs").string();
}

// Writes the seed file once, in a process of its own (the data set it builds is large).
bool EnsureSeedFile()
{
    if (std::filesystem::exists(SeedPath()))
        return true;
    const pid_t child = fork();
    if (child == 0) {
        CMXVectorEngine dataSet;
        auto* group = new CMXUserLayer;
        group->SetName("default");
        dataSet.AddUserLayer(group);
        for (int l = 0; l < 100; ++l) {
            auto* layer = new CMXSystemLayer;
            layer->m_nUserLayerId = group->m_nLayerId;
            layer->SetName(std::to_string(l).c_str());
            dataSet.AddSystemLayer(layer);
        }
        for (int i = 0; i < 1000000; ++i) {
            auto* line = new CMXLine;
            line->m_nLayerId = static_cast<short>(i % 100);
            for (int v = 0; v < 10; ++v)
                line->AddVertex(200000.0 + i * 0.5 + v, 450000.0 + v * 1.25, 0.0);
            dataSet.AddEntity(line);
        }
        CMXReplacingFile file;
        const bool ok = file.Open(SeedPath()) &&
                        dataSet.WriteSeed(file.Writer(), MX_SEED_VERSION_CURRENT) == MX_RESULT_SUCCESS && file.Commit();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_SeedLoadInFreshProcess(benchmark::State& state)
{
    if (!EnsureSeedFile()) {
        state.SkipWithError("no seed file");
        return;
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(SeedPath()));
    state.counters["cores_free"] = bench::FreeCores();
    Means means;
    int runs = 0;
    for (auto _ : state) {
        const ProcessRun ours = Spawn({SelfPath()}, {std::string(kChildMode) + "=seed"});
        if (!ours.bOk || ChildFigure(ours.strOutput, "entities") != 1000000) {
            state.SkipWithError("the load failed");
            return;
        }
        const double loadMs = ChildFigure(ours.strOutput, "load_ms");
        state.SetIterationTime(loadMs / 1e3);
        ++runs;
        means.Add("load_GB_per_s", bytes / 1e9 / (loadMs / 1e3));
        means.Add("load_ms", loadMs);
        means.Add("process_wall_ms", ours.dWallMs);
        means.Add("process_GB_per_s", bytes / 1e9 / (ours.dWallMs / 1e3));
        means.Add("cpu_ms", ours.dCpuMs);
        means.Add("system_ms", ours.dSystemMs);
    }
    means.Report(state, runs);
    state.counters["file_MB"] = bytes / 1e6;
}

double SelfProcessorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return ProcessorMilliseconds(usage);
}

// The child: opens the map as the document does, and saves it when asked; prints its
// figures on one line and ends at once, leaving the map in memory.
int RunChild(const std::string& mode)
{
    if (mode == "seed") {
        auto* dataSet = new CMXVectorEngine;
        const auto start = std::chrono::steady_clock::now();
        if (dataSet->OpenByExtension(SeedPath(), nullptr) != MX_RESULT_SUCCESS)
            _exit(1);
        const double loadMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("entities=%d load_ms=%.3f\n", dataSet->GetEntityCount(), loadMs);
        std::fflush(stdout);
        _exit(0);
    }
    auto* dataSet = new CMXVectorEngine;
    auto* engine = new CMXDBEngine;
    const auto openStart = std::chrono::steady_clock::now();
    if (dataSet->OpenByExtension(bench::Base() + ".zrm", engine) != MX_RESULT_SUCCESS)
        _exit(1);
    const double openMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - openStart).count();
    std::printf("entities=%d open_ms=%.3f", dataSet->GetEntityCount(), openMs);
    if (mode == "save") {
        bench::ResetPeak();
        const double cpuBefore = SelfProcessorMilliseconds();
        const auto saveStart = std::chrono::steady_clock::now();
        if (MXRunFormatHandler(MXFormatOperation::Write, "zrm", *dataSet, engine, SavedBase() + ".zrm") !=
            MX_RESULT_SUCCESS)
            _exit(1);
        const double saveMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - saveStart).count();
        std::printf(" save_ms=%.3f save_cpu_ms=%.3f save_peak_MB=%.1f", saveMs, SelfProcessorMilliseconds() - cpuBefore,
                    bench::StatusMegabytes("VmHWM"));
    }
    std::printf(" peak_MB=%.1f\n", bench::StatusMegabytes("VmHWM"));
    std::fflush(stdout);
    _exit(0);
}

} // namespace

BENCHMARK(BM_OpenInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_SaveInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_SeedLoadInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    if (const char* mode = std::getenv(kChildMode))
        return RunChild(mode);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
