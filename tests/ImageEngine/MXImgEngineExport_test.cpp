#include "ImageEngine/MXImgEngine.h"

#include "../TempFolderTest.h"
#include "Platform/Prompt.h"
#include "RasterFixtures.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Paints the data set's extent black, placed on the page as the window maps it: what
// the export writes must put it back at its map coordinates.
bool PaintExtent(CMXMapFileSet& fileSet, const CMXMBR& window, int nTop, int nRows, std::uint8_t* pGrey)
{
    const CMXMBR& e = fileSet.GetActive()->m_mxMBR;
    // Pixels per map unit, taken from the window and not from the extent: the extent may fill only
    // part of the map area.
    const double sx = (MXMapPage::kMapRight - MXMapPage::kMapLeft) / window.GetWidth();
    const double sy = (MXMapPage::kMapBottom - MXMapPage::kMapTop) / window.GetHeight();
    const int x1 = int(std::lround(MXMapPage::kMapLeft + (e.m_vtMin.x - window.m_vtMin.x) * sx));
    const int x2 = int(std::lround(MXMapPage::kMapLeft + (e.m_vtMax.x - window.m_vtMin.x) * sx));
    // Rows count downwards while map y grows upwards, so the top row comes from the extent's
    // largest y, measured down from the window's upper edge.
    const int y1 = int(std::lround(MXMapPage::kMapTop + (window.m_vtMax.y - e.m_vtMax.y) * sy));
    const int y2 = int(std::lround(MXMapPage::kMapTop + (window.m_vtMax.y - e.m_vtMin.y) * sy));
    // The buffer starts at page row nTop, so a box that spans several bands is drawn piece by
    // piece. For a band of rows 100 to 199 and a box from 150 to 300, rows 150 to 199 are filled,
    // from buffer row 50 on. Columns are not clipped: the extent must lie within the window's
    // width.
    for (int y = std::max(y1, nTop); y < std::min(y2, nTop + nRows); ++y)
        std::fill_n(pGrey + std::size_t(y - nTop) * MXMapPage::kWidth + x1, x2 - x1, std::uint8_t(0));
    return true;
}

class MapTiffExportTest : public CTempFolderTest
{
protected:
    MapTiffExportTest() : CTempFolderTest("kartovia_export_") {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        auto* dataSet = new CMXVectorEngine;
        dataSet->m_mxMBR = CMXMBR(1000, 2000, 1200, 2100); // twice as wide as high
        m_fileSet.Add(dataSet);
        // PaintExtent and the tests reach the data set through GetActive(), so it has to be the
        // active one before an export runs.
        m_fileSet.m_nActiveId = dataSet->m_nDataSetId;
        MXSetMapBandRenderer(PaintExtent);
    }
    void TearDown() override
    {
        // The renderer outlives the fixture; without this a test's own choice would reach the next
        // test.
        MXSetMapBandRenderer(nullptr);
        CTempFolderTest::TearDown();
    }
    std::set<std::string> Files() const
    {
        // A sorted set of bare names, so the order in which the directory is walked plays no part
        // in a comparison.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.insert(e.path().filename().string());
        return names;
    }

    CMXMapFileSet m_fileSet;
};

TEST_F(MapTiffExportTest, WritesAGeoreferencedPageWithTheMapCentred)
{
    // The map's coordinate system, as a shapefile's .prj gave it (ESRI WKT).
    OGRSpatialReference esri;
    ASSERT_EQ(esri.importFromEPSG(5186), OGRERR_NONE);
    esri.morphToESRI();
    char* wkt = nullptr;
    esri.exportToWkt(&wkt);
    m_fileSet.GetActive()->m_strCoordinateSystem = wkt;
    // Parsed from the same ESRI text the data set holds, so the file is compared with what the
    // export was given and not with the EPSG definition.
    OGRSpatialReference given;
    ASSERT_EQ(given.SetFromUserInput(wkt), OGRERR_NONE);
    CPLFree(wkt);
    const std::string path = (m_dir / "map.tif").string();
    // A neighbour with the same stem shows that the export neither uses up nor removes a name that
    // may be the user's, while the older map.tif must give way.
    WriteFile((m_dir / "map.tmp").string(), "the user's own file");
    WriteFile(path, "an older export");
    CMXImgEngine engine;
    ASSERT_EQ(engine.ExportDrawnMapAsGeoTiff(path, m_fileSet), MX_RESULT_SUCCESS);
    EXPECT_EQ(Files(), (std::set<std::string>{"map.tif", "map.tmp"}));
    EXPECT_EQ(ReadFile((m_dir / "map.tmp").string()), "the user's own file");
    // Readable by others as any new file of the user's (not the private mode of a temporary).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The mask can be read only by setting it, hence the set and restore above. With a mask of 022
    // the expected mode is 0666 & ~022 = 0644.
    struct stat st = {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->GetRasterXSize(), MXMapPage::kWidth);
    EXPECT_EQ(ds->GetRasterYSize(), MXMapPage::kHeight);
    double gt[6] = {};
    ASSERT_EQ(ds->GetGeoTransform(gt), CE_None);
    ASSERT_NE(ds->GetSpatialRef(), nullptr);
    // The same projection and ellipsoid, whatever names the keys give them.
    char* written = nullptr;
    char* expected = nullptr;
    ds->GetSpatialRef()->exportToProj4(&written);
    given.exportToProj4(&expected);
    EXPECT_STREQ(written, expected);
    CPLFree(written);
    CPLFree(expected);
    // Without rotation terms x depends on the column alone and y on the row alone, which the edge
    // checks at the end rely on.
    EXPECT_EQ(gt[2], 0.0);
    EXPECT_EQ(gt[4], 0.0);
    // The black box of the extent, found on the page.
    std::vector<std::uint8_t> column(MXMapPage::kHeight);
    std::vector<std::uint8_t> row(MXMapPage::kWidth);
    // One column and one row are enough to find the box, since a centred box crosses both.
    const int midX = MXMapPage::kWidth / 2;
    const int midY = (MXMapPage::kMapTop + MXMapPage::kMapBottom) / 2;
    GDALRasterBand* band = ds->GetRasterBand(1);
    ASSERT_EQ(band->RasterIO(GF_Read, midX, 0, 1, MXMapPage::kHeight, column.data(), 1, MXMapPage::kHeight, GDT_Byte, 0,
                             0, nullptr),
              CE_None);
    ASSERT_EQ(band->RasterIO(GF_Read, 0, midY, MXMapPage::kWidth, 1, row.data(), MXMapPage::kWidth, 1, GDT_Byte, 0, 0,
                             nullptr),
              CE_None);
    GDALClose(ds);
    // Both helpers give pixel edges, half-open: for 255, 0, 0, 255 first gives 1 and last gives 3.
    // With no black pixel they give the size and 0.
    const auto first = [](const std::vector<std::uint8_t>& v) {
        return int(std::find(v.begin(), v.end(), 0) - v.begin());
    };
    const auto last = [](const std::vector<std::uint8_t>& v) {
        return int(v.size() - (std::find(v.rbegin(), v.rend(), 0) - v.rbegin()));
    };
    const int top = first(column), bottom = last(column), left = first(row), right = last(row);
    // Equal white bands above and below inside the map area; full width.
    EXPECT_NEAR(top - MXMapPage::kMapTop, MXMapPage::kMapBottom - bottom, 1);
    EXPECT_EQ(left, MXMapPage::kMapLeft);
    EXPECT_EQ(right, MXMapPage::kMapRight);
    // Pixel edges of the box back at the extent's map coordinates.
    const double px = gt[1];
    EXPECT_NEAR(gt[0] + left * gt[1], 1000, px);
    EXPECT_NEAR(gt[0] + right * gt[1], 1200, px);
    EXPECT_NEAR(gt[3] + top * gt[5], 2100, px);
    EXPECT_NEAR(gt[3] + bottom * gt[5], 2000, px);
}

TEST_F(MapTiffExportTest, FailsWithAMessageAndLeavesNothingWhenItCannotWrite)
{
    CMXImgEngine engine;
    {
        CMXScriptedPrompts prompts;
        const std::string path = (m_dir / "no" / "such" / "folder" / "map.tif").string();
        EXPECT_EQ(engine.ExportDrawnMapAsGeoTiff(path, m_fileSet), MX_RESULT_FAILURE);
        ASSERT_EQ(prompts.ShownTexts().size(), 1u);
        EXPECT_NE(prompts.ShownTexts()[0].find(path), std::string::npos);
    }
    {
        // A renderer that fails: the old file stays and no partial file is left.
        MXSetMapBandRenderer([](CMXMapFileSet&, const CMXMBR&, int nTop, int, std::uint8_t*) { return nTop < 4096; });
        // Bands that start above row 4096 succeed, so the failure comes when part of the page has
        // already been produced.
        const std::string path = (m_dir / "map.tif").string();
        WriteFile(path, "an older export");
        CMXScriptedPrompts prompts;
        EXPECT_EQ(engine.ExportDrawnMapAsGeoTiff(path, m_fileSet), MX_RESULT_FAILURE);
        EXPECT_EQ(ReadFile(path), "an older export");
        EXPECT_EQ(Files(), std::set<std::string>{"map.tif"});
    }
}

} // namespace
