/*
 * Builds a large, repeatable synthetic map in memory and writes it to disk when its files are
 * missing. EnsureFiles is the entry: it looks for the four files under Base() and otherwise has
 * BuildMap fill a vector engine and a database engine, which a bridge object then writes out.
 * BuildMap makes the layers one after another through AddLayer, and one running id ties each drawn
 * entity to its table record. All sizes and positions come from a single seeded generator, so the
 * order of the draws is part of the data. PairBytes stands apart and only measures files already
 * written.
 */
#pragma once
// The map of the ZRM bridge benchmarks, as a user would have it: 500,000 features in four
// layers (lines of 2 to 40 vertices, building polygons, some with a courtyard, texts in
// Korean, symbols), each layer with a table of 6 to 9 fields. Written once as the text
// pair (.zrm/.zra) and the binary pair (.zrb/.zrn) into the temporary folder
// ("kartovia_bridge_map.*") and kept there for later runs.
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr int LINES = 250000;
inline constexpr int POLYGONS = 120000;
inline constexpr int TEXTS = 80000;
inline constexpr int SYMBOLS = 50000;
// Also the last id that BuildMap gives out, since its ids start at 1 and run on through all four
// layers.
inline constexpr int FEATURES = LINES + POLYGONS + TEXTS + SYMBOLS;

// Path without an extension, worked out on the first call and kept for the life of the process;
// callers append the extension they need.
inline std::string Base()
{
    static const std::string base = (std::filesystem::temp_directory_path() / "kartovia_bridge_map").string();
    return base;
}

// Total size of the two files of one pair. A file whose size cannot be read counts as 0, so a
// result of 0 can mean that the pair is absent.
inline std::int64_t PairBytes(const std::string& base, bool binary)
{
    std::error_code error;
    const auto size = [&](const std::string& path) {
        const auto bytes = std::filesystem::file_size(path, error);
        return error ? std::int64_t{0} : static_cast<std::int64_t>(bytes);
    };
    return binary ? size(base + ".zrb") + size(base + ".zrn") : size(base + ".zrm") + size(base + ".zra");
}

// One layer to create: the name serves the user layer, the system layer and the table alike, so
// records must be inserted under that same name. The name is a bare pointer and must outlive the
// plan, as a string literal does.
struct LayerPlan
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields; // name, type
};

// Each layer object is handed to the data set before its m_nLayerId is used: first the user layer,
// whose id links the system layer to it, then the system layer, whose id the caller copies into
// its entities.
inline CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, CMXDBEngine& engine, const LayerPlan& plan)
{
    auto* userLayer = new CMXUserLayer;
    userLayer->SetName(plan.name);
    dataSet.AddUserLayer(userLayer);
    auto* systemLayer = new CMXSystemLayer;
    systemLayer->SetName(plan.name);
    systemLayer->m_nUserLayerId = userLayer->m_nLayerId;
    dataSet.AddSystemLayer(systemLayer);
    MXStringArray names, types;
    // Splits the pairs into two parallel arrays; the order of the fields here is the order in
    // which InsertRecord calls list their values.
    for (const auto& [name, type] : plan.fields) {
        names.push_back(name);
        types.push_back(type);
    }
    engine.CreateTable(plan.name, names, types);
    return systemLayer;
}

// Builds the data set and its ZRA engine; every table starts with the "ID" field.
inline void BuildMap(CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    engine.m_nKind = MX_DBKIND_ZRA;
    // One generator with a fixed seed feeds all layers. An extra draw, or a changed count, shifts
    // every value drawn after it and so alters the later layers too.
    std::mt19937 random(27);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Scales a draw into the range and rounds it to two decimals: origin 200000, extent 60000 and
    // a draw of 0.1234567 give 207407.40.
    const auto coordinate = [&](double origin, double extent) {
        // Map coordinates in centimetres, as a survey gives them.
        return std::round((origin + extent * unit(random)) * 100.0) / 100.0;
    };
    // Never reset between layers: roads take 1 to 250000, buildings 250001 to 370000, names 370001
    // to 450000, symbols 450001 to 500000.
    int id = 1;

    CMXSystemLayer* roads = AddLayer(dataSet, engine,
                                     {"ROAD",
                                      {{"ID", "long"},
                                       {"NAME", "string"},
                                       {"KIND", "string"},
                                       {"LANES", "long"},
                                       {"WIDTH", "double"},
                                       {"SURFACE", "string"},
                                       {"ROUTE_NO", "long"},
                                       {"LENGTH", "double"}}});
    static const char* const kinds[] = {"고속국도", "일반국도", "지방도", "시군도", "면리간도로"};
    for (int i = 0; i < LINES; ++i, ++id) {
        auto* line = new CMXLine;
        // The draw lies below 1, so the cast yields 0 to 38 and the count 2 to 40; a draw of 0.5
        // gives 19.5, cut to 19, hence 21 vertices.
        const int count = 2 + static_cast<int>(unit(random) * 39);
        double x = coordinate(200000.0, 60000.0), y = coordinate(440000.0, 60000.0);
        for (int v = 0; v < count; ++v) {
            line->m_mxVertices.AddVertex(CMXVertex(x, y, 0));
            // Each step in x lies between -12 and +28, about +8 on average, so roads drift towards
            // larger x, while y wanders evenly by up to 20 either way.
            x = std::round((x + 40.0 * (unit(random) - 0.3)) * 100.0) / 100.0;
            y = std::round((y + 40.0 * (unit(random) - 0.5)) * 100.0) / 100.0;
        }
        line->m_nLayerId = roads->m_nLayerId;
        // Set before AddEntity so that the entity is numbered with the same id as its record
        // below.
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(line);
        // For i = 7 the record has id 8, the third kind, 2 lanes, width 6.500000 and surface ASP.
        // LENGTH is derived from the vertex count, not measured along the line.
        engine.InsertRecord("ROAD", id,
                            {std::to_string(id), "도로-" + std::to_string(i % 5000), kinds[i % 5],
                             std::to_string(1 + i % 6), std::to_string(3.0 + (i % 12) * 0.5), i % 3 ? "ASP" : "CON",
                             std::to_string(i % 900), std::to_string(count * 17.25)});
    }

    CMXSystemLayer* buildings = AddLayer(dataSet, engine,
                                         {"BUILDING",
                                          {{"ID", "long"},
                                           {"NAME", "string"},
                                           {"USE", "string"},
                                           {"FLOORS", "long"},
                                           {"HEIGHT", "double"},
                                           {"ADDRESS", "string"},
                                           {"AREA", "double"},
                                           {"BUILT", "long"},
                                           {"OWNER", "string"}}});
    static const char* const uses[] = {"주택", "아파트", "상가", "공장", "학교", "창고"};
    for (int i = 0; i < POLYGONS; ++i, ++id) {
        auto* polygon = new CMXPolygon;
        const double x = coordinate(200000.0, 60000.0), y = coordinate(440000.0, 60000.0);
        // Width and height each fall between 5 and 35 in steps of 0.01, which leaves room for the
        // courtyard.
        const double w = 5.0 + std::round(unit(random) * 3000.0) / 100.0;
        const double h = 5.0 + std::round(unit(random) * 3000.0) / 100.0;
        auto outer = std::make_unique<CMXVertexList>();
        // A five-cornered outline with its upper right corner cut off, closed by repeating the
        // first point. With w = h = 10 it runs (0,0), (10,0), (10,6), (5,10), (0,10), (0,0).
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h * 0.6}, {w * 0.5, h}, {0.0, h}, {0.0, 0.0}})
            outer->AddVertex(CMXVertex(x + dx, y + dy, 0));
        polygon->m_ringList.push_back(std::move(outer));
        // One building in ten, 12,000 in total, gets a second ring: a unit square from (1,1) to
        // (2,2) off the corner, inside even the smallest outline.
        if (i % 10 == 0) {
            auto inner = std::make_unique<CMXVertexList>();
            for (const auto& [dx, dy] : {std::pair{1.0, 1.0}, {2.0, 1.0}, {2.0, 2.0}, {1.0, 2.0}, {1.0, 1.0}})
                inner->AddVertex(CMXVertex(x + dx, y + dy, 0));
            polygon->m_ringList.push_back(std::move(inner));
        }
        polygon->m_nLayerId = buildings->m_nLayerId;
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(polygon);
        // Floors and height use the same remainder and so grow together: i = 27 gives 3 floors and
        // 9.7 in height.
        engine.InsertRecord("BUILDING", id,
                            {std::to_string(id), "건물" + std::to_string(i), uses[i % 6], std::to_string(1 + i % 25),
                             std::to_string(3.5 + (i % 25) * 3.1),
                             "서울특별시 중구 세종대로 " + std::to_string(i % 300), std::to_string(w * h),
                             std::to_string(1960 + i % 60), i % 2 ? "개인" : "법인"});
    }

    CMXSystemLayer* names = AddLayer(dataSet, engine,
                                     {"NAME",
                                      {{"ID", "long"},
                                       {"TEXT", "string"},
                                       {"KIND", "string"},
                                       {"SIZE", "double"},
                                       {"SOURCE", "string"},
                                       {"YEAR", "long"}}});
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->SetStyleName("굴림");
    style->m_dHeight = style->m_dWidth = 3.0;
    // Must come before the loop, which copies the style's id into each text.
    dataSet.AddTextStyle(style);
    static const char* const places[] = {"한강", "남산", "종로", "을지로", "북한산", "청계천", "명동"};
    for (int i = 0; i < TEXTS; ++i, ++id) {
        auto* text = new CMXText;
        // The same label goes into the drawn text and the TEXT field. The cycles of 7 and 100
        // share no factor, so 700 different labels occur before they repeat.
        const std::string label = std::string(places[i % 7]) + std::to_string(i % 100);
        text->SetText(label.c_str());
        text->m_vtInsertion = CMXVertex(coordinate(200000.0, 60000.0), coordinate(440000.0, 60000.0), 0);
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->m_nAngle = (i % 4) * 15;
        text->m_nLayerId = names->m_nLayerId;
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(text);
        engine.InsertRecord(
            "NAME", id,
            {std::to_string(id), label, i % 2 ? "지명" : "하천명", "3.00", "수치지도", std::to_string(2000 + i % 20)});
    }

    CMXSystemLayer* symbols = AddLayer(dataSet, engine,
                                       {"SYMBOL",
                                        {{"ID", "long"},
                                         {"CODE", "string"},
                                         {"NAME", "string"},
                                         {"SCALE", "double"},
                                         {"ROTATION", "double"},
                                         {"CHECKED", "long"}}});
    // A single symbol definition, added before the loop because all placed symbols refer to it by
    // its id.
    auto* tree = new CMXSymbol;
    tree->SetName("TREE");
    dataSet.AddSymbol(tree);
    for (int i = 0; i < SYMBOLS; ++i, ++id) {
        auto* symbol = new CMXSymbolEntity;
        symbol->m_nSymbolId = tree->m_nSymbolId;
        symbol->m_vtInsertion = CMXVertex(coordinate(200000.0, 60000.0), coordinate(440000.0, 60000.0), 0);
        symbol->m_dScaleX = 1.0 + (i % 3) * 0.5;
        symbol->m_nLayerId = symbols->m_nLayerId;
        dataSet.m_nNextEntityId = static_cast<std::uint32_t>(id);
        dataSet.AddEntity(symbol);
        engine.InsertRecord("SYMBOL", id,
                            {std::to_string(id), "S" + std::to_string(100 + i % 40), "독립수", "1.00",
                             std::to_string((i % 8) * 45.0), std::to_string(i % 2)});
    }
}

// Writes both pairs once, so that each benchmark finds its input.
inline void EnsureFiles()
{
    static bool done = false;
    // All four files must be present; if one is missing, both pairs are written again. Only
    // existence is tested, so after a change to BuildMap the old files must be deleted for it to
    // take effect.
    if (done || (std::filesystem::exists(Base() + ".zrb") && std::filesystem::exists(Base() + ".zrn") &&
                 std::filesystem::exists(Base() + ".zrm") && std::filesystem::exists(Base() + ".zra")))
        return;
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    BuildMap(dataSet, engine);
    // Declared after the two engines it points to, so it is destroyed before them.
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    // Both calls write the same data and differ only in the extension, which selects the text or
    // the binary pair.
    bridge.WriteZrm(Base() + ".zrm", 2);
    bridge.WriteZrm(Base() + ".zrb", 2);
    done = true;
}

} // namespace bench
