// What an operator waits for in a fresh program, each in a process of its own started for
// it, as the program has it: nothing runs before the operation (no warm-up), and the
// process has no allocator settings but the program's own (those the data core applies).
//
// The program itself (bin/Kartovia beside the bench folder, or KARTOVIA_PROGRAM): started
// with the map on its command line (read by the frame's open, as File > Open reads it) and
// KARTOVIA_TIMING_RUN set, it reports when the map view has painted its first frame and
// ends (view/MXTimingRun.h). It runs on the display of the environment (offscreen when
// there is none), with a fresh home folder of its own.
// - BM_ProgramFirstFrame/0 (cached) and /1 (cold: every file of the run is dropped from
//   the page cache with posix_fadvise(DONTNEED) before each process): from the process's
//   start to the end of the first painted frame of the map; its peak resident memory
//   (the kernel's maxrss) beside the pair's size. Peers in the same run, each under the
//   same cache state: `wc -l` and `cat` of the pair. In the same iteration the program
//   runs once more with KARTOVIA_NO_HUGE_HEAP (the heap filled in ahead on 4 KB pages,
//   no huge pages): small_pages_*, the huge pages' share. With KARTOVIA_PEER_PROGRAM set
//   to another build of the program (say, the one before a change), that one runs too,
//   under the same cache state: peer_program_*, before and after in one run.
// - BM_ProgramReopen: the same start, then the same file opened again in the process as
//   File > Open does (to that map's first frame), then the whole map rendered once more
//   (a later full frame): the first open over the second, the first frame over the later.
// - BM_ProgramSeedFirstFrame: the program shown the seed file below, from process start
//   to its first frame, in GB/s (10^9 bytes); peer `cat` of the seed, and the program
//   KARTOVIA_PEER_PROGRAM names when set (peer_program_*, as above).
// - BM_ProgramSmallMapFirstFrame: the project's small fixture map, with and without huge
//   pages for the heap (median of nine pairs): the program's fixed cost of a start.
//
// The data core alone, in a child of this benchmark:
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
//   mark is reset before it; the figure includes the open map, and save_peak_above_open
//   is what the save added over the pair's size). Beside it, `cp` of the pair, and the
//   same child with KARTOVIA_NO_HUGE_HEAP (small_pages_*).
// Seed load: a seed file of 1,000,000 lines of 10 vertices over 100 layers (323 MB,
// written once into the temporary folder, "kartovia_bench_seed.kvs", and kept) read by
// OpenByExtension; the load's own wall time and GB/s (10^9 bytes), the whole process's
// wall time, and cores_free, how many cores the machine could give just before.
//
// Each iteration runs the peers and then our process (a paired run). Every figure is the
// median over the iterations (five): MB/s of the pair's bytes (2^20 bytes), wall and
// processor ms, peak MB and the peak over the pair's size; a ratio is the median of the
// runs' own ratios.
#include "BenchBridgeMap.h"
#include "BenchCores.h"
#include "BenchMemory.h"
#include "BenchProcess.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXReplacingFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildMode = "KARTOVIA_BENCH_PROCESS";
constexpr double kMegabyte = 1024.0 * 1024.0;

std::string SavedBase()
{
    return bench::Base() + "_process";
}

// Where the peer copies the pair.
std::string PeerFolder()
{
    return (std::filesystem::temp_directory_path() / "kartovia_bridge_peer").string();
}

using bench::ProcessorMilliseconds;
using bench::ProcessRun;
using bench::ProgramEnvironment;
using bench::ProgramPath;
using bench::SelfPath;
using bench::Spawn;

// A figure the child printed as "name=value".
double ChildFigure(const std::string& output, const std::string& name)
{
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? 0.0 : std::atof(output.c_str() + at + name.size() + 1);
}

// The figures of each iteration, reported as medians.
struct Means
{
    void Add(const std::string& name, double value) { m_values[name].push_back(value); }
    void Report(benchmark::State& state, int /*runs*/) const
    {
        for (auto [name, values] : m_values) {
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            state.counters[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        }
    }
    std::map<std::string, std::vector<double>> m_values;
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
        const ProcessRun without = Spawn({SelfPath()}, {std::string(kChildMode) + "=save", "KARTOVIA_NO_HUGE_HEAP=1"});
        if (!peer.bOk || !ours.bOk || !without.bOk || ChildFigure(ours.strOutput, "entities") != bench::FEATURES) {
            state.SkipWithError("a process failed");
            return;
        }
        const double savedMB = double(bench::PairBytes(saved, false)) / kMegabyte;
        const double saveMs = ChildFigure(ours.strOutput, "save_ms");
        state.SetIterationTime(saveMs / 1e3);
        ++runs;
        means.Add("MB_per_s", savedMB / (saveMs / 1e3));
        means.Add("save_wall_ms", saveMs);
        means.Add("small_pages_save_wall_ms", ChildFigure(without.strOutput, "save_ms"));
        means.Add("small_pages_open_ms", ChildFigure(without.strOutput, "open_ms"));
        means.Add("save_cpu_ms", ChildFigure(ours.strOutput, "save_cpu_ms"));
        means.Add("save_peak_MB", ChildFigure(ours.strOutput, "save_peak_MB"));
        means.Add("save_peak_above_open_over_file",
                  (ChildFigure(ours.strOutput, "save_peak_MB") - ChildFigure(ours.strOutput, "open_rss_MB")) / pairMB);
        means.Add("ratio_cp_over_ours_MB_per_s", (pairMB / (peer.dWallMs / 1e3)) / (savedMB / (saveMs / 1e3)));
        means.Add("saved_MB", savedMB);
        means.Add("process_wall_ms", ours.dWallMs);
        means.Add("open_ms", ChildFigure(ours.strOutput, "open_ms"));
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

// ---- The program itself

bool ProgramMissing(benchmark::State& state)
{
    if (std::filesystem::exists(ProgramPath()))
        return false;
    state.SkipWithError("no program: bench/build.sh Kartovia bench_fresh_process");
    return true;
}

// Drops the file's pages from the page cache (they are clean: nothing is lost).
void DropFromCache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// The share of the file's pages in the page cache now, 0 to 1.
double CachedShare(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    const auto bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    double share = 0;
    if (void* map = bytes ? mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED; map != MAP_FAILED) {
        const long page = sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> resident((bytes + page - 1) / page);
        if (mincore(map, bytes, resident.data()) == 0)
            share = double(std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return c & 1; })) /
                    double(resident.size());
        munmap(map, bytes);
    }
    close(fd);
    return share;
}

// The time from the process's start to the end of the frame the program reported, in ms.
double ShownMs(const ProcessRun& run, const std::string& name)
{
    return (ChildFigure(run.strOutput, name) - double(run.nStartNs)) / 1e6;
}

void BM_ProgramFirstFrame(benchmark::State& state)
{
    if (ProgramMissing(state))
        return;
    bench::EnsureFiles();
    const bool bCold = state.range(0) != 0;
    const std::string zrm = bench::Base() + ".zrm", zra = bench::Base() + ".zra";
    const double pairMB = double(bench::PairBytes(bench::Base(), false)) / kMegabyte;
    const auto prepare = [&] {
        if (bCold)
            for (const std::string& path : {zrm, zra})
                DropFromCache(path);
    };
    Means means;
    for (auto _ : state) {
        prepare();
        const ProcessRun wc = Spawn({"wc", "-l", zrm, zra}, {});
        prepare();
        const ProcessRun cat = Spawn({"sh", "-c", "cat \"$0\" \"$1\" >/dev/null", zrm, zra}, {});
        prepare();
        const double cachedBefore = CachedShare(zrm);
        const ProcessRun ours = Spawn({ProgramPath(), zrm}, ProgramEnvironment("first-frame"));
        // The same program without the huge-page heap (4 KB pages), for the lever's share.
        prepare();
        std::vector<std::string> smallPages = ProgramEnvironment("first-frame");
        smallPages.emplace_back("KARTOVIA_NO_HUGE_HEAP=1");
        const ProcessRun without = Spawn({ProgramPath(), zrm}, smallPages);
        if (const char* peer = std::getenv("KARTOVIA_PEER_PROGRAM")) {
            prepare();
            const ProcessRun other = Spawn({peer, zrm}, ProgramEnvironment("first-frame"));
            if (other.bOk && ChildFigure(other.strOutput, "first_frame_end_ns") != 0) {
                const double otherMs = ShownMs(other, "first_frame_end_ns");
                means.Add("peer_program_shown_ms", otherMs);
                means.Add("peer_program_peak_MB", other.dPeakMB);
                means.Add("ratio_ours_over_peer_program", ShownMs(ours, "first_frame_end_ns") / otherMs);
            }
        }
        if (!wc.bOk || !cat.bOk || !ours.bOk || !without.bOk ||
            ChildFigure(ours.strOutput, "first_frame_end_ns") == 0 ||
            ChildFigure(without.strOutput, "first_frame_end_ns") == 0) {
            state.SkipWithError(("a process failed: " + ours.strOutput).c_str());
            return;
        }
        const double shownMs = ShownMs(ours, "first_frame_end_ns");
        state.SetIterationTime(shownMs / 1e3);
        means.Add("shown_ms", shownMs);
        means.Add("shown_MB_per_s", pairMB / (shownMs / 1e3));
        means.Add("first_frame_ms", ChildFigure(ours.strOutput, "first_frame_ms"));
        means.Add("process_cpu_ms", ours.dCpuMs);
        means.Add("process_system_ms", ours.dSystemMs);
        means.Add("peak_MB", ours.dPeakMB);
        means.Add("peak_over_file", ours.dPeakMB / pairMB);
        means.Add("cached_share_before", cachedBefore);
        means.Add("small_pages_shown_ms", ShownMs(without, "first_frame_end_ns"));
        means.Add("small_pages_peak_MB", without.dPeakMB);
        means.Add("ratio_small_pages_over_ours", ShownMs(without, "first_frame_end_ns") / shownMs);
        means.Add("peer_wc_ms", wc.dWallMs);
        means.Add("peer_cat_ms", cat.dWallMs);
        means.Add("ratio_over_wc", shownMs / wc.dWallMs);
        means.Add("ratio_over_cat", shownMs / cat.dWallMs);
    }
    means.Report(state, 0);
    state.counters["file_MB"] = pairMB;
}

void BM_ProgramReopen(benchmark::State& state)
{
    if (ProgramMissing(state))
        return;
    bench::EnsureFiles();
    const std::string zrm = bench::Base() + ".zrm", zra = bench::Base() + ".zra";
    const double pairMB = double(bench::PairBytes(bench::Base(), false)) / kMegabyte;
    Means means;
    for (auto _ : state) {
        const ProcessRun cat = Spawn({"sh", "-c", "cat \"$0\" \"$1\" >/dev/null", zrm, zra}, {});
        const ProcessRun ours = Spawn({ProgramPath(), zrm}, ProgramEnvironment("reopen"));
        if (!cat.bOk || !ours.bOk || ChildFigure(ours.strOutput, "later_frame_ms") == 0) {
            state.SkipWithError(("a process failed: " + ours.strOutput).c_str());
            return;
        }
        const double shownMs = ShownMs(ours, "first_frame_end_ns");
        const double secondMs = ChildFigure(ours.strOutput, "second_open_ms");
        const double firstFrameMs = ChildFigure(ours.strOutput, "first_frame_ms");
        const double laterFrameMs = ChildFigure(ours.strOutput, "later_frame_ms");
        state.SetIterationTime(shownMs / 1e3);
        means.Add("shown_ms", shownMs);
        means.Add("second_open_ms", secondMs);
        means.Add("ratio_first_over_second_open", shownMs / secondMs);
        means.Add("first_frame_ms", firstFrameMs);
        means.Add("second_frame_ms", ChildFigure(ours.strOutput, "second_frame_ms"));
        means.Add("later_frame_ms", laterFrameMs);
        means.Add("ratio_first_over_later_frame", firstFrameMs / laterFrameMs);
        means.Add("first_peak_MB", ChildFigure(ours.strOutput, "first_peak_kb") / 1024.0);
        means.Add("second_peak_MB", ChildFigure(ours.strOutput, "second_peak_kb") / 1024.0);
        means.Add("peer_cat_ms", cat.dWallMs);
    }
    means.Report(state, 0);
    state.counters["file_MB"] = pairMB;
}

void BM_ProgramSeedFirstFrame(benchmark::State& state)
{
    if (ProgramMissing(state))
        return;
    if (!EnsureSeedFile()) {
        state.SkipWithError("no seed file");
        return;
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(SeedPath()));
    Means means;
    for (auto _ : state) {
        const ProcessRun cat = Spawn({"sh", "-c", "cat \"$0\" >/dev/null", SeedPath()}, {});
        const ProcessRun ours = Spawn({ProgramPath(), SeedPath()}, ProgramEnvironment("first-frame"));
        if (!cat.bOk || !ours.bOk || ChildFigure(ours.strOutput, "first_frame_end_ns") == 0) {
            state.SkipWithError(("a process failed: " + ours.strOutput).c_str());
            return;
        }
        const double shownMs = ShownMs(ours, "first_frame_end_ns");
        state.SetIterationTime(shownMs / 1e3);
        means.Add("shown_ms", shownMs);
        means.Add("shown_GB_per_s", bytes / 1e9 / (shownMs / 1e3));
        means.Add("first_frame_ms", ChildFigure(ours.strOutput, "first_frame_ms"));
        means.Add("peak_MB", ours.dPeakMB);
        means.Add("peer_cat_ms", cat.dWallMs);
        means.Add("peer_cat_GB_per_s", bytes / 1e9 / (cat.dWallMs / 1e3));
        means.Add("ratio_over_cat", shownMs / cat.dWallMs);
        if (const char* peer = std::getenv("KARTOVIA_PEER_PROGRAM")) {
            const ProcessRun other = Spawn({peer, SeedPath()}, ProgramEnvironment("first-frame"));
            if (other.bOk && ChildFigure(other.strOutput, "first_frame_end_ns") != 0) {
                const double otherMs = ShownMs(other, "first_frame_end_ns");
                means.Add("peer_program_shown_ms", otherMs);
                means.Add("ratio_ours_over_peer_program", shownMs / otherMs);
            }
        }
    }
    means.Report(state, 0);
    state.counters["file_MB"] = bytes / 1e6;
}

// The fixed cost of a start: a small map (the project's fixture), from process start to
// its first frame, with and without huge pages for the heap.
void BM_ProgramSmallMapFirstFrame(benchmark::State& state)
{
    if (ProgramMissing(state))
        return;
    const std::string map = std::string(KARTOVIA_SOURCE_DIR) + "/tests/data/zrm/written/map.zrm";
    Means means;
    for (auto _ : state) {
        const ProcessRun ours = Spawn({ProgramPath(), map}, ProgramEnvironment("first-frame"));
        std::vector<std::string> smallPages = ProgramEnvironment("first-frame");
        smallPages.emplace_back("KARTOVIA_NO_HUGE_HEAP=1");
        const ProcessRun without = Spawn({ProgramPath(), map}, smallPages);
        if (!ours.bOk || !without.bOk || ChildFigure(ours.strOutput, "first_frame_end_ns") == 0 ||
            ChildFigure(without.strOutput, "first_frame_end_ns") == 0) {
            state.SkipWithError(("a process failed: " + ours.strOutput).c_str());
            return;
        }
        const double shownMs = ShownMs(ours, "first_frame_end_ns");
        const double smallMs = ShownMs(without, "first_frame_end_ns");
        state.SetIterationTime(shownMs / 1e3);
        means.Add("shown_ms", shownMs);
        means.Add("small_pages_shown_ms", smallMs);
        means.Add("huge_pages_cost_ms", shownMs - smallMs);
    }
    means.Report(state, 0);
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
        const double openRssMB = bench::StatusMegabytes("VmRSS");
        bench::ResetPeak();
        const double cpuBefore = SelfProcessorMilliseconds();
        const auto saveStart = std::chrono::steady_clock::now();
        if (MXRunFormatHandler(MXFormatOperation::Write, "zrm", *dataSet, engine, SavedBase() + ".zrm") !=
            MX_RESULT_SUCCESS)
            _exit(1);
        const double saveMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - saveStart).count();
        std::printf(" save_ms=%.3f save_cpu_ms=%.3f save_peak_MB=%.1f open_rss_MB=%.1f", saveMs,
                    SelfProcessorMilliseconds() - cpuBefore, bench::StatusMegabytes("VmHWM"), openRssMB);
    }
    std::printf(" peak_MB=%.1f\n", bench::StatusMegabytes("VmHWM"));
    std::fflush(stdout);
    _exit(0);
}

} // namespace

BENCHMARK(BM_ProgramFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_ProgramSmallMapFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();
BENCHMARK(BM_ProgramReopen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_ProgramSeedFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_OpenInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_SaveInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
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
