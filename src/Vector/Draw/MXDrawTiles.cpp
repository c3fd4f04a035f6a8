// The tiled paint loop of CMXDraw: the viewport cut into tiles that threads of a pool
// draw at once. Each tile runs the whole paint loop of DrawDataSets with a renderer
// of its own, on a context that paints only inside the tile, over the entities that
// reach near it; the grids of the layers are built before and only read by the tiles.
#include "Vector/Draw/MXDraw.h"

#include "Platform/HeapSettings.h"
#include "Platform/Parallel.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXVectorEngine.h"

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

// How far beyond its tile a tile takes the entities of a layer of lines, areas and
// points: what is drawn may reach past an entity's box by a wide pen's half or a
// direction arrow. Texts, symbols and styled lines widen it as far as they draw.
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

// Whether box a, grown by dx and dy, meets box b.
bool MeetsGrown(const CMXMBR& a, const CMXMBR& b, double dx, double dy)
{
    return !(a.m_vtMax.x + dx < b.m_vtMin.x || b.m_vtMax.x < a.m_vtMin.x - dx || a.m_vtMax.y + dy < b.m_vtMin.y ||
             b.m_vtMax.y < a.m_vtMin.y - dy);
}

// What a symbol definition's entities are and where they lie, in symbol space.
struct SymbolVertices
{
    // Only points, lines, areas, circles, ellipses and arcs, whose pixels lie within a
    // pixel or two of their rectangles (a circle's within its radius as drawn of its
    // centre). Texts, nested symbols and styled lines are placed otherwise.
    bool bKnown = true;
    CMXMBR mbr;
    // The largest radius of a circle of the definition.
    double dRadius = 0.0;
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
        case MX_ENTITY_CIRCLE: {
            const auto& circle = static_cast<const CMXCircle&>(*e);
            v.mbr.Extend(circle.m_vtCentre);
            v.dRadius = std::max(v.dRadius, std::fabs(circle.m_dRadius));
            break;
        }
        case MX_ENTITY_ELLIPSE:
        case MX_ENTITY_ARC:
            // Their outlines lie within their rectangles.
            v.mbr.ExtendXY(e->m_mxMBR.m_vtMin.x, e->m_mxMBR.m_vtMin.y);
            v.mbr.ExtendXY(e->m_mxMBR.m_vtMax.x, e->m_mxMBR.m_vtMax.y);
            break;
        default:
            v.bKnown = false;
            break;
        }
    }
    return known.emplace(&symbol, v).first->second;
}

bool IsEmpty(const CMXMBR& box)
{
    return !(box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y);
}

// The box of symbol-space vertices placed as a symbol at the point with the scales and
// rotation places its definition: from the source frame onto the target frame, then
// turned about the point.
CMXMBR PlacedBox(const CMXMBR& vertices, const CMXMBR& source, const CMXVertex& origin, const CMXVertex& p, double sx,
                 double sy, int nRotation)
{
    CMXMBR target;
    target.ExtendXY(p.x - (origin.x - source.m_vtMin.x) * sx, p.y - (origin.y - source.m_vtMin.y) * sy);
    target.ExtendXY(p.x + (source.m_vtMax.x - origin.x) * sx, p.y + (source.m_vtMax.y - origin.y) * sy);
    const double fx = target.GetWidth() / source.GetWidth(), fy = target.GetHeight() / source.GetHeight();
    const double r = nRotation * 3.14159265358979323846 / 180.0;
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

// How far past its vertices' box a symbol definition's circles draw, in pixels: a circle
// is drawn about its centre with its radius scaled by the y scale.
int CircleReach(const CMXDraw& draw, const SymbolVertices& vertices, double dScaleY)
{
    return vertices.dRadius > 0 ? std::abs(draw.LengthToPixels(vertices.dRadius * std::fabs(dScaleY), 0.25, 2.0)) + 1
                                : 0;
}

// Glyphs may show a little outside their cells (overhangs, accents), more as they grow.
int GlyphMargin(int nHeight)
{
    return 2 + nHeight / 4;
}

int Add(long long a, long long b)
{
    return int(std::min<long long>(a + b, CMXDraw::kReachUnknown));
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
        if (area.nReach >= kReachUnknown) {
            // Where it draws is not known: the whole picture.
            shown.assign(1, QRect(QPoint(m_rcViewport.left, m_rcViewport.top),
                                  QPoint(m_rcViewport.right - 1, m_rcViewport.bottom - 1)));
            break;
        }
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
        tile.m_pCurrentEngine = pActive;
        for (std::size_t i = next++; i < tiles.size(); i = next++) {
            const QRect& r = tiles[i];
            // Entities are taken as a whole render takes them, then those that reach the
            // tile (each layer gathers them within its reach of it).
            tile.m_mbrCull = cull;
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

double CMXDraw::PixelsPerUnit() const
{
    const double w = m_mbrWorld.GetWidth();
    return w > 0 ? (m_rcViewport.right - m_rcViewport.left) / w : 0.0;
}

int CMXDraw::ReachOf(const CMXEntity& entity) const
{
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
        return kGeometryReach + entity.GetEffectiveLineWidth() / 2 +
               (m_nViewMode == MX_MODE_REVERSE_DIRECTION ? kArrowReach : 0);
    case MX_ENTITY_TEXT:
        return TextReach(static_cast<const CMXText&>(entity));
    case MX_ENTITY_SYMBOL:
        return SymbolReach(static_cast<const CMXSymbolEntity&>(entity));
    case MX_ENTITY_USER_STYLE_LINE: {
        const CMXUserLineStyle* style =
            const_cast<CMXDraw&>(*this).FindUserLineStyle(static_cast<const CMXUserStyleLine&>(entity).m_nLineStyleId);
        if (!style)
            return kGeometryReach; // nothing is drawn
        // Its strokes and elements are placed along its segments.
        return Add(LineStyleReach(*style), kGeometryReach + entity.GetEffectiveLineWidth() / 2);
    }
    default:
        return kGeometryReach;
    }
}

// How many pixels the box of what is drawn reaches past the entity's box.
static int PixelsPast(const CMXMBR& drawn, const CMXMBR& box, double dPerUnit)
{
    if (IsEmpty(drawn) || IsEmpty(box))
        return 0;
    const double d = std::max({box.m_vtMin.x - drawn.m_vtMin.x, drawn.m_vtMax.x - box.m_vtMax.x,
                               box.m_vtMin.y - drawn.m_vtMin.y, drawn.m_vtMax.y - box.m_vtMax.y, 0.0});
    return int(std::min(std::ceil(d * dPerUnit), double(CMXDraw::kReachUnknown)));
}

bool CMXDraw::TextFont(const CMXTextStyle& style, CMXFont& font) const
{
    // As OutputText sizes a text in world mode.
    const double f = style.m_pszStyleName == "경*위도" ? 1.2 : MXTextFontFactor(style.m_pszFontName);
    font = CMXFont{style.m_pszFontName, LengthToPixels(f * style.m_dHeight, 0.25, 2.0),
                   LengthToPixels(f * style.m_dWidth, 0.25, 2.0) / 2, 0, 700};
    return font.nHeight > 1;
}

QRect CMXDraw::TextCell(const CMXFont& font, const std::string& text, const CMXVertex& point, std::uint8_t byAlignment,
                        int nAngle) const
{
    const QSize extent = m_pDC->GetTextExtent(font, text);
    const QPoint a = WorldToDevice(TextAnchor(extent, point, byAlignment, nAngle));
    // The cell turned about its top-left corner, counter-clockwise on the screen.
    const double r = nAngle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int u : {0, extent.width()})
        for (int v : {0, extent.height()}) {
            const double x = u * c + v * s, y = v * c - u * s;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    const int m = GlyphMargin(font.nHeight);
    return QRect(QPoint(a.x() + int(std::floor(x0)) - m, a.y() + int(std::floor(y0)) - m),
                 QPoint(a.x() + int(std::ceil(x1)) + m, a.y() + int(std::ceil(y1)) + m));
}

int CMXDraw::TextReach(const CMXText& text) const
{
    const CMXTextStyle* style = const_cast<CMXDraw&>(*this).FindTextStyle(text.m_nTextStyleId);
    CMXFont font;
    if (!style || !TextFont(*style, font))
        return kGeometryReach; // nothing is drawn
    if (!m_pDC)
        return TextReachBound(text.m_nTextStyleId, int(text.m_pszText.size()), true);
    font.nEscapement = 10 * text.m_nAngle;
    const QRect cell = TextCell(font, text.m_pszText, text.m_vtInsertion, text.m_byAlignment, text.m_nAngle);
    const CMXMBR& box = text.m_mxMBR;
    if (IsEmpty(box))
        return kGeometryReach;
    const QPoint a = WorldToDevice(CMXVertex(box.m_vtMin.x, box.m_vtMax.y, 0));
    const QPoint b = WorldToDevice(CMXVertex(box.m_vtMax.x, box.m_vtMin.y, 0));
    const int d = std::max({a.x() - cell.left(), cell.right() - b.x(), a.y() - cell.top(), cell.bottom() - b.y(), 0});
    return Add(d, 1);
}

const CMXDraw::TextStyleExtent& CMXDraw::TextStyleExtentOf(int nStyle) const
{
    if (m_pTextStyleExtentsEngine != m_pCurrentEngine) {
        m_textStyleExtents.clear();
        m_pTextStyleExtentsEngine = m_pCurrentEngine;
    }
    const auto known = m_textStyleExtents.find(nStyle);
    if (known != m_textStyleExtents.end())
        return known->second;
    const CMXTextStyle* style = const_cast<CMXDraw&>(*this).FindTextStyle(nStyle);
    CMXFont font;
    TextStyleExtent extent{-1, -1, 0, 0};
    if (style && TextFont(*style, font)) {
        extent.nMargin = GlyphMargin(font.nHeight);
        if (m_pDC) {
            extent.nWidest = m_pDC->GetMaxCharWidth(font, false);
            extent.nWidestCommon = m_pDC->GetMaxCharWidth(font, true);
            extent.nCell = m_pDC->GetTextExtent(font, std::string()).height();
        } else {
            extent.nWidest = extent.nWidestCommon = 2 * std::max(font.nHeight, 2 * font.nWidth);
            extent.nCell = 2 * font.nHeight;
        }
    }
    return m_textStyleExtents.emplace(nStyle, extent).first->second;
}

int CMXDraw::TextReachBound(int nStyle, int nChars, bool bRare) const
{
    const TextStyleExtent& extent = TextStyleExtentOf(nStyle);
    if (extent.nWidest < 0)
        return 0;
    // Every pixel lies within the cell's diagonal of the insertion point, which the box
    // holds: the cell is no wider than as many of the widest characters.
    const int nWidest = bRare ? extent.nWidest : extent.nWidestCommon;
    return Add((long long)std::ceil(std::hypot(double(nChars) * nWidest, double(extent.nCell))), extent.nMargin + 2);
}

int CMXDraw::SymbolReach(const CMXSymbolEntity& placed) const
{
    auto& self = const_cast<CMXDraw&>(*this);
    const CMXSymbol* definition = self.FindSymbol(placed.m_nSymbolId);
    // Nothing drawn, or a dot at the insertion point, which its rectangle holds.
    if (!definition || definition->m_mxEntityList.GetCount() == 0)
        return kGeometryReach;
    const SymbolVertices& vertices = VerticesOf(*definition);
    if (!vertices.bKnown)
        return kReachUnknown;
    if (IsEmpty(vertices.mbr))
        return kGeometryReach;
    const CMXMBR& frame = self.SymbolSourceFrame(*definition);
    const CMXMBR drawn = PlacedBox(vertices.mbr, frame, definition->PlacementOrigin(frame), placed.m_vtInsertion,
                                   placed.m_dScaleX, placed.m_dScaleY, placed.m_nRotation);
    // A symbol's pen is one pixel wide, its points three-pixel dots.
    return Add(PixelsPast(drawn, placed.m_mxMBR, PixelsPerUnit()),
               kGeometryReach + CircleReach(*this, vertices, placed.m_dScaleY));
}

int CMXDraw::SymbolReachBound(int nSymbol, double dScale) const
{
    auto& self = const_cast<CMXDraw&>(*this);
    const CMXSymbol* definition = self.FindSymbol(nSymbol);
    if (!definition || definition->m_mxEntityList.GetCount() == 0)
        return kGeometryReach;
    const SymbolVertices& vertices = VerticesOf(*definition);
    if (!vertices.bKnown)
        return kReachUnknown;
    if (IsEmpty(vertices.mbr))
        return kGeometryReach;
    // Placed about the insertion point, at any turn and either sign of the scales, its
    // points lie within the frame's diagonal and the origin's farthest corner, scaled, of
    // the insertion point; the rectangle lies as near it.
    const CMXMBR& frame = self.SymbolSourceFrame(*definition);
    const CMXVertex o = definition->PlacementOrigin(frame);
    double dFar = 0;
    for (double x : {frame.m_vtMin.x, frame.m_vtMax.x})
        for (double y : {frame.m_vtMin.y, frame.m_vtMax.y})
            dFar = std::max(dFar, std::hypot(x - o.x, y - o.y));
    const double dWorld = 2 * dScale * (dFar + std::hypot(frame.GetWidth(), frame.GetHeight()));
    return Add((long long)std::min(std::ceil(dWorld * PixelsPerUnit()), double(kReachUnknown)),
               kGeometryReach + CircleReach(*this, vertices, dScale));
}

int CMXDraw::LineStyleReach(const CMXUserLineStyle& style) const
{
    auto& self = const_cast<CMXDraw&>(*this);
    long long nReach = 0;
    for (const CMXLineStyleElement* element : style.m_mxElementList) {
        if (!element)
            continue;
        if (element->GetKind() == MX_ELEMENT_SYMBOL) {
            const auto& mark = static_cast<const CMXLineStyleSymbol&>(*element);
            const CMXSymbol* definition = self.FindSymbol(mark.m_nSymbolId);
            if (!definition || definition->m_mxEntityList.GetCount() == 0)
                continue;
            const SymbolVertices& vertices = VerticesOf(*definition);
            if (!vertices.bKnown)
                return kReachUnknown;
            if (IsEmpty(vertices.mbr))
                continue;
            // Turned to each segment's direction about its place on the line.
            const CMXMBR& frame = self.SymbolSourceFrame(*definition);
            const CMXMBR placed = PlacedBox(vertices.mbr, frame, definition->PlacementOrigin(frame), CMXVertex(0, 0, 0),
                                            mark.m_dScaleX, mark.m_dScaleY, 0);
            const double dFar = std::max(std::hypot(placed.m_vtMin.x, placed.m_vtMin.y),
                                         std::max(std::hypot(placed.m_vtMin.x, placed.m_vtMax.y),
                                                  std::max(std::hypot(placed.m_vtMax.x, placed.m_vtMin.y),
                                                           std::hypot(placed.m_vtMax.x, placed.m_vtMax.y))));
            nReach = std::max(nReach, (long long)std::min(std::ceil(dFar * PixelsPerUnit()), double(kReachUnknown)) +
                                          CircleReach(*this, vertices, mark.m_dScaleY));
        } else if (element->GetKind() == MX_ELEMENT_TEXT) {
            const auto& word = static_cast<const CMXLineStyleText&>(*element);
            // As DrawLineStyleText sizes it; any alignment keeps every pixel within the
            // cell's diagonal of its place, at any turn.
            const int nHeight = LengthToPixels(word.m_dHeight, 0.25, 2.0);
            if (nHeight < 3)
                continue;
            const CMXFont font{word.m_pszFontName, nHeight, LengthToPixels(word.m_dWidth, 0.25, 2.0) / 2, 0, 700};
            double cx = 0, cy = 0;
            if (m_pDC) {
                const QSize extent = m_pDC->GetTextExtent(font, word.m_pszText);
                cx = extent.width();
                cy = extent.height();
            } else {
                cx = double(word.m_pszText.size()) * 2 * std::max(font.nHeight, 2 * font.nWidth);
                cy = 2.0 * font.nHeight;
            }
            nReach = std::max(nReach, (long long)std::ceil(std::hypot(cx, cy)) + GlyphMargin(nHeight) + 2);
        }
    }
    return int(std::min<long long>(nReach, kReachUnknown));
}

int CMXDraw::LayerReach(const CMXSystemLayer& layer, const CMXLayerIndex& index)
{
    const auto known = m_layerReach.find(&layer);
    if (known != m_layerReach.end())
        return known->second;
    const CMXLayerIndex::FarReaching& far = index.GetFarReaching();
    int nReach = kTileMargin;
    for (const auto& [nStyle, nChars] : far.textChars)
        nReach = std::max(nReach, TextReachBound(nStyle, nChars, far.textRare.count(nStyle) != 0));
    for (const auto& [nSymbol, dScale] : far.symbolScales)
        nReach = std::max(nReach, SymbolReachBound(nSymbol, dScale));
    for (const auto& [nStyle, nPen] : far.lineStylePens)
        if (const CMXUserLineStyle* style = FindUserLineStyle(nStyle))
            nReach = std::max(nReach, Add(LineStyleReach(*style), kGeometryReach + nPen / 2));
    m_layerReach.emplace(&layer, nReach);
    return nReach;
}

bool CMXDraw::ReachesTile(const CMXEntity& entity) const
{
    switch (entity.GetType()) {
    case MX_ENTITY_SYMBOL: {
        // Its placed definition is tested against the tile itself: drawing a symbol costs
        // far more than placing its box, and many near a tile do not reach into it.
        const auto& placed = static_cast<const CMXSymbolEntity&>(entity);
        auto& self = const_cast<CMXDraw&>(*this);
        const CMXSymbol* definition = self.FindSymbol(placed.m_nSymbolId);
        if (!definition || definition->m_mxEntityList.GetCount() == 0)
            break;
        const SymbolVertices& vertices = VerticesOf(*definition);
        if (!vertices.bKnown)
            return true;
        if (IsEmpty(vertices.mbr))
            break;
        const CMXMBR& frame = self.SymbolSourceFrame(*definition);
        const CMXMBR drawn = PlacedBox(vertices.mbr, frame, definition->PlacementOrigin(frame), placed.m_vtInsertion,
                                       placed.m_dScaleX, placed.m_dScaleY, placed.m_nRotation);
        const int nReach = kGeometryReach + CircleReach(*this, vertices, placed.m_dScaleY);
        return MeetsGrown(drawn, m_mbrTile, nReach * m_vPixel.x, nReach * m_vPixel.y);
    }
    case MX_ENTITY_TEXT:
    case MX_ENTITY_USER_STYLE_LINE:
        // Near the tile they are drawn (inside it only) without measuring how far they reach.
        if (MeetsGrown(entity.m_mxMBR, m_mbrTile, kTileMargin * m_vPixel.x, kTileMargin * m_vPixel.y))
            return true;
        if (entity.GetType() == MX_ENTITY_TEXT) {
            // Most texts farther away do not reach the tile by any measure of their length.
            const auto& text = static_cast<const CMXText&>(entity);
            bool bRare = false;
            const int nChars = MXTextCharacters(text.m_pszText, bRare);
            const int nBound = TextReachBound(text.m_nTextStyleId, nChars, bRare);
            if (!MeetsGrown(entity.m_mxMBR, m_mbrTile, nBound * m_vPixel.x, nBound * m_vPixel.y))
                return false;
        }
        break;
    default:
        break;
    }
    const int nReach = ReachOf(entity);
    if (nReach >= kReachUnknown)
        return true;
    return MeetsGrown(entity.m_mxMBR, m_mbrTile, nReach * m_vPixel.x, nReach * m_vPixel.y);
}
