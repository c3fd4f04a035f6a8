// Framework database client: inserting 100,000 line features and deleting them by class,
// and inserting a list of 20 map files of 20,000 features each as the Insert Features
// dialog does, against a throwaway PostgreSQL/PostGIS server that the benchmark starts beside itself
// (scripts/framework-test-server) and stops at the end. The server belongs to this
// process: should the benchmark crash, the script's watcher stops it.
#include "Coordal/ITransformation.h"
#include "FrameworkData/MXFWDInsertFeatures.h"
#include "FrameworkData/MXFWDTransform.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFeatures = 100000;
const std::filesystem::path kSourceRoot = KARTOVIA_SOURCE_DIR;

std::string ServerFolder()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fwdb-bench").string();
}

bool RunScript(const std::string& arguments)
{
    const std::string command = (kSourceRoot / "scripts" / "framework-test-server").string() + " " + arguments;
    return std::system(command.c_str()) == 0;
}

// The administrator's password of this start, from the server's credentials file
// (host:port:database:user:password; the generated password has no ':' or '\\').
std::string AdminPassword()
{
    std::ifstream in(ServerFolder() + "/credentials");
    const std::string prefix = "*:*:*:kartovia_admin:";
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return std::string();
}

// An administrator's connection to the database.
PGconn* AdminConnection(const char* database)
{
    const std::string password = AdminPassword();
    const char* keywords[] = {"dbname", "user", "password", nullptr};
    const char* values[] = {database, "kartovia_admin", password.c_str(), nullptr};
    return PQconnectdbParams(keywords, values, 0);
}

// Starts the server and connects the client to a fresh copy of the framework schema.
class CBenchServer
{
public:
    CBenchServer()
    {
        const std::string folder = ServerFolder();
        m_bStarted = RunScript("start '" + folder + "' '" + (kSourceRoot / "docs" / "framework-schema.sql").string() +
                               "' " + std::to_string(::getpid()));
        ::setenv("PGHOST", folder.c_str(), 1);
        ::setenv("PGPORT", "5432", 1);
        if (!m_bStarted)
            return;
        PGconn* admin = AdminConnection("postgres");
        PQclear(PQexec(admin, "CREATE DATABASE bench TEMPLATE framework_hpolygon"));
        PQfinish(admin);
        CMXSpatialDB db;
        m_bConnected = db.Login("kartovia_admin", AdminPassword()) && db.Restart("bench");
    }
    ~CBenchServer()
    {
        CMXSpatialDB().Shutdown();
        if (m_bStarted)
            RunScript("stop '" + ServerFolder() + "'");
    }
    bool IsReady() const { return m_bConnected; }

private:
    bool m_bStarted = false;
    bool m_bConnected = false;
};

CBenchServer& Server()
{
    static CBenchServer server;
    return server;
}

void InsertFeatures(CMXSpatialDB& db)
{
    CMXLine line;
    for (int v = 0; v < 5; ++v)
        line.AddVertex(200000.0 + v * 3.25, 450000.0 + v * 1.5, 0.0);
    int ugid = db.GetMaxSoid();
    for (int i = 0; i < kFeatures; ++i) {
        CMXSpatialDB::SetCurrentUGID(++ugid);
        db.InsertPolyline(MX_FWD_POLYLINE, "선객체", i % 2 ? "도로경계" : "도로중심선", line, "UF" + std::to_string(i));
        db.InsertNameKindRecord(i % 2 ? "도로경계" : "도로중심선", "UF" + std::to_string(i), ugid, "n", "k");
    }
    db.SetFrameworkSoid(ugid);
    db.CommitTransaction();
}

void BM_Insert100kFeatures(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    CMXSpatialDB db;
    for (auto _ : state) {
        InsertFeatures(db);
        state.PauseTiming();
        db.DeleteFeatures({"교통"});
        db.CommitTransaction();
        state.ResumeTiming();
    }
    state.counters["features/s"] = benchmark::Counter(kFeatures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Insert100kFeatures)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Delete100kFeaturesByClass(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    CMXSpatialDB db;
    for (auto _ : state) {
        state.PauseTiming();
        InsertFeatures(db);
        state.ResumeTiming();
        db.DeleteFeatures({"교통"});
        db.CommitTransaction();
    }
    state.counters["features/s"] = benchmark::Counter(kFeatures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Delete100kFeaturesByClass)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Extracting every feature of the two classes into a data set, as the Extract Features
// dialog does for a category: one layer per class, the active one receiving the rows.
void BM_Extract100kFeatures(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    CMXSpatialDB db;
    InsertFeatures(db);
    for (auto _ : state) {
        CMXVectorEngine dataSet;
        dataSet.EnsureDefaultLayer();
        db.SelectFeaturesByClass("도로%", &dataSet, "");
        if (dataSet.GetEntityCount() != kFeatures)
            state.SkipWithError("not every feature was extracted");
    }
    db.DeleteFeatures({"교통"});
    db.CommitTransaction();
    state.counters["features/s"] = benchmark::Counter(kFeatures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Extract100kFeatures)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Copying 100,000 line features (geometry row and attribute row each) from one database
// to another with a TM to TM transformation (Bessel to GRS80, central belt), as the DB
// Transformation dialog does.
void BM_Transform100kFeatures(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    CMXSpatialDB db;
    InsertFeatures(db);
    ITransformation* transformation = CoordalCreateInstance(CLSID_Transformation);
    transformation->SetParameter(1, MX_COORD_TM, 127, 38, 200000, 500000, 1, 0, 4, MX_COORD_TM, 127, 38, 200000, 500000,
                                 1, 0, -145.907, 505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342, 0, 0,
                                 MX_MODEL_5000);
    std::vector<CMXFWDTransTable> tables;
    MXFWDParseTransTable(std::string(MX_FWD_TRANS_TABLE_HEADER) +
                             "\n선객체,4\nugid:integer\nufid:string\nclass_name:string\npath:polyline\n"
                             "도로경계,4\nsetof_ugid:integer\nufid:string\nname:string\nkind:string\n"
                             "도로중심선,4\nsetof_ugid:integer\nufid:string\nname:string\nkind:string\n",
                         tables);
    const MXFWDTransServer input{"bench", "kartovia_admin", AdminPassword()};
    const MXFWDTransServer output{"bench_copy", "kartovia_admin", AdminPassword()};
    for (auto _ : state) {
        state.PauseTiming();
        PGconn* admin = AdminConnection("postgres");
        PQclear(PQexec(admin, "DROP DATABASE IF EXISTS bench_copy"));
        PQclear(PQexec(admin, "CREATE DATABASE bench_copy TEMPLATE framework_hpolygon"));
        PQfinish(admin);
        state.ResumeTiming();
        CMXFWDTransCopy copy;
        if (copy.Run(input, output, tables, *transformation) != CMXFWDTransCopy::Done ||
            copy.m_report.nWritten != 2 * kFeatures)
            state.SkipWithError(("the copy failed: " + copy.m_strError).c_str());
    }
    transformation->Release();
    db.DeleteFeatures({"교통"});
    db.CommitTransaction();
    state.counters["features/s"] = benchmark::Counter(kFeatures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Transform100kFeatures)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Twenty ZRM maps (layer A001: 20,000 lines of three vertices, each with an attribute row)
// inserted through the Insert Table's mapping of NAME and KIND.
constexpr int kMaps = 20;
constexpr int kFeaturesPerMap = 20000;

std::vector<std::string> WriteMapList(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::string header =
        "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"A001\"\n$END\n<HEADER>\n$VERSION\n1\n$END\n";
    std::vector<std::string> files;
    for (int m = 0; m < kMaps; ++m) {
        const std::string base = (folder / ("3760" + std::to_string(8000 + m))).string();
        std::string map = header + "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
        std::string attributes =
            header + "$ASPATIAL_FIELD_DEF\nATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\n"
                     "ATTRIB(\"NAME\",STRING, 32, 0, TRUE)\nATTRIB(\"KIND\",STRING, 8, 0, TRUE)\n$END\n<END>\n"
                     "<DATA>\n";
        for (int i = 1; i <= kFeaturesPerMap; ++i) {
            const double x = 200000.0 + i * 2.5;
            map += "$RECORD " + std::to_string(i) + "\nLINESTRING\n3\n" + std::to_string(x) + " 450000.0\n" +
                   std::to_string(x + 1.0) + " 450001.5\n" + std::to_string(x + 2.0) + " 450000.5\nLINEGATTR(1)\n";
            attributes += "$RECORD " + std::to_string(i) + "\n" + std::to_string(i) + ", \"road " + std::to_string(i) +
                          "\", \"k" + std::to_string(i % 7) + "\"\n";
        }
        map += "<END>\n";
        attributes += "<END>\n";
        std::ofstream(base + ".zrm", std::ios::binary) << map;
        std::ofstream(base + ".zra", std::ios::binary) << attributes;
        files.push_back(base + ".zrm");
    }
    return files;
}

void BM_InsertMapList20x20k(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(ServerFolder()) / "maps";
    const std::vector<std::string> files = WriteMapList(folder);
    CMXFWDInsertFeatures insert;
    MXFWDParseInsertTable(std::string(MX_FWD_INSERT_TABLE_HEADER) + "\n\n[A001] c 도로경계\nNAME=name\nKIND=kind\n",
                          insert.m_arrEntry);
    insert.m_arrRow.push_back({MXFWDInsertRowKind::Layer, "c", "A001", nullptr});
    for (auto _ : state) {
        const MXFWDInsertReport report = insert.InsertFiles(files, nullptr);
        if (report.nWritten != kMaps * kFeaturesPerMap)
            state.SkipWithError("not every feature was inserted");
        state.PauseTiming();
        insert.m_db.DeleteFeatures({"교통"});
        insert.m_db.CommitTransaction();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.counters["features/s"] =
        benchmark::Counter(kMaps * kFeaturesPerMap, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InsertMapList20x20k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
