#include "FileIO/SHP/MXFrameworkShapeExport.h"

#include "Database/MXDbaseValues.h"
#include "Database/MXValueFit.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/SHP/MXShapeProgress.h"
#include "FileIO/SHP/MXShapefileSet.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Engine/MXFormatHandlers.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace {

constexpr char MSG_OPEN_FAILED[] = "파일 오픈에 실패했습니다.";
// The text buffer a value is read into.
constexpr std::int32_t VALUE_SIZE = 2047;
constexpr int STRING_WIDTH = 64;
constexpr int NUMBER_WIDTH = 16;
// The widest number field other software reads.
constexpr int NUMBER_WIDTH_MAX = 32;
constexpr int NUMBER_DECIMALS = 5;

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

CZrmAttributeTable* FindTableNoCase(const CZrmAttributeFile& attributes, const std::string& name)
{
    for (std::int32_t i = 0; i < attributes.GetTableCount(); ++i)
        if (CZrmAttributeTable* table = attributes.GetTable(i); table && MXSameTextIgnoringCase(table->GetName(), name))
            return table;
    return nullptr;
}

// Shape type of a ZRM kind: points, line strings and polygons with their multi kinds.
int ShapeTypeOfKind(std::int16_t kind)
{
    switch (kind) {
    case ZRM_KIND_POINT:
    case ZRM_KIND_MULTIPOINT:
        return MX_SHAPE_POINT;
    case ZRM_KIND_LINESTRING:
    case ZRM_KIND_MULTILINESTRING:
        return MX_SHAPE_ARC;
    case ZRM_KIND_POLYGON:
    case ZRM_KIND_MULTIPOLYGON:
        return MX_SHAPE_POLYGON;
    default:
        return MX_SHAPE_NULL;
    }
}

// The parts of a record as x/y lists: one point, the line's vertices, or the rings
// (every ring of every polygon of a multipolygon), each ring closed.
struct Parts
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int> starts;
};

void AddPart(Parts& parts, const ZrmGeometry& block, std::size_t part, bool b3D, bool bClose)
{
    parts.starts.push_back(static_cast<int>(parts.x.size()));
    const std::int32_t count = ZrmPartVertexCount(block, part);
    for (std::int32_t i = 0; i < count; ++i) {
        const ZrmVertex3D v = b3D ? ZrmPartVertex3D(block, part, i) : [&] {
            const ZrmVertex2D w = ZrmPartVertex2D(block, part, i);
            return ZrmVertex3D{w.x, w.y, 0.0};
        }();
        parts.x.push_back(v.x);
        parts.y.push_back(v.y);
    }
    const std::size_t first = static_cast<std::size_t>(parts.starts.back());
    if (bClose && count > 0 && (parts.x.back() != parts.x[first] || parts.y.back() != parts.y[first])) {
        parts.x.push_back(parts.x[first]);
        parts.y.push_back(parts.y[first]);
    }
}

Parts PartsOf(const ZrmGeometry& block, bool b3D)
{
    Parts parts;
    const auto nextPart = [&](std::size_t part) {
        return b3D ? ZrmNextPart3D(block, part) : ZrmNextPart2D(block, part);
    };
    switch (block.Kind()) {
    case ZRM_KIND_POINT: {
        parts.starts.push_back(0);
        const ZrmVertex3D v = b3D ? block.Vertex3DAt(2) : [&] {
            const ZrmVertex2D w = block.Vertex2DAt(2);
            return ZrmVertex3D{w.x, w.y, 0.0};
        }();
        parts.x.push_back(v.x);
        parts.y.push_back(v.y);
        break;
    }
    case ZRM_KIND_MULTIPOINT:
        // Every point; the file is then a multipoint one (PointFileType).
        AddPart(parts, block, 2, b3D, false);
        break;
    case ZRM_KIND_LINESTRING:
        AddPart(parts, block, 2, b3D, false);
        break;
    case ZRM_KIND_MULTILINESTRING:
    case ZRM_KIND_POLYGON: {
        const bool bClose = block.Kind() == ZRM_KIND_POLYGON;
        std::size_t part = 0;
        for (std::int32_t p = 0; p < block.Int32At(2); ++p) {
            part = nextPart(part);
            if (part == 0 || part >= block.Size())
                break;
            AddPart(parts, block, part, b3D, bClose);
        }
        break;
    }
    case ZRM_KIND_MULTIPOLYGON: {
        std::size_t ringSet = 0;
        for (std::int32_t p = 0; p < block.Int32At(2); ++p) {
            ringSet = b3D ? ZrmNextPolygon3D(block, ringSet) : ZrmNextPolygon2D(block, ringSet);
            if (ringSet == 0 || ringSet >= block.Size())
                break;
            std::size_t ring = 0;
            for (std::int32_t r = 0; r < block.Int32At(ringSet); ++r) {
                ring = b3D ? ZrmNextRing3D(block, ringSet, ring) : ZrmNextRing2D(block, ringSet, ring);
                if (ring == 0 || ring >= block.Size())
                    break;
                AddPart(parts, block, ring, b3D, true);
            }
        }
        break;
    }
    default:
        break;
    }
    return parts;
}

// A point map holding a multipoint record is written as a multipoint file, a single
// point becoming a multipoint of one: a point shape could keep only one of the points.
int PointFileType(CZrmSpatialFile& spatial)
{
    for (std::int32_t l = 0; l < spatial.GetLayerCount(); ++l) {
        CZrmSpatialLayer* layer = spatial.GetLayer(l);
        for (std::int32_t r = 0; layer && r < layer->GetRecordCount(); ++r)
            if (const ZrmSpatialRecord* record = layer->GetRecord(r);
                record && record->m_geometry.Kind() == ZRM_KIND_MULTIPOINT)
                return MX_SHAPE_MULTIPOINT;
    }
    return MX_SHAPE_POINT;
}

bool WriteShape(SHPHandle hSHP, int nType, Parts& parts)
{
    if (parts.x.empty())
        return false;
    // Points of a multipoint are no parts.
    const int nParts = nType == MX_SHAPE_MULTIPOINT ? 0 : static_cast<int>(parts.starts.size());
    SHPObject* object =
        SHPCreateObject(nType, -1, nParts, nParts > 0 ? parts.starts.data() : nullptr, nullptr,
                        static_cast<int>(parts.x.size()), parts.x.data(), parts.y.data(), nullptr, nullptr);
    if (!object)
        return false;
    if (nType == MX_SHAPE_POLYGON)
        SHPRewindObject(hSHP, object);
    const int nWritten = SHPWriteObject(hSHP, -1, object);
    SHPDestroyObject(object);
    return nWritten >= 0;
}

// A column of the .dbf: the field of the first layer's table it was made from.
struct Column
{
    ZrmFieldDef field;
    int nDbfIndex = 0;
};

std::vector<Column> AddColumns(DBFHandle hDBF, const CZrmAttributeTable* table)
{
    std::vector<Column> columns;
    for (std::int32_t i = 0; table && i < table->GetFieldCount(); ++i) {
        const ZrmFieldDef* field = table->GetField(i);
        if (!field || field->m_nType == ZRM_FIELD_DATE)
            continue;
        const std::string name = CMXEncoding::ToCp949(field->m_strName).substr(0, XBASE_FLDNAME_LEN_WRITE);
        int nIndex = -1;
        if (field->m_nType == ZRM_FIELD_STRING)
            nIndex = DBFAddField(hDBF, name.c_str(), FTString, STRING_WIDTH, 0);
        else if (field->m_nDecimals == 0)
            // As wide as the field's numbers can be, so that every digit is kept.
            nIndex = DBFAddField(hDBF, name.c_str(), FTInteger,
                                 std::clamp<int>(field->m_nWidth, NUMBER_WIDTH, NUMBER_WIDTH_MAX), 0);
        else
            nIndex = DBFAddField(hDBF, name.c_str(), FTDouble, NUMBER_WIDTH, NUMBER_DECIMALS);
        if (nIndex >= 0)
            columns.push_back({*field, nIndex});
    }
    return columns;
}

// The text of a field of the record, trailing blanks removed, line feeds as blanks.
std::string FieldText(const ZrmAttributeRecord& record, std::int32_t offset, const ZrmFieldDef& field)
{
    std::string text;
    record.GetText(offset, field, text, VALUE_SIZE);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// A whole number from its own digits, however many; a value that is no whole number or
// wider than its column stays empty rather than becoming another number.
void WriteWholeNumber(DBFHandle hDBF, int nRow, int nField, const std::string& text)
{
    MXPlainNumber number;
    if (!MXParsePlainNumber(text, number) || !number.fraction.empty() ||
        !MXDbfWriteWholeNumber(hDBF, nRow, nField, MXFormatPlainNumber(number, 0)))
        DBFWriteNULLAttribute(hDBF, nRow, nField);
}

// Writes the record's values into the row: each column takes the field of the same
// name in the layer's own table. A shape without a record keeps an empty row.
void WriteRow(DBFHandle hDBF, int nRow, const std::vector<Column>& columns, const CZrmAttributeTable* table,
              const ZrmAttributeRecord* record)
{
    for (const Column& column : columns) {
        std::string text;
        bool bFound = false;
        std::int32_t offset = 0;
        for (std::int32_t i = 0; record && table && i < table->GetFieldCount(); ++i) {
            const ZrmFieldDef* field = table->GetField(i);
            if (!field)
                break;
            if (MXSameTextIgnoringCase(field->m_strName, column.field.m_strName)) {
                text = FieldText(*record, offset, *field);
                bFound = true;
                break;
            }
            offset += field->m_nWidth;
        }
        if (!bFound || (text.empty() && column.field.m_nType != ZRM_FIELD_STRING))
            DBFWriteNULLAttribute(hDBF, nRow, column.nDbfIndex);
        else if (column.field.m_nType == ZRM_FIELD_STRING)
            DBFWriteStringAttribute(hDBF, nRow, column.nDbfIndex, CMXEncoding::ToCp949(text).c_str());
        else if (column.field.m_nDecimals == 0)
            WriteWholeNumber(hDBF, nRow, column.nDbfIndex, text);
        else
            DBFWriteDoubleAttribute(hDBF, nRow, column.nDbfIndex, std::atof(text.c_str()));
    }
}

} // namespace

bool MXExportFrameworkShapefiles(const std::string& source)
{
    const std::string base = source.size() > 4 ? source.substr(0, source.size() - 4) : std::string();
    if (base.empty() || !FileExists(source))
        return true;
    if (!FileExists(MXFindCompanion(source, "zra"))) {
        MXMessageBox(base + " 파일 속성 정보가 존재하지 않습니다.", std::string(), MXPromptIcon::Warning);
        return true;
    }
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    CMXImportExportZRM bridge;
    if (!bridge.ParseTextMap(source, spatial, &attributes, nullptr)) {
        MXMessageBox(MSG_OPEN_FAILED, std::string(), MXPromptIcon::Error);
        return false;
    }
    CZrmSpatialLayer* first = spatial.GetLayerCount() > 0 ? spatial.GetLayer(0) : nullptr;
    if (!first || first->GetRecordCount() == 0)
        return true;
    const std::string outputBase = base + "_" + CMXShape::SafeFileName(first->GetName());
    const CZrmAttributeTable* firstTable = FindTableNoCase(attributes, first->GetName());
    // The kind of shape every record must make; the file's type is that, or multipoint.
    const int nType = ShapeTypeOfKind(first->GetRecord(0)->m_geometry.Kind());
    const int nFileType = nType == MX_SHAPE_POINT ? PointFileType(spatial) : nType;

    CMXShapefileSet files(outputBase + ".shp", outputBase + ".dbf");
    if ((nType != MX_SHAPE_NULL && !files.CreateShapes(nFileType)) || !files.CreateAttributes()) {
        MXMessageBox(outputBase + " 파일을 만들 수 없습니다.", std::string(), MXPromptIcon::Error);
        return true;
    }
    const std::vector<Column> columns = AddColumns(files.Attributes(), firstTable);
    int nRow = 0;
    // A text or network-chain map has no shape type: its .dbf gets the fields alone.
    for (std::int32_t l = 0; nType != MX_SHAPE_NULL && l < spatial.GetLayerCount(); ++l) {
        CZrmSpatialLayer* layer = spatial.GetLayer(l);
        // A layer's rows come from the table of its own name: a record's row is the first
        // with its id, found through an index of the table made once.
        CZrmAttributeTable* table = FindTableNoCase(attributes, layer->GetName());
        std::unordered_map<std::int32_t, const ZrmAttributeRecord*> rows;
        for (std::int32_t i = 0; table && i < table->GetRecordCount(); ++i)
            rows.try_emplace(table->GetRecord(i)->m_nKey, table->GetRecord(i));
        CMXShapeProgress progress;
        progress.Start(outputBase + " 파일을 저장합니다.", layer->GetRecordCount());
        for (std::int32_t r = 0; r < layer->GetRecordCount(); ++r) {
            progress.Item();
            const ZrmSpatialRecord* record = layer->GetRecord(r);
            // A multi kind goes with its single kind: both make the same shape.
            if (!record || ShapeTypeOfKind(record->m_geometry.Kind()) != nType)
                continue;
            Parts parts = PartsOf(record->m_geometry, layer->GetDimension() == 3);
            if (!WriteShape(files.Shapes(), nFileType, parts))
                continue;
            const auto row = rows.find(record->m_nId);
            WriteRow(files.Attributes(), nRow++, columns, table, row != rows.end() ? row->second : nullptr);
        }
        progress.Finish();
    }
    if (!files.Commit())
        MXMessageBox(outputBase + " 파일을 저장하지 못했습니다.", std::string(), MXPromptIcon::Error);
    return true;
}
