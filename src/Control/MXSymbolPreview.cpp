/*
 * Draws one symbol into an off-screen picture and copies that picture at each repaint. SetSymbol
 * marks the picture dirty, paintEvent asks UpdatePicture for it, and DrawSymbol runs when the
 * picture is dirty or differs in size from the control. The renderer borrows the data set and the
 * device context for the length of one drawing.
 */
#include "Control/MXSymbolPreview.h"

#include "Control/MXMainWindowMessage.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXSymbolLibrary.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
// These three values read the same with red or blue in the lowest byte.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlack = 0x000000;
} // namespace

CMXSymbolPreview::CMXSymbolPreview(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(0);
    // Qt then does not erase the background before a repaint, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The picture is marked dirty even when the pointer is the same, so passing a symbol again after
// changing it redraws it.
void CMXSymbolPreview::SetSymbol(const CMXSymbol* symbol)
{
    m_pSymbol = symbol;
    m_dib.SetDirty(1);
    update();
}

CMXMBR CMXSymbolPreview::PreviewWindow(const CMXSymbol& symbol, int cx, int cy)
{
    CMXMBR box;
    for (CMXEntity* entity : symbol.m_mxEntityList) {
        if (!entity)
            continue;
        // A negative width or height marks a box that has not been worked out yet; it is computed
        // before it joins the union.
        if (entity->m_mxMBR.GetWidth() < 0.0 || entity->m_mxMBR.GetHeight() < 0.0)
            entity->UpdateMBR();
        box.Union(entity->m_mxMBR);
    }
    return MXSymbolPreviewWindow(box, cx, cy);
}

const CMXDibSurface& CMXSymbolPreview::UpdatePicture()
{
    if (!m_pSymbol || width() <= 0 || height() <= 0) {
        m_dib.DeleteBitmap();
        return m_dib;
    }
    // A resized control needs a picture of its new size.
    if (m_dib.IsDirty() || m_dib.GetWidth() != width() || m_dib.GetHeight() != height())
        DrawSymbol();
    return m_dib;
}

void CMXSymbolPreview::DrawSymbol()
{
    const int cx = width();
    const int cy = height();
    // A failed creation returns before the dirty mark is cleared and before the drawing is
    // counted.
    if (!m_dib.Create(cx, cy, 24))
        return;
    m_dib.FillRect(QRect(0, 0, cx, cy), kBlack);
    // The renderer looks up the text styles, symbols and line styles of the drawing in the
    // active data set.
    m_draw.m_pCurrentEngine = reinterpret_cast<CMXVectorEngine*>(MXSendToMainWindow(UWM_MX_GET_ACTIVE_DATA_SET, 0, 0));
    CMXPainterDC dc(&m_dib.GetImage());
    dc.SetBkColor(kBlack);
    dc.SetPen(CMXPen{MX_PS_SOLID, 1, kWhite, false});
    dc.SetBrush(CMXBrush::Solid(kGreen));
    m_draw.m_pDC = &dc;
    m_draw.m_nLogPixelsX = logicalDpiX();
    m_draw.m_nLogPixelsY = logicalDpiY();
    const CMXMBR window = PreviewWindow(*m_pSymbol, cx, cy);
    m_draw.SetViewport(0, 0, cx, cy);
    m_draw.SetWorldWindow(window);
    m_draw.m_mbrSymbolSource = window;
    m_draw.m_mbrSymbolTarget = window;
    m_draw.m_pInsert = nullptr;
    const std::uint32_t crOldText = dc.SetTextColor(kWhite);
    m_draw.DrawSymbolEntities(m_pSymbol->m_mxEntityList);
    dc.SetTextColor(crOldText);
    // The device context is a local object and the data set belongs to the main window, so the
    // renderer must not keep either pointer past this call.
    m_draw.m_pDC = nullptr;
    m_draw.m_pCurrentEngine = nullptr;
    m_dib.SetDirty(0);
    ++m_nDrawCount;
}

void CMXSymbolPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const CMXDibSurface& picture = UpdatePicture();
    if (picture.HasBitmap())
        painter.drawImage(0, 0, picture.GetImage());
}
