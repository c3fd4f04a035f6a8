// Shapefile import and export as the operator waits for them, each in a fresh process,
// beside ogr2ogr as a whole process on the same file, five paired runs.
//
// The file: a road sheet of 150,000 lines (5 to 35 vertices, 3 million vertices in all,
// Korean TM coordinates with a .prj) with six attribute fields in CP949 (a feature code,
// a Korean name, a width, a lane count, a road number and a survey date), written once
// through GDAL into the temporary folder ("kartovia_bench_shp_process") and kept.
// - Import: our child opens the .shp as File > Open does (the data set reads the file,
//   the .dbf beside it becomes its dBase attribute engine, the extent is taken) and
//   ends. The peer: `ogr2ogr -f Memory` reads every feature with its attributes into
//   memory.
// - Export: our child opens the .shp the same way and writes it with the Shape Export
//   command's operation (one shapefile set per user layer and kind, with the rows of
//   the attribute engine) into a folder. The peer: `ogr2ogr` from the .shp to a new
//   shapefile in CP949. Both processes read the file and write it again.
// Each process is timed whole, from its start to its end (wall time), and its processor
// time (user and system, as the kernel reports it; steadier than the wall time on a
// loaded machine) is given beside. Figures are the medians over the runs: ms of each and
// the per-run ratio ours over ogr2ogr (the goal is at most 1.0 for both). The export's own share (export process minus
// import process of the same program) is given for both too.
#include "BenchPairs.h"
#include "BenchProcess.h"

#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildMode = "KARTOVIA_BENCH_SHP_PROCESS";
constexpr int kLines = 150'000;

fs::path Folder()
{
    return fs::temp_directory_path() / "kartovia_bench_shp_process";
}

std::string SourcePath()
{
    return (Folder() / "road.shp").string();
}

fs::path OursOut()
{
    return Folder() / "ours";
}

fs::path PeerOut()
{
    return Folder() / "peer";
}

// The road sheet, written once through GDAL.
void EnsureSource()
{
    if (fs::exists(SourcePath()) && fs::exists(Folder() / "road.dbf"))
        return;
    fs::create_directories(Folder());
    OGRRegisterAll();
    OGRSFDriverH driver = OGRGetDriverByName("ESRI Shapefile");
    OGRDataSourceH source = OGR_Dr_CreateDataSource(driver, Folder().c_str(), nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 5186);
    char* options[] = {const_cast<char*>("ENCODING=CP949"), nullptr};
    OGRLayerH layer = OGR_DS_CreateLayer(source, "road", srs, wkbLineString, options);
    const auto field = [layer](const char* name, OGRFieldType type, int nWidth, int nPrecision) {
        OGRFieldDefnH definition = OGR_Fld_Create(name, type);
        OGR_Fld_SetWidth(definition, nWidth);
        OGR_Fld_SetPrecision(definition, nPrecision);
        OGR_L_CreateField(layer, definition, TRUE);
        OGR_Fld_Destroy(definition);
    };
    field("CODE", OFTString, 10, 0);
    field("NAME", OFTString, 40, 0);
    field("WIDTH", OFTReal, 10, 2);
    field("LANES", OFTInteger, 4, 0);
    field("ROADNO", OFTString, 12, 0);
    field("SURVEYED", OFTString, 8, 0);
    std::mt19937_64 random(97);
    std::uniform_real_distribution<double> origin(0.0, 20000.0);
    std::uniform_real_distribution<double> turn(-0.4, 0.4);
    std::uniform_int_distribution<int> count(5, 35);
    const char* names[] = {"중앙로", "시청길", "강변북로", "산업도로", "역전로", "학교앞길"};
    double heading = 0.0;
    for (int n = 0; n < kLines; ++n) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldString(feature, 0, n % 3 ? "A0013110" : "A0033320");
        OGR_F_SetFieldString(feature, 1, (std::string(names[n % 6]) + " " + std::to_string(n % 500) + "번길").c_str());
        OGR_F_SetFieldDouble(feature, 2, 4.0 + (n % 9) * 1.5);
        OGR_F_SetFieldInteger(feature, 3, 1 + n % 6);
        OGR_F_SetFieldString(feature, 4, ("R" + std::to_string(100000 + n)).c_str());
        OGR_F_SetFieldString(feature, 5, "20261115");
        OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
        double x = 190000.0 + origin(random), y = 440000.0 + origin(random);
        const int nVertices = count(random);
        for (int i = 0; i < nVertices; ++i) {
            OGR_G_AddPoint_2D(line, std::round(x * 1000.0) / 1000.0, std::round(y * 1000.0) / 1000.0);
            heading += turn(random);
            x += 12.0 * std::cos(heading);
            y += 12.0 * std::sin(heading);
        }
        OGR_F_SetGeometryDirectly(feature, line);
        // A fixture short of a feature would time another file than the one described.
        if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) {
            std::fprintf(stderr, "could not write the benchmark's shapefile\n");
            std::exit(1);
        }
        OGR_F_Destroy(feature);
    }
    OSRDestroySpatialReference(srs);
    OGR_DS_Destroy(source);
}

using bench::ProcessRun;
using bench::SelfPath;
using bench::Spawn;

void Fresh(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
}

ProcessRun PeerImport()
{
    return Spawn({"ogr2ogr", "-f", "Memory", "memory", SourcePath()});
}

ProcessRun PeerExport()
{
    Fresh(PeerOut());
    return Spawn({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP949", (PeerOut() / "road_line.shp").string(),
                  SourcePath()});
}

ProcessRun OursImport()
{
    return Spawn({SelfPath()}, {std::string(kChildMode) + "=import"});
}

ProcessRun OursExport()
{
    Fresh(OursOut());
    return Spawn({SelfPath()}, {std::string(kChildMode) + "=export"});
}

bool Failed(benchmark::State& state, const ProcessRun& run, const char* what)
{
    if (run.bOk)
        return false;
    state.SkipWithError((std::string(what) + " failed: " + run.strOutput).c_str());
    return true;
}

void ShapefileImportBesideOgr2ogr(benchmark::State& state)
{
    EnsureSource();
    bench::CPairedTimes times, cpu;
    for (auto _ : state) {
        const ProcessRun peer = PeerImport();
        const ProcessRun ours = OursImport();
        if (Failed(state, peer, "ogr2ogr") || Failed(state, ours, "import"))
            return;
        cpu.Add(state, ours.dCpuMs, peer.dCpuMs);
        times.Add(state, ours.dWallMs, peer.dWallMs);
    }
    times.Report(state, "import", "ogr2ogr");
    cpu.Report(state, "import_cpu", "ogr2ogr_cpu");
    state.counters["lines"] = kLines;
    state.counters["shp_MB"] = double(fs::file_size(SourcePath())) / 1e6;
    state.counters["dbf_MB"] = double(fs::file_size(Folder() / "road.dbf")) / 1e6;
}
BENCHMARK(ShapefileImportBesideOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void ShapefileExportBesideOgr2ogr(benchmark::State& state)
{
    EnsureSource();
    bench::CPairedTimes times, exportShare, cpu;
    for (auto _ : state) {
        const ProcessRun peerImport = PeerImport();
        const ProcessRun peer = PeerExport();
        const ProcessRun oursImport = OursImport();
        const ProcessRun ours = OursExport();
        if (Failed(state, peerImport, "ogr2ogr") || Failed(state, peer, "ogr2ogr") ||
            Failed(state, oursImport, "import") || Failed(state, ours, "export"))
            return;
        exportShare.Add(state, ours.dWallMs - oursImport.dWallMs, peer.dWallMs - peerImport.dWallMs);
        cpu.Add(state, ours.dCpuMs, peer.dCpuMs);
        times.Add(state, ours.dWallMs, peer.dWallMs);
    }
    times.Report(state, "export", "ogr2ogr");
    cpu.Report(state, "export_cpu", "ogr2ogr_cpu");
    exportShare.Report(state, "export_share", "ogr2ogr_share");
    state.counters["out_MB"] =
        double(fs::file_size(OursOut() / "road_line.shp") + fs::file_size(OursOut() / "road_line.dbf")) / 1e6;
    state.counters["peer_out_MB"] =
        double(fs::file_size(PeerOut() / "road_line.shp") + fs::file_size(PeerOut() / "road_line.dbf")) / 1e6;
}
BENCHMARK(ShapefileExportBesideOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The child: opens the shapefile as File > Open does and, for an export, writes it as
// the Shape Export command does; then ends at once, as a process that is closed.
int RunChild(const std::string& mode)
{
    auto* dataSet = new CMXVectorEngine;
    dataSet->m_pszFilePath = SourcePath();
    CMXDBEngineArray engines;
    if (dataSet->LoadShapefile(SourcePath(), &engines) != MX_RESULT_SUCCESS || engines.GetSize() != 1)
        _exit(1);
    dataSet->RecalcExtent();
    if (mode == "export") {
        CMXShape shape;
        shape.m_pVectorEngine = dataSet;
        shape.m_pDBEngine = engines.GetAt(0);
        if (shape.ExportByKind(OursOut().string()) != 1)
            _exit(2);
    }
    std::printf("entities=%d\n", dataSet->GetEntityCount());
    std::fflush(stdout);
    _exit(dataSet->GetEntityCount() == kLines ? 0 : 3);
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* mode = std::getenv(kChildMode))
        return RunChild(mode);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
