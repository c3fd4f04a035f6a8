// Shapefile exchange of 100,000 entities with 10 attribute fields: the export by layer
// and kind (50,000 points and 50,000 lines of 8 vertices in one user layer, rows from an
// attribute engine held in memory) and the import of both sets with their .dbf rows
// into a fresh data set's table. Prints the wall time of each and the entities per second.
//
// The peer, in the same run on the same data: ogr2ogr (GDAL's GDALVectorTranslate, the
// function behind the command, with the command's arguments) writing the same features
// from memory to shapefiles in CP949 as the export writes them, and reading the
// exported sets into memory.
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <filesystem>
#include <string>
#include <vector>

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

// ogr2ogr with the given arguments from the source; the result is closed at once.
bool Ogr2ogr(const std::string& destination, GDALDatasetH source, std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
    int bUsageError = 0;
    GDALDatasetH result = GDALVectorTranslate(destination.c_str(), nullptr, 1, &source, options, &bUsageError);
    GDALVectorTranslateOptionsFree(options);
    if (result)
        GDALClose(result);
    return result != nullptr && !bUsageError;
}

// The exported sets of the sheet, read by GDAL into memory once.
GDALDatasetH SheetInMemory()
{
    static GDALDatasetH memory = [] {
        GDALAllRegister();
        Sheet& sheet = TheSheet();
        CMXShape shape;
        shape.m_pVectorEngine = &sheet.dataSet;
        shape.m_pDBEngine = &sheet.engine;
        shape.ExportByKind(Folder());
        GDALDatasetH folder = GDALOpenEx(Folder().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        std::vector<std::string> arguments{"-f", "Memory"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
        GDALDatasetH copy = GDALVectorTranslate("sheet", nullptr, 1, &folder, options, nullptr);
        GDALVectorTranslateOptionsFree(options);
        GDALClose(folder);
        return copy;
    }();
    return memory;
}

void BM_Ogr2ogrExport(benchmark::State& state)
{
    GDALDatasetH memory = SheetInMemory();
    const std::string out = Folder() + "_ogr2ogr";
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        if (!Ogr2ogr(out, memory, {"-f", "ESRI Shapefile", "-lco", "ENCODING=CP949"}))
            state.SkipWithError("ogr2ogr failed");
    }
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(POINTS + LINES), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Ogr2ogrExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Ogr2ogrImport(benchmark::State& state)
{
    SheetInMemory();
    GDALDatasetH folder = GDALOpenEx(Folder().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    for (auto _ : state)
        if (!Ogr2ogr("read", folder, {"-f", "Memory"}))
            state.SkipWithError("ogr2ogr failed");
    GDALClose(folder);
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(POINTS + LINES), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Ogr2ogrImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
