/*
 * Checks the symbol preview control from three sides: the world window it picks for a symbol, the
 * pixels it paints, and how often it paints them. The tests build symbols in memory, hand them
 * over with SetSymbol, then take the picture through UpdatePicture or a widget grab. A symbol that
 * places another one refers to it by id, so that test also needs a data set behind the main
 * window. Symbols of no extent, empty symbols, a null symbol and a control of no size are covered
 * too.
 */
#include "../Dialog/StyleDialogTestSupport.h"
#include "../Vector/EngineTestSupport.h"
#include "Control/MXSymbolPreview.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The line is handed straight to AddEntity and no test deletes it, so ownership passes to the
// symbol.
CMXLine* MakeSymbolLine(double x1, double y1, double x2, double y2)
{
    auto* line = new CMXLine;
    line->AddVertex(x1, y1, 0);
    line->AddVertex(x2, y2, 0);
    return line;
}

// Pixels of the colour (0xRRGGBB) inside the rectangle of the picture.
int CountColour(const QImage& image, const QRect& rect, QRgb colour)
{
    // QRect's right() and bottom() are the last pixels inside, hence the inclusive loops. The
    // caller must keep the rectangle within the image. The mask drops the alpha byte.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == colour)
                ++n;
    return n;
}

} // namespace

TEST(MXSymbolPreview, WindowOfTheSymbolsEntities)
{
    CMXSymbol symbol;
    symbol.AddEntity(MakeSymbolLine(0, 0, 100, 50));
    // The longer side, 100, grows by a tenth to 110; the 50 high side is widened to 110 as well,
    // because the window takes the shape of the square control.
    const CMXMBR window = CMXSymbolPreview::PreviewWindow(symbol, 200, 200);
    EXPECT_DOUBLE_EQ(window.GetWidth(), 110.0);
    EXPECT_DOUBLE_EQ(window.GetHeight(), 110.0);
}

TEST(MXSymbolPreview, DrawsARotatedScaledSymbolOfTheActiveDataSet)
{
    // Symbol 0: a 2 by 2 square, filled. Symbol 1: a bar from (0, 0) to (10, 0) and symbol 0
    // placed at (10, 0), turned a quarter and twice as large, so the square sits above the
    // bar's right end instead of beside it.
    CMXVectorEngine dataSet;
    auto* square = new CMXSymbol;
    auto* polygon = new CMXPolygon;
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {0.0, 2.0}, {0.0, 0.0}})
        ring->AddXYZ(x, y, 0);
    polygon->m_ringList.push_back(std::move(ring));
    square->AddEntity(polygon);
    square->m_vtOrigin = CMXVertex(0, 0, 0);
    dataSet.AddSymbol(square);
    auto* marker = new CMXSymbol;
    marker->AddEntity(MakeSymbolLine(0, 0, 10, 0));
    auto* placed = new CMXSymbolEntity;
    // The id expected for the square, since it was the first symbol added.
    placed->m_nSymbolId = 0;
    placed->m_vtInsertion = CMXVertex(10, 0, 0);
    // Scaling makes the square 4 by 4; the quarter turn takes (x, y) to (-y, x), giving x -4..0, y
    // 0..4; the insertion point moves that to x 6..10, y 0..4.
    placed->m_nRotation = 90;
    placed->m_dScaleX = placed->m_dScaleY = 2.0;
    // The extent of the turned, scaled square.
    placed->m_mxMBR = CMXMBR(6, 0, 10, 4);
    marker->AddEntity(placed);
    dataSet.AddSymbol(marker);
    TestMainWindow frame;
    // The preview is given the marker alone, so the placed symbol's id has to be looked up in this
    // data set.
    frame.m_pDataSet = &dataSet;

    CMXSymbolPreview preview;
    preview.resize(200, 200);
    preview.SetSymbol(marker);
    const QImage image = preview.UpdatePicture().GetImage();
    ASSERT_EQ(image.size(), QSize(200, 200));
    // The turned square covers x 6..10, y 0..4: above the bar, left of its end.
    const CMXMBR window = CMXSymbolPreview::PreviewWindow(*marker, 200, 200);
    // World y grows upward and image rows grow downward, so y is measured from the window's top.
    auto device = [&](double x, double y) {
        return QPoint(int((x - window.m_vtMin.x) / window.GetWidth() * 200),
                      int((window.m_vtMax.y - y) / window.GetHeight() * 200));
    };
    // Half a unit is trimmed from each side to keep edge pixels out of the count.
    const QRect turned(device(6.5, 3.5), device(9.5, 0.5));
    EXPECT_GT(CountColour(image, turned, 0x00FF00), turned.width() * turned.height() / 2);
    // Unturned, the square would lie right of the bar's end.
    const QRect unturned(device(10.5, 3.5), device(13.5, 0.5));
    EXPECT_EQ(CountColour(image, unturned.intersected(image.rect()), 0x00FF00), 0);
    // The bar is white.
    const QPoint barMiddle = device(5, 0);
    EXPECT_GT(CountColour(image, QRect(barMiddle - QPoint(0, 1), QSize(1, 3)), 0xFFFFFF), 0);
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0u) << "black background";
}

TEST(MXSymbolPreview, DrawsOnlyWhenTheSymbolChanged)
{
    CMXSymbol symbol;
    symbol.AddEntity(MakeSymbolLine(0, 0, 4, 4));
    CMXSymbolPreview preview;
    preview.resize(60, 40);
    preview.SetSymbol(&symbol);
    preview.grab();
    preview.grab();
    EXPECT_EQ(preview.DrawCount(), 1);
    // Setting the same pointer again must still cause a redraw.
    preview.SetSymbol(&symbol);
    preview.grab();
    EXPECT_EQ(preview.DrawCount(), 2);

    // Without a symbol the widget paints plain black and holds no bitmap.
    preview.SetSymbol(nullptr);
    const QImage blank = preview.grab().toImage();
    EXPECT_EQ(CountColour(blank, blank.rect(), 0x000000), blank.width() * blank.height());
    EXPECT_FALSE(preview.UpdatePicture().HasBitmap());
}

TEST(MXSymbolPreview, PointSizedSymbolAndEmptyControlDoNotFail)
{
    CMXSymbol dot;
    dot.AddEntity(MakePoint(0, 3, 3));
    CMXSymbol empty;
    CMXSymbolPreview preview;
    // One control is used throughout, so the second size also shows that the 50 by 30 bitmap is
    // dropped.
    for (const QSize size : {QSize(50, 30), QSize(0, 0)}) {
        preview.resize(size);
        for (const CMXSymbol* symbol : {&dot, &empty}) {
            preview.SetSymbol(symbol);
            const CMXDibSurface& picture = preview.UpdatePicture();
            EXPECT_EQ(picture.HasBitmap(), !size.isEmpty());
        }
    }
}
