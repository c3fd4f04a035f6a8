#include "GeoProcess/MXDelaunay.h"
#include "GridFixtures.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

TEST(SDM, LoadsAGeoTiffWithItsExtentRowsFromTheSouthAndNoDataMaskedAndResets)
{
    QTemporaryDir dir;
    CSDM model;
    const std::string path = WriteTestGeoTiff(dir);
    ASSERT_EQ(model.SDMOpen(path.c_str()), MX_SDM_OK) << model.GetLastError();
    EXPECT_EQ(model.m_bLoaded, 1);
    EXPECT_STREQ(model.GetDEMPath(), path.c_str());
    EXPECT_EQ(model.m_nColumns, 4);
    EXPECT_EQ(model.m_nRows, 3);
    const CMXMBR extent = model.GetMBR();
    EXPECT_DOUBLE_EQ(extent.m_vtMin.x, 1000.0);
    EXPECT_DOUBLE_EQ(extent.m_vtMax.x, 1020.0);
    EXPECT_DOUBLE_EQ(extent.m_vtMin.y, 2000.0);
    EXPECT_DOUBLE_EQ(extent.m_vtMax.y, 2030.0);
    // Row 0 of the model is the raster's bottom row.
    EXPECT_DOUBLE_EQ(model.GetHeight(0, 0), 20.0);
    EXPECT_DOUBLE_EQ(model.GetHeight(3, 2), 3.0);
    EXPECT_FALSE(model.IsValid(2, 1)); // the no-data cell
    EXPECT_TRUE(model.IsValid(1, 1));
    for (auto [i, j] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
        EXPECT_FALSE(model.IsValid(i, j));
        EXPECT_EQ(model.GetHeight(i, j), 0.0);
    }

    model.Init();
    EXPECT_EQ(model.m_bLoaded, 0);
    EXPECT_EQ(model.GetDEMPath(), nullptr);
    EXPECT_EQ(model.m_pHeights, nullptr);
    EXPECT_GT(model.GetMBR().m_vtMin.x, model.GetMBR().m_vtMax.x);
}

TEST(SDM, LoadsAnAsciiGridAndRejectsWhatIsNotAGrid)
{
    QTemporaryDir dir;
    const std::string asc = dir.filePath("grid.asc").toStdString();
    std::ofstream(asc) << "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 2\nNODATA_value -1\n"
                          "1 2 3\n4 -1 6\n";
    CSDM model;
    ASSERT_EQ(model.SDMOpen(asc.c_str()), MX_SDM_OK) << model.GetLastError();
    EXPECT_DOUBLE_EQ(model.GetMBR().m_vtMax.x, 106.0);
    EXPECT_DOUBLE_EQ(model.GetMBR().m_vtMax.y, 204.0);
    EXPECT_DOUBLE_EQ(model.GetHeight(0, 0), 4.0);
    EXPECT_FALSE(model.IsValid(1, 0)); // a height of -1 is no data only because the file says so
    EXPECT_DOUBLE_EQ(model.GetHeight(2, 1), 3.0);

    const std::string text = dir.filePath("notes.sdm").toStdString();
    std::ofstream(text) << "not a grid\n";
    EXPECT_EQ(model.SDMOpen(text.c_str()), MX_SDM_NOT_A_GRID);
    EXPECT_EQ(model.m_bLoaded, 0);
    EXPECT_FALSE(model.GetLastError().empty());
    EXPECT_EQ(model.SDMOpen(dir.filePath("missing.sdm").toStdString().c_str()), MX_SDM_NOT_A_GRID);
}

TEST(SDM, ABuiltGridHoldsTheTriangulatedHeightsAndRoundTripsThroughItsFile)
{
    // Spot heights at random places and a contour line with its height; entities
    // without any height are passed over.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0), height(50.0, 150.0);
    CSDM model;
    CMXDelaunayVertexSet reference;
    for (int n = 0; n < 200; ++n) {
        CMXPoint point;
        point.m_vtPoint = CMXVertex(coordinate(random), coordinate(random), height(random));
        model.EntityAdd(&point);
        // The reference maps (x, y) to (z, y): its affine pieces interpolate the heights.
        reference.insert(CMXDelaunayVertex(point.m_vtPoint.x, point.m_vtPoint.y, point.m_vtPoint.z, point.m_vtPoint.y));
    }
    CMXLine flat; // all z 0: plain 2D data
    flat.AddVertex(0, 0, 0);
    flat.AddVertex(100, 100, 0);
    model.EntityAdd(&flat);
    EXPECT_EQ(model.GetInputCount(), 200u);

    QTemporaryDir dir;
    const std::string path = dir.filePath("built.sdm").toStdString();
    model.SetDEMPath(path.c_str());
    ASSERT_EQ(model.SetValues(CMXMBR(0, 0, 100, 100)), MX_SDM_OK);
    ASSERT_EQ(model.MakeDEMData(2.0), MX_SDM_OK) << model.GetLastError();
    EXPECT_STREQ(model.GetDEMPath(), path.c_str());
    EXPECT_EQ(model.m_nColumns, 50); // cells of 2 m tile the 100 m exactly, a node at each centre
    EXPECT_DOUBLE_EQ(model.m_dOriginX, 1.0);

    CMXDelaunay triangulation;
    triangulation.Triangulate(reference);
    int nCompared = 0;
    for (int j = 0; j < model.m_nRows; j += 3)
        for (int i = 0; i < model.m_nColumns; i += 3) {
            const double x = model.m_dOriginX + i * 2.0, y = model.m_dOriginY + j * 2.0;
            // Well inside the samples' hull every node lies in a triangle.
            if (x < 10 || x > 90 || y < 10 || y > 90)
                continue;
            ASSERT_TRUE(model.IsValid(i, j));
            EXPECT_NEAR(model.GetHeight(i, j), triangulation.MapPoint(CMXPoint2D(x, y)).x, 1e-6) << i << ", " << j;
            ++nCompared;
        }
    EXPECT_GT(nCompared, 150);

    // The file holds the same grid.
    CSDM reloaded;
    ASSERT_EQ(reloaded.SDMOpen(path.c_str()), MX_SDM_OK) << reloaded.GetLastError();
    ASSERT_EQ(reloaded.m_nColumns, model.m_nColumns);
    ASSERT_EQ(reloaded.m_nRows, model.m_nRows);
    EXPECT_DOUBLE_EQ(reloaded.GetMBR().m_vtMax.y, model.GetMBR().m_vtMax.y);
    EXPECT_DOUBLE_EQ(reloaded.m_dOriginX, model.m_dOriginX);
    for (int j = 0; j < model.m_nRows; ++j)
        for (int i = 0; i < model.m_nColumns; ++i) {
            ASSERT_TRUE(reloaded.IsValid(i, j));
            EXPECT_EQ(reloaded.GetHeight(i, j), model.GetHeight(i, j));
        }
}

TEST(SDM, BuildingFailsOnAnEmptyAreaOrTooFewHeights)
{
    CSDM model;
    EXPECT_EQ(model.SetValues(CMXMBR()), MX_SDM_FAILED);
    EXPECT_EQ(model.SetValues(CMXMBR(0, 0, 0, 10)), MX_SDM_FAILED); // zero width
    ASSERT_EQ(model.SetValues(CMXMBR(0, 0, 10, 10)), MX_SDM_OK);
    model.AddHeightPoint({1, 1, 5});
    model.AddHeightPoint({2, 2, 6});
    model.AddHeightPoint({3, 3, 7}); // on one line with the others
    EXPECT_EQ(model.MakeDEMData(), MX_SDM_FAILED);
    EXPECT_EQ(model.m_bLoaded, 0);
    EXPECT_FALSE(model.GetLastError().empty());

    // A plane through three samples: every node inside the triangle lies on it, and a
    // node beyond it gets a height from the nodes inside.
    model.AddHeightPoint({0, 0, 10});
    model.AddHeightPoint({10, 0, 30});
    model.AddHeightPoint({0, 10, 40});
    ASSERT_EQ(model.SetValues(CMXMBR(0, 0, 10, 10)), MX_SDM_OK);
    ASSERT_EQ(model.MakeDEMData(1.0), MX_SDM_OK);
    EXPECT_EQ(model.GetDEMPath() != nullptr, true);
    EXPECT_DOUBLE_EQ(model.GetHeight(4, 4), 10 + 2 * 4.5 + 3 * 4.5);
    EXPECT_DOUBLE_EQ(model.GetHeight(0, 9), 10 + 2 * 0.5 + 3 * 9.5); // on the triangle's edge
    ASSERT_TRUE(model.IsValid(9, 9));
    EXPECT_GE(model.GetHeight(9, 9), 10.0);
    EXPECT_LE(model.GetHeight(9, 9), 40.0);

    // Samples crowded into less than a node's reach leave no node in a triangle.
    model.AddHeightPoint({1, 1, 5});
    model.AddHeightPoint({1.1, 1, 6});
    model.AddHeightPoint({1, 1.1, 7});
    ASSERT_EQ(model.SetValues(CMXMBR(0, 0, 10, 10)), MX_SDM_OK);
    EXPECT_EQ(model.MakeDEMData(1.0), MX_SDM_FAILED);
    EXPECT_EQ(model.m_bLoaded, 0);
    EXPECT_FALSE(model.GetLastError().empty());
}

// However the samples lie, the built grid covers the whole area to its edges: its cells
// tile the area (no cell more or less at the top or right), a node at the centre of
// each, and every node has a height.
TEST(SDM, ABuiltGridCoversTheAreaToItsEdges)
{
    struct Case
    {
        const char* name;
        CMXMBR area;
        double dCell; // 0: the build's own choice
        std::vector<MXHeightPoint> samples;
        int nColumns; // expected; 0: not checked
    };
    // Contour lines from edge to edge of a sheet whose sides are no whole number of cells.
    std::vector<MXHeightPoint> contours;
    for (int k = 0; k <= 10; ++k)
        for (int n = 0; n <= 40; ++n) {
            const double x = 1000.25 + n * (387.65 / 40), y = 2000.5 + k * 29.07 + 8.0 * std::sin(n * 0.4);
            contours.push_back({x, std::min(y, 2291.2), 100.0 + 5 * k});
        }
    // Spot heights in the middle of the area only.
    const std::vector<MXHeightPoint> middle = {{40, 40, 1}, {60, 40, 2}, {60, 60, 3}, {40, 60, 4}, {50, 50, 5}};
    const Case cases[] = {
        {"contours", CMXMBR(1000.25, 2000.5, 1387.9, 2291.2), 0.0, contours, 0},
        {"contours, cells of 7 m", CMXMBR(1000.25, 2000.5, 1387.9, 2291.2), 7.0, contours, 56},
        {"heights in the middle only", CMXMBR(0, 0, 100, 100), 5.0, middle, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSDM model;
        for (const MXHeightPoint& p : c.samples)
            model.AddHeightPoint(p);
        ASSERT_EQ(model.SetValues(c.area), MX_SDM_OK);
        ASSERT_EQ(c.dCell > 0 ? model.MakeDEMData(c.dCell) : model.MakeDEMData(), MX_SDM_OK) << model.GetLastError();
        const CMXMBR extent = model.GetMBR();
        EXPECT_NEAR(extent.m_vtMin.x, c.area.m_vtMin.x, 1e-9);
        EXPECT_NEAR(extent.m_vtMin.y, c.area.m_vtMin.y, 1e-9);
        EXPECT_NEAR(extent.m_vtMax.x, c.area.m_vtMax.x, 1e-9);
        EXPECT_NEAR(extent.m_vtMax.y, c.area.m_vtMax.y, 1e-9);
        if (c.nColumns > 0) {
            EXPECT_EQ(model.m_nColumns, c.nColumns);
            EXPECT_LE(model.m_dCellSizeX, c.dCell);
            EXPECT_LE(model.m_dCellSizeY, c.dCell);
        }
        double dLow = 1e300, dHigh = -1e300;
        for (const MXHeightPoint& p : c.samples) {
            dLow = std::min(dLow, p.z);
            dHigh = std::max(dHigh, p.z);
        }
        for (int j = 0; j < model.m_nRows; ++j)
            for (int i = 0; i < model.m_nColumns; ++i) {
                ASSERT_TRUE(model.IsValid(i, j)) << i << ", " << j;
                ASSERT_GE(model.GetHeight(i, j), dLow - 1e-9);
                ASSERT_LE(model.GetHeight(i, j), dHigh + 1e-9);
            }
    }
}

namespace {

// The build's progress window: where the bar went, and Cancel pressed at the first poll
// at or after a position of the bar.
class RecordedProgress : public IMXOperationProgress
{
public:
    explicit RecordedProgress(int nCancelAt) : m_nCancelAt(nCancelAt) {}
    void Create(const std::string& status) override { m_statuses.push_back(status); }
    void SetStatus(const std::string& status) override { m_statuses.push_back(status); }
    void SetRange(int, int nUpper) override { m_nUpper = nUpper; }
    void SetStep(int) override {}
    void SetPos(int nPos) override
    {
        EXPECT_GE(nPos, m_nLastPos);
        m_nLastPos = nPos;
        m_positions.push_back(nPos);
    }
    void StepIt() override {}
    void OffsetPos(int) override {}
    bool CheckCancelButton() override
    {
        ++m_nPolls;
        EXPECT_FALSE(m_bCancelled) << "asked again after Cancel";
        m_bCancelled = m_nCancelAt >= 0 && m_nLastPos >= m_nCancelAt;
        if (m_bCancelled && !m_strWritten.empty())
            m_bWritingAtCancel = std::filesystem::exists(m_strWritten + ".part");
        return m_bCancelled;
    }
    void DestroyWindow() override { ++m_nDestroyed; }

    int m_nCancelAt = -1;
    // The model's file, and whether its part written so far was there when Cancel came.
    std::string m_strWritten;
    bool m_bWritingAtCancel = false;
    int m_nPolls = 0;
    int m_nUpper = 0;
    int m_nLastPos = 0;
    int m_nDestroyed = 0;
    bool m_bCancelled = false;
    std::vector<int> m_positions;
    std::vector<std::string> m_statuses;
};

} // namespace

// The window shows from the very start of the build, through the triangulation (the
// longest part), and Cancel at any step, the writing of the file included, leaves neither
// a model nor a file.
TEST(SDM, BuildingShowsItsProgressFromTheStartAndCancelLeavesNoModelAndNoFile)
{
    // Enough samples for the triangulation to report on its way.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::vector<MXHeightPoint> samples(60000);
    for (MXHeightPoint& p : samples)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    const struct
    {
        const char* name;
        int nCancelAt; // -1: never
    } cases[] = {{"to the end", -1},
                 {"at the first step", 0},
                 {"in the triangulation", 30},
                 {"in the grid", 90},
                 {"while the file is written", 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSDM model;
        for (const MXHeightPoint& p : samples)
            model.AddHeightPoint(p);
        QTemporaryDir dir;
        const std::string path = dir.filePath("built.sdm").toStdString();
        model.SetDEMPath(path.c_str());
        ASSERT_EQ(model.SetValues(CMXMBR(0, 0, 1000, 1000)), MX_SDM_OK);
        RecordedProgress progress(c.nCancelAt);
        progress.m_strWritten = path;
        const bool bBuilt = c.nCancelAt < 0;
        EXPECT_EQ(model.MakeDEMData(&progress), bBuilt ? MX_SDM_OK : MX_SDM_FAILED);
        EXPECT_EQ(model.m_bLoaded, bBuilt ? 1 : 0);
        EXPECT_EQ(model.WasCancelled(), !bBuilt);
        EXPECT_EQ(std::filesystem::exists(path), bBuilt);
        EXPECT_EQ(std::filesystem::exists(path + ".part"), false);
        ASSERT_FALSE(progress.m_statuses.empty());
        EXPECT_EQ(progress.m_statuses.front(), "DEM을 만들고 있습니다.");
        EXPECT_EQ(progress.m_nUpper, 100);
        EXPECT_EQ(progress.m_nDestroyed, 1);
        ASSERT_FALSE(progress.m_positions.empty());
        EXPECT_EQ(progress.m_positions.front(), 0); // the first step comes before any work
        if (bBuilt) {
            EXPECT_EQ(progress.m_nLastPos, 100);
            // The triangulation moves the bar on its own way, and every move asks for Cancel.
            const auto nTriangulating = std::count_if(progress.m_positions.begin(), progress.m_positions.end(),
                                                      [](int nPos) { return nPos > 5 && nPos < 85; });
            EXPECT_GT(nTriangulating, 1);
            EXPECT_GE(progress.m_nPolls, int(progress.m_positions.size()) - 1);
        } else {
            EXPECT_TRUE(progress.m_bCancelled);
            EXPECT_EQ(model.GetLastError(), "DEM 만들기를 취소하였습니다.");
            EXPECT_EQ(model.GetDEMPath(), nullptr);
            EXPECT_EQ(model.m_pHeights, nullptr);
        }
        if (c.nCancelAt == 0) {
            EXPECT_EQ(progress.m_nPolls, 1);
        }
        // Cancel reached the build while the file was half written, and that part is gone.
        EXPECT_EQ(progress.m_bWritingAtCancel, c.nCancelAt == 99);
    }
}
