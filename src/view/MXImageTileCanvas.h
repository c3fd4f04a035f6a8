#pragma once
// The tiles of a tiled render on one picture. Each tile paints with a painter of its
// own on the picture's pixels, clipped to the tile. Every painter sees the whole
// picture, so a line is cut at the picture's edges exactly as one painter cuts it, and
// the tiles together make the picture one painter would make.
#include "Vector/Draw/MXDraw.h"

#include <QImage>

#include <cstdint>

class CMXImageTileCanvas : public CMXTileCanvas
{
public:
    // The picture must stay alive, unmoved and unpainted by others while tiles are open.
    // Each tile's context starts with the background colour (0x00BBGGRR).
    CMXImageTileCanvas(QImage& image, std::uint32_t crBackground);

    std::unique_ptr<CMXDeviceContext> OpenTile(const QRect& tile) override;

private:
    uchar* m_pBits;
    int m_nWidth;
    int m_nHeight;
    qsizetype m_nBytesPerLine;
    QImage::Format m_format;
    std::uint32_t m_crBackground;
};
