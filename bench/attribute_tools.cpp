// The attribute tools on 100,000 features: UFID creation for every entity of a data set
// on a SQLite store and on a dBase store (every record exists), and a partial (LIKE
// prefix) attribute search over a SQLite table of 100,000 rows. Each prints the time of
// the run alone; the stores are built before the timing.
#include "Database/MXAttributeSearch.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Database/MXUfid.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int FEATURES = 100000;

std::filesystem::path TempFolder()
{
    // The process id keeps two runs at the same time from sharing store files. Calling this again
    // in one process gives the same folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kartovia_bench_attr_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// FEATURES points in user layer ROAD.
void FillDataSet(CMXVectorEngine& data)
{
    auto* group = new CMXUserLayer;
    group->SetName("ROAD");
    data.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group->m_nLayerId;
    layer->SetName("ROAD");
    data.AddSystemLayer(layer);
    for (int i = 0; i < FEATURES; ++i) {
        auto* point = new CMXPoint;
        point->m_nLayerId = layer->m_nLayerId;
        point->m_vtPoint = CMXVertex(i, 0.0, 0.0);
        point->UpdateMBR();
        data.AddEntity(point);
    }
}

// A SQLite store whose table ROAD holds one record per entity.
bool OpenSqlite(CMXDBEngine& engine, CMXVectorEngine& data, const std::string& path)
{
    // Starts from an empty store even if an earlier run left a file at this path.
    std::filesystem::remove(path);
    if (!CMXOdbcStore::CreateEmptyStore(path))
        return false;
    engine.m_nKind = MX_DBKIND_ACCESS;
    engine.m_pVectorEngine = &data;
    if (engine.Open(path, MX_DRIVER_ACCESS, false) != 1 ||
        engine.CreateTable("ROAD", {"ID", "NAME", "UFID"}, {"long", "string", "string"}) != 1)
        return false;
    // One transaction covers all 100,000 inserts; without it SQLite would commit each insert
    // separately and the setup would take far longer.
    engine.BeginTrans();
    int n = 0;
    // The lookup result is dereferenced directly, so FillDataSet has to have run on this data set
    // first.
    for (const CMXSystemLayer* layer : data.FindUserLayerByName("ROAD")->m_mxSystemLayerList)
        for (const CMXEntity* entity : layer->m_mxEntityList) {
            // Every tenth row, starting with row 0, gets the prefix "ab": row 0 is "ab1", row 1 is
            // "cd2", row 10 is "ab11". That makes 10,000 "ab" names for the LIKE search to find.
            // The UFID field stays empty for the creation run to fill.
            const int nRow = n++;
            engine.InsertRecord("ROAD", entity->m_nId,
                                {"", (nRow % 10 == 0 ? "ab" : "cd") + std::to_string(nRow + 1), ""});
        }
    engine.CommitTrans();
    return true;
}

// Both UFID benchmarks take their settings from here, so the two stores are given the same
// request.
MXUfidRun Run()
{
    MXUfidRun run;
    run.m_strOperationCode = "1000";
    run.m_strMapNumber = "12345";
    return run;
}

void BM_UfidCreationSqlite(benchmark::State& state)
{
    const std::string path = (TempFolder() / "ufid.mdb").string();
    CMXVectorEngine data;
    FillDataSet(data);
    CMXDBEngine engine;
    if (!OpenSqlite(engine, data, path)) {
        state.SkipWithError("no SQLite store");
        return;
    }
    for (auto _ : state) {
        const MXUfidOutcome outcome = MXCreateUfids(engine, data, Run());
        // A run that skipped entities would look faster than it is, so anything short of 100,000
        // written UFIDs counts as an error.
        if (outcome.m_nWritten != FEATURES)
            state.SkipWithError("not every UFID was written");
    }
    state.counters["entities"] = FEATURES;
    engine.Close();
    std::filesystem::remove(path);
}

void BM_UfidCreationDbase(benchmark::State& state)
{
    const std::string path = (TempFolder() / "ufid.dbf").string();
    CMXVectorEngine data;
    FillDataSet(data);
    DBFHandle dbf = DBFCreate(path.c_str());
    DBFAddField(dbf, "ID", FTInteger, 9, 0);
    DBFAddField(dbf, "NAME", FTString, 20, 0);
    DBFAddField(dbf, "UFID", FTString, 40, 0);
    // Creates one record per entity in advance, with a null UFID, so the timed run fills existing
    // rows and does not have to append them.
    for (int i = 0; i < FEATURES; ++i) {
        DBFWriteIntegerAttribute(dbf, i, 0, i);
        DBFWriteStringAttribute(dbf, i, 1, "name");
        DBFWriteNULLAttribute(dbf, i, 2);
    }
    // Closing writes out the last record and the header, which has to happen before the engine
    // opens the same file.
    DBFClose(dbf);
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_DBASE;
    engine.m_pVectorEngine = &data;
    engine.m_strPath = path;
    engine.Open(path, MX_DRIVER_DBASE, false);
    for (auto _ : state) {
        const MXUfidOutcome outcome = MXCreateUfids(engine, data, Run());
        if (outcome.m_nWritten != FEATURES)
            state.SkipWithError("not every UFID was written");
    }
    state.counters["entities"] = FEATURES;
    std::filesystem::remove(path);
}

void BM_LikeSearchSqlite(benchmark::State& state)
{
    const std::string path = (TempFolder() / "search.mdb").string();
    CMXVectorEngine data;
    FillDataSet(data);
    CMXDBEngine engine;
    if (!OpenSqlite(engine, data, path)) {
        state.SkipWithError("no SQLite store");
        return;
    }
    MXAttributeSearchQuery query;
    query.m_strTable = "ROAD";
    query.m_strField = "NAME";
    query.m_strWord = "ab";
    query.m_nMatching = MX_SEARCH_PARTIAL;
    std::size_t nRows = 0;
    for (auto _ : state) {
        // The result is a temporary, so the time includes building and freeing its rows as well as
        // the query. Only the row count is kept, for the matches counter.
        nRows = MXRunAttributeSearch(engine, &data, query).m_rows.size();
        benchmark::DoNotOptimize(nRows);
    }
    state.counters["rows"] = FEATURES;
    state.counters["matches"] = static_cast<double>(nRows);
    // The store is closed before its file is deleted.
    engine.Close();
    std::filesystem::remove(path);
}

} // namespace

// The store is built once, outside the timed loop, so a second iteration would start from UFID
// fields that the first had already filled. Keep this at one unless the setup moves into the loop.
BENCHMARK(BM_UfidCreationSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UfidCreationDbase)->Unit(benchmark::kMillisecond)->Iterations(1);
// The search only queries the table, so the same store can serve three iterations.
BENCHMARK(BM_LikeSearchSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
