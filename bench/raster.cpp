// Raster images under the map: repaint time while panning and zooming over a 20,000 x
// 20,000 bilevel scan (CCITT G4 in strips of 8 rows, and the same scan as one strip, as
// scanners often write it, placed by a world file) and a 10,000 x 10,000 RGB image
// (deflate, tiles of 256) in a 1600 x 1000 view, and the peak memory of the map export
// to a GeoTIFF page.
//
// BM_Pan: the view steps 40 pixels right (and wraps) at one zoom; each frame draws what
// it shows, decoding only the blocks that came into sight. Time is per frame after the
// first, whose time is "cold_ms". BM_PanScanOneStrip against BM_PanScan compares the
// one-strip scan with the 8-row strips (the goal: within 2x, first draw and per pan).
// BM_Zoom: the view cycles through zooms 1:1, 1:2, ..., about the centre; the first
// cycle decodes, the later ones come from the kept blocks. Time is per frame; "cold_ms"
// is the first frame, of the whole image (everything decoded once).
// BM_ExportPeakMemory: exports the generated benchmark sheet (300,000 entities) and
// reports how far the process's peak resident memory rose above what it held before,
// in MB, against the peer
// figure of the page held whole as grey (8504 x 12283 bytes, 99.6 MB).
//
// The images are written once into the folder in KARTOVIA_BENCH_DIR (default /tmp).
#include "BenchSheet.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/ui/MXImageDrawer.h"
#include "ImageEngine/ui/MXMapBandRenderer.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <gdal_priv.h>
#include <tiffio.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kViewW = 1600;
constexpr int kViewH = 1000;

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_raster";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

std::string BenchDir()
{
    const char* dir = std::getenv("KARTOVIA_BENCH_DIR");
    return dir ? dir : "/tmp";
}

// A pixel of the scan: a grid of thin lines and some contour-like curves; 1 white.
int ScanPixel(int x, int y)
{
    return (x % 200 < 2 || y % 150 < 2 || (x * x + y * 7) % 9973 < 20) ? 0 : 1;
}

// The scan as one G4 strip (written row by row, as a scanner writes it), half a map
// unit per pixel by its world file.
std::string MakeOneStripScan()
{
    constexpr int size = 20000;
    const std::string path = BenchDir() + "/kartovia_bench_scan_one_strip.tif";
    if (std::filesystem::exists(path))
        return path;
    const std::string temp = path + ".part";
    TIFF* tif = TIFFOpen(temp.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, size);
    std::vector<std::uint8_t> row(size / 8);
    for (int y = 0; y < size; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < size; ++x)
            if (ScanPixel(x, y))
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(tif);
    std::ofstream(BenchDir() + "/kartovia_bench_scan_one_strip.tfw") << "0.5\n0\n0\n-0.5\n0.25\n"
                                                                     << size * 0.5 - 0.25 << "\n";
    std::filesystem::rename(temp, path);
    return path;
}

// Writes the image once; later runs reuse it.
std::string MakeImage(bool bScan)
{
    const int size = bScan ? 20000 : 10000;
    const std::string path = BenchDir() + (bScan ? "/kartovia_bench_scan.tif" : "/kartovia_bench_rgb.tif");
    if (std::filesystem::exists(path))
        return path;
    GDALAllRegister();
    char** options = nullptr;
    if (bScan) {
        options = CSLSetNameValue(options, "NBITS", "1");
        options = CSLSetNameValue(options, "COMPRESS", "CCITTFAX4");
        options = CSLSetNameValue(options, "BLOCKYSIZE", "8");
    } else {
        options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
        options = CSLSetNameValue(options, "TILED", "YES");
        options = CSLSetNameValue(options, "PHOTOMETRIC", "RGB");
    }
    const std::string temp = path + ".part";
    GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(temp.c_str(), size, size, bScan ? 1 : 3,
                                                                               GDT_Byte, options);
    CSLDestroy(options);
    // Half a map unit per pixel (a pixel size of exactly 1 would count as no georeference).
    double gt[6] = {0, 0.5, 0, size * 0.5, 0, -0.5};
    ds->SetGeoTransform(gt);
    std::vector<std::uint8_t> pixels(std::size_t(size) * 64);
    for (int b = 1; b <= ds->GetRasterCount(); ++b)
        for (int top = 0; top < size; top += 64) {
            const int rows = std::min(64, size - top);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < size; ++x) {
                    const int gy = top + y;
                    // A scan, or a photo of gradients.
                    pixels[std::size_t(y) * size + x] =
                        bScan ? std::uint8_t(ScanPixel(x, gy)) : std::uint8_t((x * b + gy * (4 - b)) / 37);
                }
            ds->GetRasterBand(b)->RasterIO(GF_Write, 0, top, size, rows, pixels.data(), size, rows, GDT_Byte, 0, 0,
                                           nullptr);
        }
    GDALClose(ds);
    std::filesystem::rename(temp, path);
    return path;
}

struct Scene
{
    CMXImgEngine engine;
    CMXImageDrawer drawer;
    QImage picture{kViewW, kViewH, QImage::Format_RGB32};
    int size = 0;

    explicit Scene(bool bScan, bool bOneStrip = false) : size(bScan ? 20000 : 10000)
    {
        engine.AddImage(bOneStrip ? MakeOneStripScan() : MakeImage(bScan));
    }
    // Draws the view with its upper-left corner at image pixel (x, y), `zoom` image
    // pixels to a view pixel.
    void Frame(double x, double y, double zoom)
    {
        const double scale = zoom * 0.5;
        x *= 0.5;
        y = (size - y) * 0.5;
        picture.fill(Qt::black);
        CMXDraw draw;
        draw.SetViewport(0, 0, kViewW, kViewH);
        draw.SetWorldWindow(CMXMBR(x, y - kViewH * scale, x + kViewW * scale, y));
        drawer.Draw(engine, picture, draw, picture.rect());
    }
};

void Pan(benchmark::State& state, bool bScan, bool bOneStrip = false, bool bUp = false)
{
    App();
    Scene scene(bScan, bOneStrip);
    const double zoom = double(state.range(0));
    double x = 0;
    double y = bUp ? scene.size * 0.75 : scene.size * 0.25;
    const auto start = std::chrono::steady_clock::now();
    scene.Frame(x, y, zoom);
    state.counters["cold_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state) {
        if (bUp) {
            // Upwards: every row that comes into sight lies above those decoded before.
            y -= 40 * zoom;
            if (y < 0)
                y = scene.size * 0.75;
        } else {
            x += 40 * zoom;
            if (x + kViewW * zoom > scene.size)
                x = 0;
        }
        scene.Frame(x, y, zoom);
    }
}

void Zoom(benchmark::State& state, bool bScan)
{
    App();
    Scene scene(bScan);
    std::vector<double> scales;
    for (double s = 1; s * kViewW < scene.size * 2; s *= 2)
        scales.push_back(s);
    const auto start = std::chrono::steady_clock::now();
    scene.Frame(0, 0, double(scene.size) / kViewH);
    const double cold = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::size_t i = 0;
    for (auto _ : state) {
        const double s = scales[i++ % scales.size()];
        const double c = scene.size / 2.0;
        scene.Frame(c - kViewW * s / 2, c - kViewH * s / 2, s);
    }
    state.counters["cold_ms"] = cold;
    state.counters["levels"] = double(scales.size());
}

void BM_PanScan(benchmark::State& state)
{
    Pan(state, true);
}
void BM_PanScanOneStrip(benchmark::State& state)
{
    Pan(state, true, true);
}
void BM_PanScanUp(benchmark::State& state)
{
    Pan(state, true, false, true);
}
void BM_PanScanOneStripUp(benchmark::State& state)
{
    Pan(state, true, true, true);
}
void BM_PanRgb(benchmark::State& state)
{
    Pan(state, false);
}
void BM_ZoomScan(benchmark::State& state)
{
    Zoom(state, true);
}
void BM_ZoomRgb(benchmark::State& state)
{
    Zoom(state, false);
}
// Image pixels per view pixel: 1:1 and zoomed out by 4.
BENCHMARK(BM_PanScan)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_PanScanOneStrip)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_PanScanUp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_PanScanOneStripUp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_PanRgb)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_ZoomScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_ZoomRgb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atol(line.c_str() + key.size() + 1);
    return 0;
}

void BM_ExportPeakMemory(benchmark::State& state)
{
    App();
    MXInstallMapBandRenderer();
    std::unique_ptr<bench::Sheet> sheet = bench::MakeSheet();
    CMXMapFileSet fileSet;
    fileSet.Add(sheet->pOwned.release());
    fileSet.m_nActiveId = sheet->pEngine->m_nDataSetId;
    sheet->pEngine->RecalcExtent();
    const std::string path = BenchDir() + "/kartovia_bench_export.tif";
    // The peak is reset first, so that building the sheet does not hide the export's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS");
    for (auto _ : state) {
        CMXImgEngine engine;
        if (engine.ExportDrawnMapAsGeoTiff(path, fileSet) != 1)
            state.SkipWithError("export failed");
    }
    state.counters["peak_growth_MB"] = double(StatusKb("VmHWM") - before) / 1024.0;
    state.counters["whole_page_grey_MB"] = 8504.0 * 12283.0 / (1024.0 * 1024.0);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ExportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
