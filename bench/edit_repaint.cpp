// The repaint after an edit, its undo and its redo, in a fresh program, as the operator
// meets it: the program (bin/Kartovia beside the bench folder, or KARTOVIA_PROGRAM) opens a
// generated sheet from its command line and, in its timing run "edit-undo"
// (view/MXTimingRun.h), deletes a line near the middle of the view with the delete tool
// (pick, then the click that deletes), then gives Undo and Redo through the frame's
// commands, waiting each time for the painted frame, and at last renders the whole map
// again. Per size (1,000,000 and 125,000 entities, the sheet of the rendering benchmarks
// at that size, written once as a seed file into the temporary folder):
// - edit_frame_ms, undo_frame_ms, redo_frame_ms: from the click or command to the end of
//   the frame that shows it; undo_ms: the Undo command alone; *_partial: 1 when the view
//   drew only the parts of the picture the change reached;
// - full_frame_ms, the peer in the same process: a frame that renders the whole map;
// - pixels_off: how many pixels of the picture after the redo differ from the whole
//   render of the same map (0: the same picture).
// With KARTOVIA_PEER_PROGRAM set to another build of the program (say, the one before a
// change), it runs the same steps in each iteration too: peer_program_*.
// Each iteration starts the processes afresh; every figure is the median of five.
#include "BenchProcess.h"
#include "BenchSheet.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXReplacingFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::ProcessRun;

std::string SheetPath(int nEntities)
{
    return (std::filesystem::temp_directory_path() / ("kartovia_bench_repaint_" + std::to_string(nEntities) + ".kvs"))
        .string();
}

// The sheet of the rendering benchmarks scaled to the entity count at the same density
// (lines and polygons a third each, texts and symbols a sixth each), written once in a
// process of its own.
bool EnsureSheet(int nEntities)
{
    if (std::filesystem::exists(SheetPath(nEntities)))
        return true;
    const pid_t child = fork();
    if (child == 0) {
        const double scale = double(nEntities) / 300000.0;
        bench::SheetSize size;
        size.dWorldW = bench::kWorldW * std::sqrt(scale);
        size.dWorldH = bench::kWorldH * std::sqrt(scale);
        size.nLines = nEntities / 3;
        size.nPolygons = nEntities / 3;
        size.nTexts = nEntities / 6;
        size.nSymbols = nEntities - size.nLines - size.nPolygons - size.nTexts;
        std::unique_ptr<bench::Sheet> sheet = bench::MakeSheet(size);
        sheet->pEngine->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, size.dWorldW, size.dWorldH);
        CMXReplacingFile file;
        const bool ok = file.Open(SheetPath(nEntities)) &&
                        sheet->pEngine->WriteSeed(file.Writer(), MX_SEED_VERSION_CURRENT) == MX_RESULT_SUCCESS &&
                        file.Commit();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A figure the program printed as "name=value"; none when it did not.
bool Figure(const std::string& output, const std::string& name, double& value)
{
    const std::size_t at = output.find(" " + name + "=");
    if (at == std::string::npos)
        return false;
    value = std::atof(output.c_str() + at + name.size() + 2);
    return true;
}

const char* const kFigures[] = {"edit_frame_ms", "edit_partial", "undo_ms",       "undo_frame_ms", "undo_partial",
                                "redo_frame_ms", "redo_partial", "full_frame_ms", "pixels_off",    "first_frame_ms"};

struct Medians
{
    void Add(const std::string& name, double value) { m_values[name].push_back(value); }
    void Report(benchmark::State& state) const
    {
        for (auto [name, values] : m_values) {
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            state.counters[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        }
    }
    std::map<std::string, std::vector<double>> m_values;
};

// The figures of one run into the medians, each under the prefix; false when a figure
// is missing (the run failed).
bool Take(const ProcessRun& run, const std::string& prefix, Medians& medians)
{
    if (!run.bOk)
        return false;
    for (const char* name : kFigures) {
        double value = 0;
        if (!Figure(run.strOutput, name, value))
            return false;
        medians.Add(prefix + name, value);
    }
    return true;
}

void BM_EditUndoRepaint(benchmark::State& state)
{
    const int nEntities = static_cast<int>(state.range(0));
    if (!std::filesystem::exists(bench::ProgramPath())) {
        state.SkipWithError("no program: bench/build.sh Kartovia bench_edit_repaint");
        return;
    }
    if (!EnsureSheet(nEntities)) {
        state.SkipWithError("the sheet could not be written");
        return;
    }
    const char* peer = std::getenv("KARTOVIA_PEER_PROGRAM");
    Medians medians;
    for (auto _ : state) {
        const ProcessRun ours =
            bench::Spawn({bench::ProgramPath(), SheetPath(nEntities)}, bench::ProgramEnvironment("edit-undo"));
        if (!Take(ours, "", medians)) {
            state.SkipWithError(("the program failed: " + ours.strOutput).c_str());
            return;
        }
        double undoFrameMs = 0;
        Figure(ours.strOutput, "undo_frame_ms", undoFrameMs);
        state.SetIterationTime(undoFrameMs / 1e3);
        if (peer) {
            const ProcessRun other = bench::Spawn({peer, SheetPath(nEntities)}, bench::ProgramEnvironment("edit-undo"));
            if (!Take(other, "peer_program_", medians)) {
                state.SkipWithError(("the peer program failed: " + other.strOutput).c_str());
                return;
            }
        }
    }
    medians.Report(state);
    state.counters["entities"] = nEntities;
}

} // namespace

BENCHMARK(BM_EditUndoRepaint)->Arg(1000000)->Arg(125000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
