#include "ImageEngine/MXBridgeTiff.h"
#include "ImageEngine/MXTiffCheck.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

// Strips taller than this keep their decoded rows, up to the second figure in bytes.
constexpr std::uint32_t kTallStripRows = 1024;
constexpr std::size_t kRowCacheBytes = std::size_t(64) << 20;

// The library's own diagnostics would go to standard error on every odd tag; the
// engine reports unreadable images itself.
void SilenceTiffDiagnostics()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
    });
}

} // namespace

void MXPixelTransform::ToMap(double dColumn, double dRow, double& x, double& y) const
{
    x = a[0] + dColumn * a[1] + dRow * a[2];
    y = a[3] + dColumn * a[4] + dRow * a[5];
}

bool MXPixelTransform::ToPixel(double x, double y, double& dColumn, double& dRow) const
{
    const double det = a[1] * a[5] - a[2] * a[4];
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double dx = x - a[0];
    const double dy = y - a[3];
    dColumn = (a[5] * dx - a[2] * dy) / det;
    dRow = (a[1] * dy - a[4] * dx) / det;
    return true;
}

MXPixelTransform MXPixelTransform::NorthUp(double x, double y, double dx, double dy)
{
    MXPixelTransform t;
    t.a[0] = x;
    t.a[1] = dx;
    t.a[2] = 0.0;
    t.a[3] = y;
    t.a[4] = 0.0;
    t.a[5] = -dy;
    return t;
}

CBridgeTiff::~CBridgeTiff()
{
    Close();
}

int CBridgeTiff::Open(const std::string& path, const char* szMode)
{
    Close();
    if (!szMode || std::strcmp(szMode, "r") != 0)
        return -1;
    SilenceTiffDiagnostics();
    m_pTiff = TIFFOpen(path.c_str(), "r");
    if (!m_pTiff)
        return -1;
    m_strPath = path;
    return 0;
}

void CBridgeTiff::RgbaImageEnd::operator()(_TIFFRGBAImage* image) const
{
    TIFFRGBAImageEnd(image);
    delete image;
}

void CBridgeTiff::ForgetDecoding()
{
    m_pImage.reset();
    m_eMode = DecodeMode::Unknown;
    m_nNextRow = 0;
    std::vector<std::vector<std::uint8_t>>().swap(m_rowCache);
    m_nCachedRowBytes = 0;
}

void CBridgeTiff::Close()
{
    ForgetDecoding();
    if (m_pTiff)
        TIFFClose(m_pTiff);
    m_pTiff = nullptr;
    m_strPath.clear();
}

bool CBridgeTiff::GetField(int nTag, std::uint32_t& nValue) const
{
    return m_pTiff && TIFFGetField(m_pTiff, static_cast<ttag_t>(nTag), &nValue) == 1;
}

bool CBridgeTiff::GetField(int nTag, std::uint16_t& nValue) const
{
    return m_pTiff && TIFFGetField(m_pTiff, static_cast<ttag_t>(nTag), &nValue) == 1;
}

bool CBridgeTiff::GetField(int nTag, float& fValue) const
{
    return m_pTiff && TIFFGetField(m_pTiff, static_cast<ttag_t>(nTag), &fValue) == 1;
}

bool CBridgeTiff::GetField(int nTag, std::vector<double>& values) const
{
    values.clear();
    if (!m_pTiff)
        return false;
    // The GeoTIFF tags are unknown to the library: it reads them as anonymous fields
    // whose count comes first, as a 32-bit value.
    const TIFFField* field = TIFFFindField(m_pTiff, static_cast<ttag_t>(nTag), TIFF_ANY);
    if (!field || TIFFFieldDataType(field) != TIFF_DOUBLE || !TIFFFieldPassCount(field))
        return false;
    double* data = nullptr;
    if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        std::uint32_t count = 0;
        if (TIFFGetField(m_pTiff, static_cast<ttag_t>(nTag), &count, &data) != 1 || !data)
            return false;
        values.assign(data, data + count);
    } else {
        std::uint16_t count = 0;
        if (TIFFGetField(m_pTiff, static_cast<ttag_t>(nTag), &count, &data) != 1 || !data)
            return false;
        values.assign(data, data + count);
    }
    return true;
}

bool CBridgeTiff::GetFieldDefaulted(int nTag, std::uint16_t& nValue) const
{
    return m_pTiff && TIFFGetFieldDefaulted(m_pTiff, static_cast<ttag_t>(nTag), &nValue) == 1;
}

bool CBridgeTiff::GetFieldDefaulted(int nTag, std::uint32_t& nValue) const
{
    return m_pTiff && TIFFGetFieldDefaulted(m_pTiff, static_cast<ttag_t>(nTag), &nValue) == 1;
}

int CBridgeTiff::NumberOfDirectories() const
{
    return m_pTiff ? TIFFNumberOfDirectories(m_pTiff) : 0;
}

int CBridgeTiff::SetDirectory(std::uint16_t nIndex)
{
    ForgetDecoding();
    return m_pTiff ? TIFFSetDirectory(m_pTiff, nIndex) : 0;
}

bool CBridgeTiff::IsTiled() const
{
    return m_pTiff && TIFFIsTiled(m_pTiff);
}

int CBridgeTiff::ImageOrientation() const
{
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (m_pTiff)
        TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation;
}

std::uint32_t CBridgeTiff::ImageWidth() const
{
    std::uint32_t n = 0;
    GetField(MX_TAG_IMAGE_WIDTH, n);
    return n;
}

std::uint32_t CBridgeTiff::ImageLength() const
{
    std::uint32_t n = 0;
    GetField(MX_TAG_IMAGE_LENGTH, n);
    return n;
}

std::uint32_t CBridgeTiff::NumberOfStrips() const
{
    return m_pTiff ? TIFFNumberOfStrips(m_pTiff) : 0;
}

std::int64_t CBridgeTiff::StripSize() const
{
    return m_pTiff ? TIFFStripSize(m_pTiff) : 0;
}

std::int64_t CBridgeTiff::ScanlineSize() const
{
    return m_pTiff ? TIFFScanlineSize(m_pTiff) : 0;
}

std::uint32_t CBridgeTiff::NumberOfTiles() const
{
    return m_pTiff ? TIFFNumberOfTiles(m_pTiff) : 0;
}

std::int64_t CBridgeTiff::TileSize() const
{
    return m_pTiff ? TIFFTileSize(m_pTiff) : 0;
}

std::int64_t CBridgeTiff::ReadEncodedStrip(std::uint32_t nStrip, void* pBuffer, std::int64_t nSize)
{
    return m_pTiff ? TIFFReadEncodedStrip(m_pTiff, nStrip, pBuffer, nSize) : -1;
}

std::int64_t CBridgeTiff::ReadEncodedTile(std::uint32_t nTile, void* pBuffer, std::int64_t nSize)
{
    return m_pTiff ? TIFFReadEncodedTile(m_pTiff, nTile, pBuffer, nSize) : -1;
}

int CBridgeTiff::ReadScanline(void* pBuffer, std::uint32_t nRow)
{
    return m_pTiff ? TIFFReadScanline(m_pTiff, pBuffer, nRow, 0) : -1;
}

namespace {

// Packs 0xAABBGGRR of the library as the drawing side's 0xFFRRGGBB.
std::uint32_t ToArgb(std::uint32_t abgr)
{
    return 0xFF000000u | (TIFFGetR(abgr) << 16) | (TIFFGetG(abgr) << 8) | TIFFGetB(abgr);
}

// Whether the library's pixel routine for the image can be fed one decoded row at a
// time: plain samples of up to 16 bits, not the subsampled or JPEG kinds whose routines
// work on blocks of rows.
bool TakesSingleRows(tiff* tif, const TIFFRGBAImage& image)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!image.isContig || !image.put.contig || compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG ||
        image.bitspersample > 16)
        return false;
    switch (image.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_SEPARATED:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// The widest row decoded: a row is held as 32-bit pixels.
constexpr std::uint64_t kMaxRowPixels = std::uint64_t(1) << 26;
// The most a block of LZW, Deflate or JPEG bytes expands to (a run of one value coded
// by LZW with 12-bit codes comes nearest).
constexpr std::uint64_t kMaxExpansion = 4096;

std::string StorageProblem(TIFF* tiff, std::uint64_t nFileSize)
{
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
    const std::string size = "가로 " + std::to_string(width) + ", 세로 " + std::to_string(length) + " 화소";
    if (width > kMaxRowPixels)
        return "영상의 폭이 너무 커서(" + size + ") 읽을 수 없습니다.";
    const bool bTiled = TIFFIsTiled(tiff) != 0;
    const std::uint32_t nBlocks = bTiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint64_t* offsets = nullptr;
    std::uint64_t* counts = nullptr;
    if (nBlocks == 0 || !TIFFGetField(tiff, bTiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tiff, bTiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets || !counts)
        return "영상 자료가 어디 있는지 머리부에 없습니다. 파일이 손상되었습니다.";
    std::uint64_t nStored = 0;
    for (std::uint32_t i = 0; i < nBlocks; ++i) {
        if (offsets[i] > nFileSize || counts[i] > nFileSize - offsets[i])
            return "영상 자료가 파일 끝을 넘습니다(" + std::to_string(i + 1) + "번째 " + (bTiled ? "타일" : "띠") +
                   "). 파일이 잘렸습니다.";
        nStored += counts[i];
    }
    const std::uint64_t nBlockBytes =
        bTiled ? std::uint64_t(TIFFTileSize64(tiff)) : std::uint64_t(TIFFStripSize64(tiff));
    const std::uint64_t nRaw = bTiled ? nBlockBytes * nBlocks : std::uint64_t(TIFFScanlineSize64(tiff)) * length;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // How far each coding can expand its bytes at most; the fax codings (bounded by
    // rows, not bytes) and the general-purpose ones of no practical bound are not held
    // to a ratio.
    std::uint64_t nExpansion = 0;
    switch (compression) {
    case COMPRESSION_NONE:
        nExpansion = 1;
        break;
    case COMPRESSION_PACKBITS:
        nExpansion = 64;
        break;
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_JPEG:
        nExpansion = kMaxExpansion;
        break;
    default:
        break;
    }
    // Uncompressed strips hold every byte; a coded block may end short of its last row.
    const std::uint64_t nSlack = compression == COMPRESSION_NONE ? 0 : nBlockBytes;
    if (nExpansion > 0 && nRaw > nStored * nExpansion + nSlack)
        return "머리부의 크기(" + size + ")에 비해 파일에 담긴 영상 자료가 너무 적습니다. 파일이 손상되었습니다.";
    return std::string();
}

std::uint64_t FileSizeOf(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : std::uint64_t(size);
}

} // namespace

std::string MXTiffFileProblem(const std::string& path)
{
    SilenceTiffDiagnostics();
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return std::string();
    std::string problem = StorageProblem(tiff, FileSizeOf(path));
    TIFFClose(tiff);
    return problem.empty() ? problem : path + ": " + problem;
}

bool CBridgeTiff::PrepareDecoding()
{
    if (m_eMode != DecodeMode::Unknown)
        return m_eMode != DecodeMode::None;
    m_eMode = DecodeMode::None;
    // Nothing is decoded, and no buffer is sized, for data the file does not hold.
    if (!StorageProblem(m_pTiff, FileSizeOf(m_strPath)).empty())
        return false;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(m_pTiff, message))
        return false;
    std::unique_ptr<_TIFFRGBAImage, RgbaImageEnd> image(new TIFFRGBAImage());
    // A failed start is ended like any other (the image is zeroed, the end frees only
    // what was made).
    if (!TIFFRGBAImageBegin(image.get(), m_pTiff, 0, message))
        return false;
    // Rows come in the file's own order, never flipped window by window.
    image->req_orientation = image->orientation;
    const bool bSingleRows = TakesSingleRows(m_pTiff, *image);
    if (TIFFIsTiled(m_pTiff))
        m_eMode = bSingleRows ? DecodeMode::Tiles : DecodeMode::WholeTiles;
    else
        m_eMode = bSingleRows ? DecodeMode::Scanlines : DecodeMode::WholeRows;
    m_pImage = std::move(image);
    return true;
}

bool CBridgeTiff::ReadScanline(std::uint32_t nRow, unsigned char* raw)
{
    const tmsize_t scanline = TIFFScanlineSize(m_pTiff);
    if (nRow < m_rowCache.size() && !m_rowCache[nRow].empty()) {
        std::copy(m_rowCache[nRow].begin(), m_rowCache[nRow].end(), raw);
        return true;
    }
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const std::uint32_t stripStart = rowsPerStrip > 0 ? nRow / rowsPerStrip * rowsPerStrip : 0;
    // The rows of a tall strip are kept as they are decoded (within a budget): a view
    // that moves up then finds them instead of decoding the strip from its top again.
    const bool bKeep = rowsPerStrip > kTallStripRows;
    if (bKeep && m_rowCache.size() < ImageLength())
        m_rowCache.resize(ImageLength());
    const auto keep = [&](std::uint32_t row) {
        if (!bKeep || !m_rowCache[row].empty())
            return;
        if (m_nCachedRowBytes + std::size_t(scanline) > kRowCacheBytes) {
            for (auto& kept : m_rowCache)
                std::vector<std::uint8_t>().swap(kept);
            m_nCachedRowBytes = 0;
        }
        m_rowCache[row].assign(raw, raw + scanline);
        m_nCachedRowBytes += std::size_t(scanline);
    };
    // Compressed strips are decoded from their first row on, one row after another:
    // the library neither skips rows nor goes back. A row above the last one decoded
    // starts its strip again; rows on from it continue the decoding.
    if (m_nNextRow > nRow) {
        if (TIFFSetDirectory(m_pTiff, TIFFCurrentDirectory(m_pTiff)) != 1)
            return false;
        m_nNextRow = stripStart;
    }
    m_nNextRow = std::max(m_nNextRow, stripStart);
    for (; m_nNextRow < nRow; ++m_nNextRow) {
        if (TIFFReadScanline(m_pTiff, raw, m_nNextRow, 0) < 0)
            return false;
        keep(m_nNextRow);
    }
    if (TIFFReadScanline(m_pTiff, raw, nRow, 0) < 0)
        return false;
    keep(nRow);
    m_nNextRow = nRow + 1;
    return true;
}

bool CBridgeTiff::ReadScanlines(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out)
{
    const std::uint32_t width = ImageWidth();
    const tmsize_t scanline = TIFFScanlineSize(m_pTiff);
    if (scanline <= 0)
        return false;
    m_raw.resize((std::size_t(scanline) + 7) / 8);
    m_pixels.resize(width);
    auto* raw = reinterpret_cast<unsigned char*>(m_raw.data());
    for (std::uint32_t r = 0; r < h; ++r) {
        if (!ReadScanline(y + r, raw))
            return false;
        m_pImage->put.contig(m_pImage.get(), m_pixels.data(), 0, y + r, width, 1, 0, 0, raw);
        std::uint32_t* row = out + std::size_t(r) * w;
        for (std::uint32_t c = 0; c < w; ++c)
            row[c] = ToArgb(m_pixels[x + c]);
    }
    return true;
}

bool CBridgeTiff::ReadTiles(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out)
{
    std::uint32_t tileWidth = 0, tileLength = 0;
    const tmsize_t tileRowBytes = TIFFTileRowSize(m_pTiff);
    const tmsize_t tileBytes = TIFFTileSize(m_pTiff);
    if (!TIFFGetField(m_pTiff, TIFFTAG_TILEWIDTH, &tileWidth) ||
        !TIFFGetField(m_pTiff, TIFFTAG_TILELENGTH, &tileLength) || tileWidth == 0 || tileLength == 0 ||
        tileRowBytes <= 0 || tileBytes < tileRowBytes * tmsize_t(tileLength))
        return false;
    m_raw.resize((std::size_t(tileBytes) + 7) / 8);
    m_pixels.resize(tileWidth);
    auto* raw = reinterpret_cast<unsigned char*>(m_raw.data());
    const std::uint64_t right = std::uint64_t(x) + w, bottom = std::uint64_t(y) + h;
    for (std::uint64_t ty = y / tileLength * std::uint64_t(tileLength); ty < bottom; ty += tileLength)
        for (std::uint64_t tx = x / tileWidth * std::uint64_t(tileWidth); tx < right; tx += tileWidth) {
            if (TIFFReadTile(m_pTiff, raw, std::uint32_t(tx), std::uint32_t(ty), 0, 0) < 0)
                return false;
            // Each row of the tile is converted whole, from its first byte.
            for (std::uint64_t r = std::max<std::uint64_t>(y, ty); r < std::min(bottom, ty + tileLength); ++r) {
                m_pImage->put.contig(m_pImage.get(), m_pixels.data(), 0, 0, tileWidth, 1, 0, 0,
                                     raw + tmsize_t(r - ty) * tileRowBytes);
                std::uint32_t* row = out + (r - y) * w;
                for (std::uint64_t c = std::max<std::uint64_t>(x, tx); c < std::min(right, tx + tileWidth); ++c)
                    row[c - x] = ToArgb(m_pixels[c - tx]);
            }
        }
    return true;
}

bool CBridgeTiff::ReadAligned(std::uint32_t x0, std::uint32_t x1, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                              std::uint32_t h, std::uint32_t* out)
{
    const std::uint32_t span = x1 - x0;
    m_pixels.resize(std::size_t(span) * h);
    m_pImage->row_offset = static_cast<int>(y);
    m_pImage->col_offset = static_cast<int>(x0);
    if (TIFFRGBAImageGet(m_pImage.get(), m_pixels.data(), span, h) != 1)
        return false;
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint32_t* in = m_pixels.data() + std::size_t(r) * span + (x - x0);
        std::uint32_t* row = out + std::size_t(r) * w;
        for (std::uint32_t c = 0; c < w; ++c)
            row[c] = ToArgb(in[c]);
    }
    return true;
}

bool CBridgeTiff::ReadRGB(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out)
{
    if (!m_pTiff || w == 0 || h == 0)
        return false;
    const std::uint32_t width = ImageWidth();
    const std::uint32_t length = ImageLength();
    if (x >= width || y >= length || w > width - x || h > length - y || !PrepareDecoding())
        return false;
    switch (m_eMode) {
    case DecodeMode::Scanlines:
        return ReadScanlines(x, y, w, h, out);
    case DecodeMode::WholeRows:
        // The library counts a column offset in bytes of 8-bit samples: only whole rows
        // come out right for every bit depth.
        return ReadAligned(0, width, x, y, w, h, out);
    case DecodeMode::Tiles:
        return ReadTiles(x, y, w, h, out);
    case DecodeMode::WholeTiles: {
        // From the first column of a tile the library starts every tile row at its
        // first byte.
        std::uint32_t tileWidth = 0;
        if (!TIFFGetField(m_pTiff, TIFFTAG_TILEWIDTH, &tileWidth) || tileWidth == 0)
            return false;
        const std::uint32_t x0 = x / tileWidth * tileWidth;
        const std::uint64_t end = (std::uint64_t(x) + w + tileWidth - 1) / tileWidth * tileWidth;
        return ReadAligned(x0, static_cast<std::uint32_t>(std::min<std::uint64_t>(end, width)), x, y, w, h, out);
    }
    default:
        return false;
    }
}

bool CBridgeTiff::GetPixelTransform(MXPixelTransform& transform) const
{
    std::vector<double> matrix;
    if (GetField(MX_TAG_MODEL_TRANSFORMATION, matrix) && matrix.size() >= 16) {
        transform.a[0] = matrix[3];
        transform.a[1] = matrix[0];
        transform.a[2] = matrix[1];
        transform.a[3] = matrix[7];
        transform.a[4] = matrix[4];
        transform.a[5] = matrix[5];
        return true;
    }
    std::vector<double> scale;
    std::vector<double> tiepoint;
    if (!GetField(MX_TAG_MODEL_PIXEL_SCALE, scale) || scale.size() < 2 || !GetField(MX_TAG_MODEL_TIEPOINT, tiepoint) ||
        tiepoint.size() < 6)
        return false;
    // The tie point puts the raster position (I, J) at the map point (X, Y).
    transform = MXPixelTransform::NorthUp(tiepoint[3] - tiepoint[0] * scale[0], tiepoint[4] + tiepoint[1] * scale[1],
                                          scale[0], scale[1]);
    return true;
}
