/*
 * Turns drawing calls into a list of primitives instead of painting them. The setters only change
 * the current state; each drawing call goes through Record, which stamps that state on a new
 * primitive, then adds its own geometry or text. State must therefore be set before the call it is
 * meant for. Text measures are computed from the font's numbers alone.
 */
#include "Vector/Draw/MXRecordingDC.h"

#include "Platform/Encoding.h"

#include <utility>

// Hands back the pen it replaces, so a caller can restore it later; the other setters work
// likewise.
CMXPen CMXRecordingDC::SetPen(const CMXPen& pen)
{
    return std::exchange(m_pen, pen);
}

CMXBrush CMXRecordingDC::SetBrush(const CMXBrush& brush)
{
    return std::exchange(m_brush, brush);
}

std::uint32_t CMXRecordingDC::SetTextColor(std::uint32_t crColor)
{
    return std::exchange(m_crText, crColor);
}

std::uint32_t CMXRecordingDC::SetBkColor(std::uint32_t crColor)
{
    return std::exchange(m_crBackground, crColor);
}

bool CMXRecordingDC::SetBkTransparent(bool bTransparent)
{
    return std::exchange(m_bTransparent, bTransparent);
}

MXRasterOp CMXRecordingDC::SetRasterOp(MXRasterOp op)
{
    return std::exchange(m_rop, op);
}

QPoint CMXRecordingDC::SetWindowOrg(QPoint origin)
{
    return std::exchange(m_ptOrigin, origin);
}

// Copies the state, so later setter calls leave primitives already recorded unchanged.
CMXRecordedPrimitive& CMXRecordingDC::Record(CMXRecordedPrimitive::Kind kind)
{
    CMXRecordedPrimitive& p = m_primitives.emplace_back();
    p.kind = kind;
    p.pen = m_pen;
    p.brush = m_brush;
    p.crText = m_crText;
    p.rop = m_rop;
    return p;
}

void CMXRecordingDC::Polyline(const QPoint* points, int nCount)
{
    CMXRecordedPrimitive& p = Record(CMXRecordedPrimitive::Polyline);
    // With nCount 0 the primitive is still recorded, holding one empty ring.
    p.rings.emplace_back();
    for (int i = 0; i < nCount; ++i)
        p.rings.back().push_back(ToDevice(points[i]));
}

void CMXRecordingDC::Polygon(const QPoint* points, int nCount)
{
    CMXRecordedPrimitive& p = Record(CMXRecordedPrimitive::Polygon);
    p.rings.emplace_back();
    for (int i = 0; i < nCount; ++i)
        p.rings.back().push_back(ToDevice(points[i]));
}

void CMXRecordingDC::PaintRings(const std::vector<std::vector<QPoint>>& rings)
{
    CMXRecordedPrimitive& p = Record(CMXRecordedPrimitive::PaintRings);
    for (const auto& ring : rings) {
        p.rings.emplace_back();
        for (const QPoint& q : ring)
            p.rings.back().push_back(ToDevice(q));
    }
}

void CMXRecordingDC::Ellipse(const QRect& rect)
{
    // The window origin is subtracted now: with origin (10, 5), a left edge at 30 is stored as 20.
    Record(CMXRecordedPrimitive::Ellipse).rect = rect.translated(-m_ptOrigin);
}

void CMXRecordingDC::Arc(const QRect& rect)
{
    Record(CMXRecordedPrimitive::Arc).rect = rect.translated(-m_ptOrigin);
}

void CMXRecordingDC::TextOut(const CMXFont& font, QPoint point, const std::string& text)
{
    CMXRecordedPrimitive& p = Record(CMXRecordedPrimitive::Text);
    p.font = font;
    p.point = ToDevice(point);
    p.text = text;
}

QSize CMXRecordingDC::GetTextExtent(const CMXFont& font, const std::string& text)
{
    // Without a width, half the height is used: height 12 gives 6, so a CP949 length of 4 measures
    // 24.
    const int nCharWidth = font.nWidth > 0 ? font.nWidth : font.nHeight / 2;
    return QSize(int(CMXEncoding::Cp949Length(text)) * nCharWidth, font.nHeight);
}

int CMXRecordingDC::GetMaxCharWidth(const CMXFont& font, bool /*bCommon*/)
{
    // Two units of the width GetTextExtent uses, as a double-byte CP949 character takes.
    return 2 * (font.nWidth > 0 ? font.nWidth : font.nHeight / 2);
}
