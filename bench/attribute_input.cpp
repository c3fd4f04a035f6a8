// 속성 입력's write into a shapefile map's .dbf: one Apply writes the picked entity's row
// (every field of the form) as one step of the edit history. A .dbf of 10,000 records
// (NAME, KOR, NUM with decimals, CNT), and 2,000 Applies, each on another record, each
// changing NAME. Each iteration runs them in a fresh child process of this program and
// prints the median time of one write (write_ms).
//
// With KARTOVIA_PEER_BENCH set to this benchmark program built from another tree (say,
// the code before a change; bench/peer.sh builds one from a commit and runs both), each
// iteration runs the same child in it too: peer_write_ms, and the median of the per-run
// ratios (write_over_peer_write). Five paired runs.
#include "BenchPairs.h"
#include "BenchProcess.h"
#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int RECORDS = 10000;
constexpr int WRITES = 2000;
constexpr const char* kChildMode = "KARTOVIA_BENCH_ATTRIBUTE_INPUT";

std::filesystem::path TempFolder()
{
    const auto dir = std::filesystem::temp_directory_path() / ("kartovia_bench_input_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

bool WriteDbf(const std::string& path)
{
    DBFHandle dbf = DBFCreateEx(path.c_str(), "CP949");
    if (!dbf)
        return false;
    DBFAddField(dbf, "NAME", FTString, 10, 0);
    DBFAddField(dbf, "KOR", FTString, 10, 0);
    DBFAddField(dbf, "NUM", FTDouble, 10, 2);
    DBFAddField(dbf, "CNT", FTInteger, 9, 0);
    for (int i = 0; i < RECORDS; ++i) {
        const std::string name = std::to_string(i).insert(0, 1, 'n');
        DBFWriteStringAttribute(dbf, i, 0, name.c_str());
        DBFWriteStringAttribute(dbf, i, 1, "kor");
        DBFWriteDoubleAttribute(dbf, i, 2, 1.5);
        DBFWriteIntegerAttribute(dbf, i, 3, i % 7);
    }
    DBFClose(dbf);
    return true;
}

// One Apply's write of the row. A build from before every command wrote through one
// writer names the fields and their types and the data set itself: the call is chosen by
// which of the two the tree has.
template <class Engine>
auto WriteRow(Engine& engine, const CMXDBEngineArray& engines, CMXUndoManager& undo, int nId,
              const std::vector<std::string>&, const std::vector<std::string>&, const std::vector<std::string>& values,
              MXValueMisfit& misfit, bool& bChanged, int)
    -> decltype(MXWriteAttributeRow(engine, engines, &undo, std::string(), nId, values, misfit, &bChanged))
{
    return MXWriteAttributeRow(engine, engines, &undo, "lines", nId, values, misfit, &bChanged);
}
template <class Engine>
int WriteRow(Engine& engine, const CMXDBEngineArray& engines, CMXUndoManager& undo, int nId,
             const std::vector<std::string>& names, const std::vector<std::string>& types,
             const std::vector<std::string>& values, MXValueMisfit& misfit, bool& bChanged, long)
{
    return MXWriteAttributeRow(engine, engines, &undo, engine.m_nDataSetId, "lines", nId, names, types, values, misfit,
                               &bChanged);
}

// The child: the writes, each timed; the median on stdout.
int RunChild()
{
    const std::string path = (TempFolder() / "lines.dbf").string();
    if (!WriteDbf(path))
        return 2;
    // The data set whose rows the file holds (record n the row of entity n).
    CMXVectorEngine data;
    CMXDBEngine engine;
    engine.m_pVectorEngine = &data;
    engine.m_nKind = MX_DBKIND_DBASE;
    engine.m_strPath = path;
    if (engine.Open(path, MX_DRIVER_DBASE, false) != 1)
        return 2;
    CMXDBEngineArray engines;
    engines.Add(&engine);
    CMXUndoManager undo;
    const std::vector<std::string> names = {"NAME", "KOR", "NUM", "CNT"};
    std::vector<std::string> types;
    for (const std::string& name : names)
        types.push_back(engine.GetFieldType("lines", name));
    std::vector<double> times;
    for (int i = 0; i < WRITES; ++i) {
        const int nId = (i * 37) % RECORDS;
        MXValueMisfit misfit;
        bool bChanged = false;
        int nResult = 0;
        const std::vector<std::string> values = {std::to_string(i).insert(0, 1, 'w'), "kor", "1.5",
                                                 std::to_string(nId % 7)};
        times.push_back(bench::TimeMs(
            [&] { nResult = WriteRow(engine, engines, undo, nId, names, types, values, misfit, bChanged, 0); }));
        if (nResult != 1 || !bChanged)
            return 3;
    }
    std::printf("write_ms=%.6f\nundo_records=%zu\n", bench::Median(times), undo.GetUndoList().size());
    std::filesystem::remove_all(TempFolder());
    return 0;
}

double ChildFigure(const std::string& output, const std::string& name)
{
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + name.size() + 1);
}

void BM_AttributeInputDbaseWrite(benchmark::State& state)
{
    const char* peer = std::getenv("KARTOVIA_PEER_BENCH");
    bench::CPairedTimes times;
    for (auto _ : state) {
        const bench::ProcessRun ours = bench::Spawn({bench::SelfPath()}, {std::string(kChildMode) + "=dbf"});
        if (!ours.bOk || ChildFigure(ours.strOutput, "write_ms") < 0) {
            state.SkipWithError(("the run failed: " + ours.strOutput).c_str());
            return;
        }
        double peerMs = 0;
        if (peer) {
            const bench::ProcessRun other = bench::Spawn({peer}, {std::string(kChildMode) + "=dbf"});
            if (!other.bOk || ChildFigure(other.strOutput, "write_ms") < 0) {
                state.SkipWithError(("the peer's run failed: " + other.strOutput).c_str());
                return;
            }
            peerMs = ChildFigure(other.strOutput, "write_ms");
        }
        times.Add(state, ChildFigure(ours.strOutput, "write_ms"), peerMs);
    }
    times.Report(state, "write", "peer_write");
    state.counters["writes"] = WRITES;
}

} // namespace

BENCHMARK(BM_AttributeInputDbaseWrite)->Unit(benchmark::kMicrosecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    if (std::getenv(kChildMode))
        return RunChild();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
