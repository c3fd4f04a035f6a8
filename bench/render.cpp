// Rendering a generated map sheet of 300,000 entities at 1920 x 1080: 100,000 lines,
// 100,000 polygons with a hole each, 50,000 texts and 50,000 placed symbols, over 24
// layers. Each benchmark renders the whole extent or a window of 1/16 of its area
// and reports ms per frame; in the same run it times the floor - the same lines and
// polygons drawn straight from flat arrays with one QPainter and no lookups - and
// reports floor_ms and ratio (our frame / floor frame). The "LinesPolygons" runs
// switch the text and symbol layers off, which is what the floor draws.
#include "BenchSheet.h"
#include "Vector/MXDraw.h"
#include "view/MXDibSurface.h"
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
#include <vector>

namespace {

using namespace bench;

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

Sheet& GetSheet()
{
    static std::unique_ptr<Sheet> sheet = MakeSheet();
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
    draw.DrawDataSets({sheet.pEngine}, sheet.pEngine);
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
