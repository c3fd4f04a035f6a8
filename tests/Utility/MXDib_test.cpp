/*
 * Builds packed bitmaps byte by byte in memory, measures their colour tables, writes them out as
 * BMP files and reads the bytes back. Two builders produce blocks with the longer information
 * header or the short core header, and the cases start from these or damage them on purpose.
 * Header fields have to be set before the colour table is measured, because its size is worked out
 * from them. Blocks that cannot be written must fail without leaving a file behind.
 */
#include "Utility/MXDib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Little-endian, as bitmap headers require. The block must already reach past offset + 1, since
// nothing is enlarged here.
void PutU16(MXPackedDib& out, std::size_t offset, std::uint16_t value)
{
    out[offset] = static_cast<std::uint8_t>(value);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(MXPackedDib& out, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(const QByteArray& data, int offset)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down. The cast to an unsigned byte matters where char is signed:
    // 0xFF would otherwise widen to a negative number and set all the upper bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(data[offset + i]);
    return value;
}

// An uncompressed bitmap with an information header and room for its table and rows.
MXPackedDib InfoDib(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t colorsUsed = 0,
                    std::uint32_t compression = MX_BI_RGB)
{
    // Fields not set below stay zero, among them the image size at byte 20, which the writer is
    // expected to fill in.
    MXPackedDib dib(MX_DIB_INFO_HEADER_SIZE, 0);
    PutU32(dib, 0, MX_DIB_INFO_HEADER_SIZE);
    PutU32(dib, 4, static_cast<std::uint32_t>(width));
    PutU32(dib, 8, static_cast<std::uint32_t>(height));
    PutU16(dib, 12, 1);
    PutU16(dib, 14, bitCount);
    PutU32(dib, 16, compression);
    PutU32(dib, 32, colorsUsed);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes. A negative height marks a top-down image, and only its absolute value counts for
    // the size.
    const std::uint64_t rows = (std::uint64_t(bitCount) * width + 31) / 32 * 4 * std::abs(height);
    dib.resize(dib.size() + MXPaletteSize(dib) + rows, 0);
    return dib;
}

MXPackedDib CoreDib(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount)
{
    // The core header holds width and height in 16 bits each, so the depth sits at byte 10 instead
    // of 14. Its colour table uses 3 bytes per entry, 768 for 256 colours, against 4 with the
    // information header.
    MXPackedDib dib(MX_DIB_CORE_HEADER_SIZE, 0);
    PutU32(dib, 0, MX_DIB_CORE_HEADER_SIZE);
    PutU16(dib, 4, width);
    PutU16(dib, 6, height);
    PutU16(dib, 8, 1);
    PutU16(dib, 10, bitCount);
    const std::uint64_t rows = (std::uint64_t(bitCount) * width + 31) / 32 * 4 * height;
    dib.resize(dib.size() + MXPaletteSize(dib) + rows, 0);
    return dib;
}

TEST(MXDib, ColourTableSizes)
{
    struct Case
    {
        const char* name;
        MXPackedDib dib;
        // A colour count given in the header replaces the one implied by the depth: 5 at 8 bits
        // means 5 entries, not 256, and 20 bytes of table.
        std::uint32_t colors;
        std::uint64_t paletteSize;
    } cases[] = {
        {"1 bit", InfoDib(4, 4, 1), 2, 8},
        {"4 bits", InfoDib(4, 4, 4), 16, 64},
        {"8 bits", InfoDib(4, 4, 8), 256, 1024},
        {"24 bits", InfoDib(4, 4, 24), 0, 0},
        {"32 bits", InfoDib(4, 4, 32), 0, 0},
        {"5 colours used at 24 bits", InfoDib(4, 4, 24, 5), 5, 20},
        {"5 colours used at 8 bits", InfoDib(4, 4, 8, 5), 5, 20},
        {"core header, 8 bits", CoreDib(4, 4, 8), 256, 768},
        {"core header, 1 bit", CoreDib(4, 4, 1), 2, 6},
        {"too short", MXPackedDib(3, 0), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MXDIBNumColors(c.dib), c.colors) << c.name;
        EXPECT_EQ(MXPaletteSize(c.dib), c.paletteSize) << c.name;
    }
}

TEST(MXDib, WritesTheFileHeaderAndStoresTheImageSize)
{
    struct Case
    {
        const char* name;
        MXPackedDib dib;
        // 14 bytes of file header, 40 of information header and the table: 54 without one, 54 +
        // 1024 = 1078 at 8 bits, 54 + 8 = 62 at 1 bit.
        std::uint32_t bitsOffset;
        std::uint32_t imageSize;
    } cases[] = {
        {"24 bits", InfoDib(5, 3, 24), 54, 16 * 3},      {"8 bits", InfoDib(5, 3, 8), 1078, 8 * 3},
        {"1 bit", InfoDib(33, 2, 1), 62, 8 * 2},         {"top-down", InfoDib(5, -3, 24), 54, 16 * 3},
        {"5 colours", InfoDib(5, 3, 24, 5), 74, 16 * 3},
    };
    QTemporaryDir dir;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() + "/out.bmp").toStdString();
        ASSERT_TRUE(MXWriteDIB(c.dib, path));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        ASSERT_GE(data.size(), 54);
        EXPECT_EQ(data.left(2), "BM");
        EXPECT_EQ(GetU32(data, 2), static_cast<std::uint32_t>(data.size()));
        EXPECT_EQ(GetU32(data, 6), 0u);
        EXPECT_EQ(GetU32(data, 10), c.bitsOffset);
        // The image size is at byte 20 of the information header, which itself follows the 14
        // bytes of the file header.
        EXPECT_EQ(GetU32(data, 14 + 20), c.imageSize);
        // All cases write to one path, so this also shows that nothing of a longer earlier file
        // remains.
        EXPECT_EQ(static_cast<std::uint32_t>(data.size()), c.bitsOffset + c.imageSize);
    }
}

TEST(MXDib, RefusesBlocksItCannotWriteAndLeavesNoFile)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/out.bmp").toStdString();
    MXPackedDib truncated = InfoDib(5, 3, 24);
    truncated.pop_back();
    MXPackedDib hugeColourCount = InfoDib(5, 3, 8);
    // Four bytes for each of these colours no longer fit in 32 bits, so the table size has to be
    // worked out in a wider type to be recognised as too large.
    PutU32(hugeColourCount, 32, 0xFFFFFFFFu);
    MXPackedDib unknownHeader = InfoDib(5, 3, 24);
    // A header size that is neither 12 nor 40.
    PutU32(unknownHeader, 0, 20);
    MXPackedDib bitFields = InfoDib(5, 3, 32, 0, MX_BI_BITFIELDS);
    MXPackedDib noWidth = InfoDib(0, 3, 24);
    MXPackedDib oddDepth = InfoDib(5, 3, 7);
    MXPackedDib empty;
    MXPackedDib good = InfoDib(5, 3, 24);

    for (MXPackedDib* dib : {&truncated, &hugeColourCount, &unknownHeader, &bitFields, &noWidth, &oddDepth, &empty})
        EXPECT_FALSE(MXWriteDIB(*dib, path));
    EXPECT_FALSE(MXWriteDIB(good, ""));
    EXPECT_FALSE(MXWriteDIB(good, (dir.path() + "/missing/out.bmp").toStdString()));
    // Every refusal above used this folder, so a partly written file from any of them would show
    // up here.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
