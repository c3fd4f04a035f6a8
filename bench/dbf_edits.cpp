// Opening and saving a shapefile map with a large .dbf, and the disk each takes: in the
// system's temporary folder and beside the map, at their peak.
//
// The map: 100,000 points with a .dbf of about 155 MB (six text fields of 254 bytes and two
// numbers), written once with shapelib into "kartovia_bench_dbf_edits" under the temporary
// folder and kept. Each run is a fresh process (this program, or its peer built from another
// commit: KARTOVIA_PEER_BENCH, see bench/peer.sh) that opens the map as File > Open does,
// changes one row (an attribute input) and saves it with File > Save, reading its temporary
// folder from TMPDIR: KARTOVIA_BENCH_TMPDIR names the folder the runs get (a small tmpfs
// shows whether the program needs room there at all; by default a folder beside the map's).
// While it runs, a thread of the process sums the bytes of the files in the temporary folder
// and of those beside the map that are not the map's own, every millisecond.
//
// Figures, medians of the runs: open_ms, save_ms, tmp_peak_mib, beside_peak_mib and whether
// the save wrote the row (saved = 1), for ours and for the peer ("peer_" in front).
#include "BenchPairs.h"
#include "BenchProcess.h"

#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShapeFormat.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildMode = "KARTOVIA_BENCH_DBF_EDITS";
constexpr int kPoints = 100'000;
constexpr int kTextFields = 6;

fs::path DataFolder()
{
    return fs::temp_directory_path() / "kartovia_bench_dbf_edits";
}

fs::path Source()
{
    return DataFolder() / "source";
}

// The map, written once.
void EnsureSource()
{
    const fs::path shp = Source() / "big.shp";
    if (fs::exists(Source() / "big.dbf") && fs::exists(shp))
        return;
    fs::create_directories(Source());
    SHPHandle hSHP = SHPCreate(shp.c_str(), SHPT_POINT);
    DBFHandle hDBF = DBFCreateEx((Source() / "big.dbf").c_str(), "UTF-8");
    for (int f = 0; f < kTextFields; ++f)
        DBFAddField(hDBF, ("TEXT" + std::to_string(f)).c_str(), FTString, 254, 0);
    DBFAddField(hDBF, "CODE", FTInteger, 10, 0);
    DBFAddField(hDBF, "AREA", FTDouble, 16, 3);
    std::string text(200, 'x');
    for (int i = 0; i < kPoints; ++i) {
        double x = 200000.0 + i % 1000;
        double y = 500000.0 + i / 1000;
        SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        SHPWriteObject(hSHP, -1, point);
        SHPDestroyObject(point);
        text[i % text.size()] = char('a' + i % 26);
        for (int f = 0; f < kTextFields; ++f)
            DBFWriteStringAttribute(hDBF, i, f, text.c_str());
        DBFWriteIntegerAttribute(hDBF, i, kTextFields, i);
        DBFWriteDoubleAttribute(hDBF, i, kTextFields + 1, i * 0.5);
    }
    SHPClose(hSHP);
    DBFClose(hDBF);
}

// Bytes of the files under a folder, leaving out the named ones.
std::uintmax_t BytesIn(const fs::path& folder, const std::vector<std::string>& own = {})
{
    std::uintmax_t nBytes = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (std::find(own.begin(), own.end(), name) != own.end() && it->path().parent_path() == folder)
            continue;
        nBytes += it->file_size(ec);
    }
    return nBytes;
}

// The child: open, one edit, save; one line of figures on standard output.
int RunChild(const std::string& folder)
{
    const fs::path map = fs::path(folder) / "big.shp";
    const fs::path temp = fs::temp_directory_path();
    const std::vector<std::string> own = {"big.shp", "big.shx", "big.dbf", "big.cpg"};
    // Save writes a shapefile map through its format's writer, as the program installs it.
    MXInstallShapefileHandlers();
    std::atomic<bool> bDone{false};
    std::atomic<std::uintmax_t> nTempPeak{0};
    std::atomic<std::uintmax_t> nBesidePeak{0};
    std::thread sampler([&] {
        while (!bDone) {
            nTempPeak = std::max<std::uintmax_t>(nTempPeak, BytesIn(temp));
            nBesidePeak = std::max<std::uintmax_t>(nBesidePeak, BytesIn(folder, own));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    CMXMapFileSet set;
    CMXDBEngineArray engines;
    int nOpened = 0;
    const double dOpen = bench::TimeMs([&] { nOpened = set.OpenFile(map.string(), &engines, true); });
    CMXVectorEngine* active = set.GetActive();
    CMXDBEngine* engine = active ? engines.FindByDataSetId(active->m_nDataSetId) : nullptr;
    int nSaved = 0;
    double dSave = 0;
    if (nOpened == 1 && engine && engine->UpdateValue("big", "TEXT0", "edited", 4242) == 1) {
        active->SetModified();
        dSave = bench::TimeMs([&] { nSaved = set.SaveActiveWithDatabase(engine, true); });
    }
    bDone = true;
    sampler.join();
    // Whether the row reached the file.
    bool bRow = false;
    if (DBFHandle hDBF = DBFOpen((fs::path(folder) / "big.dbf").c_str(), "rb")) {
        bRow = std::string(DBFReadStringAttribute(hDBF, 4242, 0)) == "edited";
        DBFClose(hDBF);
    }
    std::printf("%.3f %.3f %.3f %.3f %d\n", dOpen, dSave, double(nTempPeak) / (1 << 20),
                double(nBesidePeak) / (1 << 20), nSaved == MX_RESULT_SUCCESS && bRow ? 1 : 0);
    for (int i = 0; i < engines.GetSize(); ++i)
        delete engines.GetAt(i);
    return 0;
}

struct Figures
{
    std::vector<double> open, save, temp, beside, saved;
};

// One run of a program (ours or the peer) on a fresh copy of the map.
bool RunOnce(const std::string& program, Figures& figures)
{
    const fs::path folder = DataFolder() / "run";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"big.shp", "big.shx", "big.dbf", "big.cpg"})
        if (fs::exists(Source() / name))
            fs::copy_file(Source() / name, folder / name);
    const char* wanted = std::getenv("KARTOVIA_BENCH_TMPDIR");
    const fs::path temp = wanted && *wanted ? fs::path(wanted) : DataFolder() / "tmp";
    fs::create_directories(temp);
    for (const auto& entry : fs::directory_iterator(temp))
        fs::remove_all(entry.path());
    const std::string out = (DataFolder() / "child.out").string();
    const std::string command = std::string(kChildMode) + "=1 TMPDIR='" + temp.string() + "' '" + program + "' '" +
                                folder.string() + "' > '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(out);
    double dOpen = 0, dSave = 0, dTemp = 0, dBeside = 0, dSaved = 0;
    if (!(in >> dOpen >> dSave >> dTemp >> dBeside >> dSaved))
        return false;
    figures.open.push_back(dOpen);
    figures.save.push_back(dSave);
    figures.temp.push_back(dTemp);
    figures.beside.push_back(dBeside);
    figures.saved.push_back(dSaved);
    return true;
}

void Report(benchmark::State& state, const std::string& prefix, const Figures& figures)
{
    state.counters[prefix + "open_ms"] = bench::Median(figures.open);
    state.counters[prefix + "save_ms"] = bench::Median(figures.save);
    state.counters[prefix + "tmp_peak_mib"] = bench::Median(figures.temp);
    state.counters[prefix + "beside_peak_mib"] = bench::Median(figures.beside);
    state.counters[prefix + "saved"] = bench::Median(figures.saved);
}

void BM_OpenEditSaveLargeDbf(benchmark::State& state)
{
    EnsureSource();
    const char* peer = std::getenv("KARTOVIA_PEER_BENCH");
    Figures ours;
    Figures theirs;
    for (auto _ : state) {
        if (!RunOnce(bench::SelfPath(), ours)) {
            state.SkipWithError("our run failed");
            return;
        }
        if (peer && *peer && !RunOnce(peer, theirs))
            theirs.saved.push_back(0);
    }
    Report(state, "", ours);
    if (peer && *peer)
        Report(state, "peer_", theirs);
}

BENCHMARK(BM_OpenEditSaveLargeDbf)->Iterations(5)->Unit(benchmark::kMillisecond);

// The child runs before the benchmark library sees the arguments.
struct ChildStart
{
    ChildStart(int argc, char** argv)
    {
        if (std::getenv(kChildMode) && argc > 1)
            std::exit(RunChild(argv[1]));
    }
};

} // namespace

int main(int argc, char** argv)
{
    ChildStart child(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
