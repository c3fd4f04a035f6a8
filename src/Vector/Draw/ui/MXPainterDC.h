#pragma once
// The device context over QPainter: draws on a QImage (or any paint device) without
// antialiasing, so that pixels are exact and raster operations can undo themselves.
#include "Vector/Draw/MXDC.h"

#include <QPainter>
#include <QString>

#include <string>

class QPaintDevice;
struct CMXCachedFont;

class CMXPainterDC : public CMXDeviceContext
{
public:
    // The device must outlive the context. Painting begins with the first drawing (or
    // the first call of Painter()), so that a context nothing is drawn through leaves its
    // device untouched (a picture shared with others is then not copied); it ends when the
    // context is destroyed.
    explicit CMXPainterDC(QPaintDevice* device);
    ~CMXPainterDC() override;
    CMXPainterDC(const CMXPainterDC&) = delete;
    CMXPainterDC& operator=(const CMXPainterDC&) = delete;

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
    QSize GetTextExtent(const CMXFont& font, const std::string& text) override;
    int GetMaxCharWidth(const CMXFont& font, bool bCommon) override;

    QPainter& Painter()
    {
        if (!m_painter.isActive())
            Begin();
        return m_painter;
    }

private:
    // Begins painting on the device with the state set so far.
    void Begin();

    // The painter's pen and brush follow the context's lazily: map drawing selects a
    // pen per entity, mostly the same one.
    void ApplyPen();
    void ApplyBrush(bool bUseBrush);

    QPaintDevice* m_pDevice = nullptr;
    QPainter m_painter;
    // The background, its mode, the raster operation and the origin as set: the painter
    // takes each when painting begins (those never set keep the painter's own).
    bool m_bBkColorSet = false;
    bool m_bBkModeSet = false;
    bool m_bRasterOpSet = false;
    bool m_bOriginSet = false;
    CMXPen m_pen;
    CMXBrush m_brush;
    std::uint32_t m_crText = 0;
    std::uint32_t m_crBackground = 0xFFFFFF;
    bool m_bTransparent = false;
    MXRasterOp m_rop = MXRasterOp::Copy;
    QPoint m_ptOrigin;
    // What the painter holds now; a pen or brush equal to it is not handed over again.
    bool m_bPenApplied = false;
    CMXPen m_appliedPen;
    bool m_bBrushApplied = false;
    CMXBrush m_appliedBrush;
    // Reused for the rings of one filled area.
    std::vector<QPoint> m_bridged;
    // Map texts come in long runs of one font and colour, many with the same words:
    // the font is handed to the painter only when it changes, the last text's
    // conversion is kept for its output, and the text pen goes through ApplyPen.
    CMXCachedFont& Font(const CMXFont& font);
    const QString& ToQString(const std::string& text);
    void ApplyTextPen();
    CMXFont m_lastFont;
    CMXCachedFont* m_pLastFont = nullptr;
    const CMXCachedFont* m_pPainterFont = nullptr;
    std::string m_lastText;
    QString m_lastQText;
};

// QColor of a 0x00BBGGRR value.
QColor MXColorFromRef(std::uint32_t crColor);
// The 0x00BBGGRR value of a colour.
std::uint32_t MXRefFromColor(const QColor& color);
