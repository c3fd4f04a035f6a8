// The map export to a GeoTIFF: the page drawn band by band and written as it is drawn.
#include "ImageEngine/MXImgEngine.h"

#include "Platform/MXGdalLibrary.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

// Rows of the page drawn and written at once: about 4 MB of grey.
constexpr int kBandRows = 512;

MXMapBandRenderer& BandRenderer()
{
    static MXMapBandRenderer renderer;
    return renderer;
}

// GDAL's GeoTIFF driver, GDAL loaded and its drivers registered on the first call.
GDALDriverH GeoTiffDriver()
{
    const MXGdalApi* gdal = MXGdal();
    if (!gdal)
        return nullptr;
    static std::once_flag once;
    std::call_once(once, [gdal] { gdal->GDALAllRegister(); });
    return gdal->GDALGetDriverByName("GTiff");
}

// A new empty file beside the target whose name no other file has; empty on failure.
std::string MakeSiblingTempFile(const std::string& path)
{
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    // mkstemp makes the file private; the export gets the mode a new file normally has.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return pattern;
}

struct CSpatialReferenceRelease
{
    void operator()(OGRSpatialReferenceH reference) const { MXGdal()->OSRDestroySpatialReference(reference); }
};
using CSpatialReference = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, CSpatialReferenceRelease>;

// The map's coordinate system as a spatial reference; none when unknown or unreadable.
CSpatialReference SpatialReferenceOf(const MXGdalApi& gdal, const std::string& text)
{
    if (text.empty())
        return nullptr;
    CSpatialReference reference(gdal.OSRNewSpatialReference(nullptr));
    if (!reference)
        return nullptr;
    gdal.OSRSetAxisMappingStrategy(reference.get(), OAMS_TRADITIONAL_GIS_ORDER);
    if (gdal.OSRSetFromUserInput(reference.get(), text.c_str()) != OGRERR_NONE)
        return nullptr;
    return reference;
}

bool WritePage(const MXGdalApi& gdal, GDALDriverH driver, const std::string& tempPath, const CMXMBR& window,
               CMXMapFileSet& fileSet, OGRSpatialReferenceH reference)
{
    // A failed write shows as the last error; the user hears of it through our message.
    gdal.CPLErrorReset();
    char** options = nullptr;
    options = gdal.CSLSetNameValue(options, "NBITS", "1");
    options = gdal.CSLSetNameValue(options, "COMPRESS", "CCITTFAX4");
    GDALDatasetH dataset =
        gdal.GDALCreate(driver, tempPath.c_str(), MXMapPage::kWidth, MXMapPage::kHeight, 1, GDT_Byte, options);
    gdal.CSLDestroy(options);
    if (!dataset)
        return false;
    // Pixel corners: the map area's left and top edges are the window's minimum x and
    // maximum y.
    const double dx = window.GetWidth() / (MXMapPage::kMapRight - MXMapPage::kMapLeft);
    const double dy = window.GetHeight() / (MXMapPage::kMapBottom - MXMapPage::kMapTop);
    double transform[6] = {window.m_vtMin.x - MXMapPage::kMapLeft * dx, dx,  0.0,
                           window.m_vtMax.y + MXMapPage::kMapTop * dy,  0.0, -dy};
    bool bOk = gdal.GDALSetGeoTransform(dataset, transform) == CE_None;
    if (reference)
        bOk = bOk && gdal.GDALSetSpatialRef(dataset, reference) == CE_None;
    GDALRasterBandH band = gdal.GDALGetRasterBand(dataset, 1);
    gdal.GDALSetRasterColorInterpretation(band, GCI_GrayIndex);
    std::vector<std::uint8_t> grey(std::size_t(MXMapPage::kWidth) * kBandRows);
    for (int top = 0; bOk && top < MXMapPage::kHeight; top += kBandRows) {
        const int rows = std::min(kBandRows, MXMapPage::kHeight - top);
        std::fill(grey.begin(), grey.end(), 255);
        bOk = BandRenderer()(fileSet, window, top, rows, grey.data());
        // White stays white (1); whatever was drawn is black (0).
        for (std::size_t i = 0, n = std::size_t(MXMapPage::kWidth) * rows; bOk && i < n; ++i)
            grey[i] = grey[i] == 255 ? 1 : 0;
        bOk = bOk && gdal.GDALRasterIO(band, GF_Write, 0, top, MXMapPage::kWidth, rows, grey.data(), MXMapPage::kWidth,
                                       rows, GDT_Byte, 0, 0) == CE_None;
        // Written out and dropped from the block cache band by band: the page is never
        // held whole.
        gdal.GDALFlushCache(dataset);
        bOk = bOk && gdal.CPLGetLastErrorType() < CE_Failure;
    }
    // Closing writes what is left and the file's directory.
    gdal.GDALClose(dataset);
    return bOk && gdal.CPLGetLastErrorType() < CE_Failure;
}

} // namespace

void MXSetMapBandRenderer(MXMapBandRenderer renderer)
{
    BandRenderer() = std::move(renderer);
}

int CMXImgEngine::ExportDrawnMapAsGeoTiff(const std::string& path, CMXMapFileSet& fileSet)
{
    CMXVectorEngine* active = fileSet.GetActive();
    GDALDriverH driver = GeoTiffDriver();
    if (!active || active->m_mxMBR.GetWidth() < 0 || active->m_mxMBR.GetHeight() < 0 || !BandRenderer() || !driver) {
        MXMessageBox(path + " : 지도를 그릴 수 없어 TIFF 파일을 만들지 못했습니다.", std::string(),
                     MXPromptIcon::Error);
        return MX_RESULT_FAILURE;
    }
    const CMXMBR window = FitWindowToViewport(active->m_mxMBR, MXMapPage::kMapLeft, MXMapPage::kMapTop,
                                              MXMapPage::kMapRight, MXMapPage::kMapBottom);
    const std::string tempPath = MakeSiblingTempFile(path);
    // The driver was found, so GDAL is loaded.
    const MXGdalApi& gdal = *MXGdal();
    gdal.CPLPushErrorHandler(gdal.CPLQuietErrorHandler);
    // The map's coordinate system goes into the GeoTIFF keys when it is known.
    const CSpatialReference reference = SpatialReferenceOf(gdal, active->m_strCoordinateSystem);
    const bool bWritten = !tempPath.empty() && WritePage(gdal, driver, tempPath, window, fileSet, reference.get()) &&
                          std::rename(tempPath.c_str(), path.c_str()) == 0;
    gdal.CPLPopErrorHandler();
    if (!bWritten) {
        if (!tempPath.empty())
            std::remove(tempPath.c_str());
        MXMessageBox(path + " : TIFF 파일을 쓰지 못했습니다. 경로와 남은 공간을 확인하여 주십시오.", std::string(),
                     MXPromptIcon::Error);
        return MX_RESULT_FAILURE;
    }
    return MX_RESULT_SUCCESS;
}
