#pragma once
// The device context the renderer draws through: the few drawing primitives and the
// bits of state (pen, brush, text colour, raster operation, window origin) that map
// drawing needs. Two implementations: CMXPainterDC draws with QPainter on a QImage,
// CMXRecordingDC records the primitives so that tests can assert what was drawn.
//
// Colours are 0x00BBGGRR values as the data stores them. Points are device pixels;
// the window origin is subtracted from every point before it reaches the device.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

// Pen styles: 0 solid and the four built-in dash styles.
enum MXPenStyle : int
{
    MX_PS_SOLID = 0,
    MX_PS_DASH = 1,
    MX_PS_DOT = 2,
    MX_PS_DASHDOT = 3,
    MX_PS_DASHDOTDOT = 4,
};

struct CMXPen
{
    int nStyle = MX_PS_SOLID;
    int nWidth = 1;
    std::uint32_t crColor = 0;
    // Flat line ends; wide dashed pens are made so and keep their dash lengths in pixels.
    bool bFlatCap = false;
    bool operator==(const CMXPen&) const = default;
};

struct CMXBrush
{
    // A brush that paints nothing.
    bool bNull = true;
    std::uint32_t crColor = 0;
    bool operator==(const CMXBrush&) const = default;
    static CMXBrush Solid(std::uint32_t crColor) { return {false, crColor}; }
};

struct CMXFont
{
    std::string strFace;
    // Height of the character cell in pixels; width 0 gives the face's natural width.
    int nHeight = 0;
    int nWidth = 0;
    // Tenths of a degree, counter-clockwise.
    int nEscapement = 0;
    int nWeight = 700;
    bool operator==(const CMXFont&) const = default;
};

// Raster operations of line, fill and text drawing.
enum class MXRasterOp
{
    Copy,   // the pen's colour
    Xor,    // pen XOR screen
    NotXor, // NOT (pen XOR screen)
};

// The dash array of a built-in dash style in pixels (dash, gap, ...); empty for solid.
std::vector<double> MXDashPattern(int nStyle);

class CMXDeviceContext
{
public:
    virtual ~CMXDeviceContext() = default;

    // Each Set returns what was set before, so callers can restore it.
    virtual CMXPen SetPen(const CMXPen& pen) = 0;
    virtual CMXPen GetPen() const = 0;
    virtual CMXBrush SetBrush(const CMXBrush& brush) = 0;
    virtual std::uint32_t SetTextColor(std::uint32_t crColor) = 0;
    virtual std::uint32_t SetBkColor(std::uint32_t crColor) = 0;
    // Text cells painted with the background colour (opaque) or not (transparent).
    virtual bool SetBkTransparent(bool bTransparent) = 0;
    virtual MXRasterOp SetRasterOp(MXRasterOp op) = 0;
    virtual QPoint SetWindowOrg(QPoint origin) = 0;
    virtual QPoint GetWindowOrg() const = 0;

    // Stroked with the pen, point after point, not closed.
    virtual void Polyline(const QPoint* points, int nCount) = 0;
    // One ring filled (odd-even) with the brush and outlined with the pen.
    virtual void Polygon(const QPoint* points, int nCount) = 0;
    // The odd-even union of the rings painted with the brush, no outline: a pixel
    // covered by an even number of rings stays unpainted.
    virtual void PaintRings(const std::vector<std::vector<QPoint>>& rings) = 0;
    // Ellipse inscribed in the rectangle (right and bottom exclusive), filled with the
    // brush and outlined with the pen; Arc strokes the same outline only.
    virtual void Ellipse(const QRect& rect) = 0;
    virtual void Arc(const QRect& rect) = 0;
    // The text with the font's cell's top-left corner at the point, turned by the
    // escapement about that corner, in the text colour.
    virtual void TextOut(const CMXFont& font, QPoint point, const std::string& text) = 0;
    // Width and height of the text's cell, unturned.
    virtual QSize GetTextExtent(const CMXFont& font, const std::string& text) = 0;
    // The widest advance a character of the font may take, in pixels: any character, or
    // (bCommon) an ASCII character or a Hangul syllable.
    virtual int GetMaxCharWidth(const CMXFont& font, bool bCommon) = 0;
};
