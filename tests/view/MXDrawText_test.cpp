// Texts and placed symbols.
#include "DrawTestSupport.h"

#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Draw/ui/MXDibSurface.h"
#include "Vector/Draw/ui/MXFontCache.h"
#include "Vector/Draw/ui/MXPainterDC.h"

#include <QFontInfo>
#include <QImage>

namespace {

// Registers a style whose width and height are both dSize and returns it for later reading; the
// tests never delete it. EXPECT_EQ is used because a fatal ASSERT needs a function returning void.
CMXTextStyle* AddStyle(CMXVectorEngine& engine, const char* pszFont, double dSize, const char* pszName = "style")
{
    auto* style = new CMXTextStyle;
    style->SetFontName(pszFont);
    style->SetStyleName(pszName);
    style->m_dWidth = dSize;
    style->m_dHeight = dSize;
    EXPECT_EQ(engine.AddTextStyle(style), 1);
    return style;
}

// Builds a text that is handed straight to the drawing code, without being added to the engine.
// The style must already be registered, since its id is copied here and the text holds no other
// link to it.
CMXText MakeText(const CMXTextStyle& style, const char* pszText, double dX, double dY, std::uint8_t byAlign,
                 int nAngle = 0)
{
    CMXText text;
    text.m_nTextStyleId = style.m_nTextStyleId;
    text.SetText(pszText);
    text.m_vtInsertion = CMXVertex(dX, dY, 0);
    text.m_byAlignment = byAlign;
    text.m_nAngle = nAngle;
    // Turns off the layer's colour so that the text's own m_crLineColor counts; this text is given
    // no layer to take one from.
    text.SetByLayer(false);
    text.m_crLineColor = 0x0000FF;
    return text;
}

} // namespace

// 0.25 world units are 3 pixels: world (0, 0)-(10, 10) on 120 x 120 pixels.
class TextFixture : public DrawFixture
{
protected:
    // The window puts 12 pixels on a world unit and y runs upwards, so world (5, 5) lands on pixel
    // (60, 60), the point from which the expected anchors below are counted.
    TextFixture()
    {
        m_draw.SetViewport(0, 0, 120, 120);
        m_draw.SetWorldWindow(CMXMBR(0, 0, 10, 10));
        m_draw.m_pCurrentEngine = &m_engine;
    }
    CMXVectorEngine m_engine;
};

// Each case draws one text and compares the recorded anchor and font. With 7-pixel characters "AB"
// measures 14 x 14 pixels, so bottom alignment lifts the anchor from y 60 to 46 and centring moves
// it by 7 both ways. At 90 degrees the upward shift of 14 becomes a shift to the left, giving (46,
// 60).
TEST_F(TextFixture, AnchorSizeAndFontOfWorldTexts)
{
    const CMXTextStyle* gulim = AddStyle(m_engine, "굴림체", 1.0);
    // Size 2.0 separates the two ways of reaching a pixel height. At size 1.0 the factor 1.2356
    // gives 1.2356 x 12 = 14.8, recorded as 14, while 2.4712 x 12 = 29.65 is recorded as 30. The
    // small size loses its fraction and the large one is rounded.
    const CMXTextStyle* large = AddStyle(m_engine, "굴림체", 2.0);
    const CMXTextStyle* batang = AddStyle(m_engine, "바탕체", 1.0);
    // Same face and size as batang, so the different height comes from the style name: 1.2 x 12 =
    // 14.4 gives 14, against 1.0814 x 12 = 12.98, which gives 12.
    const CMXTextStyle* degrees = AddStyle(m_engine, "바탕체", 1.0, "경*위도");
    // The recorder measures 2 bytes x (height / 2 or the font width) by the height.
    const struct
    {
        const CMXTextStyle* style;
        std::uint8_t align;
        int angle;
        QPoint point;
        int height, width;
    } cases[] = {
        {gulim, 0x88, 0, {60, 46}, 14, 7},   // left, bottom: bottom-left corner on (5, 5) = (60, 60)
        {gulim, 0x44, 0, {53, 53}, 14, 7},   // centred on the point
        {gulim, 0x02, 0, {46, 60}, 14, 7},   // right, top: the top edge runs through the point
        {gulim, 0x80, 0, {60, 60}, 14, 7},   // no vertical bit: top
        {gulim, 0x88, 90, {46, 60}, 14, 7},  // the anchor turned about the point
        {large, 0x80, 0, {60, 60}, 30, 15},  // 2.4712 is not below 2.0: converted directly
        {batang, 0x80, 0, {60, 60}, 12, 6},  // 1.0814
        {degrees, 0x80, 0, {60, 60}, 14, 7}, // 1.2 for the latitude and longitude style
    };
    for (const auto& c : cases) {
        m_dc.m_primitives.clear();
        CMXText text = MakeText(*c.style, "AB", 5, 5, c.align, c.angle);
        m_draw.DrawEntity(&text, false);
        ASSERT_EQ(m_dc.m_primitives.size(), 1u);
        const CMXRecordedPrimitive& p = m_dc.m_primitives[0];
        EXPECT_EQ(p.point, c.point) << int(c.align) << " " << c.angle;
        // The escapement is in tenths of a degree, hence ten times the angle.
        EXPECT_EQ(p.font, (CMXFont{c.style->m_pszFontName, c.height, c.width, 10 * c.angle, 700}));
        EXPECT_EQ(p.crText, 0x0000FFu);
    }
    EXPECT_EQ(m_dc.m_crText, 0u); // the text colour is restored
    EXPECT_TRUE(m_dc.m_bTransparent);

    // Long texts are drawn whole; zoomed far out texts disappear; previews only invalidate.
    m_dc.m_primitives.clear();
    const std::string longText(300, 'x');
    CMXText text = MakeText(*gulim, longText.c_str(), 5, 5, 0x88);
    m_draw.DrawEntity(&text, false);
    ASSERT_EQ(m_dc.m_primitives.size(), 1u);
    EXPECT_EQ(m_dc.m_primitives[0].text, longText);
    m_dc.m_primitives.clear();
    // Now a world unit is 0.12 pixels, which leaves the text about 0.15 pixels high.
    m_draw.SetWorldWindow(CMXMBR(0, 0, 1000, 1000));
    m_draw.DrawEntity(&text, false);
    std::vector<QRect> invalidated;
    // Installed after the plain draw, so the one rectangle counted below can come only from the
    // preview call. The list of primitives is not cleared in between, so its emptiness covers both
    // calls.
    m_draw.m_fnInvalidateRect = [&](const QRect& r) { invalidated.push_back(r); };
    m_draw.DrawEntity(&text, true);
    EXPECT_TRUE(m_dc.m_primitives.empty());
    EXPECT_EQ(invalidated.size(), 1u);
}

// A definition point is moved by the origin, scaled, turned counter-clockwise and then put on the
// insertion point. For scale 2, (10, 5) less the origin (5, 0) is (5, 5), then (10, 10), which
// lands on world (110, 110), or pixel (110, 90) in the 200-pixel-high view.
TEST_F(DrawFixture, SymbolFrameMappingScaleRotationAndColour)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "S");
    layer->m_crFillColor = 0x00FF00;
    auto* symbol = new CMXSymbol;
    symbol->SetName("sym");
    symbol->m_vtOrigin = CMXVertex(5, 0, 0);
    auto* line = new CMXLine;
    line->AddVertex(0, 0, 0);
    line->AddVertex(10, 5, 0);
    // The line goes in before the polygon, and the check below relies on it being the first
    // polyline recorded.
    symbol->AddEntity(line);
    auto* area = new CMXPolygon;
    area->m_ringList.push_back(std::make_unique<CMXVertexList>(MakeRing({{0, 0}, {10, 0}, {10, 5}, {0, 0}})));
    symbol->AddEntity(area);
    ASSERT_EQ(engine.AddSymbol(symbol), 1);
    m_draw.m_pCurrentEngine = &engine;

    const struct
    {
        double scaleX, scaleY;
        int rotation;
        std::vector<QPoint> line;
    } cases[] = {
        {2, 2, 0, {{90, 100}, {110, 90}}},  // onto (90, 100)-(110, 110)
        {2, 2, 90, {{100, 110}, {90, 90}}}, // turned about the insertion point (100, 100)
        {-1, 1, 0, {{95, 100}, {105, 95}}}, // a negative scale does not mirror
        {1, 1, 180, {{105, 100}, {95, 105}}},
    };
    for (const auto& c : cases) {
        CMXSymbolEntity placed;
        placed.m_nSymbolId = symbol->m_nSymbolId;
        placed.m_vtInsertion = CMXVertex(100, 100, 0);
        placed.m_dScaleX = c.scaleX;
        placed.m_dScaleY = c.scaleY;
        placed.m_nRotation = c.rotation;
        placed.SetByLayer(false);
        placed.m_crLineColor = 0x0000FF;
        // The placed symbol is not added to the engine, so its layer is set by hand; the fill
        // colour checked below comes from it.
        placed.m_pSystemLayer = layer;
        m_dc.m_primitives.clear();
        m_draw.DrawEntity(&placed, false);
        const auto lines = Kind(CMXRecordedPrimitive::Polyline);
        // At least one rather than exactly one, which leaves room for the polygon to record
        // polylines of its own.
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0].rings[0], c.line) << c.scaleX << " " << c.rotation;
        EXPECT_EQ(lines[0].pen.crColor, 0x0000FFu); // the placed symbol's colour, not the definition's
        const auto fills = Kind(CMXRecordedPrimitive::PaintRings);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].brush, CMXBrush::Solid(0x00FF00)); // the layer's fill colour
        // The frames of the symbol do not outlive its drawing.
        EXPECT_EQ(m_draw.m_pInsert, nullptr);
    }
    // The definition is left as it was.
    EXPECT_EQ(line->m_mxVertices.m_arrVertex[1], CMXVertex(10, 5, 0));
}

// Both members are drawn unturned and turned by 180 degrees. The point equals the origin, so its
// offset is zero and no rotation can move it, whereas the text at (0, 0) swings from one side of
// the insertion point to the other.
TEST_F(DrawFixture, SinglePointSymbolAndTurnedTextInsideASymbol)
{
    CMXVectorEngine engine;
    auto* style = new CMXTextStyle;
    style->SetFontName("돋움체");
    style->m_dWidth = style->m_dHeight = 4;
    ASSERT_EQ(engine.AddTextStyle(style), 1);
    auto* symbol = new CMXSymbol;
    symbol->SetName("dot");
    symbol->m_vtOrigin = CMXVertex(3, 3, 0);
    auto* point = new CMXPoint;
    point->m_vtPoint = CMXVertex(3, 3, 0);
    symbol->AddEntity(point);
    auto* text = new CMXText;
    text->m_nTextStyleId = style->m_nTextStyleId;
    text->SetText("가");
    text->m_vtInsertion = CMXVertex(0, 0, 0);
    text->m_byAlignment = 0x80;
    symbol->AddEntity(text);
    ASSERT_EQ(engine.AddSymbol(symbol), 1);
    m_draw.m_pCurrentEngine = &engine;

    for (int rotation : {0, 180}) {
        CMXSymbolEntity placed;
        placed.m_nSymbolId = symbol->m_nSymbolId;
        placed.m_vtInsertion = CMXVertex(50, 50, 0);
        placed.m_nRotation = rotation;
        placed.SetByLayer(false);
        placed.m_crLineColor = 0xFF0000;
        m_dc.m_primitives.clear();
        m_draw.DrawEntity(&placed, false);
        const auto texts = Kind(CMXRecordedPrimitive::Text);
        ASSERT_EQ(texts.size(), 1u) << rotation; // measured unturned, so a turned text stays
        EXPECT_EQ(texts[0].font.nEscapement, 10 * rotation);
        EXPECT_GT(texts[0].font.nHeight, 1);
        EXPECT_EQ(texts[0].crText, 0xFF0000u);
        // The point of the definition sits on its origin, so it lands on the insertion point.
        const auto dots = Kind(CMXRecordedPrimitive::Ellipse);
        ASSERT_EQ(dots.size(), 1u);
        // World (50, 50) is pixel (50, 150), and a 3 x 3 dot centred there starts at (49, 149).
        EXPECT_EQ(dots[0].rect, QRect(QPoint(49, 149), QSize(3, 3)));
    }
    EXPECT_EQ(text->m_vtInsertion, CMXVertex(0, 0, 0));
}

// Uses real fonts and a real picture instead of the recorder, so it depends on the machine having
// a font with Hangul glyphs.
TEST(MXDrawHangul, KoreanFaceNamesRenderHangul)
{
    MXSetWhiteBackground(true);
    const CMXCachedFont& cached = MXGetCachedFont(CMXFont{"굴림체", 40, 0, 0, 700});
    // U+D55C is the first syllable of the text drawn below. On failure the message names the
    // family Qt actually matched, which may differ from the one requested.
    EXPECT_TRUE(cached.metrics.inFont(QChar(0xD55C))) << QFontInfo(cached.font).family().toStdString();

    CMXVectorEngine engine;
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림체");
    style->m_dWidth = style->m_dHeight = 30;
    ASSERT_EQ(engine.AddTextStyle(style), 1);
    CMXDibSurface surface;
    ASSERT_TRUE(surface.Create(300, 100, 24));
    surface.FillRect(QRect(0, 0, 300, 100), 0xFFFFFF);
    CMXDraw draw;
    draw.SetViewport(0, 0, 300, 100);
    draw.SetWorldWindow(CMXMBR(0, 0, 300, 100));
    draw.m_pCurrentEngine = &engine;
    // One unit is one pixel here, so the top-left anchor (10, 90) falls on pixel (10, 10), the
    // corner of the region where ink is expected.
    CMXText text = MakeText(*style, "한글 지도", 10, 90, 0x80);
    text.m_crLineColor = 0x000000;
    {
        // The inner block ends the painting before the pixels are read.
        CMXPainterDC dc(&surface.GetImage());
        draw.m_pDC = &dc;
        draw.DrawText(text, false);
    }
    const QImage& image = surface.GetImage();
    int nInk = 0;
    int nOutside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            // Pixels darker than mid-grey count as ink, so pale smoothed glyph edges are left out.
            const bool ink = qGray(image.pixel(x, y)) < 128;
            if (ink && x >= 10 && y >= 10 && y < 60)
                ++nInk;
            else if (ink)
                ++nOutside;
        }
    EXPECT_GT(nInk, 200);
    // Some stray ink is tolerated, since glyph shapes vary with the font: with 2000 pixels inside,
    // up to 199 may lie outside.
    EXPECT_LT(nOutside, nInk / 10);
}
