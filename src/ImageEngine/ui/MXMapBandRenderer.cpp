/*
 * Renders one horizontal band of the map export page and turns it into bytes that are either 255
 * for pure white or 0 for anything else. MXInstallMapBandRenderer registers RenderBand as the
 * export's callback. Drawing uses coordinates of the whole page, and only the origin moves from
 * band to band, so neighbouring bands join without a shift.
 */
#include "ImageEngine/ui/MXMapBandRenderer.h"

#include "ImageEngine/MXImgEngine.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXViewSettings.h"

#include <QImage>

namespace {

// Entities that begin just outside the band (wide pens, texts, symbols) still reach
// into it: the band's cull window is widened by this many pixels.
constexpr int kCullMargin = 256;

bool RenderBand(CMXMapFileSet& fileSet, const CMXMBR& window, int nTop, int nRows, std::uint8_t* pGrey)
{
    QImage band(MXMapPage::kWidth, nRows, QImage::Format_RGB32);
    // A QImage is null when nRows is not positive or memory runs out; nothing has been changed or
    // written by then.
    if (band.isNull())
        return false;
    band.fill(Qt::white);
    std::vector<CMXVectorEngine*> dataSets;
    for (CMXVectorEngine* dataSet : fileSet.m_dataSets)
        if (dataSet)
            dataSets.push_back(dataSet);
    // The page is drawn as on a white background, whatever the view shows.
    const bool bWhite = MXIsWhiteBackground();
    MXSetWhiteBackground(true);
    {
        CMXPainterDC dc(&band);
        dc.SetWindowOrg(QPoint(0, nTop));
        dc.SetBkColor(0xFFFFFF);
        CMXDraw draw;
        draw.m_pDC = &dc;
        draw.m_crBackground = 0xFFFFFF;
        draw.m_nLogPixelsX = draw.m_nLogPixelsY = 1;
        draw.SetViewport(MXMapPage::kMapLeft, MXMapPage::kMapTop, MXMapPage::kMapRight, MXMapPage::kMapBottom);
        draw.SetWorldWindow(window);
        // World y grows upwards, so the band's lower edge gives the minimum corner. With nTop 1000
        // and nRows 100, a is taken at page row 1356 and b at 744.
        const CMXVertex a = draw.DeviceToWorld(QPoint(-kCullMargin, nTop + nRows + kCullMargin));
        const CMXVertex b = draw.DeviceToWorld(QPoint(MXMapPage::kWidth + kCullMargin, nTop - kCullMargin));
        draw.SetCullWindow(CMXMBR(a.x, a.y, b.x, b.y));
        draw.DrawDataSets(dataSets, fileSet.GetActive());
        draw.m_pDC = nullptr;
    }
    MXSetWhiteBackground(bWhite);
    // pGrey must hold nRows * kWidth bytes, packed without row padding. Even 0xFEFEFE becomes 0.
    for (int y = 0; y < nRows; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(band.constScanLine(y));
        std::uint8_t* out = pGrey + std::size_t(y) * MXMapPage::kWidth;
        for (int x = 0; x < MXMapPage::kWidth; ++x)
            out[x] = (in[x] & 0xFFFFFFu) == 0xFFFFFFu ? 255 : 0;
    }
    return true;
}

} // namespace

void MXInstallMapBandRenderer()
{
    MXSetMapBandRenderer(RenderBand);
}
