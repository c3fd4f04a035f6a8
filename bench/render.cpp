// Rendering a generated map sheet of 300,000 entities at 1920 x 1080: 100,000 lines,
// 100,000 polygons with a hole each, 50,000 texts and 50,000 placed symbols, over 24
// layers. Each benchmark renders the whole extent or a window of 1/16 of its area and
// reports ms per frame.
//
// BM_Render draws on one thread and times, in the same run, the floor: the same
// picture drawn as directly as QPainter allows from flat arrays (integer points,
// drawPolyline/drawPolygon, pen and brush set only on change, boxes culled, texts and
// symbols too); it reports ours_ms, floor_ms and ratio (ours_ms / floor_ms), each the
// fastest frame in the thread's processor time, so that other work on a shared machine
// tilts the ratio as little as it can (the Time column is the mean wall time). The
// "LinesPolygons" runs switch the text and symbol layers off, and so does the floor.
//
// BM_RenderTiled draws the same frame in tiles on every core (threads); it reports the
// fastest tiled frame as tiled_ms, the fastest one-thread frame of the same run as
// single_ms, and single_ms / tiled_ms as speedup, all in wall time; cores_free, how
// many cores the process could get just before; and work_ratio, the processor time of
// a tiled frame over all its threads against the one-thread frame's.
#include "BenchCores.h"
#include "BenchSheet.h"
#include "Vector/Data/MXText.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/ui/MXDibSurface.h"
#include "Vector/Draw/ui/MXFontCache.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "view/MXImageTileCanvas.h"

#include <QThread>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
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

// The floor: the same picture drawn as directly as QPainter allows, from the flat
// arrays - integer point arrays, drawPolyline and drawPolygon, pen and brush set only
// when they change, every box culled against the window - texts and symbols too
// when the annotation layers are on.
class Floor
{
public:
    Floor(const Sheet& sheet, const CMXMBR& window, QImage& image)
        : m_sheet(sheet), m_window(window), m_painter(&image), m_sx(kWidth / window.GetWidth()),
          m_sy(kHeight / window.GetHeight())
    {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    }

    void Draw(bool bAnnotations)
    {
        for (const FlatShape& shape : m_sheet.shapes)
            if (Visible(shape))
                DrawShape(shape);
        if (!bAnnotations)
            return;
        DrawTexts();
        for (const FlatSymbol& symbol : m_sheet.symbols)
            if (Visible(symbol))
                DrawSymbol(symbol);
    }

private:
    template <typename Flat> bool Visible(const Flat& f) const
    {
        return !(f.maxX < m_window.m_vtMin.x || m_window.m_vtMax.x < f.minX || f.maxY < m_window.m_vtMin.y ||
                 m_window.m_vtMax.y < f.minY);
    }
    QPoint ToDevice(double x, double y) const
    {
        return QPoint(int(m_sx * (x - m_window.m_vtMin.x) + 0.5), int(m_sy * (m_window.m_vtMax.y - y) + 0.5));
    }
    void Pen(std::uint32_t cr)
    {
        if (m_bPen && cr == m_crPen)
            return;
        m_painter.setPen(MXColorFromRef(cr));
        m_crPen = cr;
        m_bPen = true;
    }
    void NoPen()
    {
        m_painter.setPen(Qt::NoPen);
        m_bPen = false;
    }
    void Brush(std::uint32_t cr)
    {
        if (m_bBrush && cr == m_crBrush)
            return;
        m_painter.setBrush(MXColorFromRef(cr));
        m_crBrush = cr;
        m_bBrush = true;
    }
    void Ring(int nFirst, int nCount)
    {
        for (int k = 0; k < nCount; ++k)
            m_points.push_back(ToDevice(m_sheet.xy[2 * (nFirst + k)], m_sheet.xy[2 * (nFirst + k) + 1]));
    }
    void DrawShape(const FlatShape& shape)
    {
        m_points.clear();
        if (!shape.bPolygon) {
            Ring(shape.nFirst, shape.nCount);
            Pen(shape.crLine);
            m_painter.drawPolyline(m_points.data(), int(m_points.size()));
            return;
        }
        // Outer ring then holes, each closed by its own last point; filled areas go back
        // to the first point after each hole so the bridges cancel out.
        const int nRings = shape.nHoleCount + 1;
        for (int ring = 0; ring < nRings; ++ring) {
            Ring(shape.nFirst + ring * shape.nCount, shape.nCount);
            if (shape.bFill && ring > 0)
                m_points.push_back(m_points.front());
        }
        if (shape.bFill) {
            NoPen();
            Brush(shape.crFill);
            m_painter.drawPolygon(m_points.data(), int(m_points.size()), Qt::OddEvenFill);
        }
        Pen(shape.crLine);
        for (int ring = 0, at = 0; ring < nRings; ++ring) {
            m_painter.drawPolyline(m_points.data() + at, shape.nCount);
            at += shape.nCount + (shape.bFill && ring > 0 ? 1 : 0);
        }
    }
    void DrawTexts()
    {
        // One style: its cell height and width in pixels as the renderer sizes them.
        const double f = MXTextFontFactor("굴림체");
        const int nHeight = int(m_sx * f * kTextSize + 0.5);
        if (nHeight <= 1)
            return;
        const CMXCachedFont& font =
            MXGetCachedFont(CMXFont{"굴림체", nHeight, int(m_sx * f * kTextSize + 0.5) / 2, 0, 700});
        m_painter.setFont(font.font);
        QString words[3];
        for (int i = 0; i < 3; ++i)
            words[i] = QString::fromUtf8(kWords[i]);
        const int ascent = font.metrics.ascent();
        for (const FlatText& text : m_sheet.texts) {
            if (!Visible(text))
                continue;
            Pen(text.crColor);
            const QString& word = words[text.nWord];
            // Centred on the insertion point, turned about it.
            const int w = font.metrics.horizontalAdvance(word);
            const QPoint p = ToDevice(text.x, text.y);
            if (text.nAngle == 0) {
                m_painter.drawText(p.x() - w / 2, p.y() - nHeight / 2 + ascent, word);
                continue;
            }
            m_painter.save();
            m_painter.translate(p);
            m_painter.rotate(-text.nAngle);
            m_painter.drawText(-w / 2, -nHeight / 2 + ascent, word);
            m_painter.restore();
        }
    }
    void DrawSymbol(const FlatSymbol& symbol)
    {
        static constexpr double kCrown[4][2] = {{-2, 0}, {2, 0}, {0, 4}, {-2, 0}};
        static constexpr double kTrunk[2][2] = {{0, 0}, {0, -2}};
        const double r = symbol.nRotation * 3.14159265358979323846 / 180.0;
        const double c = std::cos(r) * kSymbolScale, s = std::sin(r) * kSymbolScale;
        auto place = [&](const double(&p)[2]) {
            return ToDevice(symbol.x + p[0] * c - p[1] * s, symbol.y + p[0] * s + p[1] * c);
        };
        QPoint crown[4], trunk[2];
        for (int i = 0; i < 4; ++i)
            crown[i] = place(kCrown[i]);
        for (int i = 0; i < 2; ++i)
            trunk[i] = place(kTrunk[i]);
        NoPen();
        Brush(symbol.crFill);
        m_painter.drawPolygon(crown, 4, Qt::OddEvenFill);
        Pen(symbol.crLine);
        m_painter.drawPolyline(crown, 4);
        m_painter.drawPolyline(trunk, 2);
    }

    const Sheet& m_sheet;
    const CMXMBR m_window;
    QPainter m_painter;
    const double m_sx, m_sy;
    std::vector<QPoint> m_points;
    bool m_bPen = false, m_bBrush = false;
    std::uint32_t m_crPen = 0, m_crBrush = 0;
};

void RenderFloor(const Sheet& sheet, const CMXMBR& window, QImage& image, bool bAnnotations)
{
    image.fill(Qt::white);
    Floor(sheet, window, image).Draw(bAnnotations);
}

// The calling thread's processor time: one-thread frames are compared by it, so that
// other work on a shared machine does not tilt the ratio.
double ThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The fastest of a few floor frames, as ours is the fastest of its frames.
double FloorMilliseconds(const Sheet& sheet, const CMXMBR& window, bool bAnnotations)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    RenderFloor(sheet, window, image, bAnnotations);
    constexpr int kRounds = 8;
    double best = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        const double start = ThreadMilliseconds();
        RenderFloor(sheet, window, image, bAnnotations);
        best = std::min(best, ThreadMilliseconds() - start);
    }
    return best;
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
    double oursMs = 1e300;
    for (auto _ : state) {
        const double start = ThreadMilliseconds();
        RenderOurs(sheet, draw, surface);
        oursMs = std::min(oursMs, ThreadMilliseconds() - start);
    }
    const double floorMs = FloorMilliseconds(sheet, Window(bZoomed), bAnnotations);
    state.counters["ours_ms"] = oursMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = oursMs / floorMs;
}

// The processor time of the whole process: a tiled frame's work over all its threads.
double ProcessMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The tiled frame against the one-thread frame. Wall times (tiled_ms, single_ms,
// speedup) are what the operator waits; they depend on how many cores were free
// (cores_free, measured just before). The processor time of a tiled frame over all its
// threads against that of the one-thread frame (work_ratio) is the tiling's own cost,
// which the load of the machine hardly changes.
void BM_RenderTiled(benchmark::State& state, bool bZoomed)
{
    App();
    Sheet& sheet = GetSheet();
    for (CMXSystemLayer* layer : sheet.annotationLayers)
        layer->m_bOn = 1;
    CMXDibSurface surface;
    surface.Create(kWidth, kHeight, 24);
    CMXDraw draw;
    draw.SetViewport(0, 0, kWidth, kHeight);
    draw.SetWorldWindow(Window(bZoomed));
    draw.SetSpatialIndexEnabled(true);
    auto tiled = [&] {
        surface.FillRect(QRect(0, 0, kWidth, kHeight), 0xFFFFFF);
        CMXImageTileCanvas canvas(surface.GetImage(), 0xFFFFFF);
        draw.DrawDataSetsTiled({sheet.pEngine}, sheet.pEngine, canvas);
    };
    tiled(); // builds the layer grids and every thread's fonts
    struct Times
    {
        double wallMs = 1e300;
        double cpuMs = 1e300;
    };
    auto measure = [](Times& best, auto&& frame) {
        const double cpuStart = ProcessMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best.wallMs = std::min(best.wallMs, wall);
        best.cpuMs = std::min(best.cpuMs, ProcessMilliseconds() - cpuStart);
    };
    const double cores = FreeCores();
    // The fastest frame of each kind.
    Times tiledTimes;
    for (auto _ : state)
        measure(tiledTimes, tiled);
    Times singleTimes;
    for (int i = 0; i < 5; ++i)
        measure(singleTimes, [&] { RenderOurs(sheet, draw, surface); });
    state.counters["tiled_ms"] = tiledTimes.wallMs;
    state.counters["threads"] = QThread::idealThreadCount();
    state.counters["cores_free"] = cores;
    state.counters["single_ms"] = singleTimes.wallMs;
    state.counters["speedup"] = singleTimes.wallMs / tiledTimes.wallMs;
    state.counters["work_ratio"] = tiledTimes.cpuMs / singleTimes.cpuMs;
}

} // namespace

BENCHMARK_CAPTURE(BM_RenderTiled, Full, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(BM_RenderTiled, Zoom16, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Render, Full, false, true)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_Render, Zoom16, true, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Render, FullLinesPolygons, false, false)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_Render, Zoom16LinesPolygons, true, false)->Unit(benchmark::kMillisecond)->MinTime(2);
