/*
 * Writes an image as one block of bytes: a BITMAPINFOHEADER, a colour table for 1 and 8 bits per
 * pixel, then the rows from bottom to top. ImageForDepth first chooses the depth and brings the
 * pixels to a layout that the row loop can read. The numbers are written byte by byte, so the
 * result does not depend on the machine's byte order.
 */
#include "Utility/ui/MXDDBToDIB.h"

namespace {

void PutU16(MXPackedDib& out, std::uint16_t value)
{
    // Low byte first: 24 is written as 18 00 in hexadecimal.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(MXPackedDib& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The image in a format whose rows can be copied for the depth it is written with.
QImage ImageForDepth(const QImage& bitmap, int& bitCount)
{
    switch (bitmap.format()) {
    case QImage::Format_Mono:
        bitCount = 1;
        return bitmap;
    case QImage::Format_MonoLSB:
        bitCount = 1;
        // In this format the leftmost pixel is the lowest bit, whereas a DIB keeps it in the
        // highest, so the bits must be turned round.
        return bitmap.convertToFormat(QImage::Format_Mono);
    case QImage::Format_Indexed8:
        bitCount = 8;
        return bitmap;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        bitCount = 24;
        return bitmap.convertToFormat(QImage::Format_RGB888);
    default:
        bitCount = 32;
        // Other formats, such as 16-bit or greyscale ones, end up here; RGB32 carries no
        // transparency.
        return bitmap.convertToFormat(QImage::Format_RGB32);
    }
}

} // namespace

MXPackedDib MXDDBToDIB(const QImage& bitmap, std::uint32_t compression, const QList<QRgb>* palette)
{
    if (compression != MX_BI_RGB || bitmap.isNull())
        return MXPackedDib();

    int bitCount = 0;
    const QImage image = ImageForDepth(bitmap, bitCount);
    // 2 entries for 1 bit, 256 for 8 bits, and no table for the deeper formats.
    const std::uint32_t colors = bitCount <= 8 ? 1u << bitCount : 0;
    const std::uint32_t width = static_cast<std::uint32_t>(image.width());
    const std::uint32_t height = static_cast<std::uint32_t>(image.height());
    // Rows are rounded up to whole groups of 32 bits: 10 pixels of 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 groups, 32 bytes.
    const std::uint32_t rowBytes = (width * bitCount + 31) / 32 * 4;

    MXPackedDib dib;
    dib.reserve(MX_DIB_INFO_HEADER_SIZE + colors * 4 + static_cast<std::size_t>(rowBytes) * height);
    PutU32(dib, MX_DIB_INFO_HEADER_SIZE);
    PutU32(dib, width);
    // A positive height tells readers that the bottom row comes first, which the row loop below
    // must match.
    PutU32(dib, height);
    PutU16(dib, 1);
    PutU16(dib, static_cast<std::uint16_t>(bitCount));
    PutU32(dib, compression);
    PutU32(dib, rowBytes * height);
    for (int i = 0; i < 4; ++i)
        PutU32(dib, 0); // resolution, colours used and important colours

    // The colour table: the given palette, else the image's, else black and white
    // for a 1-bit image; entries are blue, green, red and a zero byte.
    QList<QRgb> table = palette ? *palette : image.colorTable();
    if (table.isEmpty() && bitCount == 1)
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (std::uint32_t i = 0; i < colors; ++i) {
        // The table has a fixed number of entries, so a short palette is filled up with black and
        // surplus colours are left out.
        const QRgb color = i < static_cast<std::uint32_t>(table.size()) ? table[i] : 0;
        dib.push_back(static_cast<std::uint8_t>(qBlue(color)));
        dib.push_back(static_cast<std::uint8_t>(qGreen(color)));
        dib.push_back(static_cast<std::uint8_t>(qRed(color)));
        dib.push_back(0);
    }

    for (int y = static_cast<int>(height) - 1; y >= 0; --y) {
        const uchar* line = image.constScanLine(y);
        const std::size_t rowStart = dib.size();
        if (bitCount == 1 || bitCount == 8) {
            // Only the bytes that hold pixels are copied, not Qt's own row padding: 10 pixels of 1
            // bit take 2 bytes.
            dib.insert(dib.end(), line, line + (width * bitCount + 7) / 8);
        } else if (bitCount == 24) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // RGB888 stores red first, while a DIB wants blue first.
                dib.push_back(line[3 * x + 2]);
                dib.push_back(line[3 * x + 1]);
                dib.push_back(line[3 * x]);
            }
        } else {
            const auto* pixels = reinterpret_cast<const QRgb*>(line);
            for (std::uint32_t x = 0; x < width; ++x) {
                dib.push_back(static_cast<std::uint8_t>(qBlue(pixels[x])));
                dib.push_back(static_cast<std::uint8_t>(qGreen(pixels[x])));
                dib.push_back(static_cast<std::uint8_t>(qRed(pixels[x])));
                dib.push_back(0);
            }
        }
        // Zero bytes fill the row up to rowBytes, for example 2 bytes after the 30 of a 10-pixel
        // row of 24 bits.
        dib.resize(rowStart + rowBytes, 0);
    }
    return dib;
}
