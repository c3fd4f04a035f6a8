/*
 * Writes a packed DIB (header, palette and pixels in one block) as a BMP file and reports its
 * palette size. ReadHeader brings the two header kinds into one DibHeader, from which the palette
 * and image sizes are worked out. MXWriteDIB checks those sizes against the buffer before it opens
 * the file, then puts a file header in front of the block.
 */
#include "Utility/MXDib.h"

#include <QSaveFile>
#include <QString>
#include <cstdlib>

namespace {

std::uint32_t ReadU32(std::span<const std::uint8_t> data, std::size_t offset)
{
    // Bytes are stored lowest first: 28 00 00 00 in hex reads as 40. Each is widened to unsigned
    // before the shift, as a promoted int could overflow at 24 bits. The caller ensures that
    // offset + 3 lies within the data.
    return static_cast<std::uint32_t>(data[offset]) | static_cast<std::uint32_t>(data[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data[offset + 2]) << 16 | static_cast<std::uint32_t>(data[offset + 3]) << 24;
}

std::uint16_t ReadU16(std::span<const std::uint8_t> data, std::size_t offset)
{
    return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

void WriteU32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The fields of either header kind that sizes depend on.
struct DibHeader
{
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t bitCount = 0;
    // The core header has no compression field, so this default stands for it.
    std::uint32_t compression = MX_BI_RGB;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    bool isInfo = false;
};

bool ReadHeader(std::span<const std::uint8_t> dib, DibHeader& header)
{
    if (dib.size() < 4)
        return false;
    header.size = ReadU32(dib, 0);
    // A core header cut short falls through to the next size test and is refused there.
    if (header.size == MX_DIB_CORE_HEADER_SIZE && dib.size() >= MX_DIB_CORE_HEADER_SIZE) {
        header.width = ReadU16(dib, 4);
        header.height = ReadU16(dib, 6);
        header.bitCount = ReadU16(dib, 10);
        return true;
    }
    // Longer headers that begin with the info fields are accepted too, provided the whole header
    // is present.
    if (header.size < MX_DIB_INFO_HEADER_SIZE || dib.size() < header.size)
        return false;
    header.isInfo = true;
    header.width = static_cast<std::int32_t>(ReadU32(dib, 4));
    // The signed cast keeps a negative height, which marks rows stored top down. Held in 64 bits,
    // its absolute value cannot overflow.
    header.height = static_cast<std::int32_t>(ReadU32(dib, 8));
    header.bitCount = ReadU16(dib, 14);
    header.compression = ReadU32(dib, 16);
    header.sizeImage = ReadU32(dib, 20);
    header.colorsUsed = ReadU32(dib, 32);
    return true;
}

std::uint32_t NumColors(const DibHeader& header)
{
    // A stated colour count overrides the bit depth: 8 bits with 16 colours used gives 16, with 0
    // gives 256.
    if (header.isInfo && header.colorsUsed != 0)
        return header.colorsUsed;
    switch (header.bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

std::uint64_t PaletteSize(const DibHeader& header)
{
    // Info palettes take 4 bytes a colour, core palettes 3, so 256 colours need 1024 or 768 bytes.
    // The product is formed in 64 bits because colorsUsed may be any 32-bit value.
    return static_cast<std::uint64_t>(NumColors(header)) * (header.isInfo ? 4 : 3);
}

bool IsKnownBitCount(std::uint16_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

} // namespace

std::uint32_t MXDIBNumColors(std::span<const std::uint8_t> dib)
{
    DibHeader header;
    return ReadHeader(dib, header) ? NumColors(header) : 0;
}

std::uint64_t MXPaletteSize(std::span<const std::uint8_t> dib)
{
    DibHeader header;
    return ReadHeader(dib, header) ? PaletteSize(header) : 0;
}

bool MXWriteDIB(MXPackedDib& dib, const std::string& path)
{
    DibHeader header;
    if (dib.empty() || path.empty() || !ReadHeader(dib, header))
        return false;
    if (header.width <= 0 || header.height == 0 || !IsKnownBitCount(header.bitCount))
        return false;

    const std::uint64_t paletteSize = PaletteSize(header);
    std::uint64_t packedSize = header.size + paletteSize;
    const bool runLength = header.compression == MX_BI_RLE8 || header.compression == MX_BI_RLE4;
    if (runLength) {
        // The length of run-length data does not follow from the dimensions, so the header's own
        // figure is used.
        packedSize += header.sizeImage;
    } else if (header.compression == MX_BI_RGB) {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
        // bytes.
        const std::uint64_t rowBytes = (static_cast<std::uint64_t>(header.bitCount) * header.width + 31) / 32 * 4;
        const std::uint64_t imageSize = rowBytes * static_cast<std::uint64_t>(std::llabs(header.height));
        if (imageSize > UINT32_MAX)
            return false;
        packedSize += imageSize;
        // Changes the caller's buffer, and the change stays even if a later step fails. A core
        // header has no such field; offset 20 would be past its end.
        if (header.isInfo)
            WriteU32(dib.data() + 20, static_cast<std::uint32_t>(imageSize));
    } else {
        return false; // bit fields and the rest are not written here
    }
    // The buffer must hold all computed bytes; any surplus at its end is not written. The file's
    // total must fit the 32-bit size field.
    if (packedSize > dib.size() || packedSize + MX_DIB_FILE_HEADER_SIZE > UINT32_MAX)
        return false;

    std::uint8_t fileHeader[MX_DIB_FILE_HEADER_SIZE] = {'B', 'M'};
    WriteU32(fileHeader + 2, static_cast<std::uint32_t>(packedSize + MX_DIB_FILE_HEADER_SIZE));
    // Offset of the pixels from the file's start, for example 14 + 40 + 1024 = 1078 for 256
    // colours.
    WriteU32(fileHeader + 10, static_cast<std::uint32_t>(MX_DIB_FILE_HEADER_SIZE + header.size + paletteSize));

    // Written beside the target and renamed over it once complete.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as failure, and cancelling leaves an existing target file as it was.
    if (file.write(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader) != sizeof fileHeader ||
        file.write(reinterpret_cast<const char*>(dib.data()), static_cast<qint64>(packedSize)) !=
            static_cast<qint64>(packedSize)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
