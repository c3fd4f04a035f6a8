// The tiled paint loop against the one-painter picture.
#include "../Vector/EngineTestSupport.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"
#include "view/MXImageTileCanvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>

namespace {

// Side of the map in world units. MakeMap draws its random positions from 0 to this value, and Aim
// builds the world window around it, so both change together.
constexpr double kWorld = 400.0;

// Runs last in MakeMap and adds its own text style, symbol and line style, so the entities here
// depend on nothing but the layer and post. The symbol post must already be in the engine, because
// its id goes into the line style below.
void AddFarReaching(CMXVectorEngine& engine, const CMXSystemLayer& far, const CMXSymbol& post)
{
    auto* big = new CMXTextStyle;
    big->SetFontName("굴림");
    big->SetStyleName("big");
    big->m_dWidth = big->m_dHeight = 40;
    // Each style and symbol is added to the engine before its id is copied into an entity. Keep
    // that order, as the id is read straight after the add call.
    engine.AddTextStyle(big);
    // Three texts with different angles and alignments, so the lettering runs off its insertion
    // point in different directions. In the 640 x 480 case 420 units cover 640 pixels, so a height
    // of 40 units is about 61 pixels, more than a whole tile of 37 or 23.
    const struct
    {
        double x, y;
        int nAngle;
        std::uint8_t byAlignment;
    } texts[] = {{200, 120, 15, 0x44}, {60, 300, 90, 0x88}, {330, 250, 200, 0x22}};
    for (const auto& t : texts) {
        auto* text = new CMXText;
        text->m_nLayerId = far.m_nLayerId;
        text->m_nTextStyleId = big->m_nTextStyleId;
        text->SetText("큰 글씨 Wide 7");
        text->m_vtInsertion = CMXVertex(t.x, t.y, 0);
        text->m_byAlignment = t.byAlignment;
        text->m_nAngle = t.nAngle;
        engine.AddEntity(text);
    }
    auto* board = new CMXSymbol;
    board->SetName("board");
    // Setting the origin matters even at (0, 0, 0): a symbol without one is placed by its centre,
    // as the sign in the test of large turned symbols is.
    board->m_vtOrigin = CMXVertex(0, 0, 0);
    auto* disc = new CMXCircle;
    disc->m_vtCentre = CMXVertex(5, 3, 0);
    disc->m_dRadius = 3;
    disc->UpdateMBR();
    board->AddEntity(disc);
    board->AddEntity(MakePoint(0, 0, 0));
    engine.AddSymbol(board);
    // The disc's own box is 6 units wide and stays so under an x scale of 1, but a radius that
    // follows the y scale becomes 3 * 25 = 75 units. A tile test that trusts the stretched box
    // alone would miss most of the circle.
    auto* sign = new CMXSymbolEntity;
    sign->m_nLayerId = far.m_nLayerId;
    sign->m_nSymbolId = board->m_nSymbolId;
    sign->m_vtInsertion = CMXVertex(150, 200, 0);
    sign->m_dScaleX = 1;
    sign->m_dScaleY = 25;
    engine.AddEntity(sign);

    auto* fence = new CMXUserLineStyle;
    fence->SetName("fence");
    // The dash of 20 and the entry of -30 together fill this length of 50, so the pattern repeats
    // without a remainder.
    fence->m_dPatternLength = 50;
    auto* dash = new CMXLineStyleDash;
    dash->m_pdDashes = {20, -30};
    fence->AddElement(dash);
    auto* mark = new CMXLineStyleSymbol;
    mark->m_nSymbolId = post.m_nSymbolId;
    // The symbol post spans 10 units across and 20 from the foot of its pole to its point. At
    // scale 6 that is 60 x 120 units around a line that has hardly any width of its own.
    mark->m_dScaleX = mark->m_dScaleY = 6;
    mark->m_dOffsetX = 20;
    // Called once the symbol id, scales and offset are in place. It takes the symbol itself
    // because the element holds only its id.
    mark->UpdateMBR(post);
    fence->AddElement(mark);
    auto* word = new CMXLineStyleText;
    word->SetText("울타리 길");
    word->SetFontName("굴림");
    word->m_dWidth = word->m_dHeight = 25;
    word->m_dOffsetX = 45;
    fence->AddElement(word);
    engine.AddUserLineStyle(fence);
    // The middle vertex is the midpoint moved 30 units in x, so each line has a bend: the first
    // goes through (235, 105), the second through (200, 200).
    for (auto [x0, y0, x1, y1] : {std::tuple{20.0, 40.0, 390.0, 170.0}, {250.0, 10.0, 90.0, 390.0}}) {
        auto* line = new CMXUserStyleLine;
        line->m_nLayerId = far.m_nLayerId;
        line->m_nLineStyleId = fence->m_nLineStyleId;
        line->AddVertex(x0, y0, 0);
        line->AddVertex((x0 + x1) / 2 + 30, (y0 + y1) / 2, 0);
        line->AddVertex(x1, y1, 0);
        line->UpdateMBR();
        engine.AddEntity(line);
    }
}

// A map of 400 x 400 units dense enough that every tile seam crosses lines (thin,
// wide, dashed), filled areas with holes, circles, points, texts (turned too, Korean
// and Latin), placed symbols holding a text and placed symbols of lines, an area and a
// point only (turned and stretched unequally, as tiles test how far those reach), and
// entities that draw far past their rectangles: large texts, a symbol whose circle
// follows its large y scale, lines of a user line style with large symbol and text
// elements.
std::unique_ptr<CMXVectorEngine> MakeMap()
{
    auto engine = std::make_unique<CMXVectorEngine>();
    CMXUserLayer* group = AddGroup(*engine, "map");
    CMXSystemLayer* areas = AddLayer(*engine, *group, "areas");
    areas->SetFillPolygon(true);
    areas->m_crFillColor = 0x80C0F0;
    CMXSystemLayer* lines = AddLayer(*engine, *group, "lines");
    CMXSystemLayer* texts = AddLayer(*engine, *group, "texts");
    CMXSystemLayer* symbols = AddLayer(*engine, *group, "symbols");

    auto* style = new CMXTextStyle;
    style->SetFontName("굴림체");
    style->SetStyleName("label");
    style->m_dWidth = style->m_dHeight = 9;
    // Added before the symbols, because the text inside the first one needs the style's id and is
    // measured with the style.
    engine->AddTextStyle(style);
    auto* symbol = new CMXSymbol;
    symbol->SetName("tree");
    auto* crown = new CMXPolygon;
    auto ring = std::make_unique<CMXVertexList>();
    // The ring closes by repeating its first vertex at the end; the other rings in this map do the
    // same.
    for (auto [x, y] : {std::pair{-6.0, 0.0}, {6.0, 0.0}, {0.0, 12.0}, {-6.0, 0.0}})
        ring->AddXYZ(x, y, 0);
    crown->m_ringList.push_back(std::move(ring));
    crown->UpdateMBR();
    symbol->AddEntity(crown);
    auto* inner = new CMXText;
    inner->m_nTextStyleId = style->m_nTextStyleId;
    inner->SetText("T");
    inner->m_vtInsertion = CMXVertex(0, -4, 0);
    inner->m_byAlignment = 0x44;
    inner->UpdateMBR(style);
    symbol->AddEntity(inner);
    engine->AddSymbol(symbol);
    auto* post = new CMXSymbol;
    post->SetName("post");
    // Off the drawing's natural zero on purpose of the data: turning and stretching act around (1,
    // -2), so the reach of a placement differs from side to side.
    post->m_vtOrigin = CMXVertex(1, -2, 0);
    auto* plate = new CMXPolygon;
    auto plateRing = std::make_unique<CMXVertexList>();
    for (auto [x, y] : {std::pair{-5.0, 2.0}, {5.0, 2.0}, {5.0, 8.0}, {-5.0, 8.0}, {-5.0, 2.0}})
        plateRing->AddXYZ(x, y, 0);
    plate->m_ringList.push_back(std::move(plateRing));
    plate->UpdateMBR();
    post->AddEntity(plate);
    auto* pole = new CMXLine;
    pole->AddVertex(0, 2, 0);
    pole->AddVertex(0, -9, 0);
    pole->AddVertex(3, -11, 0);
    pole->UpdateMBR();
    post->AddEntity(pole);
    post->AddEntity(MakePoint(0, 4, 9));
    engine->AddSymbol(post);

    // The fixed seed gives each call of MakeMap in one build the same map. The entities share this
    // generator, so an extra draw anywhere shifts everything that is placed after it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, kWorld), d(-40, 40), r01(0, 1);
    for (int i = 0; i < 60; ++i) {
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = areas->m_nLayerId;
        // Half the size of the area, from 8 to 38 units. At the upper end an area is about 76
        // units across and spans several tiles.
        const double x = u(rng), y = u(rng), s = 8 + 30 * r01(rng);
        auto outer = std::make_unique<CMXVertexList>();
        auto hole = std::make_unique<CMXVertexList>();
        // Both rings take the same slightly skewed outline, the hole at a third of the size, so it
        // always lies inside the outer ring.
        for (auto [px, py] : {std::pair{-1.0, -1.0}, {1.0, -0.7}, {0.8, 1.0}, {-1.0, 1.0}, {-1.0, -1.0}}) {
            outer->AddXYZ(x + px * s, y + py * s, 0);
            hole->AddXYZ(x + px * s / 3, y + py * s / 3, 0);
        }
        polygon->m_ringList.push_back(std::move(outer));
        // Every second area gets the hole, which makes 30 with and 30 without. An unused hole is
        // freed by its unique_ptr at the end of the pass.
        if (i % 2 == 0)
            polygon->m_ringList.push_back(std::move(hole));
        polygon->UpdateMBR();
        engine->AddEntity(polygon);
    }
    for (int i = 0; i < 120; ++i) {
        auto* line = new CMXLine;
        line->m_nLayerId = lines->m_nLayerId;
        // Turned off so that the colour, type and width set below apply to this line instead of
        // those of its layer.
        line->SetByLayer(false);
        // Seven colours from 0x102030 up to 0x70E150, so the product stays within 24 bits and
        // never comes out white on the white picture.
        line->m_crLineColor = 0x102030u * std::uint32_t(1 + i % 7);
        // The type repeats every 5 lines and the width every 3. As these share no factor, each
        // type turns up both thin and wide within 15 lines.
        line->m_nLineType = i % 5;
        line->m_nLineWidth = i % 3 == 0 ? 4 : 1;
        double x = u(rng), y = u(rng);
        // A random walk of 2 to 7 vertices with steps of up to 40 units each way. It may leave the
        // map, which gives lines that cross the picture's border.
        for (int k = 0; k < 2 + i % 6; ++k, x += d(rng), y += d(rng))
            line->AddVertex(x, y, 0);
        line->UpdateMBR();
        engine->AddEntity(line);
    }
    for (int i = 0; i < 30; ++i) {
        // C++ leaves the order in which the two u(rng) arguments are evaluated open, so x and y
        // may trade places between compilers. The tests compare pictures of one map and expect no
        // fixed random position.
        engine->AddEntity(MakePoint(lines->m_nLayerId, u(rng), u(rng)));
        auto* circle = new CMXCircle;
        circle->m_nLayerId = lines->m_nLayerId;
        circle->m_vtCentre = CMXVertex(u(rng), u(rng), 0);
        circle->m_dRadius = 3 + 20 * r01(rng);
        circle->UpdateMBR();
        engine->AddEntity(circle);
    }
    const char* words[] = {"하천", "도로 12", "A-17", "산마루길"};
    const std::uint8_t alignments[] = {0x44, 0x88, 0x22, 0x84};
    for (int i = 0; i < 80; ++i) {
        auto* text = new CMXText;
        text->m_nLayerId = texts->m_nLayerId;
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->SetText(words[i % 4]);
        text->m_vtInsertion = CMXVertex(u(rng), u(rng), 0);
        text->m_byAlignment = alignments[i % 4];
        // Every third text is turned, by 0 to 180 in steps of 30. For i = 9 that is 30 * 2 = 60,
        // while i = 21 gives 0 again.
        text->m_nAngle = i % 3 == 0 ? 30 * (i % 7) : 0;
        engine->AddEntity(text);
    }
    for (int i = 0; i < 60; ++i) {
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = symbols->m_nLayerId;
        placed->m_nSymbolId = symbol->m_nSymbolId;
        placed->m_vtInsertion = CMXVertex(u(rng), u(rng), 0);
        // One random factor for both axes, so these symbols keep their shape; the posts below draw
        // a factor for each axis.
        placed->m_dScaleX = placed->m_dScaleY = 1 + r01(rng);
        placed->m_nRotation = 45 * (i % 8);
        engine->AddEntity(placed);
        auto* posted = new CMXSymbolEntity;
        posted->m_nLayerId = symbols->m_nLayerId;
        posted->m_nSymbolId = post->m_nSymbolId;
        posted->m_vtInsertion = CMXVertex(u(rng), u(rng), 0);
        posted->m_dScaleX = 0.6 + 0.6 * r01(rng);
        posted->m_dScaleY = 0.6 + 0.6 * r01(rng);
        // Not reduced to one turn: i = 59 gives 2183, which is six full turns and 23, so drawing
        // and box must both cope with large angles.
        posted->m_nRotation = 37 * i;
        engine->AddEntity(posted);
    }
    AddFarReaching(*engine, *AddLayer(*engine, *group, "far"), *post);
    return engine;
}

// The fill is needed because a new QImage has undefined contents. An RGB32 pixel reads back with
// full alpha, hence the tests compare white with 0xFFFFFFFF.
QImage Blank(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Both drawings of a comparison must be aimed by the same call, since the scale comes from the
// viewport. The window's top follows the picture's proportions to keep units square: 640 x 480
// gives 420 * 480 / 640 - 10 = 305, while 1000 x 300 shows the map only up to y = 116.
void Aim(CMXDraw& draw, int nWidth, int nHeight)
{
    draw.SetViewport(0, 0, nWidth, nHeight);
    // A little wider than the map on every side, so that entities leave the picture too.
    draw.SetWorldWindow(CMXMBR(-10, -10, kWorld + 10, (kWorld + 20) * nHeight / nWidth - 10));
}

// Compares exactly, with no tolerance for near colours. The loops run over the size of a, so b
// must have the same size.
int DifferentPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace

// Draws each case twice, once through a single painter as the reference and once through
// DrawDataSetsTiled, and asks for zero differing pixels. Each drawing has its own CMXDraw, so no
// state of the first can help the second.
TEST(MXDrawTiles, TiledPictureIsPixelIdenticalToOnePainterForSizesTilesAndThreads)
{
    // A setting shared by the whole process. CMXDraw::AdjustColor reads it and turns white into
    // black while it is on, so it must be set before drawing.
    MXSetWhiteBackground(true);
    std::unique_ptr<CMXVectorEngine> map = MakeMap();
    CMXVectorEngine* engine = map.get();
    // Several tile sizes do not divide the picture: 640 is 17 tiles of 37 and 11 pixels over, 97
    // is 6 tiles of 16 and 1 over. This brings the narrow rest at the edge into the comparison.
    const struct
    {
        int nWidth, nHeight, nTileSize, nThreads;
        short nViewMode;
    } cases[] = {
        {640, 480, 0, 0, MX_MODE_NONE},
        {640, 480, 37, 4, MX_MODE_NONE},
        {333, 217, 50, 3, MX_MODE_NONE},
        {333, 217, 64, 1, MX_MODE_NONE},
        {1000, 300, 0, 8, MX_MODE_NONE},
        {97, 601, 16, 2, MX_MODE_NONE},
        // Every line ends in a direction arrow that reaches past its box.
        {640, 480, 23, 4, MX_MODE_REVERSE_DIRECTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + "x" + std::to_string(c.nHeight) + " tile " +
                     std::to_string(c.nTileSize) + " threads " + std::to_string(c.nThreads));
        QImage single = Blank(c.nWidth, c.nHeight);
        {
            CMXDraw draw;
            Aim(draw, c.nWidth, c.nHeight);
            draw.m_nViewMode = c.nViewMode;
            // The painter lives in this block only, so painting on the reference has ended before
            // its pixels are read.
            CMXPainterDC dc(&single);
            draw.m_pDC = &dc;
            draw.DrawDataSets({engine}, engine);
        }
        QImage tiled = Blank(c.nWidth, c.nHeight);
        CMXDraw draw;
        Aim(draw, c.nWidth, c.nHeight);
        draw.m_nViewMode = c.nViewMode;
        // Switched on for the tiled drawing alone. The comparison therefore also shows an entity
        // that the index lookup leaves out of a tile it reaches into.
        draw.SetSpatialIndexEnabled(true);
        // The canvas background must equal the white of Blank, or every untouched pixel would
        // count as different.
        CMXImageTileCanvas canvas(tiled, 0xFFFFFF);
        draw.DrawDataSetsTiled({engine}, engine, canvas, c.nTileSize, c.nThreads);
        // The tiled call must leave the caller's draw object pointing at the current engine it was
        // given.
        EXPECT_EQ(draw.m_pCurrentEngine, engine);
        EXPECT_EQ(DifferentPixels(single, tiled), 0);
        // Something of every kind was drawn: not a blank picture matching a blank one.
        EXPECT_GT(DifferentPixels(single, Blank(c.nWidth, c.nHeight)), c.nWidth * c.nHeight / 10);
    }
}

TEST(MXDrawTiles, TilesLeaveThePictureOutsideTheViewportAndAnEmptyViewportAlone)
{
    std::unique_ptr<CMXVectorEngine> map = MakeMap();
    QImage image = Blank(300, 200);
    CMXImageTileCanvas canvas(image, 0xFFFFFF);
    CMXDraw draw;
    // Left, top, right and bottom: a field of 100 x 100 pixels inside the 300 x 200 image. Tiles
    // of 30 do not divide it, so the last ones have to stop at its edge.
    draw.SetViewport(100, 50, 200, 150);
    draw.SetWorldWindow(CMXMBR(100, 100, 300, 300));
    draw.DrawDataSetsTiled({map.get()}, map.get(), canvas, 30, 3);
    // Each tile paints inside its tile only, so nothing lands outside the viewport.
    int nInside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Right and bottom are exclusive, so column 200 and row 150 already count as outside.
            const bool bInside = x >= 100 && x < 200 && y >= 50 && y < 150;
            if (!bInside) {
                // An ASSERT ends the test at the first stray pixel; an EXPECT could report up to
                // 50000 of them.
                ASSERT_EQ(image.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
            }
            nInside += bInside && image.pixel(x, y) != 0xFFFFFFFFu ? 1 : 0;
        }
    EXPECT_GT(nInside, 1000);
    QImage untouched = Blank(50, 50);
    CMXImageTileCanvas none(untouched, 0xFFFFFF);
    // With no width and no height there is nothing to divide into tiles, and the call must return
    // with the image as it was.
    draw.SetViewport(0, 0, 0, 0);
    draw.DrawDataSetsTiled({map.get()}, map.get(), none);
    EXPECT_EQ(DifferentPixels(untouched, Blank(50, 50)), 0);
}

// One small map with few, strongly enlarged symbols, so that a part missing at a tile edge is not
// hidden under other entities.
TEST(MXDrawTiles, LargeTurnedSymbolsAreDrawnWholeAcrossTileEdges)
{
    MXSetWhiteBackground(true);
    CMXVectorEngine map;
    CMXSystemLayer* layer = AddLayer(map, *AddGroup(map, "map"), "symbols");
    // A house outline (lines and a point only) and a label sign holding a text; the sign
    // has no origin, so its centre goes on the insertion point.
    auto* house = new CMXSymbol;
    house->SetName("house");
    house->m_vtOrigin = CMXVertex(0, 0, 0);
    auto* outline = new CMXLine;
    for (auto [x, y] : {std::pair{-5.0, 0.0}, {5.0, 0.0}, {5.0, 8.0}, {0.0, 12.0}, {-5.0, 8.0}, {-5.0, 0.0}})
        outline->AddVertex(x, y, 0);
    house->AddEntity(outline);
    house->AddEntity(MakePoint(0, 0, 5));
    map.AddSymbol(house);
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림체");
    style->SetStyleName("label");
    style->m_dWidth = style->m_dHeight = 4;
    map.AddTextStyle(style);
    auto* sign = new CMXSymbol;
    sign->SetName("sign");
    auto* board = new CMXLine;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {16.0, 0.0}, {16.0, 6.0}, {0.0, 6.0}, {0.0, 0.0}})
        board->AddVertex(x, y, 0);
    sign->AddEntity(board);
    auto* word = new CMXText;
    word->m_nTextStyleId = style->m_nTextStyleId;
    word->SetText("AB");
    word->m_vtInsertion = CMXVertex(8, 3, 0);
    word->m_byAlignment = 0x44;
    word->UpdateMBR(style);
    sign->AddEntity(word);
    map.AddSymbol(sign);
    // In pixels at 640 / 420 per unit: the house of 10 x 12 units at scale 6 is about 91 x 110
    // before turning, and the sign of 16 x 6 at scale 4 about 98 x 37. Tiles of 16 and 40 cut all
    // of them.
    const struct
    {
        const CMXSymbol* symbol;
        double x, y, dScale;
        int nRotation;
    } placements[] = {{house, 100, 60, 4, 30}, {house, 250, 200, 6, 200}, {sign, 200, 80, 4, 30}};
    for (const auto& p : placements) {
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = layer->m_nLayerId;
        placed->m_nSymbolId = p.symbol->m_nSymbolId;
        placed->m_vtInsertion = CMXVertex(p.x, p.y, 0);
        placed->m_dScaleX = placed->m_dScaleY = p.dScale;
        placed->m_nRotation = p.nRotation;
        ASSERT_EQ(map.AddEntity(placed), MX_RESULT_SUCCESS);
        // The test never computes a placement's box itself, so this looks at the box as it stands
        // after AddEntity. A NaN in it would make every overlap comparison false.
        EXPECT_TRUE(std::isfinite(placed->m_mxMBR.GetWidth()) && std::isfinite(placed->m_mxMBR.GetHeight()));
    }
    const int nWidth = 640, nHeight = 480;
    QImage single = Blank(nWidth, nHeight);
    {
        CMXDraw draw;
        Aim(draw, nWidth, nHeight);
        CMXPainterDC dc(&single);
        draw.m_pDC = &dc;
        draw.DrawDataSets({&map}, &map);
    }
    // Tiles far smaller than the symbols: most of each symbol lies in tiles that its
    // insertion point's tile does not reach.
    for (int nTileSize : {16, 40}) {
        SCOPED_TRACE(nTileSize);
        QImage tiled = Blank(nWidth, nHeight);
        CMXDraw draw;
        Aim(draw, nWidth, nHeight);
        draw.SetSpatialIndexEnabled(true);
        CMXImageTileCanvas canvas(tiled, 0xFFFFFF);
        draw.DrawDataSetsTiled({&map}, &map, canvas, nTileSize, 3);
        EXPECT_EQ(DifferentPixels(single, tiled), 0);
    }
    EXPECT_GT(DifferentPixels(single, Blank(nWidth, nHeight)), 500);
}

// A symbol known by name only (a ZRM map's symbol that the seed does not define) has no
// drawing: each placement is drawn as a dot of its colour on its insertion point, by one
// painter and by tiles alike, and nothing else of it is drawn.
TEST(MXDrawTiles, SymbolsKnownByNameOnlyAreDrawnAsDotsOfTheirColour)
{
    MXSetWhiteBackground(true);
    CMXVectorEngine map;
    CMXSystemLayer* layer = AddLayer(map, *AddGroup(map, "map"), "symbols");
    // It gets a name and no entities, which is what makes it a symbol without a drawing.
    auto* tree = new CMXSymbol;
    tree->SetName("TREE");
    map.AddSymbol(tree);
    const CMXVertex places[] = {CMXVertex(100, 100, 0), CMXVertex(15, 250, 0), CMXVertex(300, 40, 0)};
    for (const CMXVertex& place : places) {
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = layer->m_nLayerId;
        placed->m_nSymbolId = tree->m_nSymbolId;
        placed->m_vtInsertion = place;
        placed->m_dScaleX = placed->m_dScaleY = 1.5;
        // Green fills the middle byte, so the value means the same colour whether red or blue
        // comes first, and it reads back as 0xFF00FF00.
        placed->m_crLineColor = 0x00FF00;
        placed->SetByLayer(false);
        ASSERT_EQ(map.AddEntity(placed), MX_RESULT_SUCCESS);
    }
    const int nWidth = 400, nHeight = 300;
    QImage single = Blank(nWidth, nHeight);
    // Declared outside the block because WorldToDevice is needed again below. After the block it
    // is asked for positions only, since its painter is gone by then.
    CMXDraw aimed;
    Aim(aimed, nWidth, nHeight);
    {
        CMXPainterDC dc(&single);
        aimed.m_pDC = &dc;
        aimed.DrawDataSets({&map}, &map);
    }
    int nDrawn = 0;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            if (single.pixel(x, y) != 0xFFFFFFFFu) {
                ++nDrawn;
                // Any other colour fails, including a blend at the rim of a dot.
                EXPECT_EQ(single.pixel(x, y), 0xFF00FF00u) << x << "," << y;
            }
    for (const CMXVertex& place : places) {
        // The place (100, 100) becomes x = 110 * 400 / 420 + 0.5 = 105 and y = 205 * 300 / 315 +
        // 0.5 = 195, both cut to whole pixels.
        const QPoint p = aimed.WorldToDevice(place);
        EXPECT_EQ(single.pixel(p), 0xFF00FF00u) << place.x << "," << place.y;
    }
    // Leaves at most 3 x 3 pixels for each of the three dots. Together with the check of the
    // insertion points this rules out both a missing dot and extra drawing.
    EXPECT_LE(nDrawn, 3 * 9);
    for (int nTileSize : {16, 64}) {
        SCOPED_TRACE(nTileSize);
        QImage tiled = Blank(nWidth, nHeight);
        CMXDraw draw;
        Aim(draw, nWidth, nHeight);
        draw.SetSpatialIndexEnabled(true);
        CMXImageTileCanvas canvas(tiled, 0xFFFFFF);
        draw.DrawDataSetsTiled({&map}, &map, canvas, nTileSize, 3);
        EXPECT_EQ(DifferentPixels(single, tiled), 0);
    }
}

// Points on the same pixel are dropped from a polyline only where the painter would
// paint nothing more for them: every pen, thin and wide, solid and dashed, paints the
// same pixels through the shortened polyline as through the whole one.
TEST(MXDrawTiles, RepeatedPixelsDroppedFromAPolylineChangeNoPixel)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> at(10, 190), step(-3, 3), repeat(1, 4);
    std::vector<std::vector<QPoint>> polylines;
    for (int i = 0; i < 300; ++i) {
        std::vector<QPoint> points;
        QPoint p(at(rng), at(rng));
        // 2 to 16 places with steps of up to 3 pixels. A step may also be (0, 0), which lengthens
        // a run of equal points, and a walk may leave the 200 x 200 image.
        for (int k = 0; k < 2 + i % 15; ++k, p += QPoint(step(rng), step(rng)))
            for (int r = repeat(rng); r > 0; --r)
                points.push_back(p);
        polylines.push_back(points);
    }
    polylines.push_back({QPoint(50, 50), QPoint(50, 50), QPoint(50, 50)}); // a line on one pixel
    int nShorter = 0;
    for (int nWidth : {1, 2, 3, 5, 8})
        for (int nStyle : {MX_PS_SOLID, MX_PS_DASH, MX_PS_DOT, MX_PS_DASHDOT, MX_PS_DASHDOTDOT})
            for (bool bFlatCap : {false, true}) {
                SCOPED_TRACE("width " + std::to_string(nWidth) + " style " + std::to_string(nStyle) +
                             (bFlatCap ? " flat" : ""));
                QImage whole = Blank(200, 200), shortened = Blank(200, 200);
                {
                    // Both painters end with this block, before the two images are compared.
                    CMXPainterDC a(&whole), b(&shortened);
                    const CMXPen pen{nStyle, nWidth, 0x336699, bFlatCap};
                    a.SetPen(pen);
                    b.SetPen(pen);
                    for (const std::vector<QPoint>& points : polylines) {
                        a.Polyline(points.data(), int(points.size()));
                        // Shortened on a copy, because the polylines are used again whole for each
                        // of the 50 pens.
                        std::vector<QPoint> fewer = points;
                        MXDropRepeatedPixels(fewer);
                        nShorter += fewer.size() < points.size() ? 1 : 0;
                        b.Polyline(fewer.data(), int(fewer.size()));
                    }
                }
                EXPECT_EQ(DifferentPixels(whole, shortened), 0);
                // Guards against two blank pictures passing as equal.
                EXPECT_GT(DifferentPixels(whole, Blank(200, 200)), 1000);
            }
    // 5 widths, 5 styles and 2 cap settings make 50 pens. On average at least 100 of the 301
    // polylines must really have lost points, or the comparison would prove little.
    EXPECT_GT(nShorter, 50 * 100);
}
