#pragma once
// Resampling of a TIFF image through a control-point warping model into a new GeoTIFF
// whose georeference covers the warped image. Each input pixel is carried forward to
// the output pixel its centre maps to; output pixels that no input pixel reaches stay
// white. The output keeps the input's size in pixels, its sample layout, photometric
// interpretation and palette; its georeference is north-up over the box of the input's
// four corners as the model maps them.
//
// The input is read one strip (or row of tiles) at a time; the output is held in memory
// once and written beside its target, which it replaces only when complete.
#include "ImageEngine/MXBridgeTiff.h"

#include <cstdint>
#include <functional>
#include <string>

class CMXWarping;
struct tiff;

enum MXImageWarpResult : int
{
    MX_IMAGE_WARP_DONE = 1,
    // The input or the output does not open, or writing fails.
    MX_IMAGE_WARP_OPEN_FAILED = -1,
    // A pixel layout the warper cannot carry (other than 1-, 4- or 8-bit single samples
    // and 8-bit RGB, planes stored apart, an orientation other than top-left) or a model
    // that collapses the image: refused before anything is written.
    MX_IMAGE_WARP_UNSUPPORTED = -2,
    MX_IMAGE_WARP_CANCELLED = -3,
};

class CMXImageWarp
{
public:
    CMXImageWarp() = default;
    virtual ~CMXImageWarp() = default;

    // Warps the input into a new file at the output path (replacing what is there only
    // on success). source places the input's pixels on the map (its own georeference,
    // CMXImage::GetPixelTransform); the model maps those map points forward.
    int WarpImage(const std::string& outPath, const std::string& inPath, const CMXWarping& model,
                  const MXPixelTransform& source);
    // Replaces the file at the path by its warped version; on failure the file stays.
    int WarpInPlace(const std::string& path, const CMXWarping& model, const MXPixelTransform& source);

    // The operator-facing text of a failed warp of the path.
    static std::string DescribeFailure(int nResult, const std::string& path);

    // The white value of the open file: 0 for white-is-zero, 255 for black-is-zero,
    // 0xFFFFFF for RGB, the first all-white palette entry (else 0) for a palette; 0 for
    // others, -1 without a file.
    static int GetWhiteValue(tiff* pTiff);
    // A pixel of a packed buffer W pixels wide with b bits per pixel (1, 4, 8, 24; other
    // depths read 0 and write nothing).
    static int GetPixelValue(const std::uint8_t* pBuffer, int x, int y, int nWidth, int nBits);
    static void SetPixelValue(std::uint8_t* pBuffer, int nValue, int x, int y, int nWidth, int nBits);

    // Told after each strip (done, total); returning false stops the warp (cancelled).
    std::function<bool(int, int)> m_fnProgress;
};
