/*
 * Converts images to packed bitmaps in memory, writes them as BMP files and reads them back
 * through Qt, so the result is judged by an independent reader. Pattern supplies the source images
 * for the round trip and palette tests. The last test skips the conversion and hands the writer
 * bitmaps assembled byte by byte, with header kinds and compression the converter is not asked to
 * produce. Files go to temporary directories that vanish with each test.
 */
#include "Utility/ui/MXDDBToDIB.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An image whose every pixel differs from its neighbours, at a width that needs row padding.
QImage Pattern(QImage::Format format)
{
    // BMP rows are padded to multiples of 4 bytes. At width 13 a row takes 2 bytes at 1 bit, 13 at
    // 8 bits and 39 at 24 bits, padded to 4, 16 and 40; at 32 bits its 52 bytes need none.
    QImage image(13, 7, format);
    if (format == QImage::Format_Mono) {
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, (x * 3 + y) % 2);
    } else if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, 255 - i, (i * 7) % 256);
        // The table has to be set before the pixels, because setPixel takes a table index in the
        // indexed formats and not a colour.
        image.setColorTable(table);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, (x * 19 + y * 31) % 256);
    } else {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 19, y * 37, (x * y * 5) % 256));
    }
    return image;
}

TEST(MXDDBToDIB, FilesReadBackPixelForPixel)
{
    // bitsOffset is the 14-byte file header, the 40-byte info header and 4 bytes per colour: 54 +
    // 2 * 4 = 62 and 54 + 256 * 4 = 1078. The 24 and 32 bit images have no table and start at 54.
    struct Case
    {
        const char* name;
        QImage::Format format;
        int bitsPerPixel;
        int bitsOffset;
    } cases[] = {
        {"1 bit", QImage::Format_Mono, 1, 62},
        {"8 bits", QImage::Format_Indexed8, 8, 1078},
        {"24 bits", QImage::Format_RGB888, 24, 54},
        {"32 bits", QImage::Format_RGB32, 32, 54},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage original = Pattern(c.format);
        MXPackedDib dib = MXDDBToDIB(original, MX_BI_RGB);
        ASSERT_FALSE(dib.empty());
        const QString path = dir.path() + "/capture.bmp";
        ASSERT_TRUE(MXWriteDIB(dib, path.toStdString()));

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The offset is stored low byte first, and two bytes suffice for these values: 1078 is
        // 0x36, 0x04. The casts keep bytes above 127 from turning negative. Byte 28 is the bit
        // count within the info header.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[10]) | static_cast<std::uint8_t>(bytes[11]) << 8, c.bitsOffset);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[28]), c.bitsPerPixel);

        QImageReader reader(path, "bmp");
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        ASSERT_EQ(read.size(), original.size());
        // The mask drops the alpha byte, so just the colours are compared.
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x)
                ASSERT_EQ(read.pixel(x, y) & 0xFFFFFF, original.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    }
}

TEST(MXDDBToDIB, UsesTheGivenPaletteAndRefusesCompression)
{
    QImage image = Pattern(QImage::Format_Indexed8);
    QList<QRgb> grey;
    for (int i = 0; i < 256; ++i)
        grey << qRgb(i, i, i);
    MXPackedDib dib = MXDDBToDIB(image, MX_BI_RGB, &grey);
    QTemporaryDir dir;
    const QString path = dir.path() + "/grey.bmp";
    ASSERT_TRUE(MXWriteDIB(dib, path.toStdString()));
    const QImage read(path, "bmp");
    ASSERT_FALSE(read.isNull());
    // The index is 3 * 19 + 2 * 31 = 119, so the given palette yields grey 119, where the image's
    // own table would yield (119, 136, 65).
    const int index = image.pixelIndex(3, 2);
    EXPECT_EQ(read.pixel(3, 2) & 0xFFFFFF, qRgb(index, index, index) & 0xFFFFFF);

    // A refusal, like a null image, is reported as an empty result.
    EXPECT_TRUE(MXDDBToDIB(image, MX_BI_BITFIELDS).empty());
    EXPECT_TRUE(MXDDBToDIB(image, MX_BI_RLE8).empty());
    EXPECT_TRUE(MXDDBToDIB(QImage(), MX_BI_RGB).empty());
}

TEST(MXDDBToDIB, OlderFormatsAreWrittenReadably)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/old.bmp";

    // A core header with a 3-byte colour table: 2 by 2 pixels of 8 bits.
    MXPackedDib core = {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 8, 0};
    // Table entries are stored blue, green, red, so index 1 is blue 1 and red 254.
    for (int i = 0; i < 256; ++i)
        core.insert(core.end(), {static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)});
    // Rows are stored bottom first, each with 2 pixels padded to 4 bytes: 1 and 2 are the bottom
    // row, 3 and 4 the top.
    core.insert(core.end(), {1, 2, 0, 0, 3, 4, 0, 0});
    ASSERT_TRUE(MXWriteDIB(core, path.toStdString()));
    QImage read(path, "bmp");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.pixel(0, 1) & 0xFFFFFF, qRgb(254, 0, 1) & 0xFFFFFF); // index 1, bottom row
    EXPECT_EQ(read.pixel(1, 0) & 0xFFFFFF, qRgb(251, 0, 4) & 0xFFFFFF); // index 4, top row

    // A run-length encoded bitmap keeps the image size its header gives.
    MXPackedDib rle(40, 0);
    // Little-endian fields: header size 40, width 4, height 1, one plane, 8 bits, compression 1
    // (RLE8) and 6 bytes of image data. The remaining header bytes stay zero.
    const std::uint8_t header[] = {40, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 6, 0, 0, 0};
    std::copy(std::begin(header), std::end(header), rle.begin());
    // With two colours declared the table is 8 bytes long instead of 1024, and the pixel data must
    // be found right behind it.
    rle[32] = 2;                                         // two colours used
    rle.insert(rle.end(), {0, 0, 255, 0, 255, 0, 0, 0}); // red, blue
    rle.insert(rle.end(), {3, 1, 1, 0, 0, 1});           // three of 1, one of 0, end of bitmap
    ASSERT_TRUE(MXWriteDIB(rle, path.toStdString()));
    read = QImage(path, "bmp");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.pixel(0, 0) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(read.pixel(3, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
}

} // namespace
