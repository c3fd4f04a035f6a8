#include "Database/MXDBEngine.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXGroupTables.h"
#include "FileIO/Common/MXOwnIdField.h"
#include "FileIO/Common/MXRecordParts.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/MXZrmSaveCheck.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCancel.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int GRAPHIC = ZRM_TEXT_GRAPHIC;
constexpr int ATTRIBUTE = ZRM_TEXT_ATTRIBUTE;
// Offset of the data size and record count in a table's element header.
constexpr std::int64_t TABLE_COUNTS_OFFSET = 132;

int DecimalPlace()
{
    return std::clamp(MXAppSettings().Setting_DecimalPlace, MX_DECIMAL_PLACE_MIN, MX_DECIMAL_PLACE_MAX);
}

double Rounded(double value, int places = DecimalPlace())
{
    CMXCommonUtil::RoundToDecimalPlace(value, places);
    return value;
}

// `places` is DecimalPlace(), read once per entity rather than per coordinate.
ZrmVertex2D Rounded2D(const CMXVertex& v, int places = DecimalPlace())
{
    return ZrmVertex2D{Rounded(v.x, places), Rounded(v.y, places)};
}

ZrmVertex3D Rounded3D(const CMXVertex& v, int places = DecimalPlace())
{
    return ZrmVertex3D{Rounded(v.x, places), Rounded(v.y, places), Rounded(v.z, places)};
}

// The record a 2D writer has just appended; its 3D twin replaces the geometry and
// keeps the representation the 2D writer chose.
// The record's block, kept in its layer's block store: a saved map's blocks then go with
// the layers' stores, a few chunks, rather than one by one.
void KeepBlock(CZrmSpatialLayer& layer, ZrmSpatialRecord& record, const ZrmGeometry& block)
{
    record.m_geometry = layer.KeepBlock(block.Data(), block.Size());
}

ZrmSpatialRecord& LastRecord(CZrmSpatialLayer* layer)
{
    return *layer->GetRecord(layer->GetRecordCount() - 1);
}

// The vertices of a ring that a record holds: only a vertex that closes the ring
// in plan is dropped; an open ring keeps every vertex.
int WrittenVertexCount(const CMXVertexList& ring)
{
    const int count = ring.m_nCount;
    if (count > 1 && ring.m_arrVertex[count - 1].x == ring.m_arrVertex[0].x &&
        ring.m_arrVertex[count - 1].y == ring.m_arrVertex[0].y)
        return count - 1;
    return count;
}

bool IsIdName(const std::string& name)
{
    return MXSameTextIgnoringCase(name, "ID");
}

// Whether a record without an attribute row (no values) gets the entity id in its first
// field: when that field is the table's ID, as every record of the general writer has it.
// An ID of 0 in a record keyed by the entity would name no entity.
bool GivesEntityIdToEmptyRow(const CZrmAttributeTable& table, const MXStringArray* values)
{
    return (!values || values->empty()) && table.GetFieldCount() > 0 && IsIdName(table.GetField(0)->m_strName);
}

// The row an entity's record is written from: its own, or, for an entity an edit made from
// another while the store holds no row for it yet (a dBase file, a .zrn), its source's.
// A borrowed row's own id is the source's: the record takes the entity's.
struct EntityRow
{
    std::unique_ptr<MXStringArray> values;
    bool bBorrowed = false;
};

EntityRow RowOfEntity(CMXDBEngine& engine, const std::string& table, std::int32_t entityId, std::int16_t nCount)
{
    EntityRow row{engine.GetRecordValues(table, entityId, nCount), false};
    if (row.values && row.values->empty())
        if (const int nSource = engine.RowSourceOf(entityId); nSource >= 0)
            if (auto borrowed = engine.GetRecordValues(table, nSource, nCount); borrowed && !borrowed->empty()) {
                row.values = std::move(borrowed);
                row.bBorrowed = true;
            }
    return row;
}

// Whether the written record's first field takes the entity id: a row without values,
// or a borrowed one, where that field is the table's ID.
bool FirstTakesEntityId(const CZrmAttributeTable& table, const EntityRow& row)
{
    return GivesEntityIdToEmptyRow(table, row.bBorrowed ? nullptr : row.values.get());
}

std::string Extension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string WithoutLast(const std::string& path, std::size_t count)
{
    return path.size() > count ? path.substr(0, path.size() - count) : std::string();
}

// A field of the written table by the engine's type text; false for an unknown type.
bool FieldOfType(const std::string& name, const std::string& type, std::int16_t stringWidth, std::int16_t numericWidth,
                 ZrmFieldDef& field)
{
    if (type == "string")
        field.Set(name, ZRM_FIELD_STRING, stringWidth, 0, 1);
    else if (type == "long" || type == "short")
        field.Set(name, ZRM_FIELD_NUMERIC, numericWidth, 0, 1);
    else if (type == "double")
        field.Set(name, ZRM_FIELD_NUMERIC, numericWidth, 2, 1);
    else if (type == "date")
        field.Set(name, ZRM_FIELD_DATE, 8, 0, 1);
    else
        return false;
    return true;
}

void ReportMissingField(const std::string& table, const std::string& field)
{
    MXMessageBox(table + " 테이블 또는 " + field + " 필드가 존재하지 않습니다.");
}

// The index of the table's field of that name (compared as the table stores names), or -1.
std::int32_t FieldIndex(const CZrmAttributeTable& table, const std::string& name)
{
    const std::string wanted = ZrmElementName(name);
    for (std::int32_t i = 0; i < table.GetFieldCount(); ++i)
        if (table.GetField(i)->m_strName == wanted)
            return i;
    return -1;
}

// Whether the engine keeps the table as the map's own (its .zra or .zrn).
bool IsMapTable(const CMXDBEngine& engine)
{
    return engine.m_nKind == MX_DBKIND_ZRA || engine.m_nKind == MX_DBKIND_ZRN;
}

// Whether the first field of a written table holds the entity id: its "ID".
bool FirstFieldIsId(const CZrmAttributeTable& table)
{
    return table.GetFieldCount() > 0 && IsIdName(table.GetField(0)->m_strName);
}

// Adds the fields of the engine's table to the written table. With bIdFirst the map's
// "ID" (the entity id) comes first unless the table's first field is one; a dBase
// store's own table always gets it, its fields being all the operator's (its own "id"
// is kept as SHP_ID, and a field kind it cannot read as text). With bAsRead the map's own
// tables keep their fields as they are, with no field added: a map saved unedited is
// written back as it was read (a map made of others, whose entities take new ids, gives
// every table its "ID"). A field the store lays out keeps its decimals and at least its
// width, and dates stay dates; others take the map's default widths. False (told) for a
// field whose type is unknown.
bool AddEngineFields(CMXDBEngine& engine, const std::string& engineTable, CZrmAttributeTable& table, bool bIdFirst,
                     bool& bIdAdded, bool bAsRead = false)
{
    bIdAdded = false;
    const std::unique_ptr<MXStringArray> fields = engine.GetFieldNames(engineTable);
    const bool bOwnTable = engine.m_nKind == MX_DBKIND_DBASE && !MXDbaseHasSideTable(engine, engineTable);
    const CZrmAttributeTable* mapTable = IsMapTable(engine) ? engine.m_zraFile.FindTable(engineTable) : nullptr;
    // A row of a table of one number field without a value would be an empty line, which
    // no reader takes for a row: such a table keeps an "ID" before its field.
    const bool bKeepsFields =
        bAsRead && mapTable && !(mapTable->GetFieldCount() == 1 && mapTable->GetField(0)->m_nType == ZRM_FIELD_NUMERIC);
    const bool bHasFields = fields && !fields->empty();
    if (bIdFirst && (bOwnTable || !bHasFields || (!bKeepsFields && !IsIdName(fields->front())))) {
        ZrmFieldDef id;
        id.Set("ID", ZRM_FIELD_NUMERIC, 9, 0, 1);
        table.AddField(id);
        bIdAdded = true;
    }
    for (const std::string& name : fields ? *fields : MXStringArray()) {
        std::string type = engine.GetFieldType(engineTable, name);
        MXFieldLayout layout;
        const bool bLayout = engine.GetFieldLayout(engineTable, name, layout);
        // A field kind the dBase store cannot read is kept as text.
        if (type.empty() && bOwnTable)
            type = "string";
        const std::string written = bOwnTable && MXShapeIsIdName(name) ? MX_SHAPE_OWN_ID_FIELD : name;
        ZrmFieldDef field;
        if (!FieldOfType(written, type, 256, 9, field)) {
            ReportMissingField(engineTable, name);
            return false;
        }
        if (bLayout) {
            // A field laid out by the file it was read from keeps that width exactly, so
            // that the file can be written again as it was; a table of a map keeps its
            // width where it is wider than the map's default. Its values fit either.
            // The map's own tables (its .zra or .zrn) keep their fields exactly, however
            // wide or precise: an unedited map is written back as it was read.
            const bool bMapTable = engine.m_nKind == MX_DBKIND_ZRA || engine.m_nKind == MX_DBKIND_ZRN;
            const bool bFileLayout = bMapTable || engine.m_nKind == MX_DBKIND_DBASE ||
                                     engine.m_sourceLayouts.count(ZrmElementName(engineTable)) > 0;
            const int nWidest = bMapTable ? std::numeric_limits<std::int16_t>::max() : 4096;
            const auto width = [&](int nAtLeast) {
                if (layout.width <= 0)
                    return field.m_nWidth;
                const int nWidth = bFileLayout ? layout.width : std::max<int>(layout.width, field.m_nWidth);
                return static_cast<std::int16_t>(std::clamp(nWidth, nAtLeast, nWidest));
            };
            const auto decimals = static_cast<std::int16_t>(std::clamp(layout.decimals, 0, bMapTable ? nWidest : 15));
            if (layout.kind == 'D')
                field.Set(written, ZRM_FIELD_DATE, bMapTable ? width(1) : 8, 0, 1);
            else if (layout.kind == 'N')
                field.Set(written, ZRM_FIELD_NUMERIC, width(bMapTable ? decimals : decimals + 1), decimals, 1);
            else
                field.Set(written, ZRM_FIELD_STRING, width(1), 0, 1);
            // A field widened to hold its file's values is written as that file declares it.
            const std::int32_t index = mapTable ? FieldIndex(*mapTable, name) : -1;
            if (const ZrmFieldDef* own = index >= 0 ? mapTable->GetField(index) : nullptr;
                own && own->m_nType == field.m_nType && own->m_nWidth == field.m_nWidth &&
                own->m_nDecimals == field.m_nDecimals) {
                field.m_nDeclaredWidth = own->m_nDeclaredWidth;
                field.m_nDeclaredDecimals = own->m_nDeclaredDecimals;
            }
        }
        if (table.AddField(field) < 0)
            MXMessageBox("Field를 추가하지 못하였습니다.");
    }
    return true;
}

// A value for a NUMERIC field without the blanks around it; any other value as it is.
std::string_view NumberWithoutBlanks(const ZrmFieldDef& field, std::string_view value)
{
    if (field.m_nType != ZRM_FIELD_NUMERIC)
        return value;
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string_view();
    return value.substr(first, value.find_last_not_of(' ') + 1 - first);
}

// Stores the value by the field's type into a blank field: text as it is, numbers
// written plainly with every digit, others by the number the text begins with (0 when
// none); dates as their eight digits (a value that is no date leaves the field blank).
void StoreValue(ZrmAttributeRecord& record, std::int32_t offset, const ZrmFieldDef& field, const std::string& value)
{
    // A number or a date written as the field holds it keeps every digit; no value stays
    // no value (the field blank, as a new record has it), in a number field too. A number
    // read from a fixed-width field comes with the blanks that align it.
    const std::string_view text = NumberWithoutBlanks(field, value);
    if (text.empty() || record.SetExactValue(offset, field, text))
        return;
    if (field.m_nType == ZRM_FIELD_STRING) {
        record.SetText(offset, field, value);
    } else if (field.m_nType == ZRM_FIELD_NUMERIC) {
        if (field.m_nDecimals > 0)
            record.SetDouble(offset, field, std::strtod(value.c_str(), nullptr));
        else
            record.SetInt(offset, field, static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10)));
    }
}

// Field m takes value m - shift of the engine's row; with bFirstIsId the first
// field holds the entity id instead.
void FillRecord(ZrmAttributeRecord& record, const CZrmAttributeTable& table, std::int32_t entityId,
                const MXStringArray* values, std::size_t shift, bool bFirstIsId)
{
    std::int32_t offset = 0;
    for (std::int32_t m = 0; m < table.GetFieldCount(); ++m) {
        const ZrmFieldDef& field = *table.GetField(m);
        if (m == 0 && bFirstIsId) {
            StoreValue(record, offset, field, std::to_string(entityId));
        } else {
            const std::size_t index = static_cast<std::size_t>(m) - shift;
            StoreValue(record, offset, field, values && index < values->size() ? (*values)[index] : std::string());
        }
        offset += field.m_nWidth;
    }
}

// Whether the text is a number as a NUMERIC field stores it as it stands: an optional
// '-', digits, and a fraction of digits after a point.
bool IsPlainNumberText(std::string_view text)
{
    std::size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == first)
        return false;
    if (i == text.size())
        return true;
    if (text[i++] != '.' || i == text.size())
        return false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i == text.size();
}

// Widens the fields of the written table, where needed, so that FillRecord stores the
// entity's values whole (the values mapped to the fields as it maps them): a number
// whose integer part is wider than its field, a text longer than its field. A value
// that is not a plain number is stored its own way and is not measured.
void WidenToHold(CZrmAttributeTable& table, std::int32_t entityId, const MXStringArray* values, std::size_t shift,
                 bool bFirstIsId)
{
    for (std::int32_t m = 0; m < table.GetFieldCount(); ++m) {
        const ZrmFieldDef& field = *table.GetField(m);
        std::string value;
        if (m == 0 && bFirstIsId) {
            value = std::to_string(entityId);
        } else {
            const std::size_t index = static_cast<std::size_t>(m) - shift;
            if (!values || static_cast<std::size_t>(m) < shift || index >= values->size())
                continue;
            value = (*values)[index];
        }
        std::string stored(NumberWithoutBlanks(field, value));
        if (field.m_nType == ZRM_FIELD_NUMERIC && !IsPlainNumberText(stored))
            continue;
        if (field.m_nType == ZRM_FIELD_STRING)
            stored = CMXEncoding::ToCp949(stored);
        else if (field.m_nType == ZRM_FIELD_DATE)
            continue;
        // Fraction digits beyond the field's decimals are cut: they take no width.
        if (const std::int32_t needed = table.WidthToHold(m, stored); needed > field.m_nWidth)
            table.WidenField(m, needed);
    }
}

bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether stored bytes are a whole number as a value line carries it bare: blanks that
// align it, an optional sign, then digits. A reader gives back the number from its sign.
bool IsStoredWholeNumber(std::string_view stored, std::string_view& number)
{
    number = stored.substr(std::min(stored.find_first_not_of(' '), stored.size()));
    const std::string_view digits =
        !number.empty() && (number.front() == '-' || number.front() == '+') ? number.substr(1) : number;
    return !digits.empty() && AllDigits(digits);
}

// Appends a stored number (its integer part with the blanks that align it, and its
// decimals) as the field prints it: as its file declares the field, when that differs.
void AppendNumber(std::string& line, std::string_view integer, std::string_view fraction, const ZrmFieldDef& field)
{
    if (field.m_nDeclaredWidth >= 0) {
        ZrmAppendValueText(line, std::string(integer) + "." + std::string(fraction), field);
        return;
    }
    line.append(integer).append(".").append(fraction);
}

// Appends a number with implied decimals as it is stored, every digit of it: its way
// through a double would round away digits beyond what a double holds. False, with
// nothing appended, for stored bytes that are not such a number (blanks, an optional
// sign and digits, then the decimals' digits).
bool AppendExactNumber(std::string& line, std::string_view stored, const ZrmFieldDef& field)
{
    const std::size_t integerWidth = stored.size() - static_cast<std::size_t>(field.m_nDecimals);
    const std::string_view integer = stored.substr(0, integerWidth);
    const std::string_view fraction = stored.substr(integerWidth);
    std::string_view number;
    if (!IsStoredWholeNumber(integer, number) || !AllDigits(fraction))
        return false;
    AppendNumber(line, integer, fraction, field);
    return true;
}

// Appends the printed form of a stored value read for a field of the written table of the
// same kind, when a reader gives back from it the value as it is stored: the value is then
// written as read, whatever its length. False, with nothing appended, for anything else,
// which takes the way through text (read as text, stored by the written field's type,
// read again).
//  - Text and dates: their bytes as they are (a date of any width keeps its text), when
//    they survive CP949 -> UTF-8 -> CP949 and fit the written field.
//  - A whole number: its sign and digits, as stored (leading zeros and all).
//  - A number with implied decimals in a field of the same layout: its integer part and
//    every decimal, as stored.
bool AppendCopiedValue(std::string& line, const ZrmFieldDef& target, const ZrmFieldDef& source, std::string_view stored)
{
    if (source.m_nWidth < 0 || target.m_nWidth < 0 || source.m_nType != target.m_nType)
        return false;
    const auto width = static_cast<std::size_t>(source.m_nWidth);
    if (target.m_nType == ZRM_FIELD_STRING || target.m_nType == ZRM_FIELD_DATE) {
        if (stored.size() > static_cast<std::size_t>(target.m_nWidth) || !CMXEncoding::RoundTripsCp949(stored))
            return false;
        ZrmAppendValueText(line, stored, target);
        return true;
    }
    if (target.m_nType != ZRM_FIELD_NUMERIC)
        return false;
    if (target.m_nDecimals == 0 && source.m_nDecimals == 0) {
        std::string_view number;
        if (!IsStoredWholeNumber(stored, number) || number.size() > static_cast<std::size_t>(target.m_nWidth))
            return false;
        line.append(number);
        return true;
    }
    if (target.m_nDecimals <= 0 || source.m_nDecimals != target.m_nDecimals || source.m_nWidth != target.m_nWidth ||
        stored.size() != width)
        return false;
    return AppendExactNumber(line, stored, target);
}

// A stored record of a table the engine keeps as records (a map's own table): the
// entity's own, or, for an entity an edit made from another while the store holds no row
// for it yet, its source's; with the table whose fields lay it out.
struct StoredRow
{
    const CZrmAttributeTable* layout = nullptr;
    const ZrmAttributeRecord* record = nullptr;
    bool bBorrowed = false;
};

// False for a store that keeps no such records; true otherwise, the record null when
// the entity has none.
bool FindStoredRow(CMXDBEngine& engine, const std::string& table, std::int32_t entityId, StoredRow& row)
{
    row = StoredRow();
    if (engine.GetStoredRecord(table, entityId, row.layout, row.record) < 0)
        return false;
    if (!row.record)
        if (const int nSource = engine.RowSourceOf(entityId); nSource >= 0) {
            engine.GetStoredRecord(table, nSource, row.layout, row.record);
            row.bBorrowed = row.record != nullptr;
        }
    return true;
}

// Whether the entity has a record of its own in the store's table: then its first field
// keeps its value, whatever its name. Stores that keep no records say no.
bool HasOwnStoredRow(CMXDBEngine& engine, const std::string& table, std::int32_t entityId)
{
    StoredRow row;
    return FindStoredRow(engine, table, entityId, row) && row.record && !row.bBorrowed;
}

// The key a row keeps as its own: the number its first value begins with, else the
// entity id.
std::int32_t KeyOfStoredRow(std::int32_t entityId, const StoredRow& row)
{
    if (!row.record || !row.layout || row.layout->GetFieldCount() == 0 || row.bBorrowed)
        return entityId;
    std::string first;
    row.record->GetText(0, *row.layout->GetField(0), first, ZRM_WHOLE_VALUE);
    const char* text = first.c_str();
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    return end != text ? static_cast<std::int32_t>(number) : entityId;
}

// Copies a stored value into a field of the written table that holds it as it is: a text
// or a date no wider than the field (a date of any width keeps its text), a whole number
// into a whole-number field, a number with decimals into a field of the same layout.
// False, with nothing stored, for anything else.
bool CopyStoredBytes(ZrmAttributeRecord& record, std::int32_t offset, const ZrmFieldDef& target,
                     const ZrmFieldDef& source, std::string_view stored)
{
    if (source.m_nType != target.m_nType)
        return false;
    if (target.m_nType == ZRM_FIELD_NUMERIC &&
        (source.m_nDecimals != target.m_nDecimals || (target.m_nDecimals > 0 && source.m_nWidth != target.m_nWidth)))
        return false;
    return record.SetFieldBytes(offset, target, stored);
}

// Fills a record of the written table from a stored one: field m takes field m - shift of
// the stored record, its bytes as they are where the field holds them so, else through
// its text (StoreValue); with bFirstIsId the first field holds the entity id instead.
void FillRecordFromStored(ZrmAttributeRecord& record, const CZrmAttributeTable& table, std::int32_t entityId,
                          const StoredRow& row, std::size_t shift, bool bFirstIsId)
{
    std::vector<std::int32_t> sourceOffsets;
    std::int32_t sourceOffset = 0;
    for (std::int32_t i = 0; i < row.layout->GetFieldCount(); ++i) {
        sourceOffsets.push_back(sourceOffset);
        sourceOffset += row.layout->GetField(i)->m_nWidth;
    }
    std::int32_t offset = 0;
    for (std::int32_t m = 0; m < table.GetFieldCount(); ++m) {
        const ZrmFieldDef& field = *table.GetField(m);
        const std::size_t index = static_cast<std::size_t>(m) - shift;
        if (m == 0 && bFirstIsId) {
            StoreValue(record, offset, field, std::to_string(entityId));
        } else if (static_cast<std::size_t>(m) >= shift && index < sourceOffsets.size()) {
            const ZrmFieldDef& from = *row.layout->GetField(static_cast<std::int32_t>(index));
            if (!CopyStoredBytes(record, offset, field, from, row.record->StoredValue(sourceOffsets[index], from))) {
                std::string value;
                row.record->GetText(sourceOffsets[index], from, value, ZRM_WHOLE_VALUE);
                StoreValue(record, offset, field, value);
            }
        }
        offset += field.m_nWidth;
    }
}

// Prints the rows of a written table straight from the engine's stored records, as
// FillRecord and WriteAttributeRow print them. A value that is not certain to print
// as stored takes their way, through a blank record of the table.
class CStoredRowPrinter
{
public:
    explicit CStoredRowPrinter(CZrmAttributeTable& table) : m_table(table)
    {
        m_pBlank = table.AddRecord(0);
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
            m_targetOffsets.push_back(offset);
            offset += table.GetField(i)->m_nWidth;
        }
    }
    ~CStoredRowPrinter()
    {
        if (m_pBlank)
            m_table.RemoveRecordAt(m_table.GetRecordCount() - 1);
    }
    CStoredRowPrinter(const CStoredRowPrinter&) = delete;
    CStoredRowPrinter& operator=(const CStoredRowPrinter&) = delete;

    bool IsReady() const { return m_pBlank != nullptr; }

    // Field m takes field m - shift of the source record (none: no row); with bFirstIsId
    // the first field holds the entity id instead.
    bool Print(CZrmTextFile& file, std::int32_t key, std::int32_t entityId, const CZrmAttributeTable* layout,
               const ZrmAttributeRecord* source, std::size_t shift, bool bFirstIsId)
    {
        if (!file.WriteRecordStart(key, ZRM_TEXT_ATTRIBUTE))
            return false;
        if (!source)
            layout = nullptr;
        if (layout != m_pLayout ||
            (layout && m_sourceOffsets.size() != static_cast<std::size_t>(layout->GetFieldCount())))
            SetLayout(layout);
        // The source's values in one walk over its record, when it is laid out as the layout.
        const bool bValues = layout && source->StoredValues(*layout, m_sourceValues);
        m_line.clear();
        for (std::int32_t m = 0; m < m_table.GetFieldCount(); ++m) {
            const ZrmFieldDef& field = *m_table.GetField(m);
            if (m > 0)
                m_line.append(", ");
            if (m == 0 && bFirstIsId) {
                AppendId(field, entityId);
                continue;
            }
            const std::size_t index = static_cast<std::size_t>(m) - shift;
            const bool bHasValue = layout && static_cast<std::size_t>(m) >= shift && index < m_sourceOffsets.size();
            const ZrmFieldDef* from = bHasValue ? layout->GetField(static_cast<std::int32_t>(index)) : nullptr;
            const std::int32_t sourceOffset = bHasValue ? m_sourceOffsets[index] : 0;
            if (from && sourceOffset + std::max<std::int32_t>(from->m_nWidth, 0) <= layout->GetRecordLength() &&
                AppendCopiedValue(m_line, field, *from,
                                  bValues ? m_sourceValues[index] : source->StoredValue(sourceOffset, *from)))
                continue;
            std::string value;
            if (from)
                source->GetText(sourceOffset, *from, value, ZRM_WHOLE_VALUE);
            AppendStored(m, field, value);
        }
        return file.WriteRawLine(m_line, ZRM_TEXT_ATTRIBUTE);
    }

private:
    void SetLayout(const CZrmAttributeTable* layout)
    {
        m_pLayout = layout;
        m_sourceOffsets.clear();
        std::int32_t offset = 0;
        for (std::int32_t i = 0; layout && i < layout->GetFieldCount(); ++i) {
            m_sourceOffsets.push_back(offset);
            offset += layout->GetField(i)->m_nWidth;
        }
    }

    void AppendId(const ZrmFieldDef& field, std::int32_t entityId)
    {
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof(digits), entityId).ptr;
        const std::string_view text(digits, static_cast<std::size_t>(end - digits));
        if (field.m_nType == ZRM_FIELD_NUMERIC && field.m_nDecimals == 0 &&
            text.size() <= static_cast<std::size_t>(std::max<std::int16_t>(field.m_nWidth, 0))) {
            m_line.append(text);
            return;
        }
        AppendStored(0, field, std::string(text));
    }

    // The value stored in the blank record by the field's type and printed from there.
    void AppendStored(std::int32_t m, const ZrmFieldDef& field, const std::string& value)
    {
        const std::int32_t offset = m_targetOffsets[static_cast<std::size_t>(m)];
        m_pBlank->ClearField(offset, field);
        StoreValue(*m_pBlank, offset, field, value);
        std::string printed;
        m_pBlank->GetText(offset, field, printed, ZRM_WHOLE_VALUE);
        ZrmAppendValueText(m_line, CMXEncoding::ToCp949(printed), field);
    }

    CZrmAttributeTable& m_table;
    ZrmAttributeRecord* m_pBlank = nullptr;
    std::vector<std::string_view> m_sourceValues;
    std::vector<std::int32_t> m_targetOffsets;
    const CZrmAttributeTable* m_pLayout = nullptr;
    std::vector<std::int32_t> m_sourceOffsets;
    std::string m_line;
};

CZrmSpatialLayer* AddSpatialLayer(CZrmSpatialFile& spatial, const std::string& name, int dimension)
{
    CZrmSpatialLayer* layer = spatial.AddLayer(name, spatial.GetLayerCount() + 1);
    layer->SetDimension(static_cast<std::int16_t>(dimension));
    layer->AddPointRepresent(1, "GM_0", 0.0, 255);
    return layer;
}

void RoundBounds(CZrmSpatialLayer& layer)
{
    layer.ComputeBounds();
    for (double* value : {&layer.m_bounds.minX, &layer.m_bounds.minY, &layer.m_bounds.maxX, &layer.m_bounds.maxY})
        *value = Rounded(*value);
}

std::int16_t TextAlignmentCode(std::uint8_t flags)
{
    int horizontal = -1;
    if (flags & MX_TEXT_ALIGN_LEFT)
        horizontal = 0;
    else if (flags & MX_TEXT_ALIGN_H_CENTER)
        horizontal = 1;
    else if (flags & MX_TEXT_ALIGN_RIGHT)
        horizontal = 2;
    int vertical = -1;
    if (flags & MX_TEXT_ALIGN_TOP)
        vertical = 0;
    else if (flags & MX_TEXT_ALIGN_V_CENTER)
        vertical = 3;
    else if (flags & MX_TEXT_ALIGN_BOTTOM)
        vertical = 6;
    return horizontal < 0 || vertical < 0 ? 0 : static_cast<std::int16_t>(horizontal + vertical);
}

// Prints a layer and, when given, a table as layer blocks of the text pair.
bool PrintLayer(CZrmTextFile& file, const CZrmSpatialLayer& layer)
{
    return ZrmWriteLayerStart(file, layer.GetId(), layer.GetName(), GRAPHIC) &&
           CMXImportExportZRM::WriteLayerHeader(&layer, &file) && file.BeginBlock("DATA", GRAPHIC) &&
           (layer.GetDimension() == 3 ? CMXImportExportZRM::WriteRecords3D(&layer, &file)
                                      : CMXImportExportZRM::WriteRecords(&layer, &file)) &&
           file.EndBlock(GRAPHIC) && file.BeginBlock("LAYER_END", GRAPHIC);
}

bool PrintTable(CZrmTextFile& file, const CZrmAttributeTable& table)
{
    return ZrmWriteLayerStart(file, table.GetId(), table.GetName(), ATTRIBUTE) &&
           CMXImportExportZRM::WriteTableHeader(&table, &file) && file.BeginBlock("DATA", ATTRIBUTE) &&
           CMXImportExportZRM::WriteAttributeRows(&table, &file) && file.EndBlock(ATTRIBUTE) &&
           file.BeginBlock("LAYER_END", ATTRIBUTE);
}

// A fresh name in the folder, reserved on disk so that no other save takes it.
std::string UniqueTemporaryPath(const std::string& folder)
{
    std::string pattern = folder + "_savingdb_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
        return std::string();
    close(fd);
    return std::string(buffer.data());
}

} // namespace

void CMXImportExportZRM::GetLineTypeName(std::string& buffer, int nLineType)
{
    static constexpr const char* NAMES[] = {"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT"};
    if (nLineType >= 0 && nLineType < 5)
        buffer = NAMES[nLineType];
}

std::string CMXImportExportZRM::GetTableName(const std::string& userLayerName) const
{
    return TableNameIn(m_pDBEngine, userLayerName);
}

std::string CMXImportExportZRM::TableNameIn(CMXDBEngine* engine, const std::string& userLayerName)
{
    return CMXGroupTables::TableOf(engine, userLayerName);
}

void CMXImportExportZRM::WritePoint(const CMXPoint* entity, CZrmSpatialLayer* layer)
{
    const ZrmVertex2D v = Rounded2D(entity->m_vtPoint);
    KeepBlock(*layer, *layer->AddRecord(entity->m_nId), ZrmMakePoint2D(v.x, v.y));
    layer->m_nKindMask |= ZrmKindMaskBit(ZRM_KIND_POINT);
}

void CMXImportExportZRM::WriteLine(const CMXLine* entity, CZrmSpatialLayer* layer)
{
    // One list for every line of the thread: most saves write many lines.
    thread_local std::vector<ZrmVertex2D> vertices;
    vertices.clear();
    const int places = DecimalPlace();
    for (int i = 0; i < entity->m_mxVertices.m_nCount; ++i)
        vertices.push_back(Rounded2D(entity->m_mxVertices.m_arrVertex[i], places));
    ZrmSpatialRecord* record = layer->AddRecord(entity->m_nId);
    KeepBlock(*layer, *record, ZrmMakeLineString2D(vertices));
    std::string typeName;
    GetLineTypeName(typeName, entity->GetEffectiveLineType());
    const auto width = static_cast<std::int16_t>(entity->GetEffectiveLineWidth());
    const auto color = static_cast<std::int32_t>(entity->GetEffectiveLineColor());
    std::int32_t id = 0;
    for (const ZrmLineRepresent& style : layer->GetLineRepresents())
        if (style.m_nColor == color && style.m_nWidth == width &&
            MXSameTextIgnoringCase(style.m_strLineTypeName, typeName)) {
            id = style.m_nId;
            break;
        }
    if (id == 0)
        id = layer->AddLineRepresent(0, typeName, width, color);
    record->m_nGraphicAttribute = id;
    layer->m_nKindMask |= ZrmKindMaskBit(ZRM_KIND_LINESTRING);
}

void CMXImportExportZRM::WritePolygon(const CMXPolygon* entity, CZrmSpatialLayer* layer)
{
    std::vector<ZrmGeometry> parts;
    thread_local std::vector<ZrmVertex2D> vertices;
    const int places = DecimalPlace();
    for (const auto& ring : entity->m_ringList) {
        const int count = WrittenVertexCount(*ring);
        vertices.clear();
        for (int i = 0; i < count; ++i)
            vertices.push_back(Rounded2D(ring->m_arrVertex[i], places));
        parts.push_back(ZrmMakeVertexList2D(vertices));
    }
    ZrmSpatialRecord* record = layer->AddRecord(entity->m_nId);
    KeepBlock(*layer, *record, ZrmMakePolygon2D(parts));
    const auto lineColor = static_cast<std::int32_t>(entity->GetEffectiveLineColor());
    const auto fillColor = static_cast<std::int32_t>(entity->GetEffectiveFillColor());
    // A polygon of a layer drawn without fill says so, so that the map reads back as drawn.
    const bool bFilled = !entity->m_pSystemLayer || entity->m_pSystemLayer->IsFillPolygon();
    const char* pattern = bFilled ? MX_ZRM_FILL_PATTERN : MX_ZRM_NO_FILL_PATTERN;
    std::int32_t id = 0;
    for (const ZrmRegionRepresent& style : layer->GetRegionRepresents())
        if (style.m_nLineColor == lineColor && style.m_nFillColor == fillColor && style.m_strPatternName == pattern) {
            id = style.m_nId;
            break;
        }
    if (id == 0)
        id = layer->AddRegionRepresent(0, "SOLID", 1, lineColor, pattern, fillColor, fillColor);
    record->m_nGraphicAttribute = id;
    layer->m_nKindMask |= ZrmKindMaskBit(ZRM_KIND_POLYGON);
}

void CMXImportExportZRM::WriteSymbol(const CMXSymbolEntity* entity, CZrmSpatialLayer* layer)
{
    const ZrmVertex2D v = Rounded2D(entity->m_vtInsertion);
    ZrmSpatialRecord* record = layer->AddRecord(entity->m_nId);
    KeepBlock(*layer, *record, ZrmMakePoint2D(v.x, v.y));
    std::string name;
    if (const CMXSymbol* symbol = m_pVectorEngine
                                      ? m_pVectorEngine->FindSymbolById(static_cast<std::uint16_t>(entity->m_nSymbolId))
                                      : nullptr)
        name = symbol->m_pszName;
    const auto color = static_cast<std::int32_t>(entity->m_crLineColor);
    std::int32_t id = 0;
    for (const ZrmPointRepresent& style : layer->GetPointRepresents())
        if (style.m_nColor == color && style.m_dSize == entity->m_dScaleX && style.m_strSymbolName == name) {
            id = style.m_nId;
            break;
        }
    if (id == 0)
        id = layer->AddPointRepresent(0, name, entity->m_dScaleX, color);
    record->m_nGraphicAttribute = id;
    layer->m_nKindMask |= ZrmKindMaskBit(ZRM_KIND_POINT);
}

void CMXImportExportZRM::WriteText(CMXText* entity, CZrmSpatialLayer* layer)
{
    // The text keeps its rounded insertion point in the data set.
    CMXCommonUtil::RoundToDecimalPlace(entity->m_vtInsertion.x, DecimalPlace());
    CMXCommonUtil::RoundToDecimalPlace(entity->m_vtInsertion.y, DecimalPlace());
    ZrmSpatialRecord* record = layer->AddRecord(entity->m_nId);
    KeepBlock(*layer, *record, ZrmMakeText2D(entity->m_vtInsertion.x, entity->m_vtInsertion.y, entity->m_pszText));
    std::string font;
    double size = 0.0;
    if (const CMXTextStyle* style =
            m_pVectorEngine ? m_pVectorEngine->FindTextStyleById(entity->m_nTextStyleId) : nullptr) {
        font = style->m_pszFontName;
        size = style->m_dHeight;
    }
    // Each text's own colour goes into its representation: texts of one layer may differ.
    const auto color = static_cast<std::int32_t>(entity->GetEffectiveLineColor());
    const std::int16_t code = TextAlignmentCode(entity->m_byAlignment);
    const double angle = entity->m_nAngle;
    std::int32_t id = 0;
    for (const ZrmTextRepresent& style : layer->GetTextRepresents())
        if (style.m_nColor == color && style.m_nAlignment == code && style.m_dAngle == angle && style.m_dSize == size &&
            MXSameTextIgnoringCase(style.m_strFontName, font)) {
            id = style.m_nId;
            break;
        }
    if (id == 0)
        id = layer->AddTextRepresent(0, font, size, color, angle, code);
    record->m_nGraphicAttribute = id;
    layer->m_nKindMask |= ZrmKindMaskBit(ZRM_KIND_TEXT);
}

void CMXImportExportZRM::WritePoint3D(const CMXPoint* entity, CZrmSpatialLayer* layer)
{
    WritePoint(entity, layer);
    const ZrmVertex3D v = Rounded3D(entity->m_vtPoint);
    LastRecord(layer).m_geometry = ZrmMakePoint3D(v.x, v.y, v.z);
}

void CMXImportExportZRM::WriteLine3D(const CMXLine* entity, CZrmSpatialLayer* layer)
{
    WriteLine(entity, layer);
    std::vector<ZrmVertex3D> vertices;
    vertices.reserve(static_cast<std::size_t>(std::max(entity->m_mxVertices.m_nCount, 0)));
    for (int i = 0; i < entity->m_mxVertices.m_nCount; ++i)
        vertices.push_back(Rounded3D(entity->m_mxVertices.m_arrVertex[i]));
    LastRecord(layer).m_geometry = ZrmMakeLineString3D(vertices);
}

void CMXImportExportZRM::WritePolygon3D(const CMXPolygon* entity, CZrmSpatialLayer* layer)
{
    WritePolygon(entity, layer);
    std::vector<ZrmGeometry> parts;
    for (const auto& ring : entity->m_ringList) {
        const int count = WrittenVertexCount(*ring);
        std::vector<ZrmVertex3D> vertices;
        for (int i = 0; i < count; ++i)
            vertices.push_back(Rounded3D(ring->m_arrVertex[i]));
        parts.push_back(ZrmMakeVertexList3D(vertices));
    }
    LastRecord(layer).m_geometry = ZrmMakePolygon3D(parts);
}

void CMXImportExportZRM::WriteSymbol3D(const CMXSymbolEntity* entity, CZrmSpatialLayer* layer)
{
    WriteSymbol(entity, layer);
    const ZrmVertex3D v = Rounded3D(entity->m_vtInsertion);
    LastRecord(layer).m_geometry = ZrmMakePoint3D(v.x, v.y, v.z);
}

void CMXImportExportZRM::WriteText3D(CMXText* entity, CZrmSpatialLayer* layer)
{
    // The 2D writer rounds x and y of the text's own insertion point; z likewise.
    WriteText(entity, layer);
    CMXCommonUtil::RoundToDecimalPlace(entity->m_vtInsertion.z, DecimalPlace());
    LastRecord(layer).m_geometry =
        ZrmMakeText3D(entity->m_vtInsertion.x, entity->m_vtInsertion.y, entity->m_vtInsertion.z, entity->m_pszText);
}

bool CMXImportExportZRM::WriteEntity(CMXEntity* entity, CZrmSpatialLayer* layer)
{
    // A 3D layer needs 3D records: the text printer refuses a 2D record there.
    if (layer->GetDimension() == 3)
        return WriteEntity3D(entity, layer);
    switch (entity->GetType()) {
    case MX_ENTITY_POINT:
        WritePoint(static_cast<const CMXPoint*>(entity), layer);
        return true;
    case MX_ENTITY_LINE:
        WriteLine(static_cast<const CMXLine*>(entity), layer);
        return true;
    case MX_ENTITY_POLYGON:
        WritePolygon(static_cast<const CMXPolygon*>(entity), layer);
        return true;
    case MX_ENTITY_SYMBOL:
        WriteSymbol(static_cast<const CMXSymbolEntity*>(entity), layer);
        return true;
    case MX_ENTITY_TEXT:
        WriteText(static_cast<CMXText*>(entity), layer);
        return true;
    default:
        ++m_nUnwritable;
        return false;
    }
}

bool CMXImportExportZRM::WriteEntity3D(CMXEntity* entity, CZrmSpatialLayer* layer)
{
    switch (entity->GetType()) {
    case MX_ENTITY_POINT:
        WritePoint3D(static_cast<const CMXPoint*>(entity), layer);
        return true;
    case MX_ENTITY_LINE:
        WriteLine3D(static_cast<const CMXLine*>(entity), layer);
        return true;
    case MX_ENTITY_POLYGON:
        WritePolygon3D(static_cast<const CMXPolygon*>(entity), layer);
        return true;
    case MX_ENTITY_SYMBOL:
        WriteSymbol3D(static_cast<const CMXSymbolEntity*>(entity), layer);
        return true;
    case MX_ENTITY_TEXT:
        WriteText3D(static_cast<CMXText*>(entity), layer);
        return true;
    default:
        ++m_nUnwritable;
        return false;
    }
}

std::vector<MXRecordParts> CMXImportExportZRM::RecordsOf(const std::vector<CMXEntity*>& entities,
                                                         const CMXDBEngine* engine)
{
    // Only the parts of a line are gathered into one record (a MULTILINESTRING); any
    // other parts go on as records of their own.
    std::vector<MXRecordParts> records;
    for (MXRecordParts& parts : MXGroupRecordParts(entities, engine)) {
        if (parts.first->GetType() == MX_ENTITY_LINE) {
            records.push_back(std::move(parts));
            continue;
        }
        records.push_back({parts.first, {}});
        for (CMXEntity* part : parts.second)
            records.push_back({part, {}});
    }
    return records;
}

void CMXImportExportZRM::WriteRecordParts(const MXRecordParts& parts, CZrmSpatialLayer* layer)
{
    if (!WriteEntity(parts.first, layer) || parts.second.empty())
        return;
    // The record the first part made takes every part, in order, keeping its style.
    const bool b3D = layer->GetDimension() == 3;
    const int places = DecimalPlace();
    std::vector<ZrmGeometry> blocks;
    const auto add = [&](const CMXEntity& entity) {
        const CMXVertexList& list = static_cast<const CMXLine&>(entity).m_mxVertices;
        if (b3D) {
            std::vector<ZrmVertex3D> vertices;
            for (int i = 0; i < list.m_nCount; ++i)
                vertices.push_back(Rounded3D(list.m_arrVertex[i], places));
            blocks.push_back(ZrmMakeVertexList3D(vertices));
        } else {
            std::vector<ZrmVertex2D> vertices;
            for (int i = 0; i < list.m_nCount; ++i)
                vertices.push_back(Rounded2D(list.m_arrVertex[i], places));
            blocks.push_back(ZrmMakeVertexList2D(vertices));
        }
    };
    add(*parts.first);
    for (const CMXEntity* part : parts.second)
        add(*part);
    KeepBlock(*layer, LastRecord(layer), ZrmMakeMultiLineString2D(blocks));
    layer->m_nKindMask |= ZrmKindMaskBit(ZRM_KIND_MULTILINESTRING);
}

void CMXImportExportZRM::ReportUnwritable()
{
    if (m_nUnwritable > 0)
        MXFrameServices().AddCommandMessage("ZRM 지도에 담을 수 없는 원, 타원, 호, 사용자 선형 객체 " +
                                                std::to_string(m_nUnwritable) + "개는 저장하지 않았습니다.",
                                            MX_COMMAND_ERROR);
}

void CMXImportExportZRM::AddAttributeRecord(CZrmAttributeTable& table, CMXDBEngine& engine,
                                            const std::string& engineTable, const CMXEntity& entity, bool bIdAdded,
                                            bool bKeyFromRow, bool bWiden)
{
    const std::size_t shift = !bKeyFromRow && bIdAdded ? 1 : 0;
    // A row the store keeps as a record is copied value by value, each as it is stored. A
    // first field named ID keeps the row's own value (the record's key is the entity id);
    // only an added ID, or a row taken from another entity, holds the entity id.
    if (StoredRow stored; FindStoredRow(engine, engineTable, entity.m_nId, stored) && stored.record) {
        const bool bFirstIsId = FirstFieldIsId(table) && (shift > 0 || stored.bBorrowed);
        if (bWiden && bFirstIsId)
            WidenToHold(table, entity.m_nId, nullptr, shift, true);
        const std::int32_t key = bKeyFromRow ? KeyOfStoredRow(entity.m_nId, stored) : entity.m_nId;
        if (ZrmAttributeRecord* record = table.AddRecord(key))
            FillRecordFromStored(*record, table, entity.m_nId, stored, shift, bFirstIsId);
        return;
    }
    const EntityRow row =
        RowOfEntity(engine, engineTable, entity.m_nId, static_cast<std::int16_t>(table.GetFieldCount()));
    const MXStringArray* values = row.values.get();
    const bool bFirstIsId = bIdAdded || FirstTakesEntityId(table, row);
    if (bWiden)
        WidenToHold(table, entity.m_nId, values, shift, bFirstIsId);
    if (!bKeyFromRow) {
        if (ZrmAttributeRecord* record = table.AddRecord(entity.m_nId))
            FillRecord(*record, table, entity.m_nId, values, shift, bFirstIsId);
        return;
    }
    // The row keeps its own id as the key. An entity without a row of its own (or with a
    // row whose id is no number) is keyed by its entity id, so that its record still
    // pairs with its graphics when the map is read back.
    std::int32_t key = entity.m_nId;
    if (values && !values->empty() && !row.bBorrowed) {
        const char* text = values->front().c_str();
        char* end = nullptr;
        const long number = std::strtol(text, &end, 10);
        if (end != text)
            key = static_cast<std::int32_t>(number);
    }
    if (ZrmAttributeRecord* record = table.AddRecord(key))
        FillRecord(*record, table, entity.m_nId, values, 0, FirstTakesEntityId(table, row));
}

bool CMXImportExportZRM::BuildMap(CZrmSpatialFile& spatial, CZrmAttributeFile* attributes, MapLayout layout,
                                  const std::vector<CMXDBEngine*>* engines, std::vector<TableSource>* deferred)
{
    struct UserLayerEntry : TableSource
    {
        CMXUserLayer* userLayer = nullptr;
        CZrmSpatialLayer* spatialLayer = nullptr;
    };
    const bool bByUserLayer = layout != MapLayout::BySystemLayer;
    const bool bKeyFromRow = layout == MapLayout::ByUserLayer;
    std::vector<UserLayerEntry> entries;
    for (CMXUserLayer* userLayer : m_pVectorEngine->m_mxUserLayerList) {
        UserLayerEntry entry;
        entry.userLayer = userLayer;
        if (attributes) {
            entry.engine =
                layout == MapLayout::PerDatabase ? FindDatabaseByFileName(*engines, userLayer->m_pszName) : m_pDBEngine;
            entry.engineTable = TableNameIn(entry.engine, userLayer->m_pszName);
            // The per-database export writes the layers of the databases it was given.
            if (entry.engineTable.empty() && layout == MapLayout::PerDatabase)
                continue;
        }
        entry.spatialLayer = AddSpatialLayer(spatial, userLayer->m_pszName, m_nDimension);
        // Otherwise a user layer without a table of its own (a text layer, say) keeps
        // its graphics; only its attribute table is missing from the written map.
        if (attributes && !entry.engineTable.empty()) {
            CMXDBEngine& engine = *entry.engine;
            // A name or value the map's CP949 cannot hold refuses the map, never written
            // as another character.
            if (const std::string why = MXZrmUnwritableText(engine, entry.engineTable, *userLayer); !why.empty()) {
                MXMessageBox(why, std::string(), MXPromptIcon::Warning);
                return false;
            }
            entry.table = attributes->AddTable(entry.engineTable, attributes->GetTableCount() + 1);
            if (!AddEngineFields(engine, entry.engineTable, *entry.table, !bKeyFromRow, entry.bIdAdded,
                                 layout == MapLayout::BySystemLayer))
                return false;
        }
        entries.push_back(entry);
    }

    const std::int32_t userLayerCount = spatial.GetLayerCount();
    for (UserLayerEntry& entry : entries) {
        std::optional<CMXDBEngine::CZrnReadPass> pass;
        if (entry.table)
            pass.emplace(*entry.engine);
        for (CMXSystemLayer* systemLayer : entry.userLayer->m_mxSystemLayerList) {
            CZrmSpatialLayer* target = bByUserLayer ? entry.spatialLayer : nullptr;
            bool bOtherTable = false;
            for (std::int32_t i = 0; i < userLayerCount && !target; ++i) {
                if (!MXSameTextIgnoringCase(spatial.GetLayer(i)->GetName(), systemLayer->m_pszName))
                    continue;
                // A map pairs a layer's records with the table of its name: a layer moved
                // into this group goes with the group's table, not into the layer of
                // another group that has a table of its own.
                if (entry.table && &entries[static_cast<std::size_t>(i)] != &entry &&
                    entries[static_cast<std::size_t>(i)].table) {
                    bOtherTable = true;
                    continue;
                }
                target = spatial.GetLayer(i);
            }
            if (!target)
                target =
                    bOtherTable ? entry.spatialLayer : AddSpatialLayer(spatial, systemLayer->m_pszName, m_nDimension);
            const std::vector<CMXEntity*> entities(systemLayer->m_mxEntityList.begin(),
                                                   systemLayer->m_mxEntityList.end());
            std::size_t nRecords = 0;
            for (const MXRecordParts& parts : RecordsOf(entities, entry.engine ? entry.engine : m_pDBEngine)) {
                // Cancel writes nothing: the file is not begun yet.
                if (++nRecords % std::size_t(RECORDS_PER_CANCEL_CHECK) == 0 && MXCancelRequested())
                    return false;
                WriteRecordParts(parts, target);
                // Every record stays in its user layer's table, whatever layer its
                // graphics went to.
                if (entry.table && deferred)
                    entry.entities.push_back(parts.first);
                else if (entry.table)
                    AddAttributeRecord(*entry.table, *entry.engine, entry.engineTable, *parts.first, entry.bIdAdded,
                                       bKeyFromRow, true);
            }
        }
    }

    // Layers without records are left out, except the first of a map without any
    // record: a new, empty map is written as one empty layer, so that its file is a
    // map that opens again rather than an empty file.
    bool bAnyRecord = false;
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i)
        bAnyRecord = bAnyRecord || spatial.GetLayer(i)->GetRecordCount() > 0;
    for (std::int32_t i = spatial.GetLayerCount() - 1; i >= 0; --i) {
        if (spatial.GetLayer(i)->GetRecordCount() == 0 && (bAnyRecord || i > 0))
            spatial.RemoveLayerAt(i);
        else
            RoundBounds(*spatial.GetLayer(i));
    }
    if (!deferred) {
        for (std::int32_t i = attributes ? attributes->GetTableCount() - 1 : -1; i >= 0; --i)
            if (attributes->GetTable(i)->GetRecordCount() == 0)
                attributes->RemoveTableAt(i);
        return true;
    }
    // A table gets a record per entity unless it has no fields; the tables are the
    // entries' own, in the same order.
    std::int32_t index = attributes ? attributes->GetTableCount() : 0;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->table)
            continue;
        --index;
        if (entry->table->GetFieldCount() == 0 || entry->entities.empty()) {
            attributes->RemoveTableAt(index);
            entry->table = nullptr;
        }
    }
    for (UserLayerEntry& entry : entries)
        if (entry.table)
            deferred->push_back(std::move(static_cast<TableSource&>(entry)));
    return true;
}

std::vector<std::string> CMXImportExportZRM::PairFiles(const std::string& path, bool bAttributes)
{
    const std::string base = WithoutLast(path, 4);
    const bool bText = Extension(path) != "zrb";
    std::vector<std::string> files = {bText ? base + ".zrm" : path};
    if (bAttributes)
        files.push_back(base + (bText ? ".zra" : ".zrn"));
    return files;
}

bool CMXImportExportZRM::HoldsMapUnchanged(const std::string& path, bool bAttributes) const
{
    if (!m_pVectorEngine || m_pVectorEngine->m_bModified || m_pVectorEngine->m_filesAsRead.empty())
        return false;
    if (bAttributes && (!m_pDBEngine || m_pDBEngine->m_zraFile.GetEditMarks() != m_pVectorEngine->m_tableMarksAsRead))
        return false;
    for (const std::string& file : PairFiles(path, bAttributes)) {
        const auto& stamps = m_pVectorEngine->m_filesAsRead;
        const auto stamp =
            std::find_if(stamps.begin(), stamps.end(), [&file](const MXFileStamp& each) { return each.path == file; });
        if (stamp == stamps.end() || !MXFileIsAsStamped(*stamp))
            return false;
    }
    return true;
}

void CMXImportExportZRM::NoteFilesHoldMap(const std::string& path, bool bAttributes)
{
    if (!m_pVectorEngine)
        return;
    std::vector<MXFileStamp>& stamps = m_pVectorEngine->m_filesAsRead;
    stamps.clear();
    for (const std::string& file : PairFiles(path, bAttributes))
        if (MXFileStamp stamp; MXStampFile(file, stamp))
            stamps.push_back(stamp);
    m_pVectorEngine->m_tableMarksAsRead =
        bAttributes && m_pDBEngine ? m_pDBEngine->m_zraFile.GetEditMarks() : std::vector<std::uint64_t>();
}

bool CMXImportExportZRM::WriteZrm(const std::string& path, int nDimension)
{
    return WriteMap(path, nDimension, MapLayout::BySystemLayer, m_pDBEngine != nullptr, nullptr);
}

bool CMXImportExportZRM::ExportZrm(const std::string& path, int nDimension)
{
    return WriteMap(path, nDimension, MapLayout::ByUserLayer, m_pDBEngine != nullptr, nullptr);
}

bool CMXImportExportZRM::ExportZrmPerDatabase(const std::string& path, const std::vector<CMXDBEngine*>& engines,
                                              int nDimension)
{
    return WriteMap(path, nDimension, MapLayout::PerDatabase, true, &engines);
}

CMXDBEngine* CMXImportExportZRM::FindDatabaseByFileName(const std::vector<CMXDBEngine*>& engines,
                                                        const std::string& userLayerName)
{
    for (CMXDBEngine* engine : engines) {
        if (!engine)
            continue;
        const std::string stem = std::filesystem::path(engine->m_strPath).stem().string();
        if (MXSameTextIgnoringCase(stem, userLayerName))
            return engine;
    }
    return nullptr;
}

bool CMXImportExportZRM::WriteMap(const std::string& path, int nDimension, MapLayout layout, bool bAttributes,
                                  const std::vector<CMXDBEngine*>* engines)
{
    if (!m_pVectorEngine)
        return false;
    // A save of an unedited map over the files it holds writes nothing: they keep every
    // byte as they stand.
    const bool bSave = layout == MapLayout::BySystemLayer;
    if (bSave && HoldsMapUnchanged(path, bAttributes))
        return true;
    // The files a save wrote hold the map as it is now.
    const auto saved = [&](bool ok) {
        if (ok && bSave)
            NoteFilesHoldMap(path, bAttributes);
        return ok;
    };
    m_nDimension = nDimension;
    m_nUnwritable = 0;
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributeFile;
    CZrmAttributeFile* attributes = bAttributes ? &attributeFile : nullptr;
    const bool bText = Extension(path) != "zrb";
    // The text pair prints each attribute row as it is made, so the rows are never
    // all in memory at once.
    std::vector<TableSource> tableSources;
    if (!BuildMap(spatial, attributes, layout, engines, bText ? &tableSources : nullptr))
        return false;
    ReportUnwritable();

    bool ok = true;
    if (bText) {
        const std::string base = WithoutLast(path, 4);
        CZrmTextFile file;
        if (!file.Open(base, ZRM_TEXT_WRITE, attributes != nullptr))
            return false;
        file.SetDecimals(DecimalPlace());
        // The layers go to the .zrm on a thread of their own while this one prints the
        // tables (which reach the attribute engine, and may ask the operator) to the .zra.
        // The two streams share nothing; the command-window lines of both are kept and
        // shown as a print of one file after the other would have shown them.
        bool bLayersPrinted = true;
        CMXDeferredCommandMessages layerMessages;
        CMXDeferredCommandMessages tableMessages;
        {
            const std::jthread layerPrinter([&, cancel = MXCurrentCancelCheck()] {
                const CMXThreadFrameServicesScope deferred(layerMessages);
                const CMXCancelScope cancelScope(cancel);
                for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i)
                    bLayersPrinted = PrintLayer(file, *spatial.GetLayer(i)) && bLayersPrinted;
            });
            const CMXThreadFrameServicesScope deferred(tableMessages);
            for (TableSource& source : tableSources)
                ok = PrintDeferredTable(file, source, layout == MapLayout::ByUserLayer) && ok;
        }
        layerMessages.Replay();
        tableMessages.Replay();
        ok = bLayersPrinted && ok;
        // A pair that Cancel stopped leaves the files that were there as they were.
        if (!ok || MXCancelRequested()) {
            ok = false;
            for (CZrmTextStream* stream : {file.GetGraphicStream(), file.GetAttributeStream()})
                if (stream)
                    stream->MarkFailed();
        }
        ok = file.Close() && ok;
        // A .zrn beside a .zrm is a stale attribute cache; one beside a .zrb of the
        // same name is that binary map's attribute file and stays.
        std::error_code error;
        if (ok && !std::filesystem::exists(base + ".zrb", error))
            std::filesystem::remove(base + ".zrn", error);
        return saved(ok);
    }

    spatial.SetMode(ZRM_MODE_WRITE);
    ok = spatial.Open(path) == ZrmResult::Done && spatial.WriteHeader(false) == ZrmResult::Done &&
         spatial.WriteAll() == ZrmResult::Done;
    if (!ok)
        spatial.GetStream().MarkFailed();
    ok = spatial.CloseStream() == ZrmResult::Done && ok;
    if (!ok || !attributes)
        return saved(ok);
    attributes->SetMode(ZRM_MODE_WRITE);
    ok = attributes->Open(WithoutLast(path, 3) + "zrn") == ZrmResult::Done &&
         attributes->WriteHeader(false) == ZrmResult::Done && attributes->WriteAll() == ZrmResult::Done;
    if (!ok)
        attributes->GetStream().MarkFailed();
    return saved(attributes->CloseStream() == ZrmResult::Done && ok);
}

void CMXImportExportZRM::WidenToHoldRows(TableSource& source, bool bKeyFromRow)
{
    CZrmAttributeTable& table = *source.table;
    const std::size_t shift = !bKeyFromRow && source.bIdAdded ? 1 : 0;
    CMXDBEngine::CZrnReadPass pass(*source.engine);
    // The map's own tables hold every value within their fields, which are written as
    // they are: only the entity ids that take their first field (an added ID, or the ID
    // of an entity without a row of its own) are measured.
    if (source.engine->m_nKind == MX_DBKIND_ZRA || source.engine->m_nKind == MX_DBKIND_ZRN) {
        if (!FirstFieldIsId(table))
            return;
        for (const CMXEntity* entity : source.entities)
            if (shift > 0 || !HasOwnStoredRow(*source.engine, source.engineTable, entity->m_nId))
                WidenToHold(table, entity->m_nId, nullptr, shift, true);
        return;
    }
    for (const CMXEntity* entity : source.entities) {
        const EntityRow row = RowOfEntity(*source.engine, source.engineTable, entity->m_nId,
                                          static_cast<std::int16_t>(table.GetFieldCount()));
        WidenToHold(table, entity->m_nId, row.values.get(), shift, source.bIdAdded || FirstTakesEntityId(table, row));
    }
}

bool CMXImportExportZRM::PrintDeferredTable(CZrmTextFile& file, TableSource& source, bool bKeyFromRow)
{
    CZrmAttributeTable& table = *source.table;
    WidenToHoldRows(source, bKeyFromRow);
    if (!ZrmWriteLayerStart(file, table.GetId(), table.GetName(), ATTRIBUTE) || !WriteTableHeader(&table, &file) ||
        !file.BeginBlock("DATA", ATTRIBUTE))
        return false;
    CMXDBEngine::CZrnReadPass pass(*source.engine);
    CStoredRowPrinter printer(table);
    const std::size_t shift = !bKeyFromRow && source.bIdAdded ? 1 : 0;
    bool ok = true;
    for (std::size_t i = 0; ok && i < source.entities.size(); ++i) {
        if (i % std::size_t(RECORDS_PER_CANCEL_CHECK) == 0 && MXCancelRequested())
            return false;
        const CMXEntity& entity = *source.entities[i];
        // A row the store keeps as a record prints as it is stored; an entity made from
        // another before its row reached the store prints its source's row under its own
        // id. A first field named ID keeps the row's own value: only an added ID, a
        // borrowed row or no row at all gives it the entity id.
        if (StoredRow stored;
            printer.IsReady() && FindStoredRow(*source.engine, source.engineTable, entity.m_nId, stored)) {
            const std::int32_t key = bKeyFromRow ? KeyOfStoredRow(entity.m_nId, stored) : entity.m_nId;
            ok = printer.Print(file, key, entity.m_nId, stored.layout, stored.record, shift,
                               FirstFieldIsId(table) && (shift > 0 || !stored.record || stored.bBorrowed));
            continue;
        }
        // The entity's own record is the one just added, after the printer's blank one.
        const std::int32_t nBefore = table.GetRecordCount();
        AddAttributeRecord(table, *source.engine, source.engineTable, entity, source.bIdAdded, bKeyFromRow);
        if (table.GetRecordCount() == nBefore)
            continue;
        ok = WriteAttributeRow(&table, table.GetRecord(nBefore), &file);
        table.RemoveRecordAt(nBefore);
    }
    return ok && file.EndBlock(ATTRIBUTE) && file.BeginBlock("LAYER_END", ATTRIBUTE);
}

bool CMXImportExportZRM::WriteZrbStreaming(const std::string& path, int nDimension)
{
    if (!m_pVectorEngine)
        return false;
    // A save of an unedited map over the files it holds writes nothing.
    if (HoldsMapUnchanged(path, m_pDBEngine != nullptr))
        return true;
    m_nDimension = nDimension;
    m_nUnwritable = 0;
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    std::string temporary;
    const auto abandon = [&] {
        if (!temporary.empty()) {
            attributes.GetStream().MarkFailed();
            attributes.CloseStream();
            std::remove(temporary.c_str());
        }
        return false;
    };
    CZrmBinaryStream& stream = attributes.GetStream();
    std::size_t nChecked = 0;
    if (m_pDBEngine) {
        const std::size_t slash = path.find_last_of('/');
        temporary = UniqueTemporaryPath(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        if (temporary.empty())
            return false;
        attributes.SetMode(ZRM_MODE_WRITE);
        if (attributes.Open(temporary) != ZrmResult::Done || attributes.WriteHeader(false) != ZrmResult::Done)
            return abandon();
    }

    for (CMXUserLayer* userLayer : m_pVectorEngine->m_mxUserLayerList) {
        if (userLayer->GetEntityCount() == 0)
            continue;
        CZrmSpatialLayer* target = AddSpatialLayer(spatial, userLayer->m_pszName, m_nDimension);
        CZrmAttributeTable* table = nullptr;
        std::string engineTable;
        std::int64_t headerPosition = 0;
        if (m_pDBEngine)
            engineTable = GetTableName(userLayer->m_pszName);
        // A user layer without a table keeps its graphics, as in the text pair.
        if (!engineTable.empty()) {
            table = attributes.AddTable(userLayer->m_pszName, attributes.GetTableCount() + 1);
            // The fields are laid out as the in-memory writer lays them out (a map's own
            // table exactly as read, a file's as its file, other stores by the map's
            // defaults), and widened to every row's values before the header is written:
            // a record written cannot grow.
            bool bIdAdded = false;
            if (!AddEngineFields(*m_pDBEngine, engineTable, *table, false, bIdAdded))
                return abandon();
            // The map's own tables hold every value within their fields, which are taken
            // as they are: only the entity ids that an id field gets for an entity without
            // a row of its own are measured, and the rows are not read twice.
            const bool bMapTable = m_pDBEngine->m_nKind == MX_DBKIND_ZRA || m_pDBEngine->m_nKind == MX_DBKIND_ZRN;
            CMXDBEngine::CZrnReadPass measuring(*m_pDBEngine);
            for (CMXSystemLayer* systemLayer : userLayer->m_mxSystemLayerList) {
                for (CMXEntity* entity : systemLayer->m_mxEntityList) {
                    if (bMapTable) {
                        if (GivesEntityIdToEmptyRow(*table, nullptr) &&
                            !HasOwnStoredRow(*m_pDBEngine, engineTable, entity->m_nId))
                            WidenToHold(*table, entity->m_nId, nullptr, 0, true);
                        continue;
                    }
                    const EntityRow row = RowOfEntity(*m_pDBEngine, engineTable, entity->m_nId,
                                                      static_cast<std::int16_t>(table->GetFieldCount()));
                    WidenToHold(*table, entity->m_nId, row.values.get(), 0, FirstTakesEntityId(*table, row));
                }
            }
            headerPosition = stream.Tell();
            if (table->WriteHeader(stream, false) != ZrmResult::Done || table->WriteFields(stream) != ZrmResult::Done)
                return abandon();
        }
        std::int32_t written = 0;
        std::optional<CMXDBEngine::CZrnReadPass> pass;
        if (table)
            pass.emplace(*m_pDBEngine);
        for (CMXSystemLayer* systemLayer : userLayer->m_mxSystemLayerList) {
            for (CMXEntity* entity : systemLayer->m_mxEntityList) {
                if (++nChecked % std::size_t(RECORDS_PER_CANCEL_CHECK) == 0 && MXCancelRequested())
                    return abandon();
                WriteEntity(entity, target);
                if (!table)
                    continue;
                ZrmAttributeRecord* record = table->AddRecord(entity->m_nId);
                if (!record)
                    continue;
                // A row kept as a record goes over value by value, each as it is stored.
                if (StoredRow stored;
                    FindStoredRow(*m_pDBEngine, engineTable, entity->m_nId, stored) && stored.record) {
                    FillRecordFromStored(*record, *table, entity->m_nId, stored, 0,
                                         FirstFieldIsId(*table) && stored.bBorrowed);
                } else {
                    const EntityRow row = RowOfEntity(*m_pDBEngine, engineTable, entity->m_nId,
                                                      static_cast<std::int16_t>(table->GetFieldCount()));
                    FillRecord(*record, *table, entity->m_nId, row.values.get(), 0, FirstTakesEntityId(*table, row));
                }
                const ZrmResult result = record->Write(stream, table->GetRecordLength());
                table->RemoveRecordAt(0);
                if (result != ZrmResult::Done)
                    return abandon();
                ++written;
            }
        }
        if (table) {
            std::uint8_t counts[8];
            const std::int64_t dataSize = static_cast<std::int64_t>(table->GetRecordLength() + 4) * written;
            ZrmBytes::PutInt32(counts, static_cast<std::int32_t>(dataSize));
            ZrmBytes::PutInt32(counts + 4, written);
            if (!stream.Seek(headerPosition + TABLE_COUNTS_OFFSET) || stream.Write(counts, 8) != ZrmResult::Done ||
                !stream.SeekToEnd())
                return abandon();
        }
    }
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i)
        RoundBounds(*spatial.GetLayer(i));
    ReportUnwritable();

    if (MXCancelRequested())
        return abandon();
    spatial.SetMode(ZRM_MODE_WRITE);
    bool ok = spatial.Open(path) == ZrmResult::Done && spatial.WriteHeader(false) == ZrmResult::Done &&
              spatial.WriteAll() == ZrmResult::Done;
    if (!ok)
        spatial.GetStream().MarkFailed();
    ok = spatial.CloseStream() == ZrmResult::Done && ok;
    if (!ok)
        return abandon();
    if (!m_pDBEngine) {
        NoteFilesHoldMap(path, false);
        return true;
    }
    if (attributes.WriteHeader(true) != ZrmResult::Done || attributes.CloseStream() != ZrmResult::Done) {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, WithoutLast(path, 4) + ".zrn", error);
    if (error) {
        std::remove(temporary.c_str());
        return false;
    }
    NoteFilesHoldMap(path, true);
    return true;
}

bool CMXImportExportZRM::ExportDatabaseToZrmAttributes(const std::string& path)
{
    // Rows are read through the database connection, which only kind 0 has.
    if (!m_pDBEngine || m_pDBEngine->m_nKind != MX_DBKIND_ACCESS)
        return false;
    CZrmAttributeFile attributes;
    const std::unique_ptr<MXStringArray> tableNames = m_pDBEngine->GetTableNames();
    for (const std::string& tableName : tableNames ? *tableNames : MXStringArray()) {
        CZrmAttributeTable* table = attributes.AddTable(tableName, attributes.GetTableCount() + 1);
        if (!table)
            return false;
        const std::unique_ptr<MXStringArray> fields = m_pDBEngine->GetFieldNames(tableName);
        for (const std::string& name : fields ? *fields : MXStringArray()) {
            ZrmFieldDef field;
            if (!FieldOfType(name, m_pDBEngine->GetFieldType(tableName, name), 256, 9, field)) {
                ReportMissingField(tableName, name);
                return false;
            }
            table->AddField(field);
        }
        // A read error ends this table; the rows read until then stay.
        m_pDBEngine->ReadRows(tableName, [table](const std::vector<CMXOdbcStore::RowValue>& row) {
            ZrmAttributeRecord* record = table->AddRecord(table->GetRecordCount());
            if (!record)
                return;
            std::int32_t offset = 0;
            for (std::int32_t c = 0; c < table->GetFieldCount() && static_cast<std::size_t>(c) < row.size(); ++c) {
                const ZrmFieldDef& field = *table->GetField(c);
                const CMXOdbcStore::RowValue& value = row[static_cast<std::size_t>(c)];
                switch (value.m_kind) {
                case CMXOdbcStore::RowValue::Long:
                    record->SetInt(offset, field, static_cast<std::int32_t>(value.m_nInteger));
                    if (c == 0)
                        record->m_nKey = static_cast<std::int32_t>(value.m_nInteger);
                    break;
                case CMXOdbcStore::RowValue::Short:
                    record->SetInt(offset, field, static_cast<std::int32_t>(value.m_nInteger));
                    break;
                case CMXOdbcStore::RowValue::Double:
                    record->SetDouble(offset, field, value.m_dReal);
                    break;
                case CMXOdbcStore::RowValue::Text:
                    record->SetText(offset, field, value.m_strText);
                    break;
                default:
                    record->SetText(offset, field, std::string());
                    break;
                }
                offset += field.m_nWidth;
            }
        });
    }
    for (std::int32_t i = attributes.GetTableCount() - 1; i >= 0; --i) {
        if (attributes.GetTable(i)->GetRecordCount() == 0)
            attributes.RemoveTableAt(i);
        else
            attributes.GetTable(i)->UpdateDataSize();
    }

    if (Extension(path) != "zrb") {
        CZrmTextFile file;
        if (!file.Open(WithoutLast(path, 4), ZRM_TEXT_WRITE, true) || !file.GetAttributeStream())
            return false;
        bool ok = true;
        for (std::int32_t i = 0; i < attributes.GetTableCount(); ++i)
            ok = PrintTable(file, *attributes.GetTable(i)) && ok;
        CZrmTextStream& attributeStream = *file.GetAttributeStream();
        if (!ok)
            attributeStream.MarkFailed();
        ok = attributeStream.Close() && ok;
        // Only the .zra is written: the .zrm beside it stays as it was.
        if (CZrmTextStream* graphic = file.GetGraphicStream())
            graphic->MarkFailed();
        file.Close();
        return ok;
    }
    // The attributes of a binary map belong in its .zrn; the .zrb holds its graphics.
    attributes.SetMode(ZRM_MODE_WRITE);
    bool ok = attributes.Open(WithoutLast(path, 3) + "zrn") == ZrmResult::Done &&
              attributes.WriteHeader(false) == ZrmResult::Done && attributes.WriteAll() == ZrmResult::Done;
    if (!ok)
        attributes.GetStream().MarkFailed();
    return attributes.CloseStream() == ZrmResult::Done && ok;
}

bool CMXImportExportZRM::WriteSetAsOneZrm(const std::list<CMXVectorEngine*>& dataSets, const std::string& path,
                                          const CMXDBEngineArray* engines, int nDimension)
{
    m_nDimension = nDimension;
    m_nUnwritable = 0;
    const auto engineWithTable = [engines](const std::string& userLayerName) -> CMXDBEngine* {
        for (int i = 0; engines && i < engines->GetSize(); ++i)
            if (!TableNameIn(engines->GetAt(i), userLayerName).empty())
                return engines->GetAt(i);
        return nullptr;
    };

    // Layers and tables first, so that a table the engines cannot describe stops the
    // write before anything is printed.
    struct TableEntry
    {
        CZrmAttributeTable* table = nullptr;
        CMXDBEngine* engine = nullptr;
        bool bIdAdded = false;
    };
    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    std::unordered_map<std::string, TableEntry> tables;
    for (CMXVectorEngine* dataSet : dataSets) {
        if (!dataSet)
            continue;
        for (CMXUserLayer* userLayer : dataSet->m_mxUserLayerList) {
            if (!userLayer)
                continue;
            const std::string& name = userLayer->m_pszName;
            CMXDBEngine* engine = engineWithTable(name);
            AddSpatialLayer(spatial, name, nDimension);
            if (!engine)
                continue;
            TableEntry entry;
            entry.engine = engine;
            entry.table = attributes.AddTable(name, attributes.GetTableCount() + 1);
            if (!AddEngineFields(*engine, name, *entry.table, true, entry.bIdAdded))
                return false;
            // A user layer of a name met before finds the first table of that name.
            tables.emplace(name, entry);
        }
    }

    CZrmTextFile file;
    if (!file.Open(WithoutLast(path, 4), ZRM_TEXT_WRITE, true))
        return false;
    file.SetDecimals(DecimalPlace());
    IMXFrameServices& frame = MXFrameServices();
    std::int32_t nextId = 0;
    for (CMXVectorEngine* dataSet : dataSets) {
        if (!dataSet)
            continue;
        // The progress bar holds 16-bit values: a big data set steps once per `step`
        // entities.
        const int count = dataSet->GetEntityCount();
        const int step = count < 32768 ? 1 : count / 32768 + 1;
        frame.SetStatusText("레이어 정보를 저장하고 있습니다.");
        frame.SetProgressRange(0, count / step);
        frame.SetProgressPos(0);
        frame.SetProgressStep(1);
        int done = 0;
        for (CMXUserLayer* userLayer : dataSet->m_mxUserLayerList) {
            if (!userLayer)
                continue;
            CZrmSpatialLayer* target = spatial.FindLayer(userLayer->m_pszName);
            const auto found = tables.find(userLayer->m_pszName);
            TableEntry* entry = found == tables.end() ? nullptr : &found->second;
            std::optional<CMXDBEngine::CZrnReadPass> pass;
            if (entry) {
                pass.emplace(*entry->engine);
                CZrmAttributeTable& table = *entry->table;
                // The header is printed before the rows: its fields are widened first to
                // every value they will hold, the new ids included. A map's own table holds
                // its values within its fields: only the largest new id of this layer is
                // measured, without reading the rows twice.
                const std::size_t shift = entry->bIdAdded ? 1 : 0;
                const bool bMapTable =
                    entry->engine->m_nKind == MX_DBKIND_ZRA || entry->engine->m_nKind == MX_DBKIND_ZRN;
                if (bMapTable) {
                    WidenToHold(table, nextId + std::max(userLayer->GetEntityCount() - 1, 0), nullptr, shift, true);
                } else {
                    std::int32_t newId = nextId;
                    for (CMXSystemLayer* systemLayer : userLayer->m_mxSystemLayerList) {
                        const std::vector<CMXEntity*> entities(systemLayer->m_mxEntityList.begin(),
                                                               systemLayer->m_mxEntityList.end());
                        for (const MXRecordParts& parts : RecordsOf(entities, entry->engine)) {
                            const std::unique_ptr<MXStringArray> values = entry->engine->GetRecordValues(
                                userLayer->m_pszName, parts.first->m_nId,
                                static_cast<std::int16_t>(table.GetFieldCount() - shift));
                            WidenToHold(table, newId++, values.get(), shift, true);
                        }
                    }
                }
                if (!ZrmWriteLayerStart(file, table.GetId(), table.GetName(), ATTRIBUTE) ||
                    !WriteTableHeader(&table, &file) || !file.BeginBlock("DATA", ATTRIBUTE))
                    return false;
            }
            for (CMXSystemLayer* systemLayer : userLayer->m_mxSystemLayerList) {
                const std::vector<CMXEntity*> entities(systemLayer->m_mxEntityList.begin(),
                                                       systemLayer->m_mxEntityList.end());
                for (const MXRecordParts& parts : RecordsOf(entities, entry ? entry->engine : nullptr)) {
                    CMXEntity* entity = parts.first;
                    const int oldId = entity->m_nId;
                    // The parts of a record share its new id, as they share its row.
                    entity->m_nId = nextId++;
                    for (CMXEntity* part : parts.second)
                        part->m_nId = entity->m_nId;
                    if (target)
                        WriteRecordParts(parts, target);
                    if (entry) {
                        CZrmAttributeTable& table = *entry->table;
                        const std::size_t shift = entry->bIdAdded ? 1 : 0;
                        const std::unique_ptr<MXStringArray> values = entry->engine->GetRecordValues(
                            userLayer->m_pszName, oldId, static_cast<std::int16_t>(table.GetFieldCount() - shift));
                        if (ZrmAttributeRecord* record = table.AddRecord(entity->m_nId)) {
                            FillRecord(*record, table, entity->m_nId, values.get(), shift, true);
                            const bool printed = WriteAttributeRow(&table, record, &file);
                            table.RemoveRecordAt(table.GetRecordCount() - 1);
                            if (!printed)
                                return false;
                        }
                    }
                    done += 1 + static_cast<int>(parts.second.size());
                    if (step == 1 || done % step == 0)
                        frame.StepProgress();
                }
            }
            if (entry && (!file.EndBlock(ATTRIBUTE) || !file.BeginBlock("LAYER_END", ATTRIBUTE)))
                return false;
        }
    }
    ReportUnwritable();

    frame.SetStatusText("변환 중에 사용된 메모리를 정리합니다.");
    // Layers without records are left out; a set without any record keeps its first
    // layer, so that the written file is a map that opens again.
    bool bAnyRecord = false;
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i)
        bAnyRecord = bAnyRecord || spatial.GetLayer(i)->GetRecordCount() > 0;
    for (std::int32_t i = spatial.GetLayerCount() - 1; i >= 0; --i) {
        if (spatial.GetLayer(i)->GetRecordCount() == 0 && (bAnyRecord || i > 0))
            spatial.RemoveLayerAt(i);
        else
            RoundBounds(*spatial.GetLayer(i));
    }
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i)
        if (!PrintLayer(file, *spatial.GetLayer(i)))
            return false;
    if (!file.Close())
        return false;
    // A .zrn beside the written .zrm would be read as its (stale) attribute cache.
    const std::string base = WithoutLast(path, 4);
    std::error_code error;
    if (!std::filesystem::exists(base + ".zrb", error))
        std::filesystem::remove(base + ".zrn", error);
    return true;
}

int CMXMapFileSet::WriteAsOneZrm(const std::string& path, CMXDBEngineArray* engines, int nDimension)
{
    CMXImportExportZRM writer;
    return writer.WriteSetAsOneZrm(m_dataSets, path, engines, nDimension) ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}
