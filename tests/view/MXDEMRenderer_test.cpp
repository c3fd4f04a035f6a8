#include "../ImageEngine/GridFixtures.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Vector/Draw/MXDraw.h"
#include "view/MXDEMRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <cmath>
#include <vector>

namespace {

// A grid of the given heights (row 0 south), nodes dCell apart from the origin.
void FillGrid(CSDM& grid, int nColumns, int nRows, double dCell, double (*height)(int, int), double dOrigin = 0.0)
{
    std::vector<double> heights;
    for (int j = 0; j < nRows; ++j)
        for (int i = 0; i < nColumns; ++i)
            heights.push_back(height(i, j));
    ASSERT_TRUE(grid.Assign(nColumns, nRows, dOrigin, dOrigin, dCell, dCell, heights, "grid"));
}

void SetView(CMXDraw& draw, int w, int h, const CMXMBR& window)
{
    draw.SetViewport(0, 0, w, h);
    draw.SetWorldWindow(window);
}

} // namespace

TEST(MXDEMRenderer, SampleStepTable)
{
    struct Case
    {
        double cell, pixel;
        int L;
    };
    for (const Case& c : {Case{30, 7, 4}, Case{30, 50, 1}, Case{30, 30, 1}, Case{30, 0.5, 60}, Case{1, 0, 1}})
        EXPECT_EQ(CMXDEMRenderer::PixelsPerSample(c.cell, c.pixel), c.L) << c.cell << " / " << c.pixel;

    // Cells of 30 m seen at 7 m a pixel: samples 28 m apart.
    CSDM grid;
    FillGrid(grid, 5, 5, 30.0, [](int, int) { return 100.0; });
    CMXDraw draw;
    SetView(draw, 100, 100, CMXMBR(0, 0, 700, 700));
    MXReliefSamples samples;
    ASSERT_TRUE(CMXDEMRenderer::SampleWindow(grid, draw, samples));
    EXPECT_EQ(samples.nPixelsPerSample, 4);
    EXPECT_DOUBLE_EQ(samples.dStep, 28.0);
    EXPECT_EQ(samples.nColumns, 6); // the grid's 135 m in the window: 4 steps and a remainder, plus one
    EXPECT_FLOAT_EQ(samples.At(0, 0), float(100.0 / 7.0)); // heights in pixel units
    // A window that does not meet the grid samples nothing.
    SetView(draw, 100, 100, CMXMBR(1000, 1000, 1700, 1700));
    EXPECT_FALSE(CMXDEMRenderer::SampleWindow(grid, draw, samples));
}

TEST(MXDEMRenderer, InterpolatesOnTheTwoTrianglesOfACell)
{
    // Heights 0, 10 along the bottom and 20, 40 along the top of one 10 m cell.
    CSDM grid;
    FillGrid(grid, 2, 2, 10.0, [](int i, int j) { return double(i * 10 + j * 20 + (i && j ? 10 : 0)); });
    struct Case
    {
        double x, y, z;
    };
    // Lower triangle: g00 + (g10 - g00) dx + (g01 - g00) dy; upper: from g11.
    for (const Case& c : {Case{0, 0, 0}, Case{5, 0, 5}, Case{0, 5, 10}, Case{2, 3, 2 + 6},
                          Case{8, 8, 40 - 30 * 0.2 - 20 * 0.2}, Case{10, 10, 40}, Case{10, 5, 10 + 30 * 0.5},
                          // Within half a cell beyond the nodes the outer cell's planes go on.
                          Case{-3, 5, -3 + 10}, Case{12, 14, 40 + 30 * 0.4 + 20 * 0.2}}) {
        double z = 0.0;
        ASSERT_TRUE(CMXDEMRenderer::InterpolateHeight(grid, c.x, c.y, z)) << c.x << ", " << c.y;
        EXPECT_NEAR(z, c.z, 1e-9) << c.x << ", " << c.y;
    }
    double z = 0.0;
    EXPECT_FALSE(CMXDEMRenderer::InterpolateHeight(grid, -5.1, 5, z));
    EXPECT_FALSE(CMXDEMRenderer::InterpolateHeight(grid, 5, 15.1, z));
}

TEST(MXDEMRenderer, ShadingFollowsTheLightFromTheSouthWestAbove)
{
    const CMXVertex up = CMXDEMRenderer::FaceNormal(CMXVertex(0, 1, 0), CMXVertex(0, 0, 0), CMXVertex(1, 0, 0));
    EXPECT_EQ(up, CMXVertex(0, 0, 1));
    const double flat = 0.3 + 0.8 / std::sqrt(1.5);
    EXPECT_NEAR(CMXDEMRenderer::ShadeOf(up), flat, 1e-6);
    EXPECT_NEAR(CMXDEMRenderer::ShadeOf(CMXDEMRenderer::Normalize(CMXVertex(-0.5, -0.5, 1))), 1.0, 1e-6);
    EXPECT_NEAR(CMXDEMRenderer::ShadeOf(CMXVertex(0.7071, 0.7071, 0)), 0.3, 1e-6); // turned away: ambient only
    EXPECT_EQ(CMXDEMRenderer::Normalize(CMXVertex(0, 0, 0)), CMXVertex(0, 0, 0));

    // A flat grid is one grey; a slope that rises to the east (facing the light in the
    // west) is brighter than one that falls to the east. Pixels outside the grid are left alone.
    CSDM grid;
    FillGrid(grid, 11, 11, 10.0, [](int, int) { return 5.0; });
    CMXDEMRenderer renderer;
    renderer.m_pDEM = &grid;
    CMXDraw draw;
    SetView(draw, 200, 200, CMXMBR(0, 0, 200, 200));
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    renderer.DrawRelief(image, draw, image.rect());
    const int grey = int(std::lround(flat * 255));
    EXPECT_EQ(image.pixel(50, 150), qRgb(grey, grey, grey));
    EXPECT_EQ(image.pixel(150, 50), qRgb(1, 2, 3)); // north-east of the grid

    auto brightness = [&](double (*height)(int, int)) {
        FillGrid(grid, 11, 11, 10.0, height);
        image.fill(qRgb(1, 2, 3));
        renderer.DrawRelief(image, draw, image.rect());
        return qRed(image.pixel(50, 150));
    };
    EXPECT_GT(brightness([](int i, int) { return 5.0 * i; }), grey);
    EXPECT_LT(brightness([](int i, int) { return 100.0 - 5 * i; }), grey);

    // Only the rectangle asked for is drawn.
    image.fill(qRgb(1, 2, 3));
    renderer.DrawRelief(image, draw, QRect(10, 110, 20, 20));
    EXPECT_EQ(image.pixel(9, 120), qRgb(1, 2, 3));
    EXPECT_NE(image.pixel(10, 120), qRgb(1, 2, 3));
}

TEST(MXDEMRenderer, LegendCellsAreWrittenBottomUpAndWhiteWhereNoRangeApplies)
{
    // Two columns, two rows: heights 10, 20 in the south row, 30, 99 in the north row.
    CSDM grid;
    FillGrid(grid, 3, 3, 10.0, [](int i, int j) { return j == 0 ? 10.0 + 10 * i : (i == 0 ? 30.0 : 99.0); });
    CMXLegendTable legend;
    legend.Add(CMXLegendItem(0, 15, "low", 0x0000FF));   // red
    legend.Add(CMXLegendItem(15, 25, "mid", 0x00FF00));  // green
    legend.Add(CMXLegendItem(25, 35, "high", 0xFF0000)); // blue
    CMXDEMRenderer renderer;
    CMXDraw draw;
    SetView(draw, 40, 40, CMXMBR(0, 0, 40, 40));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    EXPECT_EQ(renderer.DrawLegendCells(image, draw, image.rect(), legend), 0); // no grid yet
    renderer.m_pDEM = &grid;
    EXPECT_EQ(renderer.DrawLegendCells(image, draw, image.rect(), legend), 1);
    // Bottom rows of the picture show the southern nodes; each node's cell reaches half a
    // cell to either side of it (x 2.5 is node 0, x 12.5 node 1).
    EXPECT_EQ(image.pixel(2, 37), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(12, 37), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 27), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(12, 27), qRgb(255, 255, 255)); // 99 is in no range
    EXPECT_EQ(image.pixel(35, 5), qRgb(1, 2, 3));        // outside the grid
}

// A raster's value belongs to the centre of its pixel: the model there gives the
// raster's own value, and half way between two pixel centres the mean of the two.
TEST(MXDEMRendererHeights, AHeightAtAPixelCentreIsTheRastersValueThere)
{
    QTemporaryDir dir;
    CSDM model;
    ASSERT_EQ(model.SDMOpen(WriteTestGeoTiff(dir).c_str()), MX_SDM_OK) << model.GetLastError();
    // Raster (column c, row r from the top) covers x 1000 + 5c .. +5, y 2030 - 10r .. -10.
    for (const auto& [c, r] : {std::pair{0, 0}, {1, 2}, {3, 1}, {3, 2}, {0, 2}}) {
        double z = -1.0;
        ASSERT_TRUE(CMXDEMRenderer::InterpolateHeight(model, 1000 + 5 * c + 2.5, 2030 - 10 * r - 5, z)) << c << r;
        EXPECT_NEAR(z, 10.0 * r + c, 1e-9) << c << "," << r;
    }
    double z = 0.0;
    ASSERT_TRUE(CMXDEMRenderer::InterpolateHeight(model, 1000 + 5.0, 2030 - 5 - 20, z));
    EXPECT_NEAR(z, 20.5, 1e-9);
}

// The relief ends at the grid's edges, also where they cut a facet of the sampling, and
// keeps its shading up to them: no strip is left out at the top or the right and no
// flat band is drawn along any edge.
TEST(MXDEMRenderer, TheReliefReachesTheGridsEdgesWithItsSlope)
{
    // 5 x 5 nodes 9.4 m apart from (4.7, 4.7): the cells cover (0, 0)-(47, 47). Seen at
    // 1 m a pixel the samples are 9 m apart, so the last facet of each row and column is
    // cut by the edge. The heights rise to the east: one grey on every facet.
    CSDM grid;
    FillGrid(
        grid, 5, 5, 9.4, [](int i, int) { return 6.0 * i; }, 4.7);
    CMXDEMRenderer renderer;
    renderer.m_pDEM = &grid;
    CMXDraw draw;
    // World (-10, -10)-(90, 90) on 100 x 100 pixels: the grid is columns 10..56, rows 43..89.
    SetView(draw, 100, 100, CMXMBR(-10, -10, 90, 90));
    QImage image(100, 100, QImage::Format_RGB32);
    const QRgb background = qRgb(1, 2, 3);
    image.fill(background);
    renderer.DrawRelief(image, draw, image.rect());
    const QRgb slope = image.pixel(33, 66);
    ASSERT_NE(slope, background);
    ASSERT_GT(qRed(slope), int(std::lround((0.3 + 0.8 / std::sqrt(1.5)) * 255))); // not flat: facing the light
    const struct
    {
        const char* edge;
        QPoint inside, outside;
    } edges[] = {
        {"west", {10, 66}, {9, 66}},
        {"east", {56, 66}, {57, 66}},
        {"south", {33, 89}, {33, 90}},
        {"north", {33, 43}, {33, 42}},
        {"north-east corner", {56, 43}, {57, 42}},
    };
    for (const auto& e : edges) {
        EXPECT_EQ(image.pixel(e.inside), slope) << e.edge;
        EXPECT_EQ(image.pixel(e.outside), background) << e.edge;
    }
}

// A model built over a map in national grid coordinates: its cells' outer edges lie half a
// cell from the outer nodes, which rounding puts a hair outside the grid. The heights
// there are the grid's own, so the outer row and column of cells are drawn.
TEST(MXDEMRenderer, TheOuterEdgesOfAGridFarFromTheOriginHaveHeights)
{
    const struct
    {
        double dMinX, dMinY, dWidth, dHeight;
        int nColumns, nRows;
    } grids[] = {
        {198640.0, 448912.0, 2720.0, 2176.0, 72, 58},
        {953210.7, 1951044.3, 811.1, 433.9, 217, 119},
        {-12.5, -7.25, 3.0, 7.0, 3, 7},
    };
    for (const auto& g : grids) {
        const double dCellX = g.dWidth / g.nColumns, dCellY = g.dHeight / g.nRows;
        std::vector<double> heights(std::size_t(g.nColumns) * std::size_t(g.nRows), 50.0);
        CSDM grid;
        ASSERT_TRUE(grid.Assign(g.nColumns, g.nRows, g.dMinX + 0.5 * dCellX, g.dMinY + 0.5 * dCellY, dCellX, dCellY,
                                heights, "grid"));
        const CMXMBR cells = grid.GetMBR();
        for (const double x : {cells.m_vtMin.x, cells.m_vtMax.x})
            for (const double y : {cells.m_vtMin.y, cells.m_vtMax.y}) {
                double z = 0.0;
                EXPECT_TRUE(CMXDEMRenderer::InterpolateHeight(grid, x, y, z)) << g.dMinX << " " << x << ", " << y;
                EXPECT_NEAR(z, 50.0, 1e-9);
            }
    }
}
