#include "ImageEngine/MXBridgeTiff.h"

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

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

void CBridgeTiff::Close()
{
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

bool CBridgeTiff::ReadRGB(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out)
{
    if (!m_pTiff || w == 0 || h == 0)
        return false;
    const std::uint32_t width = ImageWidth();
    const std::uint32_t length = ImageLength();
    if (x >= width || y >= length || w > width - x || h > length - y)
        return false;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(m_pTiff, message))
        return false;
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, m_pTiff, 0, message))
        return false;
    image.req_orientation = ORIENTATION_TOPLEFT;
    image.row_offset = static_cast<int>(y);
    image.col_offset = static_cast<int>(x);
    const bool bRead = TIFFRGBAImageGet(&image, out, w, h) == 1;
    TIFFRGBAImageEnd(&image);
    if (!bRead)
        return false;
    // The library packs 0xAABBGGRR; the drawing side wants 0xFFRRGGBB.
    const std::size_t count = std::size_t(w) * h;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = out[i];
        out[i] = 0xFF000000u | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
    }
    return true;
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
