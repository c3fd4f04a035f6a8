/*
 * Creates, drops and fills the off-screen picture; the image and its bit count change together,
 * and dropping the picture marks it dirty.
 */
#include "Vector/Draw/ui/MXDibSurface.h"

#include "Vector/Draw/ui/MXPainterDC.h"

#include <QPainter>
#include <QRect>

CMXDibSurface::~CMXDibSurface() = default;

bool CMXDibSurface::Create(int nWidth, int nHeight, int nBitCount)
{
    // Runs before the checks, so a refused size also loses the old picture.
    DeleteBitmap();
    if (nWidth <= 0 || nHeight <= 0 || (nBitCount != 24 && nBitCount != 32))
        return false;
    m_image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    if (m_image.isNull())
        return false;
    m_nBitCount = nBitCount;
    return true;
}

void CMXDibSurface::DeleteBitmap()
{
    m_bDirty = 1;
    m_image = QImage();
    m_nBitCount = 0;
}

void CMXDibSurface::FillRect(const QRect& rect, std::uint32_t crColor)
{
    if (m_image.isNull())
        return;
    QPainter painter(&m_image);
    painter.fillRect(rect.intersected(m_image.rect()), MXColorFromRef(crColor));
}
