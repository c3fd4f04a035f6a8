#include "ImageEngine/ui/MXImageDrawer.h"

#include "../../TempFolderTest.h"
#include "../RasterFixtures.h"
#include "ImageEngine/MXImgEngine.h"
#include "Vector/Draw/MXDraw.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace {

class ImageDrawerTest : public CTempFolderTest
{
protected:
    ImageDrawerTest() : CTempFolderTest("kartovia_imgdraw_") {}

    std::string Load(const std::string& name, RasterFixture f)
    {
        const std::string path = (m_dir / name).string();
        EXPECT_TRUE(WriteRasterFixture(path, f));
        EXPECT_EQ(m_engine.AddImage(path), 1) << name;
        return path;
    }
    // The picture shows the map window 1:1 when the window is the picture's size.
    QImage Draw(const CMXMBR& window, int w, int h, QRgb background = 0xFF000000, QRect clip = QRect(),
                MXImageCombine combine = MXImageCombine::Xor)
    {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(background);
        CMXDraw draw;
        draw.SetViewport(0, 0, w, h);
        draw.SetWorldWindow(window);
        m_drawer.Draw(m_engine, picture, draw, clip.isNull() ? picture.rect() : clip, combine);
        return picture;
    }

    CMXImgEngine m_engine;
    CMXImageDrawer m_drawer;
};

// Georeferenced with pixels of 2 x 2 map units, the lower-left corner at (0, 0). (A
// pixel size of exactly 1 would count as no georeference.)
RasterFixture TwoUnitsPerPixel(int w, int h)
{
    RasterFixture f;
    f.nWidth = w;
    f.nHeight = h;
    f.bNorthUp = true;
    f.aTransform = {0, 2, 0, 2.0 * h, 0, -2};
    return f;
}

// The map window of the pixels (x, y)..(x + w, y + h) of such an image of height H.
CMXMBR Pixels(int H, int x, int y, int w, int h)
{
    return CMXMBR(2.0 * x, 2.0 * (H - y - h), 2.0 * (x + w), 2.0 * (H - y));
}

} // namespace

TEST(ImageDrawer, ChoosesTheFirstLevelThatStopsMissingLessThanTheFullImage)
{
    // Mismatches 0.65, 0.3, 0.4, 1.8: directory 2, although directory 1 is nearer.
    EXPECT_EQ(CMXImageDrawer::ChooseDirectory({8000, 4000, 2000, 1000}, 2800), 2);
    EXPECT_EQ(CMXImageDrawer::ChooseDirectory({8000}, 100), 0);
    EXPECT_EQ(CMXImageDrawer::ChooseDirectory({8000, 4000, 2000}, 9000), 0);
    EXPECT_EQ(CMXImageDrawer::ChooseDirectory({8000, 4000, 2000, 1000}, 900), 3);
}

TEST_F(ImageDrawerTest, DrawsEveryLayoutPixelForPixelOnBlack)
{
    struct Case
    {
        const char* name;
        std::function<void(RasterFixture&)> setUp;
        std::function<QRgb(int x, int y)> expected;
    };
    const auto bit = [](int x, int y) { return ((x / 3 + y / 2) & 1) != 0; };
    const auto grey = [](int x, int y) { return (x * 7 + y * 3) & 255; };
    const Case cases[] = {
        {"bilevel_strips.tif",
         [&](RasterFixture& f) {
             f.nBits = 1;
             f.nRowsPerStrip = 8;
             f.pixel = [&](int, int x, int y) { return bit(x, y) ? 1 : 0; };
         },
         [&](int x, int y) { return bit(x, y) ? 0xFFFFFFFFu : 0xFF000000u; }},
        {"grey_tiles.tif",
         [&](RasterFixture& f) {
             f.nTile = 16;
             f.pixel = [&](int, int x, int y) { return grey(x, y); };
         },
         [&](int x, int y) { return qRgb(grey(x, y), grey(x, y), grey(x, y)); }},
        {"white_is_zero.tif",
         [&](RasterFixture& f) {
             f.bMinIsWhite = true;
             f.pixel = [&](int, int x, int y) { return grey(x, y); };
         },
         [&](int x, int y) { return qRgb(255 - grey(x, y), 255 - grey(x, y), 255 - grey(x, y)); }},
        {"palette.tif",
         [&](RasterFixture& f) {
             f.bPalette = true;
             f.pixel = [](int, int x, int y) { return (x * 5 + y) & 255; };
         },
         [](int x, int y) { return qRgb((x * 5 + y) & 255, 255 - ((x * 5 + y) & 255), 0); }},
        {"rgb_strips.tif",
         [](RasterFixture& f) {
             f.nBands = 3;
             f.nRowsPerStrip = 5;
             f.pixel = [](int b, int x, int y) { return b == 0 ? x * 8 : b == 1 ? y * 8 : 200; };
         },
         [](int x, int y) { return qRgb(x * 8, y * 8, 200); }},
        {"rgb_tiles.tif",
         [](RasterFixture& f) {
             f.nBands = 3;
             f.nTile = 16;
             f.pixel = [](int b, int x, int y) { return b == 0 ? x * 8 : b == 1 ? y * 8 : 200; };
         },
         [](int x, int y) { return qRgb(x * 8, y * 8, 200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine.Clear();
        RasterFixture f = TwoUnitsPerPixel(30, 24);
        c.setUp(f);
        const std::string path = Load(c.name, f);
        const std::string original = FileBytes(path);
        const QImage picture = Draw(Pixels(24, 0, 0, 30, 24), 30, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(picture.pixel(x, y), c.expected(x, y)) << x << "," << y;
        EXPECT_EQ(FileBytes(path), original);
    }
}

TEST_F(ImageDrawerTest, BilevelColoursAndTheExclusiveOrWithTheBackground)
{
    RasterFixture f = TwoUnitsPerPixel(8, 8);
    f.nBits = 1;
    f.pixel = [](int, int x, int) { return x < 4 ? 1 : 0; }; // left half white
    Load("bits.tif", f);
    CMXImage& image = *m_engine.GetImage(0);

    // On white the image shows inverted: its white turns black, its black leaves white.
    QImage picture = Draw(Pixels(8, 0, 0, 8, 8), 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(picture.pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(picture.pixel(6, 1), 0xFFFFFFFFu);
    // Laid over white paper it keeps its own colours, and only where it lies.
    picture = Draw(Pixels(8, 0, 0, 10, 8), 10, 8, 0xFFFFFFFF, QRect(), MXImageCombine::Over);
    EXPECT_EQ(picture.pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(6, 1), 0xFF000000u);
    EXPECT_EQ(picture.pixel(9, 1), 0xFFFFFFFFu);

    // The colour replaces white; the switch paints the black pixels in it instead.
    image.SetColor(0x0000FF); // red
    picture = Draw(Pixels(8, 0, 0, 8, 8), 8, 8);
    EXPECT_EQ(picture.pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(picture.pixel(6, 1), 0xFF000000u);
    image.SetColorSwitched(true);
    picture = Draw(Pixels(8, 0, 0, 8, 8), 8, 8);
    EXPECT_EQ(picture.pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(picture.pixel(6, 1), 0xFFFF0000u);

    // Hidden: nothing drawn.
    image.SetShown(false);
    picture = Draw(Pixels(8, 0, 0, 8, 8), 8, 8);
    EXPECT_EQ(picture.pixel(6, 1), 0xFF000000u);
}

TEST_F(ImageDrawerTest, ReadsOnlyWhatIsInSightAndKeepsIt)
{
    RasterFixture f = TwoUnitsPerPixel(2048, 2048);
    f.nTile = 256;
    f.pixel = [](int, int x, int y) { return (x ^ y) & 255; };
    Load("big.tif", f);

    // An image beyond the view is not read at all.
    Draw(CMXMBR(5000, 0, 5100, 100), 100, 100);
    EXPECT_EQ(m_drawer.DecodedBlockCount(), 0);

    // 1:1 on the upper-left corner: one block, then nothing new while repainting.
    const CMXMBR corner = Pixels(2048, 0, 0, 100, 100);
    QImage picture = Draw(corner, 100, 100);
    EXPECT_EQ(picture.pixel(10, 20), qRgb(10 ^ 20, 10 ^ 20, 10 ^ 20));
    const int afterFirst = m_drawer.DecodedBlockCount();
    EXPECT_EQ(afterFirst, 1);
    Draw(corner, 100, 100);
    EXPECT_EQ(m_drawer.DecodedBlockCount(), afterFirst);
    // Panning by 300 pixels brings the next block into sight.
    picture = Draw(Pixels(2048, 300, 0, 100, 100), 100, 100);
    EXPECT_EQ(picture.pixel(5, 5), qRgb((305 ^ 5) & 255, (305 ^ 5) & 255, (305 ^ 5) & 255));
    EXPECT_EQ(m_drawer.DecodedBlockCount(), afterFirst + 1);

    // The whole image into 128 pixels: each pixel the mean of 16 x 16, whose low four
    // bits of x ^ y run through 0..15 evenly.
    picture = Draw(Pixels(2048, 0, 0, 2048, 2048), 128, 128);
    EXPECT_LE(m_drawer.CachedBytes(), std::size_t(4) << 20);
    for (const auto& [i, j] : {std::pair{64, 64}, {64, 65}, {3, 100}, {127, 0}}) {
        const int mean = (((16 * i) ^ (16 * j)) & 0xF0) + 7;
        EXPECT_EQ(picture.pixel(i, j), qRgb(mean, mean, mean)) << i << "," << j;
    }
}

TEST_F(ImageDrawerTest, DrawsOnlyInsideTheClipAndFromReducedDirectories)
{
    RasterFixture f = TwoUnitsPerPixel(512, 512);
    f.overviews = {2, 4};
    f.pixel = [](int, int x, int) { return x < 256 ? 255 : 0; };
    Load("pyramid.tif", f);
    // A quarter of the size: drawn from the reduction by 4.
    QImage picture = Draw(Pixels(512, 0, 0, 512, 512), 128, 128, 0xFF000000, QRect(0, 0, 128, 64));
    EXPECT_EQ(picture.pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(100, 10), 0xFF000000u);
    EXPECT_EQ(picture.pixel(10, 100), 0xFF000000u); // outside the clip
}
