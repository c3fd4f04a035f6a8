#include "FileIO/SHP/MXFrameworkShapeExport.h"

#include "Database/MXDbaseValues.h"
#include "Database/MXValueFit.h"
#include "FileIO/SHP/MXDbaseFieldFit.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/SHP/MXShapeProgress.h"
#include "FileIO/SHP/MXShapefileSet.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "FileIO/ZRM/Translator/ZrmTextReader.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Engine/MXFormatHandlers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace {

constexpr char MSG_OPEN_FAILED[] = "파일 오픈에 실패했습니다.";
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

// A column of the .dbf: the field of the first layer's table it was made from, and the
// name (CP949) and layout it is written with.
struct Column
{
    ZrmFieldDef field;
    std::string name;
    int nWidth = 0;
    int nDbfIndex = 0;
};

bool IsText(const ZrmFieldDef& field)
{
    return field.m_nType == ZRM_FIELD_STRING;
}

bool IsWholeNumber(const ZrmFieldDef& field)
{
    return field.m_nType != ZRM_FIELD_STRING && field.m_nDecimals == 0;
}

// The columns of the first layer's table, in its order: every field but the dates, the
// names made unique within ten bytes. A whole-number field is as wide as the field's
// numbers can be, so that every digit is kept; a decimal one takes its layout's width.
// Both are widened to their widest value before any row is written (FitAndName).
std::vector<Column> ColumnsOf(const CZrmAttributeTable* table)
{
    std::vector<Column> columns;
    std::vector<std::string> names;
    for (std::int32_t i = 0; table && i < table->GetFieldCount(); ++i) {
        const ZrmFieldDef* field = table->GetField(i);
        if (!field || field->m_nType == ZRM_FIELD_DATE)
            continue;
        Column column;
        column.field = *field;
        column.nWidth = IsText(*field)          ? STRING_WIDTH
                        : IsWholeNumber(*field) ? std::clamp<int>(field->m_nWidth, NUMBER_WIDTH, NUMBER_WIDTH_MAX)
                                                : NUMBER_WIDTH;
        columns.push_back(column);
        names.push_back(field->m_strName);
    }
    const std::vector<std::string> written = MXDbaseFieldNames(names, {});
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].name = written[c];
    return columns;
}

bool AddColumns(DBFHandle hDBF, std::vector<Column>& columns)
{
    for (Column& column : columns) {
        const DBFFieldType type = IsText(column.field) ? FTString : IsWholeNumber(column.field) ? FTInteger : FTDouble;
        column.nDbfIndex =
            DBFAddField(hDBF, column.name.c_str(), type, column.nWidth, type == FTDouble ? NUMBER_DECIMALS : 0);
        if (column.nDbfIndex < 0)
            return false;
    }
    return true;
}

// The text of a field of the record, trailing blanks removed, line feeds as blanks.
std::string FieldText(const ZrmAttributeRecord& record, std::int32_t offset, const ZrmFieldDef& field)
{
    std::string text;
    record.GetText(offset, field, text, ZRM_WHOLE_VALUE);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// The value a column takes from the record: the field of the same name in the layer's
// own table. False when that table has no such field or there is no record.
bool ValueOf(const Column& column, const CZrmAttributeTable* table, const ZrmAttributeRecord* record, std::string& text)
{
    std::int32_t offset = 0;
    for (std::int32_t i = 0; record && table && i < table->GetFieldCount(); ++i) {
        const ZrmFieldDef* field = table->GetField(i);
        if (!field)
            break;
        if (MXSameTextIgnoringCase(field->m_strName, column.field.m_strName)) {
            text = FieldText(*record, offset, *field);
            return true;
        }
        offset += field->m_nWidth;
    }
    return false;
}

// What a number column writes of a value: a whole number from its own digits, however
// many; a decimal one from its digits rounded to the column's decimals. Empty for a value
// that is no number of the column's kind.
std::string NumberText(const Column& column, const std::string& text, bool& bRounded)
{
    bRounded = false;
    if (IsWholeNumber(column.field)) {
        MXPlainNumber number;
        return MXParsePlainNumber(text, number) && number.fraction.empty() ? MXFormatPlainNumber(number, 0)
                                                                           : std::string();
    }
    return MXDbaseNumberText(text, NUMBER_DECIMALS, bRounded);
}

// A record the set takes: its shape's record and its row (none when the layer's table
// has no record of its id).
struct WrittenRecord
{
    const ZrmSpatialRecord* record = nullptr;
    bool b3D = false;
    const CZrmAttributeTable* table = nullptr;
    const ZrmAttributeRecord* row = nullptr;
};

// The records of every layer whose kind makes the set's shapes, in order, each with its
// row: a layer's rows come from the table of its own name, a record's row being the first
// with its id.
std::vector<WrittenRecord> RecordsOf(CZrmSpatialFile& spatial, const CZrmAttributeFile& attributes, int nType)
{
    std::vector<WrittenRecord> written;
    for (std::int32_t l = 0; nType != MX_SHAPE_NULL && l < spatial.GetLayerCount(); ++l) {
        CZrmSpatialLayer* layer = spatial.GetLayer(l);
        const CZrmAttributeTable* table = FindTableNoCase(attributes, layer->GetName());
        std::unordered_map<std::int32_t, const ZrmAttributeRecord*> rows;
        for (std::int32_t i = 0; table && i < table->GetRecordCount(); ++i)
            rows.try_emplace(table->GetRecord(i)->m_nKey, table->GetRecord(i));
        for (std::int32_t r = 0; r < layer->GetRecordCount(); ++r) {
            const ZrmSpatialRecord* record = layer->GetRecord(r);
            // A multi kind goes with its single kind: both make the same shape; a record
            // without a point makes none.
            const bool b3D = layer->GetDimension() == 3;
            if (!record || ShapeTypeOfKind(record->m_geometry.Kind()) != nType ||
                PartsOf(record->m_geometry, b3D).x.empty())
                continue;
            const auto row = rows.find(record->m_nId);
            written.push_back({record, b3D, table, row != rows.end() ? row->second : nullptr});
        }
    }
    return written;
}

// How many values of a field a note is about, and the first one's record.
struct FieldMisfits
{
    int nCount = 0;
    std::int32_t nFirstId = 0;

    void Add(std::int32_t nId)
    {
        if (nCount++ == 0)
            nFirstId = nId;
    }
    std::string Note(const std::string& table, const std::string& field, const std::string& what) const
    {
        return "테이블 " + table + "의 필드 " + field + ": " + std::to_string(nCount) + "개 (첫째는 객체 ID " +
               std::to_string(nFirstId) + ")" + what;
    }
};

// Fits the columns to the rows before any is written (a number column as wide as its
// widest value, within 32 places) and names what the set cannot hold whole: texts over
// the columns' 64 bytes, numbers over 32 places or that are none, decimals past five,
// the values of date fields and of fields the first layer's table lacks (no column takes
// them), and field names written otherwise.
std::vector<std::string> FitAndName(std::vector<Column>& columns, const CZrmAttributeTable* firstTable,
                                    const std::vector<WrittenRecord>& written)
{
    std::vector<FieldMisfits> cut(columns.size());
    std::vector<FieldMisfits> emptied(columns.size());
    std::vector<FieldMisfits> rounded(columns.size());
    std::vector<std::size_t> widest(columns.size(), 0);
    // Fields no column takes, by table and field, in the order first met.
    std::vector<std::pair<std::pair<std::string, ZrmFieldDef>, FieldMisfits>> dropped;
    for (const WrittenRecord& item : written) {
        if (!item.row || !item.table)
            continue;
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < item.table->GetFieldCount(); ++i) {
            const ZrmFieldDef* field = item.table->GetField(i);
            if (!field)
                break;
            const std::int32_t at = offset;
            offset += field->m_nWidth;
            const bool bTaken = std::any_of(columns.begin(), columns.end(), [&](const Column& column) {
                return MXSameTextIgnoringCase(column.field.m_strName, field->m_strName);
            });
            if (bTaken || FieldText(*item.row, at, *field).empty())
                continue;
            auto it = std::find_if(dropped.begin(), dropped.end(), [&](const auto& entry) {
                return entry.first.first == item.table->GetName() && entry.first.second.m_strName == field->m_strName;
            });
            if (it == dropped.end())
                it = dropped.insert(dropped.end(), {{item.table->GetName(), *field}, FieldMisfits()});
            it->second.Add(item.record->m_nId);
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            std::string text;
            if (!ValueOf(columns[c], item.table, item.row, text) || text.empty())
                continue;
            if (IsText(columns[c].field)) {
                if (CMXEncoding::ToCp949(text).size() > static_cast<std::size_t>(columns[c].nWidth))
                    cut[c].Add(item.record->m_nId);
                continue;
            }
            bool bRounded = false;
            const std::string number = NumberText(columns[c], text, bRounded);
            if (bRounded)
                rounded[c].Add(item.record->m_nId);
            if (number.empty() || number.size() > static_cast<std::size_t>(NUMBER_WIDTH_MAX))
                emptied[c].Add(item.record->m_nId);
            else
                widest[c] = std::max(widest[c], number.size());
        }
    }
    const std::string table = firstTable ? firstTable->GetName() : std::string();
    std::vector<std::string> notes;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Column& column = columns[c];
        const std::string& name = column.field.m_strName;
        if (!IsText(column.field))
            column.nWidth = std::max(column.nWidth, static_cast<int>(widest[c]));
        if (cut[c].nCount > 0)
            notes.push_back(cut[c].Note(table, name,
                                        "의 텍스트가 " + std::to_string(column.nWidth) + "바이트를 넘어 " +
                                            std::to_string(column.nWidth) + "바이트까지만 저장됩니다."));
        if (rounded[c].nCount > 0)
            notes.push_back(rounded[c].Note(table, name,
                                            "의 수가 소수 " + std::to_string(NUMBER_DECIMALS) + "자리를 넘어 " +
                                                std::to_string(NUMBER_DECIMALS) + "자리로 반올림되어 저장됩니다."));
        if (emptied[c].nCount > 0)
            notes.push_back(emptied[c].Note(table, name,
                                            IsWholeNumber(column.field)
                                                ? "의 수가 32자리를 넘거나 정수가 아니어서 빈 값으로 저장됩니다."
                                                : "의 수가 32자리를 넘거나 수가 아니어서 빈 값으로 저장됩니다."));
        if (std::string note = MXFieldNameNote(table, name, column.name); !note.empty())
            notes.push_back(std::move(note));
    }
    for (const auto& [field, misfits] : dropped)
        notes.push_back(misfits.Note(field.first, field.second.m_strName,
                                     field.second.m_nType == ZRM_FIELD_DATE
                                         ? "의 날짜는 이 셰이프 파일에 날짜 필드가 없어 저장되지 않습니다."
                                         : "의 값은 첫 레이어의 테이블에 없는 필드라 저장되지 않습니다."));
    return notes;
}

// Writes the record's values into the row, as FitAndName fitted the columns. A shape
// without a record keeps an empty row.
void WriteRow(DBFHandle hDBF, int nRow, const std::vector<Column>& columns, const CZrmAttributeTable* table,
              const ZrmAttributeRecord* record)
{
    for (const Column& column : columns) {
        std::string text;
        const bool bFound = ValueOf(column, table, record, text);
        bool bRounded = false;
        if (!bFound || (text.empty() && !IsText(column.field)))
            DBFWriteNULLAttribute(hDBF, nRow, column.nDbfIndex);
        else if (IsText(column.field))
            // A text longer than the field keeps its whole characters (named before).
            DBFWriteStringAttribute(
                hDBF, nRow, column.nDbfIndex,
                MXCutCp949(CMXEncoding::ToCp949(text), static_cast<std::size_t>(column.nWidth)).c_str());
        else if (!MXDbfWriteNumberText(hDBF, nRow, column.nDbfIndex, NumberText(column, text, bRounded)))
            // A number the field cannot hold stays empty rather than becoming another.
            DBFWriteNULLAttribute(hDBF, nRow, column.nDbfIndex);
    }
}

} // namespace

bool MXExportFrameworkShapefiles(const std::string& source, MXFrameworkExportNotes* pNotes)
{
    MXFrameworkExportNotes ignored;
    MXFrameworkExportNotes& told = pNotes ? *pNotes : ignored;
    told = MXFrameworkExportNotes();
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
    CMXReadReportScope read;
    MXReadReport attributeReport;
    if (!bridge.ParseTextMap(source, spatial, &attributes, nullptr, &attributeReport)) {
        const std::string why = read.Report().IsDamaged() ? "\n" + read.Report().Summary() : std::string();
        MXMessageBox(source + "\n" + MSG_OPEN_FAILED + why, std::string(), MXPromptIcon::Error);
        return false;
    }
    // A map or attribute file read only in part is not exported: the shapefile would pass
    // for the whole map. The operator is told which file and where.
    if (read.Report().IsDamaged() || attributeReport.IsDamaged()) {
        std::string why;
        if (read.Report().IsDamaged())
            why += "\n" + read.Report().Summary();
        if (attributeReport.IsDamaged())
            why += "\n" + ZrmDescribeAttributeDamage(MXFindCompanion(source, "zra"), attributeReport);
        MXMessageBox(source + " 파일의 일부만 읽었으므로 변환하지 않았습니다." + why, std::string(),
                     MXPromptIcon::Error);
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

    // What the set cannot hold whole is named before anything is written. A text or
    // network-chain map has no shape type: its .dbf gets the fields alone.
    std::vector<Column> columns = ColumnsOf(firstTable);
    const std::vector<WrittenRecord> records = RecordsOf(spatial, attributes, nType);
    told.notes = FitAndName(columns, firstTable, records);
    if (!MXConfirmValuesNotHeld(outputBase + ".shp", told.notes)) {
        told.bDeclined = true;
        return true;
    }
    CMXShapefileSet files(outputBase + ".shp", outputBase + ".dbf");
    if ((nType != MX_SHAPE_NULL && !files.CreateShapes(nFileType)) || !files.CreateAttributes() ||
        !AddColumns(files.Attributes(), columns)) {
        MXMessageBox(outputBase + " 파일을 만들 수 없습니다.", std::string(), MXPromptIcon::Error);
        return false;
    }
    CMXShapeProgress progress;
    progress.Start(outputBase + " 파일을 저장합니다.", static_cast<int>(records.size()));
    int nRow = 0;
    for (const WrittenRecord& item : records) {
        progress.Item();
        Parts parts = PartsOf(item.record->m_geometry, item.b3D);
        if (WriteShape(files.Shapes(), nFileType, parts))
            WriteRow(files.Attributes(), nRow++, columns, item.table, item.row);
    }
    progress.Finish();
    if (!files.Commit()) {
        MXMessageBox(outputBase + " 파일을 저장하지 못했습니다.", std::string(), MXPromptIcon::Error);
        return false;
    }
    told.shapePath = outputBase + ".shp";
    return true;
}
