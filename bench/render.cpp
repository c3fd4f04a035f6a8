// Rendering a generated map sheet of 300,000 entities at 1920 x 1080: 100,000 lines,
// 100,000 polygons with a hole each, 50,000 texts and 50,000 placed symbols, over 24
// layers. Each benchmark renders the whole extent or a window of 1/16 of its area
// and reports ms per frame; in the same run it times the floor - the same lines and
// polygons drawn straight from flat arrays with one QPainter and no lookups - and
// reports floor_ms and ratio (our frame / floor frame). The "LinesPolygons" runs
// switch the text and symbol layers off, which is what the floor draws.
#include "Vector/MXLine.h"
#include "Vector/MXPolygon.h"
#include "Vector/MXSymbol.h"
#include "Vector/MXSymbolEntity.h"
#include "Vector/MXSystemLayer.h"
#include "Vector/MXText.h"
#include "Vector/MXTextStyle.h"
#include "Vector/MXUserLayer.h"
#include "Vector/MXVectorEngine.h"
#include "view/MXDibSurface.h"
#include "Vector/MXDraw.h"
#include "view/MXPainterDC.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kWorldW = 16000;
constexpr double kWorldH = 9000;
constexpr int kLines = 100000;
constexpr int kPolygons = 100000;
constexpr int kTexts = 50000;
constexpr int kSymbols = 50000;
constexpr int kGeometryLayers = 20;

struct FlatShape
{
    bool bPolygon;
    bool bFill;
    std::uint32_t crLine;
    std::uint32_t crFill;
    int nFirst; // index of the first point in the flat array
    int nCount; // points of the line or of the outer ring
    int nHoleCount;
};

struct Sheet
{
    CMXVectorEngine engine;
    std::vector<CMXSystemLayer*> geometryLayers;
    std::vector<CMXSystemLayer*> annotationLayers;
    // The floor's copy of the lines and polygons, in drawing order.
    std::vector<FlatShape> shapes;
    std::vector<double> xy;
};

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

CMXSystemLayer* NewLayer(CMXVectorEngine& engine, CMXUserLayer& group, const std::string& name)
{
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group.m_nLayerId;
    layer->SetName(name.c_str());
    engine.AddSystemLayer(layer);
    return layer;
}

Sheet& GetSheet()
{
    static std::unique_ptr<Sheet> sheet = [] {
        auto s = std::make_unique<Sheet>();
        CMXVectorEngine& engine = s->engine;
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> ux(0, kWorldW), uy(0, kWorldH), u01(0, 1);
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
        style->m_dWidth = style->m_dHeight = 5;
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
        for (int i = 0; i < kLines; ++i) {
            CMXSystemLayer* layer = s->geometryLayers[std::size_t(i % kGeometryLayers)];
            auto* line = new CMXLine;
            line->m_nLayerId = layer->m_nLayerId;
            double x = ux(rng), y = uy(rng);
            const int n = 6 + int(u01(rng) * 7);
            FlatShape shape{false, false, layer->m_crLineColor, 0, int(s->xy.size() / 2), n, 0};
            for (int k = 0; k < n; ++k) {
                line->AddVertex(x, y, 0);
                s->xy.push_back(x);
                s->xy.push_back(y);
                x += (u01(rng) - 0.5) * 40;
                y += (u01(rng) - 0.5) * 40;
            }
            line->UpdateMBR();
            engine.AddEntity(line);
            perLayer[std::size_t(i % kGeometryLayers)].push_back(shape);
        }
        // Polygons: a square-ish outer ring of 5 points with a square hole.
        for (int i = 0; i < kPolygons; ++i) {
            CMXSystemLayer* layer = s->geometryLayers[std::size_t(i % kGeometryLayers)];
            auto* polygon = new CMXPolygon;
            polygon->m_nLayerId = layer->m_nLayerId;
            const double x = ux(rng), y = uy(rng), r = 5 + u01(rng) * 25;
            FlatShape shape{
                true, layer->IsFillPolygon(), layer->m_crLineColor, layer->m_crFillColor, int(s->xy.size() / 2), 5, 1};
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
            perLayer[std::size_t(i % kGeometryLayers)].push_back(shape);
        }
        for (int i = 0; i < kTexts; ++i) {
            auto* text = new CMXText;
            text->m_nLayerId = s->annotationLayers[std::size_t(i % 2)]->m_nLayerId;
            text->m_nTextStyleId = style->m_nTextStyleId;
            text->SetText(i % 3 == 0 ? "하천" : (i % 3 == 1 ? "도로 12" : "A-17"));
            text->m_vtInsertion = CMXVertex(ux(rng), uy(rng), 0);
            text->m_byAlignment = 0x44;
            text->m_nAngle = (i % 5 == 0) ? 30 : 0;
            engine.AddEntity(text);
        }
        for (int i = 0; i < kSymbols; ++i) {
            auto* placed = new CMXSymbolEntity;
            placed->m_nLayerId = s->annotationLayers[std::size_t(2 + i % 2)]->m_nLayerId;
            placed->m_nSymbolId = symbol->m_nSymbolId;
            placed->m_vtInsertion = CMXVertex(ux(rng), uy(rng), 0);
            placed->m_dScaleX = placed->m_dScaleY = 1.5;
            placed->m_nRotation = i % 4 == 0 ? 45 : 0;
            engine.AddEntity(placed);
        }
        // The floor draws in the renderer's order: the priority list from its end
        // (the first layer made is last in the list, so it is drawn first).
        for (auto& shapes : perLayer)
            for (const FlatShape& shape : shapes)
                s->shapes.push_back(shape);
        return s;
    }();
    return *sheet;
}

CMXMBR Window(bool bZoomed)
{
    if (!bZoomed)
        return CMXMBR(0, 0, kWorldW, kWorldH);
    return CMXMBR(kWorldW * 0.375, kWorldH * 0.375, kWorldW * 0.625, kWorldH * 0.625);
}

void RenderOurs(Sheet& sheet, CMXDraw& draw, CMXDibSurface& surface)
{
    surface.FillRect(QRect(0, 0, kWidth, kHeight), 0xFFFFFF);
    CMXPainterDC dc(&surface.GetImage());
    draw.m_pDC = &dc;
    draw.DrawDataSets({&sheet.engine}, &sheet.engine);
    draw.m_pDC = nullptr;
}

// The same lines and polygons straight from the flat arrays: one painter, the
// transform as a scale and offset, a pen per shape, holes by odd-even fill.
void RenderFloor(const Sheet& sheet, const CMXMBR& window, QImage& image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double sx = kWidth / window.GetWidth();
    const double sy = kHeight / window.GetHeight();
    const double x0 = window.m_vtMin.x, y1 = window.m_vtMax.y;
    std::vector<QPoint> points;
    auto toDevice = [&](int i) {
        return QPoint(int(sx * (sheet.xy[2 * i] - x0) + 0.5), int(sy * (y1 - sheet.xy[2 * i + 1]) + 0.5));
    };
    for (const FlatShape& shape : sheet.shapes) {
        painter.setPen(MXColorFromRef(shape.crLine));
        if (!shape.bPolygon) {
            points.clear();
            for (int k = 0; k < shape.nCount; ++k)
                points.push_back(toDevice(shape.nFirst + k));
            painter.drawPolyline(points.data(), int(points.size()));
            continue;
        }
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        int first = shape.nFirst;
        for (int ring = 0; ring <= shape.nHoleCount; ++ring) {
            QPolygonF polygon;
            for (int k = 0; k < shape.nCount; ++k)
                polygon.append(QPointF(toDevice(first + k)));
            path.addPolygon(polygon);
            first += shape.nCount;
        }
        if (shape.bFill)
            painter.fillPath(path, MXColorFromRef(shape.crFill));
        painter.strokePath(path, painter.pen());
    }
}

double FloorMilliseconds(const Sheet& sheet, const CMXMBR& window)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    RenderFloor(sheet, window, image);
    constexpr int kRounds = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        RenderFloor(sheet, window, image);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / kRounds;
}

void BM_Render(benchmark::State& state, bool bZoomed, bool bAnnotations)
{
    App();
    Sheet& sheet = GetSheet();
    for (CMXSystemLayer* layer : sheet.annotationLayers)
        layer->m_bOn = bAnnotations ? 1 : 0;
    CMXDibSurface surface;
    surface.Create(kWidth, kHeight, 24);
    CMXDraw draw;
    draw.SetViewport(0, 0, kWidth, kHeight);
    draw.SetWorldWindow(Window(bZoomed));
    draw.SetSpatialIndexEnabled(true);
    RenderOurs(sheet, draw, surface); // builds the layer grids and the font cache
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        RenderOurs(sheet, draw, surface);
    const auto end = std::chrono::steady_clock::now();
    const double oursMs = std::chrono::duration<double, std::milli>(end - begin).count() /
                          double(std::max<std::int64_t>(1, state.iterations()));
    const double floorMs = FloorMilliseconds(sheet, Window(bZoomed));
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = oursMs / floorMs;
}

} // namespace

BENCHMARK_CAPTURE(BM_Render, Full, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render, Zoom16, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render, FullLinesPolygons, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render, Zoom16LinesPolygons, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
