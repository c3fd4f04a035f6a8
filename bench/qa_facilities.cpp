// A facilities check run (Q/A 1.0) over 5 seed sheets side by side, each the neighbour
// of the next, as the run dialog starts it: loading each sheet with its neighbours, the
// check run of the kind, edge matching, error circles, the error file and the save.
// Prints the wall time per sheet for sheets of 50,000 entities and, to show that the
// crossing, connection and containment searches do not compare all pairs, for sheets of
// 12,500 entities of the same densities on a quarter of the area (a search over all
// pairs takes 16 times as long per sheet at four times the entities, an indexed one
// about four times).
//
// Two kinds of sheet: an underground network (a lattice of pipes of 5 vertices between
// valves, a few valves missing, meters on the pipes) for the underground, electronic and
// water runs, and a flat sheet (2,000 contours in a band, buildings with their symbol and
// text, blocks, roads with their names and lines) for the 1/1,000, visual and
// new-address runs.
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "QA/QAMain.h"
#include "QA/QARecords.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSheets = 5;
// The side of a sheet of 50,000 entities; smaller sheets keep its densities on less area.
constexpr double kFullSheetSize = 2000.0;
constexpr int kFullSheetEntities = 50000;

double SheetSize(int nEntities)
{
    return kFullSheetSize * std::sqrt(static_cast<double>(nEntities) / kFullSheetEntities);
}

std::filesystem::path Folder()
{
    return std::filesystem::temp_directory_path() / ("kartovia_bench_qa_" + std::to_string(getpid()));
}

std::string SheetPath(int nSheet)
{
    return (Folder() / ("sheet" + std::to_string(nSheet) + ".kvs")).string();
}

// Builds one data set: layers by name, one symbol and one text style.
class SheetBuilder
{
public:
    explicit SheetBuilder(double x0) : m_x0(x0), m_pDataSet(new CMXVectorEngine)
    {
        auto* style = new CMXTextStyle;
        style->SetFontName("굴림");
        style->m_dHeight = 1.0;
        style->m_dWidth = 1.0;
        m_pDataSet->AddTextStyle(style);
        m_nStyle = style->m_nTextStyleId;
        auto* symbol = new CMXSymbol;
        symbol->SetName("mark");
        symbol->m_vtOrigin = CMXVertex(0, 0, 0);
        auto* line = new CMXLine;
        line->AddVertex(-0.3, -0.3, 0);
        line->AddVertex(0.3, 0.3, 0);
        symbol->AddEntity(line);
        m_pDataSet->AddSymbol(symbol);
        m_nSymbol = symbol->m_nSymbolId;
    }

    short Layer(const char* pszName)
    {
        auto found = m_layers.find(pszName);
        if (found != m_layers.end())
            return found->second;
        auto* group = new CMXUserLayer;
        group->SetName(pszName);
        m_pDataSet->AddUserLayer(group);
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = group->m_nLayerId;
        layer->SetName(pszName);
        m_pDataSet->AddSystemLayer(layer);
        return m_layers[pszName] = layer->m_nLayerId;
    }
    void Add(CMXEntity* entity, const char* pszLayer)
    {
        entity->m_nLayerId = Layer(pszLayer);
        m_pDataSet->AddEntity(entity);
        ++m_nCount;
    }
    void Line(const char* pszLayer, std::initializer_list<CMXVertex> vertices)
    {
        auto* line = new CMXLine;
        for (const CMXVertex& v : vertices)
            line->AddVertex(m_x0 + v.x, v.y, v.z);
        Add(line, pszLayer);
    }
    void Square(const char* pszLayer, double x, double y, double dSize)
    {
        auto* polygon = new CMXPolygon;
        auto ring = std::make_unique<CMXVertexList>();
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {dSize, 0.0}, {dSize, dSize}, {0.0, dSize}, {0.0, 0.0}})
            ring->AddXYZ(m_x0 + x + dx, y + dy, 0);
        polygon->m_ringList.push_back(std::move(ring));
        Add(polygon, pszLayer);
    }
    void Symbol(const char* pszLayer, double x, double y)
    {
        auto* symbol = new CMXSymbolEntity;
        symbol->m_nSymbolId = m_nSymbol;
        symbol->m_vtInsertion = CMXVertex(m_x0 + x, y, 0);
        Add(symbol, pszLayer);
    }
    void Text(const char* pszLayer, double x, double y)
    {
        auto* text = new CMXText;
        text->m_nTextStyleId = m_nStyle;
        text->m_vtInsertion = CMXVertex(m_x0 + x, y, 0);
        text->SetText("101-2");
        Add(text, pszLayer);
    }

    double m_x0;
    CMXVectorEngine* m_pDataSet;
    int m_nCount = 0;

private:
    short m_nStyle = 0;
    short m_nSymbol = 0;
    std::map<std::string, short> m_layers;
};

// A lattice of pipes between valves covering the sheet, meters on pipe vertices next to
// their ends; about one valve in 97 is missing.
void BuildNetwork(SheetBuilder& sheet, int nEntities)
{
    const int n = static_cast<int>(std::sqrt(nEntities / 3.0)) + 1;
    const double s = SheetSize(nEntities) / (n - 1);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            if ((r * n + c) % 97 != 13)
                sheet.Symbol("VALVE", c * s, r * s);
            const auto pipe = [&sheet, s](double x, double y, double dx, double dy) {
                sheet.Line("PIPE", {{x, y, 0},
                                    {x + dx * s * 0.1, y + dy * s * 0.1, 0},
                                    {x + dx * s * 0.5, y + dy * s * 0.5, 0},
                                    {x + dx * s * 0.9, y + dy * s * 0.9, 0},
                                    {x + dx * s, y + dy * s, 0}});
            };
            if (c + 1 < n)
                pipe(c * s, r * s, 1, 0);
            if (r + 1 < n)
                pipe(c * s, r * s, 0, 1);
        }
    for (int i = 0; sheet.m_nCount < nEntities; ++i) {
        const int r = (i * 7) % n;
        const int c = (i * 13) % (n - 1);
        sheet.Symbol("METER", c * s + s * 0.1, r * s);
    }
}

// Calls place(i, x, y) for count items on a grid over the rectangle, row by row.
template <class Place> void OnGrid(int nCount, double x0, double y0, double dWidth, double dHeight, Place place)
{
    const int nColumns = std::max(1, static_cast<int>(std::ceil(std::sqrt(nCount * dWidth / dHeight))));
    const int nRows = (nCount + nColumns - 1) / nColumns;
    for (int i = 0; i < nCount; ++i)
        place(i, x0 + (i % nColumns) * dWidth / nColumns, y0 + (i / nColumns) * dHeight / std::max(1, nRows));
}

// Contours in the lower quarter, roads with their names and plain lines in a strip above
// them, buildings with their symbol and text in the rest, some of them in a block of
// their own.
void BuildFlatSheet(SheetBuilder& sheet, int nEntities)
{
    const double scale = static_cast<double>(nEntities) / kFullSheetEntities;
    const double size = SheetSize(nEntities);
    const int nContours = static_cast<int>(2000 * scale);
    const double dBand = 0.25 * size;
    for (int k = 0; k < nContours; ++k) {
        const double h = 1 + k % 1800;
        const double y0 = (k + 0.5) * dBand / nContours;
        const double dAmplitude = 0.2 * dBand / nContours;
        auto* line = new CMXLine;
        for (int v = 0; v <= 25; ++v) {
            const double x = v * size / 25;
            line->AddVertex(sheet.m_x0 + x, y0 + dAmplitude * std::sin((sheet.m_x0 + x) / 50.0), h);
        }
        sheet.Add(line, k % 5 == 4 ? "INDEX" : "CONTOUR");
    }
    const int nSide = static_cast<int>(std::sqrt(12100 * scale));
    OnGrid(nSide * nSide, 0, 0.3 * size, size, 0.7 * size, [&sheet](int i, double x, double y) {
        sheet.Square("BUILDING", x + 2, y + 2, 6);
        sheet.Symbol("BSYMBOL", x + 5, y + 5);
        sheet.Text("BTEXT", x + 4, y + 4);
        if (i % 121 == 60)
            sheet.Square("BLOCK", x + 1, y + 1, 8);
    });
    const int nRoads = static_cast<int>(1500 * scale);
    OnGrid(nRoads, 0, 0.25 * size, size, 0.025 * size, [&sheet](int, double x, double y) {
        sheet.Line("ROAD", {{x + 1, y + 1, 0}, {x + 4, y + 2, 0}, {x + 7, y + 1, 0}});
        sheet.Text("ROADNAME", x + 4, y + 2);
    });
    OnGrid(nEntities - sheet.m_nCount, 0, 0.275 * size, size, 0.025 * size, [&sheet](int, double x, double y) {
        sheet.Line("LINE", {{x + 0.5, y + 0.5, 0}, {x + 2.5, y + 1, 0}});
    });
}

void WriteSheets(bool bNetwork, int nEntities)
{
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    for (int i = 0; i < kSheets; ++i) {
        SheetBuilder sheet(i * SheetSize(nEntities));
        if (bNetwork)
            BuildNetwork(sheet, nEntities);
        else
            BuildFlatSheet(sheet, nEntities);
        CMXMapFileSet set;
        sheet.m_pDataSet->m_pszFilePath = SheetPath(i);
        set.Add(sheet.m_pDataSet);
        set.SaveActive(false);
    }
}

struct RunTables
{
    CQACommandList commands;
    CQAIndexList index;
    CQAGraphicList classes;

    explicit RunTables(double size)
    {
        for (int i = 0; i < kSheets; ++i) {
            auto row = std::make_unique<CQACommandRecord>();
            row->m_strTarget = SheetPath(i);
            row->m_nIndex = i + 1;
            row->m_arrReference = {"*", i + 1 < kSheets ? SheetPath(i + 1) : "*", "*", i > 0 ? SheetPath(i - 1) : "*"};
            commands.Add(std::move(row));
            auto sheet = std::make_unique<CQAIndexRecord>();
            sheet->m_nIndex = i + 1;
            const double x0 = i * size;
            sheet->m_arrX = {x0, x0 + size, x0 + size, x0};
            sheet->m_arrY = {0, 0, size, size};
            index.Add(std::move(sheet));
        }
        const std::pair<const char*, short> rows[] = {
            {"PIPE", QA_LM_K},  {"VALVE", QA_LM_Q},    {"METER", QA_LM_X},    {"CONTOUR", QA_LM_C},
            {"INDEX", QA_LM_D}, {"BUILDING", QA_LM_H}, {"BSYMBOL", QA_LM_S},  {"BTEXT", QA_LM_E},
            {"BLOCK", QA_LM_A}, {"ROAD", QA_LM_F},     {"ROADNAME", QA_LM_I}, {"LINE", QA_LM_L},
        };
        for (const auto& [pszName, nClass] : rows) {
            auto record = std::make_unique<CQAGraphicRecord>();
            record->m_strLayerName = pszName;
            record->m_nClass = nClass;
            classes.Add(std::move(record));
        }
    }
};

void SetTolerances()
{
    CMXAppSettings& settings = MXAppSettings();
    settings.QAUnderOver_Tol = settings.QAUnderEletroOver_Tol = settings.QAUnderWaterOver_Tol = 0.3;
    settings.QAUnderUnder_Tol = settings.QAUnderEletroUnder_Tol = settings.QAUnderWaterUnder_Tol = 1.0;
    settings.QAUnderWaterAngle_Tol = settings.QA1000Angle_Tol = 30.0;
    settings.QAUnderWaterSymbolDist_Tol = 10.0;
    settings.QA1000Over_Tol = 0.3;
    settings.QA1000Under_Tol = 1.0;
    settings.QA1000Dist_Tol = 0.5;
}

void FacilityRun(benchmark::State& state)
{
    const auto nKind = static_cast<short>(state.range(0));
    const int nEntities = static_cast<int>(state.range(1));
    const bool bNetwork =
        nKind == QA_FACILITY_UNDERGROUND || nKind == QA_FACILITY_ELECTRONIC || nKind == QA_FACILITY_WATER;
    CMXScriptedPrompts prompts;
    SetTolerances();
    RunTables tables(SheetSize(nEntities));
    std::size_t nErrorBytes = 0;
    double dTotalSeconds = 0.0;
    for (auto _ : state) {
        WriteSheets(bNetwork, nEntities);
        CQAMain engine;
        engine.SetUp(nKind, &tables.commands, &tables.index, &tables.classes, 0);
        const auto start = std::chrono::steady_clock::now();
        engine.Run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        dTotalSeconds += seconds;
        nErrorBytes =
            std::filesystem::exists(Folder() / "sheet2.err") ? std::filesystem::file_size(Folder() / "sheet2.err") : 0;
    }
    state.counters["ms_per_sheet"] = 1000.0 * dTotalSeconds / (static_cast<double>(state.iterations()) * kSheets);
    state.counters["entities_per_sheet"] = nEntities;
    state.counters["err_file_bytes"] = static_cast<double>(nErrorBytes);
    state.counters["prompts"] = static_cast<double>(prompts.Shown().size());
    std::filesystem::remove_all(Folder());
}

void Kinds(benchmark::internal::Benchmark* b)
{
    for (const int nKind : {QA_FACILITY_UNDERGROUND, QA_FACILITY_ELECTRONIC, QA_FACILITY_WATER, QA_FACILITY_1000,
                            QA_FACILITY_VISUAL, QA_FACILITY_NEW_ADDRESS})
        for (const int nEntities : {12500, 50000})
            b->Args({nKind, nEntities});
}

BENCHMARK(FacilityRun)
    ->Apply(Kinds)
    ->ArgNames({"kind", "entities"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
