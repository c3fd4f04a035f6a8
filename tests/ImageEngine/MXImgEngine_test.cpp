/*
 * Exercises raster images and the engine that holds them, on small TIFF files written into a
 * temporary folder. An image takes its place on the map from its own georeference, a world file or
 * its paper size; the engine then loads, activates, displays and unloads it. Edits live in a copy
 * beside the original, and the tests follow that copy until it is committed or dropped, comparing
 * whole files byte by byte. Further tests cover recolouring, fitting a window to a page, and
 * headers patched to claim more data than the file has.
 */
#include "ImageEngine/MXImgEngine.h"

#include "../TempFolderTest.h"
#include "Platform/Prompt.h"
#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ImgEngineTest : public CTempFolderTest
{
protected:
    ImgEngineTest() : CTempFolderTest("kartovia_img_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Write(const std::string& name, const RasterFixture& f)
    {
        const std::string path = Path(name);
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_TRUE(WriteRasterFixture(path, f)) << path;
        return path;
    }
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.insert(e.path().filename().string());
        return names;
    }
};

void ExpectBox(const CMXMBR& box, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(box.m_vtMin.x, x1, 1e-6);
    EXPECT_NEAR(box.m_vtMin.y, y1, 1e-6);
    EXPECT_NEAR(box.m_vtMax.x, x2, 1e-6);
    EXPECT_NEAR(box.m_vtMax.y, y2, 1e-6);
    // Extents are flat, so z must be exactly zero, while x and y allow for rounding.
    EXPECT_EQ(box.m_vtMin.z, 0.0);
    EXPECT_EQ(box.m_vtMax.z, 0.0);
}

TEST_F(ImgEngineTest, ExtentFollowsGeoTiffWorldFileOrPaperSize)
{
    struct Case
    {
        // Doubles as the file name and as the trace label of a failing case.
        const char* name;
        RasterFixture fixture;
        const char* worldFile; // written beside as name.tfw when not null
        double x1, y1, x2, y2;
    };
    // Paper size: 2000 pixels at 200 dpi are 10 inches or 254 mm, and the expected width is five
    // times that, 1270. At 400 dpi it halves to 635.
    RasterFixture plain;
    plain.nWidth = 2000;
    plain.nHeight = 1000;
    plain.nBits = 1;
    RasterFixture dpi400 = plain;
    dpi400.fResolution = 400;
    RasterFixture northUp;
    northUp.nWidth = 100;
    northUp.nHeight = 50;
    northUp.bNorthUp = true;
    // Order of the six terms: x origin, x per column, x per row, y origin, y per column, y per
    // row. Here x ends at 1000 + 100 * 2 = 1200 and y at 5000 - 50 * 2 = 4900.
    northUp.aTransform = {1000, 2, 0, 5000, 0, -2};
    RasterFixture scaleOne = northUp;
    scaleOne.aTransform = {1000, 1, 0, 5000, 0, -1};
    RasterFixture rotated = northUp;
    rotated.bNorthUp = false;
    rotated.bMatrix = true;
    // The box must take in all four corners, not just two opposite ones: column 100, row 0 gives
    // the highest y, 5100, and column 0, row 50 the lowest, 4950.
    rotated.aTransform = {1000, 1, 1, 5000, 1, -1}; // corners at x 1000..1150, y 4950..5100
    RasterFixture small;
    small.nWidth = 100;
    small.nHeight = 50;
    // For the world files the origin is moved back by half a pixel along both axes. In world.tif
    // 1001 - 0.5 * 2 = 1000 and 4999 + 0.5 * 2 = 5000; in worldrot.tif both x terms count, 1001 -
    // 0.5 - 0.5 = 1000, while the two y terms cancel.
    const Case cases[] = {
        {"plain.tif", plain, nullptr, 0, 0, 1270, 635},
        {"dpi400.tif", dpi400, nullptr, 0, 0, 635, 317.5},
        {"northup.tif", northUp, nullptr, 1000, 4900, 1200, 5000},
        // A pixel scale of exactly 1.0 counts as no georeference: paper size at 200 dpi.
        {"scaleone.tif", scaleOne, nullptr, 0, 0, 63.5, 31.75},
        {"rotated.tif", rotated, nullptr, 1000, 4950, 1150, 5100},
        // World files give the centre of the upper-left pixel.
        {"world.tif", small, "2\n0\n0\n-2\n1001\n4999\n", 1000, 4900, 1200, 5000},
        {"worldrot.tif", small, "1\n1\n1\n-1\n1001\n5000\n", 1000, 4950, 1150, 5100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.fixture);
        // The world file has to be there before the extent is read. Only the last three letters of
        // the path are exchanged, so each case name must end in "tif".
        if (c.worldFile)
            WriteFile(path.substr(0, path.size() - 3) + "tfw", c.worldFile);
        CMXImage image(path);
        ExpectBox(image.ReadExtent(), c.x1, c.y1, c.x2, c.y2);
        // ReadExtent also keeps its result in the image, and the two must not differ.
        ExpectBox(image.m_mbrExtent, c.x1, c.y1, c.x2, c.y2);
        // The pixel transform and its inverse agree.
        const MXPixelTransform& t = image.GetPixelTransform();
        // Fractional positions are included because the transform works on real numbers and must
        // not snap to whole pixels.
        for (const auto& [col, row] : {std::pair{0.0, 0.0}, {17.25, 3.5}, {99.0, 49.0}}) {
            double x = 0, y = 0, c2 = 0, r2 = 0;
            t.ToMap(col, row, x, y);
            ASSERT_TRUE(t.ToPixel(x, y, c2, r2));
            EXPECT_NEAR(c2, col, 1e-9);
            EXPECT_NEAR(r2, row, 1e-9);
        }
    }
    CMXImage missing(Path("missing.tif"));
    const CMXMBR none = missing.ReadExtent();
    // An extent that could not be read comes back inverted, minimum above maximum, which tells it
    // from a real box at the origin.
    EXPECT_GT(none.m_vtMin.x, none.m_vtMax.x);
}

TEST_F(ImgEngineTest, LoadsEachPathOnceAndRefusesWhatItCannotShow)
{
    RasterFixture f;
    const std::string a = Write("a.tif", f);
    const std::string b = Write("b.tif", f);
    WriteFile(Path("text.tif"), "not a tiff at all");
    CMXImgEngine engine;
    // AddImage gives the number of images added, so a path already loaded, a file that is no TIFF
    // and a missing file all give 0. Refused files take up no index: b.tif lands at 1.
    EXPECT_EQ(engine.AddImage(a), 1);
    EXPECT_EQ(engine.AddImage(a), 0);
    EXPECT_EQ(engine.AddImage(Path("text.tif")), 0);
    EXPECT_EQ(engine.AddImage(Path("missing.tif")), 0);
    EXPECT_EQ(engine.AddImage(b), 1);
    ASSERT_EQ(engine.GetImageCount(), 2);
    // The first image of an empty engine is the active one.
    EXPECT_EQ(engine.GetActiveImage(), engine.GetImage(0));
    EXPECT_EQ(engine.GetImage(1)->m_bActive, 0);
    EXPECT_EQ(engine.GetImage(-1), nullptr);
    EXPECT_EQ(engine.GetImage(2), nullptr);
    EXPECT_EQ(engine.SetActiveIndex(1), 2);
    EXPECT_EQ(engine.GetActiveImage(), engine.FindImage(b));
    EXPECT_EQ(engine.GetImage(0)->m_nBitsPerSample, 8);
    // Both images have the same paper-size box at the origin, so the union is no larger than one
    // of them: 16 pixels at 200 dpi, times 25.4 and 5, are 10.16.
    ExpectBox(engine.GetTotalExtent(), 0, 0, 10.16, 10.16);
    EXPECT_TRUE(engine.RemoveImage(a));
    EXPECT_FALSE(engine.RemoveImage(a));
    EXPECT_FALSE(engine.HasImage(a));
    EXPECT_EQ(engine.GetImageCount(), 1);
}

TEST_F(ImgEngineTest, TempCopyIsCommittedInOneRenameOrDiscarded)
{
    RasterFixture before;
    RasterFixture after;
    // Gives the copy other bytes than the original, so a comparison tells which of the two is in
    // place. The values stay within a byte: 15 * 10 = 150.
    after.pixel = [](int, int x, int) { return x * 10; };
    const std::string path = Write("sheet.tif", before);
    const std::string original = FileBytes(path);
    // The copy lies in the image's own folder, because a rename can replace a file in one step
    // only within the same file system. A bare file name gets no folder in front.
    const std::string temp = CMXImage::TempCopyPathOf(path);
    EXPECT_EQ(temp, Path("~tempsheet.tif"));
    EXPECT_EQ(CMXImage::TempCopyPathOf("sheet.tif"), "~tempsheet.tif");

    CMXImgEngine engine;
    ASSERT_EQ(engine.AddImage(path), 1);
    CMXImage* image = engine.GetImage(0);
    EXPECT_EQ(engine.CommitTempCopy(nullptr), 0);
    EXPECT_EQ(engine.CommitTempCopy(image), 1); // no copy: nothing changes
    EXPECT_EQ(FileBytes(path), original);

    // Stands in for an edit: the file, its path and the flag together make a pending copy. The
    // image pointer is captured by reference, so after a reload the lambda works on the newly
    // loaded image.
    const auto makeCopy = [&] {
        ASSERT_TRUE(WriteRasterFixture(temp, after));
        image->m_strTempPath = temp;
        image->m_bTempCopy = 1;
    };
    // A read-only image is not replaced; the copy stays for another try.
    makeCopy();
    ::chmod(path.c_str(), 0444);
    // Permission bits do not hold root back, so the refusal is checked only where the file really
    // cannot be written.
    if (::access(path.c_str(), W_OK) != 0) { // root may write anyway
        EXPECT_EQ(engine.CommitTempCopy(image), 0);
        EXPECT_EQ(FileBytes(path), original);
        EXPECT_TRUE(fs::exists(temp));
    }
    ::chmod(path.c_str(), 0644);
    // Read before the commit, since the commit moves the copy away from this name.
    const std::string copyBytes = FileBytes(temp);
    EXPECT_EQ(engine.CommitTempCopy(image), 1);
    EXPECT_EQ(FileBytes(path), copyBytes);
    EXPECT_EQ(image->m_bTempCopy, 0);
    EXPECT_TRUE(image->m_strTempPath.empty());
    EXPECT_EQ(Files(), std::set<std::string>{"sheet.tif"});

    // Unloading asks; No deletes the copy and leaves the image as it was.
    const std::string committed = FileBytes(path);
    makeCopy();
    {
        CMXScriptedPrompts prompts;
        // Answers are queued before the call that asks for them.
        prompts.Push(MXPromptAnswer::No);
        EXPECT_EQ(engine.UnloadImage(image), 1);
        ASSERT_EQ(prompts.ShownTexts().size(), 1u);
        EXPECT_EQ(prompts.ShownTexts()[0], "변경된 이미지 데이터를 저장하시겠습니까? ");
    }
    EXPECT_EQ(engine.GetImageCount(), 0);
    EXPECT_EQ(FileBytes(path), committed);
    EXPECT_EQ(Files(), std::set<std::string>{"sheet.tif"});

    // Closing the document: Yes commits every copy.
    ASSERT_EQ(engine.AddImage(path), 1);
    // The earlier pointer belonged to an image that has been unloaded, so it must be fetched again
    // before makeCopy uses it.
    image = engine.GetImage(0);
    makeCopy();
    {
        CMXScriptedPrompts prompts;
        prompts.Push(MXPromptAnswer::Yes);
        EXPECT_EQ(engine.UnloadAll(), 1);
        EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"변경된 이미지 데이터를 저장하시겠습니까 ?"});
    }
    EXPECT_EQ(engine.GetImageCount(), 0);
    EXPECT_EQ(FileBytes(path), copyBytes);
    EXPECT_EQ(Files(), std::set<std::string>{"sheet.tif"});
    // With no image loaded there is nothing to ask about and the result is 0.
    EXPECT_EQ(engine.UnloadAll(), 0);
}

TEST_F(ImgEngineTest, ScreenCopyHoldsWhitePixelsAndMapsBothWays)
{
    RasterFixture f;
    f.nWidth = 1000; // packed rows of 125 bytes
    f.nHeight = 37;
    f.nBits = 1;
    // 37 rows in strips of 8 leave a last strip of only 5 rows, so the reader also meets a short
    // strip.
    f.nRowsPerStrip = 8;
    f.bNorthUp = true;
    f.aTransform = {500, 0.5, 0, 900, 0, -0.5};
    // Every seventh column and the whole of row 5 are white. Seven does not divide eight, so the
    // pattern shifts from byte to byte and a wrong bit order or row length would show.
    f.pixel = [](int, int x, int y) { return (x % 7 == 0 || y == 5) ? 1 : 0; };
    const std::string path = Write("scan.tif", f);
    const std::string original = FileBytes(path);
    CMXImgEngine engine;
    ASSERT_EQ(engine.AddImage(path), 1);
    // Only index 0 exists, so asking for image 1 must fail.
    EXPECT_FALSE(engine.PrepareScreenCopy(1));
    ASSERT_TRUE(engine.PrepareScreenCopy(0));
    const MXScreenCopy& copy = engine.GetScreenCopy();
    ASSERT_EQ(copy.nWidth, 1000);
    ASSERT_EQ(copy.nHeight, 37);
    EXPECT_EQ(engine.m_nCopyWidth, 1000);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 1000; ++x)
            ASSERT_EQ(copy.IsWhite(x, y), x % 7 == 0 || y == 5) << x << "," << y;
    // The window is the image's full extent: 500 + 1000 * 0.5 = 1000 and 900 - 37 * 0.5 = 881.5.
    ExpectBox(engine.m_mbrCopyWindow, 500, 881.5, 1000, 900);

    // Corners, and pixel to map and back to the same pixel.
    int c = -1, r = -1;
    engine.WorldToPixel(500, 900, c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    // The far corner maps to one past the last pixel, 1000 and 37, without being pulled back into
    // the image.
    engine.WorldToPixel(1000, 881.5, c, r);
    EXPECT_EQ(c, 1000);
    EXPECT_EQ(r, 37);
    double x = 0, y = 0;
    engine.PixelToWorld(0, 0, x, y);
    EXPECT_DOUBLE_EQ(x, 500);
    EXPECT_DOUBLE_EQ(y, 900);
    // PixelToWorld gives a pixel's upper-left corner, which is where a rounding error would tip
    // the way back into the neighbouring pixel.
    for (int col : {0, 1, 499, 999})
        for (int row : {0, 17, 36}) {
            engine.PixelToWorld(col, row, x, y);
            engine.WorldToPixel(x, y, c, r);
            EXPECT_EQ(c, col);
            EXPECT_EQ(r, row);
        }

    // The colour switch turns the copy over.
    engine.GetImage(0)->SetColorSwitched(true);
    // The copy is prepared again to take up the switch. Pixel 0,0 was white and 1,0 black, so the
    // two trade places.
    ASSERT_TRUE(engine.PrepareScreenCopy(0));
    EXPECT_FALSE(engine.GetScreenCopy().IsWhite(0, 0));
    EXPECT_TRUE(engine.GetScreenCopy().IsWhite(1, 0));
    engine.ReleaseScreenCopy();
    EXPECT_EQ(engine.GetScreenCopy().nWidth, 0);
    engine.Clear();
    // Compared after Clear, so that a write at unloading would be noticed too: the switch must
    // stay out of the file.
    EXPECT_EQ(FileBytes(path), original);
}

TEST(ImgEngine, RecoloursBilevelPixelsComponentByComponent)
{
    // The pixels are ARGB with red in the high colour byte, so red has to change ends: 0x0000FF
    // becomes 0xFFFF0000, with alpha kept.
    const std::uint32_t red = 0x0000FF; // COLORREF: red in the low byte
    EXPECT_EQ(CMXImage::RecolourBilevel(0xFFFFFFFF, 0xFFFFFF, false), 0xFFFFFFFFu);
    EXPECT_EQ(CMXImage::RecolourBilevel(0xFF000000, 0xFFFFFF, false), 0xFF000000u);
    EXPECT_EQ(CMXImage::RecolourBilevel(0xFFFFFFFF, red, false), 0xFFFF0000u);
    EXPECT_EQ(CMXImage::RecolourBilevel(0xFF000000, red, false), 0xFF000000u);
    // With the last argument true the roles turn round: black pixels take the colour and white
    // ones become black.
    EXPECT_EQ(CMXImage::RecolourBilevel(0xFF000000, red, true), 0xFFFF0000u);
    EXPECT_EQ(CMXImage::RecolourBilevel(0xFFFFFFFF, red, true), 0xFF000000u);
}

TEST(ImgEngine, FitsTheWindowCentredToTheDeviceAspect)
{
    // Twice as wide as high into a tall page: bands above and below.
    const CMXMBR tall = CMXImgEngine::FitWindowToViewport(CMXMBR(0, 0, 200, 100), 0, 0, 100, 300);
    ExpectBox(tall, 0, -250, 200, 350);
    const CMXMBR wide = CMXImgEngine::FitWindowToViewport(CMXMBR(0, 0, 100, 100), 0, 0, 200, 100);
    ExpectBox(wide, -50, 0, 150, 100);
    // The viewport is given by its edges, not its size: 10 to 210 by 10 to 110 is 200 by 100, the
    // window's own shape, so nothing changes.
    const CMXMBR same = CMXImgEngine::FitWindowToViewport(CMXMBR(0, 0, 100, 50), 10, 10, 210, 110);
    ExpectBox(same, 0, 0, 100, 50);
    // A single point still gives a window of the page's shape.
    const CMXMBR point = CMXImgEngine::FitWindowToViewport(CMXMBR(5, 5, 5, 5), 0, 0, 100, 200);
    EXPECT_NEAR(point.GetHeight(), 2 * point.GetWidth(), 1e-9);
    EXPECT_NEAR(point.GetCentre().x, 5, 1e-9);
}

// Sets the value of a one-value LONG or SHORT tag of the first directory of a little-
// endian TIFF, as a LONG.
bool PatchTag(const std::string& path, std::uint16_t nTag, std::uint32_t nValue)
{
    std::string bytes = FileBytes(path);
    // The casts to unsigned char keep a byte above 127 from being sign-extended and spoiling the
    // other half of the value.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // The explicit length is needed because the signature holds a zero byte, at which a plain C
    // string would end.
    if (bytes.size() < 8 || bytes.compare(0, 4, std::string("II*\0", 4)) != 0)
        return false;
    // Bytes 4 to 7 hold the directory's offset, lowest byte first, so they are gathered from the
    // highest down.
    std::uint32_t ifd = 0;
    for (int i = 3; i >= 0; --i)
        ifd = ifd << 8 | static_cast<unsigned char>(bytes[4 + std::size_t(i)]);
    for (std::size_t e = 0; e < u16(ifd); ++e) {
        // A directory is a two-byte count followed by entries of 12 bytes: tag 2, type 2, count 4,
        // value 4.
        const std::size_t at = ifd + 2 + 12 * e;
        if (u16(at) != nTag)
            continue;
        // Everything after the tag: type 4 (LONG), count 1 and the value, lowest byte first. One
        // LONG fits inside the entry, so the file keeps its length and no offset moves.
        const char entry[10] = {4,
                                0,
                                1,
                                0,
                                0,
                                0,
                                static_cast<char>(nValue & 0xFF),
                                static_cast<char>(nValue >> 8 & 0xFF),
                                static_cast<char>(nValue >> 16 & 0xFF),
                                static_cast<char>(nValue >> 24 & 0xFF)};
        bytes.replace(at + 2, 10, entry, 10);
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // file before the caller opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return true;
    }
    return false;
}

// A header that claims more than the file holds is refused before anything is sized
// from it, and the operator is told what is wrong: a width of 2^31 - 1 over one strip
// of 256 bytes, a strip that runs past the end of a cut file.
TEST_F(ImgEngineTest, RefusesHeadersTheFileCannotHoldWithTheReason)
{
    CMXScriptedPrompts prompts;
    RasterFixture f;
    // All 16 rows in one strip, so the strip offset tag has a single value stored in the entry
    // itself, as PatchTag needs.
    f.nRowsPerStrip = 16;
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::uint16_t, std::uint32_t>> patches; // tag, value
        const char* why;
    };
    // Tags 256 and 257 are width and height, 278 the rows per strip and 273 the strip offset. In
    // long.tif 0x0FFFFFFF rows of 16 bytes come to 4294967280 bytes, just below 2^32, so the claim
    // itself does not overflow 32 bits.
    const Case cases[] = {
        {"wide.tif", {{256, 0x7FFFFFFF}}, "너무 커서"},
        // The library may trim the strip to the file: then the file holds too little.
        {"long.tif", {{257, 0x0FFFFFFF}, {278, 0x0FFFFFFF}}, "파일이"},
        {"cut.tif", {{273, 0}}, "파일이"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, f);
        // The pair is copied, so working out the offset below leaves the table of cases alone.
        for (auto [nTag, nValue] : c.patches) {
            // An offset of 0 stands for "ten bytes before the end": the strip runs past it.
            if (nTag == 273 && nValue == 0)
                nValue = static_cast<std::uint32_t>(fs::file_size(path) - 10);
            ASSERT_TRUE(PatchTag(path, nTag, nValue));
        }
        // The recorder is shared by all cases; clearing it makes the count of one message belong
        // to this case.
        prompts.Clear();
        CMXImgEngine engine;
        EXPECT_EQ(engine.AddImage(path), 0);
        EXPECT_EQ(engine.GetImageCount(), 0);
        ASSERT_EQ(prompts.ShownTexts().size(), 1u);
        EXPECT_NE(prompts.ShownTexts()[0].find(path), std::string::npos);
        EXPECT_NE(prompts.ShownTexts()[0].find(c.why), std::string::npos) << prompts.ShownTexts()[0];
    }
    // The sound file is read as before.
    CMXImgEngine engine;
    // The same fixture without patches loads, so the refusals above come from the patched tags.
    EXPECT_EQ(engine.AddImage(Write("sound.tif", f)), 1);
}

} // namespace
