// The tiled paint loop of CMXDraw: the viewport cut into tiles that threads of a pool
// draw at once. Each tile runs the whole paint loop of DrawDataSets with a renderer
// of its own, on a context that paints only inside the tile, over the entities that
// reach near it; the grids of the layers are built before and only read by the tiles.
#include "Vector/Draw/MXDraw.h"

#include "Platform/HeapSettings.h"
#include "Platform/Parallel.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXVertexList.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <latch>
#include <optional>
#include <unordered_map>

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
// Grids over more entities than this have their memory taken in ahead of the build.
constexpr std::size_t kLargeGridEntities = 100000;

QThreadPool& TilePool()
{
    // Never destroyed, and its threads never end while idle: they keep the fonts they
    // made for the program's run. A thread that ended while the program exits would leave
    // its font caches behind after Qt has let go of their per-thread storage.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        threads->setExpiryTimeout(-1);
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

// Whether box a, grown by dx and dy, meets box b.
bool MeetsGrown(const CMXMBR& a, const CMXMBR& b, double dx, double dy)
{
    return !(a.m_vtMax.x + dx < b.m_vtMin.x || b.m_vtMax.x < a.m_vtMin.x - dx || a.m_vtMax.y + dy < b.m_vtMin.y ||
             b.m_vtMax.y < a.m_vtMin.y - dy);
}

// What a symbol definition's entities are and where their vertices lie, in symbol space.
struct SymbolVertices
{
    // Only points, lines and areas, whose pixels lie within a pixel or two of their vertices.
    bool bGeometryOnly = true;
    CMXMBR mbr;
};

// Each tiled render starts a new generation; a thread's definitions of an older one are
// measured again, as the definitions may have been edited in between.
std::atomic<unsigned> g_nRenderGeneration{0};

const SymbolVertices& VerticesOf(const CMXSymbol& symbol)
{
    thread_local unsigned nGeneration = ~0u;
    thread_local std::unordered_map<const CMXSymbol*, SymbolVertices> known;
    const unsigned nNow = g_nRenderGeneration.load(std::memory_order_relaxed);
    if (nGeneration != nNow) {
        known.clear();
        nGeneration = nNow;
    }
    auto it = known.find(&symbol);
    if (it != known.end())
        return it->second;
    SymbolVertices v;
    auto add = [&v](const CMXVertexList& list) {
        for (int i = 0; i < list.m_nCount; ++i)
            v.mbr.ExtendXY(list.m_arrVertex[i].x, list.m_arrVertex[i].y);
    };
    for (const CMXEntity* e : symbol.m_mxEntityList) {
        if (!e)
            continue;
        switch (e->GetType()) {
        case MX_ENTITY_POINT:
            v.mbr.Extend(static_cast<const CMXPoint&>(*e).m_vtPoint);
            break;
        case MX_ENTITY_LINE:
            add(static_cast<const CMXLine&>(*e).m_mxVertices);
            break;
        case MX_ENTITY_POLYGON:
            for (const auto& ring : static_cast<const CMXPolygon&>(*e).m_ringList)
                if (ring)
                    add(*ring);
            break;
        default:
            v.bGeometryOnly = false;
            break;
        }
    }
    return known.emplace(&symbol, v).first->second;
}

// The box of symbol-space vertices placed as the symbol entity places its definition:
// from the source frame onto the target frame, then turned about the insertion point.
CMXMBR PlacedBox(const CMXMBR& vertices, const CMXMBR& source, const CMXVertex& origin, const CMXSymbolEntity& placed)
{
    const CMXVertex& p = placed.m_vtInsertion;
    const double sx = placed.m_dScaleX, sy = placed.m_dScaleY;
    CMXMBR target;
    target.ExtendXY(p.x - (origin.x - source.m_vtMin.x) * sx, p.y - (origin.y - source.m_vtMin.y) * sy);
    target.ExtendXY(p.x + (source.m_vtMax.x - origin.x) * sx, p.y + (source.m_vtMax.y - origin.y) * sy);
    const double fx = target.GetWidth() / source.GetWidth(), fy = target.GetHeight() / source.GetHeight();
    const double r = placed.m_nRotation * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    CMXMBR box;
    for (double x : {vertices.m_vtMin.x, vertices.m_vtMax.x})
        for (double y : {vertices.m_vtMin.y, vertices.m_vtMax.y}) {
            const double dx = target.m_vtMin.x + fx * (x - source.m_vtMin.x) - p.x;
            const double dy = target.m_vtMin.y + fy * (y - source.m_vtMin.y) - p.y;
            box.ExtendXY(dx * c - dy * s + p.x, dx * s + dy * c + p.y);
        }
    return box;
}

} // namespace

std::vector<QRect> CMXDraw::CutTiles(int nTileSize, int nThreads) const
{
    const QRect viewport(QPoint(m_rcViewport.left, m_rcViewport.top),
                         QPoint(m_rcViewport.right - 1, m_rcViewport.bottom - 1));
    std::vector<QRect> tiles;
    if (viewport.isEmpty())
        return tiles;
    const int nWorkers = nThreads > 0 ? nThreads : std::max(1, QThread::idealThreadCount());
    int nSize = nTileSize;
    if (nSize <= 0) {
        const double dArea = double(viewport.width()) * viewport.height() / (kTilesPerWorker * nWorkers);
        nSize = std::max(kMinTileSize, int(std::sqrt(dArea)));
    }
    for (int y = viewport.top(); y <= viewport.bottom(); y += nSize)
        for (int x = viewport.left(); x <= viewport.right(); x += nSize)
            tiles.push_back(QRect(x, y, nSize, nSize) & viewport);
    return tiles;
}

std::vector<QRect> CMXDraw::TilesReaching(const std::vector<DrawnArea>& areas, int nTileSize, int nThreads) const
{
    // An entity's pixels lie within its device rectangle grown by its reach (and a pixel
    // more for the rounding of either conversion).
    std::vector<QRect> shown;
    shown.reserve(areas.size());
    for (const DrawnArea& area : areas) {
        const CMXMBR& box = area.box;
        if (!(box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y))
            continue;
        const QPoint a = WorldToDevice(CMXVertex(box.m_vtMin.x, box.m_vtMax.y, 0));
        const QPoint b = WorldToDevice(CMXVertex(box.m_vtMax.x, box.m_vtMin.y, 0));
        const int nGrow = std::max(area.nReach, 0) + 2;
        shown.push_back(QRect(a, b).normalized().adjusted(-nGrow, -nGrow, nGrow, nGrow));
    }
    // One part per tile, so that no two parts drawn at once share a pixel.
    std::vector<QRect> parts;
    for (const QRect& tile : CutTiles(nTileSize, nThreads)) {
        QRect part;
        for (const QRect& area : shown)
            part |= area & tile;
        if (!part.isEmpty())
            parts.push_back(part);
    }
    return parts;
}

void CMXDraw::DrawDataSetsTiled(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive,
                                CMXTileCanvas& canvas, int nTileSize, int nThreads, const std::vector<QRect>* pOnly)
{
    const std::vector<QRect> tiles = pOnly ? *pOnly : CutTiles(nTileSize, nThreads);
    if (tiles.empty())
        return;
    const int nWorkers = nThreads > 0 ? nThreads : std::max(1, QThread::idealThreadCount());

    g_nRenderGeneration.fetch_add(1, std::memory_order_relaxed);
    // The grids are independent of one another: a large map's are built side by side
    // (their first build is most of a first frame's time).
    const auto stale = PrepareTiles(dataSets, pActive);
    {
        // Their memory comes from this thread's heap, taken in ahead by its watcher.
        std::optional<CMXHeapPrefault> prefault;
        std::size_t nEntities = 0;
        for (const auto& [index, layer] : stale)
            nEntities += static_cast<std::size_t>(std::max(layer->m_mxEntityList.GetCount(), 0));
        if (nEntities >= kLargeGridEntities)
            prefault.emplace();
        for (const auto& [index, layer] : stale)
            index->Reserve(*layer);
        MXRunInParallel(stale.size(), [&stale](std::size_t i) { stale[i].first->Build(*stale[i].second); });
    }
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

int CMXDraw::ReachOf(const CMXEntity& entity) const
{
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
        return kGeometryReach + entity.GetEffectiveLineWidth() / 2 +
               (m_nViewMode == MX_MODE_REVERSE_DIRECTION ? kArrowReach : 0);
    case MX_ENTITY_POINT:
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC:
        return kGeometryReach;
    default:
        return kTileMargin;
    }
}

bool CMXDraw::ReachesTile(const CMXEntity& entity) const
{
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
    case MX_ENTITY_POINT:
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC:
        break;
    case MX_ENTITY_SYMBOL: {
        const auto& placed = static_cast<const CMXSymbolEntity&>(entity);
        // The lookups only fill this renderer's caches.
        auto& self = const_cast<CMXDraw&>(*this);
        const CMXSymbol* definition = self.FindSymbol(placed.m_nSymbolId);
        if (!definition)
            return false; // nothing is drawn
        // Drawn as a dot at the insertion point, which its rectangle holds.
        if (definition->m_mxEntityList.GetCount() == 0)
            return MeetsGrown(entity.m_mxMBR, m_mbrTile, kGeometryReach * m_vPixel.x, kGeometryReach * m_vPixel.y);
        const SymbolVertices& vertices = VerticesOf(*definition);
        // Texts, circles and nested symbols may reach past their vertices: the margin holds them.
        if (!vertices.bGeometryOnly)
            return true;
        if (!(vertices.mbr.m_vtMin.x <= vertices.mbr.m_vtMax.x && vertices.mbr.m_vtMin.y <= vertices.mbr.m_vtMax.y))
            return false; // no vertices, nothing drawn
        const CMXMBR& frame = self.SymbolSourceFrame(*definition);
        const CMXMBR placedBox = PlacedBox(vertices.mbr, frame, definition->PlacementOrigin(frame), placed);
        // A symbol's pen is one pixel wide and its points are three-pixel dots.
        return MeetsGrown(placedBox, m_mbrTile, kGeometryReach * m_vPixel.x, kGeometryReach * m_vPixel.y);
    }
    default:
        return true; // texts and styled lines: the tile's margin holds them
    }
    const int nReach = ReachOf(entity);
    return MeetsGrown(entity.m_mxMBR, m_mbrTile, nReach * m_vPixel.x, nReach * m_vPixel.y);
}
