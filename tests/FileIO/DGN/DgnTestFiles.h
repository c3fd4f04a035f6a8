/*
 * Builds small DGN files element by element and flattens DGN files into plain structs that a test
 * can compare. On the writing side an element is made first, with its level and colour set, and
 * then handed to Write, Cell or Chain, which put it into the file and free it. The file is
 * complete once the writer object is destroyed, so a test closes the writer's scope before it
 * reads the path. ReadWithOgr goes the other way: it walks the first layer and copies out type,
 * symbology, text and vertices, so the result outlives the dataset.
 */
#pragma once
// DGN fixtures made with GDAL's own DGN writer, and DGN files read back through OGR's
// DGN driver: the independent side of the DGN exchange's tests.
#include "FileIO/DGN/MXDgnLibrary.h"
#include "Vector/Data/MXVertex.h"

#include <gdal.h>
#include <ogr_api.h>

#include <string>
#include <vector>

namespace dgntest {

// Tests choose their expectations by comparing these pointers (seed == kSeed3D), so pass the
// variables themselves and not another string with the same path.
inline const char* kSeed2D = "/usr/share/gdal/seed_2d.dgn";
inline const char* kSeed3D = "/usr/share/gdal/seed_3d.dgn";

struct OgrFeature
{
    int nType = 0;
    int nLevel = 0;
    int nColor = 0;
    int nWeight = 0;
    int nStyle = 0;
    // The bytes as OGR gives them; Korean text still has to be converted from CP949 by the caller.
    std::string text;
    std::string styleString;
    int nDimension = 2;
    std::vector<CMXVertex> points;
};

// A file that cannot be opened gives an empty list, just like a file without features, so callers
// should assert the count before indexing.
inline std::vector<OgrFeature> ReadWithOgr(const std::string& path)
{
    GDALAllRegister();
    std::vector<OgrFeature> features;
    const char* drivers[] = {"DGN", nullptr};
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    if (dataset == nullptr)
        return features;
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        OgrFeature out;
        // A field the layer does not have reads as 0, which cannot be told from a stored 0.
        auto field = [&](const char* name) {
            const int i = OGR_F_GetFieldIndex(feature, name);
            return i < 0 ? 0 : OGR_F_GetFieldAsInteger(feature, i);
        };
        out.nType = field("Type");
        out.nLevel = field("Level");
        out.nColor = field("ColorIndex");
        out.nWeight = field("Weight");
        out.nStyle = field("Style");
        const int iText = OGR_F_GetFieldIndex(feature, "Text");
        if (iText >= 0 && OGR_F_IsFieldSetAndNotNull(feature, iText))
            out.text = OGR_F_GetFieldAsString(feature, iText);
        if (const char* style = OGR_F_GetStyleString(feature))
            out.styleString = style;
        if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature)) {
            out.nDimension = OGR_G_CoordinateDimension(geometry);
            // A complex chain comes as a multi-line of its pieces: joined, each joint once.
            std::vector<OGRGeometryH> lines{geometry};
            // Flattening drops the Z flag, so that polygons and multi-lines from a 3D file are
            // recognised too.
            const auto kind = wkbFlatten(OGR_G_GetGeometryType(geometry));
            if (kind == wkbPolygon || kind == wkbMultiLineString) {
                lines.clear();
                // For a polygon just the outer ring is taken; holes do not reach the points.
                for (int i = 0; i < (kind == wkbPolygon ? 1 : OGR_G_GetGeometryCount(geometry)); ++i)
                    lines.push_back(OGR_G_GetGeometryRef(geometry, i));
            }
            for (OGRGeometryH line : lines) {
                for (int i = 0; i < OGR_G_GetPointCount(line); ++i) {
                    const CMXVertex point(OGR_G_GetX(line, i), OGR_G_GetY(line, i), OGR_G_GetZ(line, i));
                    // Applies to the first point of a piece: pieces of 3 and 2 points with a
                    // shared joint give 4. Equal points inside one piece stay, as in a line whose
                    // two ends coincide.
                    if (i == 0 && !out.points.empty() && out.points.back() == point)
                        continue;
                    out.points.push_back(point);
                }
            }
        }
        features.push_back(out);
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    return features;
}

// Writes elements with GDAL's DGN writer; the file is closed with the object.
class CDgnFixtureWriter
{
public:
    // With the two flags GDAL takes units and origin from the seed, so the zeros passed for them
    // have no effect. A failed creation leaves a null handle; check IsOpen before making elements.
    CDgnFixtureWriter(const std::string& path, const char* seed = kSeed2D)
        : m_hDGN(DGNCreate(path.c_str(), seed, DGNCF_USE_SEED_UNITS | DGNCF_USE_SEED_ORIGIN, 0, 0, 0, 0, 0, "", ""))
    {}
    ~CDgnFixtureWriter()
    {
        if (m_hDGN)
            DGNClose(m_hDGN);
    }
    // A copy would close the same handle a second time.
    CDgnFixtureWriter(const CDgnFixtureWriter&) = delete;
    CDgnFixtureWriter& operator=(const CDgnFixtureWriter&) = delete;

    bool IsOpen() const { return m_hDGN != nullptr; }

    // Returns an element that is not in the file yet. The points come by value because GDAL's
    // function takes a non-const pointer.
    DGNElemCore* MultiPoint(int nType, std::vector<DGNPoint> points, int nLevel = 1, int nColor = 0)
    {
        return Core(DGNCreateMultiPointElem(m_hDGN, nType, static_cast<int>(points.size()), points.data()), nLevel,
                    nColor);
    }
    DGNElemCore* Arc(int nType, double dX, double dY, double dPrimary, double dSecondary, double dStart, double dSweep,
                     double dRotation, int nLevel = 1)
    {
        return Core(
            DGNCreateArcElem(m_hDGN, nType, dX, dY, 0, dPrimary, dSecondary, dStart, dSweep, dRotation, nullptr),
            nLevel, 0);
    }
    DGNElemCore* Text(const char* text, int nJustification, double dLength, double dHeight, double dRotation, double dX,
                      double dY, int nLevel = 1)
    {
        return Core(DGNCreateTextElem(m_hDGN, text, 1, nJustification, dLength, dHeight, dRotation, nullptr, dX, dY, 0),
                    nLevel, 0);
    }
    // Ends the element's life: the pointer must not be used or written again afterwards.
    void Write(DGNElemCore* element)
    {
        DGNWriteElement(m_hDGN, element);
        DGNFreeElement(m_hDGN, element);
    }
    // A cell header over the components, then the components.
    void Cell(const char* name, std::vector<DGNElemCore*> components, DGNPoint origin, double dScaleX, double dScaleY,
              double dRotation, int nLevel = 1)
    {
        // GDAL works out the header's size and range from the components, so they must exist
        // before it, and they must follow it directly in the file. They keep the levels they were
        // made with; the level given here is the header's.
        DGNElemCore* header =
            DGNCreateCellHeaderFromGroup(m_hDGN, name, 1, nullptr, static_cast<int>(components.size()),
                                         components.data(), &origin, dScaleX, dScaleY, dRotation);
        DGNUpdateElemCore(m_hDGN, header, nLevel, 0, 0, 0, 0);
        Write(header);
        for (DGNElemCore* component : components)
            Write(component);
    }
    // A complex chain (or, with DGNT_COMPLEX_SHAPE_HEADER, shape) over the components.
    void Chain(std::vector<DGNElemCore*> components, int nLevel = 1, int nType = DGNT_COMPLEX_CHAIN_HEADER)
    {
        DGNElemCore* header =
            DGNCreateComplexHeaderFromGroup(m_hDGN, nType, static_cast<int>(components.size()), components.data());
        DGNUpdateElemCore(m_hDGN, header, nLevel, 0, 0, 0, 0);
        Write(header);
        for (DGNElemCore* component : components)
            Write(component);
    }

private:
    DGNElemCore* Core(DGNElemCore* element, int nLevel, int nColor)
    {
        DGNUpdateElemCore(m_hDGN, element, nLevel, 0, nColor, 0, 0);
        return element;
    }

    DGNHandle m_hDGN;
};

} // namespace dgntest
