#include "view/MXImageTileCanvas.h"

#include "Vector/Draw/ui/MXPainterDC.h"

#include <QPainter>

#include <utility>

namespace {

// The picture's pixels seen through an image object of the tile's own: a painter may
// not share its device with another painter.
struct TileImage
{
    QImage image;
};

class CTilePainterDC : private TileImage, public CMXPainterDC
{
public:
    CTilePainterDC(QImage view, const QRect& tile, std::uint32_t crBackground)
        : TileImage{std::move(view)}, CMXPainterDC(&image)
    {
        Painter().setClipRect(tile);
        SetBkColor(crBackground);
    }
};

} // namespace

CMXImageTileCanvas::CMXImageTileCanvas(QImage& image, std::uint32_t crBackground)
    : m_pBits(image.bits()), m_nWidth(image.width()), m_nHeight(image.height()), m_nBytesPerLine(image.bytesPerLine()),
      m_format(image.format()), m_crBackground(crBackground)
{}

std::unique_ptr<CMXDeviceContext> CMXImageTileCanvas::OpenTile(const QRect& tile)
{
    QImage view(m_pBits, m_nWidth, m_nHeight, m_nBytesPerLine, m_format);
    return std::make_unique<CTilePainterDC>(std::move(view), tile, m_crBackground);
}
