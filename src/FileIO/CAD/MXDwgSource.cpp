/*
 * Turns a DWG drawing into layer entries and DXF-style records. MXReadDwgThroughGdal opens the
 * file, walks the features of each layer and passes their geometry, with layer name, CAD type and
 * text, to AddGeometry, which calls itself on parts and linearised curves until it reaches points,
 * line strings or circles it can append. The helpers dereference MXGdal() directly, so they may
 * run only after the null test at the entry. Results are appended to the caller's vectors, which
 * are not cleared first.
 */
#include "FileIO/CAD/MXDwgSource.h"

#include "Platform/MXGdalLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

CMXVertex PointOf(OGRGeometryH geometry, int nIndex)
{
    const MXGdalApi& gdal = *MXGdal();
    return CMXVertex(gdal.OGR_G_GetX(geometry, nIndex), gdal.OGR_G_GetY(geometry, nIndex),
                     gdal.OGR_G_GetZ(geometry, nIndex));
}

MXDxfEntity Record(const char* pszKind, const std::string& layer)
{
    MXDxfEntity entity;
    entity.Reset();
    entity.kind = pszKind;
    entity.layer = layer;
    return entity;
}

// A run of vertices as the DXF records of a 3D polyline, or one LINE for two.
void AddVertices(OGRGeometryH line, const std::string& layer, std::vector<MXDxfEntity>& out)
{
    const MXGdalApi& gdal = *MXGdal();
    const int n = gdal.OGR_G_GetPointCount(line);
    // Two points give a single record; three give five: POLYLINE, three VERTEX, SEQEND.
    if (n == 2) {
        MXDxfEntity record = Record("3DLINE", layer);
        record.point[0] = PointOf(line, 0);
        record.point[1] = PointOf(line, 1);
        out.push_back(std::move(record));
        return;
    }
    out.push_back(Record("POLYLINE", layer));
    for (int i = 0; i < n; ++i) {
        MXDxfEntity vertex = Record("VERTEX", layer);
        vertex.point[0] = PointOf(line, i);
        out.push_back(std::move(vertex));
    }
    out.push_back(Record("SEQEND", layer));
}

void AddGeometry(OGRGeometryH geometry, const std::string& layer, const std::string& cadType, const std::string& text,
                 std::vector<MXDxfEntity>& out)
{
    const MXGdalApi& gdal = *MXGdal();
    // Flattening removes the Z and M variants of a type, so a point with a height still compares
    // equal to wkbPoint.
    const OGRwkbGeometryType type = gdal.OGR_GT_Flatten(gdal.OGR_G_GetGeometryType(geometry));
    if (type == wkbPoint) {
        const bool bText = !text.empty();
        MXDxfEntity record = Record(bText ? "TEXT" : "POINT", layer);
        record.point[0] = PointOf(geometry, 0);
        record.text = text;
        record.real[0] = 1.0;
        out.push_back(std::move(record));
    } else if (type == wkbLineString) {
        AddVertices(geometry, layer, out);
    } else if (type == wkbCircularString && cadType.find("Circle") != std::string::npos &&
               gdal.OGR_G_GetPointCount(geometry) == 3) {
        // A full circle is the string start, opposite point, start.
        const CMXVertex a = PointOf(geometry, 0);
        const CMXVertex b = PointOf(geometry, 1);
        MXDxfEntity record = Record("CIRCLE", layer);
        // With a = (0, 0) and b = (10, 0), the midpoint gives the centre (5, 0) and half the
        // distance the radius 5.
        record.point[0] = CMXVertex((a.x + b.x) / 2, (a.y + b.y) / 2, a.z);
        record.real[0] = std::hypot(b.x - a.x, b.y - a.y) / 2;
        out.push_back(std::move(record));
    } else if (gdal.OGR_GT_IsCurve(type)) {
        // The linear copy belongs to this function, so it is destroyed after the recursion has
        // copied its points. An arc comes back as a line string and is then stored vertex by
        // vertex.
        OGRGeometryH linear = gdal.OGR_G_GetLinearGeometry(geometry, 0, nullptr);
        if (linear != nullptr)
            AddGeometry(linear, layer, std::string(), text, out);
        gdal.OGR_G_DestroyGeometry(linear);
    } else {
        // Polygons (their rings), multi-parts and collections part by part.
        for (int i = 0; i < gdal.OGR_G_GetGeometryCount(geometry); ++i)
            AddGeometry(gdal.OGR_G_GetGeometryRef(geometry, i), layer, cadType, text, out);
    }
}

std::string FieldText(OGRFeatureH feature, const char* pszField)
{
    const MXGdalApi& gdal = *MXGdal();
    const int index = gdal.OGR_F_GetFieldIndex(feature, pszField);
    // A field that is absent, unset or null reads as empty text, which makes AddGeometry store a
    // point as POINT instead of TEXT.
    if (index < 0 || !gdal.OGR_F_IsFieldSetAndNotNull(feature, index))
        return {};
    return gdal.OGR_F_GetFieldAsString(feature, index);
}

} // namespace

bool MXReadDwgThroughGdal(const std::string& path, std::vector<MXDxfLayerEntry>& layers,
                          std::vector<MXDxfEntity>& entities, std::string& error)
{
    const MXGdalApi* api = MXGdal();
    if (api == nullptr) {
        error = path + ": DWG 파일을 읽을 수 없습니다 (" + MXGdalError() + ").";
        return false;
    }
    const MXGdalApi& gdal = *api;
    gdal.GDALAllRegister();
    // The null-terminated list limits the open to the CAD driver, so no other GDAL driver tries
    // the file.
    const char* const drivers[] = {"CAD", nullptr};
    // The driver's complaint goes into the message, not to the terminal.
    gdal.CPLPushErrorHandler(gdal.CPLQuietErrorHandler);
    // Clears earlier errors, so that the message fetched after a failed open belongs to this file.
    gdal.CPLErrorReset();
    GDALDatasetH dataset = gdal.GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    gdal.CPLPopErrorHandler();
    if (dataset == nullptr) {
        std::string why = gdal.CPLGetLastErrorMsg();
        std::replace(why.begin(), why.end(), '\n', ' ');
        error = path + ": DWG 파일을 읽을 수 없습니다" + (why.empty() ? std::string() : " (" + why + ")") + ".";
        return false;
    }
    for (int i = 0; i < gdal.GDALDatasetGetLayerCount(dataset); ++i) {
        OGRLayerH layer = gdal.GDALDatasetGetLayer(dataset, i);
        MXDxfLayerEntry entry;
        entry.name = gdal.OGR_L_GetName(layer);
        layers.push_back(entry);
        gdal.OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = gdal.OGR_L_GetNextFeature(layer)) {
            // The geometry is borrowed from the feature: it is not destroyed here, and the feature
            // must outlive AddGeometry.
            if (OGRGeometryH geometry = gdal.OGR_F_GetGeometryRef(feature))
                AddGeometry(geometry, entry.name, FieldText(feature, "CADGeometry"), FieldText(feature, "Text"),
                            entities);
            gdal.OGR_F_Destroy(feature);
        }
    }
    // Layers belong to the dataset, so it is closed only after the last one has been read.
    gdal.GDALClose(dataset);
    return true;
}
