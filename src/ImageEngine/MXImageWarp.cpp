/*
 * Warps a TIFF by decoding it band by band and carrying its non-white pixels through the pixel
 * transform and the model into a white image held in memory. ReadLayout settles the sizes once,
 * and the band reader, the white fill, the pixel loop and the writer all compute their offsets
 * from that Layout. The GeoTIFF tags must be registered before a file is opened, which is why
 * WarpImage starts with InstallGeoTiffTags. The input stays open until the output is written,
 * because palette, resolution and geo keys are copied straight from it. The result reaches the
 * target path by a rename from a temporary file.
 */
#include "ImageEngine/MXImageWarp.h"

#include "GeoProcess/MXWarping.h"
#include "Vector/Data/MXMBR.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr ttag_t kTagModelPixelScale = 33550;
constexpr ttag_t kTagModelTiepoint = 33922;
constexpr ttag_t kTagGeoKeyDirectory = 34735;
constexpr ttag_t kTagGeoDoubleParams = 34736;
constexpr ttag_t kTagGeoAsciiParams = 34737;

// The GeoTIFF tags, made known to the library so that they can be written.
const TIFFFieldInfo kGeoTiffFields[] = {
    {kTagModelPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
    {kTagModelTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
    {kTagGeoKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
    {kTagGeoDoubleParams, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoDoubleParamsTag")},
    {kTagGeoAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoASCIIParamsTag")},
};

// The tag extender that was installed before this one, or null. It is kept so that both run.
TIFFExtendProc g_parentExtender = nullptr;

// libtiff calls this for each TIFF it opens, so the tags are known on the input and the output
// alike. The earlier extender is called afterwards so that its own tags stay registered.
void ExtendWithGeoTiffTags(TIFF* pTiff)
{
    TIFFMergeFieldInfo(pTiff, kGeoTiffFields, sizeof(kGeoTiffFields) / sizeof(kGeoTiffFields[0]));
    if (g_parentExtender)
        g_parentExtender(pTiff);
}

// Must run before TIFFOpen. The once flag matters: a second TIFFSetTagExtender call would return
// ExtendWithGeoTiffTags itself as the parent, and the extender would then call itself without end.
void InstallGeoTiffTags()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_parentExtender = TIFFSetTagExtender(ExtendWithGeoTiffTags);
        // The handlers are process-wide. With them null libtiff prints nothing, so failures show
        // only in the return values of its calls.
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
    });
}

struct TiffCloser
{
    void operator()(TIFF* pTiff) const
    {
        if (pTiff)
            TIFFClose(pTiff);
    }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// A new empty file beside the path whose name no other file has; empty on failure.
std::string MakeSiblingTempFile(const std::string& path)
{
    // mkstemp replaces the six X characters in place and creates the file. Staying in the target's
    // directory keeps both on one file system, which the final rename needs.
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    // mkstemp creates the file for its owner alone, so the mode of an ordinary new file is applied
    // instead. The mask can be read only by setting it, hence the two calls. A mask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    // The file exists from here on, so the caller has to rename or remove it.
    return pattern;
}

// The layout of the input that the warp needs, read and checked before any writing.
struct Layout
{
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::uint16_t nBitsPerSample = 1;
    std::uint16_t nSamples = 1;
    std::uint16_t nPhotometric = 0;
    // Bits of a whole pixel, all samples together: 1, 4, 8 or 24 once ReadLayout has accepted the
    // file.
    int nBits = 0;
    // Bytes of one packed row, rounded up to a whole byte.
    std::int64_t nRowBytes = 0;
    bool bTiled = false;
    // Rows decoded at once: the rows of a strip, or the height of a tile.
    std::uint32_t nBandRows = 0;
    // Stays 0 for an image stored in strips.
    std::uint32_t nTileWidth = 0;
};

// Returns false for a layout the pixel code cannot address. The layout may then be half filled and
// must not be used.
bool ReadLayout(TIFF* in, Layout& layout)
{
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &layout.nWidth);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &layout.nHeight);
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &layout.nBitsPerSample);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &layout.nSamples);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(in, TIFFTAG_PLANARCONFIG, &planar);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(in, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &layout.nPhotometric))
        layout.nPhotometric = PHOTOMETRIC_MINISWHITE;
    layout.nBits = layout.nBitsPerSample * layout.nSamples;
    const bool bSingle = layout.nSamples == 1 &&
                         (layout.nBitsPerSample == 1 || layout.nBitsPerSample == 4 || layout.nBitsPerSample == 8);
    const bool bRgb = layout.nSamples == 3 && layout.nBitsPerSample == 8 && layout.nPhotometric == PHOTOMETRIC_RGB;
    // The size limit also keeps the int arithmetic of the pixel accessors in range: at the largest
    // width, 4 * nWidth + 7 is 536870915, which still fits.
    if (layout.nWidth == 0 || layout.nHeight == 0 || layout.nWidth > 0x7FFFFFF || layout.nHeight > 0x7FFFFFF ||
        !(bSingle || bRgb) || (bSingle && layout.nPhotometric > PHOTOMETRIC_PALETTE) ||
        (layout.nSamples > 1 && planar != PLANARCONFIG_CONTIG) || orientation != ORIENTATION_TOPLEFT)
        return false;
    // Rows end on a byte boundary: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes, 10 pixels of 4
    // bits take 5.
    layout.nRowBytes = (std::int64_t(layout.nWidth) * layout.nBits + 7) / 8;
    layout.bTiled = TIFFIsTiled(in) != 0;
    if (layout.bTiled) {
        std::uint32_t tileLength = 0;
        TIFFGetField(in, TIFFTAG_TILEWIDTH, &layout.nTileWidth);
        TIFFGetField(in, TIFFTAG_TILELENGTH, &tileLength);
        layout.nBandRows = tileLength;
        // Tiles are whole bytes wide for every depth taken here (widths are multiples of 16).
        if (layout.nTileWidth == 0 || layout.nTileWidth % 16 != 0 || tileLength == 0)
            return false;
    } else {
        std::uint32_t rows = 0;
        TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &rows);
        // Without the tag libtiff reports the largest 32-bit number, meaning one strip for the
        // whole image. The clamp turns that into the image height, so the band buffer has a real
        // size.
        layout.nBandRows = std::clamp<std::uint32_t>(rows, 1, layout.nHeight);
    }
    // The library's own row length must agree with the computed one, since the buffers and offsets
    // are built on nRowBytes.
    return TIFFScanlineSize64(in) == std::uint64_t(layout.nRowBytes);
}

// Rows [nTop, nTop + rows) of the input into band (rows of nRowBytes each).
bool ReadBand(TIFF* in, const Layout& layout, std::uint32_t nTop, std::uint32_t nRows, std::vector<std::uint8_t>& band,
              std::vector<std::uint8_t>& tile)
{
    // nTop has to be the first row of a strip or tile row. WarpImage ensures this by stepping in
    // multiples of nBandRows.
    if (!layout.bTiled) {
        const std::uint32_t strip = TIFFComputeStrip(in, nTop, 0);
        return TIFFReadEncodedStrip(in, strip, band.data(), tmsize_t(std::int64_t(nRows) * layout.nRowBytes)) >= 0;
    }
    const std::int64_t tileRowBytes = std::int64_t(layout.nTileWidth) * layout.nBits / 8;
    // Tiles at the right and bottom edges are stored full size with padding, so the buffer holds a
    // whole tile whatever part of it is used.
    tile.resize(std::size_t(TIFFTileSize64(in)));
    for (std::uint32_t x0 = 0; x0 < layout.nWidth; x0 += layout.nTileWidth) {
        if (TIFFReadEncodedTile(in, TIFFComputeTile(in, x0, nTop, 0, 0), tile.data(), tmsize_t(tile.size())) < 0)
            return false;
        const std::int64_t offset = std::int64_t(x0) * layout.nBits / 8;
        // Cuts the padding off the last tile of a row. With 8 bits, a width of 300 and tiles of
        // 256, the second tile starts at offset 256 and gives min(256, 44) = 44 bytes.
        const std::int64_t count = std::min(tileRowBytes, layout.nRowBytes - offset);
        for (std::uint32_t r = 0; r < nRows; ++r)
            std::copy_n(&tile[std::size_t(r * tileRowBytes)], count, &band[std::size_t(r * layout.nRowBytes + offset)]);
    }
    return true;
}

// A compression the output can be written with: the input's where the library encodes it.
std::uint16_t OutputCompression(TIFF* in, int nBits)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
        // A codec can be left out when libtiff is built, so it is asked first. Without it the
        // output is written uncompressed.
        return TIFFIsCODECConfigured(compression) ? compression : COMPRESSION_NONE;
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // The fax codings hold bilevel data only.
        return nBits == 1 ? compression : COMPRESSION_NONE;
    default:
        return COMPRESSION_NONE;
    }
}

// Carries the coordinate system over unchanged. The double and ASCII parameters are copied only
// along with the key directory, because its entries point into them.
void CopyGeoKeys(TIFF* in, TIFF* out)
{
    std::uint16_t count = 0;
    std::uint16_t* keys = nullptr;
    // The tag is registered with a passed count, so the call yields a count and a pointer to
    // memory that the input handle owns. A directory shorter than its four-number header is
    // treated as absent.
    if (TIFFGetField(in, kTagGeoKeyDirectory, &count, &keys) == 1 && keys && count >= 4) {
        TIFFSetField(out, kTagGeoKeyDirectory, count, keys);
        std::uint16_t nDoubles = 0;
        double* doubles = nullptr;
        if (TIFFGetField(in, kTagGeoDoubleParams, &nDoubles, &doubles) == 1 && doubles)
            TIFFSetField(out, kTagGeoDoubleParams, nDoubles, doubles);
        char* ascii = nullptr;
        if (TIFFGetField(in, kTagGeoAsciiParams, &ascii) == 1 && ascii)
            TIFFSetField(out, kTagGeoAsciiParams, ascii);
        return;
    }
    // Raster pixels are areas; the coordinate system is not known.
    std::uint16_t minimal[] = {1, 1, 0, 1, 1025, 0, 1, 1};
    // Four header numbers announce one key, and the other four are that key's entry.
    TIFFSetField(out, kTagGeoKeyDirectory, std::uint16_t(8), minimal);
}

// All tags are set before the first strip is written, as libtiff fixes the layout at that point.
// The input is used only as the source of tags.
bool WriteOutput(TIFF* in, TIFF* out, const Layout& layout, const CMXMBR& box, const std::vector<std::uint8_t>& pixels)
{
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, layout.nWidth);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, layout.nHeight);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, layout.nBitsPerSample);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, layout.nSamples);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, layout.nPhotometric);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(out, TIFFTAG_COMPRESSION, OutputCompression(in, layout.nBits));
    if (layout.nPhotometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue) == 1)
            TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    }
    float resolution = 0.0f;
    if (TIFFGetField(in, TIFFTAG_XRESOLUTION, &resolution) == 1)
        TIFFSetField(out, TIFFTAG_XRESOLUTION, resolution);
    if (TIFFGetField(in, TIFFTAG_YRESOLUTION, &resolution) == 1)
        TIFFSetField(out, TIFFTAG_YRESOLUTION, resolution);
    std::uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(in, TIFFTAG_RESOLUTIONUNIT, &unit) == 1)
        TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, unit);
    // Map units per output pixel: a box 500 wide over 1000 pixels gives 0.5. WarpImage derives its
    // scale in the same way, so the pixels lie where these tags say.
    double scale[3] = {box.GetWidth() / layout.nWidth, box.GetHeight() / layout.nHeight, 0.0};
    // Ties the corner of pixel (0, 0) to the box's upper-left corner, which is the smallest x and
    // the largest y because rows run downwards.
    double tiepoint[6] = {0.0, 0.0, 0.0, box.m_vtMin.x, box.m_vtMax.y, 0.0};
    TIFFSetField(out, kTagModelPixelScale, std::uint16_t(3), scale);
    TIFFSetField(out, kTagModelTiepoint, std::uint16_t(6), tiepoint);
    CopyGeoKeys(in, out);
    // The default strip size depends on the row length and the compression, so it is asked for
    // after those tags are set.
    const std::uint32_t rowsPerStrip = std::clamp<std::uint32_t>(TIFFDefaultStripSize(out, 0), 1, layout.nHeight);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    for (std::uint32_t top = 0, strip = 0; top < layout.nHeight; top += rowsPerStrip, ++strip) {
        // The last strip may be shorter: 100 rows in strips of 32 are written as 32, 32, 32 and 4.
        const std::uint32_t rows = std::min(rowsPerStrip, layout.nHeight - top);
        const std::uint8_t* data = &pixels[std::size_t(std::int64_t(top) * layout.nRowBytes)];
        if (TIFFWriteEncodedStrip(out, strip, const_cast<std::uint8_t*>(data),
                                  tmsize_t(std::int64_t(rows) * layout.nRowBytes)) < 0)
            return false;
    }
    // Writing the directory here lets a failure be reported, since TIFFClose returns nothing.
    return TIFFWriteDirectory(out) == 1;
}

// The output filled with white: one row pixel by pixel, then copied.
std::vector<std::uint8_t> WhiteImage(const Layout& layout, int nWhite)
{
    std::vector<std::uint8_t> pixels(std::size_t(layout.nRowBytes) * layout.nHeight, 0);
    // Going through SetPixelValue packs the white value correctly for each depth, including 4-bit
    // palette indexes.
    for (std::uint32_t x = 0; x < layout.nWidth; ++x)
        CMXImageWarp::SetPixelValue(pixels.data(), nWhite, int(x), 0, int(layout.nWidth), layout.nBits);
    for (std::uint32_t y = 1; y < layout.nHeight; ++y)
        std::copy_n(pixels.begin(), layout.nRowBytes, pixels.begin() + std::ptrdiff_t(y * layout.nRowBytes));
    return pixels;
}

} // namespace

int CMXImageWarp::GetWhiteValue(tiff* pTiff)
{
    if (!pTiff)
        return -1;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_PHOTOMETRIC, &photometric);
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
        return 0;
    case PHOTOMETRIC_MINISBLACK: {
        std::uint16_t bits = 1;
        TIFFGetFieldDefaulted(pTiff, TIFFTAG_BITSPERSAMPLE, &bits);
        // The largest value of the depth: 1 for a bilevel image, 255 for 8 bits.
        return bits >= 1 && bits <= 8 ? (1 << bits) - 1 : 255;
    }
    case PHOTOMETRIC_RGB:
        return 0xFFFFFF;
    case PHOTOMETRIC_PALETTE: {
        std::uint16_t bits = 1;
        TIFFGetFieldDefaulted(pTiff, TIFFTAG_BITSPERSAMPLE, &bits);
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        // The depth is checked before the palette is used, so the loop below visits at most 256
        // entries.
        if (bits > 8 || TIFFGetField(pTiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1)
            return 0;
        // Palette components are 16 bits wide, so full white is 65535 in all three. The first
        // match wins.
        for (int i = 0; i < (1 << bits); ++i)
            if (red[i] == 65535 && green[i] == 65535 && blue[i] == 65535)
                return i;
        return 0;
    }
    default:
        return 0;
    }
}

// Coordinates are not checked, so the caller must stay inside the buffer. nWidth is the full row
// width, from which the byte length of a row is derived.
int CMXImageWarp::GetPixelValue(const std::uint8_t* pBuffer, int x, int y, int nWidth, int nBits)
{
    switch (nBits) {
    case 1:
        // The leftmost pixel is the highest bit. For x = 10 this reads byte 1 of the row and
        // shifts it by 7 - 2 = 5.
        return (pBuffer[std::size_t(y) * ((nWidth + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
    case 4: {
        const std::uint8_t byte = pBuffer[std::size_t(y) * ((4 * nWidth + 7) / 8) + x / 2];
        // Even columns sit in the high half of the byte, odd ones in the low half.
        return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }
    case 8:
        return pBuffer[std::size_t(y) * nWidth + x];
    case 24: {
        const std::uint8_t* p = &pBuffer[(std::size_t(y) * nWidth + x) * 3];
        // Red goes into the lowest byte: the components 1, 2, 3 become 0x030201. SetPixelValue
        // splits the value in the same order.
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    default:
        return 0;
    }
}

void CMXImageWarp::SetPixelValue(std::uint8_t* pBuffer, int nValue, int x, int y, int nWidth, int nBits)
{
    switch (nBits) {
    case 1: {
        std::uint8_t& byte = pBuffer[std::size_t(y) * ((nWidth + 7) / 8) + x / 8];
        const std::uint8_t mask = std::uint8_t(0x80 >> (x % 8));
        // Only the masked bit changes. The other seven belong to neighbouring pixels, as does the
        // other half byte in the 4-bit case.
        byte = (nValue & 1) ? byte | mask : byte & ~mask;
        break;
    }
    case 4: {
        std::uint8_t& byte = pBuffer[std::size_t(y) * ((4 * nWidth + 7) / 8) + x / 2];
        byte = x % 2 == 0 ? std::uint8_t((byte & 0x0F) | ((nValue & 0x0F) << 4))
                          : std::uint8_t((byte & 0xF0) | (nValue & 0x0F));
        break;
    }
    case 8:
        pBuffer[std::size_t(y) * nWidth + x] = std::uint8_t(nValue);
        break;
    case 24: {
        std::uint8_t* p = &pBuffer[(std::size_t(y) * nWidth + x) * 3];
        p[0] = std::uint8_t(nValue);
        p[1] = std::uint8_t(nValue >> 8);
        p[2] = std::uint8_t(nValue >> 16);
        break;
    }
    default:
        break;
    }
}

// Everything up to the temporary file happens in memory, so a refusal, a read failure or a cancel
// leaves the disk untouched.
int CMXImageWarp::WarpImage(const std::string& outPath, const std::string& inPath, const CMXWarping& model,
                            const MXPixelTransform& source)
{
    InstallGeoTiffTags();
    TiffHandle in(TIFFOpen(inPath.c_str(), "r"));
    if (!in)
        return MX_IMAGE_WARP_OPEN_FAILED;
    Layout layout;
    if (!ReadLayout(in.get(), layout))
        return MX_IMAGE_WARP_UNSUPPORTED;
    // The output's box: the input's corners as the model maps them.
    CMXMBR box;
    for (const auto& [c, r] : {std::pair{0.0, 0.0},
                               {double(layout.nWidth), 0.0},
                               {double(layout.nWidth), double(layout.nHeight)},
                               {0.0, double(layout.nHeight)}}) {
        double x = 0.0, y = 0.0;
        source.ToMap(c, r, x, y);
        const CMXPoint2D mapped = model.TransformPoint(CMXPoint2D(x, y));
        box.ExtendXY(mapped.x, mapped.y);
    }
    // The comparisons are negated so that a NaN size fails them too. A flat box would make the
    // scales below zero and the divisions meaningless.
    if (!(box.GetWidth() > 0.0) || !(box.GetHeight() > 0.0) || !std::isfinite(box.GetWidth()) ||
        !std::isfinite(box.GetHeight()))
        return MX_IMAGE_WARP_UNSUPPORTED;
    const double scaleX = box.GetWidth() / layout.nWidth;
    const double scaleY = box.GetHeight() / layout.nHeight;
    const int nWhite = GetWhiteValue(in.get());
    std::vector<std::uint8_t> output = WhiteImage(layout, nWhite);
    std::vector<std::uint8_t> band(std::size_t(layout.nRowBytes) * layout.nBandRows);
    std::vector<std::uint8_t> tile;
    // Rounds up so that a partial last band counts: 100 rows in bands of 32 make 4 bands.
    const int nBands = int((layout.nHeight + layout.nBandRows - 1) / layout.nBandRows);
    const int W = int(layout.nWidth);
    for (int b = 0; b < nBands; ++b) {
        const std::uint32_t top = std::uint32_t(b) * layout.nBandRows;
        const std::uint32_t rows = std::min(layout.nBandRows, layout.nHeight - top);
        if (!ReadBand(in.get(), layout, top, rows, band, tile))
            return MX_IMAGE_WARP_OPEN_FAILED;
        for (std::uint32_t k = 0; k < rows; ++k) {
            for (int l = 0; l < W; ++l) {
                const int value = GetPixelValue(band.data(), l, int(k), W, layout.nBits);
                // The output is already white. Skipping also keeps a white pixel from overwriting
                // a coloured one that maps to the same place.
                if (value == nWhite)
                    continue;
                double x = 0.0, y = 0.0;
                // The half steps address the pixel's centre. The row counts from the top of the
                // image, not of the band.
                source.ToMap(l + 0.5, top + k + 0.5, x, y);
                const CMXPoint2D mapped = model.TransformPoint(CMXPoint2D(x, y));
                // With a left edge of 100 and a scale of 0.5, a mapped x of 110.2 gives 20.4 and
                // so column 20.
                const double c = (mapped.x - box.m_vtMin.x) / scaleX;
                const double r = (box.m_vtMax.y - mapped.y) / scaleY;
                // A bending model can push inner points outside the box of the corners, and those
                // are dropped. The negated form drops NaN as well, so the casts to int below stay
                // in range.
                if (!(c >= 0.0 && c < W && r >= 0.0 && r < layout.nHeight))
                    continue;
                // Where several input pixels land on one output pixel, the one read last stays.
                SetPixelValue(output.data(), value, int(c), int(r), W, layout.nBits);
            }
        }
        if (m_fnProgress && !m_fnProgress(b + 1, nBands))
            return MX_IMAGE_WARP_CANCELLED;
    }
    const std::string tempPath = MakeSiblingTempFile(outPath);
    if (tempPath.empty())
        return MX_IMAGE_WARP_OPEN_FAILED;
    bool bWritten = false;
    {
        // The inner scope closes the output before the rename, so the file is complete on disk
        // when it takes the target's name.
        TiffHandle out(TIFFOpen(tempPath.c_str(), "w"));
        bWritten = out && WriteOutput(in.get(), out.get(), layout, box, output);
    }
    // The temporary file is removed on either failure, and the target keeps its old content.
    if (!bWritten || std::rename(tempPath.c_str(), outPath.c_str()) != 0) {
        std::remove(tempPath.c_str());
        return MX_IMAGE_WARP_OPEN_FAILED;
    }
    return MX_IMAGE_WARP_DONE;
}

int CMXImageWarp::WarpInPlace(const std::string& path, const CMXWarping& model, const MXPixelTransform& source)
{
    // The warp writes beside the file and renames over it only when complete.
    return WarpImage(path, path, model, source);
}

std::string CMXImageWarp::DescribeFailure(int nResult, const std::string& path)
{
    switch (nResult) {
    case MX_IMAGE_WARP_UNSUPPORTED:
        return path + " : 와핑할 수 없는 영상입니다. 1, 4, 8비트 단일 밴드 또는 8비트 RGB 영상만 와핑할 수 있습니다.";
    case MX_IMAGE_WARP_CANCELLED:
        return path + " : 영상 와핑을 취소하였습니다. 파일은 바뀌지 않았습니다.";
    // Any code other than the two above gets the read or write message.
    default:
        return path + " : 영상 파일을 읽거나 쓸 수 없습니다. 경로와 남은 공간을 확인하여 주십시오.";
    }
}
