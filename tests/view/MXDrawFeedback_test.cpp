// Highlight, rubber bands and move previews; the off-screen surface.
#include "DrawTestSupport.h"

#include "Vector/Draw/ui/MXDibSurface.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Edit/MXSelect.h"

#include <QImage>
#include <QPainter>

#include <list>

TEST(MXDrawXor, DrawingTwiceRestoresThePixels)
{
    for (bool white : {true, false}) {
        MXSetWhiteBackground(white);
        CMXDibSurface surface;
        ASSERT_TRUE(surface.Create(120, 80, 24));
        // A background with some colour in it, so that more than black and white is tested.
        surface.FillRect(QRect(0, 0, 120, 80), white ? 0xFFFFFF : 0x000000);
        surface.FillRect(QRect(30, 20, 40, 30), 0x3080C0);
        const QImage before = surface.GetImage().copy();

        CMXVectorEngine engine;
        CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
        CMXLine* line = AddLineTo(engine, *layer, {{5, 5}, {100, 70}, {110, 10}}, white ? 0x000000 : 0xFFFFFF);
        CMXDraw draw;
        draw.SetViewport(0, 0, 120, 80);
        draw.SetWorldWindow(CMXMBR(0, 0, 120, 80));
        draw.m_pCurrentEngine = &engine;
        const std::list<CMXEntity*> band = {line};
        {
            CMXPainterDC dc(&surface.GetImage());
            draw.m_pDC = &dc;
            dc.SetPen(CMXPen{MX_PS_SOLID, 1, white ? 0x000000u : 0xFFFFFFu});
            draw.SetXorMode(true);
            EXPECT_EQ(dc.SetRasterOp(white ? MXRasterOp::NotXor : MXRasterOp::Xor),
                      white ? MXRasterOp::NotXor : MXRasterOp::Xor);
            draw.DrawEntityList(band, false);
            draw.DrawRect(CMXVertex(10, 10, 0), CMXVertex(60, 50, 0));
            draw.DrawCross(CMXVertex(10, 10, 0), CMXVertex(60, 50, 0));
        }
        const QImage drawn = surface.GetImage().copy();
        EXPECT_NE(drawn, before);
        // A black pen draws black on white; a white pen draws white on black.
        const QPoint onLine = draw.WorldToDevice(CMXVertex(35, 10, 0)); // on the rectangle only
        EXPECT_EQ(drawn.pixel(onLine) & 0xFFFFFF, white ? 0x000000u : 0xFFFFFFu);
        {
            CMXPainterDC dc(&surface.GetImage());
            draw.m_pDC = &dc;
            dc.SetPen(CMXPen{MX_PS_SOLID, 1, white ? 0x000000u : 0xFFFFFFu});
            draw.SetXorMode(true);
            draw.DrawEntityList(band, false);
            draw.DrawRect(CMXVertex(10, 10, 0), CMXVertex(60, 50, 0));
            draw.DrawCross(CMXVertex(10, 10, 0), CMXVertex(60, 50, 0));
            draw.SetXorMode(false);
        }
        EXPECT_EQ(surface.GetImage(), before) << "white background " << white;
    }
    MXSetWhiteBackground(true);
}

TEST_F(DrawFixture, MovePreviewShiftsByTheOffsetAndRestoresTheOrigin)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    CMXLine* line = AddLineTo(engine, *layer, {{0, 0}, {4, 4}});
    m_draw.SetWorldWindow(CMXMBR(0, 0, 40, 40)); // 10 world units are 50 pixels
    m_dc.SetWindowOrg(QPoint(3, 4));
    m_draw.DrawEntityListOffset({line}, CMXVertex(10, 0, 0), false);
    ASSERT_EQ(m_dc.m_primitives.size(), 1u);
    EXPECT_EQ(m_dc.m_primitives[0].rings[0], (std::vector<QPoint>{{50, 200}, {70, 180}}));
    EXPECT_EQ(m_dc.GetWindowOrg(), QPoint(3, 4));
    m_dc.m_primitives.clear();
    m_draw.DrawEntityListOffset({line}, CMXVertex(0, 10, 0), false); // up the screen
    EXPECT_EQ(m_dc.m_primitives[0].rings[0], (std::vector<QPoint>{{0, 150}, {20, 130}}));
}

TEST_F(DrawFixture, HighlightUsesTheAdjustedHighlightColourAndMarksVertices)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    CMXLine* line = AddLineTo(engine, *layer, {{10, 10}, {50, 10}});
    line->m_nLineType = 1;
    line->m_nLineWidth = 3;
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = layer->m_nLayerId;
    polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(MakeRing({{0, 0}, {100, 0}, {100, 100}, {0, 0}})));
    polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(MakeRing({{60, 20}, {80, 20}, {80, 40}, {60, 20}})));
    polygon->UpdateMBR();
    ASSERT_EQ(engine.AddEntity(polygon), 1);
    m_draw.m_pCurrentEngine = &engine;
    m_draw.m_crHighlight = 0xFFFFFF; // white on white highlights in black

    CMXCursorList list;
    list.AddTail(line);
    list.AddTail(nullptr);
    m_draw.DrawHighlightList(list, 4.0);
    const auto lines = Kind(CMXRecordedPrimitive::Polyline);
    ASSERT_EQ(lines.size(), 3u); // the line and a marker square at each vertex
    EXPECT_EQ(lines[0].pen, (CMXPen{MX_PS_DASH, 3, 0x000000, true}));
    EXPECT_EQ(lines[1].pen, (CMXPen{MX_PS_SOLID, 1, 0x000000, false}));
    EXPECT_EQ(lines[1].rings[0], (std::vector<QPoint>{{8, 192}, {8, 188}, {12, 188}, {12, 192}, {8, 192}}));

    // A polygon of a filled layer: its ring region in the highlight colour, holes open.
    layer->SetFillPolygon(true);
    m_dc.m_primitives.clear();
    m_draw.DrawEntityHighlighted(polygon);
    ASSERT_FALSE(m_dc.m_primitives.empty());
    EXPECT_EQ(m_dc.m_primitives[0].kind, CMXRecordedPrimitive::PaintRings);
    EXPECT_EQ(m_dc.m_primitives[0].rings.size(), 2u);
    EXPECT_EQ(m_dc.m_primitives[0].brush, CMXBrush::Solid(0x000000));
    EXPECT_EQ(m_dc.m_primitives.size(), 1u + 8u); // and a marker at each of the 8 ring vertices
    // Without fill: the rings stroked in the highlight colour.
    layer->SetFillPolygon(false);
    m_dc.m_primitives.clear();
    m_draw.DrawEntityHighlighted(polygon);
    EXPECT_EQ(Kind(CMXRecordedPrimitive::PaintRings).size(), 0u);
    EXPECT_EQ(m_dc.m_primitives[0].pen.crColor, 0x000000u);
    EXPECT_EQ(m_dc.m_primitives.size(), 2u + 8u);
    EXPECT_EQ(m_dc.GetPen(), CMXPen{});
    EXPECT_TRUE(m_dc.m_brush.bNull);
}

TEST(MXDibSurface, DirtyFlagSizeAndStride)
{
    CMXDibSurface surface;
    EXPECT_EQ(surface.IsDirty(), 1);
    EXPECT_FALSE(surface.HasBitmap());
    ASSERT_TRUE(surface.Create(5, 3, 24));
    EXPECT_EQ(surface.IsDirty(), 1); // still to be rendered
    surface.SetDirty(0);
    ASSERT_TRUE(surface.Create(5, 3, 24));
    EXPECT_EQ(surface.IsDirty(), 1); // a new picture must be rendered again
    EXPECT_EQ(surface.GetWidth(), 5);
    EXPECT_EQ(surface.GetHeight(), 3);
    EXPECT_EQ(CMXDibSurface::GetStride(5, 24), 16);
    EXPECT_EQ(CMXDibSurface::GetStride(4, 24), 12);
    surface.FillRect(QRect(-5, -5, 100, 100), 0x0000FF); // clipped to the picture
    EXPECT_EQ(surface.GetImage().pixel(4, 2), qRgb(255, 0, 0));
    surface.SetDirty(0);
    EXPECT_FALSE(surface.Create(0, 3, 24));
    EXPECT_FALSE(surface.HasBitmap());
    EXPECT_EQ(surface.IsDirty(), 1);
    EXPECT_FALSE(surface.Create(4, -1, 24));
    surface.DeleteBitmap();
    EXPECT_EQ(surface.IsDirty(), 1);
}

TEST_F(DrawFixture, SelectionHighlightsTheListThenEachClippedRecord)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "L");
    CMXLine* selected = AddLineTo(engine, *layer, {{10, 10}, {20, 10}});
    CMXLine* whole = AddLineTo(engine, *layer, {{30, 30}, {40, 30}});
    CMXLine* clipped = AddLineTo(engine, *layer, {{50, 50}, {90, 50}});
    // The clip record owns its pieces.
    auto* piece = new CMXLine;
    piece->m_nLayerId = layer->m_nLayerId;
    piece->AddVertex(60, 60, 0);
    piece->AddVertex(70, 60, 0);
    m_draw.m_pCurrentEngine = &engine;

    CMXSelect select;
    select.m_listSelected.AddTail(selected);
    auto* withoutPieces = new CMXClipRecord;
    withoutPieces->m_pEntity = whole;
    auto* withPieces = new CMXClipRecord;
    withPieces->m_pEntity = clipped;
    withPieces->m_listSelectedPart.AddTail(piece);
    select.m_listClip.Add(withoutPieces);
    select.m_listClip.Add(withPieces);

    m_draw.DrawSelection(select, 2.0);
    // Each line is stroked, then marked at its two vertices: the selected line, the
    // record's own entity, and only the piece of the record that has pieces.
    std::vector<int> strokedY;
    for (const auto& p : Kind(CMXRecordedPrimitive::Polyline))
        if (p.rings[0].size() == 2)
            strokedY.push_back(200 - p.rings[0][0].y());
    EXPECT_EQ(strokedY, (std::vector<int>{10, 30, 60}));
    EXPECT_EQ(m_draw.m_vMarkHigh.x, 1.0);
    select.m_listSelected.RemoveAll();
}
