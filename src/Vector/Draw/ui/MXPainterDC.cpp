/*
 * Carries out the device context's calls through a QPainter. The setters store a value and return
 * the former one; background, mode, raster operation and origin also go to the painter at once if
 * it is active, otherwise Begin hands them over. Pen, brush and font wait until a drawing call
 * needs them and are skipped when the painter already has them. The marks of what was applied must
 * therefore match the painter: code that sets its pen, brush or font directly has to update or
 * clear them.
 */
#include "Vector/Draw/ui/MXPainterDC.h"

#include "Vector/Draw/ui/MXFontCache.h"

#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>

// Red is in the lowest byte: 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte is
// ignored and the colour is opaque.
QColor MXColorFromRef(std::uint32_t crColor)
{
    return QColor(int(crColor & 0xFF), int((crColor >> 8) & 0xFF), int((crColor >> 16) & 0xFF));
}

std::uint32_t MXRefFromColor(const QColor& color)
{
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) | (std::uint32_t(color.blue()) << 16);
}

namespace {

// Both exclusive-or modes restore the pixels when the same shape is drawn twice, since (d ^ s) ^ s
// = d, and the same holds with s inverted.
QPainter::CompositionMode CompositionOf(MXRasterOp op)
{
    switch (op) {
    case MXRasterOp::Xor:
        return QPainter::RasterOp_SourceXorDestination;
    case MXRasterOp::NotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

CMXPainterDC::CMXPainterDC(QPaintDevice* device) : m_pDevice(device) {}

void CMXPainterDC::Begin()
{
    // QPainter::begin resets the painter to its defaults, so the stored state must be handed over
    // after it.
    m_painter.begin(m_pDevice);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (m_bBkColorSet)
        m_painter.setBackground(MXColorFromRef(m_crBackground));
    if (m_bBkModeSet)
        m_painter.setBackgroundMode(m_bTransparent ? Qt::TransparentMode : Qt::OpaqueMode);
    if (m_bRasterOpSet)
        m_painter.setCompositionMode(CompositionOf(m_rop));
    if (m_bOriginSet)
        m_painter.setTransform(QTransform::fromTranslate(-m_ptOrigin.x(), -m_ptOrigin.y()));
}

CMXPainterDC::~CMXPainterDC() = default;

CMXPen CMXPainterDC::SetPen(const CMXPen& pen)
{
    return std::exchange(m_pen, pen);
}

CMXBrush CMXPainterDC::SetBrush(const CMXBrush& brush)
{
    return std::exchange(m_brush, brush);
}

std::uint32_t CMXPainterDC::SetTextColor(std::uint32_t crColor)
{
    return std::exchange(m_crText, crColor);
}

std::uint32_t CMXPainterDC::SetBkColor(std::uint32_t crColor)
{
    m_bBkColorSet = true;
    if (m_painter.isActive())
        m_painter.setBackground(MXColorFromRef(crColor));
    return std::exchange(m_crBackground, crColor);
}

bool CMXPainterDC::SetBkTransparent(bool bTransparent)
{
    m_bBkModeSet = true;
    if (m_painter.isActive())
        m_painter.setBackgroundMode(bTransparent ? Qt::TransparentMode : Qt::OpaqueMode);
    return std::exchange(m_bTransparent, bTransparent);
}

MXRasterOp CMXPainterDC::SetRasterOp(MXRasterOp op)
{
    m_bRasterOpSet = true;
    if (m_painter.isActive())
        m_painter.setCompositionMode(CompositionOf(op));
    return std::exchange(m_rop, op);
}

QPoint CMXPainterDC::SetWindowOrg(QPoint origin)
{
    m_bOriginSet = true;
    // Replaces the transform, so origins do not add up. With origin (100, 50) the point (100, 50)
    // lands on pixel (0, 0).
    if (m_painter.isActive())
        m_painter.setTransform(QTransform::fromTranslate(-origin.x(), -origin.y()));
    return std::exchange(m_ptOrigin, origin);
}

void CMXPainterDC::ApplyPen()
{
    // The flag is needed besides the comparison: before the first call m_appliedPen has a value
    // the painter was never given.
    if (m_bPenApplied && m_appliedPen == m_pen)
        return;
    QPen pen(MXColorFromRef(m_pen.crColor));
    // At least 1, because the dash lengths below are divided by it.
    const int nWidth = m_pen.nWidth < 1 ? 1 : m_pen.nWidth;
    pen.setWidth(nWidth);
    if (m_pen.nWidth > 1) {
        pen.setCapStyle(m_pen.bFlatCap ? Qt::FlatCap : Qt::RoundCap);
        pen.setJoinStyle(m_pen.bFlatCap ? Qt::MiterJoin : Qt::RoundJoin);
    } else {
        // QPen's default square cap would reach past the ends of each dash.
        pen.setCapStyle(Qt::FlatCap);
    }
    const std::vector<double> dashes = MXDashPattern(m_pen.nStyle);
    if (!dashes.empty()) {
        // Qt measures dashes in pen widths; the map's dash lengths are pixels.
        QList<qreal> pattern;
        // A dash of 6 pixels under a pen 3 wide becomes 2.
        for (double d : dashes)
            pattern.append(d / nWidth);
        pen.setDashPattern(pattern);
    }
    Painter().setPen(pen);
    m_appliedPen = m_pen;
    m_bPenApplied = true;
}

void CMXPainterDC::ApplyBrush(bool bUseBrush)
{
    // Without the brush a default-made one is compared and applied instead; m_brush itself stays
    // as set for the next shape.
    const CMXBrush wanted = bUseBrush ? m_brush : CMXBrush{};
    if (m_bBrushApplied && m_appliedBrush == wanted)
        return;
    if (!wanted.bNull)
        Painter().setBrush(MXColorFromRef(wanted.crColor));
    else
        Painter().setBrush(Qt::NoBrush);
    m_appliedBrush = wanted;
    m_bBrushApplied = true;
}

void CMXPainterDC::Polyline(const QPoint* points, int nCount)
{
    if (nCount < 1)
        return;
    ApplyPen();
    // drawPolyline draws nothing for a single point, so that case becomes a dot.
    if (nCount == 1)
        Painter().drawPoint(points[0]);
    else
        Painter().drawPolyline(points, nCount);
}

void CMXPainterDC::Polygon(const QPoint* points, int nCount)
{
    if (nCount < 1)
        return;
    ApplyPen();
    ApplyBrush(true);
    Painter().drawPolygon(points, nCount, Qt::OddEvenFill);
}

void CMXPainterDC::PaintRings(const std::vector<std::vector<QPoint>>& rings)
{
    if (m_brush.bNull)
        return;
    // All rings as one odd-even polygon: after each further ring the outline goes back
    // to the first ring's start, so every bridge is run both ways and cancels out.
    m_bridged.clear();
    // Rings a0 a1 a2 and b0 b1 b2 give a0 a1 a2 a0 b0 b1 b2 b0 a0: the bridge a0-b0 is run out and
    // back. A ring inside another becomes a hole by the odd-even rule.
    QPoint start;
    bool bFirst = true;
    for (const auto& ring : rings) {
        if (ring.size() < 3)
            continue;
        m_bridged.insert(m_bridged.end(), ring.begin(), ring.end());
        // A ring that already ends at its first point is not closed twice.
        if (ring.back() != ring.front())
            m_bridged.push_back(ring.front());
        if (bFirst)
            start = ring.front();
        else
            m_bridged.push_back(start);
        bFirst = false;
    }
    if (m_bridged.empty())
        return;
    // Only the fill is wanted. The painter loses its pen here, so the mark is cleared and the next
    // ApplyPen hands the pen over again.
    Painter().setPen(Qt::NoPen);
    m_bPenApplied = false;
    ApplyBrush(true);
    Painter().drawPolygon(m_bridged.data(), int(m_bridged.size()), Qt::OddEvenFill);
}

// With a pen of one pixel, Qt's outline covers one pixel more than its width and height. A 10 x 10
// rectangle is thus passed on as 9 x 9 and covers 10 pixels each way.
void CMXPainterDC::Ellipse(const QRect& rect)
{
    ApplyPen();
    ApplyBrush(true);
    // The rectangle's right and bottom edges are outside, as the width and height say.
    const QRect outline(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    // An ellipse of three pixels or less fills its whole box (a point's 3 x 3 dot); the
    // painter's own would leave the corners out.
    if (rect.width() <= 3 && rect.height() <= 3)
        Painter().drawRect(outline);
    else
        Painter().drawEllipse(outline);
}

// Draws the full closed ellipse, leaving out the brush that is set.
void CMXPainterDC::Arc(const QRect& rect)
{
    ApplyPen();
    ApplyBrush(false);
    Painter().drawEllipse(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1));
}

// The kept pointer leads into the calling thread's font cache, which drops no entry while the
// thread runs; a context must therefore stay on one thread for its text.
CMXCachedFont& CMXPainterDC::Font(const CMXFont& font)
{
    // The escapement turns the painter, not the font.
    if (!m_pLastFont || m_lastFont.nHeight != font.nHeight || m_lastFont.nWidth != font.nWidth ||
        m_lastFont.nWeight != font.nWeight || m_lastFont.strFace != font.strFace) {
        m_pLastFont = &MXGetCachedFont(font);
        m_lastFont = font;
    }
    return *m_pLastFont;
}

const QString& CMXPainterDC::ToQString(const std::string& text)
{
    // The null check serves the first call: an empty text equals the initial m_lastText although
    // nothing was converted yet.
    if (text != m_lastText || m_lastQText.isNull()) {
        m_lastQText = QString::fromUtf8(text.data(), qsizetype(text.size()));
        m_lastText = text;
    }
    return m_lastQText;
}

void CMXPainterDC::ApplyTextPen()
{
    // Text takes only the colour of the pen; the line pen of that colour serves.
    const CMXPen lines = std::exchange(m_pen, CMXPen{MX_PS_SOLID, 1, m_crText, false});
    ApplyPen();
    // Only m_pen goes back; the painter keeps the text pen until the next ApplyPen finds that
    // m_appliedPen differs.
    m_pen = lines;
}

void CMXPainterDC::TextOut(const CMXFont& font, QPoint point, const std::string& text)
{
    const CMXCachedFont& cached = Font(font);
    // Tracked apart from m_pLastFont, which measuring a text also moves without touching the
    // painter.
    if (m_pPainterFont != &cached) {
        Painter().setFont(cached.font);
        m_pPainterFont = &cached;
    }
    ApplyTextPen();
    const QString& qtext = ToQString(text);
    if (font.nEscapement == 0) {
        // The point is the top left of the text cell, while drawText wants the baseline, hence the
        // ascent.
        Painter().drawText(point.x(), point.y() + cached.metrics.ascent(), qtext);
        return;
    }
    // Font and pen were set before the save, so the restore takes back only the turn and the marks
    // stay true.
    Painter().save();
    Painter().translate(point);
    // The escapement is in tenths of a degree, counter-clockwise, and Qt turns clockwise: 900
    // becomes -90 and the text runs upwards.
    Painter().rotate(-font.nEscapement / 10.0);
    Painter().drawText(0, cached.metrics.ascent(), qtext);
    Painter().restore();
}

// Measures without starting to paint. The size is that of the unturned text, whatever the
// escapement.
QSize CMXPainterDC::GetTextExtent(const CMXFont& font, const std::string& text)
{
    CMXCachedFont& cached = Font(font);
    return QSize(cached.Width(text, ToQString(text)), cached.metrics.height());
}

int CMXPainterDC::GetMaxCharWidth(const CMXFont& font, bool bCommon)
{
    const CMXCachedFont& cached = Font(font);
    // Stretched as the font is (the metrics may leave the stretch out).
    const double dStretch = std::max(100, cached.font.stretch()) / 100.0;
    // ASCII characters and Hangul syllables take at most an em (a quarter more, for faces
    // put in place of missing ones); the face's widest glyph bounds any other.
    const double dWidest = bCommon ? 1.25 * cached.font.pixelSize() : cached.metrics.maxWidth();
    // An em of 16 pixels at stretch 150 gives 1.25 x 16 x 1.5 = 30, plus 1 = 31. A stretch below
    // 100 counts as 100, so that the bound does not come out too small.
    return int(std::ceil(dWidest * dStretch)) + 1;
}
