// Writing a shapefile of 200,000 points with a .dbf whose rows hold values wider than
// their fields (a text field of 10 and a whole-number field of 4 characters, as read from
// a file): with no value wider, and with 50 and 200 rows each wider than every row before
// them (each used to widen its field once more, rewriting every record written so far).
// Prints the wall time of Save As (the layer with its .dbf) per case and the rows per second;
// the fields are made as wide as their rows before any row is written, so the three cases
// should cost about the same. Beside them, how many rows the written .dbf holds whole (its
// NAME and CODE as given: whole numbers of up to 18 digits among them) and how many of the
// wider rows.
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int ROWS = 200000;

std::string Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "kartovia_bench_dbf_widths";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

// One layer "parcel" of points with a table of a text field of 10 and a whole-number field
// of 4; nWider rows spread over the layer hold values one character longer than every row
// before them.
struct Sheet
{
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    // NAME and CODE of every row in record order, and whether the row is a wider one.
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<bool> wider;

    explicit Sheet(int nWider)
    {
        engine.m_nKind = MX_DBKIND_ZRA;
        engine.CreateTable("parcel", {"ID", "NAME", "CODE"}, {"long", "string(10)", "long(4)"});
        // The fields as a .dbf read into the table lays them out.
        engine.m_sourceLayouts[ZrmElementName("parcel")] = {{ZrmElementName("NAME"), {"NAME", 'C', 10, 0}},
                                                            {ZrmElementName("CODE"), {"CODE", 'N', 4, 0}}};
        auto* user = new CMXUserLayer;
        user->SetName("parcel");
        dataSet.AddUserLayer(user);
        auto* layer = new CMXSystemLayer;
        layer->SetName("parcel");
        layer->m_pUserLayer = user;
        layer->m_nUserLayerId = user->m_nLayerId;
        dataSet.AddSystemLayer(layer);
        const int nEvery = nWider > 0 ? ROWS / nWider : ROWS + 1;
        for (int i = 0; i < ROWS; ++i) {
            auto* point = new CMXPoint;
            point->m_vtPoint = CMXVertex(200000 + (i % 1000) * 10.0, 450000 + (i / 1000) * 10.0, 0);
            point->m_nLayerId = layer->m_nLayerId;
            dataSet.AddEntity(point);
            const int nStep = i % nEvery == nEvery - 1 ? i / nEvery + 1 : 0;
            const std::string name = nStep > 0 ? std::string(10 + nStep, 'n') : "p" + std::to_string(i % 10000);
            const std::string code = nStep > 0 ? std::string(4 + std::min(nStep, 14), '9') : std::to_string(i % 9999);
            engine.InsertRecord("parcel", point->m_nId, {std::to_string(point->m_nId), name, code});
            rows.emplace_back(name, code);
            wider.push_back(nStep > 0);
        }
    }
};

std::string Trimmed(const char* text)
{
    std::string value = text ? text : "";
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

// Rows of the written .dbf that hold the sheet's NAME and CODE as given: all, and wider.
std::pair<int, int> WholeRows(const Sheet& sheet, const std::string& path)
{
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    if (!h)
        return {0, 0};
    const int name = DBFGetFieldIndex(h, "NAME");
    const int code = DBFGetFieldIndex(h, "CODE");
    int nWhole = 0;
    int nWiderWhole = 0;
    for (int i = 0; i < DBFGetRecordCount(h) && static_cast<std::size_t>(i) < sheet.rows.size(); ++i) {
        const auto& [given, number] = sheet.rows[static_cast<std::size_t>(i)];
        if (name < 0 || code < 0 || Trimmed(DBFReadStringAttribute(h, i, name)) != given ||
            Trimmed(DBFReadStringAttribute(h, i, code)) != number)
            continue;
        ++nWhole;
        if (sheet.wider[static_cast<std::size_t>(i)])
            ++nWiderWhole;
    }
    DBFClose(h);
    return {nWhole, nWiderWhole};
}

Sheet& TheSheet(int nWider)
{
    static std::map<int, std::unique_ptr<Sheet>> sheets;
    std::unique_ptr<Sheet>& sheet = sheets[nWider];
    if (!sheet)
        sheet = std::make_unique<Sheet>(nWider);
    return *sheet;
}

void BM_SaveAsWithWiderRows(benchmark::State& state)
{
    Sheet& sheet = TheSheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMXShape shape;
        shape.m_pVectorEngine = &sheet.dataSet;
        shape.m_pDBEngine = &sheet.engine;
        if (shape.ExportLayer(Folder() + "/parcel.shp") != 1)
            state.SkipWithError("export failed");
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(ROWS), benchmark::Counter::kIsIterationInvariantRate);
    const auto [nWhole, nWiderWhole] = WholeRows(sheet, Folder() + "/parcel.dbf");
    state.counters["whole rows"] = nWhole;
    state.counters["wider rows whole"] = nWiderWhole;
}
BENCHMARK(BM_SaveAsWithWiderRows)
    ->ArgName("wider")
    ->Arg(0)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
