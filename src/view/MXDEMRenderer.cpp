#include "view/MXDEMRenderer.h"

#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Vector/Draw/MXDraw.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// The world window clipped to the grid's extent; false when they do not meet.
bool VisibleGridPart(const CSDM& grid, const CMXDraw& draw, CMXMBR& visible)
{
    if (!grid.m_pHeights || grid.m_nColumns <= 0 || grid.m_nRows <= 0 || !(grid.m_dCellSizeX > 0.0) ||
        !(grid.m_dCellSizeY > 0.0))
        return false;
    const CMXMBR& window = draw.m_mbrWorld;
    // The grid's cells: half a cell beyond the outer nodes on every side.
    const CMXMBR cells = grid.GetMBR();
    visible.m_vtMin.x = std::max(window.m_vtMin.x, cells.m_vtMin.x);
    visible.m_vtMin.y = std::max(window.m_vtMin.y, cells.m_vtMin.y);
    visible.m_vtMax.x = std::min(window.m_vtMax.x, cells.m_vtMax.x);
    visible.m_vtMax.y = std::min(window.m_vtMax.y, cells.m_vtMax.y);
    return visible.m_vtMax.x > visible.m_vtMin.x && visible.m_vtMax.y > visible.m_vtMin.y;
}

// The node whose cell holds the coordinate: the nearest, within 0 .. nCount - 1.
int NearestNode(double value, double dOrigin, double dCellSize, int nCount)
{
    return std::clamp(int(std::floor((value - dOrigin) / dCellSize + 0.5)), 0, nCount - 1);
}

// World width and height of one pixel.
bool PixelSize(const CMXDraw& draw, double& kx, double& ky)
{
    const CMXVertex p00 = draw.DeviceToWorld(QPoint(0, 0));
    kx = draw.DeviceToWorld(QPoint(1, 0)).x - p00.x;
    ky = p00.y - draw.DeviceToWorld(QPoint(0, 1)).y;
    return kx > 0.0 && ky > 0.0 && std::isfinite(kx) && std::isfinite(ky);
}

// Samples needed along one axis: the span over the step, rounded up, plus one.
int SampleCount(double dSpan, double dStep)
{
    const double q = dSpan / dStep;
    const double n = std::floor(q);
    return int(n) + (q > n ? 1 : 0) + 1;
}

// Runs fn(first, last) over [0, n) in contiguous parts on the machine's cores; the parts
// write disjoint rows, so they need no locking.
template <class Fn> void ForRowRanges(int n, Fn fn)
{
    const int nParts = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, n / 64));
    if (nParts <= 1) {
        fn(0, n);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(nParts));
    for (int k = 0; k < nParts; ++k)
        workers.emplace_back(fn, int(std::int64_t(n) * k / nParts), int(std::int64_t(n) * (k + 1) / nParts));
    for (std::thread& worker : workers)
        worker.join();
}

constexpr double kGlobalAmbient = 0.2;
constexpr double kLightAmbient = 0.1;
constexpr double kLightDiffuse = 0.8;

} // namespace

CMXDEMRenderer::~CMXDEMRenderer() = default;

int CMXDEMRenderer::PixelsPerSample(double dMinCellSize, double dPixelWidth)
{
    if (!(dPixelWidth > 0.0))
        return 1;
    const double q = std::trunc(dMinCellSize / dPixelWidth);
    return q >= 1.0 ? int(std::min(q, 1e6)) : 1;
}

namespace {

// The height on the two triangles of cell (i, j) at node coordinates (fx, fy), which may
// lie beyond the cell; the cell's east and north nodes are used only where the grid has
// them. False where a node it needs has no height.
bool HeightOnCell(const CSDM& grid, int i, int j, double fx, double fy, double& z)
{
    const double dx = fx - i, dy = fy - j;
    const bool bEast = i < grid.m_nColumns - 1, bNorth = j < grid.m_nRows - 1;
    const std::size_t k = std::size_t(j) * std::size_t(grid.m_nColumns) + std::size_t(i);
    const std::size_t north = std::size_t(grid.m_nColumns);
    const double* g = grid.m_pHeights;
    const std::uint8_t* valid = grid.GetValidity();
    if (dx + dy > 1.0 && bEast && bNorth) {
        if (!valid[k + north + 1] || !valid[k + 1] || !valid[k + north])
            return false;
        const double g11 = g[k + north + 1];
        z = g11 + (g[k + 1] - g11) * (1.0 - dy) + (g[k + north] - g11) * (1.0 - dx);
        return true;
    }
    if (!valid[k] || (bEast && !valid[k + 1]) || (bNorth && !valid[k + north]))
        return false;
    const double g00 = g[k];
    z = g00;
    if (bEast)
        z += (g[k + 1] - g00) * dx;
    if (bNorth)
        z += (g[k + north] - g00) * dy;
    return true;
}

// The height on the cells' planes at node coordinates (fx, fy). Beyond the outer nodes
// the outer cell's planes go on where its nodes have heights, else the edge's height
// holds.
bool HeightOnCellPlanes(const CSDM& grid, double fx, double fy, double& z)
{
    if (!grid.m_pHeights || !grid.GetValidity() || !std::isfinite(fx) || !std::isfinite(fy))
        return false;
    const double dLastX = grid.m_nColumns - 1, dLastY = grid.m_nRows - 1;
    if (fx < 0.0 || fy < 0.0 || fx > dLastX || fy > dLastY) {
        const int i = std::clamp(int(std::floor(std::clamp(fx, -1.0, dLastX))), 0, std::max(0, grid.m_nColumns - 2));
        const int j = std::clamp(int(std::floor(std::clamp(fy, -1.0, dLastY))), 0, std::max(0, grid.m_nRows - 2));
        if (HeightOnCell(grid, i, j, std::clamp(fx, -2.0, dLastX + 2.0), std::clamp(fy, -2.0, dLastY + 2.0), z))
            return true;
        fx = std::clamp(fx, 0.0, dLastX);
        fy = std::clamp(fy, 0.0, dLastY);
    }
    return HeightOnCell(grid, int(fx), int(fy), fx, fy, z);
}

} // namespace

bool CMXDEMRenderer::InterpolateHeight(const CSDM& grid, double x, double y, double& z)
{
    const double fx = (x - grid.m_dOriginX) / grid.m_dCellSizeX;
    const double fy = (y - grid.m_dOriginY) / grid.m_dCellSizeY;
    // The grid covers its cells, half a cell beyond the outer nodes: there the slope of
    // the outer cell goes on, so that the relief keeps its shading up to the grid's edge
    // (a height held level there would show as a flat band along the edges). A point on
    // the outer edge may come out a hair beyond it in map coordinates far from zero: it
    // still belongs to the grid, else the outer row of cells would not be drawn.
    constexpr double kEdgeSlack = 1e-7;
    if (!(fx >= -0.5 - kEdgeSlack) || !(fy >= -0.5 - kEdgeSlack) || fx > grid.m_nColumns - 0.5 + kEdgeSlack ||
        fy > grid.m_nRows - 0.5 + kEdgeSlack)
        return false;
    return HeightOnCellPlanes(grid, fx, fy, z);
}

bool CMXDEMRenderer::SampleWindow(const CSDM& grid, const CMXDraw& draw, MXReliefSamples& samples)
{
    CMXMBR visible;
    double kx = 0.0, ky = 0.0;
    if (!VisibleGridPart(grid, draw, visible) || !PixelSize(draw, kx, ky))
        return false;
    const double cmin = std::min(grid.m_dCellSizeX, grid.m_dCellSizeY);
    samples.nPixelsPerSample = PixelsPerSample(cmin, kx);
    samples.dStep = kx * samples.nPixelsPerSample;
    samples.nColumns = SampleCount(visible.GetWidth(), samples.dStep);
    samples.nRows = SampleCount(visible.GetHeight(), samples.dStep);
    samples.dMinX = visible.m_vtMin.x;
    samples.dMinY = visible.m_vtMin.y;
    samples.dMaxX = visible.m_vtMax.x;
    samples.dMaxY = visible.m_vtMax.y;
    const std::size_t n = std::size_t(samples.nColumns) * std::size_t(samples.nRows);
    samples.z.assign(n, 0.0f);
    samples.valid.assign(n, 0);
    // Heights in pixel units, so that heights and ground distances share one scale.
    const double dScale = samples.nPixelsPerSample / samples.dStep;
    ForRowRanges(samples.nRows, [&grid, &samples, dScale](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const double y = samples.dMinY + r * samples.dStep;
            for (int c = 0; c < samples.nColumns; ++c) {
                double z = 0.0;
                // The last row and column may lie beyond the sampled part, where the
                // facets are cut: their heights continue the cells' planes.
                const double x = samples.dMinX + c * samples.dStep;
                const bool bBeyond = x > samples.dMaxX || y > samples.dMaxY;
                if (!(bBeyond ? HeightOnCellPlanes(grid, (x - grid.m_dOriginX) / grid.m_dCellSizeX,
                                                   (y - grid.m_dOriginY) / grid.m_dCellSizeY, z)
                              : InterpolateHeight(grid, x, y, z)))
                    continue;
                const std::size_t k = std::size_t(r) * std::size_t(samples.nColumns) + std::size_t(c);
                samples.z[k] = float(z * dScale);
                samples.valid[k] = 1;
            }
        }
    });
    return true;
}

CMXVertex CMXDEMRenderer::Normalize(const CMXVertex& v)
{
    float length = float(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    if (length == 0.0f)
        length = 1.0f;
    return CMXVertex(v.x / length, v.y / length, v.z / length);
}

CMXVertex CMXDEMRenderer::FaceNormal(const CMXVertex& p1, const CMXVertex& p2, const CMXVertex& p3)
{
    const CMXVertex a = p1 - p2, b = p2 - p3;
    return Normalize(CMXVertex(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x));
}

double CMXDEMRenderer::ShadeOf(const CMXVertex& normal)
{
    // The light stands at (-0.5, -0.5, 1), infinitely far: south-west, above.
    static const CMXVertex light = Normalize(CMXVertex(-0.5, -0.5, 1.0));
    const double d = normal.x * light.x + normal.y * light.y + normal.z * light.z;
    return std::min(1.0, kGlobalAmbient + kLightAmbient + kLightDiffuse * std::max(0.0, d));
}

void CMXDEMRenderer::DrawRelief(QImage& surface, const CMXDraw& draw, const QRect& client) const
{
    MXReliefSamples samples;
    if (!m_pDEM || surface.depth() != 32 || !SampleWindow(*m_pDEM, draw, samples))
        return;
    const QRect area = client & surface.rect();
    if (area.isEmpty())
        return;
    const int L = samples.nPixelsPerSample;
    const QPoint o = draw.WorldToDevice(CMXVertex(samples.dMinX, samples.dMinY, 0.0));
    // The relief ends where the sampled part ends, not at the last whole facet.
    const QPoint far = draw.WorldToDevice(CMXVertex(samples.dMaxX, samples.dMaxY, 0.0));
    // Facet (r, c) spans the samples r..r+1 and c..c+1: device columns o.x + c L to
    // o.x + (c + 1) L - 1 and rows o.y - (r + 1) L to o.y - r L - 1.
    const int c0 = std::max(0, (area.left() - o.x()) / L - 1);
    const int c1 = std::min(samples.nColumns - 2, (area.right() - o.x()) / L + 1);
    const int r0 = std::max(0, (o.y() - 1 - area.bottom()) / L - 1);
    const int r1 = std::min(samples.nRows - 2, (o.y() - area.top()) / L + 1);
    if (r1 < r0)
        return;
    // The rows are reached through the picture's bits, taken once: the workers must not
    // make the image detach.
    uchar* const bits = surface.bits();
    const qsizetype nBytesPerLine = surface.bytesPerLine();
    ForRowRanges(r1 - r0 + 1, [&, r0](int first, int last) {
        for (int r = r0 + first; r < r0 + last; ++r) {
            const double yr = double(r) * L;
            const int yTop = std::max({area.top(), o.y() - (r + 1) * L, far.y()});
            const int yBottom = std::min(area.bottom(), o.y() - r * L - 1);
            if (yTop > yBottom)
                continue;
            for (int c = c0; c <= c1; ++c) {
                if (!samples.IsValid(r, c) || !samples.IsValid(r + 1, c) || !samples.IsValid(r, c + 1) ||
                    !samples.IsValid(r + 1, c + 1))
                    continue;
                const int xLeft = std::max(area.left(), o.x() + c * L);
                const int xRight = std::min({area.right(), o.x() + (c + 1) * L - 1, far.x() - 1});
                if (xLeft > xRight)
                    continue;
                const double x = double(c) * L;
                const CMXVertex a(x, yr + L, samples.At(r + 1, c));
                const CMXVertex b(x, yr, samples.At(r, c));
                const CMXVertex cc(x + L, yr, samples.At(r, c + 1));
                const CMXVertex d(x + L, yr + L, samples.At(r + 1, c + 1));
                const CMXVertex normal = Normalize(FaceNormal(a, b, cc) + FaceNormal(cc, d, a));
                const int grey = int(std::lround(ShadeOf(normal) * 255.0));
                const QRgb pixel = qRgb(grey, grey, grey);
                for (int y = yTop; y <= yBottom; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(bits + y * nBytesPerLine);
                    std::fill(line + xLeft, line + xRight + 1, pixel);
                }
            }
        }
    });
}

short CMXDEMRenderer::DrawLegendCells(QImage& surface, const CMXDraw& draw, const QRect& client,
                                      const CMXLegendTable& legend) const
{
    if (!m_pDEM || !m_pDEM->m_pHeights)
        return 0;
    const CSDM& grid = *m_pDEM;
    CMXMBR visible;
    double kx = 0.0, ky = 0.0;
    const QRect area = client & surface.rect();
    if (surface.depth() != 32 || area.isEmpty() || !VisibleGridPart(grid, draw, visible) || !PixelSize(draw, kx, ky))
        return 1;
    // The node of each pixel column and row, from the pixel's centre; -1 off the grid.
    const CMXVertex topLeft = draw.DeviceToWorld(QPoint(0, 0));
    std::vector<int> columns(std::size_t(area.width()), -1);
    for (int px = area.left(); px <= area.right(); ++px) {
        const double x = topLeft.x + (px + 0.5) * kx;
        if (x >= visible.m_vtMin.x && x < visible.m_vtMax.x)
            columns[std::size_t(px - area.left())] =
                NearestNode(x, grid.m_dOriginX, grid.m_dCellSizeX, grid.m_nColumns);
    }
    for (int py = area.top(); py <= area.bottom(); ++py) {
        const double y = topLeft.y - (py + 0.5) * ky;
        if (!(y >= visible.m_vtMin.y && y < visible.m_vtMax.y))
            continue;
        const int j = NearestNode(y, grid.m_dOriginY, grid.m_dCellSizeY, grid.m_nRows);
        auto* line = reinterpret_cast<QRgb*>(surface.scanLine(py));
        int nLastColumn = -1;
        QRgb pixel = 0;
        bool bLastValid = false;
        for (int px = area.left(); px <= area.right(); ++px) {
            const int i = columns[std::size_t(px - area.left())];
            if (i < 0)
                continue;
            if (i != nLastColumn) {
                nLastColumn = i;
                bLastValid = grid.IsValid(i, j);
                if (bLastValid) {
                    const std::uint32_t cr = legend.ColorOf(grid.GetHeight(i, j));
                    pixel = qRgb(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
                }
            }
            if (bLastValid)
                line[px] = pixel;
        }
    }
    return 1;
}
