// The attribute batch tools at size: OTHER_TEXT auto insertion for 20,000 polygons and
// 20,000 texts (one text inside each polygon), on an in-memory ZRA store and on a SQLite
// store, and a workbook import of 10,000 rows joined to 10,000 labelled polygons. Each
// prints the time of the run alone; data sets, stores and workbooks are built before
// the timing.
#include "Database/MXAttributeAutoInsertion.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int POLYGONS = 20000;
constexpr int WORKBOOK_ROWS = 10000;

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

void RunOtherText(benchmark::State& state, CMXDBEngine& engine, CMXVectorEngine& data)
{
    CMXDBAttributeAutoInsertion insertion;
    insertion.m_pDBEngine = &engine;
    insertion.m_pVectorEngine = &data;
    insertion.ParseInsertType("OTHER_TEXT");
    for (auto _ : state)
        insertion.InsertFieldValues("2112", "NAME", data.FindSystemLayerByName("2111"));
    const CMXEntity* last = nullptr;
    for (const CMXEntity* entity : data.FindSystemLayerByName("2111")->m_mxEntityList)
        last = entity;
    std::int16_t nFound = 0;
    if (!last || engine.GetValueByIndex(nFound, "A001", last->m_nId, 1) != std::to_string(POLYGONS))
        state.SkipWithError("the last polygon did not get its text");
    state.counters["polygons"] = POLYGONS;
    state.counters["texts"] = POLYGONS;
}

void BM_AutoInsertOtherTextZra(benchmark::State& state)
{
    CMXVectorEngine data;
    FillDataSet(data, POLYGONS, "2112");
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    engine.m_pVectorEngine = &data;
    if (!MakeTable(engine)) {
        state.SkipWithError("no table");
        return;
    }
    RunOtherText(state, engine, data);
}

void BM_AutoInsertOtherTextSqlite(benchmark::State& state)
{
    const std::string path = (TempFolder() / "insert.mdb").string();
    std::filesystem::remove(path);
    CMXVectorEngine data;
    FillDataSet(data, POLYGONS, "2112");
    CMXDBEngine engine;
    engine.m_pVectorEngine = &data;
    if (!CMXOdbcStore::CreateEmptyStore(path) || engine.Open(path, MX_DRIVER_ACCESS, false) != 1 ||
        !MakeTable(engine)) {
        state.SkipWithError("no SQLite store");
        return;
    }
    RunOtherText(state, engine, data);
    engine.Close();
    std::filesystem::remove(path);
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

BENCHMARK(BM_AutoInsertOtherTextZra)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AutoInsertOtherTextSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorkbookImport)->Unit(benchmark::kMillisecond)->Iterations(1);
