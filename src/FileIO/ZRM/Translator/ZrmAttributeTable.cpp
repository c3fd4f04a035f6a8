#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Encoding.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace {

// Records share one allocation per page, so adding a record rarely allocates.
constexpr std::size_t RECORDS_PER_PAGE = 128;
// A table whose pages have taken this much takes its further pages from blocks mapped
// from the system, each as large as all before it, up to the largest block.
constexpr std::size_t LARGE_BLOCK = std::size_t{2} << 20;
constexpr std::size_t LARGEST_BLOCK = std::size_t{64} << 20;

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
}

bool ZrmAttributeRecord::IsInside(std::int32_t offset, const ZrmFieldDef& field) const
{
    return offset >= 0 && field.m_nWidth >= 0 &&
           static_cast<std::size_t>(offset) + static_cast<std::size_t>(field.m_nWidth) <= m_nLength;
}

bool ZrmAttributeRecord::GetText(std::int32_t offset, const ZrmFieldDef& field, std::string& text,
                                 std::int32_t outputSize) const
{
    text.clear();
    if (!IsInside(offset, field))
        return false;
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    const auto size = static_cast<std::size_t>(std::max(outputSize, 0));
    const char* value = reinterpret_cast<const char*>(m_pFields) + offset;
    // The value ends at the first zero byte of the field.
    const std::string_view stored(value, strnlen(value, width));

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
    return SetStoredText(offset, field, CMXEncoding::ToCp949(text));
}

void ZrmAttributeRecord::ClearField(std::int32_t offset, const ZrmFieldDef& field)
{
    if (IsInside(offset, field))
        std::memset(m_pFields + offset, 0, static_cast<std::size_t>(field.m_nWidth));
}

bool ZrmAttributeRecord::SetStoredText(std::int32_t offset, const ZrmFieldDef& field, std::string_view stored,
                                       bool bBlank)
{
    if (!IsInside(offset, field))
        return false;
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    std::uint8_t* out = m_pFields + offset;

    // An empty text leaves the field blank, as a new record has it, so that a blank
    // value reads and stores back unchanged.
    if (stored.empty()) {
        if (!bBlank)
            std::memset(out, 0, width);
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
        WriteImpliedDecimals(out, field, integer, stored, fraction);
        return true;
    }
    if (field.m_nType == ZRM_FIELD_NUMERIC && stored.size() > width)
        return false;
    const std::size_t length = ZrmCp949CutLength(stored, width);
    std::memcpy(out, stored.data(), length);
    if (!bBlank)
        std::memset(out + length, 0, width - length);
    return true;
}

void ZrmAttributeRecord::SetCutStoredText(std::int32_t offset, const ZrmFieldDef& field, std::string_view stored)
{
    if (!IsInside(offset, field))
        return;
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    std::uint8_t* out = m_pFields + offset;
    if (HasImpliedDecimals(field)) {
        const std::size_t integerWidth = IntegerWidth(field);
        const std::string_view written = IntegerPart(stored);
        const std::string_view fraction =
            written.size() < stored.size() ? std::string_view(stored).substr(written.size() + 1) : std::string_view();
        const std::string_view integer =
            written.size() > integerWidth ? written.substr(written.size() - integerWidth) : written;
        WriteImpliedDecimals(out, field, integer, stored, fraction);
        return;
    }
    const std::size_t length = ZrmCp949CutLength(stored, width);
    std::memcpy(out, stored.data(), length);
    std::memset(out + length, 0, width - length);
}

void ZrmAttributeRecord::WriteImpliedDecimals(std::uint8_t* out, const ZrmFieldDef& field, std::string_view integer,
                                              std::string_view stored, std::string_view fraction)
{
    const auto width = static_cast<std::size_t>(field.m_nWidth);
    const std::size_t integerWidth = IntegerWidth(field);
    std::memset(out, ' ', integerWidth - integer.size());
    std::memcpy(out + integerWidth - integer.size(), integer.data(), integer.size());
    if (stored.find('-') != std::string::npos && integerWidth > 0 && out[0] != ' ')
        out[0] = '-';
    for (std::size_t i = 0; integerWidth + i < width; ++i)
        out[integerWidth + i] = static_cast<std::uint8_t>(i < fraction.size() ? fraction[i] : '0');
}

// Numbers print as plain ASCII, which is its own CP949 form: they are stored as printed.
// std::to_chars prints exactly as "%.7f" and "%d" do, without printf's machinery; a
// double in fixed form with 7 decimals takes under 330 bytes.
bool ZrmAttributeRecord::SetDouble(std::int32_t offset, const ZrmFieldDef& field, double value)
{
    char text[340];
    const char* end = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 7).ptr;
    return SetStoredText(offset, field, std::string_view(text, static_cast<std::size_t>(end - text)));
}

bool ZrmAttributeRecord::SetInt(std::int32_t offset, const ZrmFieldDef& field, std::int32_t value)
{
    char text[16];
    const char* end = std::to_chars(text, text + sizeof(text), value).ptr;
    return SetStoredText(offset, field, std::string_view(text, static_cast<std::size_t>(end - text)));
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
    if (length <= m_nLength)
        return stream.Write(m_pFields, length);
    std::vector<std::uint8_t> padded(m_pFields, m_pFields + m_nLength);
    padded.resize(length, 0);
    return stream.Write(padded.data(), length);
}

void CZrmAttributeTable::Init()
{
    Free();
    ResetHead();
}

void CZrmAttributeTable::Free()
{
    m_fields.clear();
    m_records.clear();
    m_pages.clear();
    m_sparePages.clear();
    m_blocks.clear();
    m_nBlockUsed = m_nBlockBytes = m_nDirtyEnd = 0;
    m_nRecordLength = 0;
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
    if (static_cast<std::int64_t>(m_nRecordLength) + added.m_nWidth > std::numeric_limits<std::int32_t>::max())
        return -1;
    m_fields.push_back(added);
    // The new field lies after the others, so existing records only grow at the end.
    Relayout(m_nRecordLength + added.m_nWidth);
    return static_cast<std::int32_t>(m_fields.size()) - 1;
}

std::uint8_t* CZrmAttributeTable::Slot(std::size_t position) const
{
    return m_pages[position / RECORDS_PER_PAGE] +
           (position % RECORDS_PER_PAGE) * static_cast<std::size_t>(m_nRecordLength);
}

CZrmAttributeTable::CBlock::CBlock(std::size_t size) : m_nSize(size)
{
    if (size >= LARGE_BLOCK) {
        void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bytes != MAP_FAILED) {
            // Fewer, larger pages: the kernel zero-fills a large table's records in far
            // fewer faults.
            madvise(bytes, size, MADV_HUGEPAGE);
            m_pBytes = static_cast<std::uint8_t*>(bytes);
            m_bMapped = true;
            return;
        }
    }
    m_pBytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (m_pBytes == nullptr)
        throw std::bad_alloc();
}

CZrmAttributeTable::CBlock::~CBlock()
{
    if (m_bMapped)
        munmap(m_pBytes, m_nSize);
    else
        std::free(m_pBytes);
}

std::uint8_t* CZrmAttributeTable::NewPage(std::size_t recordLength)
{
    const std::size_t bytes = (std::max<std::size_t>(RECORDS_PER_PAGE * recordLength, 1) + 63) & ~std::size_t{63};
    if (!m_sparePages.empty() && recordLength == static_cast<std::size_t>(m_nRecordLength)) {
        std::uint8_t* page = m_sparePages.back();
        m_sparePages.pop_back();
        std::memset(page, 0, bytes);
        return page;
    }
    if (m_blocks.empty() || m_nBlockUsed + bytes > m_blocks.back()->m_nSize) {
        std::size_t size = bytes;
        if (m_nBlockBytes >= LARGE_BLOCK) {
            size = std::max(bytes, std::min(m_nBlockBytes, LARGEST_BLOCK));
            size = (size + LARGE_BLOCK - 1) / LARGE_BLOCK * LARGE_BLOCK;
        }
        m_blocks.push_back(std::make_unique<CBlock>(size));
        m_nBlockBytes += size;
        m_nBlockUsed = 0;
    }
    std::uint8_t* page = m_blocks.back()->m_pBytes + m_nBlockUsed;
    m_nBlockUsed += bytes;
    return page;
}

void CZrmAttributeTable::Relayout(std::int32_t recordLength)
{
    const auto oldLength = static_cast<std::size_t>(m_nRecordLength);
    const auto newLength = static_cast<std::size_t>(recordLength);
    // The old pages stay until every record has moved.
    const std::vector<std::unique_ptr<CBlock>> oldBlocks = std::move(m_blocks);
    m_blocks.clear();
    m_sparePages.clear();
    m_nBlockUsed = m_nBlockBytes = 0;
    std::vector<std::uint8_t*> pages(m_pages.size());
    for (auto& page : pages)
        page = NewPage(newLength);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        ZrmAttributeRecord& record = m_records[i];
        std::uint8_t* slot = pages[i / RECORDS_PER_PAGE] + (i % RECORDS_PER_PAGE) * newLength;
        const std::size_t kept = std::min(oldLength, newLength);
        std::memcpy(slot, record.m_pFields, kept);
        std::memset(slot + kept, 0, newLength - kept);
        record.m_pFields = slot;
        record.m_nLength = newLength;
    }
    m_pages = std::move(pages);
    m_nRecordLength = recordLength;
    m_nDirtyEnd = m_records.size();
}

const ZrmFieldDef* CZrmAttributeTable::GetField(std::int32_t index) const
{
    if (index < 0 || index >= GetFieldCount())
        return nullptr;
    return &m_fields[static_cast<std::size_t>(index)];
}

ZrmAttributeRecord* CZrmAttributeTable::AddRecord(std::int32_t key)
{
    const bool bFresh = m_records.size() >= m_nDirtyEnd;
    ZrmAttributeRecord* record = AppendRecord(key);
    // A slot freed by a removal is used again: start it blank. A fresh one is.
    if (record && !bFresh)
        std::memset(record->m_pFields, 0, record->m_nLength);
    return record;
}

ZrmAttributeRecord* CZrmAttributeTable::AddRecordForOverwrite(std::int32_t key)
{
    return AppendRecord(key);
}

ZrmAttributeRecord* CZrmAttributeTable::AddRecord(std::int32_t key, std::span<const std::uint8_t> fields)
{
    ZrmAttributeRecord* record = AppendRecord(key);
    if (record) {
        const std::size_t kept = std::min(fields.size(), record->m_nLength);
        std::memcpy(record->m_pFields, fields.data(), kept);
        std::memset(record->m_pFields + kept, 0, record->m_nLength - kept);
    }
    return record;
}

ZrmAttributeRecord* CZrmAttributeTable::AppendRecord(std::int32_t key)
{
    if (m_fields.empty() || m_records.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    const std::size_t position = m_records.size();
    if (position / RECORDS_PER_PAGE == m_pages.size())
        m_pages.push_back(NewPage(static_cast<std::size_t>(m_nRecordLength)));
    m_nDirtyEnd = std::max(m_nDirtyEnd, position + 1);
    ZrmAttributeRecord& record = m_records.emplace_back();
    record.m_nKey = key;
    record.m_pFields = Slot(position);
    record.m_nLength = static_cast<std::size_t>(m_nRecordLength);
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
    // Later records move one place towards the front, across page borders.
    for (std::size_t i = static_cast<std::size_t>(index); i + 1 < m_records.size(); ++i) {
        m_records[i].m_nKey = m_records[i + 1].m_nKey;
        std::memcpy(m_records[i].m_pFields, m_records[i + 1].m_pFields, m_records[i].m_nLength);
    }
    m_records.pop_back();
    // One emptied page stays for the next record: a table that is filled and emptied one
    // record at a time (the text writer's rows) would otherwise make and drop a page
    // per record.
    if (m_records.size() % RECORDS_PER_PAGE == 0 && m_pages.size() > m_records.size() / RECORDS_PER_PAGE + 1) {
        m_sparePages.push_back(m_pages.back());
        m_pages.pop_back();
    }
    return true;
}

void CZrmAttributeTable::RemoveRecordsAt(const std::vector<bool>& marked)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (i < marked.size() && marked[i])
            continue;
        if (kept != i) {
            m_records[kept].m_nKey = m_records[i].m_nKey;
            std::memcpy(m_records[kept].m_pFields, m_records[i].m_pFields, m_records[kept].m_nLength);
        }
        ++kept;
    }
    while (m_records.size() > kept)
        m_records.pop_back();
    const std::size_t pages = (kept + RECORDS_PER_PAGE - 1) / RECORDS_PER_PAGE;
    while (m_pages.size() > pages) {
        m_sparePages.push_back(m_pages.back());
        m_pages.pop_back();
    }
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

ZrmResult CZrmAttributeTable::ReadFields(CZrmBinaryStream& stream)
{
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
    const ZrmResult result = stream.ReadCounted(ZRM_FIELD_DEF_SIZE, count, bytes);
    if (result != ZrmResult::Done)
        return result;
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
            field.m_nDecimals < 0 || field.m_nDecimals > field.m_nWidth)
            return ZrmResult::BadSize;
        length += field.m_nWidth;
    }
    if (length > std::numeric_limits<std::int32_t>::max())
        return ZrmResult::BadSize;
    m_fields = std::move(fields);
    Relayout(static_cast<std::int32_t>(length));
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
        const std::int64_t before = stream.Tell();
        ZrmAttributeRecord* record = AppendRecord(ZrmBytes::GetInt32(key));
        if (record == nullptr)
            return ZrmResult::NoMemory;
        result = stream.Read(record->m_pFields, record->m_nLength);
        if (result != ZrmResult::Done) {
            // The record stays, with what was read and zeros after it.
            const std::size_t got = std::min<std::size_t>(
                record->m_nLength, static_cast<std::size_t>(std::max<std::int64_t>(stream.Tell() - before, 0)));
            std::memset(record->m_pFields + got, 0, record->m_nLength - got);
            return result;
        }
    }
    return ZrmResult::Done;
}
