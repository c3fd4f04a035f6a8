/*
 * Warps small rasters through fitted affine models and checks the output's pixels and placement,
 * and that the input stays as it was. A test writes its input into the temporary folder, passes a
 * model and the source's pixel-to-map transform to the warp, and reads the result back through
 * GDAL, independently of the code under test. Refused input must leave no output behind. Reading
 * and writing single packed pixels is tested on plain buffers, without files.
 */
#include "ImageEngine/MXImageWarp.h"

#include "../TempFolderTest.h"
#include "GeoProcess/MXWarping.h"
#include "ImageEngine/MXImgEngine.h"
#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Every band's bytes as GDAL reads them, and the file's geotransform.
struct Raster
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<std::vector<std::uint8_t>> bands;
    // GDAL order: left edge, pixel width, row rotation, top edge, column rotation, pixel height,
    // negative when north is up. With {1000, 2, 0, 5000, 0, -3} the pixel corner (1, 1) lies at
    // (1002, 4997).
    std::array<double, 6> transform = {};
};

bool ReadRaster(const std::string& path, Raster& raster)
{
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!ds)
        return false;
    raster.nWidth = ds->GetRasterXSize();
    raster.nHeight = ds->GetRasterYSize();
    ds->GetGeoTransform(raster.transform.data());
    raster.bands.clear();
    // GDAL counts bands from 1, so band b ends up in bands[b - 1]. Palette images give their
    // indexes here, not colours.
    for (int b = 1; b <= ds->GetRasterCount(); ++b) {
        std::vector<std::uint8_t> bytes(std::size_t(raster.nWidth) * raster.nHeight);
        if (ds->GetRasterBand(b)->RasterIO(GF_Read, 0, 0, raster.nWidth, raster.nHeight, bytes.data(), raster.nWidth,
                                           raster.nHeight, GDT_Byte, 0, 0, nullptr) != CE_None)
            return false;
        raster.bands.push_back(std::move(bytes));
    }
    GDALClose(ds);
    return true;
}

// A fitted affine model that moves every point by (dx, dy).
CMXWarping Shift(double dx, double dy)
{
    CMXWarping warping;
    // Three points off one line are just enough to fix an affine model, so the shift is reproduced
    // without residuals.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1000.0, 0.0}, {0.0, 1000.0}}) {
        warping.m_arrSource.emplace_back(x, y);
        warping.m_arrTarget.emplace_back(x + dx, y + dy);
    }
    warping.Fit();
    return warping;
}

class ImageWarpTest : public CTempFolderTest
{
protected:
    ImageWarpTest() : CTempFolderTest("kartovia_imagewarp_") {}
    std::string Path(const char* name) const { return (m_dir / name).string(); }
};

// Pixel (x, y) of band b: a pattern that uses several values and white.
int Pattern(int b, int x, int y)
{
    // Ordinary values stay below 200, so 255 comes only from the first branch: (0, 0) in band 0
    // gives 255, (1, 0) gives 13.
    return (x * 7 + y * 3 + b * 5) % 11 == 0 ? 255 : (x * 13 + y * 5 + b) % 200;
}

TEST_F(ImageWarpTest, IdentityAndShiftKeepEveryPixelOfEachLayout)
{
    struct Case
    {
        const char* name;
        int nBits;
        int nBands;
        bool bMinIsWhite;
        bool bPalette;
        int nTile;
    };
    const Case cases[] = {
        {"grey", 8, 1, false, false, 0}, {"bilevel", 1, 1, true, false, 0}, {"palette", 8, 1, false, true, 0},
        {"rgb", 8, 3, false, false, 0},  {"tiled", 8, 1, false, false, 16}, {"bilevel-black", 1, 1, false, false, 0},
    };
    for (const Case& c : cases) {
        RasterFixture f;
        // Sizes that do not divide evenly exercise the edges: 37 columns leave a partly used last
        // byte at 1 bit and cut the 16-pixel tiles, and 29 rows leave a last strip of 4 instead of
        // 5.
        f.nWidth = 37;
        f.nHeight = 29;
        f.nBits = c.nBits;
        f.nBands = c.nBands;
        f.bMinIsWhite = c.bMinIsWhite;
        f.bPalette = c.bPalette;
        f.nTile = c.nTile;
        f.nRowsPerStrip = c.nTile ? 0 : 5;
        f.bNorthUp = true;
        f.aTransform = {1000, 2, 0, 5000, 0, -3};
        // One-bit images need 0 or 1 only: (0, 0) and (1, 1) are set, (1, 0) is not.
        f.pixel = [&](int b, int x, int y) { return c.nBits == 1 ? (x + 2 * y) % 3 == 0 : Pattern(b, x, y); };
        const std::string input = Path((std::string(c.name) + ".tif").c_str());
        ASSERT_TRUE(WriteRasterFixture(input, f)) << c.name;
        Raster original;
        ASSERT_TRUE(ReadRaster(input, original));
        // Taken before the first warp and compared after both, to show that warping to another
        // path leaves the input file alone.
        const std::string inputBytes = FileBytes(input);

        // The output box moves along with the shift, so each output pixel still falls on its own
        // source pixel and the bands must match exactly. Both rounds use the same output name, so
        // the second also writes over an existing file.
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {70.0, -30.0}}) {
            const std::string output = Path((std::string(c.name) + "-out.tif").c_str());
            CMXImageWarp warp;
            // The same placement as the fixture's transform, except that the pixel height is given
            // as a positive 3.
            const MXPixelTransform source = MXPixelTransform::NorthUp(1000, 5000, 2, 3);
            ASSERT_EQ(warp.WarpImage(output, input, Shift(dx, dy), source), MX_IMAGE_WARP_DONE) << c.name;
            Raster warped;
            ASSERT_TRUE(ReadRaster(output, warped)) << c.name;
            EXPECT_EQ(warped.bands, original.bands) << c.name << " shift " << dx;
            const std::array<double, 6> expected = {1000 + dx, 2, 0, 5000 + dy, 0, -3};
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(warped.transform[std::size_t(i)], expected[std::size_t(i)], 1e-9) << c.name;
            // The engine reads the output's placement back.
            CMXImage image(output);
            const CMXMBR extent = image.ReadExtent();
            // The left edge and the top edge are the two that the geotransform stores directly,
            // hence minimum x and maximum y.
            EXPECT_NEAR(extent.m_vtMin.x, 1000 + dx, 1e-9);
            EXPECT_NEAR(extent.m_vtMax.y, 5000 + dy, 1e-9);
        }
        EXPECT_EQ(FileBytes(input), inputBytes) << c.name;
    }
}

TEST_F(ImageWarpTest, ARotationWidensTheBoxAndLeavesWhiteCorners)
{
    RasterFixture f;
    f.nWidth = 40;
    f.nHeight = 40;
    f.nRowsPerStrip = 8;
    // With every source pixel 0, a 255 in the output can only come from filling the area outside
    // the image.
    f.pixel = [](int, int, int) { return 0; }; // all black, black-is-zero
    const std::string input = Path("black.tif");
    ASSERT_TRUE(WriteRasterFixture(input, f));
    // Ten degrees about the image's centre (20, 20) in pixel-sized map units.
    CMXWarping rotation;
    const double a = 10.0 * M_PI / 180.0;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {40.0, 0.0}, {0.0, 40.0}}) {
        rotation.m_arrSource.emplace_back(x, y);
        rotation.m_arrTarget.emplace_back(20 + (x - 20) * std::cos(a) - (y - 20) * std::sin(a),
                                          20 + (x - 20) * std::sin(a) + (y - 20) * std::cos(a));
    }
    ASSERT_EQ(rotation.Fit(), 1);
    const std::string output = Path("rotated.tif");
    CMXImageWarp warp;
    // The fixture sets no placement of its own; this argument puts the image on the square from
    // (0, 0) to (40, 40), which the rotation above assumes.
    ASSERT_EQ(warp.WarpImage(output, input, rotation, MXPixelTransform::NorthUp(0, 40, 1, 1)), MX_IMAGE_WARP_DONE);
    Raster warped;
    ASSERT_TRUE(ReadRaster(output, warped));
    // The lookup below multiplies rows by 40, so a different width has to stop the test here.
    ASSERT_EQ(warped.nWidth, 40);
    // Turned by ten degrees, the 40-unit square needs a box of 40 * (cos 10 + sin 10), about 46.3
    // units. Spread over the same 40 columns, that is about 1.16 units per pixel.
    EXPECT_GT(warped.transform[1], 1.0); // the box is wider than the image
    const auto at = [&](int x, int y) { return warped.bands[0][std::size_t(y * 40 + x)]; };
    EXPECT_EQ(at(0, 0), 255);
    EXPECT_EQ(at(39, 39), 255);
    EXPECT_EQ(at(20, 20), 0);
}

TEST_F(ImageWarpTest, AnImageOfOtherDepthIsRefusedBeforeAnythingIsWritten)
{
    static std::once_flag once;
    // This test creates its file through the GDAL driver directly, before any warp call, so the
    // drivers must be registered first.
    std::call_once(once, [] { GDALAllRegister(); });
    const std::string input = Path("deep.tif");
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(input.c_str(), 8, 8, 1, GDT_UInt16, nullptr);
    ASSERT_NE(ds, nullptr);
    std::vector<std::uint16_t> values(64, 1000);
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 8, 8, values.data(), 8, 8, GDT_UInt16, 0, 0, nullptr),
              CE_None);
    // Closing writes out what GDAL still holds; the bytes must not be read for comparison before
    // that.
    GDALClose(ds);
    const std::string bytes = FileBytes(input);
    CMXImageWarp warp;
    const MXPixelTransform source = MXPixelTransform::NorthUp(0, 8, 1, 1);
    EXPECT_EQ(warp.WarpImage(Path("out.tif"), input, Shift(5, 5), source), MX_IMAGE_WARP_UNSUPPORTED);
    EXPECT_FALSE(std::filesystem::exists(Path("out.tif")));
    // Warping in place has the most to lose: the refusal must come before the input is touched,
    // which the byte comparison confirms.
    EXPECT_EQ(warp.WarpInPlace(input, Shift(5, 5), source), MX_IMAGE_WARP_UNSUPPORTED);
    EXPECT_EQ(FileBytes(input), bytes);
    // A missing input has its own code, distinct from an unsupported depth.
    EXPECT_EQ(warp.WarpImage(Path("out.tif"), Path("missing.tif"), Shift(5, 5), source), MX_IMAGE_WARP_OPEN_FAILED);
    // Only the two files the test wrote are in the folder: no half-written output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);
}

TEST(ImageWarpPixels, PackedValuesReadAndWriteByDepth)
{
    // Each value fits its depth, such as 11 in 4 bits, and 0x123456 has three different bytes, so
    // one that is lost or misplaced between writing and reading shows.
    const struct
    {
        int nBits;
        int nValue;
    } cases[] = {{1, 1}, {4, 11}, {8, 200}, {24, 0x123456}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(64, 0);
        CMXImageWarp::SetPixelValue(buffer.data(), c.nValue, 3, 1, 5, c.nBits);
        EXPECT_EQ(CMXImageWarp::GetPixelValue(buffer.data(), 3, 1, 5, c.nBits), c.nValue) << c.nBits;
        // Below 8 bits, neighbouring pixels can share a byte, so the write must leave the pixel to
        // the left at 0.
        EXPECT_EQ(CMXImageWarp::GetPixelValue(buffer.data(), 2, 1, 5, c.nBits), 0) << c.nBits;
    }
    std::vector<std::uint8_t> buffer(8, 0);
    // A depth of 16 is not handled: the 9 does not come back, and reading gives 0.
    CMXImageWarp::SetPixelValue(buffer.data(), 9, 0, 0, 2, 16);
    EXPECT_EQ(CMXImageWarp::GetPixelValue(buffer.data(), 0, 0, 2, 16), 0);
}

} // namespace
