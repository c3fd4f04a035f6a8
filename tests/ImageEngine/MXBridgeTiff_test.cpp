#include "ImageEngine/MXBridgeTiff.h"

#include "../TempFolderTest.h"
#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class BridgeTiffTest : public CTempFolderTest
{
protected:
    BridgeTiffTest() : CTempFolderTest("kartovia_tiff_") {}
};

// A pattern whose columns all differ within a byte of packed bits and across bytes.
int Bit(int x, int y)
{
    return ((x * 7 + y * 3) % 5 < 2) ? 1 : 0;
}
int Word(int x, int y)
{
    return (x * 211 + y * 4099) & 0xFFFF;
}

std::uint32_t Grey(int v)
{
    return 0xFF000000u | std::uint32_t(v) << 16 | std::uint32_t(v) << 8 | std::uint32_t(v);
}

// Windows that start at any column, in every layout and bit depth, read the pixels of
// their own columns: the same as the whole row decoded and cut, and as written.
TEST_F(BridgeTiffTest, WindowsReadTheirOwnColumnsAtEveryOffsetAndBitDepth)
{
    constexpr int W = 300, H = 40;
    struct Case
    {
        const char* name;
        std::function<void(RasterFixture&)> setUp;
        std::function<std::uint32_t(int x, int y)> expected;
    };
    const auto bilevel = [](int x, int y) { return Bit(x, y) ? 0xFFFFFFFFu : 0xFF000000u; };
    const auto pixelBit = [](int, int x, int y) { return Bit(x, y); };
    const Case cases[] = {
        {"bilevel_strips.tif",
         [&](RasterFixture& f) {
             f.nBits = 1;
             f.nRowsPerStrip = 8;
             f.pixel = pixelBit;
         },
         bilevel},
        {"g4_one_strip.tif",
         [&](RasterFixture& f) {
             f.nBits = 1;
             f.compression = "CCITTFAX4";
             f.nRowsPerStrip = H;
             f.pixel = pixelBit;
         },
         bilevel},
        {"bilevel_tiles.tif",
         [&](RasterFixture& f) {
             f.nBits = 1;
             f.nTile = 16;
             f.pixel = pixelBit;
         },
         bilevel},
        // 16-bit samples are shown by their high byte.
        {"grey16_strips.tif",
         [](RasterFixture& f) {
             f.nBits = 16;
             f.nRowsPerStrip = 3;
             f.pixel = [](int, int x, int y) { return Word(x, y); };
         },
         [](int x, int y) { return Grey(Word(x, y) >> 8); }},
        {"grey16_deflate_one_strip.tif",
         [](RasterFixture& f) {
             f.nBits = 16;
             f.compression = "DEFLATE";
             f.nRowsPerStrip = H;
             f.pixel = [](int, int x, int y) { return Word(x, y); };
         },
         [](int x, int y) { return Grey(Word(x, y) >> 8); }},
        {"grey16_tiles.tif",
         [](RasterFixture& f) {
             f.nBits = 16;
             f.nTile = 32;
             f.pixel = [](int, int x, int y) { return Word(x, y); };
         },
         [](int x, int y) { return Grey(Word(x, y) >> 8); }},
    };
    struct Window
    {
        std::uint32_t x, y, w, h;
    };
    // Downwards, then back up: a strip read further down goes on, one read above starts again.
    const Window windows[] = {{0, 0, 37, 5},    {1, 3, 37, 4},    {8, 9, 64, 8},
                              {256, 20, 44, 7}, {255, 30, 3, 10}, {1, 2, 299, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterFixture f;
        f.nWidth = W;
        f.nHeight = H;
        c.setUp(f);
        const std::string path = (m_dir / c.name).string();
        ASSERT_TRUE(WriteRasterFixture(path, f));
        CBridgeTiff whole;
        ASSERT_EQ(whole.Open(path), 0);
        CBridgeTiff file;
        ASSERT_EQ(file.Open(path), 0);
        for (const Window& win : windows) {
            std::vector<std::uint32_t> window(std::size_t(win.w) * win.h);
            ASSERT_TRUE(file.ReadRGB(win.x, win.y, win.w, win.h, window.data())) << win.x << "," << win.y;
            std::vector<std::uint32_t> rows(std::size_t(W) * win.h);
            ASSERT_TRUE(whole.ReadRGB(0, win.y, W, win.h, rows.data()));
            for (std::uint32_t r = 0; r < win.h; ++r)
                for (std::uint32_t i = 0; i < win.w; ++i) {
                    const int x = int(win.x + i), y = int(win.y + r);
                    const std::uint32_t got = window[std::size_t(r) * win.w + i];
                    ASSERT_EQ(got, rows[std::size_t(r) * W + std::size_t(x)]) << x << "," << y;
                    ASSERT_EQ(got, c.expected(x, y)) << x << "," << y;
                }
        }
        // Windows outside the image are refused.
        std::uint32_t pixel = 0;
        EXPECT_FALSE(file.ReadRGB(W, 0, 1, 1, &pixel));
        EXPECT_FALSE(file.ReadRGB(0, H - 1, 1, 2, &pixel));
    }
}

// A tall one-strip scan read down, then up, then in the middle: rows kept from the
// first pass and rows decoded again read the same.
TEST_F(BridgeTiffTest, ATallStripReadsTheSameDownwardsAndUpwards)
{
    constexpr int W = 64, H = 1100;
    RasterFixture f;
    f.nWidth = W;
    f.nHeight = H;
    f.nBits = 1;
    f.compression = "CCITTFAX4";
    f.nRowsPerStrip = H;
    f.pixel = [](int, int x, int y) { return Bit(x, y); };
    const std::string path = (m_dir / "tall.tif").string();
    ASSERT_TRUE(WriteRasterFixture(path, f));
    CBridgeTiff file;
    ASSERT_EQ(file.Open(path), 0);
    std::vector<std::uint32_t> window(std::size_t(W) * 10);
    for (const std::uint32_t y : {1090u, 0u, 500u, 1090u, 3u}) {
        ASSERT_TRUE(file.ReadRGB(0, y, W, 10, window.data())) << y;
        for (int r = 0; r < 10; ++r)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(window[std::size_t(r) * W + std::size_t(x)], Bit(x, int(y) + r) ? 0xFFFFFFFFu : 0xFF000000u)
                    << x << "," << y + r;
    }
}

} // namespace
