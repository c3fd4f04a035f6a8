/*
 * Keeps the list of loaded TIFF images, works out where each lies on the map, and turns one of
 * them into a one-bit copy for the screen. AddImage checks a file before listing it, and
 * ReadExtent sets both the image's pixel transform and its extent. An edited image may have a
 * temporary copy, which unloading either renames over the user's file or deletes, as the user
 * answers. PrepareScreenCopy must succeed before WorldToPixel and PixelToWorld are useful, since
 * both work from the size and window it stores.
 */
#include "ImageEngine/MXImgEngine.h"

#include "ImageEngine/MXTiffCheck.h"

#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr char kSaveImageQuestion[] = "변경된 이미지 데이터를 저장하시겠습니까? ";
constexpr char kSaveImageQuestionAll[] = "변경된 이미지 데이터를 저장하시겠습니까 ?";
constexpr char kCommitFailedReadOnly[] =
    "저장중 오류가 발생하였습니다. Image 파일이 읽기 전용인지 확인하여 주시기 바랍니다. ";
constexpr char kCommitFailedSkipped[] = "저장중 오류가 발생하였습니다. 본 파일을 저장하지 않습니다.";

// Paper size of a scan: 127 map units per inch of the resolution tags.
constexpr float kUnitsPerInch = 127.0f;
// Used when a file gives neither resolution: 1000 pixels then measure 1000 / 200 * 127 = 635 map
// units.
constexpr float kDefaultDotsPerInch = 200.0f;
// Rows decoded at once while the screen copy is made.
constexpr std::uint32_t kCopyBandRows = 64;

// The six numbers of a world file (x size, rotation, rotation, y size, x and y of the
// upper-left pixel's centre) as the pixel transform of the pixels' corners.
bool ReadWorldFile(const std::string& imagePath, MXPixelTransform& transform)
{
    // The first companion that opens decides. If its numbers cannot be read, the later extensions
    // are not tried.
    for (const char* extension : {"tfw", "tifw", "wld"}) {
        const std::string path = MXFindCompanion(imagePath, extension);
        std::ifstream in(path);
        if (!in)
            continue;
        double v[6];
        for (double& d : v)
            if (!(in >> d))
                return false;
        transform.a[1] = v[0];
        transform.a[4] = v[1];
        transform.a[2] = v[2];
        transform.a[5] = v[3];
        // Moves the origin from the pixel's centre to its corner by half a pixel along both axes.
        // With x size 2, y size -2, no rotation and a centre at (101, 199), the corner becomes
        // (100, 200).
        transform.a[0] = v[4] - 0.5 * v[0] - 0.5 * v[2];
        transform.a[3] = v[5] - 0.5 * v[1] - 0.5 * v[3];
        // A zero determinant would flatten the image to a line or a point. The transform has been
        // filled in even then, so a caller must heed the result.
        return v[0] * v[3] - v[1] * v[2] != 0.0;
    }
    return false;
}

// Takes all four corners, because under a rotation the extremes need not lie on one diagonal.
CMXMBR CornersBox(const MXPixelTransform& t, double w, double h)
{
    CMXMBR box;
    for (const auto& [c, r] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        double x = 0, y = 0;
        t.ToMap(c, r, x, y);
        box.ExtendXY(x, y);
    }
    box.m_vtMin.z = box.m_vtMax.z = 0.0;
    return box;
}

// Whether the current directory decodes to colour at all (bit depth, photometric and
// compression the library can turn into pixels).
bool IsDisplayable(CBridgeTiff& file)
{
    std::uint32_t pixel = 0;
    return file.ImageWidth() > 0 && file.ImageLength() > 0 && file.ReadRGB(0, 0, 1, 1, &pixel);
}

} // namespace

// ---- CMXImage ----

CMXImage::CMXImage(std::string path) : m_strPath(std::move(path)) {}

// Emptying first makes this a replacement, as Union alone would widen the old extent.
void CMXImage::SetExtent(const CMXMBR& extent)
{
    m_mbrExtent.SetEmpty();
    m_mbrExtent.Union(extent);
}

void CMXImage::Assign(std::uint32_t crColor, bool bShow, bool bSwitch, const std::string& path,
                      const std::string& tempPath, const CMXMBR& extent)
{
    SetColor(crColor);
    SetShown(bShow);
    SetColorSwitched(bSwitch);
    SetPath(path);
    SetTempPath(tempPath);
    SetExtent(extent);
}

// Opens the file on every call and refreshes m_transform and m_mbrExtent together. If the file
// does not open, the extent is empty and the transform keeps its former value.
CMXMBR CMXImage::ReadExtent()
{
    m_mbrExtent.SetEmpty();
    CBridgeTiff file;
    if (file.Open(GetReadPath()) < 0)
        return m_mbrExtent;
    const double w = file.ImageWidth();
    const double h = file.ImageLength();
    MXPixelTransform transform;
    std::vector<double> scale;
    // A pixel scale of exactly 1 does not count as a georeference here unless a transformation
    // matrix is present. The world file is tried next, then the resolution tags.
    const bool bPixelScaleOne = file.GetField(MX_TAG_MODEL_PIXEL_SCALE, scale) && !scale.empty() && scale[0] == 1.0;
    std::vector<double> matrix;
    const bool bMatrix = file.GetField(MX_TAG_MODEL_TRANSFORMATION, matrix);
    if ((bMatrix || !bPixelScaleOne) && file.GetPixelTransform(transform)) {
        m_transform = transform;
    } else if (ReadWorldFile(m_strPath, transform)) {
        m_transform = transform;
    } else {
        float xres = 0.0f, yres = 0.0f;
        file.GetField(MX_TAG_X_RESOLUTION, xres);
        file.GetField(MX_TAG_Y_RESOLUTION, yres);
        // A missing resolution takes the other one's value, both missing 200 dots per inch.
        if (xres <= 0.0f && yres <= 0.0f)
            xres = yres = kDefaultDotsPerInch;
        else if (xres <= 0.0f)
            xres = yres;
        else if (yres <= 0.0f)
            yres = xres;
        const double maxX = static_cast<float>(w) / xres * kUnitsPerInch;
        const double maxY = static_cast<float>(h) / yres * kUnitsPerInch;
        // Puts the lower-left corner at the origin, so the upper-left one lies at (0, maxY). The
        // tests on w and h avoid dividing by zero.
        m_transform = MXPixelTransform::NorthUp(0.0, maxY, w > 0 ? maxX / w : 1.0, h > 0 ? maxY / h : 1.0);
    }
    m_mbrExtent = CornersBox(m_transform, w, h);
    return m_mbrExtent;
}

// Unswitched, white components take the colour and others stay. Switched, black components take
// the colour and others turn black. The alpha byte is kept.
std::uint32_t CMXImage::RecolourBilevel(std::uint32_t argb, std::uint32_t crColor, bool bSwitch)
{
    // Pixel components red, green, blue against the colour's red, green, blue.
    const std::uint32_t pixel[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
    // The colour holds red in its lowest byte, while the pixel holds it in bits 16 to 23. With
    // crColor 0x0000FF, a white pixel 0xFFFFFFFF becomes 0xFFFF0000 when unswitched.
    const std::uint32_t colour[3] = {crColor & 0xFF, (crColor >> 8) & 0xFF, (crColor >> 16) & 0xFF};
    std::uint32_t out[3];
    for (int i = 0; i < 3; ++i) {
        if (!bSwitch)
            out[i] = pixel[i] == 255 ? colour[i] : pixel[i];
        else
            out[i] = pixel[i] == 0 ? colour[i] : 0;
    }
    return (argb & 0xFF000000u) | (out[0] << 16) | (out[1] << 8) | out[2];
}

// The copy stays in the image's directory, which lets CommitTempCopy rename it: /a/b.tif gives
// /a/~tempb.tif.
std::string CMXImage::TempCopyPathOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return "~temp" + path;
    return path.substr(0, slash + 1) + "~temp" + path.substr(slash + 1);
}

// ---- CMXImgEngine ----

CMXImgEngine::CMXImgEngine()
{
    Clear();
}

CMXImgEngine::~CMXImgEngine()
{
    ReleaseScreenCopy();
    Clear();
}

// Returns 1 only when the image was added. A path already listed, a file that does not open and
// one that cannot be decoded give 0 without a message, while a damaged file is reported.
int CMXImgEngine::AddImage(const std::string& path)
{
    if (HasImage(path))
        return 0;
    auto image = std::make_unique<CMXImage>(path);
    // The first image of an empty list becomes the active one.
    if (m_arrImage.empty())
        image->m_bActive = 1;
    CBridgeTiff file;
    if (file.Open(path) < 0)
        return 0;
    // A damaged file is refused with what is wrong with it.
    if (const std::string problem = MXTiffFileProblem(path); !problem.empty()) {
        MXMessageBox(problem, std::string(), MXPromptIcon::Warning);
        return 0;
    }
    std::uint16_t bits = 1;
    file.GetFieldDefaulted(MX_TAG_BITS_PER_SAMPLE, bits);
    image->m_nBitsPerSample = bits;
    // An image that cannot be decoded is refused here, once, rather than at every paint.
    if (!IsDisplayable(file))
        return 0;
    // The handle is closed first because ReadExtent opens the file for itself.
    file.Close();
    image->ReadExtent();
    // The list holds raw pointers, so ownership passes to the engine here.
    m_arrImage.push_back(image.release());
    return 1;
}

CMXImage* CMXImgEngine::FindImage(const std::string& path) const
{
    for (CMXImage* image : m_arrImage)
        if (image->m_strPath == path)
            return image;
    return nullptr;
}

CMXImage* CMXImgEngine::GetImage(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetImageCount())
        return nullptr;
    return m_arrImage[std::size_t(nIndex)];
}

CMXImage* CMXImgEngine::GetActiveImage() const
{
    for (CMXImage* image : m_arrImage)
        if (image->m_bActive == 1)
            return image;
    return nullptr;
}

// At most one image is active afterwards. A null pointer or an image not in the list leaves none
// active.
int CMXImgEngine::SetActiveImage(CMXImage* pImage)
{
    for (CMXImage* image : m_arrImage)
        image->m_bActive = image == pImage ? 1 : 0;
    return GetImageCount();
}

int CMXImgEngine::SetActiveIndex(int nIndex)
{
    for (int i = 0; i < GetImageCount(); ++i)
        m_arrImage[std::size_t(i)]->m_bActive = i == nIndex ? 1 : 0;
    return GetImageCount();
}

CMXMBR CMXImgEngine::GetActiveExtent()
{
    CMXImage* image = GetActiveImage();
    return image ? image->ReadExtent() : CMXMBR();
}

CMXMBR CMXImgEngine::GetExtentByPath(const std::string& path)
{
    CMXImage* image = FindImage(path);
    return image ? image->ReadExtent() : CMXMBR();
}

CMXMBR CMXImgEngine::GetExtentAt(int nIndex)
{
    CMXImage* image = GetImage(nIndex);
    return image ? image->ReadExtent() : CMXMBR();
}

// Reads each file again, so the cost grows with the number of images.
CMXMBR CMXImgEngine::GetTotalExtent()
{
    CMXMBR total;
    for (CMXImage* image : m_arrImage)
        total.Union(image->ReadExtent());
    return total;
}

// Deletes the image without asking about a temporary copy; UnloadImage is the call that asks.
bool CMXImgEngine::RemoveImage(const std::string& path)
{
    const auto it = std::find_if(m_arrImage.begin(), m_arrImage.end(),
                                 [&](const CMXImage* image) { return image->m_strPath == path; });
    if (it == m_arrImage.end())
        return false;
    delete *it;
    m_arrImage.erase(it);
    return true;
}

int CMXImgEngine::RemoveAt(int nIndex)
{
    if (m_arrImage.empty())
        return 0;
    if (nIndex >= 0 && nIndex < GetImageCount())
        m_arrImage.erase(m_arrImage.begin() + nIndex);
    return 1;
}

// Returns 1 when there is nothing to commit or the rename succeeded. On failure the path and flag
// of the temporary copy stay, so the commit can be tried again.
int CMXImgEngine::CommitTempCopy(CMXImage* pImage)
{
    if (!pImage)
        return 0;
    if (!pImage->m_bTempCopy)
        return 1;
    // The user's file is replaced in one step, so it is never missing; a read-only
    // file stays as it is, as the user marked it.
    if (::access(pImage->m_strPath.c_str(), F_OK) == 0 && ::access(pImage->m_strPath.c_str(), W_OK) != 0)
        return 0;
    if (std::rename(pImage->m_strTempPath.c_str(), pImage->m_strPath.c_str()) != 0)
        return 0;
    pImage->m_strTempPath.clear();
    pImage->m_bTempCopy = 0;
    return 1;
}

namespace {

// A temporary copy the user chose not to keep is deleted with the image's unloading.
void DiscardTempCopy(CMXImage& image)
{
    if (image.m_bTempCopy && !image.m_strTempPath.empty())
        std::remove(image.m_strTempPath.c_str());
    image.m_bTempCopy = 0;
    image.m_strTempPath.clear();
}

} // namespace

// After a return of 1 the pointer must not be used if the image was in the list. A failed commit
// returns 0 and keeps the image loaded with its temporary copy.
int CMXImgEngine::UnloadImage(CMXImage* pImage)
{
    if (!pImage)
        return 0;
    if (pImage->m_bTempCopy) {
        if (MXPrompt(kSaveImageQuestion, MXPromptButtons::YesNo, MXPromptAnswer::Yes) == MXPromptAnswer::Yes) {
            if (!CommitTempCopy(pImage)) {
                MXMessageBox(kCommitFailedReadOnly + std::string("\n") + pImage->m_strPath);
                return 0;
            }
        } else {
            DiscardTempCopy(*pImage);
        }
    }
    const auto it = std::find(m_arrImage.begin(), m_arrImage.end(), pImage);
    if (it != m_arrImage.end()) {
        // The object is deleted before its slot is erased, since the iterator no longer leads to
        // it afterwards.
        delete *it;
        m_arrImage.erase(it);
    }
    return 1;
}

// Asks once for each image with a temporary copy. Unlike UnloadImage, a failed commit is only
// reported, and the image is unloaded with the rest.
int CMXImgEngine::UnloadAll()
{
    if (m_arrImage.empty())
        return 0;
    for (CMXImage* image : m_arrImage) {
        if (!image->m_bTempCopy)
            continue;
        if (MXPrompt(kSaveImageQuestionAll, MXPromptButtons::YesNo, MXPromptAnswer::Yes) == MXPromptAnswer::Yes) {
            if (!CommitTempCopy(image))
                MXMessageBox(kCommitFailedSkipped + std::string("\n") + image->m_strPath);
        } else {
            DiscardTempCopy(*image);
        }
    }
    Clear();
    return 1;
}

void CMXImgEngine::Clear()
{
    for (CMXImage* image : m_arrImage)
        delete image;
    m_arrImage.clear();
    m_mbrExtent.SetEmpty();
}

// Maps a point to the nearest pixel position of the screen copy, with rows counted from the top.
// Results are not clamped, so a point outside the window gives a position outside the copy.
void CMXImgEngine::WorldToPixel(double x, double y, int& nColumn, int& nRow) const
{
    const CMXMBR& w = m_mbrCopyWindow;
    const double ww = w.GetWidth();
    const double wh = w.GetHeight();
    // In a window from 100 to 300 shown 400 pixels wide, x = 150 gives 50 * 400 / 200 = 100. The
    // added half turns the truncating cast into rounding for positive values.
    nColumn = ww > 0 ? static_cast<int>((x - w.m_vtMin.x) * m_nCopyWidth / ww + 0.5) : 0;
    nRow = wh > 0 ? static_cast<int>(m_nCopyHeight - (y - w.m_vtMin.y) * m_nCopyHeight / wh + 0.5) : 0;
}

// Gives the map point of a pixel's upper-left corner. Without a copy size it falls back to the
// window's left and top edges.
void CMXImgEngine::PixelToWorld(int nColumn, int nRow, double& x, double& y) const
{
    const CMXMBR& w = m_mbrCopyWindow;
    x = m_nCopyWidth > 0 ? w.m_vtMin.x + w.GetWidth() * nColumn / m_nCopyWidth : w.m_vtMin.x;
    y = m_nCopyHeight > 0 ? w.m_vtMax.y - w.GetHeight() * nRow / m_nCopyHeight : w.m_vtMax.y;
}

// Builds the copy in a local object and stores it only at the end, so a failed read leaves the
// previous copy and its window in place.
bool CMXImgEngine::PrepareScreenCopy(int nIndex)
{
    CMXImage* image = GetImage(nIndex);
    if (!image)
        return false;
    CBridgeTiff file;
    if (file.Open(image->GetReadPath()) < 0 || file.SetDirectory(0) <= 0)
        return false;
    const std::uint32_t w = file.ImageWidth();
    const std::uint32_t h = file.ImageLength();
    // Width and height are stored as int below, so larger values are refused.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    MXScreenCopy copy;
    copy.nWidth = static_cast<int>(w);
    copy.nHeight = static_cast<int>(h);
    // One bit per pixel, padded to whole bytes: 10 pixels need (10 + 7) / 8 = 2.
    copy.nBytesPerRow = static_cast<int>((w + 7) / 8);
    copy.bits.assign(std::size_t(copy.nBytesPerRow) * h, 0);
    const bool bBilevel = image->m_nBitsPerSample == 1;
    std::vector<std::uint32_t> band(std::size_t(w) * kCopyBandRows);
    for (std::uint32_t top = 0; top < h; top += kCopyBandRows) {
        const std::uint32_t rows = std::min(kCopyBandRows, h - top);
        if (!file.ReadRGB(0, top, w, rows, band.data()))
            return false;
        for (std::uint32_t r = 0; r < rows; ++r) {
            std::uint8_t* out = &copy.bits[std::size_t(top + r) * copy.nBytesPerRow];
            const std::uint32_t* in = &band[std::size_t(r) * w];
            for (std::uint32_t c = 0; c < w; ++c) {
                std::uint32_t p = in[c];
                if (bBilevel)
                    p = CMXImage::RecolourBilevel(p, image->m_crColor, image->m_bSwitchColor != 0);
                // A set bit means pure white, and any other colour leaves the bit 0. Column 10 is
                // byte 1 with mask 0x80 >> 2 = 0x20.
                if ((p & 0xFFFFFF) == 0xFFFFFF)
                    out[c >> 3] |= std::uint8_t(0x80 >> (c & 7));
            }
        }
    }
    m_copy = std::move(copy);
    m_nCopyWidth = m_copy.nWidth;
    m_nCopyHeight = m_copy.nHeight;
    // The window must belong to the same image as the copy's size, since WorldToPixel combines the
    // two.
    m_mbrCopyWindow = image->ReadExtent();
    return true;
}

// Frees the bits only. The stored size and window stay, so coordinates can still be converted.
void CMXImgEngine::ReleaseScreenCopy()
{
    m_copy = MXScreenCopy();
}

// Widens the rectangle about its centre until it has the viewport's proportions, so nothing in it
// is cut off. A viewport without area returns the window as it is.
CMXMBR CMXImgEngine::FitWindowToViewport(const CMXMBR& rect, int nLeft, int nTop, int nRight, int nBottom)
{
    const double W = nRight - nLeft;
    const double H = nBottom - nTop;
    CMXMBR window = rect;
    // A point or a line of data gets a square about it, so that the page still maps.
    if (!(rect.GetWidth() > 0) || !(rect.GetHeight() > 0)) {
        // At least 0.5, so a single point gets a square of side 1 and the divisions below have a
        // positive width.
        const double d = std::max({rect.GetWidth(), rect.GetHeight(), 1.0}) / 2;
        const CMXVertex c = rect.GetCentre();
        window = CMXMBR(c.x - d, c.y - d, c.x + d, c.y + d);
    }
    const double w = window.GetWidth();
    const double h = window.GetHeight();
    if (W <= 0 || H <= 0)
        return window;
    const double e = H / W;
    const double f = h / w;
    // The viewport is taller in proportion, so height is added. A 100 by 100 window in a 100 by
    // 200 viewport has e = 2 and grows by (200 - 100) / 2 = 50 at top and bottom.
    if (e > f) {
        const double d = (e * w - h) / 2;
        window.m_vtMin.y -= d;
        window.m_vtMax.y += d;
    } else if (e < f) {
        // The opposite case adds width: the same window in a 200 by 100 viewport has e = 0.5 and
        // grows by (100 / 0.5 - 100) / 2 = 50 on each side.
        const double d = (h / e - w) / 2;
        window.m_vtMin.x -= d;
        window.m_vtMax.x += d;
    }
    return window;
}
