#pragma once
// The layout of a printed map sheet: where on the printer's page the map goes, the band
// around it for the frame, the title and the comment, and which part of the map is
// printed so that it comes out at the chosen scale 1 : N. Plain arithmetic on device
// pixels of the printer and on map units (metres); the printer is described by its
// printable area and resolution, so the same layout serves the dialog, the preview, a
// PDF file and a real printer.
//
// The print settings live in the profile section "PrintConfiguration".
#include "Vector/Data/MXMBR.h"

#include <string>

class CMXVectorEngine;

// A rectangle in device pixels; right and bottom lie just outside it.
struct MXPrintRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const MXPrintRect&) const = default;
};

// The printer's printable area in device pixels (the page starts at its top-left
// corner) and its resolution in dots per inch.
struct MXPrintPage
{
    int nWidth = 0;
    int nHeight = 0;
    double dDpiX = 0.0;
    double dDpiY = 0.0;

    MXPrintRect Rect() const { return {0, 0, nWidth, nHeight}; }
    // Millimetres on paper in device pixels, rounded.
    int MmToPixelsX(int nMm) const;
    int MmToPixelsY(int nMm) const;
    // Device pixels in hundredths of a millimetre, rounded; 0 without a resolution.
    int PixelsToHundredthsMmX(int nPixels) const;
    int PixelsToHundredthsMmY(int nPixels) const;
};

struct MXPrintSettings
{
    int m_nMarginTop = 20;
    int m_nMarginLeft = 20;
    int m_nMarginRight = 20;
    int m_nMarginBottom = 20;
    bool m_bUseComment = false;
    bool m_bUseTitle = false;
    std::string m_strCommentString;
    std::string m_strTitleString;
    // Denominator N of 1 : N; 0 until set, then the scale that fits the window.
    int m_nScale = 0;
    bool m_bUseBoundary = true;
    bool m_bUseFrame = true;
    // Distances in millimetres from the map to the frame line ("Use Frame Layer").
    int m_nFrameTop = 20;
    int m_nFrameLeft = 20;
    int m_nFrameRight = 20;
    int m_nFrameBottom = 20;
    // The dialog opens with its lower part shown.
    bool m_bDetail = false;

    // Every key of "PrintConfiguration", with the defaults above for missing keys.
    void Load();
    // Writes every key.
    void Save() const;
};

// What the view's page drawing takes from a layout.
struct MXPrintLayoutRecord
{
    // The band around the map (the page minus the margins, or the map plus the frame
    // margins); the drawing is clipped to it.
    MXPrintRect rcInner;
    // Where the map is drawn, with the aspect ratio of the window.
    MXPrintRect rcMap;
    // The part of the map printed, in map units.
    CMXMBR mbrWindow;
    // Extent of the sheet boundary layer of the data set; empty when it has none.
    CMXMBR mbrFrameLayer;
};

// Places the map: inner is the page shrunk by the frame margins (Use Frame Layer) or by
// the margins, map the largest rectangle of the window's aspect centred in it, and with
// Use Frame Layer inner becomes the map grown by the frame margins. A window without
// width or height, or an inner rectangle without room, gives the map all of inner.
void MXCalcPageLayout(const MXPrintSettings& settings, const MXPrintPage& page, const CMXMBR& window,
                      MXPrintRect& inner, MXPrintRect& map);
// The denominator at which the window's width exactly fills the map's width on paper;
// 0 when the map has no width or the window none.
int MXFitScale(const MXPrintPage& page, const MXPrintRect& map, const CMXMBR& window);
// The window grown or shrunk about its centre by nScale / nFitScale, so that printed
// into a map rectangle that fits it at nFitScale it comes out at nScale. Unchanged when
// either is not positive or they are equal.
CMXMBR MXScaleWindow(const CMXMBR& window, int nScale, int nFitScale);
// The layout the print takes: page layout, the scale set to the fit scale when it is 0,
// the window scaled to it, and the data set's sheet boundary extent.
MXPrintLayoutRecord MXLayoutAtScale(MXPrintSettings& settings, const MXPrintPage& page, const CMXMBR& window,
                                    const CMXVectorEngine* pDataSet);

// The eight margin edits; the order pairs each with its opposite.
enum class MXPrintMargin
{
    Top,
    Left,
    Bottom,
    Right,
    FrameTop,
    FrameLeft,
    FrameBottom,
    FrameRight,
};
// The setting a margin edit shows.
int& MXMarginValue(MXPrintSettings& settings, MXPrintMargin margin);
// Two opposite margins leave at least 20 mm of paper between them: when they do not,
// the edited one gives way (never below 0). True when it was corrected.
bool MXCorrectMargin(MXPrintSettings& settings, MXPrintMargin edited, const MXPrintPage& page);

// The page, inner and map rectangles drawn small in a preview area, the map grown or
// shrunk by the fit scale over the scale about its centre and kept inside inner.
struct MXPrintPreviewRects
{
    MXPrintRect paper;
    MXPrintRect inner;
    MXPrintRect map;
};
MXPrintPreviewRects MXCalcPreviewRects(const MXPrintRect& client, const MXPrintRect& page, const MXPrintRect& inner,
                                       const MXPrintRect& map, int nScale, int nFitScale, bool bUseFrame);

// The extent of the sheet boundary layer ("H001", else "7334"); empty when there is
// neither or no data set.
CMXMBR MXSheetLayerExtent(const CMXVectorEngine* pDataSet);
// The outline of the printed frame: the sheet boundary layer's extent (else the data
// set's), grown by the frame margins as map units at the scale (whole units, truncated).
CMXMBR MXFrameOutline(const CMXVectorEngine& dataSet, const MXPrintSettings& settings, int nScale);
