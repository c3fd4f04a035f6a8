// Framework database client: inserting 100,000 line features and deleting them by class,
// inserting a list of 20 map files of 20,000 features each as the Insert Features dialog
// does (and a list of five beside psql's COPY of the same rows), and sending the edit history of 1,000, 10,000 and
// 50,000 new or moved points beside psql's COPY of the same rows in the same run, recorded either as one edit record
// of them all or one record per feature (as drawing tools record), against a throwaway PostgreSQL/PostGIS server that
// the benchmark starts beside itself (scripts/framework-test-server) and stops at the end. The server belongs to this
// process: should the benchmark crash, the script's watcher stops it.
#include "Coordal/ITransformation.h"
#include "FrameworkData/MXFWDInsertFeatures.h"
#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFWDTransform.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
        db.SelectFeaturesByClass("도로경계", &dataSet, "");
        db.SelectFeaturesByClass("도로중심선", &dataSet, "");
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
    // The Insert Table is a CP949 file, as the dialog reads it.
    MXFWDParseInsertTable(std::string(MX_FWD_INSERT_TABLE_HEADER) + "\n\n" +
                              CMXEncoding::ToCp949("[A001] c 도로경계\nNAME=name\nKIND=kind\n"),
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

// --- sending the edit history beside psql's COPY ---------------------------------------

// The one data set of a map window, as the undo manager finds it.
class CBenchDirectory : public IMXDataSetDirectory
{
public:
    explicit CBenchDirectory(CMXVectorEngine& dataSet) : m_dataSet(dataSet) {}
    short GetActiveId() const override { return m_dataSet.m_nDataSetId; }
    CMXVectorEngine* FindById(short nId) override { return nId == m_dataSet.m_nDataSetId ? &m_dataSet : nullptr; }

private:
    CMXVectorEngine& m_dataSet;
};

// A map with the class layer 도로경계 (user layer 교통) active.
struct CBenchMap
{
    CBenchMap() : directory(dataSet)
    {
        dataSet.m_nDataSetId = 1;
        auto group = std::make_unique<CMXUserLayer>();
        group->SetName("교통");
        dataSet.AddUserLayer(group.get());
        auto layer = std::make_unique<CMXSystemLayer>();
        layer->SetName("도로경계");
        layer->m_nUserLayerId = group.release()->m_nLayerId;
        dataSet.AddSystemLayer(layer.get());
        pLayer = layer.release();
        dataSet.m_nActiveLayerId = pLayer->m_nLayerId;
        undo.m_pMapFileSet = &directory;
    }
    // As closing a map window does: the session forgets what the map's entities saw of
    // their rows, so that no run finds the versions of another's (freed) entities.
    ~CBenchMap()
    {
        std::vector<const CMXEntity*> entities(pLayer->m_mxEntityList.begin(), pLayer->m_mxEntityList.end());
        for (const auto& record : undo.GetUndoList())
            for (const CMXCursorList* list : {&record->m_mxBeforeList, &record->m_mxAfterList})
                entities.insert(entities.end(), list->begin(), list->end());
        CMXFrameworkSession::Instance().ForgetRowVersions(entities);
    }
    CMXVectorEngine dataSet;
    CBenchDirectory directory;
    CMXUndoManager undo;
    CMXSystemLayer* pLayer = nullptr;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs psql on the bench database with the commands, as the administrator.
bool Psql(const std::vector<std::string>& commands)
{
    std::string line = "PGUSER=kartovia_admin PGDATABASE=bench PGPASSFILE='" + ServerFolder() +
                       "/credentials' psql -X -q -v ON_ERROR_STOP=1";
    for (const std::string& command : commands)
        line += " -c \"" + command + "\"";
    return std::system((line + " > /dev/null").c_str()) == 0;
}

// The runs of one size, each a send and psql's COPY of the same rows one after the other,
// and psql's own start beside them (login, and PostGIS loaded by a geometry of nothing):
// the part of a COPY's time that does not grow with the rows, which the client, connected
// already, does not pay in its send.
struct CPairedRuns
{
    std::vector<double> sends, copies, starts;
    // The statements a send waited for (each a round trip to the server).
    std::vector<double> roundTrips;

    // Times the send, counting its round trips; false when it failed.
    template <class Send> bool TimeSend(Send&& send)
    {
        const std::size_t nBefore = CMXFrameworkSession::Instance().RoundTrips();
        const auto start = std::chrono::steady_clock::now();
        const bool bSent = send();
        sends.push_back(Seconds(start));
        roundTrips.push_back(static_cast<double>(CMXFrameworkSession::Instance().RoundTrips() - nBefore));
        return bSent;
    }

    void TimePsqlStart()
    {
        const auto start = std::chrono::steady_clock::now();
        Psql({"SELECT 'POINT(0 0)'::geometry"});
        starts.push_back(Seconds(start));
    }

    void Report(benchmark::State& state) const
    {
        std::vector<double> ratios, rows;
        for (std::size_t i = 0; i < sends.size() && i < copies.size() && i < starts.size(); ++i) {
            ratios.push_back(sends[i] / copies[i]);
            rows.push_back(std::max(copies[i] - starts[i], 1e-3));
        }
        state.counters["send_s"] = Median(sends);
        state.counters["copy_s"] = Median(copies);
        state.counters["send/copy"] = Median(ratios);
        // The goal holds for every paired run, not for the median alone.
        state.counters["send/copy_max"] = ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
        state.counters["psql_start_s"] = Median(starts);
        state.counters["send/copy_rows"] = Median(sends) / Median(rows);
        state.counters["round_trips"] = Median(roundTrips);
    }
};

void Admin(const char* statement)
{
    PGconn* admin = AdminConnection("bench");
    PQclear(PQexec(admin, statement));
    PQfinish(admin);
}

std::string PointUfid(int i)
{
    char serial[40];
    std::snprintf(serial, sizeof serial, "%034d", i);
    return serial;
}

// The points the moves read (ugid, ufid, class, point), as psql's COPY loads them.
std::string WriteCreateRows(int nFeatures)
{
    const std::string path = ServerFolder() + "/creates.csv";
    std::ofstream out(path);
    for (int i = 0; i < nFeatures; ++i)
        out << i + 1 << ',' << PointUfid(i) << ",도로경계,POINT(" << 200000 + i % 1000 << ' ' << 450000 + i / 1000
            << ")\n";
    return path;
}

void SendCreatesBesideCopy(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    CMXScriptedPrompts prompts;
    const int nFeatures = static_cast<int>(state.range(0));
    const bool bOnePerRecord = state.range(1) != 0;
    const std::string sent = ServerFolder() + "/sent.csv";
    CPairedRuns runs;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            Admin("TRUNCATE \"점객체\"; UPDATE framework_info SET soid = 0");
            CBenchMap map;
            CMXCursorList made;
            for (int i = 0; i < nFeatures; ++i) {
                auto* point = new CMXPoint;
                point->m_vtPoint = CMXVertex(200000 + i % 1000, 450000 + i / 1000, 0);
                point->m_nLayerId = map.pLayer->m_nLayerId;
                map.dataSet.AddEntity(point);
                made.AddTail(point);
                if (bOnePerRecord) {
                    map.undo.AddRecord(MX_UNDO_ADDED, &made, 15);
                    made.RemoveAll();
                }
            }
            if (!bOnePerRecord)
                map.undo.AddRecord(MX_UNDO_ADDED, &made, 15);
            if (!runs.TimeSend([&] { return MXFWDApplyEditRecords(map.undo); }))
                state.SkipWithError(("the send failed: " + CMXSpatialDB::LastError()).c_str());
            // psql copies the very rows the send stored: their UFIDs end in random serials,
            // which an index takes in no order, unlike numbers counted up.
            if (!Psql({"\\copy (SELECT ugid, ufid, class_name, ST_AsText(location) FROM \\\"점객체\\\" ORDER BY ugid) "
                       "TO '" +
                       sent + "' WITH (FORMAT csv)"}))
                state.SkipWithError("the rows sent could not be read back");
            Admin("TRUNCATE \"점객체\"");
            const auto start = std::chrono::steady_clock::now();
            if (!Psql(
                    {"\\copy \\\"점객체\\\" (ugid, ufid, class_name, location) FROM '" + sent + "' WITH (FORMAT csv)"}))
                state.SkipWithError("psql's COPY failed");
            runs.copies.push_back(Seconds(start));
            runs.TimePsqlStart();
        }
    }
    Admin("TRUNCATE \"점객체\"; UPDATE framework_info SET soid = 0");
    runs.Report(state);
}
// Arguments: the features, and 1 for one edit record per feature (0: one record of all).
BENCHMARK(SendCreatesBesideCopy)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void SendMovesBesideCopy(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    CMXScriptedPrompts prompts;
    const int nFeatures = static_cast<int>(state.range(0));
    const bool bOnePerRecord = state.range(1) != 0;
    const std::string rows = WriteCreateRows(nFeatures);
    // The moved points as psql's COPY sends them: UFID and new geometry.
    const std::string moves = ServerFolder() + "/moves.csv";
    {
        std::ofstream out(moves);
        for (int i = 0; i < nFeatures; ++i)
            out << PointUfid(i) << ",POINT(" << 200001 + i % 1000 << ' ' << 450001 + i / 1000 << ")\n";
    }
    CPairedRuns runs;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            Admin("TRUNCATE \"점객체\"");
            Psql({"\\copy \\\"점객체\\\" (ugid, ufid, class_name, location) FROM '" + rows + "' WITH (FORMAT csv)"});
            CBenchMap map;
            CMXSpatialDB db;
            db.SelectFeaturesByClass("도로경계", &map.dataSet, "");
            // Every point read is moved by one unit: the old ones go to the history.
            CMXCursorList read, moved;
            read.AppendList(map.pLayer->m_mxEntityList);
            map.pLayer->m_mxEntityList.RemoveAll();
            for (CMXEntity* entity : read) {
                auto copy = entity->Clone();
                copy->OffsetByVertex(CMXVertex(1, 1, 0));
                moved.AddTail(copy.get());
                map.dataSet.AddEntity(copy.release());
            }
            if (moved.GetCount() != nFeatures)
                state.SkipWithError("not every point was read");
            if (bOnePerRecord) {
                // One record per moved point, in the order they were moved.
                auto old = read.begin();
                for (CMXEntity* entity : moved) {
                    CMXCursorList before, after;
                    before.AddTail(*old++);
                    after.AddTail(entity);
                    map.undo.AddModifyRecord(&before, &after, 51);
                }
            } else {
                map.undo.AddModifyRecord(&read, &moved, 51);
            }
            if (!runs.TimeSend([&] { return MXFWDApplyEditRecords(map.undo); }))
                state.SkipWithError(("the send failed: " + CMXSpatialDB::LastError()).c_str());
            const auto start = std::chrono::steady_clock::now();
            if (!Psql({"CREATE TABLE moved (ufid text, geometry text)",
                       "\\copy moved FROM '" + moves + "' WITH (FORMAT csv)",
                       "UPDATE \\\"점객체\\\" AS t SET location = ST_GeomFromText(m.geometry) FROM moved AS m "
                       "WHERE t.ufid = m.ufid",
                       "DROP TABLE moved"}))
                state.SkipWithError("psql's COPY and UPDATE failed");
            runs.copies.push_back(Seconds(start));
            runs.TimePsqlStart();
        }
    }
    Admin("TRUNCATE \"점객체\"");
    runs.Report(state);
}
BENCHMARK(SendMovesBesideCopy)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// --- inserting map files beside psql's COPY ---------------------------------------------

// Five ZRM maps of 20,000 lines of three vertices with their attribute rows (100,000
// features), inserted as the Insert Features dialog inserts a file list; beside them
// psql's COPY of the same rows: the geometry rows into 선객체 and the attribute rows
// into 도로경계, from CSV files written beforehand.
void InsertMapFilesBesideCopy(benchmark::State& state)
{
    if (!Server().IsReady()) {
        state.SkipWithError("the framework test server did not start");
        return;
    }
    constexpr int nMaps = 5;
    constexpr int nPerMap = 20000;
    const std::filesystem::path folder = std::filesystem::path(ServerFolder()) / "copy-maps";
    std::filesystem::create_directories(folder);
    const std::string header =
        "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"A001\"\n$END\n<HEADER>\n$VERSION\n1\n$END\n";
    std::vector<std::string> files;
    const std::string geometryRows = (folder / "lines.csv").string();
    const std::string attributeRows = (folder / "attributes.csv").string();
    {
        std::ofstream lines(geometryRows);
        std::ofstream attributes(attributeRows);
        int nUgid = 0;
        for (int m = 0; m < nMaps; ++m) {
            const std::string base = (folder / ("3760" + std::to_string(8000 + m))).string();
            std::string map = header + "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
            std::string table =
                header + "$ASPATIAL_FIELD_DEF\nATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\n"
                         "ATTRIB(\"NAME\",STRING, 32, 0, TRUE)\nATTRIB(\"KIND\",STRING, 8, 0, TRUE)\n$END\n<END>\n"
                         "<DATA>\n";
            for (int i = 1; i <= nPerMap; ++i) {
                const double x = 200000.0 + i * 2.5;
                map += "$RECORD " + std::to_string(i) + "\nLINESTRING\n3\n" + std::to_string(x) + " 450000.0\n" +
                       std::to_string(x + 1.0) + " 450001.5\n" + std::to_string(x + 2.0) + " 450000.5\nLINEGATTR(1)\n";
                table += "$RECORD " + std::to_string(i) + "\n" + std::to_string(i) + ", \"road " + std::to_string(i) +
                         "\", \"k" + std::to_string(i % 7) + "\"\n";
                const std::string ufid = PointUfid(++nUgid);
                lines << nUgid << ',' << ufid << ",도로경계,\"LINESTRING(" << std::to_string(x) << " 450000.0,"
                      << std::to_string(x + 1.0) << " 450001.5," << std::to_string(x + 2.0) << " 450000.5)\"\n";
                attributes << nUgid << ',' << ufid << ",road " << i << ",k" << i % 7 << '\n';
            }
            std::ofstream(base + ".zrm", std::ios::binary) << map << "<END>\n";
            std::ofstream(base + ".zra", std::ios::binary) << table << "<END>\n";
            files.push_back(base + ".zrm");
        }
    }
    CMXScriptedPrompts prompts;
    CMXFWDInsertFeatures insert;
    // The Insert Table is a CP949 file, as the dialog reads it.
    MXFWDParseInsertTable(std::string(MX_FWD_INSERT_TABLE_HEADER) + "\n\n" +
                              CMXEncoding::ToCp949("[A001] c 도로경계\nNAME=name\nKIND=kind\n"),
                          insert.m_arrEntry);
    insert.m_arrRow.push_back({MXFWDInsertRowKind::Layer, "c", "A001", nullptr});
    std::vector<double> inserts, copies;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            Admin("TRUNCATE \"선객체\"; TRUNCATE ONLY \"도로경계\"; UPDATE framework_info SET soid = 0");
            auto start = std::chrono::steady_clock::now();
            const MXFWDInsertReport report = insert.InsertFiles(files, nullptr);
            inserts.push_back(Seconds(start));
            if (report.nWritten != nMaps * nPerMap)
                state.SkipWithError("not every feature was inserted");
            Admin("TRUNCATE \"선객체\"; TRUNCATE ONLY \"도로경계\"");
            start = std::chrono::steady_clock::now();
            if (!Psql({"\\copy \\\"선객체\\\" (ugid, ufid, class_name, path) FROM '" + geometryRows +
                           "' WITH (FORMAT csv)",
                       "\\copy \\\"도로경계\\\" (setof_ugid, ufid, name, kind) FROM '" + attributeRows +
                           "' WITH (FORMAT csv)"}))
                state.SkipWithError("psql's COPY failed");
            copies.push_back(Seconds(start));
        }
    }
    Admin("TRUNCATE \"선객체\"; TRUNCATE ONLY \"도로경계\"; UPDATE framework_info SET soid = 0");
    std::filesystem::remove_all(folder);
    state.counters["insert_s"] = Median(inserts);
    state.counters["copy_s"] = Median(copies);
    state.counters["insert/copy"] = Median(inserts) / Median(copies);
}
BENCHMARK(InsertMapFilesBesideCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
