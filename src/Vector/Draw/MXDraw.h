#pragma once
// The renderer of vector map data. Every window that shows map data owns one (map
// view, print job, index bar, symbol preview, GeoTIFF export); the editing tools draw
// their feedback through the view's. It maps a world window (map units) onto a device
// rectangle of the device context its owner supplies, converts points both ways, makes
// the pens, brushes and colours of the map and draws entities, data sets and the
// transient highlight and rubber-band graphics.
//
// Owners write the public members directly between drawing calls; m_pDC, the viewport
// and the world window must be set before the first drawing call. The renderer owns
// no data: every pointer member is borrowed.
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Draw/MXDC.h"
#include "Vector/Draw/MXLayerIndex.h"
#include "Vector/Draw/MXViewCodes.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CMXArc;
class CMXCircle;
class CMXCursorList;
class CMXEllipse;
class CMXEntity;
class CMXLineStyleDash;
class CMXLineStyleSymbol;
class CMXLineStyleText;
class CMXPoint;
class CMXPolygon;
class CMXSelect;
class CMXSymbol;
class CMXSymbolEntity;
class CMXSystemLayer;
class CMXText;
class CMXTextStyle;
class CMXUserLayer;
class CMXUserLineStyle;
class CMXUserStyleLine;
class CMXVectorEngine;
class CMXVertexList;

// Leaves two of every run of three or more equal points. A polyline through the points
// paints the same pixels with any pen: one step of no length still paints what a
// painter paints for it (the last pixel of a line, a dash's phase), and more of them
// paint nothing more.
void MXDropRepeatedPixels(std::vector<QPoint>& points);

// The device rectangle a world window maps onto (right and bottom as GDI gives them).
struct CMXViewportRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What a tiled render draws on: a device context per tile that paints only inside its
// tile and may be used on another thread while the other tiles' contexts are in use.
class CMXTileCanvas
{
public:
    virtual ~CMXTileCanvas() = default;
    virtual std::unique_ptr<CMXDeviceContext> OpenTile(const QRect& tile) = 0;
};

// The placement a symbol's entities are drawn with: the insertion point they turn
// about, the rotation in whole degrees and the y scale (circles of a symbol scale by it).
struct CMXSymbolInsert
{
    CMXVertex vtPoint;
    int nRotation = 0;
    double dScaleY = 1.0;
};

class CMXDraw
{
public:
    CMXDraw();
    ~CMXDraw();
    CMXDraw(const CMXDraw&) = delete;
    CMXDraw& operator=(const CMXDraw&) = delete;

    // ---- Coordinates ----
    void SetViewport(int nLeft, int nTop, int nRight, int nBottom);
    void SetWorldWindow(const CMXMBR& window);
    QPoint WorldToDevice(const CMXVertex& v) const;
    CMXVertex DeviceToWorld(QPoint p) const;
    // A point of symbol space on the world, through the two symbol frames and the
    // rotation of the symbol being placed.
    CMXVertex SymbolToWorld(const CMXVertex& v) const;
    // A world length in whole pixels along x; small lengths (below dLimit) scale from the
    // rounded pixel size of dReference, so that they stay proportional when zoomed out.
    int LengthToPixels(double dLength, double dReference, double dLimit) const;
    // World width and height of a device size, both positive.
    CMXVertex DeviceSizeToWorld(int cx, int cy) const;

    // ---- Colours and pens ----
    // Pure white turns black on a white background, pure black white on a black one.
    static std::uint32_t AdjustColor(std::uint32_t crColor);
    // Line types 1 to 4 are the dash styles; anything else (user line styles too) is solid.
    static int MapLineType(int nLineType);
    static CMXPen CreateLinePen(int nStyle, int nWidth, std::uint32_t crColor);
    // A filled three-by-three dot in the colour as given.
    void DrawDot(const CMXVertex& v, std::uint32_t crColor);
    // Strokes the list with the current pen; in tool mode 92 a world polyline ends in an
    // arrow head pointing along its direction.
    void DrawPolyline(const CMXVertexList& list, bool bSymbolSpace);

    // ---- Data sets ----
    // The full paint loop over the data sets in their set's order; pActive is the
    // active one (which also resolves the drawing order of the others). Null entries
    // are skipped. m_pCurrentEngine is left on the active data set.
    void DrawDataSets(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive);
    // DrawDataSets cut into tiles of the viewport that are drawn at once on a pool of
    // threads, each tile every layer in the same order through its own context of the
    // canvas, so the picture inside the viewport is the one DrawDataSets draws (and
    // nothing is drawn outside it). Tiles are squares of
    // nTileSize pixels (0: sized for the pool); nThreads 0 uses the machine's cores,
    // 1 draws the tiles one after another on the calling thread.
    // With pOnly, only those parts of the picture are drawn, each as a tile (a repaint of
    // part of the picture: the parts come from TilesReaching, and do not overlap).
    void DrawDataSetsTiled(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive,
                           CMXTileCanvas& canvas, int nTileSize = 0, int nThreads = 0,
                           const std::vector<QRect>* pOnly = nullptr);
    // Where an entity's drawing may show: its world rectangle and how many pixels past it
    // its pixels may reach (ReachOf).
    struct DrawnArea
    {
        CMXMBR box;
        int nReach = 0;
    };
    // How many pixels past its rectangle the drawing of the entity may reach at the zoom
    // drawn: a line's or an area's pen and caps, a point's dot, a text's glyphs as the
    // font lays them out, a symbol's definition as placed, a styled line's largest
    // element. kReachUnknown where that cannot be told: the whole picture.
    int ReachOf(const CMXEntity& entity) const;
    static constexpr int kReachUnknown = 1 << 24;
    // The parts of the tiles of DrawDataSetsTiled (same size and threads) where entities
    // that came or went show or showed: in each tile, the rectangle around what the areas
    // cover of it. Drawn again as tiles, each gives exactly what a render of the whole
    // picture gives there, and costs what lies near it, not the tile.
    std::vector<QRect> TilesReaching(const std::vector<DrawnArea>& areas, int nTileSize = 0, int nThreads = 0) const;
    // The index bar's reduced paint: layers flagged for the index view, no polygons,
    // symbols or texts, no window test.
    void DrawOverviewDataSets(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive);

    // ---- Entities ----
    void DrawEntity(CMXEntity* entity, bool bPreview);
    void DrawPoint(const CMXPoint& point, bool bSymbolSpace);
    void DrawLine(const CMXEntity& line, bool bSymbolSpace);
    void DrawPolygon(const CMXPolygon& polygon, bool bFill, bool bSymbolSpace);
    void DrawPolygonRings(const CMXPolygon& polygon, bool bFill, bool bSymbolSpace);
    void DrawCircle(const CMXCircle& circle, bool bSymbolSpace);
    void DrawEllipse(const CMXEllipse& ellipse, bool bSymbolSpace);
    void DrawArc(const CMXArc& arc, bool bSymbolSpace);
    void DrawCircleGeometry(const CMXCircle& circle, bool bSymbolSpace);
    void DrawEllipseGeometry(const CMXEllipse& ellipse, bool bSymbolSpace);
    void DrawArcGeometry(const CMXArc& arc, bool bSymbolSpace);
    void DrawUserStyleLine(const CMXUserStyleLine& line);
    // The pattern walk alone, with the pen, brush and text colour selected.
    void DrawUserStyleLineGeometry(const CMXUserStyleLine& line);
    // One pattern piece through the vertices, dashed by the stroke element.
    void DrawLineStyleDash(const CMXLineStyleDash& dash, const CMXVertexList& piece);

    // ---- Texts and symbols ----
    void DrawText(const CMXText& text, bool bSymbolSpace);
    void OutputText(const CMXText& text, bool bSymbolSpace);
    void DrawSymbol(const CMXSymbolEntity& symbol);
    // As DrawSymbol with the pen, brush and text colour already selected.
    void DrawSymbolGeometry(const CMXSymbolEntity& symbol);
    // The entities of a symbol definition in symbol space, with the selected colours.
    void DrawSymbolEntities(const CMXCursorList& entities);
    void DrawLineStyleSymbol(const CMXLineStyleSymbol& element, const CMXVertex& point, int nRotation);
    void DrawLineStyleText(const CMXLineStyleText& element, const CMXVertex& point, int nRotation);

    // ---- Highlight and feedback ----
    // XOR drawing that erases itself when repeated: NOT XOR on white, XOR on black.
    void SetXorMode(bool bOn);
    void DrawSegment(const CMXVertex& a, const CMXVertex& b);
    void DrawRect(const CMXVertex& a, const CMXVertex& b);
    void DrawCross(const CMXVertex& a, const CMXVertex& b);
    void DrawEntityList(const std::list<CMXEntity*>& entities, bool bPreview);
    // The list displaced by the world offset (move and copy previews).
    void DrawEntityListOffset(const std::list<CMXEntity*>& entities, const CMXVertex& offset, bool bPreview);
    // Asks the owner to repaint the device box a displaced text will cover.
    void InvalidateTextBox(const CMXEntity& text);
    // The selected entities, then each clipped record's pieces (or its entity when it
    // has none), highlighted with markers of the world size. Defined with the selection
    // (Vector/Edit/MXSelect.cpp).
    void DrawSelection(const CMXSelect& select, double dMarkerSize);
    void DrawHighlightList(const CMXCursorList& entities, double dMarkerSize);
    void DrawEntityHighlighted(CMXEntity* entity);
    // The odd-even region of the rings filled in the colour, no outline.
    void FillPolygonRings(const std::vector<const CMXVertexList*>& rings, std::uint32_t crColor);

    // ---- Caches ----
    // Renders through a grid per layer instead of testing every entity. The owner
    // turns it on and calls InvalidateSpatialIndex whenever entities may have moved,
    // been added or removed (the view does so when it marks its map stale after an edit).
    void SetSpatialIndexEnabled(bool bEnabled) { m_bUseSpatialIndex = bEnabled; }
    void InvalidateSpatialIndex() { m_layerIndexes.clear(); }
    // An edit that only took entities out of their layers and appended others at their
    // ends (as every edit, undo and redo does) is told entity by entity instead: the grids
    // follow it and are checked against their layers before they answer again.
    void NoteEntityLeft(const CMXEntity& entity);
    void NoteEntityArrived(CMXEntity& entity);
    // Entities are drawn only where they meet this window instead of the world window
    // (which still maps world to device): a view that shifts its picture renders only
    // the strips that came into sight. The empty rectangle turns it off.
    void SetCullWindow(const CMXMBR& window) { m_mbrCull = window; }

    CMXDeviceContext* m_pDC = nullptr;
    CMXViewportRect m_rcViewport;
    CMXMBR m_mbrWorld;
    CMXMBR m_mbrSymbolSource;
    CMXMBR m_mbrSymbolTarget;
    std::uint32_t m_crBackground = 0xFFFFFF;
    std::uint32_t m_crHighlight = 0;
    int m_nLogPixelsY = 96;
    int m_nLogPixelsX = 96;
    CMXVertex m_vMarkLow;
    CMXVertex m_vMarkHigh;
    CMXVertex m_vMoveOffset;
    CMXVectorEngine* m_pCurrentEngine = nullptr;
    CMXUserLayer* m_pCurrentUserLayer = nullptr;
    // The placement of the symbol being drawn; null outside symbol drawing.
    const CMXSymbolInsert* m_pInsert = nullptr;
    const CMXUserStyleLine* m_pUserStyleLine = nullptr;
    // The line decoration: in MX_MODE_REVERSE_DIRECTION every world polyline ends in a
    // direction arrow.
    short m_nViewMode = MX_MODE_NONE;
    // Receives the device rectangles InvalidateTextBox asks to repaint; none by default.
    std::function<void(const QRect&)> m_fnInvalidateRect;

private:
    struct LayerDraw;
    void DrawLayer(CMXSystemLayer& layer);
    // The layers of the active data set in drawing order, when its priority list is empty.
    static void FillEmptyPriorityList(CMXVectorEngine& dataSet);
    // The grid of the layer, made when missing, as it stands.
    CMXLayerIndex& LayerIndexSlot(const CMXSystemLayer& layer);
    // The grid of the layer, built when it is missing or out of date.
    CMXLayerIndex& LayerIndex(const CMXSystemLayer& layer);
    // What a render of the data sets changes in shared state, done before the tiles
    // start: the active data set's empty priority list filled, a grid made for every
    // layer the tiles may draw. Returns the grids still to be built from their layers
    // (the caller builds them, several at once).
    std::vector<std::pair<CMXLayerIndex*, const CMXSystemLayer*>>
    PrepareTiles(const std::vector<CMXVectorEngine*>& dataSets, CMXVectorEngine* pActive);
    void DrawActiveDataSet(CMXVectorEngine& dataSet);
    void DrawReferenceDataSet(CMXVectorEngine& dataSet, CMXVectorEngine* pActive);
    // SymbolToWorld without the rotation: sizes are measured before the text is turned.
    CMXVertex SymbolToWorldUnrotated(const CMXVertex& v) const;
    // Device points of a vertex list into the scratch buffer.
    const std::vector<QPoint>& ToDevicePoints(const CMXVertexList& list, bool bSymbolSpace);
    // The same into the given points.
    void ToDevicePoints(const CMXVertexList& list, bool bSymbolSpace, std::vector<QPoint>& out) const;
    void PolylineTo(const std::vector<QPoint>& points);
    // The source frame of a symbol (its entities' union, degenerate sides widened to 2).
    const CMXMBR& SymbolSourceFrame(const CMXSymbol& symbol);
    // Frames and placement for a symbol at the point with the scales, then its entities.
    void DrawSymbolAt(const CMXSymbol& symbol, const CMXVertex& point, double dScaleX, double dScaleY, int nRotation);
    // Steps shared by texts of entities and of line styles: measure, anchor, turn, output.
    void OutputTextAt(const CMXFont& font, const std::string& text, const CMXVertex& point, std::uint8_t byAlignment,
                      int nAngle);
    // The world position of the top-left corner of a text cell of the size (in pixels),
    // placed on the point by the alignment and turned about it by the angle.
    CMXVertex TextAnchor(QSize extent, const CMXVertex& point, std::uint8_t byAlignment, int nAngle) const;
    // The device rectangle holding every pixel of the text as OutputTextAt draws it.
    QRect TextCell(const CMXFont& font, const std::string& text, const CMXVertex& point, std::uint8_t byAlignment,
                   int nAngle) const;
    // The text's font in world mode; false when the text draws nothing.
    bool TextFont(const CMXTextStyle& style, CMXFont& font) const;
    int TextReach(const CMXText& text) const;
    int SymbolReach(const CMXSymbolEntity& placed) const;
    // How far from the line the elements of the style draw, in pixels.
    int LineStyleReach(const CMXUserLineStyle& style) const;
    // How far the drawing of a text of the style with as many characters, or of a symbol
    // placed at the scale, may reach past the entity's rectangle.
    int TextReachBound(int nStyle, int nChars, bool bRare) const;
    int SymbolReachBound(int nSymbol, double dScale) const;
    // Device pixels per world unit along x.
    double PixelsPerUnit() const;
    // How far any entity of the layer may draw past its rectangle (per render, per tile
    // renderer), and the window a tile gathers the layer's entities in.
    int LayerReach(const CMXSystemLayer& layer, const CMXLayerIndex& index);
    std::unordered_map<const CMXSystemLayer*, int> m_layerReach;
    // For each text style of the data set drawn, its font's widest character and cell
    // height at the zoom drawn (nWidest -1: its texts draw nothing), taken once a render.
    struct TextStyleExtent
    {
        int nWidest;
        int nWidestCommon;
        int nCell;
        int nMargin;
    };
    const TextStyleExtent& TextStyleExtentOf(int nStyle) const;
    mutable std::unordered_map<int, TextStyleExtent> m_textStyleExtents;
    mutable const CMXVectorEngine* m_pTextStyleExtentsEngine = nullptr;
    void DrawMarker(const CMXVertex& v);
    static CMXPen OutlinePen(const CMXEntity& entity);
    CMXSymbol* FindSymbol(int nNumber);
    CMXTextStyle* FindTextStyle(int nNumber);
    CMXUserLineStyle* FindUserLineStyle(int nNumber);

    // What the placed symbol being drawn adds to the insertion points of the texts and
    // placed symbols of its definition (the definition itself is never changed).
    CMXVertex m_vSymbolShift{0.0, 0.0, 0.0};
    std::vector<QPoint> m_points;
    std::vector<std::vector<QPoint>> m_rings;
    std::vector<CMXEntity*> m_visible;
    // The window entities are tested against: the cull window when one is set.
    const CMXMBR& CullWindow() const;
    CMXMBR m_mbrCull;
    bool m_bUseSpatialIndex = false;
    std::unordered_map<const CMXSystemLayer*, std::unique_ptr<CMXLayerIndex>> m_layerIndexes;
    // A tile's renderer reads the grids of the renderer that cut the picture; null otherwise.
    const std::unordered_map<const CMXSystemLayer*, std::unique_ptr<CMXLayerIndex>>* m_pSharedIndexes = nullptr;
    // A tile's own rectangle in world units and the world size of a pixel: entities are
    // drawn in a tile only where their pixels can reach it (ReachOf).
    bool m_bTile = false;
    CMXMBR m_mbrTile;
    CMXVertex m_vPixel;
    bool ReachesTile(const CMXEntity& entity) const;
    // The tiles a tiled render cuts the viewport into.
    std::vector<QRect> CutTiles(int nTileSize, int nThreads) const;
    struct SymbolFrame
    {
        int nEntityCount;
        CMXMBR mbr;
    };
    std::unordered_map<const CMXSymbol*, SymbolFrame> m_symbolFrames;
    // Per render: the current data set's numbers resolved once.
    const CMXVectorEngine* m_pLookupEngine = nullptr;
    std::unordered_map<int, CMXSymbol*> m_symbolByNumber;
    std::unordered_map<int, CMXTextStyle*> m_textStyleByNumber;
};
