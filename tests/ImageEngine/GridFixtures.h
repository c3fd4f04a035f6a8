#pragma once
// Small elevation rasters written through GDAL for the grid and elevation-drawing tests.
#include <gdal.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

// A 4 x 3 north-up GeoTIFF: value = 10 * row from the top + column, one cell no data.
inline std::string WriteTestGeoTiff(const QTemporaryDir& dir)
{
    GDALAllRegister();
    const std::string path = dir.filePath("grid.tif").toStdString();
    GDALDatasetH h = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 4, 3, 1, GDT_Float32, nullptr);
    double gt[6] = {1000.0, 5.0, 0.0, 2030.0, 0.0, -10.0};
    GDALSetGeoTransform(h, gt);
    GDALRasterBandH band = GDALGetRasterBand(h, 1);
    GDALSetRasterNoDataValue(band, -9999.0);
    float values[12];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            values[r * 4 + c] = float(10 * r + c);
    values[1 * 4 + 2] = -9999.0f;
    EXPECT_EQ(GDALRasterIO(band, GF_Write, 0, 0, 4, 3, values, 4, 3, GDT_Float32, 0, 0), CE_None);
    GDALClose(h);
    return path;
}
