/*
 * Works out where a map sheet lands on the printer's page and which part of the map is printed at
 * a chosen scale. MXLayoutAtScale runs the chain: MXCalcPageLayout places the rectangles,
 * MXFitScale derives the scale at which the window fills them, and MXScaleWindow resizes the
 * window to the wanted scale. The settings come from the profile through Load, and MXCorrectMargin
 * keeps an edited margin within the paper. MXCalcPreviewRects shrinks the same rectangles for the
 * screen, and MXFrameOutline gives the frame in map units.
 */
#include "Utility/MXPrintLayout.h"

#include "Platform/Profile.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr const char* kSection = "PrintConfiguration";
constexpr double kHundredthsMmPerInch = 2540.0;
// Paper two opposite margins must leave between them, in millimetres.
constexpr int kMinPaperMm = 20;

// Rounds to the nearest pixel: 20 mm is 2000 hundredths, which at 600 dpi gives 472.4 and so 472.
int HundredthsMmToPixels(double dHundredths, double dDpi)
{
    return static_cast<int>(std::lround(dHundredths * dDpi / kHundredthsMmPerInch));
}

// The way back rounds too, so a round trip is not exact: 472 pixels at 600 dpi give 1998, not
// 2000. The negated test also turns away a resolution that is not a number.
int PixelsToHundredthsMm(int nPixels, double dDpi)
{
    if (!(dDpi > 0.0))
        return 0;
    return static_cast<int>(std::lround(nPixels * kHundredthsMmPerInch / dDpi));
}

// Clamps before the cast, because converting a double outside the range of int is undefined. A
// value that is not a number fails the first comparison and becomes INT_MIN. The cast drops the
// fraction towards zero.
int TruncToInt(double d)
{
    if (!(d > double(INT_MIN)))
        return INT_MIN;
    if (!(d < double(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(d);
}

// A missing key gives 20 mm and a negative stored value becomes 0, so loaded margins cannot push
// the layout outside the page.
int ReadMargin(const char* key)
{
    return std::max(0, MXProfile::GetProfileInt(kSection, key, 20));
}

// Positive amounts move each side outwards; callers pass negative ones to shrink.
MXPrintRect Grown(const MXPrintRect& rect, int l, int t, int r, int b)
{
    return {rect.left - l, rect.top - t, rect.right + r, rect.bottom + b};
}

} // namespace

int MXPrintPage::MmToPixelsX(int nMm) const
{
    return HundredthsMmToPixels(nMm * 100.0, dDpiX);
}

int MXPrintPage::MmToPixelsY(int nMm) const
{
    return HundredthsMmToPixels(nMm * 100.0, dDpiY);
}

int MXPrintPage::PixelsToHundredthsMmX(int nPixels) const
{
    return PixelsToHundredthsMm(nPixels, dDpiX);
}

int MXPrintPage::PixelsToHundredthsMmY(int nPixels) const
{
    return PixelsToHundredthsMm(nPixels, dDpiY);
}

void MXPrintSettings::Load()
{
    m_bUseBoundary = MXProfile::GetProfileInt(kSection, "UseBoundary", 1) != 0;
    m_nMarginTop = ReadMargin("MarginTop");
    m_nMarginLeft = ReadMargin("MarginLeft");
    m_nMarginRight = ReadMargin("MarginRight");
    m_nMarginBottom = ReadMargin("MarginBottom");
    m_bUseComment = MXProfile::GetProfileInt(kSection, "UseComment", 0) != 0;
    m_bUseTitle = MXProfile::GetProfileInt(kSection, "UseTitle", 0) != 0;
    m_strCommentString = MXProfile::GetProfileString(kSection, "CommentString", "");
    m_strTitleString = MXProfile::GetProfileString(kSection, "TitleString", "");
    // 0 stands for "not set yet" and is replaced by the fit scale in MXLayoutAtScale; negative
    // stored values are folded into it.
    m_nScale = std::max(0, MXProfile::GetProfileInt(kSection, "Scale", 0));
    m_bUseFrame = MXProfile::GetProfileInt(kSection, "UseFrame", 1) != 0;
    m_nFrameTop = ReadMargin("FrameTop");
    m_nFrameLeft = ReadMargin("FrameLeft");
    m_nFrameRight = ReadMargin("FrameRight");
    m_nFrameBottom = ReadMargin("FrameBottom");
    m_bDetail = MXProfile::GetProfileInt(kSection, "Detail", 0) != 0;
}

void MXPrintSettings::Save() const
{
    // The keys and the section must match those in Load, or a setting falls back to its default at
    // the next start.
    MXProfile::WriteProfileInt(kSection, "Scale", m_nScale);
    MXProfile::WriteProfileInt(kSection, "Detail", m_bDetail ? 1 : 0);
    MXProfile::WriteProfileInt(kSection, "UseBoundary", m_bUseBoundary ? 1 : 0);
    MXProfile::WriteProfileInt(kSection, "UseTitle", m_bUseTitle ? 1 : 0);
    MXProfile::WriteProfileString(kSection, "TitleString", m_strTitleString);
    MXProfile::WriteProfileInt(kSection, "UseComment", m_bUseComment ? 1 : 0);
    MXProfile::WriteProfileString(kSection, "CommentString", m_strCommentString);
    MXProfile::WriteProfileInt(kSection, "MarginTop", m_nMarginTop);
    MXProfile::WriteProfileInt(kSection, "MarginLeft", m_nMarginLeft);
    MXProfile::WriteProfileInt(kSection, "MarginRight", m_nMarginRight);
    MXProfile::WriteProfileInt(kSection, "MarginBottom", m_nMarginBottom);
    MXProfile::WriteProfileInt(kSection, "FrameTop", m_nFrameTop);
    MXProfile::WriteProfileInt(kSection, "FrameLeft", m_nFrameLeft);
    MXProfile::WriteProfileInt(kSection, "FrameRight", m_nFrameRight);
    MXProfile::WriteProfileInt(kSection, "FrameBottom", m_nFrameBottom);
    MXProfile::WriteProfileInt(kSection, "UseFrame", m_bUseFrame ? 1 : 0);
}

// Example at 254 dpi, where 1 mm is 10 pixels: on a page of 2300 x 2970 with all margins 20 mm and
// the frame on, inner first becomes 400..1900 by 400..2570. A window of 384 x 256 m gives q =
// 1/256 and a map of 1500 x 1000, at 400..1900 by 985..1985. Inner then ends as 200..2100 by
// 785..2185.
void MXCalcPageLayout(const MXPrintSettings& settings, const MXPrintPage& page, const CMXMBR& window,
                      MXPrintRect& inner, MXPrintRect& map)
{
    const int frameLeft = page.MmToPixelsX(settings.m_nFrameLeft);
    const int frameTop = page.MmToPixelsY(settings.m_nFrameTop);
    const int frameRight = page.MmToPixelsX(settings.m_nFrameRight);
    const int frameBottom = page.MmToPixelsY(settings.m_nFrameBottom);
    const MXPrintRect paper = page.Rect();
    inner = Grown(paper, -page.MmToPixelsX(settings.m_nMarginLeft), -page.MmToPixelsY(settings.m_nMarginTop),
                  -page.MmToPixelsX(settings.m_nMarginRight), -page.MmToPixelsY(settings.m_nMarginBottom));
    // The frame band lies inside the margins: a window that fills the width or height
    // would otherwise put the frame line on the paper's edge, where no printer prints.
    if (settings.m_bUseFrame)
        inner = Grown(inner, -frameLeft, -frameTop, -frameRight, -frameBottom);
    // The window in millimetres of map units, whole.
    const double w = std::trunc(window.GetWidth() * 1000.0);
    const double h = std::trunc(window.GetHeight() * 1000.0);
    // Guards the divisions below; it also catches windows under 1 mm, which the truncation has
    // turned into 0.
    if (w > 0.0 && h > 0.0 && inner.Width() > 0 && inner.Height() > 0) {
        // The smaller ratio wins, so the map touches inner in one direction and has room to spare
        // in the other.
        const double q = std::min(inner.Width() / w, inner.Height() / h);
        const double cx = (inner.left + inner.right) / 2.0;
        const double cy = (inner.top + inner.bottom) / 2.0;
        map = {TruncToInt(cx - q * w / 2), TruncToInt(cy - q * h / 2), TruncToInt(cx + q * w / 2),
               TruncToInt(cy + q * h / 2)};
    } else {
        map = inner;
    }
    // The band is rebuilt around the map rather than left at the page margins, so the frame line
    // keeps its distance when the map is narrower or lower than the room it had.
    if (settings.m_bUseFrame)
        inner = Grown(map, frameLeft, frameTop, frameRight, frameBottom);
}

int MXFitScale(const MXPrintPage& page, const MXPrintRect& map, const CMXMBR& window)
{
    const int cx = page.PixelsToHundredthsMmX(map.Width());
    const double width = window.GetWidth();
    if (cx <= 0 || !(width > 0.0))
        return 0;
    // Window width in millimetres over paper width in hundredths, times 100. A 384 m window on a
    // map 1500 pixels wide at 254 dpi (150 mm) gives 384000 / 15000 * 100 = 2560.
    return std::max(0, TruncToInt(width * 1000.0 / cx * 100.0));
}

CMXMBR MXScaleWindow(const CMXMBR& window, int nScale, int nFitScale)
{
    if (nScale <= 0 || nFitScale <= 0 || nScale == nFitScale)
        return window;
    // Wanting 1 : 5120 where 1 : 2560 fits gives factor 2: twice the width and height of map go
    // into the same paper rectangle. One factor for both directions keeps the aspect, so the map
    // rectangle still suits the scaled window.
    const double factor = double(nScale) / double(nFitScale);
    const CMXVertex c = window.GetCentre();
    const double w = window.GetWidth() * factor;
    const double h = window.GetHeight() * factor;
    CMXMBR scaled(c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2);
    // The four-number constructor receives no heights, so the z range is carried over by hand.
    scaled.m_vtMin.z = window.m_vtMin.z;
    scaled.m_vtMax.z = window.m_vtMax.z;
    return scaled;
}

MXPrintLayoutRecord MXLayoutAtScale(MXPrintSettings& settings, const MXPrintPage& page, const CMXMBR& window,
                                    const CMXVectorEngine* pDataSet)
{
    MXPrintLayoutRecord record;
    MXCalcPageLayout(settings, page, window, record.rcInner, record.rcMap);
    const int nFit = MXFitScale(page, record.rcMap, window);
    // Writes the fit scale back into the caller's settings, so later calls treat it as a chosen
    // scale. If the fit is 0 as well, MXScaleWindow returns the window unchanged.
    if (settings.m_nScale == 0)
        settings.m_nScale = nFit;
    record.mbrWindow = MXScaleWindow(window, settings.m_nScale, nFit);
    record.mbrFrameLayer = MXSheetLayerExtent(pDataSet);
    return record;
}

// Hands out a reference, so MXCorrectMargin can read and change a margin through the same call.
int& MXMarginValue(MXPrintSettings& settings, MXPrintMargin margin)
{
    switch (margin) {
    case MXPrintMargin::Top:
        return settings.m_nMarginTop;
    case MXPrintMargin::Left:
        return settings.m_nMarginLeft;
    case MXPrintMargin::Bottom:
        return settings.m_nMarginBottom;
    case MXPrintMargin::Right:
        return settings.m_nMarginRight;
    case MXPrintMargin::FrameTop:
        return settings.m_nFrameTop;
    case MXPrintMargin::FrameLeft:
        return settings.m_nFrameLeft;
    case MXPrintMargin::FrameBottom:
        return settings.m_nFrameBottom;
    case MXPrintMargin::FrameRight:
        break;
    }
    return settings.m_nFrameRight;
}

bool MXCorrectMargin(MXPrintSettings& settings, MXPrintMargin edited, const MXPrintPage& page)
{
    // Top and bottom, left and right lie two apart in the order of the enumeration.
    const int nEdited = static_cast<int>(edited);
    // The upper bits keep the group, page margins or frame, and the lower two step to the opposite
    // side. FrameLeft is 5: 5 & ~3 is 4, (5 + 2) & 3 is 3, together 7, FrameRight. Reordering the
    // enumeration would break this.
    const auto opposite = static_cast<MXPrintMargin>((nEdited & ~3) | ((nEdited + 2) & 3));
    const bool bVertical = edited == MXPrintMargin::Top || edited == MXPrintMargin::Bottom ||
                           edited == MXPrintMargin::FrameTop || edited == MXPrintMargin::FrameBottom;
    const int nPaper =
        bVertical ? page.PixelsToHundredthsMmY(page.nHeight) / 100 : page.PixelsToHundredthsMmX(page.nWidth) / 100;
    int& value = MXMarginValue(settings, edited);
    const int nOpposite = MXMarginValue(settings, opposite);
    // On paper 230 mm wide with 20 mm opposite, an entry of 200 fails since 210 < 220, and becomes
    // 230 - 20 - 20 = 190. Just this pair is weighed; page margins and frame margins are not added
    // together.
    if (nPaper - kMinPaperMm >= value + nOpposite)
        return false;
    const int nCorrected = std::max(0, nPaper - nOpposite - kMinPaperMm);
    // The value may already be 0 when the opposite margin alone takes too much paper; then nothing
    // changes and the caller is told so.
    if (nCorrected == value)
        return false;
    value = nCorrected;
    return true;
}

MXPrintPreviewRects MXCalcPreviewRects(const MXPrintRect& client, const MXPrintRect& page, const MXPrintRect& inner,
                                       const MXPrintRect& map, int nScale, int nFitScale, bool bUseFrame)
{
    // Leaves 2 percent of the preview area free on each side.
    const int dx = static_cast<int>(0.02 * client.Width());
    const int dy = static_cast<int>(0.02 * client.Height());
    const MXPrintRect c{client.left + dx, client.top + dy, client.right - dx, client.bottom - dy};
    MXPrintPreviewRects rects{c, c, c};
    // Guards the divisions below; without room all three rectangles are the reduced client area.
    if (page.Width() <= 0 || page.Height() <= 0 || c.Width() <= 0 || c.Height() <= 0)
        return rects;
    const double q = std::min(double(c.Width()) / page.Width(), double(c.Height()) / page.Height());
    const double cx = (c.left + c.right) / 2.0;
    const double cy = (c.top + c.bottom) / 2.0;
    const MXPrintRect paper{TruncToInt(cx - q * page.Width() / 2), TruncToInt(cy - q * page.Height() / 2),
                            TruncToInt(cx + q * page.Width() / 2), TruncToInt(cy + q * page.Height() / 2)};
    // Left and top are measured from the paper's left and top, right and bottom from its right and
    // bottom, so a rectangle equal to the page lands exactly on the paper.
    auto onPaper = [&](const MXPrintRect& r) {
        return MXPrintRect{TruncToInt(paper.left + q * r.left), TruncToInt(paper.top + q * r.top),
                           TruncToInt(paper.right - q * (page.right - r.right)),
                           TruncToInt(paper.bottom - q * (page.bottom - r.bottom))};
    };
    MXPrintRect innerP = onPaper(inner);
    MXPrintRect mapP = onPaper(map);
    // Taken before the map is resized, so the frame keeps its distance afterwards. The right and
    // bottom values are normally negative, as the map ends inside inner; subtracting them further
    // down moves those sides outwards.
    const MXPrintRect band{mapP.left - innerP.left, mapP.top - innerP.top, mapP.right - innerP.right,
                           mapP.bottom - innerP.bottom};
    if (nScale > 0 && nFitScale > 0) {
        // A larger denominator draws the map smaller: 150 pixels at fit 2560 and scale 5120 become
        // 75. The product is formed in 64 bits, as pixels times a scale can exceed an int.
        const long long w = static_cast<long long>(mapP.Width()) * nFitScale / nScale;
        const long long h = static_cast<long long>(mapP.Height()) * nFitScale / nScale;
        const long long mx = (mapP.left + mapP.right) / 2;
        const long long my = (mapP.top + mapP.bottom) / 2;
        // A scale below the fit would make the map larger than its room, so each side is held at
        // inner.
        mapP = {static_cast<int>(std::max<long long>(innerP.left, mx - w / 2)),
                static_cast<int>(std::max<long long>(innerP.top, my - h / 2)),
                static_cast<int>(std::min<long long>(innerP.right, mx + w / 2)),
                static_cast<int>(std::min<long long>(innerP.bottom, my + h / 2))};
    }
    if (bUseFrame)
        innerP = {mapP.left - band.left, mapP.top - band.top, mapP.right - band.right, mapP.bottom - band.bottom};
    return {paper, innerP, mapP};
}

CMXMBR MXSheetLayerExtent(const CMXVectorEngine* pDataSet)
{
    if (!pDataSet)
        return CMXMBR();
    // The order is the preference: "7334" counts only when "H001" is absent, and the first layer
    // found is taken whatever its extent.
    for (const char* name : {"H001", "7334"})
        if (const CMXSystemLayer* layer = pDataSet->FindSystemLayerByName(name))
            return layer->m_mxMBR;
    return CMXMBR();
}

CMXMBR MXFrameOutline(const CMXVectorEngine& dataSet, const MXPrintSettings& settings, int nScale)
{
    // Starts from the whole data set, which stays in use when neither layer exists, unlike
    // MXSheetLayerExtent, which gives an empty extent then.
    CMXMBR outline = dataSet.m_mxMBR;
    for (const char* name : {"H001", "7334"}) {
        if (const CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name)) {
            outline = layer->m_mxMBR;
            break;
        }
    }
    // Millimetres on paper at 1 : scale in whole map units.
    auto units = [nScale](int nMm) { return static_cast<double>(static_cast<long long>(nMm) * nScale / 1000); };
    // Map y grows upwards, so the top margin raises the maximum, the reverse of the pixel
    // rectangles above. At 1 : 5120 a 20 mm margin is 20 * 5120 / 1000 = 102 units, the fraction
    // dropped.
    outline.m_vtMax.y += units(settings.m_nFrameTop);
    outline.m_vtMin.y -= units(settings.m_nFrameBottom);
    outline.m_vtMin.x -= units(settings.m_nFrameLeft);
    outline.m_vtMax.x += units(settings.m_nFrameRight);
    return outline;
}
