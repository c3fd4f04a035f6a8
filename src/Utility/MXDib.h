#pragma once
// Windows bitmap files. A packed device-independent bitmap is one block holding a
// bitmap header (the 40-byte information header or the 12-byte core header of the
// older format), its colour table and the pixel rows bottom-up, each padded to a
// multiple of 4 bytes. MXWriteDIB puts the 14-byte file header in front of it and
// writes the file. All fields are little-endian.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using MXPackedDib = std::vector<std::uint8_t>;

enum MXDibCompression : std::uint32_t
{
    MX_BI_RGB = 0,
    MX_BI_RLE8 = 1,
    MX_BI_RLE4 = 2,
    MX_BI_BITFIELDS = 3,
};

constexpr std::uint32_t MX_DIB_CORE_HEADER_SIZE = 12;
constexpr std::uint32_t MX_DIB_INFO_HEADER_SIZE = 40;
constexpr std::uint32_t MX_DIB_FILE_HEADER_SIZE = 14;

// The number of colour-table entries: an information header's used-colour count when
// it is not 0, else 2, 16 or 256 for 1, 4 or 8 bits per pixel and 0 for other depths.
// 0 for a block too short for its header.
std::uint32_t MXDIBNumColors(std::span<const std::uint8_t> dib);
// The colour table's size in bytes: 4 per entry after an information header (or a
// later, longer one), 3 per entry after a core header.
std::uint64_t MXPaletteSize(std::span<const std::uint8_t> dib);

// Writes the packed bitmap as a .bmp file. For an uncompressed bitmap the image size
// is computed and stored into the block's header. False, with no file left behind,
// for an empty block or path, a header the block does not hold completely (header,
// colour table and rows are checked against the block's length), an unknown header
// or compression, or a file that cannot be written.
bool MXWriteDIB(MXPackedDib& dib, const std::string& path);
