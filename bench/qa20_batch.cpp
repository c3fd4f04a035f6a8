// Q/A 2.0 over a batch of 5 map sheets of 50,000 entities each, with their attributes in
// SQLite stores beside the seed files, each sheet checked with its right-hand neighbour
// (edge matching), at 1/5,000 with the frame checks on. A sheet is 4,000 units square,
// cut into 80 x 80 cells of 50 units; a cell holds a block (class 33) with a point
// symbol (48) and a short line (1) in it, a road piece (17) in the gap below it, and
// every other cell a part (34), a unit polygon and line (35, 36) or a pair of parcels
// (37, 38); contours (32) wander across the sheet, river lines (54) run in chains with
// connection points (55), streams (41) are crossed by bridges (45), and a few roads cut
// through the blocks. Entities are filled up to 50,000 with more short lines.
//
// Prints per sheet: the wall time, the attribute reads the passes asked for and the
// queries that reached the store, the errors found; and the peak resident memory the
// batch added (VmHWM after resetting it, less VmRSS before). The sheets and stores are
// written before the timing.
#include "BenchMemory.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "QA/QA20Main.h"
#include "QA/QAErrorFile.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSheets = 5;
// The fixed content comes to 35,061 entities a sheet: 1 frame, 32,000 from the cells, 20 cutting
// roads, 400 contours, 1,620 for rivers and joins, 1,000 streams and bridges and 20 admin areas.
// Write tops this up with 14,939 short lines. Fixed content above this number would not be cut
// back, so the sheet would simply be larger than the reported count.
constexpr int kEntitiesPerSheet = 50'000;
constexpr int kCells = 80;
constexpr double kCell = 50.0;
constexpr double kSheetSize = kCells * kCell;

// The order is part of the row format: Add fills the first two columns itself and looks up the
// rest by name from index 2 on. A new field belongs after UFID.
const std::vector<std::string> kFields{"ID", "UFID", "명칭", "종류", "도로구분", "형태", "하천명", "높이"};

struct LayerPlan
{
    const char* group;
    const char* name;
    short nClass;
};
// The one list behind both sides of the run: SheetWriter makes the groups, layers and store tables
// from it, and AddGraphicRows tells the check which layer name has which class. The class is also
// the key for drawing, so it must be unique here, and the group names double as table names in
// AddAttributeRows.
const LayerPlan kLayers[] = {
    {"frame", "H001", 11}, {"blocks", "A", 33}, {"parts", "I", 34},    {"roads", "F", 17},
    {"lines", "L", 1},     {"points", "P", 48}, {"units", "D", 35},    {"unitlines", "E", 36},
    {"parcels", "U", 38},  {"lots", "T", 37},   {"contours", "C", 32}, {"streams", "H", 41},
    {"bridges", "N", 45},  {"rivers", "W", 54}, {"joins", "S", 55},    {"admin", "J", 19},
};

// Builds one sheet and its store. The constructor prepares the layers, tables and symbol that
// drawing depends on; Write then draws everything and saves, and is meant to be called once, since
// it closes the store. The shape helpers Line, Box and Symbol all end in Add, which keeps the map
// and the store in step.
class SheetWriter
{
public:
    // The sheet number fixes both the place and the random seed: sheet 2 starts at x = 8,000, and
    // the same build draws the same filler lines on every run.
    SheetWriter(const fs::path& folder, int nSheet) : m_nSheet(nSheet), m_x0(nSheet * kSheetSize), m_random(nSheet)
    {
        m_pDataSet = new CMXVectorEngine;
        m_path = (folder / ("sheet" + std::to_string(nSheet) + ".kvs")).string();
        m_pDataSet->m_pszFilePath = m_path;
        m_files.Add(m_pDataSet);
        // Write saves through SaveActive, so the new data set has to be the active one.
        m_files.m_nActiveId = m_pDataSet->m_nDataSetId;
        const std::string store = (folder / ("sheet" + std::to_string(nSheet) + ".mdb")).string();
        CMXOdbcStore::CreateEmptyStore(store);
        m_store.Open(store, MX_DRIVER_ACCESS, true);
        // Only ID is numeric; every other column is text, the height included.
        std::vector<std::string> types(kFields.size(), "string");
        types[0] = "long";
        for (const LayerPlan& plan : kLayers) {
            // A group and its table are made on first sight of the name, so layers that share a
            // group would also share one table. The group is added before its id is read for the
            // layer below.
            CMXUserLayer* group = m_pDataSet->FindUserLayerByName(plan.group);
            if (!group) {
                group = new CMXUserLayer;
                group->SetName(plan.group);
                m_pDataSet->AddUserLayer(group);
                m_store.CreateTable(plan.group, kFields, types);
            }
            auto* layer = new CMXSystemLayer;
            layer->m_nUserLayerId = group->m_nLayerId;
            layer->SetName(plan.name);
            m_pDataSet->AddSystemLayer(layer);
            m_layers[plan.nClass] = layer;
        }
        // One symbol of a single unit-long stroke serves every point entity; Symbol refers to it
        // by id.
        m_pSymbol = new CMXSymbol;
        m_pSymbol->SetName("mark");
        auto* stroke = new CMXLine;
        stroke->AddVertex(0, 0, 0);
        stroke->AddVertex(1, 0, 0);
        m_pSymbol->AddEntity(stroke);
        m_pDataSet->AddSymbol(m_pSymbol);
    }

    void Write()
    {
        // One transaction spans all the inserts, so the store commits once and not for each of the
        // 50,000 rows. It must be committed before the store is closed.
        m_store.BeginTrans();
        Frame();
        Cells();
        Contours();
        Rivers();
        Admin();
        // Short lines inside the cells' blocks.
        while (m_nEntities < kEntitiesPerSheet) {
            // Picks a random cell, then an offset of 6 to 43 in it. With the line's own extent of
            // 1 by 0.5 it ends at 44 at the most, inside the 5 to 45 that a block covers.
            const double x = m_x0 + std::floor(Uniform(0, kCells)) * kCell + Uniform(6, 43);
            const double y = std::floor(Uniform(0, kCells)) * kCell + Uniform(6, 43);
            Line(1, {{x, y}, {x + 1, y + 0.5}}, {});
        }
        m_store.CommitTrans();
        m_store.Close();
        m_files.SaveActive(false);
    }

    const std::string& Path() const { return m_path; }

private:
    using Values = std::map<std::string, std::string>;

    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_random); }

    // Puts an entity on the layer of its class and writes its attribute row under the same id. The
    // id is read only after AddEntity. The class must be listed in kLayers: for another one the
    // map lookup would yield a null layer.
    void Add(short nClass, CMXEntity* entity, const Values& values)
    {
        entity->m_nLayerId = m_layers[nClass]->m_nLayerId;
        entity->UpdateMBR();
        m_pDataSet->AddEntity(entity);
        ++m_nEntities;
        std::vector<std::string> row{std::to_string(entity->m_nId),
                                     "UF" + std::to_string(m_nSheet) + "_" + std::to_string(entity->m_nId)};
        // Fields without a value are stored as empty strings. A key in values that is not in
        // kFields is dropped without notice, so spelling matters.
        for (std::size_t i = 2; i < kFields.size(); ++i) {
            const auto it = values.find(kFields[i]);
            row.push_back(it == values.end() ? std::string() : it->second);
        }
        m_store.InsertRecord(m_layers[nClass]->m_pUserLayer->m_pszName, entity->m_nId, row);
    }
    void Line(short nClass, const std::vector<std::pair<double, double>>& points, const Values& values)
    {
        auto* line = new CMXLine;
        for (const auto& [x, y] : points)
            line->m_mxVertices.AddXYZ(x, y, 0.0);
        Add(nClass, line, values);
    }
    // The ring repeats its first corner to close, and runs counter-clockwise as long as x0 < x1
    // and y0 < y1.
    void Box(short nClass, double x0, double y0, double x1, double y1, const Values& values)
    {
        auto* polygon = new CMXPolygon;
        auto ring = std::make_unique<CMXVertexList>();
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}})
            ring->AddXYZ(x, y, 0.0);
        polygon->m_ringList.push_back(std::move(ring));
        Add(nClass, polygon, values);
    }
    void Symbol(short nClass, double x, double y, double z, const Values& values)
    {
        auto* placed = new CMXSymbolEntity;
        placed->m_nSymbolId = static_cast<std::int16_t>(m_pSymbol->m_nSymbolId);
        placed->m_vtInsertion = CMXVertex(x, y, z);
        Add(nClass, placed, values);
    }

    void Frame()
    {
        Line(11, {{m_x0, 0}, {m_x0 + kSheetSize, 0}, {m_x0 + kSheetSize, kSheetSize}, {m_x0, kSheetSize}, {m_x0, 0}},
             {});
    }

    void Cells()
    {
        static const char* const kRoadKinds[] = {"대로", "중로", "소로"};
        for (int row = 0; row < kCells; ++row)
            for (int column = 0; column < kCells; ++column) {
                const double cx = m_x0 + column * kCell;
                const double cy = row * kCell;
                // As 80 is a multiple of 4, n % 4 depends on the column alone, so each kind of
                // cell forms vertical stripes. Remainder 0 gets a block with a part, 1 a block
                // with a unit and its line, 2 the parcels, and 3 a plain block.
                const int n = row * kCells + column;
                if (n % 4 == 2) {
                    // Parcels instead of a block; now and then two of one area.
                    Box(38, cx + 10, cy + 10, cx + 22, cy + 22, {});
                    // Both parcels start at the same corner. Normally this one measures 12.5 x 12
                    // = 150 against 144 for the other; in columns 2 and 42 the widths agree and
                    // the two coincide, which gives 160 such pairs a sheet.
                    Box(37, cx + 10, cy + 10, cx + 22 + (n % 40 == 2 ? 0.0 : 0.5), cy + 22, {});
                } else {
                    Box(33, cx + 5, cy + 5, cx + 45, cy + 45, {{"명칭", "블록" + std::to_string(n % 7)}});
                }
                Symbol(48, cx + 30, cy + 30, 0, {{"종류", "표지"}});
                // Runs at heights 37 to 40, above the parts, units and parcels, which reach 24 at
                // the most.
                Line(1, {{cx + 8, cy + 38}, {cx + 18, cy + 40}, {cx + 26, cy + 37}}, {{"명칭", "담장"}});
                // Road pieces end to end along the gap under the row, from edge to edge.
                Line(17, {{cx, cy + 2.5}, {cx + kCell, cy + 2.5}}, {{"도로구분", kRoadKinds[row % 3]}, {"명칭", "길"}});
                if (n % 4 == 0) {
                    Box(34, cx + 10, cy + 10, cx + 20, cy + 20, {});
                } else if (n % 4 == 1) {
                    Box(35, cx + 6, cy + 6, cx + 24, cy + 24, {});
                    Line(36, {{cx + 10, cy + 15}, {cx + 20, cy + 15}}, {});
                }
            }
        // Every twentieth row a few roads cut through the blocks.
        for (int row = 5; row < kCells; row += 20) {
            // Half-way up the cell. In row 5 that is y = 275, which is above the parcels' top edge
            // at 272, so only blocks are cut.
            const double y = row * kCell + 25;
            // Each road spans four cells, less one unit at both ends: the first goes from x = 1 to
            // 199, so it starts and ends outside the blocks and cuts those of columns 0, 1 and 3.
            // Five roads in each of four rows make 20.
            for (int column = 0; column < kCells; column += 16)
                Line(17, {{m_x0 + column * kCell + 1, y}, {m_x0 + (column + 4) * kCell - 1, y}},
                     {{"도로구분", "대로"}});
        }
    }

    void Contours()
    {
        // From edge to edge, level where they meet the neighbouring sheets.
        for (int k = 0; k < 400; ++k) {
            std::vector<std::pair<double, double>> points;
            // Contours lie 9.9 units apart and swing by 2 in step with each other, so they do not
            // touch.
            const double y = 20 + k * (kSheetSize - 40) / 400;
            // 41 vertices, 100 units apart. The sine makes two full waves over the sheet and is
            // back at zero at i = 40, so a contour leaves at the height where its neighbour's
            // begins.
            for (int i = 0; i <= 40; ++i)
                points.emplace_back(m_x0 + i * kSheetSize / 40, y + 2 * std::sin(i * M_PI / 10));
            // Steps run from 1 to 380 and then start again, so k = 380 has the height of k = 0.
            // The stored height is five times the step, 5 to 1,900, with every fifth step an index
            // contour. It exists only as an attribute: the vertices stay at z = 0.
            const int nHeight = k % 380 + 1;
            Line(32, points, {{"종류", nHeight % 5 == 0 ? "계곡선" : "주곡선"}, {"높이", std::to_string(5 * nHeight)}});
        }
    }

    void Rivers()
    {
        for (int k = 0; k < 200; ++k) {
            // Rivers keep to the vertical gaps between blocks. The remainder by 79 holds x at
            // 3,952.5 or less; a further column would fall at 4,002.5, over the sheet's right
            // edge.
            const double x = m_x0 + 52.5 + (k % 79) * kCell;
            const double y0 = 100 + (k / 80) * 1300;
            // A river of eight lines head to tail; now and then one is drawn against the flow.
            for (int i = 0; i < 8; ++i) {
                // Line i begins where line i - 1 ended. In every tenth river the sixth line is
                // reversed: in river 0 it goes from 700 to 600. The same rivers get a connection
                // point at the far end of their last line.
                const double a = y0 + i * 100;
                const double b = a + 100;
                Line(54,
                     i == 5 && k % 10 == 0 ? std::vector<std::pair<double, double>>{{x, b}, {x, a}}
                                           : std::vector<std::pair<double, double>>{{x, a}, {x, b}},
                     {{"명칭", "천" + std::to_string(k)}});
            }
            if (k % 10 == 0)
                Symbol(55, x, y0 + 800, 0, {});
        }
        for (int k = 0; k < 800; ++k) {
            // Streams stand 5 units to the left of the rivers' positions, in ten bands of 300-unit
            // lines with 50 units between the bands.
            const double x = m_x0 + 47.5 + (k % 80) * kCell;
            const double y = 200 + (k / 80) * 350;
            Line(41, {{x, y}, {x, y + 300}}, {{"명칭", "강" + std::to_string(k % 10)}, {"형태", "본류"}});
            // Every fourth stream gets a bridge across its middle that normally carries the
            // stream's name. For k divisible by 40 the bridge is named with 99, which no stream
            // has, so 20 bridges a sheet disagree with the stream below them.
            if (k % 4 == 0)
                Box(45, x - 3, y + 148, x + 3, y + 152, {{"하천명", "강" + std::to_string(k % 40 == 0 ? 99 : k % 10)}});
        }
    }

    void Admin()
    {
        // Five by four areas of 800 x 1,000, each drawn one unit inside its border, so neighbours
        // stay two units apart.
        for (int k = 0; k < 20; ++k) {
            const double x = m_x0 + (k % 5) * 800;
            const double y = (k / 5) * 1000;
            Box(19, x + 1, y + 1, x + 799, y + 999, {{"종류", k % 2 ? "시" : "동"}, {"명칭", k % 3 ? "가시" : "나동"}});
        }
    }

    int m_nSheet;
    double m_x0;
    std::mt19937_64 m_random;
    std::string m_path;
    CMXMapFileSet m_files;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSymbol* m_pSymbol = nullptr;
    CMXDBEngine m_store;
    std::map<short, CMXSystemLayer*> m_layers;
    int m_nEntities = 0;
};

// Notes the time and the engine's attribute counts at the start of each sheet.
class SheetClock : public IMXOperationProgress
{
public:
    // The counts are running totals of the engine; a sheet's own share is the difference between
    // two marks.
    struct Mark
    {
        std::chrono::steady_clock::time_point when;
        long long nReads;
        long long nQueries;
    };

    void Create(const std::string&) override {}
    // The start of a sheet is recognised by its status text alone. If the engine words that text
    // differently, marks go missing and the benchmark stops with an error.
    void SetStatus(const std::string& status) override
    {
        if (status.find(".kvs (") != std::string::npos)
            Note();
    }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override {}
    void OffsetPos(int) override {}
    bool CheckCancelButton() override { return false; }
    void DestroyWindow() override {}
    // Also called once by the benchmark after the run, to close the last sheet: five sheets need
    // six marks.
    void Note()
    {
        m_marks.push_back({std::chrono::steady_clock::now(), m_pEngine->GetAttributeReadCount(),
                           m_pEngine->GetAttributeQueryCount()});
    }

    // Must be set before the run, as Note reads through it unchecked.
    const CQA20Main* m_pEngine = nullptr;
    std::vector<Mark> m_marks;
};

void AddGraphicRows(CQAGraphicList& graphic)
{
    for (const LayerPlan& plan : kLayers) {
        auto row = std::make_unique<CQAGraphicRecord>();
        row->m_strLayerName = plan.name;
        row->m_nClass = plan.nClass;
        graphic.Add(std::move(row));
    }
}

// Tables go by the group names of kLayers, and the values listed cover the ones that Cells,
// Contours and Admin write. The contour rule starts with the name of the height field, ahead of
// the two kinds.
void AddAttributeRows(CQAAttributeList& attributes)
{
    const auto add = [&](const char* table, const char* field, short nKind, std::vector<std::string> values) {
        auto row = std::make_unique<CQAAttributeRecord>();
        row->m_strTable = table;
        row->m_strField = field;
        row->m_nKind = nKind;
        row->m_values = std::move(values);
        attributes.Add(std::move(row));
    };
    add("roads", "도로구분", QA_ATTRIBUTE_FIX, {"대로", "중로", "소로"});
    add("contours", "종류", QA_ATTRIBUTE_CON, {"높이", "주곡선", "계곡선"});
    add("admin", "종류", QA_ATTRIBUTE_ADMIN, {"행정", "도", "시", "동"});
}

void BM_QA20Batch(benchmark::State& state)
{
    CMXScriptedPrompts prompts;
    const fs::path folder = fs::temp_directory_path() / ("kartovia_bench_qa20_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int k = 0; k < kSheets; ++k) {
        SheetWriter writer(folder, k);
        writer.Write();
        paths.push_back(writer.Path());
    }
    // The settings are global to the process, so they are copied here and put back at the end,
    // also when the loop is left early.
    CMXAppSettings saved = MXAppSettings();
    MXAppSettings().Join_Tol = 0.05;
    MXAppSettings().QA5000Over_Tol = 1.0;
    MXAppSettings().QA5000Under_Tol = 1.0;
    MXAppSettings().QA5000Area_Tol = 0.5;
    MXAppSettings().QA5000Angle_Tol = 10.0;
    MXAppSettings().QA5000Dist_Tol = 0.5;

    CQAGraphicList graphic;
    AddGraphicRows(graphic);
    CQAAttributeList attributes;
    AddAttributeRows(attributes);
    CQAIndexList index;
    // Per-sheet figures are overwritten in every round, so the last round is reported; the peak
    // below is the highest of all rounds.
    std::vector<double> seconds(kSheets, 0.0);
    std::vector<double> reads(kSheets, 0.0);
    std::vector<double> queries(kSheets, 0.0);
    std::vector<double> errors(kSheets, 0.0);
    double dPeakAdded = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The maps get their marks: every round starts from fresh copies.
        for (const std::string& path : paths) {
            // The first round sets the unmarked map aside, and later rounds skip that copy because
            // it exists. Restoring must come second, or a marked map would become the original.
            fs::copy_file(path, path + ".orig", fs::copy_options::skip_existing);
            fs::copy_file(path + ".orig", path, fs::copy_options::overwrite_existing);
        }
        CQACommandList commands;
        for (int k = 0; k < kSheets; ++k) {
            auto row = std::make_unique<CQACommandRecord>();
            row->m_strTarget = paths[static_cast<std::size_t>(k)];
            // The second slot names the right-hand neighbour. The last sheet has none and gets the
            // same "*" as the unused sides.
            row->m_arrReference = {"*", k + 1 < kSheets ? paths[static_cast<std::size_t>(k + 1)] : "*", "*", "*"};
            commands.Add(std::move(row));
        }
        CQA20Main engine;
        engine.SetUp(2, &commands, &index, &graphic, 1, &attributes);
        SheetClock clock;
        clock.m_pEngine = &engine;
        engine.SetProgress(&clock);
        // The peak is reset before the resident size is read, so that memory used while writing
        // the sheets does not count as added by the run.
        bench::ResetPeak();
        const double dRss = bench::StatusMegabytes("VmRSS");
        state.ResumeTiming();
        engine.Run();
        state.PauseTiming();
        // Taken before the memory and error files are read, so that work stays out of the last
        // sheet's time.
        clock.Note();
        dPeakAdded = std::max(dPeakAdded, bench::StatusMegabytes("VmHWM") - dRss);
        if (clock.m_marks.size() != kSheets + 1) {
            state.SkipWithError("not every sheet was checked");
            break;
        }
        for (int k = 0; k < kSheets; ++k) {
            const auto& a = clock.m_marks[static_cast<std::size_t>(k)];
            const auto& b = clock.m_marks[static_cast<std::size_t>(k + 1)];
            seconds[static_cast<std::size_t>(k)] = std::chrono::duration<double>(b.when - a.when).count();
            reads[static_cast<std::size_t>(k)] = static_cast<double>(b.nReads - a.nReads);
            queries[static_cast<std::size_t>(k)] = static_cast<double>(b.nQueries - a.nQueries);
            std::ifstream file(QAErrorFilePath(paths[static_cast<std::size_t>(k)]), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // The count is read from behind the last TOTAL in the file, 5 being the length of that
            // word. A file that is absent or has no such word counts as 0 errors.
            const std::size_t total = text.rfind("TOTAL");
            const int nErrors = total == std::string::npos ? 0 : std::atoi(text.c_str() + total + 5);
            errors[static_cast<std::size_t>(k)] = nErrors;
        }
        state.ResumeTiming();
    }
    for (int k = 0; k < kSheets; ++k) {
        const std::string n = std::to_string(k + 1);
        state.counters["sheet" + n + "_s"] = seconds[static_cast<std::size_t>(k)];
        state.counters["sheet" + n + "_reads"] = reads[static_cast<std::size_t>(k)];
        state.counters["sheet" + n + "_queries"] = queries[static_cast<std::size_t>(k)];
        state.counters["sheet" + n + "_errors"] = errors[static_cast<std::size_t>(k)];
    }
    state.counters["entities_per_sheet"] = kEntitiesPerSheet;
    state.counters["peak_added_MB"] = dPeakAdded;
    MXAppSettings() = saved;
    fs::remove_all(folder);
}

} // namespace

// A single round, as one run already covers the whole batch.
BENCHMARK(BM_QA20Batch)->Unit(benchmark::kSecond)->Iterations(1);
