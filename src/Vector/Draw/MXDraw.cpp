/*
 * Draws map data sets through a device context, mapping world coordinates to pixels with the
 * viewport and world window, which must be set before drawing. Control runs from data sets to
 * layers to entities; a layer's visible entities come from its spatial grid or a scan of its list,
 * and each entity's type picks its drawing method. Methods ending in Geometry use the pen, brush
 * and text colour already in the context, so normal drawing, placed symbols and highlighting share
 * them. Buffers, lookup tables and symbol frames are members, so one object serves one thread at a
 * time.
 */
#include "Vector/Draw/MXDraw.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Device coordinates are held well inside int so that far-away points never overflow.
constexpr double kDeviceLimit = 1 << 28;

// Conversion of a double to int toward zero, held to the device range.
int TruncToInt(double d)
{
    // The negated comparison is also true for NaN, which therefore lands on the lower limit
    // instead of reaching the cast, where it would be undefined behaviour.
    if (!(d > -kDeviceLimit))
        return -int(kDeviceLimit);
    if (d > kDeviceLimit)
        return int(kDeviceLimit);
    return static_cast<int>(d);
}

// a / b, or 0 when b is 0 (a degenerate window or frame maps everything to its corner).
double SafeRatio(double a, double b)
{
    return b != 0.0 ? a / b : 0.0;
}

// Rectangles that merely touch count as meeting, so an entity lying exactly on the window's edge
// is still drawn.
bool Meets(const CMXMBR& a, const CMXMBR& b)
{
    return !(a.m_vtMax.x < b.m_vtMin.x || b.m_vtMax.x < a.m_vtMin.x || a.m_vtMax.y < b.m_vtMin.y ||
             b.m_vtMax.y < a.m_vtMin.y);
}

// Lower-cases A to Z alone and leaves other characters as they are. DrawReferenceDataSet matches
// layer names between data sets with it, so both sides of a comparison must pass through here.
std::string LowerAsciiName(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return lower;
}

// Whole-degree direction from a to b in 0 to 360.
double DirectionDegrees(const CMXVertex& a, const CMXVertex& b)
{
    double angle = MXDirectionAngle(a, b);
    if (angle < 0.0)
        angle += 360.0;
    return angle;
}

// Saves the context's drawing state and puts it back when the scope ends, as every
// drawing operation leaves the context as it found it.
class CDCStateGuard
{
public:
    // The context has a getter for the pen but none for brush and text colour, so the pen is saved
    // here and the other two when they are first changed through the guard. Build the guard before
    // the first SetPen, or it will restore the wrong pen.
    explicit CDCStateGuard(CMXDeviceContext& dc) : m_dc(dc), m_pen(dc.GetPen()) {}
    ~CDCStateGuard()
    {
        m_dc.SetPen(m_pen);
        if (m_bBrush)
            m_dc.SetBrush(m_brush);
        if (m_bText)
            m_dc.SetTextColor(m_crText);
    }
    CDCStateGuard(const CDCStateGuard&) = delete;
    CDCStateGuard& operator=(const CDCStateGuard&) = delete;
    void Brush(const CMXBrush& brush)
    {
        CMXBrush old = m_dc.SetBrush(brush);
        // The first call alone keeps the old value: a second change would otherwise save the
        // colour set by the guard itself and leave it in the context at the end of the scope.
        if (!m_bBrush) {
            m_brush = old;
            m_bBrush = true;
        }
    }
    void TextColor(std::uint32_t cr)
    {
        std::uint32_t old = m_dc.SetTextColor(cr);
        if (!m_bText) {
            m_crText = old;
            m_bText = true;
        }
    }

private:
    CMXDeviceContext& m_dc;
    CMXPen m_pen;
    CMXBrush m_brush;
    std::uint32_t m_crText = 0;
    bool m_bBrush = false;
    bool m_bText = false;
};

// The font factor of a text style: the style of latitude and longitude labels has its own.
double TextStyleFactor(const CMXTextStyle& style, bool bWorld)
{
    // Applies to texts of the map itself; the same style used inside a symbol definition takes the
    // factor of its font.
    if (bWorld && style.m_pszStyleName == "경*위도")
        return 1.2;
    return MXTextFontFactor(style.m_pszFontName);
}

struct Rotation
{
    int nDegrees;
    double dCos;
    double dSin;
};

// The cosine and sine of a whole-degree rotation. The last one is kept: every vertex of a
// placed symbol turns by the same angle.
const Rotation& RotationOf(int nDegrees)
{
    // Each thread has its own entry, so threads drawing at once do not disturb each other. The
    // returned reference is overwritten by the next call with another angle on the same thread, so
    // read it before asking again.
    thread_local Rotation last{0, 1.0, 0.0};
    if (last.nDegrees != nDegrees) {
        const double r = nDegrees * kPi / 180.0;
        last = {nDegrees, std::cos(r), std::sin(r)};
    }
    return last;
}

// Asks the processor for the vertices of a line or the ring list of an area.
// The first lines of a vertex array.
void PrefetchArray(const CMXVertex* vertices)
{
    // A prefetch is a hint and does not fault, so the null array of an empty list may be passed.
    // The second one asks for the data 64 bytes further on.
    __builtin_prefetch(vertices);
    __builtin_prefetch(reinterpret_cast<const char*>(vertices) + 64);
}

// An entity's vertices are fetched in steps, each a few entities after the one before
// has arrived: a line's vertices at once; a polygon's list of rings, then its rings,
// then their vertices (three hops, each a miss of its own if taken at once).
void PrefetchVertices(const CMXEntity& entity)
{
    // Reads the type and pointers of the entity itself, so it gains time only when the entity's
    // own memory was asked for some steps earlier.
    if (entity.GetType() == MX_ENTITY_LINE)
        PrefetchArray(static_cast<const CMXLine&>(entity).m_mxVertices.m_arrVertex);
    else if (entity.GetType() == MX_ENTITY_POLYGON)
        __builtin_prefetch(static_cast<const CMXPolygon&>(entity).m_ringList.data());
}

void PrefetchRings(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_POLYGON)
        for (const auto& ring : static_cast<const CMXPolygon&>(entity).m_ringList)
            __builtin_prefetch(ring.get());
}

void PrefetchRingVertices(const CMXEntity& entity)
{
    // Follows each ring pointer without a test, so the ring list of a polygon must hold no null.
    if (entity.GetType() == MX_ENTITY_POLYGON)
        for (const auto& ring : static_cast<const CMXPolygon&>(entity).m_ringList)
            PrefetchArray(ring->m_arrVertex);
}

} // namespace

CMXDraw::CMXDraw()
{
    // These unset values are replaced by DrawHighlightList (marker corners) and
    // DrawEntityListOffset (offset). DrawMarker and InvalidateTextBox add them to coordinates, so
    // the matching setter must have run first.
    m_vMarkLow = CMXVertex(-DBL_MAX, -DBL_MAX, 0.0);
    m_vMarkHigh = CMXVertex(-DBL_MAX, -DBL_MAX, 0.0);
    m_vMoveOffset = CMXVertex(-DBL_MAX, -DBL_MAX, 0.0);
}

CMXDraw::~CMXDraw() = default;

// ---------------------------------------------------------------- coordinates

void CMXDraw::SetViewport(int nLeft, int nTop, int nRight, int nBottom)
{
    m_rcViewport = {nLeft, nTop, nRight, nBottom};
}

void CMXDraw::SetWorldWindow(const CMXMBR& window)
{
    m_mbrWorld = window;
}

const CMXMBR& CMXDraw::CullWindow() const
{
    // A cull window whose minimum x lies above its maximum counts as unset, and the world window
    // is used instead; y is not looked at.
    return m_mbrCull.m_vtMin.x <= m_mbrCull.m_vtMax.x ? m_mbrCull : m_mbrWorld;
}

// Scales linearly from world window to viewport and flips y, because device y grows downwards.
// With a window from x 100 to 300 and a viewport 0 to 800 wide, x 150 gives 800 * 0.25 + 0.5 =
// 200.5, cut to pixel 200. ToDevicePoints repeats this arithmetic, so change both together or
// lines and symbols will no longer line up.
QPoint CMXDraw::WorldToDevice(const CMXVertex& v) const
{
    const double vpw = m_rcViewport.right - m_rcViewport.left;
    const double vph = m_rcViewport.bottom - m_rcViewport.top;
    const double fx = SafeRatio(v.x - m_mbrWorld.m_vtMin.x, m_mbrWorld.GetWidth());
    const double fy = SafeRatio(m_mbrWorld.m_vtMax.y - v.y, m_mbrWorld.GetHeight());
    return QPoint(m_rcViewport.left + TruncToInt(vpw * fx + 0.5), m_rcViewport.top + TruncToInt(vph * fy + 0.5));
}

// The inverse of WorldToDevice without its half-pixel rounding: in a window from x 100 to 300 on
// 800 pixels, pixel 200 gives 150 again. Here y is measured up from the bottom of the viewport. A
// viewport of zero width or height gives the window's lower left edge in that direction.
CMXVertex CMXDraw::DeviceToWorld(QPoint p) const
{
    const double vpw = m_rcViewport.right - m_rcViewport.left;
    const double vph = m_rcViewport.bottom - m_rcViewport.top;
    return CMXVertex(m_mbrWorld.m_vtMin.x + SafeRatio(m_mbrWorld.GetWidth() * (p.x() - m_rcViewport.left), vpw),
                     m_mbrWorld.m_vtMin.y + SafeRatio(m_mbrWorld.GetHeight() * (m_rcViewport.bottom - p.y()), vph),
                     0.0);
}

// Carries a point of a symbol definition from the source frame to the target frame, x and y scaled
// separately. Both frames are set by DrawSymbolAt, so the result has meaning only while a symbol
// is being drawn.
CMXVertex CMXDraw::SymbolToWorldUnrotated(const CMXVertex& v) const
{
    const CMXMBR& s = m_mbrSymbolSource;
    const CMXMBR& t = m_mbrSymbolTarget;
    return CMXVertex(t.m_vtMin.x + SafeRatio(t.GetWidth() * (v.x - s.m_vtMin.x), s.GetWidth()),
                     t.m_vtMin.y + SafeRatio(t.GetHeight() * (v.y - s.m_vtMin.y), s.GetHeight()), 0.0);
}

// Scales first, then turns counter-clockwise about the insertion point in world units. With a
// rotation of 90 degrees, a point 2 to the right of the insertion point ends up 2 above it.
CMXVertex CMXDraw::SymbolToWorld(const CMXVertex& v) const
{
    CMXVertex w = SymbolToWorldUnrotated(v);
    if (m_pInsert && m_pInsert->nRotation != 0) {
        const CMXVertex& c = m_pInsert->vtPoint;
        const double dx = w.x - c.x;
        const double dy = w.y - c.y;
        const Rotation& r = RotationOf(m_pInsert->nRotation);
        w.x = dx * r.dCos - dy * r.dSin + c.x;
        w.y = dx * r.dSin + dy * r.dCos + c.y;
    }
    return w;
}

// Measures a length as the difference of two rounded positions. When dReference covers more than
// one pixel, lengths below dLimit are scaled from its pixel count instead. With 9 pixels per unit,
// a window starting at 0, reference 0.25 and limit 2, the reference measures trunc(2.75) = 2
// pixels, so length 1 gives 1 / 0.25 * 2 = 8, while length 2.5 is measured directly as trunc(23.0)
// = 23.
int CMXDraw::LengthToPixels(double dLength, double dReference, double dLimit) const
{
    const double vpw = m_rcViewport.right - m_rcViewport.left;
    const double w = m_mbrWorld.GetWidth();
    // Offsets far from the window's edge are exact in double; only the length they give
    // is held to the device range, so a small window at real map coordinates keeps its sizes.
    auto px = [&](double u) { return std::trunc(SafeRatio(vpw * (u - m_mbrWorld.m_vtMin.x), w) + 0.5); };
    const double dRef = px(dReference) - px(0.0);
    if (dRef > 1 && dLength < dLimit)
        return TruncToInt(dLength / dReference * dRef);
    return TruncToInt(px(dLength) - px(0.0));
}

// Subtracting two converted points cancels the window's position and leaves the size alone. The y
// difference is taken the other way round because device y grows downwards, so a positive height
// stays positive.
CMXVertex CMXDraw::DeviceSizeToWorld(int cx, int cy) const
{
    const CMXVertex a = DeviceToWorld(QPoint(cx, cy));
    const CMXVertex b = DeviceToWorld(QPoint(0, 0));
    return CMXVertex(a.x - b.x, b.y - a.y, 0.0);
}

// ---------------------------------------------------------------- colours and pens

std::uint32_t CMXDraw::AdjustColor(std::uint32_t crColor)
{
    // Pure black and pure white are swapped when they would vanish against the background; nearly
    // black or nearly white colours pass through unchanged.
    const bool bWhite = MXIsWhiteBackground();
    if (crColor == 0xFFFFFF && bWhite)
        return 0x000000;
    if (crColor == 0x000000 && !bWhite)
        return 0xFFFFFF;
    return crColor;
}

int CMXDraw::MapLineType(int nLineType)
{
    return (nLineType >= MX_PS_DASH && nLineType <= MX_PS_DASHDOTDOT) ? nLineType : MX_PS_SOLID;
}

CMXPen CMXDraw::CreateLinePen(int nStyle, int nWidth, std::uint32_t crColor)
{
    // One-pixel pens keep their style and ordinary ends. Wider dashed pens get flat ends, because
    // ends that stick out would lengthen the dashes and eat into the gaps. A wide pen of any other
    // style becomes solid.
    if (nWidth == 1 || nStyle == MX_PS_SOLID)
        return CMXPen{nStyle, nWidth, crColor, false};
    if (nStyle >= MX_PS_DASH && nStyle <= MX_PS_DASHDOTDOT)
        return CMXPen{nStyle, nWidth, crColor, true};
    return CMXPen{MX_PS_SOLID, nWidth, crColor, false};
}

// Marks a position with a disc three pixels across, centred on the vertex's pixel, so it keeps its
// size at every zoom. Pen and brush both take the colour, and the guard puts the old ones back.
void CMXDraw::DrawDot(const CMXVertex& v, std::uint32_t crColor)
{
    const QPoint p = WorldToDevice(v);
    CDCStateGuard guard(*m_pDC);
    m_pDC->SetPen(CMXPen{MX_PS_SOLID, 1, crColor, false});
    guard.Brush(CMXBrush::Solid(crColor));
    m_pDC->Ellipse(QRect(QPoint(p.x() - 1, p.y() - 1), QSize(3, 3)));
}

// Returns the shared buffer m_points. The next call, or a call of DrawPolyline, overwrites it, so
// finish with the points or copy them before converting another list.
const std::vector<QPoint>& CMXDraw::ToDevicePoints(const CMXVertexList& list, bool bSymbolSpace)
{
    ToDevicePoints(list, bSymbolSpace, m_points);
    return m_points;
}

void CMXDraw::ToDevicePoints(const CMXVertexList& list, bool bSymbolSpace, std::vector<QPoint>& out) const
{
    // A negative count is treated as an empty list. Resizing keeps the buffer's capacity, so
    // repeated calls seldom allocate.
    out.resize(std::size_t(std::max(list.m_nCount, 0)));
    if (bSymbolSpace) {
        for (int i = 0; i < list.m_nCount; ++i)
            out[std::size_t(i)] = WorldToDevice(SymbolToWorld(list.m_arrVertex[i]));
        return;
    }
    // WorldToDevice with its constants taken once: the same arithmetic, vertex by vertex,
    // in a loop the compiler keeps tight (maps are drawn by the million vertices).
    const double vpw = m_rcViewport.right - m_rcViewport.left;
    const double vph = m_rcViewport.bottom - m_rcViewport.top;
    const double minX = m_mbrWorld.m_vtMin.x, maxY = m_mbrWorld.m_vtMax.y;
    const double width = m_mbrWorld.GetWidth(), height = m_mbrWorld.GetHeight();
    const int left = m_rcViewport.left, top = m_rcViewport.top;
    QPoint* points = out.data();
    const CMXVertex* vertices = list.m_arrVertex;
    // Must stay equal to WorldToDevice, rounding included: dots, symbols and texts are placed by
    // that method, and a difference would shift them by a pixel against the lines.
    for (int i = 0; i < list.m_nCount; ++i) {
        const double fx = SafeRatio(vertices[i].x - minX, width);
        const double fy = SafeRatio(maxY - vertices[i].y, height);
        points[i] = QPoint(left + TruncToInt(vpw * fx + 0.5), top + TruncToInt(vph * fy + 0.5));
    }
}

// Shortens runs of the same pixel to two points, in place: A A A B becomes A A B, while A B A
// stays whole. Two copies are kept, not one, so that a line lying wholly within one pixel still
// has the two points PolylineTo asks for. The last remaining point is on the same pixel as the
// last one given.
void MXDropRepeatedPixels(std::vector<QPoint>& points)
{
    if (points.size() < 3)
        return;
    std::size_t nKept = 2;
    for (std::size_t i = 2; i < points.size(); ++i)
        if (points[i] != points[nKept - 1] || points[i] != points[nKept - 2])
            points[nKept++] = points[i];
    points.resize(nKept);
}

void CMXDraw::PolylineTo(const std::vector<QPoint>& points)
{
    if (points.size() >= 2)
        m_pDC->Polyline(points.data(), int(points.size()));
}

void CMXDraw::DrawPolyline(const CMXVertexList& list, bool bSymbolSpace)
{
    if (list.m_nCount < 2)
        return; // a single MoveTo leaves no mark
    ToDevicePoints(list, bSymbolSpace, m_points);
    // A map shown whole puts many vertices of a line on one pixel; the painter's work
    // follows the points it is given, not the pixels they fall on.
    MXDropRepeatedPixels(m_points);
    // From here on the number of points may be smaller than m_nCount, so vertices are indexed by
    // the list's count and pixels by the buffer's.
    const std::vector<QPoint>& points = m_points;
    PolylineTo(points);
    if (bSymbolSpace || m_nViewMode != MX_MODE_REVERSE_DIRECTION)
        return;
    // In reverse-direction mode an arrow head marks the last vertex. The angle points back along
    // the final segment, and two strokes of 10 pixels leave the tip 30 degrees to either side. For
    // a line running east it is 180 degrees, so the strokes end about 9 pixels left of the tip and
    // 5 below and above it. The sine is subtracted because device y grows downwards.
    const int n = list.m_nCount;
    const double a = DirectionDegrees(list.m_arrVertex[n - 1], list.m_arrVertex[n - 2]) * kPi / 180.0;
    const QPoint p = points.back();
    const double d30 = 30.0 * kPi / 180.0;
    const QPoint arrow[3] = {
        QPoint(TruncToInt(p.x() + 10.0 * std::cos(a + d30)), TruncToInt(p.y() - 10.0 * std::sin(a + d30))),
        p,
        QPoint(TruncToInt(p.x() + 10.0 * std::cos(a - d30)), TruncToInt(p.y() - 10.0 * std::sin(a - d30))),
    };
    m_pDC->Polyline(arrow, 3);
}

// ---------------------------------------------------------------- data sets

void CMXDraw::DrawLayer(CMXSystemLayer& layer)
{
    // Layers that are switched off, empty or wholly outside the window cost nothing beyond this
    // test; no grid is looked up or built for them.
    if (!layer.m_bOn || layer.m_mxEntityList.GetCount() == 0 || !Meets(layer.m_mxMBR, CullWindow()))
        return;
    m_visible.clear();
    const CMXLayerIndex* index = nullptr;
    // Without shared grids, this object's own grid is brought up to date on demand. Shared grids
    // are merely read here: one that is absent or no longer matches the layer is passed over, and
    // the whole list is scanned instead.
    if (m_bUseSpatialIndex && !m_pSharedIndexes) {
        index = &LayerIndex(layer);
    } else if (m_bUseSpatialIndex) {
        auto shared = m_pSharedIndexes->find(&layer);
        if (shared != m_pSharedIndexes->end() && shared->second->IsBuiltFrom(layer))
            index = shared->second.get();
    }
    if (index && m_bTile) {
        // What reaches the tile from the entities of the layer: those within the layer's
        // reach of it (and, as in a whole render, in the window).
        const int nReach = LayerReach(layer, *index);
        CMXMBR window = CullWindow();
        // The tile is grown by the reach in pixels times the size of a pixel, so that wide lines
        // or markers of entities lying outside still appear on it. A reach of 6 pixels at 0.5
        // units per pixel adds 3 units on each side. With an unknown reach the full window is
        // searched.
        if (nReach < kReachUnknown) {
            const CMXMBR grown(m_mbrTile.m_vtMin.x - nReach * m_vPixel.x, m_mbrTile.m_vtMin.y - nReach * m_vPixel.y,
                               m_mbrTile.m_vtMax.x + nReach * m_vPixel.x, m_mbrTile.m_vtMax.y + nReach * m_vPixel.y);
            if (!Meets(grown, window))
                return;
            // The overlap of grown tile and window. The Meets test above ensures that it is not
            // inside out.
            window = CMXMBR(std::max(grown.m_vtMin.x, window.m_vtMin.x), std::max(grown.m_vtMin.y, window.m_vtMin.y),
                            std::min(grown.m_vtMax.x, window.m_vtMax.x), std::min(grown.m_vtMax.y, window.m_vtMax.y));
            // A grid asked beyond its layer looks through its edge cells for nothing.
            if (!Meets(layer.m_mxMBR, window))
                return;
        }
        index->Query(window, m_visible);
    } else if (index) {
        index->Query(CullWindow(), m_visible);
    } else {
        for (CMXEntity* e : layer.m_mxEntityList)
            if (e && Meets(e->m_mxMBR, CullWindow()))
                m_visible.push_back(e);
    }
    // Drawing may not change the layer, but the list is walked from a copy all the same.
    std::vector<CMXEntity*> visible;
    // Swapping hands over the buffer without copying, and the swap after the loop returns it, so
    // its capacity serves the next layer.
    visible.swap(m_visible);
    // Entities and their vertices lie all over memory: while one is drawn, the entities a
    // few places on are fetched, the vertices (or the rings) of those nearer, and the
    // nearest polygons' ring vertices.
    constexpr std::size_t kAhead = 4;
    const std::size_t n = visible.size();
    for (std::size_t i = 0; i < n; ++i) {
        // With kAhead 4, the entity 12 places on is fetched first, its vertex array or ring list
        // at 8, its rings at 4 and the ring vertices at 2. Each stage reads what an earlier one
        // brought in, so the distances must keep this order.
        if (i + 3 * kAhead < n) {
            __builtin_prefetch(visible[i + 3 * kAhead]);
            __builtin_prefetch(reinterpret_cast<const char*>(visible[i + 3 * kAhead]) + 64);
        }
        if (i + 2 * kAhead < n)
            PrefetchVertices(*visible[i + 2 * kAhead]);
        if (i + kAhead < n)
            PrefetchRings(*visible[i + kAhead]);
        if (i + kAhead / 2 < n)
            PrefetchRingVertices(*visible[i + kAhead / 2]);
        // The query works on rectangles for the whole layer's reach; ReachesTile then decides for
        // the single entity.
        if (!m_bTile || ReachesTile(*visible[i]))
            DrawEntity(visible[i], false);
    }
    visible.swap(m_visible);
}

// Creates an empty grid the first time a layer is asked for. The grid is held by pointer, so its
// address stays the same when other layers are added, which the result of PrepareTiles relies on.
CMXLayerIndex& CMXDraw::LayerIndexSlot(const CMXSystemLayer& layer)
{
    std::unique_ptr<CMXLayerIndex>& index = m_layerIndexes[&layer];
    if (!index)
        index = std::make_unique<CMXLayerIndex>();
    return *index;
}

CMXLayerIndex& CMXDraw::LayerIndex(const CMXSystemLayer& layer)
{
    CMXLayerIndex& index = LayerIndexSlot(layer);
    // Catching up with the layer's changes is tried first; the full build runs when that fails, as
    // for a grid that cannot follow them.
    if (!index.CatchUp(layer))
        index.Build(layer);
    return index;
}

void CMXDraw::NoteEntityLeft(const CMXEntity& entity)
{
    if (!entity.m_pSystemLayer) {
        // Its layer is not known: no grid can be trusted to have let it go.
        InvalidateSpatialIndex();
        return;
    }
    // Looks at the entity's layer pointer and box as they are now, so call this while both still
    // describe the place it is leaving. A grid that cannot remove it is dropped whole; a layer
    // without a grid needs nothing.
    const auto it = m_layerIndexes.find(entity.m_pSystemLayer);
    if (it != m_layerIndexes.end() && !it->second->Remove(&entity, entity.m_mxMBR))
        m_layerIndexes.erase(it);
}

void CMXDraw::NoteEntityArrived(CMXEntity& entity)
{
    // A layer without a grid gets one built from its list when it is first drawn.
    const auto it = m_layerIndexes.find(entity.m_pSystemLayer);
    // A grid that refuses the entity is dropped rather than kept incomplete, since an entity
    // missing from it would not be drawn.
    if (it != m_layerIndexes.end() && !it->second->Append(&entity))
        m_layerIndexes.erase(it);
}

// Writes the layer numbers into the data set in list order, which puts the first layer on top. A
// list that already has entries is left alone. PrepareTiles calls this beforehand, so that a later
// DrawActiveDataSet finds the list filled and does not change the data set while drawing.
void CMXDraw::FillEmptyPriorityList(CMXVectorEngine& dataSet)
{
    CMXLayerPriorityList& priority = dataSet.m_mxPriorityList;
    if (priority.GetCount() == 0) {
        for (CMXUserLayer* user : dataSet.m_mxUserLayerList)
            if (user)
                for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
                    if (layer)
                        priority.AddTail(layer->m_nLayerId);
    }
}

void CMXDraw::DrawActiveDataSet(CMXVectorEngine& dataSet)
{
    FillEmptyPriorityList(dataSet);
    CMXLayerPriorityList& priority = dataSet.m_mxPriorityList;
    // When two layers share a number, emplace keeps the first. A listed number without a layer is
    // skipped, and a layer whose number is not in the list is not drawn.
    std::unordered_map<short, CMXSystemLayer*> byNumber;
    for (CMXUserLayer* user : dataSet.m_mxUserLayerList)
        if (user)
            for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
                if (layer)
                    byNumber.emplace(layer->m_nLayerId, layer);
    // The first number of the list is drawn last, on top.
    std::vector<short> numbers(priority.begin(), priority.end());
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        auto found = byNumber.find(*it);
        if (found != byNumber.end()) {
            m_pCurrentUserLayer = found->second->m_pUserLayer;
            DrawLayer(*found->second);
        }
    }
}

void CMXDraw::DrawReferenceDataSet(CMXVectorEngine& dataSet, CMXVectorEngine* pActive)
{
    // The active data set's layers by name and number, made once for this data set.
    std::unordered_map<std::string, CMXSystemLayer*> activeByName;
    std::unordered_map<short, CMXSystemLayer*> activeByNumber;
    if (pActive) {
        for (CMXUserLayer* user : pActive->m_mxUserLayerList)
            if (user)
                for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
                    if (layer) {
                        activeByName.emplace(LowerAsciiName(layer->m_pszName), layer);
                        activeByNumber.emplace(layer->m_nLayerId, layer);
                    }
    }
    // The drawing order is built top first: layers whose names the active data set lacks, then the
    // shared ones by the active data set's priority. With own layers X, A, B and active priority
    // A, B, the order is X, A, B, so B is drawn first and X last, on top. Without an active data
    // set, the own layers keep their list order.
    std::unordered_map<std::string, CMXSystemLayer*> ownByName;
    std::vector<CMXSystemLayer*> order;
    for (CMXUserLayer* user : dataSet.m_mxUserLayerList)
        if (user)
            for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
                if (layer) {
                    const std::string name = LowerAsciiName(layer->m_pszName);
                    ownByName.emplace(name, layer);
                    // A layer whose name is known to the active data set waits for the priority
                    // loop below; adding it here as well would draw it twice.
                    if (activeByName.find(name) == activeByName.end())
                        order.push_back(layer);
                }
    if (pActive) {
        for (short number : pActive->m_mxPriorityList) {
            auto active = activeByNumber.find(number);
            if (active == activeByNumber.end())
                continue;
            // Numbers may differ between data sets, so the active number is turned into a name and
            // the own layer is found by that name.
            auto own = ownByName.find(LowerAsciiName(active->second->m_pszName));
            if (own != ownByName.end())
                order.push_back(own->second);
        }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        m_pCurrentUserLayer = (*it)->m_pUserLayer;
        DrawLayer(**it);
    }
}

void CMXDraw::DrawDataSets(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive)
{
    m_pDC->SetBkColor(MXIsWhiteBackground() ? 0xFFFFFF : 0x000000);
    // Frames are remembered by symbol address and entity count, which does not reveal a moved or
    // resized entity. Clearing them at the start of each draw makes such changes show.
    m_symbolFrames.clear();
    for (CMXVectorEngine* dataSet : dataSets) {
        if (!dataSet)
            continue;
        m_pCurrentEngine = dataSet;
        if (!dataSet->m_bVisible || !Meets(dataSet->m_mxMBR, CullWindow()))
            continue;
        // Symbol and text style numbers belong to one data set, so the tables are emptied before
        // the next one. Setting m_pLookupEngine switches their use on in FindSymbol and
        // FindTextStyle; resetting it afterwards switches it off.
        m_symbolByNumber.clear();
        m_textStyleByNumber.clear();
        m_pLookupEngine = dataSet;
        if (dataSet == pActive)
            DrawActiveDataSet(*dataSet);
        else
            DrawReferenceDataSet(*dataSet, pActive);
        m_pLookupEngine = nullptr;
    }
    // Later highlighting and previews look up their symbols and styles in the active data set, not
    // in the one drawn last.
    m_pCurrentEngine = pActive;
}

// Prepares what drawing by tiles will read: fills the active data set's priority list and brings
// the grids of visible layers up to date. Returned are the grids that could not catch up, each
// with its layer, for the caller to build. With the spatial index switched off the result is
// empty, but the priority list is still filled.
std::vector<std::pair<CMXLayerIndex*, const CMXSystemLayer*>>
CMXDraw::PrepareTiles(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive)
{
    std::vector<std::pair<CMXLayerIndex*, const CMXSystemLayer*>> stale;
    for (CMXVectorEngine* dataSet : dataSets) {
        if (!dataSet || !dataSet->m_bVisible || !Meets(dataSet->m_mxMBR, CullWindow()))
            continue;
        if (dataSet == pActive)
            FillEmptyPriorityList(*dataSet);
        if (!m_bUseSpatialIndex)
            continue;
        for (CMXUserLayer* user : dataSet->m_mxUserLayerList)
            if (user)
                for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
                    if (layer && layer->m_bOn && layer->m_mxEntityList.GetCount() > 0 &&
                        Meets(layer->m_mxMBR, CullWindow())) {
                        CMXLayerIndex& index = LayerIndexSlot(*layer);
                        if (!index.CatchUp(*layer))
                            stale.emplace_back(&index, layer);
                    }
    }
    return stale;
}

void CMXDraw::DrawOverviewDataSets(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive)
{
    // The overview follows m_bIndexView alone: visibility, layer switches and the window are not
    // tested, and layers are drawn in list order rather than by priority. Polygons, symbols and
    // texts are left out.
    m_pDC->SetBkColor(MXIsWhiteBackground() ? 0xFFFFFF : 0x000000);
    for (CMXVectorEngine* dataSet : dataSets) {
        if (!dataSet)
            continue;
        m_pCurrentEngine = dataSet;
        for (CMXUserLayer* user : dataSet->m_mxUserLayerList) {
            if (!user)
                continue;
            m_pCurrentUserLayer = user;
            for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
                if (!layer || !layer->m_bIndexView)
                    continue;
                for (CMXEntity* e : layer->m_mxEntityList) {
                    if (!e)
                        continue;
                    const int nType = e->GetType();
                    if (nType != MX_ENTITY_POLYGON && nType != MX_ENTITY_SYMBOL && nType != MX_ENTITY_TEXT)
                        DrawEntity(e, false);
                }
            }
        }
    }
    m_pCurrentEngine = pActive;
}

// ---------------------------------------------------------------- lookups

CMXSymbol* CMXDraw::FindSymbol(int nNumber)
{
    // During DrawDataSets each number is looked up once and the answer kept, a missing symbol
    // included, so a bad number repeated many times costs one search. At other times the engine is
    // asked directly and changes to its symbols show at once.
    if (!m_pCurrentEngine)
        return nullptr;
    if (m_pLookupEngine != m_pCurrentEngine)
        return m_pCurrentEngine->FindSymbolById(static_cast<std::uint16_t>(nNumber));
    auto it = m_symbolByNumber.find(nNumber);
    if (it == m_symbolByNumber.end())
        it = m_symbolByNumber.emplace(nNumber, m_pCurrentEngine->FindSymbolById(static_cast<std::uint16_t>(nNumber)))
                 .first;
    return it->second;
}

CMXTextStyle* CMXDraw::FindTextStyle(int nNumber)
{
    if (!m_pCurrentEngine)
        return nullptr;
    // Follows the same rule as FindSymbol: the table is used only while DrawDataSets is working on
    // this data set.
    if (m_pLookupEngine != m_pCurrentEngine)
        return m_pCurrentEngine->FindTextStyleById(static_cast<short>(nNumber));
    auto it = m_textStyleByNumber.find(nNumber);
    if (it == m_textStyleByNumber.end())
        it = m_textStyleByNumber.emplace(nNumber, m_pCurrentEngine->FindTextStyleById(static_cast<short>(nNumber)))
                 .first;
    return it->second;
}

CMXUserLineStyle* CMXDraw::FindUserLineStyle(int nNumber)
{
    if (!m_pCurrentEngine)
        return nullptr;
    return m_pCurrentEngine->FindUserLineStyleById(static_cast<std::uint16_t>(nNumber));
}

// ---------------------------------------------------------------- entities

void CMXDraw::DrawEntity(CMXEntity* entity, bool bPreview)
{
    if (!entity)
        return;
    // The casts below trust GetType, so an entity must report the type that matches its class.
    switch (entity->GetType()) {
    case MX_ENTITY_POINT:
        DrawPoint(static_cast<const CMXPoint&>(*entity), false);
        break;
    case MX_ENTITY_LINE:
        DrawLine(*entity, false);
        break;
    case MX_ENTITY_POLYGON:
        // While holes are picked every polygon is drawn unfilled, so inner ones stay visible.
        DrawPolygon(static_cast<const CMXPolygon&>(*entity),
                    entity->m_pSystemLayer && entity->m_pSystemLayer->IsFillPolygon() &&
                        m_nViewMode != MX_MODE_HOLE_POLYGON,
                    false);
        break;
    case MX_ENTITY_SYMBOL:
        DrawSymbol(static_cast<const CMXSymbolEntity&>(*entity));
        break;
    case MX_ENTITY_TEXT:
        // While a text is being dragged it is not drawn; the area it would cover is reported for
        // repainting instead.
        if (bPreview)
            InvalidateTextBox(*entity);
        else
            DrawText(static_cast<const CMXText&>(*entity), false);
        break;
    case MX_ENTITY_CIRCLE:
        DrawCircle(static_cast<const CMXCircle&>(*entity), false);
        break;
    case MX_ENTITY_ELLIPSE:
        DrawEllipse(static_cast<const CMXEllipse&>(*entity), false);
        break;
    case MX_ENTITY_ARC:
        DrawArc(static_cast<const CMXArc&>(*entity), false);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        DrawUserStyleLine(static_cast<const CMXUserStyleLine&>(*entity));
        break;
    default:
        break;
    }
}

void CMXDraw::DrawPoint(const CMXPoint& point, bool bSymbolSpace)
{
    // On the map a point has its own colour. Inside a symbol it takes the colour of the current
    // pen, which DrawSymbol or the highlight has set for the whole symbol.
    if (!bSymbolSpace) {
        DrawDot(point.m_vtPoint, AdjustColor(point.GetEffectiveLineColor()));
        return;
    }
    DrawDot(SymbolToWorld(point.m_vtPoint), m_pDC->GetPen().crColor);
}

void CMXDraw::DrawLine(const CMXEntity& entity, bool bSymbolSpace)
{
    const CMXVertexList& vertices = static_cast<const CMXLine&>(entity).m_mxVertices;
    // Inside a symbol the context's pen stays in force, so the line's own type, width and colour
    // have no effect there.
    if (bSymbolSpace) {
        DrawPolyline(vertices, true);
        return;
    }
    CDCStateGuard guard(*m_pDC);
    m_pDC->SetPen(CreateLinePen(MapLineType(entity.GetEffectiveLineType()), entity.GetEffectiveLineWidth(),
                                AdjustColor(entity.GetEffectiveLineColor())));
    DrawPolyline(vertices, false);
}

void CMXDraw::DrawPolygon(const CMXPolygon& polygon, bool bFill, bool bSymbolSpace)
{
    if (bSymbolSpace) {
        DrawPolygonRings(polygon, true, true);
        return;
    }
    const std::uint32_t crLine = AdjustColor(polygon.GetEffectiveLineColor());
    const std::uint32_t crFill = AdjustColor(polygon.GetEffectiveFillColor());
    CDCStateGuard guard(*m_pDC);
    m_pDC->SetPen(CreateLinePen(MapLineType(polygon.GetEffectiveLineType()), polygon.GetEffectiveLineWidth(), crLine));
    // DrawPolyline, unlike the outlines in DrawPolygonRings, adds the arrow head in
    // reverse-direction mode; polygons with several rings get none.
    if (polygon.GetRingCount() == 1)
        DrawPolyline(*polygon.GetRing(0), false);
    guard.Brush(CMXBrush::Solid(crFill));
    DrawPolygonRings(polygon, bFill, false);
}

void CMXDraw::DrawPolygonRings(const CMXPolygon& polygon, bool bFill, bool bSymbolSpace)
{
    const int nRings = polygon.GetRingCount();
    // Symbol polygons are painted whatever bFill says. Handing all rings over together lets the
    // odd-even rule leave holes open: a pixel inside both the outer ring and a hole is covered
    // twice and stays unpainted. The outlines follow the fill so that it does not cover them.
    if (bSymbolSpace || (bFill && nRings >= 2)) {
        // The ring buffers are kept between calls: areas are drawn by the hundred thousand.
        std::vector<std::vector<QPoint>> rings;
        // Taking the buffers out of the member and swapping them back at the end keeps their
        // capacity for the next polygon.
        rings.swap(m_rings);
        rings.resize(std::size_t(nRings));
        for (int i = 0; i < nRings; ++i)
            ToDevicePoints(*polygon.GetRing(i), bSymbolSpace, rings[std::size_t(i)]);
        m_pDC->PaintRings(rings);
        // Every ring outlined; its own closing vertex closes it.
        for (const std::vector<QPoint>& ring : rings)
            PolylineTo(ring);
        rings.swap(m_rings);
        return;
    }
    // A single ring has no holes, so the simpler Polygon call does; an empty ring is not passed
    // on.
    if (bFill && nRings == 1) {
        const std::vector<QPoint>& points = ToDevicePoints(*polygon.GetRing(0), false);
        if (!points.empty())
            m_pDC->Polygon(points.data(), int(points.size()));
        PolylineTo(points);
        return;
    }
    for (int i = 0; i < nRings; ++i)
        PolylineTo(ToDevicePoints(*polygon.GetRing(i), bSymbolSpace));
}

// Circles, ellipses and arcs are outlined one pixel wide whatever the entity's width.
CMXPen CMXDraw::OutlinePen(const CMXEntity& entity)
{
    return CMXPen{MapLineType(entity.GetEffectiveLineType()), 1, AdjustColor(entity.GetEffectiveLineColor())};
}

void CMXDraw::DrawCircle(const CMXCircle& circle, bool bSymbolSpace)
{
    CDCStateGuard guard(*m_pDC);
    // Within a symbol no pen is set, so the circle is drawn with that of the placed symbol.
    // Ellipses and arcs follow the same rule.
    if (!bSymbolSpace)
        m_pDC->SetPen(OutlinePen(circle));
    DrawCircleGeometry(circle, bSymbolSpace);
}

void CMXDraw::DrawEllipse(const CMXEllipse& ellipse, bool bSymbolSpace)
{
    CDCStateGuard guard(*m_pDC);
    if (!bSymbolSpace)
        m_pDC->SetPen(OutlinePen(ellipse));
    DrawEllipseGeometry(ellipse, bSymbolSpace);
}

void CMXDraw::DrawArc(const CMXArc& arc, bool bSymbolSpace)
{
    CDCStateGuard guard(*m_pDC);
    if (!bSymbolSpace)
        m_pDC->SetPen(OutlinePen(arc));
    DrawArcGeometry(arc, bSymbolSpace);
}

void CMXDraw::DrawCircleGeometry(const CMXCircle& circle, bool bSymbolSpace)
{
    QPoint c;
    int r = 0;
    if (bSymbolSpace) {
        c = WorldToDevice(SymbolToWorld(circle.m_vtCentre));
        // The radius follows the vertical scale alone, so a symbol stretched unevenly still shows
        // a round circle: radius 2 with scales 5 and 3 is drawn with radius 6.
        r = LengthToPixels(circle.m_dRadius * (m_pInsert ? m_pInsert->dScaleY : 1.0), 0.25, 2.0);
    } else {
        c = WorldToDevice(circle.m_vtCentre);
        r = LengthToPixels(circle.m_dRadius, 0.25, 2.0);
    }
    m_pDC->Arc(QRect(QPoint(c.x() - r, c.y() - r), QSize(2 * r, 2 * r)));
}

void CMXDraw::DrawEllipseGeometry(const CMXEllipse& ellipse, bool bSymbolSpace)
{
    // The outline is made as vertices in the ellipse's own coordinates and then mapped like a
    // line, so a symbol's uneven scale and rotation apply to it correctly. Arcs work the same way.
    CMXVertexList outline;
    MXVertexListSetEllipse(outline, ellipse);
    DrawPolyline(outline, bSymbolSpace);
}

void CMXDraw::DrawArcGeometry(const CMXArc& arc, bool bSymbolSpace)
{
    CMXVertexList outline;
    MXVertexListAddArc(outline, arc);
    DrawPolyline(outline, bSymbolSpace);
}

void CMXDraw::DrawUserStyleLine(const CMXUserStyleLine& line)
{
    // Without its style the line is not drawn at all, not even as a plain one.
    if (!FindUserLineStyle(line.m_nLineStyleId))
        return;
    m_pUserStyleLine = &line;
    const std::uint32_t crLine = AdjustColor(line.GetEffectiveLineColor());
    const std::uint32_t crFill = line.m_pSystemLayer ? AdjustColor(line.m_pSystemLayer->m_crFillColor) : crLine;
    {
        CDCStateGuard guard(*m_pDC);
        m_pDC->SetPen(CMXPen{MapLineType(line.GetEffectiveLineType()), line.GetEffectiveLineWidth(), crLine});
        guard.Brush(CMXBrush::Solid(crFill));
        guard.TextColor(crLine);
        DrawUserStyleLineGeometry(line);
    }
    m_pUserStyleLine = nullptr;
}

void CMXDraw::DrawUserStyleLineGeometry(const CMXUserStyleLine& line)
{
    const CMXUserLineStyle* style = FindUserLineStyle(line.m_nLineStyleId);
    if (!style)
        return;
    const CMXVertexList& vl = line.m_mxVertices;
    const int n = vl.m_nCount;
    const double P = std::trunc(style->m_dPatternLength);
    // A pattern shorter than one unit would never advance along the line.
    if (!(P >= 1.0)) {
        DrawPolyline(vl, false);
        return;
    }
    const CMXVertex* v = vl.m_arrVertex;
    // D0 is the part of the pattern already used when a segment begins, and j the first vertex not
    // yet put into a stroke. Both carry over from segment to segment, so the pattern runs on round
    // corners.
    double D0 = 0.0;
    int j = 0;
    bool bPending = false;
    CMXVertex pending;
    CMXVertexList piece;
    for (int i = 0; i + 1 < n; ++i) {
        const double L = v[i].Distance2D(v[i + 1]);
        const int a = static_cast<int>(DirectionDegrees(v[i], v[i + 1]));
        const double tFirst = P - D0;
        CMXVertex V3 = v[i];
        // Each t is the distance from v[i] to the end of one pattern; the last one lies at or
        // beyond the segment's end. With P 10 and segments of 25 and 10, the first gives 10, 20
        // and 30, the second starts with 5 left over and gives 5 and 15.
        for (double t = tFirst; L + P > t; t += P) {
            const bool bLast = t >= L;
            const CMXVertex V1 = MXPointAlongSegment(v[i], v[i + 1], t);
            const CMXVertex V2 = bLast ? CMXVertex(v[i + 1].x, v[i + 1].y, 0.0) : V1;
            if (!bLast)
                V3 = V1;
            for (const CMXLineStyleElement* element : style->m_mxElementList) {
                if (!element)
                    continue;
                switch (element->GetKind()) {
                case MX_ELEMENT_STROKE: {
                    // A pattern that runs past a corner is not stroked yet; the next segment
                    // completes it. On the final segment the remainder is drawn, cut off at the
                    // line's end.
                    if (bLast && i < n - 2)
                        break;
                    piece.m_nCount = 0;
                    // A piece runs from the end of the previous pattern over the corners passed
                    // since then to V2. With P 10 and segments of 25 and 10, the third piece holds
                    // the point at 20, the corner and the point 5 beyond it, 10 units in all. The
                    // pending point is left out when the pattern starts at the segment's own
                    // beginning, since v[i] is added below.
                    if (bPending && !(t == tFirst && t >= P))
                        piece.AddVertex(pending);
                    for (; j <= i; ++j)
                        piece.AddVertex(v[j]);
                    piece.AddVertex(V2);
                    DrawLineStyleDash(static_cast<const CMXLineStyleDash&>(*element), piece);
                    if (!bLast) {
                        pending = V2;
                        bPending = true;
                    }
                    break;
                }
                case MX_ELEMENT_SYMBOL:
                case MX_ELEMENT_TEXT: {
                    // The offset counts from the pattern's start, so the position is found by
                    // going back P minus the offset from its end: with P 10, end 20 and offset 3,
                    // it lies at 13.
                    const CMXVertex pos = MXPointAlongSegment(V1, v[i], P - element->m_dOffsetX);
                    // An element belongs to the segment it falls on. With P 10 on a segment of 25,
                    // the pattern ending at 30 places offset 3 at 23, which is drawn, but offset 7
                    // at 27, which is not. In the next segment that pattern ends at 5, where
                    // offset 3 lies before the start and is dropped, and offset 7 lands at 2 and
                    // is drawn. Without these tests elements would appear twice near corners.
                    if (!MXPointWithinSegmentBox(pos, V1, v[i]))
                        break;
                    if (bLast && pos.Distance2D(v[i]) > L)
                        break;
                    if (element->GetKind() == MX_ELEMENT_SYMBOL)
                        DrawLineStyleSymbol(static_cast<const CMXLineStyleSymbol&>(*element), pos, a);
                    else
                        DrawLineStyleText(static_cast<const CMXLineStyleText&>(*element), pos, a);
                    break;
                }
                default:
                    break;
                }
            }
        }
        // If no pattern ended before the segment's end, the whole segment adds to the used part;
        // otherwise it is the distance from the last pattern end, V3. For P 10 and length 25 that
        // is 25 - 20 = 5.
        if (P - D0 >= L)
            D0 += L;
        else
            D0 = v[i + 1].Distance2D(V3);
    }
}

void CMXDraw::DrawLineStyleDash(const CMXLineStyleDash& dash, const CMXVertexList& piece)
{
    // Runs through the dash list once along the piece, which spans one pattern. Positive values
    // are drawn, others are gaps, and fractions are cut off. For dashes 6 and -4 on two segments
    // of 5, the first segment is drawn whole with carry 5; on the second the dash ends at 6 - 5 =
    // 1 and the gap at 1 + 4 = 5.
    const std::size_t nDashes = dash.m_pdDashes.size();
    std::size_t k = 0;
    double carry = 0.0;
    const CMXVertex* w = piece.m_arrVertex;
    QPoint stroke[2];
    for (int g = 0; g + 1 < piece.m_nCount && k < nDashes; ++g) {
        CMXVertex b = w[g];
        const double segLen = w[g].Distance2D(w[g + 1]);
        double acc = 0.0;
        while (k < nDashes) {
            const double dashValue = dash.m_pdDashes[k];
            acc += std::fabs(std::trunc(dashValue)) - carry;
            // Two equal vertices give no direction to measure along. The dash is left unfinished
            // and carry keeps its value for the next segment.
            if (w[g] == w[g + 1])
                break;
            const CMXVertex q = MXPointAlongSegment(w[g], w[g + 1], acc);
            // The dash ends beyond this segment: its visible part is drawn up to the corner, and k
            // stays, so the next segment goes on with the same dash.
            if (q.Distance2D(w[g]) > segLen) {
                if (dashValue > 0) {
                    stroke[0] = WorldToDevice(b);
                    stroke[1] = WorldToDevice(w[g + 1]);
                    m_pDC->Polyline(stroke, 2);
                }
                break;
            }
            if (dashValue > 0) {
                stroke[0] = WorldToDevice(b);
                stroke[1] = WorldToDevice(q);
                m_pDC->Polyline(stroke, 2);
            }
            carry = 0.0;
            b = q;
            ++k;
        }
        // Adds what this segment used of the unfinished dash. Adding rather than assigning matters
        // for a dash spanning several short segments: 20 over segments of 5 gives carry 5, then
        // 10.
        if (acc > segLen)
            carry += w[g + 1].Distance2D(b);
    }
}

// ---------------------------------------------------------------- texts and symbols

void CMXDraw::DrawText(const CMXText& text, bool bSymbolSpace)
{
    if (bSymbolSpace) {
        OutputText(text, true);
        return;
    }
    CDCStateGuard guard(*m_pDC);
    guard.TextColor(AdjustColor(text.GetEffectiveLineColor()));
    OutputText(text, false);
}

void CMXDraw::OutputText(const CMXText& text, bool bSymbolSpace)
{
    const CMXTextStyle* style = FindTextStyle(text.m_nTextStyleId);
    if (!style)
        return;
    const double f = TextStyleFactor(*style, !bSymbolSpace);
    int nHeight = 0;
    int nWidth = 0;
    if (!bSymbolSpace) {
        nHeight = LengthToPixels(f * style->m_dHeight, 0.25, 2.0);
        nWidth = LengthToPixels(f * style->m_dWidth, 0.25, 2.0);
    } else {
        // The size is found by mapping two corners of a style-sized box through the symbol's
        // frames, so the symbol's scale applies. The unrotated mapping is used because a turn
        // would change the vertical difference; the rotation goes into the font's angle instead.
        const CMXVertex& lo = text.m_mxMBR.m_vtMin;
        const QPoint p1 = WorldToDevice(SymbolToWorldUnrotated(lo));
        const QPoint p2 =
            WorldToDevice(SymbolToWorldUnrotated(CMXVertex(lo.x + style->m_dWidth, lo.y + f * style->m_dHeight, 0.0)));
        nHeight = p1.y() - p2.y();
        nWidth = std::abs(p1.x() - p2.x());
    }
    // Text of one pixel or less cannot be read and is skipped, which also catches zero and
    // negative heights.
    if (nHeight <= 1)
        return;
    const int nAngle = bSymbolSpace ? text.m_nAngle + (m_pInsert ? m_pInsert->nRotation : 0) : text.m_nAngle;
    CMXVertex point = text.m_vtInsertion;
    if (bSymbolSpace) {
        point.x += m_vSymbolShift.x;
        point.y += m_vSymbolShift.y;
    }
    // The font takes tenths of a degree, so 45 becomes 450. A width of 0 or 1 pixel is halved to
    // 0, which asks for the face's natural width.
    OutputTextAt(CMXFont{style->m_pszFontName, nHeight, nWidth / 2, 10 * nAngle, 700}, text.m_pszText, point,
                 text.m_byAlignment, nAngle);
}

void CMXDraw::OutputTextAt(const CMXFont& font, const std::string& text, const CMXVertex& point,
                           std::uint8_t byAlignment, int nAngle)
{
    m_pDC->SetBkTransparent(true);
    // The unturned size is measured first, with the very font used for drawing, because the anchor
    // depends on it.
    const QSize extent = m_pDC->GetTextExtent(font, text);
    m_pDC->TextOut(font, WorldToDevice(TextAnchor(extent, point, byAlignment, nAngle)), text);
}

// Finds the top-left corner of the text cell, which TextOut needs, from the insertion point. With
// a cell of 20 by 5 units at (100, 50), centred and bottom aligned, it is (90, 55). The corner is
// then turned about the insertion point, so at 90 degrees it becomes (95, 40). Left and bottom win
// over the centre flags; with no flag set the text ends at the point and hangs below it.
CMXVertex CMXDraw::TextAnchor(QSize extent, const CMXVertex& point, std::uint8_t byAlignment, int nAngle) const
{
    const CMXVertex size = DeviceSizeToWorld(extent.width(), extent.height());
    const double w = size.x;
    const double h = size.y;
    CMXVertex anchor(point.x, point.y, 0.0);
    if (byAlignment & MX_TEXT_ALIGN_LEFT)
        anchor.x = point.x;
    else if (byAlignment & MX_TEXT_ALIGN_H_CENTER)
        anchor.x = point.x - w / 2;
    else
        anchor.x = point.x - w;
    if (byAlignment & MX_TEXT_ALIGN_BOTTOM)
        anchor.y = point.y + h;
    else if (byAlignment & MX_TEXT_ALIGN_V_CENTER)
        anchor.y = point.y + h / 2;
    else
        anchor.y = point.y;
    if (nAngle != 0) {
        const double r = nAngle * kPi / 180.0;
        const double dx = anchor.x - point.x;
        const double dy = anchor.y - point.y;
        anchor.x = dx * std::cos(r) - dy * std::sin(r) + point.x;
        anchor.y = dx * std::sin(r) + dy * std::cos(r) + point.y;
    }
    return anchor;
}

const CMXMBR& CMXDraw::SymbolSourceFrame(const CMXSymbol& symbol)
{
    const int nCount = symbol.m_mxEntityList.GetCount();
    auto it = m_symbolFrames.find(&symbol);
    // A remembered frame is reused while the number of entities is unchanged; adding or removing
    // one forces a new calculation.
    if (it != m_symbolFrames.end() && it->second.nEntityCount == nCount)
        return it->second.mbr;
    CMXMBR s;
    for (const CMXEntity* e : symbol.m_mxEntityList)
        if (e)
            s.Union(e->m_mxMBR);
    // A symbol without width, such as a single vertical line at x 5, gets the frame 4 to 6. With
    // zero width SafeRatio would return 0 and the line would sit on the frame's left edge instead
    // of its middle. Height is treated alike.
    if (s.m_vtMin.x == s.m_vtMax.x) {
        s.m_vtMin.x -= 1.0;
        s.m_vtMax.x += 1.0;
    }
    if (s.m_vtMin.y == s.m_vtMax.y) {
        s.m_vtMin.y -= 1.0;
        s.m_vtMax.y += 1.0;
    }
    SymbolFrame& frame = m_symbolFrames[&symbol];
    frame = {nCount, s};
    return frame.mbr;
}

void CMXDraw::DrawSymbolAt(const CMXSymbol& symbol, const CMXVertex& point, double dScaleX, double dScaleY,
                           int nRotation)
{
    const CMXMBR s = SymbolSourceFrame(symbol);
    // The target frame is laid out so that the placement origin falls on the given point. For a
    // source from 0 to 10 with origin 5, scale 2 and point x 100, it runs from 100 - 10 = 90 to
    // 100 + 10 = 110.
    const CMXVertex o = symbol.PlacementOrigin(s);
    CMXMBR t;
    t.ExtendXY(point.x - (o.x - s.m_vtMin.x) * dScaleX, point.y - (o.y - s.m_vtMin.y) * dScaleY);
    t.ExtendXY(point.x + (s.m_vtMax.x - o.x) * dScaleX, point.y + (s.m_vtMax.y - o.y) * dScaleY);
    const CMXSymbolInsert insert{point, nRotation, dScaleY};

    // A symbol placed inside a symbol must not leave its frames to the rest of the
    // enclosing definition: the enclosing state comes back afterwards.
    const CMXMBR savedSource = m_mbrSymbolSource;
    const CMXMBR savedTarget = m_mbrSymbolTarget;
    const CMXSymbolInsert* savedInsert = m_pInsert;
    const CMXVertex savedShift = m_vSymbolShift;
    m_mbrSymbolSource = s;
    m_mbrSymbolTarget = t;
    // Points to a local variable, so the old pointer must be put back before this method returns;
    // an early return in between would leave it dangling.
    m_pInsert = &insert;
    m_vSymbolShift = CMXVertex(point.x, point.y, 0.0);
    DrawSymbolEntities(symbol.m_mxEntityList);
    m_mbrSymbolSource = savedSource;
    m_mbrSymbolTarget = savedTarget;
    m_pInsert = savedInsert;
    m_vSymbolShift = savedShift;
}

void CMXDraw::DrawSymbol(const CMXSymbolEntity& symbol)
{
    const CMXSymbol* definition = FindSymbol(symbol.m_nSymbolId);
    if (!definition)
        return;
    // One set of colours serves the whole symbol: the entities of the definition are drawn with
    // what is set here, not with their own. The definition is looked up first so that an unknown
    // symbol leaves the context untouched.
    const std::uint32_t crLine = AdjustColor(symbol.GetEffectiveLineColor());
    const std::uint32_t crFill = symbol.m_pSystemLayer ? AdjustColor(symbol.m_pSystemLayer->m_crFillColor) : crLine;
    CDCStateGuard guard(*m_pDC);
    m_pDC->SetPen(CMXPen{MapLineType(symbol.GetEffectiveLineType()), 1, crLine});
    guard.Brush(CMXBrush::Solid(crFill));
    guard.TextColor(crLine);
    DrawSymbolGeometry(symbol);
}

void CMXDraw::DrawSymbolGeometry(const CMXSymbolEntity& symbol)
{
    const CMXSymbol* definition = FindSymbol(symbol.m_nSymbolId);
    if (!definition)
        return;
    // Inside a definition, a placed symbol's insertion point is relative to the
    // enclosing symbol's insertion point.
    CMXVertex point = symbol.m_vtInsertion;
    // A set m_pInsert tells that this symbol lies within another definition; for symbols placed on
    // the map it is null and the point is used as it stands.
    if (m_pInsert) {
        point.x += m_vSymbolShift.x;
        point.y += m_vSymbolShift.y;
    }
    // A symbol known by name only (one a ZRM map names that the seed does not define)
    // has no drawing: its place is shown as a point is.
    if (definition->m_mxEntityList.GetCount() == 0) {
        DrawDot(point, m_pDC->GetPen().crColor);
        return;
    }
    DrawSymbolAt(*definition, point, symbol.m_dScaleX, symbol.m_dScaleY, symbol.m_nRotation);
}

// Draws a definition's parts in list order with the context's present pen, brush and text colour.
// Placed symbols lead back through DrawSymbolGeometry to DrawSymbolAt, which saves and restores
// the frames around each level.
void CMXDraw::DrawSymbolEntities(const CMXCursorList& entities)
{
    for (CMXEntity* e : entities) {
        if (!e)
            continue;
        switch (e->GetType()) {
        case MX_ENTITY_POINT:
            DrawPoint(static_cast<const CMXPoint&>(*e), true);
            break;
        case MX_ENTITY_LINE:
            DrawLine(*e, true);
            break;
        case MX_ENTITY_POLYGON:
            DrawPolygonRings(static_cast<const CMXPolygon&>(*e), true, true);
            break;
        case MX_ENTITY_SYMBOL:
            DrawSymbolGeometry(static_cast<const CMXSymbolEntity&>(*e));
            break;
        case MX_ENTITY_TEXT:
            OutputText(static_cast<const CMXText&>(*e), true);
            break;
        case MX_ENTITY_CIRCLE:
            DrawCircleGeometry(static_cast<const CMXCircle&>(*e), true);
            break;
        case MX_ENTITY_ELLIPSE:
            DrawEllipseGeometry(static_cast<const CMXEllipse&>(*e), true);
            break;
        case MX_ENTITY_ARC:
            DrawArcGeometry(static_cast<const CMXArc&>(*e), true);
            break;
        case MX_ENTITY_USER_STYLE_LINE:
            DrawUserStyleLineGeometry(static_cast<const CMXUserStyleLine&>(*e));
            break;
        default:
            break;
        }
    }
}

void CMXDraw::DrawLineStyleSymbol(const CMXLineStyleSymbol& element, const CMXVertex& point, int nRotation)
{
    const CMXSymbol* definition = FindSymbol(element.m_nSymbolId);
    if (!definition)
        return;
    DrawSymbolAt(*definition, point, element.m_dScaleX, element.m_dScaleY, nRotation);
}

void CMXDraw::DrawLineStyleText(const CMXLineStyleText& element, const CMXVertex& point, int nRotation)
{
    const int nHeight = LengthToPixels(element.m_dHeight, 0.25, 2.0);
    // Labels along a line disappear below 3 pixels, slightly earlier than ordinary texts, which
    // are drawn from 2 pixels.
    if (nHeight < 3)
        return;
    const int nWidth = LengthToPixels(element.m_dWidth, 0.25, 2.0);
    OutputTextAt(CMXFont{element.m_pszFontName, nHeight, nWidth / 2, 10 * nRotation, 700}, element.m_pszText, point,
                 element.m_byAlignment, nRotation);
}

// ---------------------------------------------------------------- highlight and feedback

void CMXDraw::SetXorMode(bool bOn)
{
    // Drawing the same shape twice in these modes restores the screen, which is how feedback is
    // erased. The choice of mode makes a colour c show as itself on the plain background: c XOR
    // black is c, and NOT (c XOR white) is c too.
    if (!bOn)
        m_pDC->SetRasterOp(MXRasterOp::Copy);
    else
        m_pDC->SetRasterOp(MXIsWhiteBackground() ? MXRasterOp::NotXor : MXRasterOp::Xor);
}

void CMXDraw::DrawSegment(const CMXVertex& a, const CMXVertex& b)
{
    const QPoint points[2] = {WorldToDevice(a), WorldToDevice(b)};
    m_pDC->Polyline(points, 2);
}

void CMXDraw::DrawRect(const CMXVertex& a, const CMXVertex& b)
{
    const QPoint p = WorldToDevice(a);
    const QPoint q = WorldToDevice(b);
    // The corners may come in any order. The first one is repeated because Polyline does not close
    // the shape.
    const QPoint points[5] = {p, QPoint(p.x(), q.y()), q, QPoint(q.x(), p.y()), p};
    m_pDC->Polyline(points, 5);
}

void CMXDraw::DrawCross(const CMXVertex& a, const CMXVertex& b)
{
    const QPoint p = WorldToDevice(a);
    const QPoint q = WorldToDevice(b);
    const QPoint first[2] = {p, q};
    const QPoint second[2] = {QPoint(p.x(), q.y()), QPoint(q.x(), p.y())};
    m_pDC->Polyline(first, 2);
    m_pDC->Polyline(second, 2);
}

void CMXDraw::DrawEntityList(const std::list<CMXEntity*>& entities, bool bPreview)
{
    for (CMXEntity* e : entities)
        if (e)
            DrawEntity(e, bPreview);
}

// Draws the entities displaced without changing them, by moving the window origin. For a viewport
// of 800 by 600 at (0, 0) and an offset worth 20 pixels right and 10 up, d is (20, 590) and the
// origin (-20, 10); subtracting it moves each point 20 right and 10 up.
void CMXDraw::DrawEntityListOffset(const std::list<CMXEntity*>& entities, const CMXVertex& offset, bool bPreview)
{
    m_vMoveOffset = offset;
    const QPoint d = WorldToDevice(CMXVertex(offset.x + m_mbrWorld.m_vtMin.x, offset.y + m_mbrWorld.m_vtMin.y, 0.0));
    const int vph = m_rcViewport.bottom - m_rcViewport.top;
    const QPoint old = m_pDC->SetWindowOrg(QPoint(-d.x(), vph - d.y()));
    DrawEntityList(entities, bPreview);
    m_pDC->SetWindowOrg(old);
}

void CMXDraw::InvalidateTextBox(const CMXEntity& text)
{
    if (!m_fnInvalidateRect)
        return;
    const CMXMBR& r = text.m_mxMBR;
    // The rectangle goes to a callback and not through the context, so the window origin does not
    // act on it and the offset is added here.
    const QPoint a = WorldToDevice(CMXVertex(r.m_vtMin.x + m_vMoveOffset.x, r.m_vtMin.y + m_vMoveOffset.y, 0.0));
    const QPoint b = WorldToDevice(CMXVertex(r.m_vtMax.x + m_vMoveOffset.x, r.m_vtMax.y + m_vMoveOffset.y, 0.0));
    m_fnInvalidateRect(QRect(a, b).normalized());
}

void CMXDraw::DrawHighlightList(const CMXCursorList& entities, double dMarkerSize)
{
    // The marker's size is in world units and split evenly about the vertex: size 4 gives corners
    // at -2 and 2.
    m_vMarkLow = CMXVertex(-dMarkerSize / 2, -dMarkerSize / 2, 0.0);
    m_vMarkHigh = CMXVertex(dMarkerSize / 2, dMarkerSize / 2, 0.0);
    for (CMXEntity* e : entities)
        if (e)
            DrawEntityHighlighted(e);
}

void CMXDraw::DrawMarker(const CMXVertex& v)
{
    DrawRect(CMXVertex(v.x + m_vMarkLow.x, v.y + m_vMarkLow.y, 0.0),
             CMXVertex(v.x + m_vMarkHigh.x, v.y + m_vMarkHigh.y, 0.0));
}

void CMXDraw::DrawEntityHighlighted(CMXEntity* entity)
{
    if (!entity)
        return;
    const std::uint32_t c = AdjustColor(m_crHighlight);
    const CMXPen penC{MX_PS_SOLID, 1, c, false};
    // The branches below may change the pen as they like, since the guard restores it at the end.
    // They call the Geometry methods where the normal ones would set the entity's own colours over
    // the highlight.
    CDCStateGuard guard(*m_pDC);
    switch (entity->GetType()) {
    case MX_ENTITY_POINT: {
        const CMXVertex& p = static_cast<const CMXPoint&>(*entity).m_vtPoint;
        DrawDot(p, c);
        m_pDC->SetPen(penC);
        DrawMarker(p);
        break;
    }
    case MX_ENTITY_LINE: {
        const CMXVertexList& vl = static_cast<const CMXLine&>(*entity).m_mxVertices;
        // The highlighted line keeps its own type and width, so it covers the normal drawing
        // exactly; the markers then need the thin solid pen.
        m_pDC->SetPen(CreateLinePen(MapLineType(entity->GetEffectiveLineType()), entity->GetEffectiveLineWidth(), c));
        DrawPolyline(vl, false);
        m_pDC->SetPen(penC);
        for (int i = 0; i < vl.m_nCount; ++i)
            DrawMarker(vl.m_arrVertex[i]);
        break;
    }
    case MX_ENTITY_POLYGON: {
        const CMXPolygon& polygon = static_cast<const CMXPolygon&>(*entity);
        if (entity->m_pSystemLayer && entity->m_pSystemLayer->IsFillPolygon() && m_nViewMode != MX_MODE_HOLE_POLYGON) {
            std::vector<const CMXVertexList*> rings;
            for (int i = 0; i < polygon.GetRingCount(); ++i)
                rings.push_back(polygon.GetRing(i));
            FillPolygonRings(rings, c);
        } else {
            const CMXPen previous = m_pDC->SetPen(penC);
            for (int i = 0; i < polygon.GetRingCount(); ++i)
                DrawPolyline(*polygon.GetRing(i), false);
            m_pDC->SetPen(previous);
        }
        // The markers use the pen the context had before the highlight.
        for (int i = 0; i < polygon.GetRingCount(); ++i) {
            const CMXVertexList* ring = polygon.GetRing(i);
            for (int k = 0; k < ring->m_nCount; ++k)
                DrawMarker(ring->m_arrVertex[k]);
        }
        break;
    }
    case MX_ENTITY_SYMBOL: {
        const CMXSymbolEntity& symbol = static_cast<const CMXSymbolEntity&>(*entity);
        m_pDC->SetPen(penC);
        guard.Brush(CMXBrush::Solid(c));
        // Symbols can hold texts and filled parts, so brush and text colour must change along with
        // the pen for the whole symbol to be highlighted.
        guard.TextColor(c);
        DrawSymbolGeometry(symbol);
        DrawMarker(symbol.m_vtInsertion);
        break;
    }
    case MX_ENTITY_TEXT: {
        const CMXText& text = static_cast<const CMXText&>(*entity);
        guard.TextColor(c);
        OutputText(text, false);
        m_pDC->SetPen(penC);
        DrawMarker(text.m_vtInsertion);
        break;
    }
    case MX_ENTITY_CIRCLE: {
        const CMXCircle& circle = static_cast<const CMXCircle&>(*entity);
        m_pDC->SetPen(penC);
        DrawCircleGeometry(circle, false);
        DrawMarker(circle.m_vtCentre);
        break;
    }
    case MX_ENTITY_ELLIPSE: {
        const CMXEllipse& ellipse = static_cast<const CMXEllipse&>(*entity);
        m_pDC->SetPen(penC);
        DrawEllipseGeometry(ellipse, false);
        DrawMarker(ellipse.m_vtCentre);
        break;
    }
    case MX_ENTITY_ARC: {
        const CMXArc& arc = static_cast<const CMXArc&>(*entity);
        m_pDC->SetPen(penC);
        DrawArcGeometry(arc, false);
        DrawMarker(arc.m_vtCentre);
        break;
    }
    case MX_ENTITY_USER_STYLE_LINE: {
        const CMXUserStyleLine& line = static_cast<const CMXUserStyleLine&>(*entity);
        m_pDC->SetPen(penC);
        guard.Brush(CMXBrush::Solid(c));
        guard.TextColor(c);
        DrawUserStyleLineGeometry(line);
        for (int i = 0; i < line.m_mxVertices.m_nCount; ++i)
            DrawMarker(line.m_mxVertices.m_arrVertex[i]);
        break;
    }
    default:
        break;
    }
}

// Paints the rings as one area with holes left open and draws no outline. Null entries are
// skipped. Each converted ring is copied into the local list, because ToDevicePoints returns a
// shared buffer that the next ring overwrites.
void CMXDraw::FillPolygonRings(const std::vector<const CMXVertexList*>& rings, std::uint32_t crColor)
{
    std::vector<std::vector<QPoint>> device;
    for (const CMXVertexList* ring : rings)
        if (ring)
            device.push_back(ToDevicePoints(*ring, false));
    CDCStateGuard guard(*m_pDC);
    guard.Brush(CMXBrush::Solid(crColor));
    m_pDC->PaintRings(device);
}
