// Drawing by entity type: polygons with holes, pens, circles and user line styles.
#include "DrawTestSupport.h"

#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Draw/ui/MXDibSurface.h"
#include "Vector/Draw/ui/MXPainterDC.h"

#include <QImage>

namespace {

CMXPolygon* AddSquareWithHole(CMXVectorEngine& engine, const CMXSystemLayer& layer)
{
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = layer.m_nLayerId;
    polygon->SetByLayer(false);
    polygon->m_crLineColor = 0x0000FF;
    polygon->m_ringList.push_back(
        std::make_unique<CMXVertexList>(MakeRing({{20, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20}})));
    polygon->m_ringList.push_back(
        std::make_unique<CMXVertexList>(MakeRing({{80, 80}, {120, 80}, {120, 120}, {80, 120}, {80, 80}})));
    polygon->UpdateMBR();
    EXPECT_EQ(engine.AddEntity(polygon), 1);
    return polygon;
}

// Strokes as (x0, x1) device spans along a horizontal line.
std::vector<std::pair<int, int>> Spans(const std::vector<CMXRecordedPrimitive>& polylines)
{
    std::vector<std::pair<int, int>> spans;
    for (const auto& p : polylines)
        spans.emplace_back(p.rings[0].front().x(), p.rings[0].back().x());
    return spans;
}

} // namespace

TEST_F(DrawFixture, FilledPolygonWithHolePaintsOnlyBetweenTheRings)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "area");
    layer->SetFillPolygon(true);
    layer->m_crFillColor = 0x00FF00;
    AddSquareWithHole(engine, *layer);

    // Recorded: one odd-even paint of both rings with the fill brush, then both outlines.
    m_draw.DrawDataSets({&engine}, &engine);
    ASSERT_EQ(m_dc.m_primitives.size(), 3u);
    EXPECT_EQ(m_dc.m_primitives[0].kind, CMXRecordedPrimitive::PaintRings);
    EXPECT_EQ(m_dc.m_primitives[0].rings.size(), 2u);
    EXPECT_EQ(m_dc.m_primitives[0].brush, CMXBrush::Solid(0x00FF00));
    EXPECT_EQ(m_dc.m_primitives[1].kind, CMXRecordedPrimitive::Polyline);
    EXPECT_EQ(m_dc.m_primitives[2].rings[0].front(), QPoint(80, 120));

    // Painted: the hole keeps the background.
    const QImage image = Paint(engine);
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 100), qRgb(255, 0, 0)); // outline in the line colour
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));

    // Without fill only the rings are drawn; a single ring with fill is one filled polygon.
    layer->SetFillPolygon(false);
    m_dc.m_primitives.clear();
    m_draw.DrawDataSets({&engine}, &engine);
    EXPECT_EQ(Kind(CMXRecordedPrimitive::Polyline).size(), 2u);
    EXPECT_EQ(m_dc.m_primitives.size(), 2u);
    layer->SetFillPolygon(true);
    static_cast<CMXPolygon*>(layer->m_mxEntityList.GetAt(0))->m_ringList.pop_back();
    m_dc.m_primitives.clear();
    m_draw.DrawDataSets({&engine}, &engine);
    EXPECT_EQ(Kind(CMXRecordedPrimitive::Polygon).size(), 1u);
    EXPECT_TRUE(Kind(CMXRecordedPrimitive::PaintRings).empty());
}

TEST_F(DrawFixture, APointIsPaintedAsAFilledThreeByThreeDot)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "points");
    auto* point = new CMXPoint;
    point->m_nLayerId = layer->m_nLayerId;
    point->SetByLayer(false);
    point->m_crLineColor = 0x0000FF;
    point->m_vtPoint = CMXVertex(50, 150, 0);
    point->UpdateMBR();
    ASSERT_EQ(engine.AddEntity(point), 1);

    const QImage image = Paint(engine);
    for (int y = 48; y <= 52; ++y)
        for (int x = 48; x <= 52; ++x) {
            const bool inside = std::abs(x - 50) <= 1 && std::abs(y - 50) <= 1;
            EXPECT_EQ(image.pixel(x, y), inside ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << ", " << y;
        }
}

TEST_F(DrawFixture, PensFollowTypeAndWidthAndCirclesAreAlwaysOnePixel)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    layer->m_crLineColor = 0xFFFFFF; // white by layer: black on white
    layer->m_nLineType = 3;
    layer->m_nLineWidth = 2;
    CMXLine* line = AddLineTo(engine, *layer, {{0, 0}, {50, 50}});
    line->SetByLayer(true);
    auto* circle = new CMXCircle;
    circle->m_nLayerId = layer->m_nLayerId;
    circle->SetByLayer(false);
    circle->m_crLineColor = 0x123456;
    circle->m_nLineType = 2;
    circle->m_nLineWidth = 5;
    circle->m_dRadius = 10;
    circle->m_vtCentre = CMXVertex(100, 100, 0);
    circle->UpdateMBR();
    ASSERT_EQ(engine.AddEntity(circle), 1);

    m_draw.DrawDataSets({&engine}, &engine);
    ASSERT_EQ(m_dc.m_primitives.size(), 2u);
    EXPECT_EQ(m_dc.m_primitives[0].pen, (CMXPen{MX_PS_DASHDOT, 2, 0x000000, true}));
    EXPECT_EQ(m_dc.m_primitives[0].rings[0], (std::vector<QPoint>{{0, 200}, {50, 150}}));
    EXPECT_EQ(m_dc.m_primitives[1].kind, CMXRecordedPrimitive::Arc);
    EXPECT_EQ(m_dc.m_primitives[1].pen, (CMXPen{MX_PS_DOT, 1, 0x123456, false}));
    EXPECT_EQ(m_dc.m_primitives[1].rect, QRect(QPoint(90, 90), QSize(20, 20)));
    // The context's pen is what it was before the entities were drawn.
    EXPECT_EQ(m_dc.GetPen(), CMXPen{});
}

TEST_F(DrawFixture, DirectionArrowInTheReverseDirectionMode)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    AddLineTo(engine, *layer, {{50, 100}, {100, 100}});
    AddLineTo(engine, *layer, {{10, 10}});
    m_draw.m_nViewMode = MX_MODE_REVERSE_DIRECTION;
    m_draw.DrawDataSets({&engine}, &engine);
    const auto lines = Kind(CMXRecordedPrimitive::Polyline);
    ASSERT_EQ(lines.size(), 2u); // the one-vertex line leaves no mark and no arrow
    // Direction back along the line is 180 degrees: strokes at 210 and 150 degrees.
    EXPECT_EQ(lines[1].rings[0], (std::vector<QPoint>{{91, 105}, {100, 100}, {91, 95}}));
}

namespace {

// A user line style of one stroke element (the dashes given) and pattern length.
CMXUserLineStyle* AddStrokeStyle(CMXVectorEngine& engine, std::vector<double> dashes, double dPatternLength)
{
    auto* style = new CMXUserLineStyle;
    auto* dash = new CMXLineStyleDash;
    dash->m_pdDashes = std::move(dashes);
    style->AddElement(dash);
    style->m_dPatternLength = dPatternLength;
    EXPECT_EQ(engine.AddUserLineStyle(style), 1);
    return style;
}

CMXUserStyleLine* AddStyledLine(CMXVectorEngine& engine, const CMXSystemLayer& layer, short nStyle,
                                const std::vector<XY>& points)
{
    auto* line = new CMXUserStyleLine;
    line->m_nLayerId = layer.m_nLayerId;
    line->m_nLineStyleId = nStyle;
    for (const XY& p : points)
        line->AddVertex(p.first, p.second, 0);
    line->UpdateMBR();
    EXPECT_EQ(engine.AddEntity(line), 1);
    return line;
}

} // namespace

TEST_F(DrawFixture, UserLineStylePatternWalk)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    const struct
    {
        std::vector<double> dashes;
        double pattern;
        std::vector<XY> line;
        std::vector<std::pair<int, int>> spans;
    } cases[] = {
        // Pieces 0-10, 10-20, 20-25, each dashed 6 then a gap; the last dash is cut at the end.
        {{6, -4}, 10, {{0, 100}, {25, 100}}, {{0, 6}, {10, 16}, {20, 25}}},
        // Whole units: 2.7 draws 2, -3.5 leaves a gap of 3.
        // The last piece runs out inside its third dash, which is drawn up to the end.
        {{2.7, -3.5, 2}, 10, {{0, 100}, {25, 100}}, {{0, 2}, {5, 7}, {10, 12}, {15, 17}, {20, 22}, {25, 25}}},
        // A pattern shorter than one unit draws the plain line instead of walking forever.
        {{6, -4}, 0.5, {{0, 100}, {25, 100}}, {{0, 25}}},
    };
    for (const auto& c : cases) {
        CMXUserLineStyle* style = AddStrokeStyle(engine, c.dashes, c.pattern);
        CMXUserStyleLine* line = AddStyledLine(engine, *layer, style->m_nLineStyleId, c.line);
        m_dc.m_primitives.clear();
        m_draw.m_pCurrentEngine = &engine;
        m_draw.DrawEntity(line, false);
        EXPECT_EQ(Spans(Kind(CMXRecordedPrimitive::Polyline)), c.spans) << c.pattern << " " << c.dashes[0];
    }
}

TEST_F(DrawFixture, DashCrossingAVertexContinuesOnTheNextSegment)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    CMXUserLineStyle* style = AddStrokeStyle(engine, {8, -2}, 10);
    AddStyledLine(engine, *layer, style->m_nLineStyleId, {{0, 100}, {5, 100}, {5, 90}});
    m_draw.DrawDataSets({&engine}, &engine);
    const auto lines = Kind(CMXRecordedPrimitive::Polyline);
    // The first piece (to the pattern point 5 units down the second segment) starts
    // with a dash of 8 that turns the corner; the last piece runs from there to the end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rings[0], (std::vector<QPoint>{{0, 100}, {5, 100}}));
    EXPECT_EQ(lines[1].rings[0], (std::vector<QPoint>{{5, 100}, {5, 103}}));
    EXPECT_EQ(lines[2].rings[0], (std::vector<QPoint>{{5, 105}, {5, 110}}));
}

TEST_F(DrawFixture, StyledLineWithoutItsStyleDrawsNothing)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    AddStyledLine(engine, *layer, 42, {{0, 100}, {25, 100}});
    m_draw.DrawDataSets({&engine}, &engine);
    EXPECT_TRUE(m_dc.m_primitives.empty());
}

TEST_F(DrawFixture, SeveralHolesStayOpenAlongTheWholeArea)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "area");
    layer->SetFillPolygon(true);
    layer->m_crFillColor = 0x00FF00;
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = layer->m_nLayerId;
    polygon->m_ringList.push_back(
        std::make_unique<CMXVertexList>(MakeRing({{20, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20}})));
    polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(MakeRing({{40, 40}, {60, 40}, {60, 60}, {40, 60}})));
    polygon->m_ringList.push_back(
        std::make_unique<CMXVertexList>(MakeRing({{120, 120}, {160, 120}, {160, 160}, {120, 160}, {120, 120}})));
    polygon->UpdateMBR();
    ASSERT_EQ(engine.AddEntity(polygon), 1);
    const QImage image = Paint(engine);
    const struct
    {
        int x, y;
        QRgb expected;
    } pixels[] = {
        {50, 150, qRgb(255, 255, 255)}, // inside the first hole (an open ring), on the diagonal
        {140, 60, qRgb(255, 255, 255)}, // inside the second hole
        {90, 110, qRgb(0, 255, 0)},     // between the holes, on the diagonal
        {150, 170, qRgb(0, 255, 0)},    {30, 100, qRgb(0, 255, 0)}, {10, 190, qRgb(255, 255, 255)},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
}
