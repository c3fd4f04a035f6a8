#pragma once
// The generated map sheet of the rendering benchmarks: 300,000 entities over 16,000 x
// 9,000 map units, shown at 1920 x 1080: 100,000 lines, 100,000 polygons with a hole
// each, 50,000 texts and 50,000 placed symbols, over 24 layers. Besides the data set it
// keeps a flat copy of the lines and polygons for the benchmarks' floor.
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;
inline constexpr double kWorldW = 16000;
inline constexpr double kWorldH = 9000;
inline constexpr int kLines = 100000;
inline constexpr int kPolygons = 100000;
inline constexpr int kTexts = 50000;
inline constexpr int kSymbols = 50000;
inline constexpr int kGeometryLayers = 20;

struct FlatShape
{
    bool bPolygon;
    bool bFill;
    std::uint32_t crLine;
    std::uint32_t crFill;
    int nFirst; // index of the first point in the flat array
    int nCount; // points of the line or of the outer ring
    int nHoleCount;
    double minX, minY, maxX, maxY;
};

struct FlatText
{
    double x, y;
    int nAngle;
    int nWord; // index into kWords
    std::uint32_t crColor;
    double minX, minY, maxX, maxY;
};

struct FlatSymbol
{
    double x, y;
    int nRotation;
    std::uint32_t crLine;
    std::uint32_t crFill;
    double minX, minY, maxX, maxY;
};

inline const char* const kWords[3] = {"하천", "도로 12", "A-17"};
inline constexpr double kTextSize = 5;
inline constexpr double kSymbolScale = 1.5;

struct Sheet
{
    // The data set, owned here (pOwned) until a map file set takes it over.
    CMXVectorEngine* pEngine = nullptr;
    std::unique_ptr<CMXVectorEngine> pOwned;
    std::vector<CMXSystemLayer*> geometryLayers;
    std::vector<CMXSystemLayer*> annotationLayers;
    // The floor's copy of the entities, each kind in drawing order (texts and symbols
    // lie on layers drawn after the lines and polygons).
    std::vector<FlatShape> shapes;
    std::vector<double> xy;
    std::vector<FlatText> texts;
    std::vector<FlatSymbol> symbols;
};

inline CMXSystemLayer* NewLayer(CMXVectorEngine& engine, CMXUserLayer& group, const std::string& name)
{
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group.m_nLayerId;
    layer->SetName(name.c_str());
    engine.AddSystemLayer(layer);
    return layer;
}

inline void SetBox(FlatShape& shape, const CMXMBR& box)
{
    shape.minX = box.m_vtMin.x;
    shape.minY = box.m_vtMin.y;
    shape.maxX = box.m_vtMax.x;
    shape.maxY = box.m_vtMax.y;
}

// How many entities of each kind a sheet holds, over how many map units.
struct SheetSize
{
    double dWorldW = kWorldW;
    double dWorldH = kWorldH;
    int nLines = kLines;
    int nPolygons = kPolygons;
    int nTexts = kTexts;
    int nSymbols = kSymbols;
};

// Builds the sheet; its data set stays in pOwned until a caller takes it over.
inline std::unique_ptr<Sheet> MakeSheet(const SheetSize& size = SheetSize())
{
    auto s = std::make_unique<Sheet>();
    s->pOwned = std::make_unique<CMXVectorEngine>();
    s->pEngine = s->pOwned.get();
    CMXVectorEngine& engine = *s->pEngine;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> ux(0, size.dWorldW), uy(0, size.dWorldH), u01(0, 1);
    auto* group = new CMXUserLayer;
    group->SetName("sheet");
    engine.AddUserLayer(group);
    for (int i = 0; i < kGeometryLayers; ++i) {
        CMXSystemLayer* layer = NewLayer(engine, *group, std::string("L") += std::to_string(i));
        layer->m_crLineColor = 0x101010u * std::uint32_t(i % 12 + 1);
        layer->m_crFillColor = 0x00A0F0u - std::uint32_t(i * 0x0404);
        layer->SetFillPolygon(i % 2 == 0);
        s->geometryLayers.push_back(layer);
    }
    for (int i = 0; i < 4; ++i)
        s->annotationLayers.push_back(NewLayer(engine, *group, std::string("T") += std::to_string(i)));

    auto* style = new CMXTextStyle;
    style->SetFontName("굴림체");
    style->m_dWidth = style->m_dHeight = kTextSize;
    engine.AddTextStyle(style);
    auto* symbol = new CMXSymbol;
    symbol->SetName("tree");
    symbol->m_vtOrigin = CMXVertex(0, 0, 0);
    auto* crown = new CMXPolygon;
    auto ring = std::make_unique<CMXVertexList>();
    for (auto [x, y] : {std::pair{-2.0, 0.0}, {2.0, 0.0}, {0.0, 4.0}, {-2.0, 0.0}})
        ring->AddXYZ(x, y, 0);
    crown->m_ringList.push_back(std::move(ring));
    symbol->AddEntity(crown);
    auto* trunk = new CMXLine;
    trunk->AddVertex(0, 0, 0);
    trunk->AddVertex(0, -2, 0);
    symbol->AddEntity(trunk);
    engine.AddSymbol(symbol);

    // Lines of 6 to 12 vertices wandering over up to ~160 units.
    std::vector<std::vector<FlatShape>> perLayer(kGeometryLayers);
    for (int i = 0; i < size.nLines; ++i) {
        CMXSystemLayer* layer = s->geometryLayers[std::size_t(i % kGeometryLayers)];
        auto* line = new CMXLine;
        line->m_nLayerId = layer->m_nLayerId;
        double x = ux(rng), y = uy(rng);
        const int n = 6 + int(u01(rng) * 7);
        FlatShape shape{false, false, layer->m_crLineColor, 0, int(s->xy.size() / 2), n, 0, 0, 0, 0, 0};
        for (int k = 0; k < n; ++k) {
            line->AddVertex(x, y, 0);
            s->xy.push_back(x);
            s->xy.push_back(y);
            x += (u01(rng) - 0.5) * 40;
            y += (u01(rng) - 0.5) * 40;
        }
        line->UpdateMBR();
        engine.AddEntity(line);
        SetBox(shape, line->m_mxMBR);
        perLayer[std::size_t(i % kGeometryLayers)].push_back(shape);
    }
    // Polygons: a square-ish outer ring of 5 points with a square hole.
    for (int i = 0; i < size.nPolygons; ++i) {
        CMXSystemLayer* layer = s->geometryLayers[std::size_t(i % kGeometryLayers)];
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = layer->m_nLayerId;
        const double x = ux(rng), y = uy(rng), r = 5 + u01(rng) * 25;
        FlatShape shape{true,
                        layer->IsFillPolygon(),
                        layer->m_crLineColor,
                        layer->m_crFillColor,
                        int(s->xy.size() / 2),
                        5,
                        1,
                        0,
                        0,
                        0,
                        0};
        auto outer = std::make_unique<CMXVertexList>();
        auto hole = std::make_unique<CMXVertexList>();
        const double pts[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
        for (const auto& p : pts) {
            outer->AddXYZ(x + p[0] * r, y + p[1] * r, 0);
            s->xy.push_back(x + p[0] * r);
            s->xy.push_back(y + p[1] * r);
        }
        for (const auto& p : pts) {
            hole->AddXYZ(x + p[0] * r / 3, y + p[1] * r / 3, 0);
            s->xy.push_back(x + p[0] * r / 3);
            s->xy.push_back(y + p[1] * r / 3);
        }
        polygon->m_ringList.push_back(std::move(outer));
        polygon->m_ringList.push_back(std::move(hole));
        polygon->UpdateMBR();
        engine.AddEntity(polygon);
        SetBox(shape, polygon->m_mxMBR);
        perLayer[std::size_t(i % kGeometryLayers)].push_back(shape);
    }
    std::vector<FlatText> texts[2];
    std::vector<FlatSymbol> symbols[2];
    for (int i = 0; i < size.nTexts; ++i) {
        auto* text = new CMXText;
        text->m_nLayerId = s->annotationLayers[std::size_t(i % 2)]->m_nLayerId;
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->SetText(kWords[i % 3]);
        text->m_vtInsertion = CMXVertex(ux(rng), uy(rng), 0);
        text->m_byAlignment = 0x44;
        text->m_nAngle = (i % 5 == 0) ? 30 : 0;
        engine.AddEntity(text);
        const CMXSystemLayer& layer = *s->annotationLayers[std::size_t(i % 2)];
        const CMXMBR& box = text->m_mxMBR;
        texts[std::size_t(i % 2)].push_back({text->m_vtInsertion.x, text->m_vtInsertion.y, text->m_nAngle, i % 3,
                                             layer.m_crLineColor, box.m_vtMin.x, box.m_vtMin.y, box.m_vtMax.x,
                                             box.m_vtMax.y});
    }
    for (int i = 0; i < size.nSymbols; ++i) {
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = s->annotationLayers[std::size_t(2 + i % 2)]->m_nLayerId;
        placed->m_nSymbolId = symbol->m_nSymbolId;
        placed->m_vtInsertion = CMXVertex(ux(rng), uy(rng), 0);
        placed->m_dScaleX = placed->m_dScaleY = kSymbolScale;
        placed->m_nRotation = i % 4 == 0 ? 45 : 0;
        engine.AddEntity(placed);
        const CMXSystemLayer& layer = *s->annotationLayers[std::size_t(2 + i % 2)];
        const CMXMBR& box = placed->m_mxMBR;
        symbols[std::size_t(i % 2)].push_back({placed->m_vtInsertion.x, placed->m_vtInsertion.y, placed->m_nRotation,
                                               layer.m_crLineColor, layer.m_crFillColor, box.m_vtMin.x, box.m_vtMin.y,
                                               box.m_vtMax.x, box.m_vtMax.y});
    }
    // The floor draws in the renderer's order: the priority list from its end
    // (the first layer made is last in the list, so it is drawn first).
    for (auto& shapes : perLayer)
        for (const FlatShape& shape : shapes)
            s->shapes.push_back(shape);
    for (const auto& layerTexts : texts)
        s->texts.insert(s->texts.end(), layerTexts.begin(), layerTexts.end());
    for (const auto& layerSymbols : symbols)
        s->symbols.insert(s->symbols.end(), layerSymbols.begin(), layerSymbols.end());
    return s;
}

} // namespace bench
