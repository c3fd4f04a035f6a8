// The attribute part of a shapefile set: dBase fields from an attribute table, and
// one row per shape.
#include "Database/MXDBEngine.h"
#include "Database/MXDbaseCodePage.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXDbaseValues.h"
#include "Database/MXValueFit.h"
#include "FileIO/Common/MXOwnIdField.h"
#include "FileIO/SHP/MXDbaseFieldFit.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/SHP/MXShapefileSet.h"
#include "Platform/Encoding.h"
#include "Platform/MXDate.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr char MSG_NO_FIELD[] = "%s 테이블 또는 %s 필드가 존재하지 않습니다.";
constexpr int STRING_WIDTH_UNKNOWN = 64;
// The widest character field dBase holds.
constexpr int STRING_WIDTH_MAX = 254;
constexpr int NUMBER_WIDTH = 16;
// The widest number field other software reads.
constexpr int NUMBER_WIDTH_MAX = 32;
// The entity id column of exports, and a text's angle in whole degrees.
constexpr std::size_t ID_WIDTH = 11;
constexpr int ANGLE_WIDTH = 4;

bool IsIdField(const std::string& name)
{
    return name.size() == 2 && (name[0] == 'i' || name[0] == 'I') && (name[1] == 'd' || name[1] == 'D');
}

bool IsKnownType(const std::string& type)
{
    return type == "string" || type == "long" || type == "short" || type == "double" || type == "date";
}

// The digits of a whole number as a whole-number field holds them (an optional '-', no
// leading zeros), however many; empty for a text that is no whole number.
std::string WholeNumberDigits(const std::string& value)
{
    MXPlainNumber number;
    return MXParsePlainNumber(value, number) && number.fraction.empty() ? MXFormatPlainNumber(number, 0)
                                                                        : std::string();
}

// The end of an export's note about texts with a character CP949 has no code for.
std::string UnwritableText(const std::string& character)
{
    return "CP949로 쓸 수 없는 문자 '" + character + "'(" + CMXEncoding::CodePointName(character) +
           ")가 있어 빈 값으로 저장됩니다.";
}

// Whether the .dbf holds its text in CP949 (the code page of the program's exports).
bool IsCp949File(const std::string& path)
{
    DBFHandle hDBF = DBFOpen(path.c_str(), "rb");
    const bool bCp949 = !hDBF || CMXDbaseCodePage::Of(hDBF).Name() == "CP949";
    if (hDBF)
        DBFClose(hDBF);
    return bCp949;
}

std::string MissingFieldMessage(const std::string& table, const std::string& field)
{
    std::string text = MSG_NO_FIELD;
    text.replace(text.find("%s"), 2, table);
    text.replace(text.find("%s"), 2, field);
    return text;
}

// Whether a field's bytes are already what reading the field and writing its value again
// gives (the row's conversion: text trimmed and padded, numbers formatted to the field),
// so that they may be copied as they stand. Anything unusual answers no and is converted.

// Text without leading blanks or NUL bytes, and ASCII or (bCp949) CP949 that converts
// back to itself; an all-blank field too.
bool TextStands(const char* bytes, int nWidth, bool bCp949)
{
    int nEnd = nWidth;
    while (nEnd > 0 && bytes[nEnd - 1] == ' ')
        --nEnd;
    if (nEnd > 0 && bytes[0] == ' ')
        return false;
    bool bAscii = true;
    for (int i = 0; i < nEnd; ++i) {
        if (bytes[i] == '\0')
            return false;
        bAscii = bAscii && static_cast<unsigned char>(bytes[i]) < 0x80;
    }
    return bAscii || (bCp949 && CMXEncoding::RoundTripsCp949(std::string_view(bytes, static_cast<std::size_t>(nEnd))));
}

// A number right-aligned in the whole field: blanks, an optional '-', digits without
// leading zeros, and with nDecimals > 0 a '.' and exactly that many digits. Whole numbers
// stay within int; numbers with decimals have at most 15 digits in all (a double holds
// them exactly enough that they print back the same). No negative zero.
bool NumberStands(const char* bytes, int nWidth, int nDecimals)
{
    int i = 0;
    while (i < nWidth && bytes[i] == ' ')
        ++i;
    const bool bNegative = i < nWidth && bytes[i] == '-';
    if (bNegative)
        ++i;
    const int nFirst = i;
    long long nValue = 0;
    int nDigits = 0;
    bool bNonZero = false;
    for (; i < nWidth && bytes[i] >= '0' && bytes[i] <= '9'; ++i, ++nDigits) {
        nValue = nValue * 10 + (bytes[i] - '0');
        bNonZero = bNonZero || bytes[i] != '0';
        if (nDigits > 15)
            return false;
    }
    if (nDigits == 0 || (bytes[nFirst] == '0' && nDigits > 1))
        return false;
    if (nDecimals == 0) {
        if (i != nWidth || (bNegative && !bNonZero))
            return false;
        return bNegative ? -nValue >= std::numeric_limits<int>::min() : nValue <= std::numeric_limits<int>::max();
    }
    if (i >= nWidth || bytes[i] != '.' || nWidth - i - 1 != nDecimals)
        return false;
    for (++i; i < nWidth; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
        bNonZero = bNonZero || bytes[i] != '0';
    }
    return nDigits + nDecimals <= 15 && !(bNegative && !bNonZero);
}

// Eight digits of a date with a month 1-12 and a day 1-31.
bool DateStands(const char* bytes, int nWidth)
{
    if (nWidth != 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
    const int nMonth = (bytes[4] - '0') * 10 + (bytes[5] - '0');
    const int nDay = (bytes[6] - '0') * 10 + (bytes[7] - '0');
    return nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31;
}

} // namespace

namespace {

// The column of a field that a store lays out: its name, type, width and decimals.
void ApplyLayout(const MXFieldLayout& layout, CMXShape::FieldColumn& column)
{
    column.name = layout.name;
    switch (layout.kind) {
    case 'D':
        column.type = "date";
        column.nWidth = 8;
        column.nDecimals = 0;
        return;
    case 'L':
        column.type = "logical";
        column.nWidth = 1;
        column.nDecimals = 0;
        return;
    case 'N':
        column.nDecimals = std::clamp(layout.decimals, 0, 15);
        column.type = column.nDecimals > 0 ? "double" : "long";
        if (layout.width > 0)
            column.nWidth = std::clamp(layout.width, column.nDecimals > 0 ? column.nDecimals + 2 : 1, NUMBER_WIDTH_MAX);
        return;
    default:
        column.type = "string";
        column.nDecimals = 0;
        if (layout.width > 0)
            column.nWidth = std::min(layout.width, STRING_WIDTH_MAX);
        return;
    }
}

} // namespace

const CMXShape::TableSchema& CMXShape::SchemaOf(const std::string& table)
{
    const auto found = m_schemas.find(table);
    if (found != m_schemas.end())
        return found->second;
    TableSchema& schema = m_schemas[table];
    if (!m_pDBEngine)
        return schema;
    const int nCount = m_pDBEngine->GetFieldCount(table);
    if (nCount < 0)
        return schema;
    schema.bKnown = true;
    schema.nFieldCount = nCount;
    const std::unique_ptr<MXStringArray> names = m_pDBEngine->GetFieldNames(table);
    if (!names)
        return schema;
    // A table's key field "id" holds the entity id, not the operator's data; the fields
    // of a .dbf read as a table are all the operator's, an "id" among them too, and so
    // is any further "id" of a table.
    char letter = 0;
    int nFileWidth = 0;
    int nFileDecimals = 0;
    const bool bFileTable =
        !names->empty() && MXDbaseFieldInfo(*m_pDBEngine, table, names->front(), letter, nFileWidth, nFileDecimals);
    schema.bFileTable = bFileTable;
    bool bKeySkipped = bFileTable;
    for (int i = 0; i < static_cast<int>(names->size()); ++i) {
        const std::string& name = (*names)[static_cast<std::size_t>(i)];
        if (IsIdField(name) && !bKeySkipped) {
            bKeySkipped = true;
            continue;
        }
        std::string type = m_pDBEngine->GetFieldType(table, name);
        MXFieldLayout layout;
        const bool bLayout = m_pDBEngine->GetFieldLayout(table, name, layout);
        if (type.empty()) {
            MXMessageBox(MissingFieldMessage(table, name), std::string(), MXPromptIcon::Warning);
            break;
        }
        // A type the .dbf cannot hold ends the field list there.
        if (!IsKnownType(type))
            break;
        FieldColumn column;
        column.nTableIndex = i;
        column.type = type;
        column.name = name;
        column.nWidth = NUMBER_WIDTH;
        if (type == "string") {
            const int nSize = m_pDBEngine->GetFieldSize(table, name);
            column.nWidth = nSize > 0 ? std::min(nSize, STRING_WIDTH_MAX) : STRING_WIDTH_UNKNOWN;
        }
        if (type == "date")
            column.nWidth = 8;
        column.nDecimals = type == "double" ? std::clamp(m_nDecimalPlace, 0, 10) : 0;
        // Where the store knows how the field is laid out (a .dbf's own field, a table
        // read from a file), the file keeps it: its name as written, dates as dates,
        // logical fields, widths and decimals as they were.
        if (bLayout)
            ApplyLayout(layout, column);
        // A shapefile's own id kept under another name in a table gets its name back.
        if (!bFileTable && MXIsShapeOwnIdName(column.name))
            column.name = "ID";
        column.nDbfIndex = static_cast<int>(schema.columns.size());
        schema.bOwnId = schema.bOwnId || IsIdField(column.name);
        schema.columns.push_back(column);
    }
    return schema;
}

namespace {

// The names the schema's columns are written with beside the taken ones (CP949).
std::vector<std::string> WrittenNames(const CMXShape::TableSchema& schema, const std::vector<std::string>& taken)
{
    std::vector<std::string> names;
    for (const CMXShape::FieldColumn& column : schema.columns)
        names.push_back(column.name);
    return MXDbaseFieldNames(names, taken);
}

} // namespace

std::vector<std::string> CMXShape::LeadColumnNames(bool bText, bool bEntityId)
{
    std::vector<std::string> names;
    if (bEntityId)
        names.emplace_back("ID");
    if (bText)
        names.insert(names.end(), {"TEXT", "HEIGHT", "ANGLE"});
    return names;
}

std::vector<std::string> CMXShape::ColumnNameNotes(const std::string& table, const std::vector<std::string>& leadNames)
{
    std::vector<std::string> notes;
    const auto found = m_schemas.find(table);
    if (found == m_schemas.end())
        return notes;
    const std::vector<std::string> written = WrittenNames(found->second, leadNames);
    for (std::size_t c = 0; c < written.size(); ++c)
        if (std::string note = MXFieldNameNote(table, found->second.columns[c].name, written[c]); !note.empty())
            notes.push_back(std::move(note));
    return notes;
}

bool CMXShape::AddColumns(DBFHandle hDBF, const TableSchema& schema, int nFirstIndex) const
{
    // The file's fields before the table's keep their names; the table's are written
    // under names no other field of the file has.
    std::vector<std::string> taken;
    for (int i = 0; i < nFirstIndex; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(hDBF, i, name, nullptr, nullptr);
        taken.emplace_back(name);
    }
    const std::vector<std::string> names = WrittenNames(schema, taken);
    for (std::size_t c = 0; c < schema.columns.size(); ++c) {
        const FieldColumn& column = schema.columns[c];
        const DBFFieldType type = column.type == "string"    ? FTString
                                  : column.type == "double"  ? FTDouble
                                  : column.type == "date"    ? FTDate
                                  : column.type == "logical" ? FTLogical
                                                             : FTInteger;
        if (DBFAddField(hDBF, names[c].c_str(), type, column.nWidth, column.nDecimals) !=
            column.nDbfIndex + nFirstIndex)
            return false;
    }
    return true;
}

int CMXShape::AddLeadColumns(DBFHandle hDBF, bool bText, bool bEntityId) const
{
    int nAdded = 0;
    if (bEntityId && DBFAddField(hDBF, "ID", FTInteger, static_cast<int>(ID_WIDTH), 0) != nAdded++)
        return -1;
    if (bText) {
        const bool ok =
            DBFAddField(hDBF, "TEXT", FTString, STRING_WIDTH_MAX, 0) == nAdded &&
            DBFAddField(hDBF, "HEIGHT", FTDouble, NUMBER_WIDTH, std::clamp(m_nDecimalPlace, 0, 10)) == nAdded + 1 &&
            DBFAddField(hDBF, "ANGLE", FTInteger, ANGLE_WIDTH, 0) == nAdded + 2;
        nAdded = ok ? nAdded + 3 : -1;
    }
    return nAdded;
}

void CMXShape::WriteLeadColumns(DBFHandle hDBF, int nRecord, long nId, const CMXEntity* entity, bool bText,
                                bool bEntityId) const
{
    if (bEntityId) {
        // The id right-aligned in its field, as shapelib formats a whole number, without
        // a formatting call per record (an int always fits the field's eleven places).
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, nId);
        const std::size_t nDigits = error == std::errc() ? static_cast<std::size_t>(end - digits) : ID_WIDTH + 1;
        if (nDigits <= ID_WIDTH) {
            char field[ID_WIDTH + 1];
            std::memset(field, ' ', ID_WIDTH - nDigits);
            std::memcpy(field + ID_WIDTH - nDigits, digits, nDigits);
            field[ID_WIDTH] = '\0';
            DBFWriteAttributeDirectly(hDBF, nRecord, 0, field);
        } else {
            DBFWriteIntegerAttribute(hDBF, nRecord, 0, static_cast<int>(nId));
        }
    }
    if (!bText)
        return;
    const int nText = bEntityId ? 1 : 0;
    if (!entity || entity->GetType() != MX_ENTITY_TEXT) {
        for (int i = nText; i < nText + 3; ++i)
            DBFWriteNULLAttribute(hDBF, nRecord, i);
        return;
    }
    const auto& text = static_cast<const CMXText&>(*entity);
    if (CMXEncoding::FirstNotInCp949(text.m_pszText).empty())
        DBFWriteStringAttribute(hDBF, nRecord, nText,
                                MXCutCp949(CMXEncoding::ToCp949(text.m_pszText), STRING_WIDTH_MAX).c_str());
    else
        DBFWriteNULLAttribute(hDBF, nRecord, nText);
    const CMXTextStyle* style = text.m_pTextStyle;
    if (!style && m_pVectorEngine)
        style = m_pVectorEngine->FindTextStyleById(text.m_nTextStyleId);
    if (style)
        DBFWriteDoubleAttribute(hDBF, nRecord, nText + 1, style->m_dHeight);
    else
        DBFWriteNULLAttribute(hDBF, nRecord, nText + 1);
    DBFWriteIntegerAttribute(hDBF, nRecord, nText + 2, text.m_nAngle);
}

bool CMXShape::CopyRowFields(DBFHandle hDBF, const TableSchema& schema, long nEntityId, int nRecord,
                             int nFirstIndex) const
{
    RowSource& source = m_rowSource;
    source.copied.assign(schema.columns.size(), false);
    DBFHandle hSource = source.hDBF;
    if (!hSource || !schema.bFileTable || !m_pDBEngine || nEntityId < std::numeric_limits<int>::min() ||
        nEntityId > std::numeric_limits<int>::max())
        return false;
    // The record of the entity's row (a further part of a multi-part record reads its
    // first part's), looked up without making a store per row.
    const int nFrom = m_pDBEngine->DbaseRecordOf(static_cast<int>(nEntityId));
    const char* tuple = nFrom >= 0 && nFrom < DBFGetRecordCount(hSource) ? DBFReadTuple(hSource, nFrom) : nullptr;
    // A missing or deleted row is written as the conversion writes it (empty values).
    if (!tuple || tuple[0] == '*')
        return false;
    bool bAll = true;
    for (std::size_t c = 0; c < schema.columns.size(); ++c) {
        const FieldColumn& column = schema.columns[c];
        const int nField = column.nDbfIndex + nFirstIndex;
        const int nSourceField = column.nTableIndex;
        int nWidth = 0;
        int nDecimals = 0;
        int nSourceWidth = 0;
        int nSourceDecimals = 0;
        bool bStands = nSourceField < DBFGetFieldCount(hSource) && nField < DBFGetFieldCount(hDBF);
        if (bStands) {
            DBFGetFieldInfo(hDBF, nField, nullptr, &nWidth, &nDecimals);
            DBFGetFieldInfo(hSource, nSourceField, nullptr, &nSourceWidth, &nSourceDecimals);
            const char letter = DBFGetNativeFieldType(hSource, nSourceField);
            bStands = letter == DBFGetNativeFieldType(hDBF, nField) && nWidth == nSourceWidth &&
                      nDecimals == nSourceDecimals && nWidth > 0;
            const char* bytes = tuple + hSource->panFieldOffset[nSourceField];
            if (bStands && column.type == "string")
                bStands = letter == 'C' && TextStands(bytes, nWidth, source.bCp949);
            else if (bStands && column.type == "long")
                bStands = (letter == 'N' || letter == 'F') && nDecimals == 0 && NumberStands(bytes, nWidth, 0);
            else if (bStands && column.type == "double")
                bStands = (letter == 'N' || letter == 'F') && nDecimals > 0 && source.bPointDecimal &&
                          NumberStands(bytes, nWidth, nDecimals);
            else if (bStands && column.type == "date")
                bStands = letter == 'D' && DateStands(bytes, nWidth);
            else if (bStands && column.type == "logical")
                bStands = letter == 'L' && std::strchr("TtYyFfNn", bytes[0]) && bytes[0] != '\0';
            else
                bStands = false;
            if (bStands) {
                source.field.assign(bytes, bytes + nWidth);
                source.field.push_back('\0');
                bStands = DBFWriteAttributeDirectly(hDBF, nRecord, nField, source.field.data()) != 0;
            }
        }
        source.copied[c] = bStands;
        bAll = bAll && bStands;
    }
    return bAll;
}

namespace {

// The characters a value takes in its column as the writer formats it; the most there
// is for a value that is no number in a number column.
std::size_t WidthOfValue(const CMXShape::FieldColumn& column, const std::string& value)
{
    if (column.type == "string")
        return CMXEncoding::ToCp949(value).size();
    if (value.empty())
        return 0;
    if (column.type == "long") {
        // A value that is no whole number has no digits a whole-number field could hold.
        const std::string digits = WholeNumberDigits(value);
        return digits.empty() ? std::numeric_limits<std::size_t>::max() : digits.size();
    }
    if (column.type == "double") {
        bool bRounded = false;
        const std::string text = MXDbaseNumberText(value, column.nDecimals, bRounded);
        return text.empty() ? std::numeric_limits<std::size_t>::max() : text.size();
    }
    return 0;
}

// What a column cannot hold of the rows: how many values, and the first one's entity id
// (and value, where the note names it).
struct ColumnMisfits
{
    int nCount = 0;
    long nFirstId = 0;
    std::string first;

    void Add(long nId, const std::string& value)
    {
        if (nCount++ == 0) {
            nFirstId = nId;
            first = value;
        }
    }
    // "테이블 T의 필드 F: n개 (첫째는 객체 ID k)" and what follows.
    std::string Note(const std::string& table, const std::string& field, const std::string& what) const
    {
        return "테이블 " + table + "의 필드 " + field + ": " + std::to_string(nCount) + "개 (첫째는 객체 ID " +
               std::to_string(nFirstId) + ")" + what;
    }
};

} // namespace

std::vector<std::string> CMXShape::FitColumnsToRows(const std::string& table, const std::vector<long>& ids)
{
    std::vector<std::string> notes;
    const auto found = m_schemas.find(table);
    if (!m_pDBEngine || found == m_schemas.end() || found->second.columns.empty())
        return notes;
    TableSchema& schema = found->second;
    // The rows of the dBase store's own file are read from its fields, which hold them;
    // a file of another code page than the written one's may hold characters CP949 has
    // no code for.
    const bool bCharactersOnly = schema.bFileTable;
    if (bCharactersOnly && IsCp949File(m_pDBEngine->m_strPath))
        return notes;
    // The widest value of each column, and the values no field can hold whole.
    const std::size_t nColumns = schema.columns.size();
    std::vector<std::size_t> widest(nColumns, 0);
    std::vector<ColumnMisfits> overLong(nColumns);
    std::vector<ColumnMisfits> unwritable(nColumns);
    std::vector<ColumnMisfits> rounded(nColumns);
    std::vector<ColumnMisfits> notDates(nColumns);
    for (const long nId : ids) {
        const std::unique_ptr<MXStringArray> values =
            m_pDBEngine->GetRecordValues(table, static_cast<int>(nId), static_cast<std::int16_t>(schema.nFieldCount));
        if (!values)
            continue;
        for (std::size_t c = 0; c < nColumns; ++c) {
            const FieldColumn& column = schema.columns[c];
            const std::size_t at = static_cast<std::size_t>(column.nTableIndex);
            if (at >= values->size())
                continue;
            const std::string& value = (*values)[at];
            if (column.type == "string" || column.type == "date") {
                if (std::string character = CMXEncoding::FirstNotInCp949(value); !character.empty()) {
                    unwritable[c].Add(nId, character);
                    continue;
                }
            }
            if (bCharactersOnly)
                continue;
            if (column.type == "date") {
                // A value that names no day of the calendar (a date of six digits, a
                // text) is kept as it stands, in a text field.
                if (!value.empty() && MXDateDigits(value).empty())
                    notDates[c].Add(nId, value);
                widest[c] = std::max(widest[c], CMXEncoding::ToCp949(value).size());
                continue;
            }
            if (bool bRounded = false; column.type == "double" && !value.empty() &&
                                       !MXDbaseNumberText(value, column.nDecimals, bRounded).empty() && bRounded)
                rounded[c].Add(nId, value);
            const std::size_t nWidth = WidthOfValue(column, value);
            const int nMax = column.type == "string" ? STRING_WIDTH_MAX : NUMBER_WIDTH_MAX;
            if (nWidth > static_cast<std::size_t>(nMax))
                overLong[c].Add(nId, value);
            // A value no field holds widens the field to the widest there is (a text keeps
            // its first bytes); a value that is no number has no width to give.
            if (nWidth != std::numeric_limits<std::size_t>::max())
                widest[c] = std::max(widest[c], std::min(nWidth, static_cast<std::size_t>(nMax)));
        }
    }
    for (std::size_t c = 0; c < nColumns; ++c) {
        FieldColumn& column = schema.columns[c];
        if (unwritable[c].nCount > 0)
            notes.push_back(
                unwritable[c].Note(table, column.name, "의 텍스트에 " + UnwritableText(unwritable[c].first)));
        if (notDates[c].nCount > 0) {
            notes.push_back(notDates[c].Note(table, column.name,
                                             "의 값(\"" + notDates[c].first +
                                                 "\")이 날짜로 읽히지 않아 이 필드를 날짜 대신 문자 필드로 "
                                                 "저장합니다 (값은 그대로)."));
            column.type = "string";
            column.nDecimals = 0;
            column.nWidth = static_cast<int>(std::clamp<std::size_t>(widest[c], 1, STRING_WIDTH_MAX));
        }
        if (column.type == "date")
            continue;
        const int nMax = column.type == "string" ? STRING_WIDTH_MAX : NUMBER_WIDTH_MAX;
        if (widest[c] > static_cast<std::size_t>(column.nWidth) && column.nWidth < nMax)
            column.nWidth = static_cast<int>(std::min(widest[c], static_cast<std::size_t>(nMax)));
        if (rounded[c].nCount > 0)
            notes.push_back(rounded[c].Note(table, column.name,
                                            "의 수가 소수 " + std::to_string(column.nDecimals) + "자리를 넘어 " +
                                                std::to_string(column.nDecimals) + "자리로 반올림되어 저장됩니다."));
        if (overLong[c].nCount > 0)
            notes.push_back(overLong[c].Note(
                table, column.name,
                column.type == "string" ? "의 텍스트가 254바이트를 넘어 254바이트까지만 저장됩니다."
                : column.type == "long" ? "의 수가 32자리를 넘거나 정수가 아니어서 빈 값으로 저장됩니다."
                                        : "의 수가 32자리를 넘거나 수가 아니어서 빈 값으로 저장됩니다."));
    }
    return notes;
}

std::string CMXShape::UnwritableColumnName(const std::string& table)
{
    const auto found = m_schemas.find(table);
    if (found == m_schemas.end())
        return std::string();
    for (const FieldColumn& column : found->second.columns)
        if (std::string why = MXUnwritableNameMessage(table, column.name); !why.empty())
            return why;
    return std::string();
}

bool CMXShape::FitColumnsOrAsk(const std::string& table, const std::vector<long>& ids, const std::string& path,
                               const std::vector<std::string>& moreNotes, const std::vector<std::string>& leadNames)
{
    if (const std::string why = UnwritableColumnName(table); !why.empty()) {
        MXMessageBox(path + "\n" + why, std::string(), MXPromptIcon::Warning);
        return false;
    }
    std::vector<std::string> notes = FitColumnsToRows(table, ids);
    notes.insert(notes.end(), moreNotes.begin(), moreNotes.end());
    for (std::string& note : ColumnNameNotes(table, leadNames))
        notes.push_back(std::move(note));
    return ConfirmValuesCut(path, notes);
}

std::vector<std::string> CMXShape::LeadTextNotes(const std::vector<CMXEntity*>& entities, bool bText)
{
    if (!bText)
        return {};
    int nOver = 0;
    long nFirst = 0;
    int nUnwritable = 0;
    std::pair<long, std::string> firstUnwritable;
    for (const CMXEntity* entity : entities) {
        if (entity->GetType() != MX_ENTITY_TEXT)
            continue;
        const std::string& text = static_cast<const CMXText*>(entity)->m_pszText;
        if (std::string character = CMXEncoding::FirstNotInCp949(text); !character.empty()) {
            if (nUnwritable++ == 0)
                firstUnwritable = {entity->m_nId, std::move(character)};
        } else if (CMXEncoding::ToCp949(text).size() > STRING_WIDTH_MAX && nOver++ == 0) {
            nFirst = entity->m_nId;
        }
    }
    std::vector<std::string> notes;
    if (nOver > 0)
        notes.push_back("필드 TEXT: " + std::to_string(nOver) + "개 (첫째는 객체 ID " + std::to_string(nFirst) +
                        ")의 텍스트가 254바이트를 넘어 254바이트까지만 저장됩니다.");
    if (nUnwritable > 0)
        notes.push_back("필드 TEXT: " + std::to_string(nUnwritable) + "개 (첫째는 객체 ID " +
                        std::to_string(firstUnwritable.first) + ")의 텍스트에 " +
                        UnwritableText(firstUnwritable.second));
    return notes;
}

bool CMXShape::ConfirmValuesCut(const std::string& path, const std::vector<std::string>& notes)
{
    m_arrValueNotes.insert(m_arrValueNotes.end(), notes.begin(), notes.end());
    if (MXConfirmValuesNotHeld(path, notes))
        return true;
    m_bDeclined = true;
    return false;
}

void CMXShape::WriteRow(DBFHandle hDBF, const std::string& table, const TableSchema& schema, long nEntityId,
                        int nRecord, int nFirstIndex) const
{
    if (schema.columns.empty())
        return;
    // The fields the store's record gives as they stand are copied; only the others are
    // read and converted.
    if (CopyRowFields(hDBF, schema, nEntityId, nRecord, nFirstIndex))
        return;
    const std::vector<bool>& copied = m_rowSource.copied;
    std::unique_ptr<MXStringArray> values =
        m_pDBEngine ? m_pDBEngine->GetRecordValues(table, static_cast<int>(nEntityId),
                                                   static_cast<std::int16_t>(schema.nFieldCount))
                    : nullptr;
    // An entity an edit made from another takes its source's row until it has one of its own.
    if (values && values->empty())
        if (const int nSource = m_pDBEngine->RowSourceOf(static_cast<int>(nEntityId)); nSource >= 0)
            values = m_pDBEngine->GetRecordValues(table, nSource, static_cast<std::int16_t>(schema.nFieldCount));
    for (std::size_t c = 0; c < schema.columns.size(); ++c) {
        const FieldColumn& column = schema.columns[c];
        if (copied[c])
            continue;
        const std::size_t at = static_cast<std::size_t>(column.nTableIndex);
        const bool bHas = values && at < values->size();
        const std::string value = bHas ? (*values)[at] : std::string();
        // A missing row (or an empty number) stays empty: the row is kept so that the
        // n-th row still belongs to the n-th shape.
        const int nField = column.nDbfIndex + nFirstIndex;
        std::string digits;
        if (column.type == "date")
            for (const char c : value)
                if (c >= '0' && c <= '9')
                    digits += c;
        const bool bLogical = column.type == "logical" && !value.empty() && std::strchr("TtYyFfNn", value[0]);
        if (!bHas || (value.empty() && column.type != "string") || (column.type == "date" && digits.size() != 8) ||
            (column.type == "logical" && !bLogical))
            DBFWriteNULLAttribute(hDBF, nRecord, nField);
        else if (column.type == "date")
            DBFWriteAttributeDirectly(hDBF, nRecord, nField, digits.data());
        else if (column.type == "logical")
            DBFWriteLogicalAttribute(hDBF, nRecord, nField, value[0]);
        else if (column.type == "string") {
            // The fields were made wide enough before the rows (FitColumnsToRows); a text
            // longer than any field, told before, keeps its whole characters.
            int nWidth = 0;
            DBFGetFieldInfo(hDBF, nField, nullptr, &nWidth, nullptr);
            // A text with a character CP949 has no code for is not written as another
            // (told before): the field stays empty.
            if (!CMXEncoding::FirstNotInCp949(value).empty()) {
                DBFWriteNULLAttribute(hDBF, nRecord, nField);
                continue;
            }
            const std::string text = CMXEncoding::ToCp949(value);
            DBFWriteStringAttribute(hDBF, nRecord, nField,
                                    text.size() > static_cast<std::size_t>(nWidth)
                                        ? MXCutCp949(text, static_cast<std::size_t>(nWidth)).c_str()
                                        : text.c_str());
        } else if (column.type == "double") {
            // From the value's own digits, not through a double, rounded to the field's
            // decimals (told before where digits go). A number too wide for its field is
            // never cut to other digits: it stays empty (told before too).
            int nDecimals = 0;
            DBFGetFieldInfo(hDBF, nField, nullptr, nullptr, &nDecimals);
            bool bRounded = false;
            if (!MXDbfWriteNumberText(hDBF, nRecord, nField, MXDbaseNumberText(value, nDecimals, bRounded)))
                DBFWriteNULLAttribute(hDBF, nRecord, nField);
        } else {
            // Written from its digits, however many (told before when they do not fit).
            const std::string digits = WholeNumberDigits(value);
            if (digits.empty() || !MXDbfWriteNumberText(hDBF, nRecord, nField, digits))
                DBFWriteNULLAttribute(hDBF, nRecord, nField);
        }
    }
}

void CMXShape::CloseAttributeFile()
{
    if (m_hDBF)
        DBFClose(m_hDBF);
    m_hDBF = nullptr;
}

int CMXShape::DefineAttributeFields(const std::string& table)
{
    if (!m_pDBEngine || !m_hDBF)
        return 0;
    const TableSchema& schema = SchemaOf(table);
    if (!schema.bKnown)
        return 0;
    return AddColumns(m_hDBF, schema) ? 1 : 0;
}

namespace {

int CreateDbf(CMXShape& shape, const std::string& dbfPath, const std::string& table)
{
    if (!shape.m_pDBEngine)
        return 0;
    shape.CloseAttributeFile();
    shape.m_hDBF = DBFCreateEx(dbfPath.c_str(), "LDID/121");
    if (!shape.m_hDBF)
        return 0;
    CMXShapefileSet::DateToday(shape.m_hDBF);
    return shape.DefineAttributeFields(table);
}

} // namespace

int CMXShape::CreateAttributeFile(const std::string& dbfPath)
{
    return CreateDbf(*this, dbfPath, TableNameOf(dbfPath));
}

int CMXShape::CreateAttributeFileFromEngine(const std::string& dbfPath)
{
    return m_pDBEngine ? CreateDbf(*this, dbfPath, TableNameOf(m_pDBEngine->m_strPath)) : 0;
}

int CMXShape::WriteAttributeRecord(const std::string& path, long nEntityId, int nRecordIndex)
{
    if (!m_pDBEngine || !m_hDBF)
        return 0;
    const std::string table = TableNameOf(path);
    WriteRow(m_hDBF, table, SchemaOf(table), nEntityId, nRecordIndex);
    return 1;
}

int CMXShape::OpenAttributeFile(const std::string& dbfPath)
{
    if (!m_pDBEngine)
        return 0;
    CloseAttributeFile();
    // Read only: an import never writes the file, which may lie on a read-only medium.
    m_hDBF = DBFOpen(dbfPath.c_str(), "rb");
    if (!m_hDBF)
        return 0;
    m_nFieldCount = DBFGetFieldCount(m_hDBF);
    m_nRecordCount = DBFGetRecordCount(m_hDBF);
    return 1;
}

int CMXShape::ImportAttributeRecord(const std::string& table, int nRecordIndex, long nEntityId, MXValueMisfit& misfit)
{
    if (!m_pDBEngine || !m_hDBF || nRecordIndex < 0 || nRecordIndex >= m_nRecordCount)
        return 0;
    const CMXDbaseCodePage codePage = CMXDbaseCodePage::Of(m_hDBF);
    MXStringArray values;
    values.push_back(std::to_string(nEntityId));
    char buffer[64];
    for (int i = 0; i < m_nFieldCount; ++i) {
        int nDecimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(m_hDBF, i, nullptr, nullptr, &nDecimals);
        const char native = DBFGetNativeFieldType(m_hDBF, i);
        const char* text = DBFReadStringAttribute(m_hDBF, nRecordIndex, i);
        if (type == FTString) {
            values.push_back(text ? codePage.ToUtf8(text) : std::string());
        } else if (DBFIsAttributeNULL(m_hDBF, nRecordIndex, i)) {
            // A number without a value stays without one (not 0).
            values.emplace_back();
        } else if ((native == 'N' || native == 'F') && nDecimals == 0) {
            // From the digits as written: a whole number wider than 64 bits keeps every one
            // (the table widens its field or refuses the row, never clamps it).
            MXPlainNumber number;
            if (text && MXParsePlainNumber(text, number) && number.fraction.empty()) {
                values.push_back(MXFormatPlainNumber(number, 0));
            } else {
                std::snprintf(buffer, sizeof buffer, "%lld", text ? std::strtoll(text, nullptr, 10) : 0LL);
                values.emplace_back(buffer);
            }
        } else if (type == FTInteger || type == FTDouble) {
            // Six decimals, or as many as the field stores when it stores more.
            std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(nDecimals, 6, 15),
                          DBFReadDoubleAttribute(m_hDBF, nRecordIndex, i));
            values.emplace_back(buffer);
        } else if (native == 'D' && text && std::strlen(text) == 8 && std::strcmp(text, "00000000") != 0) {
            values.push_back(std::string(text, 4) + '-' + std::string(text + 4, 2) + '-' + std::string(text + 6, 2));
        } else if (native == 'L' && text && std::strchr("TtYyFfNn", text[0]) && text[0]) {
            values.emplace_back(1, text[0]);
        } else {
            // A kind the attribute tables cannot hold keeps its row, with the value empty.
            values.emplace_back();
        }
    }
    return m_pDBEngine->InsertRecord(table, static_cast<int>(nEntityId), values, misfit);
}
