#pragma once
// A device context that draws nothing and records every primitive with the state it
// was drawn in. Tests assert on the record; text is measured by a fixed rule (below)
// so that text placement can be checked to the pixel.
#include "Vector/Draw/MXDC.h"

struct CMXRecordedPrimitive
{
    enum Kind
    {
        Polyline,
        Polygon,
        PaintRings,
        Ellipse,
        Arc,
        Text,
    };
    Kind kind = Polyline;
    CMXPen pen;
    CMXBrush brush;
    std::uint32_t crText = 0;
    MXRasterOp rop = MXRasterOp::Copy;
    // Device points, the window origin already applied (one list except for PaintRings).
    std::vector<std::vector<QPoint>> rings;
    QRect rect;
    CMXFont font;
    std::string text;
    QPoint point;
};

class CMXRecordingDC : public CMXDeviceContext
{
public:
    CMXPen SetPen(const CMXPen& pen) override;
    CMXPen GetPen() const override { return m_pen; }
    CMXBrush SetBrush(const CMXBrush& brush) override;
    std::uint32_t SetTextColor(std::uint32_t crColor) override;
    std::uint32_t SetBkColor(std::uint32_t crColor) override;
    bool SetBkTransparent(bool bTransparent) override;
    MXRasterOp SetRasterOp(MXRasterOp op) override;
    QPoint SetWindowOrg(QPoint origin) override;
    QPoint GetWindowOrg() const override { return m_ptOrigin; }

    void Polyline(const QPoint* points, int nCount) override;
    void Polygon(const QPoint* points, int nCount) override;
    void PaintRings(const std::vector<std::vector<QPoint>>& rings) override;
    void Ellipse(const QRect& rect) override;
    void Arc(const QRect& rect) override;
    void TextOut(const CMXFont& font, QPoint point, const std::string& text) override;
    // Width = CP949 bytes x (the font's width, or half its height when 0); height = the
    // font's height.
    QSize GetTextExtent(const CMXFont& font, const std::string& text) override;
    // Two CP949 bytes' width.
    int GetMaxCharWidth(const CMXFont& font, bool bCommon) override;

    std::vector<CMXRecordedPrimitive> m_primitives;
    CMXBrush m_brush;
    std::uint32_t m_crText = 0;
    std::uint32_t m_crBackground = 0;
    bool m_bTransparent = false;
    MXRasterOp m_rop = MXRasterOp::Copy;

private:
    CMXRecordedPrimitive& Record(CMXRecordedPrimitive::Kind kind);
    QPoint ToDevice(QPoint p) const { return p - m_ptOrigin; }

    CMXPen m_pen;
    QPoint m_ptOrigin;
};
