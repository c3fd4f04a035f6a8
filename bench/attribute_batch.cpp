// The attribute batch tools at size.
//
// BM_AutoInsertOtherText/0 (an in-memory ZRA store) and /1 (a SQLite store): 속성 자동
// 입력, OTHER_TEXT, for 100,000 polygons and 100,000 texts (one text inside each polygon,
// the polygon's NAME taking its text), as the command runs it: one run, recorded as a
// step of the edit history that Undo takes back. Each iteration runs it in a fresh child
// process of this program (the data set and the store are built before the timing) and
// prints the run's time (insert_ms, wall; insert_cpu_ms, the processor time, which a busy
// machine stretches less), how many undo records the run left (undo_records: one), and
// the time of the Undo that takes the whole run back (undo_ms, ours only).
//
// With KARTOVIA_PEER_BENCH set to this benchmark program built from another tree (say,
// the code before a change; bench/peer.sh builds one from a commit and runs both), each
// iteration runs the same child in it too, one after the other: peer_*, and the medians
// of the per-run ratios (insert_over_peer_insert, insert_cpu_over_peer_insert_cpu). Five
// paired runs.
//
// BM_WorkbookImport: a workbook import of 10,000 rows joined to 10,000 labelled polygons,
// in this process.
#include "BenchPairs.h"
#include "BenchProcess.h"
#include "Database/MXAttributeAutoInsertion.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int POLYGONS = 100000;
constexpr int WORKBOOK_ROWS = 10000;
constexpr const char* kChildMode = "KARTOVIA_BENCH_AUTO_INSERT";

std::filesystem::path TempFolder()
{
    const auto dir = std::filesystem::temp_directory_path() / ("kartovia_bench_batch_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

CMXSystemLayer* AddLayer(CMXVectorEngine& data, CMXUserLayer& group, const char* pszName)
{
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group.m_nLayerId;
    layer->SetName(pszName);
    data.AddSystemLayer(layer);
    return layer;
}

// User layer A001: nCount 10 x 10 boxes in rows of 150 on layer 2111, and on layer
// labelLayer one text inside each, holding the box's number.
void FillDataSet(CMXVectorEngine& data, int nCount, const char* pszLabelLayer)
{
    auto* group = new CMXUserLayer;
    group->SetName("A001");
    data.AddUserLayer(group);
    const short nBoxes = AddLayer(data, *group, "2111")->m_nLayerId;
    const short nTexts = AddLayer(data, *group, pszLabelLayer)->m_nLayerId;
    auto* style = new CMXTextStyle;
    style->SetStyleName("label");
    data.AddTextStyle(style);
    for (int i = 0; i < nCount; ++i) {
        const double x = (i % 150) * 12.0;
        const double y = (i / 150) * 12.0;
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = nBoxes;
        auto ring = std::make_unique<CMXVertexList>();
        for (const auto& [dx, dy] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
            ring->AddXYZ(x + dx, y + dy, 0.0);
        polygon->m_ringList.push_back(std::move(ring));
        polygon->UpdateMBR();
        data.AddEntity(polygon);
    }
    for (int i = 0; i < nCount; ++i) {
        auto* text = new CMXText;
        text->m_nLayerId = nTexts;
        text->SetText(std::to_string(i + 1).c_str());
        text->m_vtInsertion = CMXVertex((i % 150) * 12.0 + 5.0, (i / 150) * 12.0 + 5.0, 0.0);
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->UpdateMBR();
        data.AddEntity(text);
    }
}

bool MakeTable(CMXDBEngine& engine)
{
    return engine.CreateTable("A001", {"ID", "NAME", "KIND"}, {"long", "string", "string"}) == 1;
}

// Processor time of this process so far: a machine busy with other work stretches the
// wall time of a run, much less its processor time.
double ProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The one data set of the child, for the undo manager.
class CDirectory : public IMXDataSetDirectory
{
public:
    explicit CDirectory(CMXVectorEngine& data) : m_data(data) {}
    short GetActiveId() const override { return m_data.m_nDataSetId; }
    CMXVectorEngine* FindById(short nId) override { return nId == m_data.m_nDataSetId ? &m_data : nullptr; }

private:
    CMXVectorEngine& m_data;
};

// The run records its step where the insertion has an edit history to record it in (a
// build before runs were undoable has none).
template <class Insertion>
auto RecordIn(Insertion& insertion, CMXUndoManager& undo, const CMXDBEngineArray& engines, int)
    -> decltype(insertion.m_pUndoManager = &undo, insertion.m_pDBEngines = &engines, void())
{
    insertion.m_pUndoManager = &undo;
    insertion.m_pDBEngines = &engines;
}
template <class Insertion> void RecordIn(Insertion&, CMXUndoManager&, const CMXDBEngineArray&, long) {}

// The child: one OTHER_TEXT run on the store ("zra" or "sqlite"), then, when the mode
// ends in ",undo", its Undo; the figures on stdout.
int RunChild(const std::string& mode)
{
    const bool bSqlite = mode.rfind("sqlite", 0) == 0;
    const bool bUndo = mode.size() > 5 && mode.compare(mode.size() - 5, 5, ",undo") == 0;
    CMXVectorEngine data;
    FillDataSet(data, POLYGONS, "2112");
    CMXDBEngine engine;
    engine.m_pVectorEngine = &data;
    engine.m_nDataSetId = data.m_nDataSetId;
    const std::string path = (TempFolder() / "insert.mdb").string();
    if (bSqlite) {
        std::filesystem::remove(path);
        if (!CMXOdbcStore::CreateEmptyStore(path) || engine.Open(path, MX_DRIVER_ACCESS, false) != 1)
            return 2;
    } else {
        engine.m_nKind = MX_DBKIND_ZRA;
    }
    if (!MakeTable(engine))
        return 2;
    CMXDBEngineArray engines;
    engines.Add(&engine);
    CDirectory directory(data);
    CMXUndoManager undo;
    undo.m_pMapFileSet = &directory;
    CMXSystemLayer* boxes = data.FindSystemLayerByName("2111");
    // The command's run: the fields written, and the step recorded as the run ends.
    const double cpuStart = ProcessorMs();
    const double insertMs = bench::TimeMs([&] {
        CMXDBAttributeAutoInsertion insertion;
        insertion.m_pDBEngine = &engine;
        insertion.m_pVectorEngine = &data;
        RecordIn(insertion, undo, engines, 0);
        insertion.RunUserDefined(boxes, {{"NAME", "OTHER_TEXT", "2112"}});
    });
    const double insertCpuMs = ProcessorMs() - cpuStart;
    const CMXEntity* last = nullptr;
    for (const CMXEntity* entity : boxes->m_mxEntityList)
        last = entity;
    std::int16_t nFound = 0;
    if (!last || engine.GetValueByIndex(nFound, "A001", last->m_nId, 1) != std::to_string(POLYGONS))
        return 3;
    const std::size_t nRecords = undo.GetUndoList().size();
    std::printf("insert_ms=%.3f\ninsert_cpu_ms=%.3f\nundo_records=%zu\n", insertMs, insertCpuMs, nRecords);
    if (bUndo) {
        const double undoMs = bench::TimeMs([&] { undo.Undo(); });
        if (!last || engine.GetValueByIndex(nFound, "A001", last->m_nId, 1) != "")
            return 4;
        std::printf("undo_ms=%.3f\n", undoMs);
    }
    engine.Close();
    std::filesystem::remove_all(TempFolder());
    return 0;
}

double ChildFigure(const std::string& output, const std::string& name)
{
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + name.size() + 1);
}

void BM_AutoInsertOtherText(benchmark::State& state)
{
    const std::string store = state.range(0) == 0 ? "zra" : "sqlite";
    const char* peer = std::getenv("KARTOVIA_PEER_BENCH");
    bench::CPairedTimes times;
    bench::CPairedTimes cpu;
    std::vector<double> undoMs;
    double nRecords = 0;
    for (auto _ : state) {
        const bench::ProcessRun ours =
            bench::Spawn({bench::SelfPath()}, {std::string(kChildMode) + "=" + store + ",undo"});
        if (!ours.bOk || ChildFigure(ours.strOutput, "insert_ms") < 0) {
            state.SkipWithError(("the run failed: " + ours.strOutput).c_str());
            return;
        }
        const double oursMs = ChildFigure(ours.strOutput, "insert_ms");
        undoMs.push_back(ChildFigure(ours.strOutput, "undo_ms"));
        nRecords = ChildFigure(ours.strOutput, "undo_records");
        double peerMs = 0;
        double peerCpuMs = 0;
        if (peer) {
            const bench::ProcessRun other = bench::Spawn({peer}, {std::string(kChildMode) + "=" + store});
            if (!other.bOk || ChildFigure(other.strOutput, "insert_ms") < 0) {
                state.SkipWithError(("the peer's run failed: " + other.strOutput).c_str());
                return;
            }
            peerMs = ChildFigure(other.strOutput, "insert_ms");
            peerCpuMs = ChildFigure(other.strOutput, "insert_cpu_ms");
        }
        cpu.Add(state, ChildFigure(ours.strOutput, "insert_cpu_ms"), peerCpuMs);
        times.Add(state, oursMs, peerMs);
    }
    times.Report(state, "insert", "peer_insert");
    cpu.Report(state, "insert_cpu", "peer_insert_cpu");
    state.counters["undo_ms"] = bench::Median(undoMs);
    state.counters["undo_records"] = nRecords;
    state.counters["polygons"] = POLYGONS;
}

void BM_WorkbookImport(benchmark::State& state)
{
    const std::string book = (TempFolder() / "book.xlsx").string();
    std::filesystem::remove(book);
    GDALAllRegister();
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("XLSX"), book.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRLayerH sheet = GDALDatasetCreateLayer(dataset, "A001", nullptr, wkbNone, nullptr);
    for (const auto& [name, type] : {std::pair{"ID", OFTInteger}, {"NAME", OFTString}, {"KIND", OFTString}}) {
        OGRFieldDefnH field = OGR_Fld_Create(name, type);
        if (OGR_L_CreateField(sheet, field, 1) != OGRERR_NONE)
            state.SkipWithError("no workbook column");
        OGR_Fld_Destroy(field);
    }
    for (int i = 1; i <= WORKBOOK_ROWS; ++i) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(sheet));
        OGR_F_SetFieldInteger(feature, 0, i);
        OGR_F_SetFieldString(feature, 1, ("river " + std::to_string(i)).c_str());
        OGR_F_SetFieldString(feature, 2, "water");
        if (OGR_L_CreateFeature(sheet, feature) != OGRERR_NONE)
            state.SkipWithError("no workbook row");
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);

    CMXVectorEngine data;
    FillDataSet(data, WORKBOOK_ROWS, "A001_A");
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    engine.m_pVectorEngine = &data;
    MakeTable(engine);
    data.m_pszFilePath = (TempFolder() / "map.zrm").string();
    for (auto _ : state) {
        CMXDBAttributeAutoInsertion insertion;
        insertion.m_pDBEngine = &engine;
        insertion.m_pVectorEngine = &data;
        if (insertion.RunExcel(book) != 1 || !insertion.m_log.empty())
            state.SkipWithError("the workbook was not imported cleanly");
    }
    state.counters["rows"] = WORKBOOK_ROWS;
    std::filesystem::remove_all(TempFolder());
}

} // namespace

BENCHMARK(BM_AutoInsertOtherText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_WorkbookImport)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (const char* store = std::getenv(kChildMode))
        return RunChild(store);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
