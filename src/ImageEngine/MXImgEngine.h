#pragma once
// The raster image engine: the geo-referenced TIFF images shown under the vector data,
// their extents in map coordinates and display settings, the temporary copy that
// georeferencing works on, and the monochrome screen copy the raster line follower
// traces. One engine serves the whole program (the main frame owns it); the map export
// to a GeoTIFF makes a short-lived one of its own.
//
// Source images are only ever read: nothing here rewrites a user's file except the
// commit of a temporary copy, which replaces it in one rename.
#include "ImageEngine/MXBridgeTiff.h"
#include "Vector/Data/MXMBR.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMXMapFileSet;

class CMXImage
{
public:
    explicit CMXImage(std::string path = std::string());
    virtual ~CMXImage() = default;

    std::uint32_t GetColor() const { return m_crColor; }
    bool IsShown() const { return m_bShow != 0; }
    bool IsColorSwitched() const { return m_bSwitchColor != 0; }
    std::string GetPath() const { return m_strPath; }
    std::string GetTempPath() const { return m_strTempPath; }
    void SetColor(std::uint32_t crColor) { m_crColor = crColor; }
    void SetShown(bool bShow) { m_bShow = bShow ? 1 : 0; }
    void SetColorSwitched(bool bSwitch) { m_bSwitchColor = bSwitch ? 1 : 0; }
    void SetPath(const std::string& path) { m_strPath = path; }
    void SetTempPath(const std::string& path) { m_strTempPath = path; }
    void SetExtent(const CMXMBR& extent);
    void Assign(std::uint32_t crColor, bool bShow, bool bSwitch, const std::string& path, const std::string& tempPath,
                const CMXMBR& extent);

    // The file that is read and drawn: the temporary copy while there is one.
    const std::string& GetReadPath() const { return m_bTempCopy ? m_strTempPath : m_strPath; }
    // Re-reads the extent (and the pixel transform) from the file; an unreadable file
    // gives the empty rectangle. The rules, first that applies: the GeoTIFF
    // ModelTransformation; ModelPixelScale (unless its x is exactly 1.0) with the tie
    // point; a world file beside the image (.tfw, .tifw or .wld); else the scanned paper
    // size at 127 map units per inch of the resolution tags (200 dots per inch when
    // they are absent). A rotated image's extent is the box of its four corners.
    CMXMBR ReadExtent();
    // Pixel position of the full-resolution image to map point, as ReadExtent found it.
    const MXPixelTransform& GetPixelTransform() const { return m_transform; }

    // A bilevel image's pixel (0xFFRRGGBB) in its display colours: with the switch off
    // each white component takes the image colour's, with the switch on each black
    // component takes it and every other one becomes black.
    static std::uint32_t RecolourBilevel(std::uint32_t argb, std::uint32_t crColor, bool bSwitch);
    // The temporary copy's name: "~temp" before the file name, in the same folder.
    static std::string TempCopyPathOf(const std::string& path);

    std::uint32_t m_crColor = 0xFFFFFF; // 0x00BBGGRR
    int m_bShow = 1;
    int m_bSwitchColor = 0;
    std::string m_strPath;
    std::string m_strTempPath;
    CMXMBR m_mbrExtent;
    std::uint8_t m_bActive = 0;
    std::uint8_t m_bTempCopy = 0;
    int m_nBitsPerSample = 1;

private:
    MXPixelTransform m_transform;
};

// The monochrome screen copy: one bit per pixel of the image's full resolution, rows
// top-down, the most significant bit leftmost, set where the image is white.
struct MXScreenCopy
{
    int nWidth = 0;
    int nHeight = 0;
    int nBytesPerRow = 0;
    std::vector<std::uint8_t> bits;

    bool IsWhite(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < nWidth && y < nHeight &&
               (bits[std::size_t(y) * nBytesPerRow + (x >> 3)] & (0x80 >> (x & 7))) != 0;
    }
};

// The page the map export draws: its size, the map area on it and the window fitted
// to that area. A band renderer draws rows [nTop, nTop + nRows) of the page into grey
// bytes (page width per row, 255 white) and answers whether it could.
struct MXMapPage
{
    static constexpr int kWidth = 8504;
    static constexpr int kHeight = 12283;
    static constexpr int kMapLeft = 108;
    static constexpr int kMapTop = 332;
    static constexpr int kMapRight = 8396;
    static constexpr int kMapBottom = 12175;
};
using MXMapBandRenderer =
    std::function<bool(CMXMapFileSet& fileSet, const CMXMBR& window, int nTop, int nRows, std::uint8_t* pGrey)>;
// The window side installs the renderer that draws the map (the data core cannot paint).
void MXSetMapBandRenderer(MXMapBandRenderer renderer);

class CMXImgEngine
{
public:
    CMXImgEngine();
    virtual ~CMXImgEngine();
    CMXImgEngine(const CMXImgEngine&) = delete;
    CMXImgEngine& operator=(const CMXImgEngine&) = delete;

    // 1 when added; 0 when the path is loaded already or the file does not open or
    // cannot be decoded for display (the caller reports it).
    int AddImage(const std::string& path);
    CMXImage* FindImage(const std::string& path) const;
    bool HasImage(const std::string& path) const { return FindImage(path) != nullptr; }
    int GetImageCount() const { return static_cast<int>(m_arrImage.size()); }
    CMXImage* GetImage(int nIndex) const;
    CMXImage* GetActiveImage() const;
    int SetActiveImage(CMXImage* pImage);
    int SetActiveIndex(int nIndex);
    CMXMBR GetActiveExtent();
    CMXMBR GetExtentByPath(const std::string& path);
    CMXMBR GetExtentAt(int nIndex);
    CMXMBR GetTotalExtent();
    bool RemoveImage(const std::string& path);
    // Takes the entry out of the list without deleting the image (the caller owns it then).
    int RemoveAt(int nIndex);
    // Asks whether a temporary copy is to be saved; a declined copy is deleted.
    int UnloadImage(CMXImage* pImage);
    int UnloadAll();
    // Replaces the image file by its temporary copy in one rename: 1 on success or when
    // there is no copy, 0 when null or the image file is read-only or the rename fails
    // (the copy stays then).
    int CommitTempCopy(CMXImage* pImage);
    void Clear();

    // Map point to a pixel of the screen copy and back.
    void WorldToPixel(double x, double y, int& nColumn, int& nRow) const;
    void PixelToWorld(int nColumn, int nRow, double& x, double& y) const;
    // Renders image nIndex at full resolution into the screen copy; false (nothing
    // changed) when there is no such image or it does not read.
    bool PrepareScreenCopy(int nIndex);
    void ReleaseScreenCopy();
    const MXScreenCopy& GetScreenCopy() const { return m_copy; }

    // Draws the vector data of the file set on the export page (8504 x 12283, the
    // active data set's extent fitted centred into the map area) and writes it as a
    // 1-bit GeoTIFF at the path, band by band, through a new file beside it that
    // replaces the target only when complete. MX_RESULT_SUCCESS, or MX_RESULT_FAILURE
    // (told with a message naming the file) when nothing could be drawn or written.
    int ExportDrawnMapAsGeoTiff(const std::string& path, CMXMapFileSet& fileSet);
    // The map window that shows the whole rectangle, centred, with the aspect ratio of
    // the device rectangle (left, top, right, bottom).
    static CMXMBR FitWindowToViewport(const CMXMBR& rect, int nLeft, int nTop, int nRight, int nBottom);

    std::vector<CMXImage*> m_arrImage; // owned
    CMXMBR m_mbrExtent;
    CMXMBR m_mbrCopyWindow;
    int m_nCopyHeight = 0;
    int m_nCopyWidth = 0;

private:
    MXScreenCopy m_copy;
};
