#pragma once
// Small TIFF files for the image engine's tests, written with GDAL's GeoTIFF driver:
// bit depth, strips or tiles, photometric, resolution tags, georeference and reduced-
// resolution directories as a case needs them.
#include <gdal_priv.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

struct RasterFixture
{
    int nWidth = 16;
    int nHeight = 16;
    int nBands = 1;
    int nBits = 8;           // 1 writes a bilevel image, 16 one of 16-bit samples
    std::string compression; // the driver's COMPRESS value ("CCITTFAX4", "DEFLATE"); empty: none
    int nRowsPerStrip = 0;   // 0: the driver's choice
    int nTile = 0;           // > 0: square tiles of this size
    bool bMinIsWhite = false;
    bool bPalette = false; // one band with a colour table: entry i is {i, 255 - i, 0}
    bool bNorthUp = false; // georeferenced north-up by aTransform
    bool bMatrix = false;  // georeferenced by aTransform as a full matrix (rotated)
    std::array<double, 6> aTransform = {0, 1, 0, 0, 0, -1};
    float fResolution = 0;      // dots per inch in both directions; 0 none
    std::vector<int> overviews; // reduction factors of reduced-resolution directories
    // Value of band b (0-based) at (x, y).
    std::function<int(int b, int x, int y)> pixel = [](int, int x, int y) { return (x + y) & 1 ? 255 : 0; };
};

inline bool WriteRasterFixture(const std::string& path, const RasterFixture& f)
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    char** options = nullptr;
    if (f.nBits == 1)
        options = CSLSetNameValue(options, "NBITS", "1");
    if (!f.compression.empty())
        options = CSLSetNameValue(options, "COMPRESS", f.compression.c_str());
    if (f.nRowsPerStrip > 0)
        options = CSLSetNameValue(options, "BLOCKYSIZE", std::to_string(f.nRowsPerStrip).c_str());
    if (f.nTile > 0) {
        options = CSLSetNameValue(options, "TILED", "YES");
        options = CSLSetNameValue(options, "BLOCKXSIZE", std::to_string(f.nTile).c_str());
        options = CSLSetNameValue(options, "BLOCKYSIZE", std::to_string(f.nTile).c_str());
    }
    if (f.bMinIsWhite)
        options = CSLSetNameValue(options, "PHOTOMETRIC", "MINISWHITE");
    if (f.nBands == 3)
        options = CSLSetNameValue(options, "PHOTOMETRIC", "RGB");
    if (!f.bNorthUp && !f.bMatrix)
        options = CSLSetNameValue(options, "PROFILE", "BASELINE");
    else
        options = CSLSetNameValue(options, "PROFILE", "GeoTIFF");
    const GDALDataType type = f.nBits == 16 ? GDT_UInt16 : GDT_Byte;
    GDALDataset* ds = driver->Create(path.c_str(), f.nWidth, f.nHeight, f.nBands, type, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    if (f.bNorthUp || f.bMatrix) {
        double gt[6];
        std::copy(f.aTransform.begin(), f.aTransform.end(), gt);
        ds->SetGeoTransform(gt);
    }
    if (f.fResolution > 0) {
        const std::string r = std::to_string(f.fResolution);
        ds->SetMetadataItem("TIFFTAG_XRESOLUTION", r.c_str());
        ds->SetMetadataItem("TIFFTAG_YRESOLUTION", r.c_str());
        ds->SetMetadataItem("TIFFTAG_RESOLUTIONUNIT", "2");
    }
    if (f.bPalette) {
        GDALColorTable table;
        for (int i = 0; i < 256; ++i) {
            const GDALColorEntry e = {short(i), short(255 - i), 0, 255};
            table.SetColorEntry(i, &e);
        }
        ds->GetRasterBand(1)->SetColorTable(&table);
    }
    std::vector<std::uint16_t> row(std::size_t(f.nWidth));
    bool ok = true;
    for (int b = 0; b < f.nBands && ok; ++b)
        for (int y = 0; y < f.nHeight && ok; ++y) {
            for (int x = 0; x < f.nWidth; ++x) {
                const int v = f.pixel(b, x, y);
                row[std::size_t(x)] = std::uint16_t(f.nBits == 1 ? (v ? 1 : 0) : v);
            }
            ok = ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, y, f.nWidth, 1, row.data(), f.nWidth, 1, GDT_UInt16, 0,
                                                    0, nullptr) == CE_None;
        }
    if (ok && !f.overviews.empty())
        ok = ds->BuildOverviews("AVERAGE", int(f.overviews.size()), f.overviews.data(), 0, nullptr, nullptr, nullptr) ==
             CE_None;
    GDALClose(ds);
    return ok;
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
