// The tiled paint loop of CMXDraw: the viewport cut into tiles that threads of a pool
// draw at once. Each tile runs the whole paint loop of DrawDataSets with a renderer
// of its own, on a context that paints only inside the tile, over the entities that
// reach near it; the grids of the layers are built before and only read by the tiles.
#include "Vector/Draw/MXDraw.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <latch>

namespace {

// How far beyond its tile a tile still takes entities, in pixels: what is drawn may
// reach past an entity's box by a wide pen's half, a direction arrow or a text's
// glyphs rounded up.
constexpr int kTileMargin = 32;
// Tiles per worker when the caller leaves the size open: enough that a tile of dense
// map does not hold up the others.
constexpr int kTilesPerWorker = 4;
constexpr int kMinTileSize = 64;
// How far the pixels of a line, an area's outline, a point or a circle may reach past
// its box besides half its pen: the rounding to whole pixels, a cap, a dot's side and
// the radius of a small circle sized from a rounded reference length.
constexpr int kGeometryReach = 6;
// The direction arrow at the end of every line in that view mode.
constexpr int kArrowReach = 10;

QThreadPool& TilePool()
{
    // Never destroyed: its threads keep the fonts they made for the program's run.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return threads;
    }();
    return *pool;
}

// The common part of two windows; false when they do not meet.
bool Overlap(const CMXMBR& a, const CMXMBR& b, CMXMBR& common)
{
    const double x0 = std::max(a.m_vtMin.x, b.m_vtMin.x), x1 = std::min(a.m_vtMax.x, b.m_vtMax.x);
    const double y0 = std::max(a.m_vtMin.y, b.m_vtMin.y), y1 = std::min(a.m_vtMax.y, b.m_vtMax.y);
    if (!(x0 <= x1 && y0 <= y1))
        return false;
    common = CMXMBR(x0, y0, x1, y1);
    return true;
}

} // namespace

void CMXDraw::DrawDataSetsTiled(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive,
                                CMXTileCanvas& canvas, int nTileSize, int nThreads)
{
    const QRect viewport(QPoint(m_rcViewport.left, m_rcViewport.top),
                         QPoint(m_rcViewport.right - 1, m_rcViewport.bottom - 1));
    if (viewport.isEmpty())
        return;
    const int nWorkers = nThreads > 0 ? nThreads : std::max(1, QThread::idealThreadCount());
    int nSize = nTileSize;
    if (nSize <= 0) {
        const double dArea = double(viewport.width()) * viewport.height() / (kTilesPerWorker * nWorkers);
        nSize = std::max(kMinTileSize, int(std::sqrt(dArea)));
    }
    std::vector<QRect> tiles;
    for (int y = viewport.top(); y <= viewport.bottom(); y += nSize)
        for (int x = viewport.left(); x <= viewport.right(); x += nSize)
            tiles.push_back(QRect(x, y, nSize, nSize) & viewport);

    PrepareTiles(dataSets, pActive);
    const CMXMBR cull = CullWindow();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        CMXDraw tile;
        tile.m_rcViewport = m_rcViewport;
        tile.m_mbrWorld = m_mbrWorld;
        tile.m_crBackground = m_crBackground;
        tile.m_crHighlight = m_crHighlight;
        tile.m_nLogPixelsX = m_nLogPixelsX;
        tile.m_nLogPixelsY = m_nLogPixelsY;
        tile.m_nViewMode = m_nViewMode;
        tile.m_bUseSpatialIndex = m_bUseSpatialIndex;
        tile.m_pSharedIndexes = m_pSharedIndexes ? m_pSharedIndexes : &m_layerIndexes;
        tile.m_bTile = true;
        tile.m_vPixel = DeviceSizeToWorld(1, 1);
        for (std::size_t i = next++; i < tiles.size(); i = next++) {
            const QRect& r = tiles[i];
            const CMXVertex a = DeviceToWorld(r.topLeft() - QPoint(kTileMargin, kTileMargin));
            const CMXVertex b = DeviceToWorld(r.bottomRight() + QPoint(kTileMargin + 1, kTileMargin + 1));
            // An entity meets both windows exactly when it meets their common part.
            if (!Overlap(cull, CMXMBR(a.x, a.y, b.x, b.y), tile.m_mbrCull))
                continue;
            const CMXVertex c = DeviceToWorld(r.topLeft());
            const CMXVertex d = DeviceToWorld(r.bottomRight() + QPoint(1, 1));
            tile.m_mbrTile = CMXMBR(c.x, c.y, d.x, d.y);
            const std::unique_ptr<CMXDeviceContext> dc = canvas.OpenTile(r);
            tile.m_pDC = dc.get();
            tile.DrawDataSets(dataSets, pActive);
            tile.m_pDC = nullptr;
        }
    };
    const int nHelpers = std::min(nWorkers, int(tiles.size())) - 1;
    std::latch done(std::max(nHelpers, 0));
    for (int i = 0; i < nHelpers; ++i)
        TilePool().start([&] {
            work();
            done.count_down();
        });
    work();
    done.wait();
    m_pCurrentEngine = pActive;
}

bool CMXDraw::ReachesTile(const CMXEntity& entity)
{
    int nReach = kGeometryReach;
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
        nReach += entity.GetEffectiveLineWidth() / 2 + (m_nViewMode == MX_MODE_REVERSE_DIRECTION ? kArrowReach : 0);
        break;
    case MX_ENTITY_POINT:
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC:
        break;
    case MX_ENTITY_SYMBOL:
        return SymbolReachesTile(static_cast<const CMXSymbolEntity&>(entity));
    default:
        return true; // texts and styled lines: the tile's margin holds them
    }
    const double dx = nReach * m_vPixel.x, dy = nReach * m_vPixel.y;
    const CMXMBR& e = entity.m_mxMBR;
    const CMXMBR& t = m_mbrTile;
    return !(e.m_vtMax.x + dx < t.m_vtMin.x || t.m_vtMax.x < e.m_vtMin.x - dx || e.m_vtMax.y + dy < t.m_vtMin.y ||
             t.m_vtMax.y < e.m_vtMin.y - dy);
}

bool CMXDraw::SymbolReachesTile(const CMXSymbolEntity& symbol)
{
    const CMXSymbol* definition = FindSymbol(symbol.m_nSymbolId);
    if (!definition)
        return false; // nothing is drawn
    const SymbolFrame& frame = SymbolFrameOf(*definition);
    // Texts, circles and nested symbols may reach past their boxes: the tile's margin holds them.
    if (!frame.bGeometryOnly)
        return true;
    const CMXMBR& v = frame.mbrVertices;
    if (!(v.m_vtMin.x <= v.m_vtMax.x && v.m_vtMin.y <= v.m_vtMax.y))
        return false; // no vertices, nothing drawn
    // The vertices' box placed as DrawSymbolAt places the definition: onto the target
    // frame, then turned about the insertion point.
    const CMXMBR& s = frame.mbr;
    const CMXVertex& o = definition->m_vtOrigin;
    const CMXVertex& p = symbol.m_vtInsertion;
    const double sx = symbol.m_dScaleX, sy = symbol.m_dScaleY;
    CMXMBR t;
    t.ExtendXY(p.x - (o.x - s.m_vtMin.x) * sx, p.y - (o.y - s.m_vtMin.y) * sy);
    t.ExtendXY(p.x + (s.m_vtMax.x - o.x) * sx, p.y + (s.m_vtMax.y - o.y) * sy);
    const double fx = t.GetWidth() / s.GetWidth(), fy = t.GetHeight() / s.GetHeight();
    const double r = symbol.m_nRotation * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), n = std::sin(r);
    CMXMBR placed;
    for (double x : {v.m_vtMin.x, v.m_vtMax.x})
        for (double y : {v.m_vtMin.y, v.m_vtMax.y}) {
            const double dx = t.m_vtMin.x + fx * (x - s.m_vtMin.x) - p.x;
            const double dy = t.m_vtMin.y + fy * (y - s.m_vtMin.y) - p.y;
            placed.ExtendXY(dx * c - dy * n + p.x, dx * n + dy * c + p.y);
        }
    // A symbol's pen is one pixel wide; its points are three-pixel dots.
    const double rx = kGeometryReach * m_vPixel.x, ry = kGeometryReach * m_vPixel.y;
    const CMXMBR& tile = m_mbrTile;
    return !(placed.m_vtMax.x + rx < tile.m_vtMin.x || tile.m_vtMax.x < placed.m_vtMin.x - rx ||
             placed.m_vtMax.y + ry < tile.m_vtMin.y || tile.m_vtMax.y < placed.m_vtMin.y - ry);
}
