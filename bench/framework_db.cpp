// Framework database client: inserting 100,000 line features and deleting them by class,
// against a throwaway PostgreSQL/PostGIS server that the benchmark starts beside itself
// (scripts/framework-test-server) and stops at the end.
#include "FrameworkData/MXSpatialDB.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// Starts the server and connects the client to a fresh copy of the framework schema.
class CBenchServer
{
public:
    CBenchServer()
    {
        const std::string folder = ServerFolder();
        m_bStarted =
            RunScript("start '" + folder + "' '" + (kSourceRoot / "docs" / "framework-schema.sql").string() + "'");
        ::setenv("PGHOST", folder.c_str(), 1);
        ::setenv("PGPORT", "5432", 1);
        if (!m_bStarted)
            return;
        PGconn* admin = PQconnectdb("dbname=postgres user=kartovia_admin password=kartovia-test-only");
        PQclear(PQexec(admin, "CREATE DATABASE bench TEMPLATE framework_hpolygon"));
        PQfinish(admin);
        CMXSpatialDB db;
        m_bConnected = db.Login("kartovia_admin", "kartovia-test-only") && db.Restart("bench");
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

} // namespace
