#include "GeoProcess/MXDelaunay.h"
#include "GridFixtures.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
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
    EXPECT_EQ(model.m_nColumns, 51);

    CMXDelaunay triangulation;
    triangulation.Triangulate(reference);
    int nCompared = 0;
    for (int j = 0; j < model.m_nRows; j += 3)
        for (int i = 0; i < model.m_nColumns; i += 3) {
            if (!model.IsValid(i, j))
                continue;
            const CMXPoint2D expected =
                triangulation.MapPoint(CMXPoint2D(model.m_dOriginX + i * 2.0, model.m_dOriginY + j * 2.0));
            EXPECT_NEAR(model.GetHeight(i, j), expected.x, 1e-6) << i << ", " << j;
            ++nCompared;
        }
    EXPECT_GT(nCompared, 200);

    // The file holds the same grid, no-data nodes (outside the samples' hull) included.
    CSDM reloaded;
    ASSERT_EQ(reloaded.SDMOpen(path.c_str()), MX_SDM_OK) << reloaded.GetLastError();
    ASSERT_EQ(reloaded.m_nColumns, model.m_nColumns);
    ASSERT_EQ(reloaded.m_nRows, model.m_nRows);
    EXPECT_DOUBLE_EQ(reloaded.GetMBR().m_vtMax.y, model.GetMBR().m_vtMax.y);
    int nInvalid = 0;
    for (int j = 0; j < model.m_nRows; ++j)
        for (int i = 0; i < model.m_nColumns; ++i) {
            ASSERT_EQ(reloaded.IsValid(i, j), model.IsValid(i, j));
            nInvalid += model.IsValid(i, j) ? 0 : 1;
            EXPECT_EQ(reloaded.GetHeight(i, j), model.GetHeight(i, j));
        }
    EXPECT_GT(nInvalid, 0);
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

    // A plane through three samples: every node inside the triangle lies on it.
    model.AddHeightPoint({0, 0, 10});
    model.AddHeightPoint({10, 0, 30});
    model.AddHeightPoint({0, 10, 40});
    ASSERT_EQ(model.SetValues(CMXMBR(0, 0, 10, 10)), MX_SDM_OK);
    ASSERT_EQ(model.MakeDEMData(1.0), MX_SDM_OK);
    EXPECT_EQ(model.GetDEMPath() != nullptr, true);
    EXPECT_DOUBLE_EQ(model.GetHeight(5, 5), 10 + 2 * 5 + 3 * 5);
    EXPECT_DOUBLE_EQ(model.GetHeight(0, 10), 40.0);
    EXPECT_FALSE(model.IsValid(10, 10));
}

namespace {

// The build's progress window: where the bar went, and Cancel pressed at a chosen poll.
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
    }
    void StepIt() override {}
    void OffsetPos(int) override {}
    bool CheckCancelButton() override { return ++m_nPolls == m_nCancelAt; }
    void DestroyWindow() override { ++m_nDestroyed; }

    int m_nCancelAt = 0;
    int m_nPolls = 0;
    int m_nUpper = 0;
    int m_nLastPos = 0;
    int m_nDestroyed = 0;
    std::vector<std::string> m_statuses;
};

} // namespace

TEST(SDM, BuildingShowsItsProgressAndCancelLeavesNoModel)
{
    const struct
    {
        int nCancelAt;
        bool bBuilt;
    } cases[] = {{0, true}, {1, false}, {20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCancelAt);
        std::mt19937 random(3);
        std::uniform_real_distribution<double> coordinate(0.0, 100.0);
        CSDM model;
        for (int n = 0; n < 300; ++n)
            model.AddHeightPoint({coordinate(random), coordinate(random), coordinate(random)});
        QTemporaryDir dir;
        const std::string path = dir.filePath("built.sdm").toStdString();
        model.SetDEMPath(path.c_str());
        ASSERT_EQ(model.SetValues(CMXMBR(0, 0, 100, 100)), MX_SDM_OK);
        RecordedProgress progress(c.nCancelAt);
        EXPECT_EQ(model.MakeDEMData(&progress), c.bBuilt ? MX_SDM_OK : MX_SDM_FAILED);
        EXPECT_EQ(model.m_bLoaded, c.bBuilt ? 1 : 0);
        EXPECT_EQ(std::ifstream(path).good(), c.bBuilt);
        ASSERT_FALSE(progress.m_statuses.empty());
        EXPECT_EQ(progress.m_statuses.front(), "DEM을 만들고 있습니다.");
        EXPECT_EQ(progress.m_nUpper, 100);
        EXPECT_EQ(progress.m_nDestroyed, 1);
        if (c.bBuilt) {
            EXPECT_EQ(progress.m_nLastPos, 100);
            EXPECT_GT(progress.m_nPolls, 50); // about once a percent
        } else {
            EXPECT_EQ(progress.m_nPolls, c.nCancelAt);
            EXPECT_EQ(model.GetLastError(), "DEM 만들기를 취소하였습니다.");
            EXPECT_EQ(model.GetMBR().GetRelation(CMXMBR()), MX_MBR_EQUAL);
        }
    }
}
