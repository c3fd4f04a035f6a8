#pragma once
// An off-screen picture with a dirty flag that tells its owner whether the picture must
// be rendered again before it is shown. The map view keeps a back surface (the rendered
// map) and a front one (map plus highlight); the print job, the index bar and the
// symbol preview keep one each. Owners paint on the image through a CMXPainterDC.
//
// The picture is a QImage of 32-bit pixels (0xFFRRGGBB, rows top-down): the fast format
// of Qt's raster painter. The 24-bit row layout of a bitmap file is what GetStride
// describes, for owners that exchange rows with such files.
#include <QImage>

class QRect;

class CMXDibSurface
{
public:
    CMXDibSurface() = default;
    virtual ~CMXDibSurface();
    CMXDibSurface(const CMXDibSurface&) = delete;
    CMXDibSurface& operator=(const CMXDibSurface&) = delete;

    // Replaces any previous picture (which marks the surface dirty) by one of the size.
    // False, with no picture, for a zero or negative size or when memory runs out. Only
    // 24 and 32 bits per pixel are offered; both give the 32-bit image.
    bool Create(int nWidth, int nHeight, int nBitCount);
    // Dirty, and no picture.
    void DeleteBitmap();
    bool HasBitmap() const { return !m_image.isNull(); }
    void SetDirty(int bDirty) { m_bDirty = bDirty; }
    int IsDirty() const { return m_bDirty; }
    // Fills the rectangle (clipped to the picture) with the 0x00BBGGRR colour.
    void FillRect(const QRect& rect, std::uint32_t crColor);

    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    int GetBitCount() const { return m_nBitCount; }
    QImage& GetImage() { return m_image; }
    const QImage& GetImage() const { return m_image; }

    // Bytes per row of a bitmap file of the width and bit count: padded to 4 bytes.
    static int GetStride(int nWidth, int nBitCount) { return ((nBitCount * nWidth + 31) / 32) * 4; }

private:
    int m_bDirty = 1;
    int m_nBitCount = 0;
    QImage m_image;
};
