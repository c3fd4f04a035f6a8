#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Encoding.h"
#include "Platform/MXDate.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace {

// Packed records are carved from chunks of the store, the first this large, each next
// one twice the one before up to the largest.
constexpr std::size_t FIRST_CHUNK = 16 * 1024;
constexpr std::size_t LARGEST_CHUNK = 1024 * 1024;
// The store is compacted once the bytes left behind pass this and the bytes in use.
constexpr std::size_t WASTE_TO_COMPACT = 1024 * 1024;
// A packed field is its length, in one byte below this or three bytes (this byte and
// the length as an unsigned 16-bit number), then its bytes.
constexpr std::uint8_t LONG_LENGTH = 0xFF;

// Copies and fills of no bytes are left out: memcpy and memset take no null pointer, not
// even for no bytes, and a record whose fields are all of width 0 has no bytes at all.
void CopyBytes(void* to, const void* from, std::size_t count)
{
    if (count > 0)
        std::memcpy(to, from, count);
}

void FillBytes(void* to, int value, std::size_t count)
{
    if (count > 0)
        std::memset(to, value, count);
}

// The bytes of a field up to its first zero byte; a field of no bytes, whose pointer
// may be null, is empty.
std::string_view TextUpToZero(const char* bytes, std::size_t length)
{
    return length > 0 ? std::string_view(bytes, strnlen(bytes, length)) : std::string_view();
}

std::size_t PackedSize(std::size_t length)
{
    return (length < LONG_LENGTH ? 1 : 3) + length;
}

// The bytes of the field up to its last non-zero one; blank tails are passed over a
// word at a time.
std::size_t UsedLength(const std::uint8_t* field, std::size_t width)
{
    while (width >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, field + width - 8, sizeof word);
        if (word != 0)
            break;
        width -= 8;
    }
    while (width > 0 && field[width - 1] == 0)
        --width;
    return width;
}

// Reads the length of the packed field at `at`; false past the end of the bytes.
bool ReadPackedLength(const std::uint8_t* bytes, std::size_t size, std::size_t& at, std::size_t& length)
{
    if (at >= size)
        return false;
    if (bytes[at] != LONG_LENGTH) {
        length = bytes[at++];
        return true;
    }
    length = static_cast<std::size_t>(bytes[at + 1]) | (static_cast<std::size_t>(bytes[at + 2]) << 8);
    at += 3;
    return true;
}

std::uint8_t* WritePacked(std::uint8_t* out, const std::uint8_t* field, std::size_t length)
{
    if (length < LONG_LENGTH) {
        *out++ = static_cast<std::uint8_t>(length);
    } else {
        *out++ = LONG_LENGTH;
        *out++ = static_cast<std::uint8_t>(length & 0xFF);
        *out++ = static_cast<std::uint8_t>(length >> 8);
    }
    CopyBytes(out, field, length);
    return out + length;
}

// The used length of each field of the area laid out by `offsets` and `fields` into
// `lengths`; the size of the packed form, which ends with the last field that holds
// anything.
std::size_t MeasurePacked(const std::uint8_t* area, const std::vector<std::int32_t>& offsets,
                          const std::vector<ZrmFieldDef>& fields, std::vector<std::size_t>& lengths)
{
    lengths.resize(fields.size());
    std::size_t size = 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        lengths[i] =
            UsedLength(area + offsets[i], static_cast<std::size_t>(std::max<std::int16_t>(fields[i].m_nWidth, 0)));
        size += PackedSize(lengths[i]);
        if (lengths[i] > 0)
            used = size;
    }
    return used;
}

// The packed form of `size` bytes, as MeasurePacked measured it.
void WritePackedArea(const std::uint8_t* area, const std::vector<std::int32_t>& offsets,
                     const std::vector<std::size_t>& lengths, std::uint8_t* out, std::size_t size)
{
    const std::uint8_t* end = out + size;
    for (std::size_t i = 0; i < lengths.size() && out < end; ++i)
        out = WritePacked(out, area + offsets[i], lengths[i]);
}

// The packed bytes back into a zero-filled field area laid out by `offsets`.
void Unpack(const std::uint8_t* packed, std::size_t size, const std::vector<std::int32_t>& offsets,
            const std::vector<ZrmFieldDef>& fields, std::uint8_t* area)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::size_t length = 0;
        if (!ReadPackedLength(packed, size, at, length))
            return;
        CopyBytes(area + offsets[i], packed + at, length);
        at += length;
    }
}

bool HasImpliedDecimals(const ZrmFieldDef& field)
{
    return field.m_nType == ZRM_FIELD_NUMERIC && field.m_nDecimals > 0;
}

// Bytes of the integer part of a NUMERIC field with implied decimals.
std::size_t IntegerWidth(const ZrmFieldDef& field)
{
    return static_cast<std::size_t>(std::max(field.m_nWidth - field.m_nDecimals, 0));
}

std::string_view IntegerPart(std::string_view text)
{
    return text.substr(0, text.find('.'));
}

// The integer part as it must at least be stored: leading zeros carry nothing, so
// "0.125" needs no integer position and "-0.25" only one, for its sign; a sign before
// nothing but zeros (a negative zero, "-0.0000000") carries nothing either.
std::string SignificantIntegerPart(std::string_view text, std::size_t decimals)
{
    std::string_view integer = IntegerPart(text);
    const std::string_view fraction = integer.size() < text.size() ? text.substr(integer.size() + 1) : "";
    const bool negative = !integer.empty() && integer.front() == '-';
    if (negative)
        integer.remove_prefix(1);
    const std::size_t digits = integer.find_first_not_of('0');
    integer = digits == std::string_view::npos ? std::string_view() : integer.substr(digits);
    const bool zero = integer.empty() && fraction.substr(0, decimals).find_first_not_of('0') == std::string_view::npos;
    return (negative && !zero ? "-" : "") + std::string(integer);
}

} // namespace

void ZrmFieldDef::Set(std::string_view name, std::int16_t type, std::int16_t width, std::int16_t decimals,
                      std::int16_t flag)
{
    m_strName = ZrmCutText(name, ZRM_NAME_MAX);
    m_nType = type;
    m_nWidth = width;
    m_nDecimals = decimals;
    m_nFlag = flag;
    m_nDeclaredWidth = -1;
    m_nDeclaredDecimals = -1;
}

std::size_t ZrmAttributeRecord::Length() const
{
    return m_pTable ? static_cast<std::size_t>(m_pTable->m_nRecordLength) : 0;
}

bool ZrmAttributeRecord::IsInside(std::int32_t offset, const ZrmFieldDef& field) const
{
    return offset >= 0 && field.m_nWidth >= 0 &&
           static_cast<std::size_t>(offset) + static_cast<std::size_t>(field.m_nWidth) <= Length();
}

std::uint8_t* ZrmAttributeRecord::OpenArea()
{
    ++m_pTable->m_nEdits;
    if (!m_bOpen)
        m_pTable->Open(*this);
    return m_pBytes;
}

std::string_view ZrmAttributeRecord::StoredValue(std::int32_t offset, const ZrmFieldDef& field) const
{
    if (!IsInside(offset, field))
        return {};
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    if (m_bOpen) {
        return TextUpToZero(reinterpret_cast<const char*>(m_pBytes) + offset, width);
    }
    std::string_view packed;
    if (!m_pTable->PackedField(*this, offset, field.m_nWidth, packed)) {
        // Not a field of the layout: the bytes at the offset, from the whole area.
        thread_local std::vector<std::uint8_t> area;
        m_pTable->CopyArea(*this, area);
        return TextUpToZero(reinterpret_cast<const char*>(area.data()) + offset, width);
    }
    return packed.substr(0, std::min(packed.find('\0'), packed.size()));
}

std::string ZrmAttributeRecord::FieldBytes(std::int32_t offset, const ZrmFieldDef& field) const
{
    std::string bytes;
    FieldBytesInto(offset, field, bytes);
    return bytes;
}

void ZrmAttributeRecord::FieldBytesInto(std::int32_t offset, const ZrmFieldDef& field, std::string& bytes) const
{
    if (!IsInside(offset, field)) {
        bytes.clear();
        return;
    }
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    if (m_bOpen) {
        bytes.assign(reinterpret_cast<const char*>(m_pBytes) + offset, UsedLength(m_pBytes + offset, width));
        return;
    }
    std::string_view packed;
    if (m_pTable->PackedField(*this, offset, field.m_nWidth, packed)) {
        bytes.assign(packed);
        return;
    }
    thread_local std::vector<std::uint8_t> area;
    m_pTable->CopyArea(*this, area);
    bytes.assign(reinterpret_cast<const char*>(area.data()) + offset, UsedLength(area.data() + offset, width));
}

bool ZrmAttributeRecord::StoredValues(const CZrmAttributeTable& layout, std::vector<std::string_view>& values) const
{
    values.clear();
    if (!m_pTable)
        return false;
    const std::vector<ZrmFieldDef>& fields = m_pTable->m_fields;
    if (&layout != m_pTable) {
        if (layout.m_fields.size() != fields.size())
            return false;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (layout.m_fields[i].m_nWidth != fields[i].m_nWidth)
                return false;
    }
    values.resize(fields.size());
    if (m_bOpen) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            values[i] = TextUpToZero(reinterpret_cast<const char*>(m_pBytes) + m_pTable->m_offsets[i],
                                     static_cast<std::size_t>(std::max<std::int16_t>(fields[i].m_nWidth, 0)));
        return true;
    }
    std::size_t at = 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i < fields.size() && ReadPackedLength(m_pBytes, m_nBytes, at, length); ++i) {
        values[i] = TextUpToZero(reinterpret_cast<const char*>(m_pBytes) + at, length);
        at += length;
    }
    return true;
}

bool ZrmAttributeRecord::GetText(std::int32_t offset, const ZrmFieldDef& field, std::string& text,
                                 std::int32_t outputSize) const
{
    text.clear();
    if (!IsInside(offset, field))
        return false;
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    const auto size = static_cast<std::size_t>(std::max(outputSize, 0));
    // The value ends at the first zero byte of the field.
    const std::string_view stored = StoredValue(offset, field);

    std::string bytes;
    bool whole = true;
    if (HasImpliedDecimals(field)) {
        const std::size_t integer = IntegerWidth(field);
        const bool hasFraction = stored.size() > integer;
        if (width <= size) {
            bytes.assign(stored.substr(0, integer));
            if (hasFraction)
                bytes.append(".").append(stored.substr(integer));
        } else if (integer > size) {
            bytes.assign(stored.substr(0, size));
            whole = false;
        } else {
            bytes.assign(stored.substr(0, integer));
            if (hasFraction)
                bytes.append(".");
            whole = false;
        }
    } else {
        const std::size_t length = ZrmCp949CutLength(stored, size);
        bytes.assign(stored.substr(0, length));
        whole = length == stored.size();
    }
    text = CMXEncoding::FromCp949(bytes);
    return whole;
}

bool ZrmAttributeRecord::SetText(std::int32_t offset, const ZrmFieldDef& field, std::string_view text)
{
    if (!IsInside(offset, field))
        return false;
    // ASCII is the same bytes in CP949.
    if (CMXEncoding::IsAscii(text))
        return SetStoredText(offset, field, text);
    return SetStoredText(offset, field, CMXEncoding::ToCp949(text));
}

void ZrmAttributeRecord::ClearField(std::int32_t offset, const ZrmFieldDef& field)
{
    if (IsInside(offset, field))
        FillBytes(OpenArea() + offset, 0, static_cast<std::size_t>(field.m_nWidth));
}

bool ZrmAttributeRecord::SetFieldBytes(std::int32_t offset, const ZrmFieldDef& field, std::string_view bytes)
{
    if (!IsInside(offset, field) || bytes.size() > static_cast<std::size_t>(field.m_nWidth))
        return false;
    std::uint8_t* out = OpenArea() + offset;
    CopyBytes(out, bytes.data(), bytes.size());
    FillBytes(out + bytes.size(), 0, static_cast<std::size_t>(field.m_nWidth) - bytes.size());
    return true;
}

bool ZrmAttributeRecord::SetStoredText(std::int32_t offset, const ZrmFieldDef& field, std::string_view stored,
                                       bool bBlank)
{
    if (!IsInside(offset, field))
        return false;
    const auto width = static_cast<std::size_t>(field.m_nWidth);

    // An empty text leaves the field blank, as a new record has it, so that a blank
    // value reads and stores back unchanged.
    if (stored.empty()) {
        if (!bBlank)
            FillBytes(OpenArea() + offset, 0, width);
        return true;
    }
    if (HasImpliedDecimals(field)) {
        const std::size_t integerWidth = IntegerWidth(field);
        const std::string_view written = IntegerPart(stored);
        const std::string_view fraction =
            written.size() < stored.size() ? std::string_view(stored).substr(written.size() + 1) : std::string_view();
        // Written as given when it fits ("0.5" keeps its zero), else without what carries
        // nothing; a value whose significant digits would be cut is refused.
        const std::string significant = SignificantIntegerPart(stored, width - integerWidth);
        const std::string_view integer = written.size() <= integerWidth ? written : std::string_view(significant);
        if (integer.size() > integerWidth)
            return false;
        std::uint8_t* out = OpenArea() + offset;
        WriteImpliedDecimals(out, field, integer, stored, fraction);
        return true;
    }
    if (field.m_nType == ZRM_FIELD_NUMERIC && stored.size() > width)
        return false;
    const std::size_t length = ZrmCp949CutLength(stored, width);
    std::uint8_t* out = OpenArea() + offset;
    CopyBytes(out, stored.data(), length);
    if (!bBlank)
        FillBytes(out + length, 0, width - length);
    return true;
}

void ZrmAttributeRecord::WriteImpliedDecimals(std::uint8_t* out, const ZrmFieldDef& field, std::string_view integer,
                                              std::string_view stored, std::string_view fraction)
{
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    const std::size_t integerWidth = IntegerWidth(field);
    FillBytes(out, ' ', integerWidth - integer.size());
    CopyBytes(out + integerWidth - integer.size(), integer.data(), integer.size());
    if (stored.find('-') != std::string::npos && integerWidth > 0 && out[0] != ' ')
        out[0] = '-';
    for (std::size_t i = 0; integerWidth + i < width; ++i)
        out[integerWidth + i] = static_cast<std::uint8_t>(i < fraction.size() ? fraction[i] : '0');
}

namespace {

// The most decimals a double is printed with as "%.7f" prints it.
constexpr std::int16_t PRINTED_DECIMALS = 7;

// The text a double is stored through for a field of `decimals`: "%.7f" up to seven
// decimals, whose last digits the field cuts off. A field of more decimals would lose
// digits that way (1.234567890123 would come back 1.2345679): it takes the shortest text
// that reads back as the same double, or the double rounded to its decimals where that
// text has more of them.
std::string DoubleText(double value, std::int16_t decimals)
{
    // A double in fixed form takes under 330 bytes before its decimals.
    std::string text(340 + static_cast<std::size_t>(std::max(decimals, PRINTED_DECIMALS)), '\0');
    char* const first = text.data();
    char* const last = first + text.size();
    char* end = nullptr;
    if (decimals <= PRINTED_DECIMALS) {
        end = std::to_chars(first, last, value, std::chars_format::fixed, PRINTED_DECIMALS).ptr;
    } else {
        end = std::to_chars(first, last, value, std::chars_format::fixed).ptr;
        const std::string_view shortest(first, static_cast<std::size_t>(end - first));
        const std::size_t point = shortest.find('.');
        if (point != std::string_view::npos && shortest.size() - point - 1 > static_cast<std::size_t>(decimals))
            end = std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
    }
    text.resize(static_cast<std::size_t>(end - first));
    return text;
}

} // namespace

// Numbers print as plain ASCII, which is its own CP949 form: they are stored as printed.
// std::to_chars prints exactly as "%.7f" and "%d" do, without printf's machinery.
bool ZrmAttributeRecord::SetDouble(std::int32_t offset, const ZrmFieldDef& field, double value)
{
    return SetStoredText(offset, field, DoubleText(value, field.m_nDecimals));
}

std::string ZrmDateDigits(std::string_view text)
{
    return MXDateDigitsAsWritten(text);
}

bool ZrmAttributeRecord::SetInt(std::int32_t offset, const ZrmFieldDef& field, std::int32_t value)
{
    char text[16];
    const char* end = std::to_chars(text, text + sizeof(text), value).ptr;
    return SetStoredText(offset, field, std::string_view(text, static_cast<std::size_t>(end - text)));
}

namespace {

// Whether the text is a plain number with at most `decimals` fraction digits.
bool IsPlainNumber(std::string_view text, std::int16_t decimals)
{
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == first || (text[first] == '0' && i - first > 1))
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.' || decimals <= 0)
        return false;
    const std::size_t point = i++;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i == text.size() && i > point + 1 && i - point - 1 <= static_cast<std::size_t>(decimals);
}

} // namespace

bool ZrmAttributeRecord::SetExactValue(std::int32_t offset, const ZrmFieldDef& field, std::string_view text)
{
    if (field.m_nType == ZRM_FIELD_DATE) {
        const std::string digits = ZrmDateDigits(text);
        return !digits.empty() &&
               static_cast<std::size_t>(std::max<std::int16_t>(field.m_nWidth, 0)) >= digits.size() &&
               SetStoredText(offset, field, digits);
    }
    return field.m_nType == ZRM_FIELD_NUMERIC && IsPlainNumber(text, field.m_nDecimals) &&
           SetStoredText(offset, field, text);
}

std::int16_t ZrmAttributeRecord::RequiredNumericWidth(std::string_view text, std::int16_t decimals)
{
    const std::size_t length = decimals > 0 ? SignificantIntegerPart(text, static_cast<std::size_t>(decimals)).size() +
                                                  static_cast<std::size_t>(decimals)
                                            : text.size();
    return static_cast<std::int16_t>(std::min<std::size_t>(length, std::numeric_limits<std::int16_t>::max()));
}

ZrmResult ZrmAttributeRecord::Write(CZrmBinaryStream& stream, std::int32_t recordLength) const
{
    std::uint8_t key[4];
    ZrmBytes::PutInt32(key, m_nKey);
    ZrmResult result = stream.Write(key, sizeof(key));
    if (result != ZrmResult::Done)
        return result;
    const auto length = static_cast<std::size_t>(std::max(recordLength, 0));
    if (length == 0)
        return ZrmResult::Done;
    thread_local std::vector<std::uint8_t> area;
    if (m_pTable)
        m_pTable->CopyArea(*this, area);
    else
        area.clear();
    area.resize(std::max(length, area.size()), 0);
    return stream.Write(area.data(), length);
}

std::vector<std::uint8_t> ZrmAttributeRecord::FieldArea() const
{
    std::vector<std::uint8_t> area;
    if (m_pTable)
        m_pTable->CopyArea(*this, area);
    return area;
}

void ZrmAttributeRecord::SetFieldArea(std::span<const std::uint8_t> area)
{
    if (!m_pTable)
        return;
    std::uint8_t* out = OpenArea();
    const std::size_t length = Length();
    const std::size_t kept = std::min(area.size(), length);
    CopyBytes(out, area.data(), kept);
    FillBytes(out + kept, 0, length - kept);
}

CZrmAttributeTable::CZrmAttributeTable()
{
    static std::atomic<std::uint64_t> tables{0};
    m_nChanges = tables.fetch_add(1) << 32;
    m_nEdits = m_nChanges;
}

void CZrmAttributeTable::Init()
{
    Free();
    ResetHead();
}

void CZrmAttributeTable::Free()
{
    m_fields.clear();
    m_offsets.clear();
    m_records.clear();
    m_pOpen = nullptr;
    m_openArea.clear();
    m_chunks.clear();
    m_nChunkUsed = m_nChunkSize = 0;
    m_nLiveBytes = m_nWastedBytes = 0;
    m_nRecordLength = 0;
    ++m_nChanges;
    ++m_nEdits;
    SetDataSize(0);
}

std::int32_t CZrmAttributeTable::AddField(const ZrmFieldDef& field)
{
    if (field.m_nType < ZRM_FIELD_STRING || field.m_nType > ZRM_FIELD_DATE || field.m_nWidth < 0 ||
        field.m_nDecimals < 0)
        return -1;
    ZrmFieldDef added = field;
    added.m_strName = ZrmElementName(field.m_strName);
    added.m_nWidth = std::max(added.m_nWidth, added.m_nDecimals);
    // A width below the decimals is raised to hold them; the field is still written as
    // declared.
    if (added.m_nWidth != field.m_nWidth && field.m_nDeclaredWidth < 0) {
        added.m_nDeclaredWidth = field.m_nWidth;
        added.m_nDeclaredDecimals = field.m_nDecimals;
    }
    if (static_cast<std::int64_t>(m_nRecordLength) + added.m_nWidth > std::numeric_limits<std::int32_t>::max())
        return -1;
    // A field after the others moves no record (a packed record holds no bytes for it,
    // which reads as blank): the layout grows by the field alone, whatever the number of
    // fields before it.
    Seal();
    ++m_nChanges;
    ++m_nEdits;
    m_offsets.push_back(m_nRecordLength);
    m_nRecordLength += added.m_nWidth;
    m_fields.push_back(std::move(added));
    return static_cast<std::int32_t>(m_fields.size()) - 1;
}

void CZrmAttributeTable::SetFields(std::vector<ZrmFieldDef> fields)
{
    Seal();
    ++m_nChanges;
    ++m_nEdits;
    std::vector<std::int32_t> offsets(fields.size());
    std::int64_t length = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        offsets[i] = static_cast<std::int32_t>(length);
        length += std::max<std::int16_t>(fields[i].m_nWidth, 0);
    }
    // Fields added after the old ones need nothing: a packed record holds no bytes for
    // them, which reads as blank. Any other change moves every record to the new layout.
    bool bAppended = fields.size() >= m_fields.size();
    for (std::size_t i = 0; bAppended && i < m_fields.size(); ++i)
        bAppended = fields[i].m_nWidth == m_fields[i].m_nWidth;
    if (!bAppended && !m_records.empty()) {
        const auto oldLength = static_cast<std::size_t>(m_nRecordLength);
        const auto newLength = static_cast<std::size_t>(length);
        std::vector<std::uint8_t> area(std::max(oldLength, newLength));
        std::vector<std::unique_ptr<std::uint8_t[]>> oldChunks = std::move(m_chunks);
        m_chunks.clear();
        m_nChunkUsed = m_nChunkSize = 0;
        m_nLiveBytes = m_nWastedBytes = 0;
        for (ZrmAttributeRecord& record : m_records) {
            std::fill(area.begin(), area.end(), std::uint8_t{0});
            Unpack(record.m_pBytes, record.m_nBytes, m_offsets, m_fields, area.data());
            std::fill(area.begin() + static_cast<std::ptrdiff_t>(std::min(oldLength, newLength)), area.end(),
                      std::uint8_t{0});
            StorePacked(record, area.data(), offsets, fields);
        }
    }
    m_fields = std::move(fields);
    m_offsets = std::move(offsets);
    m_nRecordLength = static_cast<std::int32_t>(length);
}

namespace {

// A stored NUMERIC value laid out again for a field with room for more digits: the
// integer part right-aligned before the new decimals (a field without decimals keeps its
// value from its first byte); a blank value stays blank.
void RelayNumber(const ZrmFieldDef& from, const ZrmFieldDef& to, std::string_view stored, std::uint8_t* out)
{
    if (stored.empty())
        return;
    const std::size_t integerFrom = HasImpliedDecimals(from) ? IntegerWidth(from) : stored.size();
    std::string_view integer = stored.substr(0, std::min(integerFrom, stored.size()));
    const std::string_view fraction = stored.substr(integer.size());
    while (!integer.empty() && integer.front() == ' ')
        integer.remove_prefix(1);
    if (!HasImpliedDecimals(to)) {
        CopyBytes(out, stored.data(), stored.size());
        return;
    }
    const std::size_t integerTo = IntegerWidth(to);
    FillBytes(out, ' ', integerTo - integer.size());
    CopyBytes(out + integerTo - integer.size(), integer.data(), integer.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(to.m_nDecimals); ++i)
        out[integerTo + i] = static_cast<std::uint8_t>(i < fraction.size() ? fraction[i] : '0');
}

// The stored NUMERIC value laid out for `to`, its integer part and fraction placed as
// RelayNumber places them, in either direction; false when `to` has no room for the
// integer part or would drop a fraction digit other than 0.
bool LayNumber(const ZrmFieldDef& from, const ZrmFieldDef& to, std::string_view stored, std::string& out)
{
    out.clear();
    if (stored.empty())
        return true;
    const std::size_t integerFrom = HasImpliedDecimals(from) ? IntegerWidth(from) : stored.size();
    std::string_view integer = stored.substr(0, std::min(integerFrom, stored.size()));
    const std::string_view fraction = stored.substr(integer.size());
    while (!integer.empty() && integer.front() == ' ')
        integer.remove_prefix(1);
    const std::size_t kept = HasImpliedDecimals(to) ? static_cast<std::size_t>(to.m_nDecimals) : 0;
    for (std::size_t i = kept; i < fraction.size(); ++i)
        if (fraction[i] != '0')
            return false;
    if (!HasImpliedDecimals(to)) {
        out.assign(HasImpliedDecimals(from) ? integer : stored);
        return out.size() <= static_cast<std::size_t>(std::max<std::int16_t>(to.m_nWidth, 0));
    }
    const std::size_t integerTo = IntegerWidth(to);
    if (integer.size() > integerTo)
        return false;
    out.assign(integerTo - integer.size(), ' ');
    out.append(integer);
    for (std::size_t i = 0; i < kept; ++i)
        out += i < fraction.size() ? fraction[i] : '0';
    return true;
}

// The bytes without the zero bytes after them.
std::string_view UpToLastNonZero(std::string_view bytes)
{
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.remove_suffix(1);
    return bytes;
}

} // namespace

bool ZrmRelayFieldBytes(const ZrmFieldDef& from, const ZrmFieldDef& to, std::string_view bytes, std::string& out)
{
    out.clear();
    bytes = UpToLastNonZero(bytes);
    if (from.m_nType != to.m_nType || to.m_nWidth < 0)
        return false;
    if (from.m_nType != ZRM_FIELD_NUMERIC) {
        if (bytes.size() > static_cast<std::size_t>(to.m_nWidth))
            return false;
        out.assign(bytes);
        return true;
    }
    // A number is read up to its first zero byte, as every reader of the field does; the
    // layout is taken only where it gives back those very bytes.
    const std::string_view stored = TextUpToZero(bytes.data(), bytes.size());
    std::string back;
    return LayNumber(from, to, stored, out) && LayNumber(to, from, out, back) && back == stored;
}

void CZrmAttributeTable::RelayField(std::size_t at, const ZrmFieldDef& field,
                                    const std::function<void(std::size_t, const std::uint8_t*, std::uint8_t*)>& fill)
{
    std::vector<ZrmFieldDef> fields = m_fields;
    fields[at] = field;
    std::vector<std::int32_t> offsets(fields.size());
    std::int32_t length = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        offsets[i] = length;
        length += std::max<std::int16_t>(fields[i].m_nWidth, 0);
    }
    ++m_nEdits;
    const auto start = static_cast<std::size_t>(m_offsets[at]);
    const auto oldWidth = static_cast<std::size_t>(std::max<std::int16_t>(m_fields[at].m_nWidth, 0));
    const auto newWidth = static_cast<std::size_t>(std::max<std::int16_t>(field.m_nWidth, 0));
    std::vector<std::uint8_t> oldArea(static_cast<std::size_t>(m_nRecordLength));
    std::vector<std::uint8_t> newArea(static_cast<std::size_t>(length));
    // The packed bytes stay readable in the old chunks while the records move to new ones.
    const std::vector<std::unique_ptr<std::uint8_t[]>> oldChunks = std::move(m_chunks);
    m_chunks.clear();
    m_nChunkUsed = m_nChunkSize = 0;
    m_nLiveBytes = m_nWastedBytes = 0;
    std::size_t r = 0;
    for (ZrmAttributeRecord& record : m_records) {
        std::fill(oldArea.begin(), oldArea.end(), std::uint8_t{0});
        std::fill(newArea.begin(), newArea.end(), std::uint8_t{0});
        Unpack(record.m_pBytes, record.m_nBytes, m_offsets, m_fields, oldArea.data());
        std::copy(oldArea.begin(), oldArea.begin() + static_cast<std::ptrdiff_t>(start), newArea.begin());
        std::copy(oldArea.begin() + static_cast<std::ptrdiff_t>(start + oldWidth), oldArea.end(),
                  newArea.begin() + static_cast<std::ptrdiff_t>(start + newWidth));
        fill(r++, oldArea.data() + start, newArea.data() + start);
        StorePacked(record, newArea.data(), offsets, fields);
    }
    m_fields = std::move(fields);
    m_offsets = std::move(offsets);
    m_nRecordLength = length;
}

bool CZrmAttributeTable::WidenField(std::int32_t index, std::int16_t width, std::int16_t decimals, bool bKeepDeclared)
{
    if (index < 0 || index >= GetFieldCount())
        return false;
    const auto at = static_cast<std::size_t>(index);
    const ZrmFieldDef old = m_fields[at];
    ZrmFieldDef wider = old;
    wider.m_nWidth = width;
    wider.m_nDecimals = old.m_nType == ZRM_FIELD_NUMERIC ? decimals : old.m_nDecimals;
    wider.m_nDeclaredWidth = bKeepDeclared ? old.DeclaredWidth() : -1;
    wider.m_nDeclaredDecimals = bKeepDeclared ? old.DeclaredDecimals() : -1;
    const bool bNumber = old.m_nType == ZRM_FIELD_NUMERIC;
    // A whole-number field keeps its value from its first byte, a field with decimals
    // right-aligns its integer part: room for the integer part may only grow.
    const std::size_t integerOld = HasImpliedDecimals(old) ? IntegerWidth(old) : static_cast<std::size_t>(old.m_nWidth);
    if (width < old.m_nWidth || wider.m_nDecimals < old.m_nDecimals || wider.m_nDecimals > width ||
        (bNumber && HasImpliedDecimals(wider) && IntegerWidth(wider) < integerOld) ||
        static_cast<std::int64_t>(m_nRecordLength) + width - old.m_nWidth > std::numeric_limits<std::int32_t>::max())
        return false;
    if (width == old.m_nWidth && wider.m_nDecimals == old.m_nDecimals)
        return true;
    Seal();
    ++m_nChanges;
    RelayField(at, wider, [&](std::size_t, const std::uint8_t* stored, std::uint8_t* out) {
        const auto oldWidth = static_cast<std::size_t>(std::max<std::int16_t>(old.m_nWidth, 0));
        if (bNumber)
            RelayNumber(old, wider, TextUpToZero(reinterpret_cast<const char*>(stored), oldWidth), out);
        else
            CopyBytes(out, stored, oldWidth);
    });
    return true;
}

bool CZrmAttributeTable::RestoreField(std::int32_t index, const ZrmFieldDef& field,
                                      const std::vector<std::string>& bytes)
{
    if (index < 0 || index >= GetFieldCount() || bytes.size() != m_records.size() || field.m_nWidth < 0 ||
        field.m_nDecimals < 0 || field.m_nDecimals > field.m_nWidth)
        return false;
    const auto at = static_cast<std::size_t>(index);
    const ZrmFieldDef old = m_fields[at];
    const auto newWidth = static_cast<std::size_t>(field.m_nWidth);
    if (static_cast<std::int64_t>(m_nRecordLength) + field.m_nWidth - old.m_nWidth >
        std::numeric_limits<std::int32_t>::max())
        return false;
    for (const std::string& value : bytes)
        if (value.size() > newWidth)
            return false;
    Seal();
    ++m_nChanges;
    ZrmFieldDef restored = field;
    restored.m_strName = old.m_strName;
    RelayField(at, restored, [&](std::size_t r, const std::uint8_t*, std::uint8_t* out) {
        CopyBytes(out, bytes[r].data(), bytes[r].size());
    });
    return true;
}

bool CZrmAttributeTable::NarrowField(std::int32_t index, const ZrmFieldDef& field)
{
    const ZrmFieldDef* current = GetField(index);
    if (!current)
        return false;
    const auto start = static_cast<std::size_t>(m_offsets[static_cast<std::size_t>(index)]);
    const auto width = static_cast<std::size_t>(std::max<std::int16_t>(current->m_nWidth, 0));
    std::vector<std::string> bytes;
    bytes.reserve(m_records.size());
    std::vector<std::uint8_t> area;
    for (const ZrmAttributeRecord& record : m_records) {
        CopyArea(record, area);
        const std::uint8_t* held = area.data() + start;
        const std::string_view value(reinterpret_cast<const char*>(held), UsedLength(held, width));
        std::string laid;
        if (!ZrmRelayFieldBytes(*current, field, value, laid))
            return false;
        bytes.push_back(std::move(laid));
    }
    return RestoreField(index, field, bytes);
}

bool CZrmAttributeTable::RemoveLastField()
{
    if (m_fields.empty())
        return false;
    std::vector<ZrmFieldDef> fields = m_fields;
    fields.pop_back();
    SetFields(std::move(fields));
    return true;
}

const ZrmFieldDef* CZrmAttributeTable::GetField(std::int32_t index) const
{
    if (index < 0 || index >= GetFieldCount())
        return nullptr;
    return &m_fields[static_cast<std::size_t>(index)];
}

std::int32_t CZrmAttributeTable::WidthToHold(std::int32_t index, std::string_view stored) const
{
    const ZrmFieldDef* field = GetField(index);
    if (!field)
        return 0;
    std::size_t needed = stored.size();
    if (HasImpliedDecimals(*field)) {
        // As SetStoredText stores it: the integer part as written when it fits, else
        // without what carries nothing.
        const auto decimals = static_cast<std::size_t>(field->m_nDecimals);
        const std::size_t written = IntegerPart(stored).size();
        needed =
            (written <= IntegerWidth(*field) ? written : SignificantIntegerPart(stored, decimals).size()) + decimals;
    }
    constexpr auto widest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::max<std::size_t>(std::min(needed, widest), field->m_nWidth));
}

void CZrmAttributeTable::LayoutToHold(std::int32_t index, std::string_view stored, std::int32_t& width,
                                      std::int32_t& decimals) const
{
    width = WidthToHold(index, stored);
    const ZrmFieldDef* field = GetField(index);
    decimals = field ? field->m_nDecimals : 0;
    if (!field || !HasImpliedDecimals(*field))
        return;
    const std::string_view integer = IntegerPart(stored);
    const std::size_t fraction = integer.size() < stored.size() ? stored.size() - integer.size() - 1 : 0;
    if (fraction <= static_cast<std::size_t>(field->m_nDecimals))
        return;
    // The integer places stay what the field has or the value needs; the fraction takes
    // every digit the value has.
    constexpr auto widest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2);
    decimals = static_cast<std::int32_t>(std::min(fraction, widest));
    width = width - field->m_nDecimals + decimals;
}

bool CZrmAttributeTable::WidenField(std::int32_t index, std::int32_t width, bool bKeepDeclared)
{
    const ZrmFieldDef* field = GetField(index);
    if (!field || width > std::numeric_limits<std::int16_t>::max())
        return false;
    if (width <= field->m_nWidth)
        return true;
    return WidenField(index, static_cast<std::int16_t>(width), field->m_nDecimals, bKeepDeclared);
}

std::uint8_t* CZrmAttributeTable::Allocate(std::size_t size)
{
    if (size == 0)
        return nullptr;
    if (size > LARGEST_CHUNK / 2) {
        // A record this large has a chunk of its own, kept before the one being carved.
        auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::uint8_t* bytes = chunk.get();
        m_chunks.insert(m_chunks.empty() ? m_chunks.end() : m_chunks.end() - 1, std::move(chunk));
        return bytes;
    }
    if (m_chunks.empty() || m_nChunkUsed + size > m_nChunkSize) {
        // The next step of the chunk sizes, and never less than the record: a record of
        // one wide field packs to more than the first chunks hold.
        m_nChunkSize = m_chunks.empty() ? FIRST_CHUNK : std::min(m_nChunkSize * 2, LARGEST_CHUNK);
        m_nChunkSize = std::max(m_nChunkSize, size);
        m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(m_nChunkSize));
        m_nChunkUsed = 0;
    }
    std::uint8_t* bytes = m_chunks.back().get() + m_nChunkUsed;
    m_nChunkUsed += size;
    return bytes;
}

void CZrmAttributeTable::DropRecordBytes(const ZrmAttributeRecord& record)
{
    if (record.m_bOpen)
        return;
    m_nLiveBytes -= record.m_nBytes;
    m_nWastedBytes += record.m_nBytes;
}

void CZrmAttributeTable::CompactIfWasteful()
{
    if (m_nWastedBytes < WASTE_TO_COMPACT || m_nWastedBytes < m_nLiveBytes)
        return;
    ++m_nChanges;
    std::vector<std::unique_ptr<std::uint8_t[]>> oldChunks = std::move(m_chunks);
    m_chunks.clear();
    m_nChunkUsed = m_nChunkSize = 0;
    m_nWastedBytes = 0;
    if (m_nLiveBytes > 0) {
        m_nChunkSize = m_nLiveBytes;
        m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(m_nChunkSize));
    }
    for (ZrmAttributeRecord& record : m_records) {
        if (record.m_bOpen || record.m_nBytes == 0)
            continue;
        std::uint8_t* bytes = m_chunks.back().get() + m_nChunkUsed;
        std::memcpy(bytes, record.m_pBytes, record.m_nBytes);
        m_nChunkUsed += record.m_nBytes;
        record.m_pBytes = bytes;
    }
}

void CZrmAttributeTable::StorePacked(ZrmAttributeRecord& record, const std::uint8_t* area,
                                     const std::vector<std::int32_t>& offsets, const std::vector<ZrmFieldDef>& fields)
{
    const std::size_t size = MeasurePacked(area, offsets, fields, m_packLengths);
    record.m_pBytes = Allocate(size);
    record.m_nBytes = static_cast<std::uint32_t>(size);
    WritePackedArea(area, offsets, m_packLengths, record.m_pBytes, size);
    m_nLiveBytes += size;
}

void CZrmAttributeTable::Seal()
{
    if (!m_pOpen)
        return;
    ++m_nChanges;
    ZrmAttributeRecord& record = *m_pOpen;
    m_pOpen = nullptr;
    record.m_bOpen = false;
    StorePacked(record, m_openArea.data(), m_offsets, m_fields);
    CompactIfWasteful();
}

void CZrmAttributeTable::Open(ZrmAttributeRecord& record)
{
    if (m_pOpen == &record)
        return;
    Seal();
    ++m_nChanges;
    m_openArea.assign(static_cast<std::size_t>(m_nRecordLength), 0);
    Unpack(record.m_pBytes, record.m_nBytes, m_offsets, m_fields, m_openArea.data());
    DropRecordBytes(record);
    record.m_pBytes = m_openArea.data();
    record.m_nBytes = 0;
    record.m_bOpen = true;
    m_pOpen = &record;
}

void CZrmAttributeTable::CopyArea(const ZrmAttributeRecord& record, std::vector<std::uint8_t>& area) const
{
    area.assign(static_cast<std::size_t>(m_nRecordLength), 0);
    if (record.m_bOpen)
        std::copy(m_openArea.begin(), m_openArea.end(), area.begin());
    else
        Unpack(record.m_pBytes, record.m_nBytes, m_offsets, m_fields, area.data());
}

bool CZrmAttributeTable::PackedField(const ZrmAttributeRecord& record, std::int32_t offset, std::int16_t width,
                                     std::string_view& bytes) const
{
    auto found = std::lower_bound(m_offsets.begin(), m_offsets.end(), offset);
    while (found != m_offsets.end() && *found == offset &&
           m_fields[static_cast<std::size_t>(found - m_offsets.begin())].m_nWidth != width)
        ++found;
    if (found == m_offsets.end() || *found != offset)
        return false;
    const auto index = static_cast<std::size_t>(found - m_offsets.begin());
    // Rows are read a field after the other: the walk starts where the last one ended
    // when that was an earlier field of the same record, unchanged since.
    thread_local struct
    {
        const CZrmAttributeTable* table = nullptr;
        std::uint64_t nChanges = 0;
        const ZrmAttributeRecord* record = nullptr;
        std::size_t index = 0;
        std::size_t at = 0;
    } last;
    std::size_t i = 0;
    std::size_t at = 0;
    if (last.table == this && last.nChanges == m_nChanges && last.record == &record && last.index <= index) {
        i = last.index;
        at = last.at;
    }
    std::size_t length = 0;
    for (;; ++i) {
        const std::size_t start = at;
        if (!ReadPackedLength(record.m_pBytes, record.m_nBytes, at, length)) {
            bytes = {};
            return true;
        }
        if (i == index) {
            last = {this, m_nChanges, &record, index, start};
            break;
        }
        at += length;
    }
    bytes = std::string_view(reinterpret_cast<const char*>(record.m_pBytes) + at, length);
    return true;
}

ZrmAttributeRecord* CZrmAttributeTable::AddRecord(std::int32_t key)
{
    return AppendRecord(key);
}

ZrmAttributeRecord* CZrmAttributeTable::AddRecordForOverwrite(std::int32_t key)
{
    return AppendRecord(key);
}

ZrmAttributeRecord* CZrmAttributeTable::AddRecord(std::int32_t key, std::span<const std::uint8_t> fields)
{
    ZrmAttributeRecord* record = AppendRecord(key);
    if (record) {
        const std::size_t kept = std::min(fields.size(), m_openArea.size());
        if (kept > 0)
            std::memcpy(record->m_pBytes, fields.data(), kept);
    }
    return record;
}

ZrmAttributeRecord* CZrmAttributeTable::AddRecordOfValues(std::int32_t key, std::span<const std::string_view> values)
{
    if (m_fields.empty() || m_records.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    Seal();
    ++m_nEdits;
    // Each value's stored bytes (up to the last that is not zero), as SetStoredText would
    // leave them in a blank field.
    const std::size_t count = std::min(values.size(), m_fields.size());
    m_packLengths.assign(count, 0);
    m_valueBytes.clear();
    std::size_t size = 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ZrmFieldDef& field = m_fields[i];
        const std::string_view value = values[i];
        const auto width = static_cast<std::size_t>(std::max<std::int16_t>(field.m_nWidth, 0));
        const std::size_t start = m_valueBytes.size();
        if (!value.empty() && HasImpliedDecimals(field)) {
            const std::size_t integerWidth = IntegerWidth(field);
            const std::string_view written = IntegerPart(value);
            const std::string_view fraction =
                written.size() < value.size() ? value.substr(written.size() + 1) : std::string_view();
            const std::string significant = SignificantIntegerPart(value, width - integerWidth);
            const std::string_view integer = written.size() <= integerWidth ? written : std::string_view(significant);
            if (integer.size() <= integerWidth) {
                m_valueBytes.resize(start + width);
                auto* out = reinterpret_cast<std::uint8_t*>(m_valueBytes.data() + start);
                ZrmAttributeRecord::WriteImpliedDecimals(out, field, integer, value, fraction);
            }
        } else if (!value.empty() && (field.m_nType != ZRM_FIELD_NUMERIC || value.size() <= width)) {
            m_valueBytes.append(value.substr(0, ZrmCp949CutLength(value, width)));
        }
        const std::size_t length =
            UsedLength(reinterpret_cast<const std::uint8_t*>(m_valueBytes.data()) + start, m_valueBytes.size() - start);
        m_valueBytes.resize(start + length);
        m_packLengths[i] = length;
        size += PackedSize(length);
        if (length > 0)
            used = size;
    }
    ZrmAttributeRecord& record = m_records.emplace_back();
    record.m_nKey = key;
    record.m_pTable = this;
    record.m_pBytes = Allocate(used);
    record.m_nBytes = static_cast<std::uint32_t>(used);
    std::uint8_t* out = record.m_pBytes;
    const std::uint8_t* const end = out + used;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_valueBytes.data());
    for (std::size_t i = 0; i < count && out < end; ++i) {
        out = WritePacked(out, bytes, m_packLengths[i]);
        bytes += m_packLengths[i];
    }
    m_nLiveBytes += used;
    return &record;
}

ZrmAttributeRecord* CZrmAttributeTable::AppendRecord(std::int32_t key)
{
    if (m_fields.empty() || m_records.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    Seal();
    ++m_nEdits;
    ZrmAttributeRecord& record = m_records.emplace_back();
    record.m_nKey = key;
    record.m_pTable = this;
    Open(record);
    return &record;
}

ZrmAttributeRecord* CZrmAttributeTable::GetRecord(std::int32_t index)
{
    if (index < 0 || index >= GetRecordCount())
        return nullptr;
    return &m_records[static_cast<std::size_t>(index)];
}

const ZrmAttributeRecord* CZrmAttributeTable::GetRecord(std::int32_t index) const
{
    return const_cast<CZrmAttributeTable*>(this)->GetRecord(index);
}

ZrmAttributeRecord* CZrmAttributeTable::FindRecord(std::int32_t key)
{
    for (ZrmAttributeRecord& record : m_records)
        if (record.m_nKey == key)
            return &record;
    return nullptr;
}

bool CZrmAttributeTable::RemoveRecord(std::int32_t key)
{
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].m_nKey == key)
            return RemoveRecordAt(static_cast<std::int32_t>(i));
    return false;
}

bool CZrmAttributeTable::RemoveRecordAt(std::int32_t index)
{
    if (index < 0 || index >= GetRecordCount())
        return false;
    const auto position = static_cast<std::size_t>(index);
    // The open last record simply goes (a table filled and emptied one record at a time
    // packs nothing); otherwise the records are packed and later ones move their keys
    // and bytes one place towards the front.
    if (m_pOpen != &m_records.back() || position + 1 != m_records.size())
        Seal();
    else
        m_pOpen = nullptr;
    ++m_nChanges;
    ++m_nEdits;
    DropRecordBytes(m_records[position]);
    for (std::size_t i = position; i + 1 < m_records.size(); ++i) {
        m_records[i].m_nKey = m_records[i + 1].m_nKey;
        m_records[i].m_pBytes = m_records[i + 1].m_pBytes;
        m_records[i].m_nBytes = m_records[i + 1].m_nBytes;
    }
    m_records.pop_back();
    CompactIfWasteful();
    return true;
}

void CZrmAttributeTable::RemoveRecordsAt(const std::vector<bool>& marked)
{
    // Nothing marked changes nothing.
    const auto end = marked.begin() + static_cast<std::ptrdiff_t>(std::min(marked.size(), m_records.size()));
    if (std::find(marked.begin(), end, true) == end)
        return;
    Seal();
    ++m_nChanges;
    ++m_nEdits;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (i < marked.size() && marked[i]) {
            DropRecordBytes(m_records[i]);
            continue;
        }
        if (kept != i) {
            m_records[kept].m_nKey = m_records[i].m_nKey;
            m_records[kept].m_pBytes = m_records[i].m_pBytes;
            m_records[kept].m_nBytes = m_records[i].m_nBytes;
        }
        ++kept;
    }
    while (m_records.size() > kept)
        m_records.pop_back();
    CompactIfWasteful();
}

void CZrmAttributeTable::UpdateDataSize()
{
    SetDataSize((static_cast<std::int64_t>(m_nRecordLength) + 4) * GetRecordCount());
}

ZrmResult CZrmAttributeTable::WriteHeader(CZrmBinaryStream& stream, bool rewrite)
{
    return WriteElementHeader(stream, rewrite, GetRecordCount());
}

ZrmResult CZrmAttributeTable::WriteFields(CZrmBinaryStream& stream) const
{
    std::uint8_t count[4];
    ZrmBytes::PutInt32(count, GetFieldCount());
    ZrmResult result = stream.Write(count, sizeof(count));
    if (result != ZrmResult::Done || m_fields.empty())
        return result;
    std::vector<std::uint8_t> bytes(m_fields.size() * ZRM_FIELD_DEF_SIZE);
    std::uint8_t* p = bytes.data();
    for (const ZrmFieldDef& field : m_fields) {
        ZrmBytes::PutText(p, 128, field.m_strName);
        ZrmBytes::PutInt16(p + 128, field.m_nType);
        ZrmBytes::PutInt16(p + 130, field.m_nWidth);
        ZrmBytes::PutInt16(p + 132, field.m_nDecimals);
        ZrmBytes::PutInt16(p + 134, field.m_nFlag);
        p += ZRM_FIELD_DEF_SIZE;
    }
    return stream.Write(bytes.data(), bytes.size());
}

ZrmResult CZrmAttributeTable::WriteRecords(CZrmBinaryStream& stream) const
{
    for (const ZrmAttributeRecord& record : m_records) {
        const ZrmResult result = record.Write(stream, m_nRecordLength);
        if (result != ZrmResult::Done)
            return result;
    }
    return ZrmResult::Done;
}

ZrmResult CZrmAttributeTable::ReadFields(CZrmBinaryStream& stream, std::string* problem)
{
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
    const ZrmResult result = stream.ReadCounted(ZRM_FIELD_DEF_SIZE, count, bytes);
    if (result != ZrmResult::Done) {
        if (problem)
            *problem = result == ZrmResult::BadSize ? "필드 수 " + std::to_string(count) + "이(가) 음수입니다"
                                                    : "필드 정의 " + std::to_string(count) + "개가 파일에 다 없습니다";
        return result;
    }
    std::vector<ZrmFieldDef> fields(static_cast<std::size_t>(count));
    std::int64_t length = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::uint8_t* p = bytes.data() + i * ZRM_FIELD_DEF_SIZE;
        ZrmFieldDef& field = fields[i];
        field.m_strName = ZrmElementName(ZrmBytes::GetText(p, 128));
        field.m_nType = ZrmBytes::GetInt16(p + 128);
        field.m_nWidth = ZrmBytes::GetInt16(p + 130);
        field.m_nDecimals = ZrmBytes::GetInt16(p + 132);
        field.m_nFlag = ZrmBytes::GetInt16(p + 134);
        // A negative width, decimals wider than the field or an unknown type would
        // break the record layout.
        if (field.m_nType < ZRM_FIELD_STRING || field.m_nType > ZRM_FIELD_DATE || field.m_nWidth < 0 ||
            field.m_nDecimals < 0 || field.m_nDecimals > field.m_nWidth) {
            if (problem)
                *problem = "필드 " + field.m_strName + "의 정의(형식 " + std::to_string(field.m_nType) + ", 너비 " +
                           std::to_string(field.m_nWidth) + ", 소수 자리 " + std::to_string(field.m_nDecimals) +
                           ")는 필드가 담을 수 없습니다";
            return ZrmResult::BadSize;
        }
        length += field.m_nWidth;
    }
    if (length > std::numeric_limits<std::int32_t>::max()) {
        if (problem)
            *problem = "레코드 길이 " + std::to_string(length) + "바이트는 레코드가 담을 수 없습니다";
        return ZrmResult::BadSize;
    }
    SetFields(std::move(fields));
    return ZrmResult::Done;
}

ZrmResult CZrmAttributeTable::ReadRecords(CZrmBinaryStream& stream, const ZrmElementHeader& header)
{
    if (header.m_nRecordCount < 0)
        return ZrmResult::BadSize;
    // Every record is read before the next is made, so a count larger than the file
    // ends at the file's end with Short.
    for (std::int32_t i = 0; i < header.m_nRecordCount; ++i) {
        std::uint8_t key[4];
        ZrmResult result = stream.Read(key, sizeof(key));
        if (result != ZrmResult::Done)
            return result;
        // Room is made only for a record the file holds whole.
        if (static_cast<std::uint64_t>(m_nRecordLength) > stream.Remaining())
            return ZrmResult::Short;
        const std::int64_t before = stream.Tell();
        ZrmAttributeRecord* record = AppendRecord(ZrmBytes::GetInt32(key));
        if (record == nullptr)
            return ZrmResult::NoMemory;
        const std::size_t length = m_openArea.size();
        result = stream.Read(record->m_pBytes, length);
        if (result != ZrmResult::Done) {
            // The record stays, with what was read and zeros after it.
            const std::size_t got = std::min<std::size_t>(
                length, static_cast<std::size_t>(std::max<std::int64_t>(stream.Tell() - before, 0)));
            FillBytes(record->m_pBytes + got, 0, length - got);
            return result;
        }
    }
    return ZrmResult::Done;
}
