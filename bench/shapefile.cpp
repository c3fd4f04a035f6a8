// Shapefile exchange of 100,000 entities with 10 attribute fields: the export by layer
// and kind (50,000 points and 50,000 lines of 8 vertices in one user layer, rows from an
// attribute engine held in memory) and the import of the point set with its .dbf rows
// into a fresh data set's table. Prints the wall time of each and the entities per second.
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int POINTS = 50000;
constexpr int LINES = 50000;

std::string Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "kartovia_bench_shp";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

MXStringArray FieldNames()
{
    MXStringArray names{"ID"};
    for (int f = 0; f < 10; ++f)
        names.push_back("F" + std::to_string(f));
    return names;
}

MXStringArray FieldTypes()
{
    MXStringArray types{"long"};
    for (int f = 0; f < 10; ++f)
        types.emplace_back(f % 3 == 0 ? "string" : f % 3 == 1 ? "long" : "double");
    return types;
}

// One user layer "road" with its points and lines, and a table "road" of 10 fields.
struct Sheet
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;

    Sheet()
    {
        engine.m_nKind = MX_DBKIND_ZRA;
        engine.CreateTable("road", FieldNames(), FieldTypes());
        auto* user = new CMXUserLayer;
        user->SetName("road");
        dataSet.AddUserLayer(user);
        auto* layer = new CMXSystemLayer;
        layer->SetName("road");
        layer->m_pUserLayer = user;
        layer->m_nUserLayerId = user->m_nLayerId;
        dataSet.AddSystemLayer(layer);
        for (int i = 0; i < POINTS + LINES; ++i) {
            CMXEntity* entity = nullptr;
            const double x = 200000 + (i % 1000) * 10.0;
            const double y = 450000 + (i / 1000) * 10.0;
            if (i < POINTS) {
                auto* point = new CMXPoint;
                point->m_vtPoint = CMXVertex(x, y, 0);
                entity = point;
            } else {
                auto* line = new CMXLine;
                for (int v = 0; v < 8; ++v)
                    line->AddVertex(x + v, y + (v % 2), 0);
                entity = line;
            }
            entity->m_nLayerId = layer->m_nLayerId;
            dataSet.AddEntity(entity);
            MXStringArray values{std::to_string(entity->m_nId)};
            for (int f = 0; f < 10; ++f)
                values.push_back(f % 3 == 0 ? "도로 " + std::to_string(i) : std::to_string(i % 977 + f));
            engine.InsertRecord("road", entity->m_nId, values);
        }
    }
};

Sheet& TheSheet()
{
    static Sheet sheet;
    return sheet;
}

void BM_ExportByKind(benchmark::State& state)
{
    Sheet& sheet = TheSheet();
    for (auto _ : state) {
        CMXShape shape;
        shape.m_pVectorEngine = &sheet.dataSet;
        shape.m_pDBEngine = &sheet.engine;
        benchmark::DoNotOptimize(shape.ExportByKind(Folder()));
    }
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(POINTS + LINES), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportByKind)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportWithRows(benchmark::State& state)
{
    Sheet& sheet = TheSheet();
    {
        CMXShape shape;
        shape.m_pVectorEngine = &sheet.dataSet;
        shape.m_pDBEngine = &sheet.engine;
        shape.ExportByKind(Folder());
    }
    for (auto _ : state) {
        CMXVectorEngine dataSet;
        CMXDBEngine engine;
        engine.m_nKind = MX_DBKIND_ZRA;
        CMXShape shape;
        shape.m_pVectorEngine = &dataSet;
        shape.m_pDBEngine = &engine;
        benchmark::DoNotOptimize(shape.Import(Folder() + "/road_point.shp"));
        benchmark::DoNotOptimize(shape.Import(Folder() + "/road_line.shp"));
    }
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(POINTS + LINES), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportWithRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
