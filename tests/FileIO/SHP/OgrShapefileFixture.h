#pragma once
// A shapefile that other software writes, made through GDAL's own shapefile driver, and
// what GDAL reads back from a shapefile: field definitions, values and geometries.
#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// The fields of the road fixture, in the file's order, as GDAL declares them.
struct OgrFieldDefinition
{
    std::string name;
    OGRFieldType type;
    int width;
    int precision;
    OGRFieldSubType subType = OFSTNone;
};

// The 93-character Korean value of the wide text field (186 bytes in CP949).
inline std::string LongKoreanText()
{
    std::string text;
    for (int i = 0; i < 93; ++i)
        text += i % 3 == 0 ? "가" : i % 3 == 1 ? "나" : "다";
    return text;
}

// road.shp in CP949: an operator's id column, a text field declared 80 wide holding a
// 93-character value (GDAL widens the field to its 186 bytes), Real(24,15), Integer64
// beyond 2^53, a date, a one-place number (a boolean, as GDAL writes one) and mixed-case
// names; three line records, the second of two parts, the third with empty fields.
inline bool WriteRoadFixture(const std::string& path)
{
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    GDALDatasetH file = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!file)
        return false;
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "road", nullptr, wkbMultiLineString, options);
    CSLDestroy(options);
    const std::vector<OgrFieldDefinition> fields = {
        {"id", OFTInteger, 9, 0},        {"RoadName", OFTString, 80, 0}, {"Ratio", OFTReal, 24, 15},
        {"BigNum", OFTInteger64, 18, 0}, {"Opened", OFTDate, 8, 0},      {"Paved", OFTInteger, 1, 0, OFSTBoolean},
        {"Kind", OFTString, 10, 0},
    };
    for (const OgrFieldDefinition& wanted : fields) {
        OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
        OGR_Fld_SetWidth(field, wanted.width);
        OGR_Fld_SetPrecision(field, wanted.precision);
        OGR_Fld_SetSubType(field, wanted.subType);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
    }
    struct Row
    {
        const char* wkt;
        int id;
        std::string name;
        double ratio;
        GIntBig big;
        int year, month, day;
        int paved;
        const char* kind;
    };
    const Row rows[] = {
        {"LINESTRING (0 0,10 10)", 101, LongKoreanText(), 1.234567890123, 9007199254740993LL, 2024, 3, 15, 1, "RoadA"},
        {"MULTILINESTRING ((20 20,30 30),(40 40,50 55))", 102, "둘째 길", -0.000000000000001, -42, 1999, 12, 31, 0,
         "RoadB"},
        {"LINESTRING (5 5,6 7,8 8)", 103, "셋", 3.5, 1, 0, 0, 0, -1, "RoadC"},
    };
    bool bWritten = true;
    for (const Row& row : rows) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldInteger(feature, 0, row.id);
        OGR_F_SetFieldString(feature, 1, row.name.c_str());
        OGR_F_SetFieldDouble(feature, 2, row.ratio);
        OGR_F_SetFieldInteger64(feature, 3, row.big);
        if (row.year)
            OGR_F_SetFieldDateTime(feature, 4, row.year, row.month, row.day, 0, 0, 0, 0);
        if (row.paved >= 0)
            OGR_F_SetFieldInteger(feature, 5, row.paved);
        OGR_F_SetFieldString(feature, 6, row.kind);
        OGRGeometryH geometry = nullptr;
        char* wkt = const_cast<char*>(row.wkt);
        OGR_G_CreateFromWkt(&wkt, nullptr, &geometry);
        OGR_F_SetGeometryDirectly(feature, geometry);
        bWritten = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE && bWritten;
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return bWritten;
}

// A shapefile as GDAL reads it.
struct OgrTable
{
    struct Field
    {
        std::string name;
        std::string type; // OGR's type name, with the subtype when there is one
        int width = 0;
        int precision = 0;
        bool operator==(const Field&) const = default;
        // As a test failure shows it: "Name String(80.0)".
        friend void PrintTo(const Field& field, std::ostream* out)
        {
            *out << field.name << " " << field.type << "(" << field.width << "." << field.precision << ")";
        }
    };
    std::vector<Field> fields;
    // Per feature: the geometry as ISO WKT, then each field's value as text (empty when unset).
    std::vector<std::vector<std::string>> features;
};

// A value as the operator reads it: blanks around it dropped, a number by its value (as
// GDAL and the program may write the same number with other digits).
inline std::string NormalisedValue(std::string value)
{
    const std::size_t first = value.find_first_not_of(' ');
    value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (!value.empty() && end && *end == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", number);
        return text;
    }
    return value;
}

inline OgrTable ReadOgrTable(const std::string& path)
{
    GDALAllRegister();
    OgrTable table;
    GDALDatasetH file = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!file)
        return table;
    OGRLayerH layer = GDALDatasetGetLayer(file, 0);
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) {
        OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, i);
        std::string type = OGR_GetFieldTypeName(OGR_Fld_GetType(field));
        if (OGR_Fld_GetSubType(field) != OFSTNone)
            type += std::string("(") + OGR_GetFieldSubTypeName(OGR_Fld_GetSubType(field)) + ")";
        table.fields.push_back({OGR_Fld_GetNameRef(field), type, OGR_Fld_GetWidth(field), OGR_Fld_GetPrecision(field)});
    }
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        std::vector<std::string> values;
        std::string wkt;
        if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature)) {
            char* text = nullptr;
            OGR_G_ExportToIsoWkt(geometry, &text);
            wkt = text ? text : "";
            CPLFree(text);
        }
        values.push_back(wkt);
        for (int i = 0; i < OGR_F_GetFieldCount(feature); ++i)
            values.emplace_back(OGR_F_IsFieldSetAndNotNull(feature, i) ? OGR_F_GetFieldAsString(feature, i) : "");
        table.features.push_back(values);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return table;
}
