/*
 * Opens a small map, exports it as a TIFF through the file set, and reads the result back with
 * GDAL to check it from outside. The fixture installs the band renderer that draws the map and
 * removes it again after the test. The checks go from the file's size to its georeference and then
 * to its pixels, all measured against the page layout in MXMapPage. The expected georeference is
 * worked out from the data set's extent as it was before the export.
 */
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/ui/MXMapBandRenderer.h"

#include "../../TempFolderTest.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class MapTiffExportDrawn : public CTempFolderTest
{
protected:
    MapTiffExportDrawn() : CTempFolderTest("kartovia_tifmap_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        MXInstallMapBandRenderer();
    }
    void TearDown() override
    {
        // The renderer is set through a free function and not held by the fixture, so without this
        // it would stay installed for later tests.
        MXSetMapBandRenderer(nullptr);
        CTempFolderTest::TearDown();
    }
};

} // namespace

TEST_F(MapTiffExportDrawn, ExportsTheDrawnMapThroughTheFileSet)
{
    // Only the first file is named when opening, but its companion is copied along with it.
    // Working on copies keeps the export out of the test data folder.
    for (const char* name : {"two_layers.zrb", "two_layers.zrn"})
        fs::copy_file(fs::path(KARTOVIA_TEST_DATA_DIR) / "zrm" / name, m_dir / name);
    CMXMapFileSet fileSet;
    CMXScriptedPrompts prompts;
    ASSERT_EQ(fileSet.OpenFile((m_dir / "two_layers.zrb").string(), nullptr, false), MX_RESULT_SUCCESS);
    CMXVectorEngine* active = fileSet.GetActive();
    ASSERT_NE(active, nullptr);
    // A copy, so the export cannot change what the result is compared with.
    const CMXMBR extent = active->m_mxMBR;
    const std::string path = (m_dir / "sheet.tif").string();
    ASSERT_EQ(fileSet.ExportActive(path, nullptr), MX_RESULT_SUCCESS);
    EXPECT_FALSE(fs::exists(m_dir / "sheet.tmp"));
    // Exporting must not turn the TIFF into the data set's own file.
    EXPECT_EQ(active->m_pszFilePath, (m_dir / "two_layers.zrb").string());

    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->GetRasterXSize(), MXMapPage::kWidth);
    EXPECT_EQ(ds->GetRasterYSize(), MXMapPage::kHeight);
    double gt[6] = {};
    ASSERT_EQ(ds->GetGeoTransform(gt), CE_None);
    // The map area's corners are those of the fitted window, which holds the extent.
    const CMXMBR window = CMXImgEngine::FitWindowToViewport(extent, MXMapPage::kMapLeft, MXMapPage::kMapTop,
                                                            MXMapPage::kMapRight, MXMapPage::kMapBottom);
    // Column c lies at gt[0] + c * gt[1] and row r at gt[3] + r * gt[5]. Row numbers grow
    // downwards, so the top of the map area goes with the largest y.
    EXPECT_NEAR(gt[0] + MXMapPage::kMapLeft * gt[1], window.m_vtMin.x, 1e-6 * window.GetWidth());
    EXPECT_NEAR(gt[0] + MXMapPage::kMapRight * gt[1], window.m_vtMax.x, 1e-6 * window.GetWidth());
    EXPECT_NEAR(gt[3] + MXMapPage::kMapTop * gt[5], window.m_vtMax.y, 1e-6 * window.GetHeight());
    EXPECT_NEAR(gt[3] + MXMapPage::kMapBottom * gt[5], window.m_vtMin.y, 1e-6 * window.GetHeight());
    // Something was drawn, only inside the map area.
    GDALRasterBand* band = ds->GetRasterBand(1);
    // Holds 64 rows of one byte per pixel, so the page is read in strips; the last strip may be
    // shorter.
    std::vector<std::uint8_t> pixels(std::size_t(MXMapPage::kWidth) * 64);
    std::size_t black = 0, blackOutside = 0;
    for (int top = 0; top < MXMapPage::kHeight; top += 64) {
        const int rows = std::min(64, MXMapPage::kHeight - top);
        ASSERT_EQ(band->RasterIO(GF_Read, 0, top, MXMapPage::kWidth, rows, pixels.data(), MXMapPage::kWidth, rows,
                                 GDT_Byte, 0, 0, nullptr),
                  CE_None);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < MXMapPage::kWidth; ++x)
                if (pixels[std::size_t(y) * MXMapPage::kWidth + x] == 0) {
                    ++black;
                    const int py = top + y;
                    // Eight pixels of slack let lines on the border spill over a little.
                    if (x < MXMapPage::kMapLeft - 8 || x > MXMapPage::kMapRight + 8 || py < MXMapPage::kMapTop - 8 ||
                        py > MXMapPage::kMapBottom + 8)
                        ++blackOutside;
                }
    }
    GDALClose(ds);
    EXPECT_GT(black, 1000u);
    // About one percent may lie outside: with 5000 black pixels, up to 50 pass.
    EXPECT_LT(blackOutside, black / 100 + 1);
}
