#pragma once
// GDAL, loaded the first time a command needs it. GDAL and the hundred libraries it
// pulls in would otherwise be mapped and relocated at every start of the program, which
// most sessions (a map opened, edited and saved) never use: the exchange formats, the
// workbooks, the elevation rasters and the GeoTIFF export call GDAL through this table.
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <string>

// The GDAL functions the program calls, each under its own name.
#define MX_GDAL_FUNCTIONS(X)                                                                                           \
    X(CPLErrorReset)                                                                                                   \
    X(CPLFindFile)                                                                                                     \
    X(CPLGetLastErrorMsg)                                                                                              \
    X(CPLGetLastErrorType)                                                                                             \
    X(CPLPopErrorHandler)                                                                                              \
    X(CPLPushErrorHandler)                                                                                             \
    X(CPLQuietErrorHandler)                                                                                            \
    X(CPLSetThreadLocalConfigOption)                                                                                   \
    X(CSLDestroy)                                                                                                      \
    X(CSLSetNameValue)                                                                                                 \
    X(GDALAllRegister)                                                                                                 \
    X(GDALClose)                                                                                                       \
    X(GDALCreate)                                                                                                      \
    X(GDALDatasetGetLayer)                                                                                             \
    X(GDALDatasetGetLayerByName)                                                                                       \
    X(GDALDatasetGetLayerCount)                                                                                        \
    X(GDALFlushCache)                                                                                                  \
    X(GDALGetDriverByName)                                                                                             \
    X(GDALGetGeoTransform)                                                                                             \
    X(GDALGetRasterBand)                                                                                               \
    X(GDALGetRasterCount)                                                                                              \
    X(GDALGetRasterNoDataValue)                                                                                        \
    X(GDALGetRasterXSize)                                                                                              \
    X(GDALGetRasterYSize)                                                                                              \
    X(GDALOpenEx)                                                                                                      \
    X(GDALRasterIO)                                                                                                    \
    X(GDALSetGeoTransform)                                                                                             \
    X(GDALSetRasterColorInterpretation)                                                                                \
    X(GDALSetRasterNoDataValue)                                                                                        \
    X(GDALSetSpatialRef)                                                                                               \
    X(OGR_FD_GetFieldCount)                                                                                            \
    X(OGR_FD_GetFieldDefn)                                                                                             \
    X(OGR_F_Destroy)                                                                                                   \
    X(OGR_F_GetFieldAsString)                                                                                          \
    X(OGR_F_GetFieldIndex)                                                                                             \
    X(OGR_F_GetGeometryRef)                                                                                            \
    X(OGR_F_IsFieldSetAndNotNull)                                                                                      \
    X(OGR_Fld_GetNameRef)                                                                                              \
    X(OGR_GT_Flatten)                                                                                                  \
    X(OGR_GT_IsCurve)                                                                                                  \
    X(OGR_G_DestroyGeometry)                                                                                           \
    X(OGR_G_GetGeometryCount)                                                                                          \
    X(OGR_G_GetGeometryRef)                                                                                            \
    X(OGR_G_GetGeometryType)                                                                                           \
    X(OGR_G_GetLinearGeometry)                                                                                         \
    X(OGR_G_GetPointCount)                                                                                             \
    X(OGR_G_GetX)                                                                                                      \
    X(OGR_G_GetY)                                                                                                      \
    X(OGR_G_GetZ)                                                                                                      \
    X(OGR_L_GetLayerDefn)                                                                                              \
    X(OGR_L_GetName)                                                                                                   \
    X(OGR_L_GetNextFeature)                                                                                            \
    X(OGR_L_ResetReading)                                                                                              \
    X(OSRDestroySpatialReference)                                                                                      \
    X(OSRNewSpatialReference)                                                                                          \
    X(OSRSetAxisMappingStrategy)                                                                                       \
    X(OSRSetFromUserInput)

struct MXGdalApi
{
#define MX_GDAL_MEMBER(name) decltype(&::name) name = nullptr;
    MX_GDAL_FUNCTIONS(MX_GDAL_MEMBER)
#undef MX_GDAL_MEMBER
};

// The table, GDAL loaded on the first call (from any thread); nullptr when the library or
// one of its functions cannot be found (MXGdalError says why).
const MXGdalApi* MXGdal();

// Why MXGdal gave nothing, for the message that names the failed command; empty when the
// library is loaded.
std::string MXGdalError();

// A further function of the loaded library by its name (GDAL's DGN library, which has no
// header of its own); nullptr when GDAL or the function is missing.
void* MXGdalSymbol(const char* name);

// True once GDAL is in the process, loaded through this table or by anything else.
bool MXGdalLoaded();
