// Storage kinds 1 and 4: the attribute tables of a ZRM map, held in memory. Kind 4
// reads record values from the .zrn file on disk instead of memory.
#include "Database/MXDBEngine.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXSchema.h"
#include "Database/MXValueFit.h"

#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "FileIO/ZRM/Translator/ZrmTextReader.h"
#include "Platform/Encoding.h"
#include "Platform/MXDate.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ZRN_FILE_HEADER_SIZE = 44;

bool IsIdName(const std::string& name)
{
    return name.size() == 2 && (name[0] == 'I' || name[0] == 'i') && (name[1] == 'D' || name[1] == 'd');
}

// A whole number as MXFormatPlainNumber writes one: "0", or digits without a leading
// zero after an optional '-'.
bool IsWrittenWhole(std::string_view text)
{
    const bool bNegative = !text.empty() && text.front() == '-';
    if (bNegative)
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return text.front() != '0' || (text.size() == 1 && !bNegative);
}

// The field definition a type text creates; false for a text that is none of the four.
// "double(w,d)" asks for a decimal field of that width and those decimals (held to
// 9..32 and 1..15), so that values read from a wider file keep their digits; likewise
// "string(w)" a text field of that width (at least 256) and "long(w)" a whole-number
// field of that many places (9..32). "date" makes a DATE field of eight places.
bool FieldFromType(const std::string& name, const std::string& type, ZrmFieldDef& field)
{
    int nWidth = 0;
    int nDecimals = 0;
    char close = 0;
    if (std::sscanf(type.c_str(), "double(%d,%d%c", &nWidth, &nDecimals, &close) == 3 && close == ')') {
        field.Set(name, ZRM_FIELD_NUMERIC, static_cast<std::int16_t>(std::clamp(nWidth, 9, 32)),
                  static_cast<std::int16_t>(std::clamp(nDecimals, 1, 15)), 1);
        return true;
    }
    if (std::sscanf(type.c_str(), "string(%d%c", &nWidth, &close) == 2 && close == ')') {
        field.Set(name, ZRM_FIELD_STRING, static_cast<std::int16_t>(std::clamp(nWidth, 256, 4096)), 0, 1);
        return true;
    }
    if (std::sscanf(type.c_str(), "long(%d%c", &nWidth, &close) == 2 && close == ')') {
        field.Set(name, ZRM_FIELD_NUMERIC, static_cast<std::int16_t>(std::clamp(nWidth, 9, 32)), 0, 1);
        return true;
    }
    if (type == "string")
        field.Set(name, ZRM_FIELD_STRING, 256, 0, 1);
    else if (type == "long" || type == "short")
        field.Set(name, ZRM_FIELD_NUMERIC, 9, 0, 1);
    else if (type == "double")
        field.Set(name, ZRM_FIELD_NUMERIC, 9, 2, 1);
    else if (type == "date")
        field.Set(name, ZRM_FIELD_DATE, 8, 0, 1);
    else
        return false;
    return true;
}

std::string TypeOfField(const ZrmFieldDef& field)
{
    if (field.m_nType == ZRM_FIELD_STRING)
        return "string";
    if (field.m_nType == ZRM_FIELD_NUMERIC)
        return field.m_nDecimals != 0 ? "double" : "long";
    if (field.m_nType == ZRM_FIELD_DATE)
        return "date";
    return std::string();
}

// Offsets of the fields in a record's field area.
std::vector<std::int32_t> FieldOffsets(const CZrmAttributeTable& table)
{
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(table.GetFieldCount()));
    std::int32_t offset = 0;
    for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
        offsets[static_cast<std::size_t>(i)] = offset;
        offset += table.GetField(i)->m_nWidth;
    }
    return offsets;
}

// A value given through the interface, written by the field's type: numbers as C's
// atof and atol read them.
void WriteValue(ZrmAttributeRecord& record, std::int32_t offset, const ZrmFieldDef& field, const std::string& text)
{
    // A number or date written as the field holds it keeps every digit (a whole number
    // wider than 32 bits, fifteen decimals); anything else is read as C reads it.
    if (record.SetExactValue(offset, field, text))
        return;
    // No value stays no value, in a number field too.
    if (field.m_nType == ZRM_FIELD_DATE || text.empty())
        record.ClearField(offset, field);
    else if (field.m_nType == ZRM_FIELD_STRING)
        record.SetText(offset, field, text);
    else if (field.m_nType == ZRM_FIELD_NUMERIC && field.m_nDecimals != 0)
        record.SetDouble(offset, field, ZrmParseDouble(text));
    else if (field.m_nType == ZRM_FIELD_NUMERIC)
        record.SetInt(offset, field, ZrmParseInt(text));
}

// Writes the values to the record's fields in the table's order; values must hold
// one for every field.
void WriteAllValues(ZrmAttributeRecord& record, const CZrmAttributeTable& table, const MXStringArray& values)
{
    const std::vector<std::int32_t> offsets = FieldOffsets(table);
    for (std::int32_t i = 0; i < table.GetFieldCount(); ++i)
        WriteValue(record, offsets[static_cast<std::size_t>(i)], *table.GetField(i),
                   values[static_cast<std::size_t>(i)]);
}

std::string IdText(int nId)
{
    return std::to_string(nId);
}

// Widest text field an edit may widen to: the widest a field can be.
constexpr auto EDIT_TEXT_WIDTH_MAX = static_cast<std::int16_t>(ZRM_FIELD_WIDTH_MAX);
// Widest number field other formats take.
constexpr std::int16_t EDIT_NUMBER_WIDTH_MAX = 32;

// Most fraction digits an edit may give a number field.
constexpr std::int16_t EDIT_DECIMALS_MAX = 15;

// Bytes a date takes in a DATE field: its eight digits.
constexpr std::int16_t DATE_WIDTH = 8;

// The value as the field stores it, and the width and decimals the field needs for it
// (never less than it has); false, with the misfit, for a value the field cannot hold
// however it is widened. A date field is never widened: a date that does not fit it is
// refused.
bool FitValue(const ZrmFieldDef& field, const std::string& value, std::string& stored, std::int16_t& width,
              std::int16_t& decimals, MXValueMisfit& misfit)
{
    // The misfit is filled only for a value refused: a run checks every value it writes.
    const auto refuse = [&](MXValueMisfit::Kind kind) {
        misfit.kind = kind;
        misfit.field = field.m_strName;
        misfit.width = field.m_nWidth;
        misfit.value = value;
        return false;
    };
    stored = value;
    width = field.m_nWidth;
    decimals = field.m_nDecimals;
    if (value.empty())
        return true;
    std::size_t need = 0;
    std::size_t widest = 0;
    if (field.m_nType == ZRM_FIELD_STRING) {
        // The tables hold CP949 text: a character it has no code for is refused, never
        // written as another.
        if (!MXCheckEncodable(misfit, value))
            return refuse(misfit.kind);
        // A text never takes more CP949 bytes than UTF-8 ones: one that fits as it is
        // needs no conversion to be measured.
        need = value.size() <= static_cast<std::size_t>(std::max<std::int16_t>(field.m_nWidth, 0))
                   ? value.size()
                   : CMXEncoding::Cp949Length(value);
        widest = EDIT_TEXT_WIDTH_MAX;
    } else if (field.m_nType == ZRM_FIELD_DATE) {
        // A date the calendar has, in either form (the one rule of every store).
        const std::string digits = MXDateDigits(value);
        if (digits.empty()) {
            refuse(MXValueMisfit::Kind::NotDate);
            MXMeasureMisfit(misfit, value);
            return false;
        }
        if (field.m_nWidth < DATE_WIDTH) {
            refuse(MXValueMisfit::Kind::TooLong);
            MXMeasureMisfit(misfit, digits);
            return false;
        }
        return true;
    } else if (std::max<int>(field.m_nDecimals, 0) == 0 && IsWrittenWhole(value)) {
        // A whole number as it is written (an id, say) is stored as it is.
        decimals = 0;
        need = std::max<std::size_t>(value.size(), static_cast<std::size_t>(std::max<int>(field.m_nWidth, 0)));
        widest = EDIT_NUMBER_WIDTH_MAX;
    } else {
        MXPlainNumber number;
        if (!MXParsePlainNumber(value, number)) {
            refuse(MXValueMisfit::Kind::NotNumber);
            MXMeasureMisfit(misfit, value);
            return false;
        }
        const int held = std::max<int>(field.m_nDecimals, 0);
        if (number.fraction.size() > static_cast<std::size_t>(std::max<int>(held, EDIT_DECIMALS_MAX))) {
            refuse(MXValueMisfit::Kind::TooManyDecimals);
            misfit.width = std::max<int>(held, EDIT_DECIMALS_MAX);
            misfit.length = static_cast<int>(number.fraction.size());
            return false;
        }
        // More fraction digits than the field keeps give it more decimals (its integer
        // part keeps its room).
        decimals =
            static_cast<std::int16_t>(std::max<std::size_t>(static_cast<std::size_t>(held), number.fraction.size()));
        stored = MXFormatPlainNumber(number, decimals);
        need =
            std::max<std::size_t>(static_cast<std::size_t>(ZrmAttributeRecord::RequiredNumericWidth(stored, decimals)),
                                  static_cast<std::size_t>(std::max<int>(field.m_nWidth, 0) + decimals - held));
        widest = EDIT_NUMBER_WIDTH_MAX;
    }
    if (need > std::max(widest, static_cast<std::size_t>(std::max<std::int16_t>(field.m_nWidth, 0)))) {
        refuse(MXValueMisfit::Kind::TooLong);
        misfit.width = std::max<int>(field.m_nWidth, static_cast<int>(widest));
        MXMeasureMisfit(misfit, stored);
        return false;
    }
    width = std::max(field.m_nWidth, static_cast<std::int16_t>(need));
    return true;
}

// A value checked for its field: the field, the value as it stores it, and the width
// and decimals the field needs for it.
struct FieldWrite
{
    std::int32_t field;
    std::string stored;
    std::int16_t width;
    std::int16_t decimals;
};

// Checks the value for the table's field at the index and notes the write; false, with
// the misfit, when the field cannot hold it however it is widened.
bool PlanFieldWrite(const CZrmAttributeTable& table, std::int32_t index, const std::string& value,
                    std::vector<FieldWrite>& writes, MXValueMisfit& misfit)
{
    const ZrmFieldDef& field = *table.GetField(index);
    FieldWrite write{index, std::string(), field.m_nWidth, field.m_nDecimals};
    if (!FitValue(field, value, write.stored, write.width, write.decimals, misfit))
        return false;
    writes.push_back(std::move(write));
    return true;
}

// Widens the fields the writes need wider; false (the table as it was up to the field
// that could not be widened) when one cannot be.
bool WidenForWrites(CZrmAttributeTable& table, const std::vector<FieldWrite>& writes)
{
    for (const FieldWrite& write : writes) {
        const ZrmFieldDef& field = *table.GetField(write.field);
        if (!table.WidenField(write.field, std::max(write.width, field.m_nWidth),
                              std::max(write.decimals, field.m_nDecimals)))
            return false;
    }
    return true;
}

// The text of a field of a record laid out like the table's records, whole.
void TextOfField(const ZrmAttributeRecord& record, std::int32_t offset, const ZrmFieldDef& field, std::string& text)
{
    record.GetText(offset, field, text, ZRM_WHOLE_VALUE);
    // A date reads as every store gives one: YYYY-MM-DD.
    if (field.m_nType == ZRM_FIELD_DATE && text.size() == 8 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        text = text.substr(0, 4) + '-' + text.substr(4, 2) + '-' + text.substr(6, 2);
}

// The texts of every field of a field area laid out like the table's records, whole.
void TextsOfFields(const CZrmAttributeTable& table, const ZrmAttributeRecord& record, MXStringArray& texts)
{
    const std::vector<std::int32_t> offsets = FieldOffsets(table);
    texts.resize(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        TextOfField(record, offsets[i], *table.GetField(static_cast<std::int32_t>(i)), texts[i]);
}

// The first field of the table with the name, as the file spells it; null when none.
const ZrmFieldDef* FieldNamed(const CZrmAttributeTable& table, const std::string& field)
{
    const std::string wanted = ZrmElementName(field);
    for (std::int32_t i = 0; i < table.GetFieldCount(); ++i)
        if (table.GetField(i)->m_strName == wanted)
            return table.GetField(i);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- key index

void CMXDBEngine::CKeyPositions::Clear()
{
    m_direct.clear();
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_nCount = 0;
    m_nHashed = 0;
}

std::int64_t CMXDBEngine::CKeyPositions::Offset(std::int32_t key) const
{
    const std::int64_t offset = std::int64_t(key) - m_nBase;
    return offset >= 0 && offset < static_cast<std::int64_t>(m_direct.size()) ? offset : -1;
}

std::size_t CMXDBEngine::CKeyPositions::Home(std::int32_t key) const
{
    return static_cast<std::size_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) * 0x9E3779B97F4A7C15ULL) >> m_nShift);
}

void CMXDBEngine::CKeyPositions::Grow(std::size_t nSlots)
{
    std::vector<Slot> old(nSlots);
    old.swap(m_slots);
    m_nShift = 64;
    for (std::size_t n = nSlots; n > 1; n /= 2)
        --m_nShift;
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position < 0)
            continue;
        std::size_t i = Home(slot.key);
        while (m_slots[i].position >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

bool CMXDBEngine::CKeyPositions::Add(std::int32_t key, std::int32_t position)
{
    if (Find(key) >= 0)
        return false;
    ++m_nCount;
    if (m_direct.empty())
        m_nBase = key;
    // The array by id stays at most about twice as long as the ids it holds.
    const std::int64_t offset = std::int64_t(key) - m_nBase;
    const auto limit = static_cast<std::int64_t>(2 * m_nCount + 4096);
    if (offset >= 0 && offset < limit) {
        if (offset >= static_cast<std::int64_t>(m_direct.size()))
            m_direct.resize(static_cast<std::size_t>(
                                std::min(limit, std::max(offset + 1, static_cast<std::int64_t>(2 * m_direct.size())))),
                            -1);
        m_direct[static_cast<std::size_t>(offset)] = position;
        return true;
    }
    // At most half the slots taken: a key is found within a few steps.
    std::size_t nSlots = m_slots.empty() ? 16 : m_slots.size();
    while (nSlots < 2 * (m_nHashed + 1))
        nSlots *= 2;
    if (nSlots > m_slots.size())
        Grow(nSlots);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Home(key);
    while (m_slots[i].position >= 0)
        i = (i + 1) & mask;
    m_slots[i] = {key, position};
    ++m_nHashed;
    return true;
}

std::int32_t CMXDBEngine::CKeyPositions::Find(std::int32_t key) const
{
    const std::int64_t offset = Offset(key);
    if (offset >= 0 && m_direct[static_cast<std::size_t>(offset)] >= 0)
        return m_direct[static_cast<std::size_t>(offset)];
    if (m_nHashed == 0)
        return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(key); m_slots[i].position >= 0; i = (i + 1) & mask)
        if (m_slots[i].key == key)
            return m_slots[i].position;
    return -1;
}

void CMXDBEngine::CKeyPositions::Remove(std::int32_t key)
{
    const std::int64_t offset = Offset(key);
    if (offset >= 0 && m_direct[static_cast<std::size_t>(offset)] >= 0) {
        m_direct[static_cast<std::size_t>(offset)] = -1;
        --m_nCount;
        return;
    }
    if (m_nHashed == 0)
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Home(key);
    for (; m_slots[hole].position >= 0; hole = (hole + 1) & mask)
        if (m_slots[hole].key == key)
            break;
    if (m_slots[hole].position < 0)
        return;
    --m_nCount;
    --m_nHashed;
    // The keys after it that would no longer be reached move back into the hole.
    for (std::size_t i = (hole + 1) & mask; m_slots[i].position >= 0; i = (i + 1) & mask) {
        const std::size_t home = Home(m_slots[i].key);
        const bool bReachedPastHole = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
        if (bReachedPastHole) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot();
}

CMXDBEngine::KeyIndex& CMXDBEngine::IndexOf(CZrmAttributeTable& table)
{
    if (m_pLastIndexed != &table) {
        m_pLastIndex = &m_indexes[&table];
        m_pLastIndexed = &table;
    }
    KeyIndex& index = *m_pLastIndex;
    if (index.m_nRecordCount == table.GetRecordCount())
        return index;
    index.m_positions.Clear();
    index.m_bDuplicates = false;
    const auto marked = m_marked.find(&table);
    for (std::int32_t i = 0; i < table.GetRecordCount(); ++i) {
        if (marked != m_marked.end() && static_cast<std::size_t>(i) < marked->second.size() &&
            marked->second[static_cast<std::size_t>(i)])
            continue;
        if (!index.m_positions.Add(table.GetRecord(i)->m_nKey, i))
            index.m_bDuplicates = true;
    }
    index.m_nRecordCount = table.GetRecordCount();
    return index;
}

std::int32_t CMXDBEngine::FindPosition(CZrmAttributeTable& table, std::int32_t key)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        KeyIndex& index = IndexOf(table);
        const std::int32_t position = index.m_positions.Find(key);
        if (position < 0)
            return -1;
        const ZrmAttributeRecord* record = table.GetRecord(position);
        if (record && record->m_nKey == key)
            return position;
        // The table was changed behind the index: build it again.
        index.m_nRecordCount = -1;
    }
    return -1;
}

ZrmAttributeRecord* CMXDBEngine::FindZraRecord(CZrmAttributeTable& table, std::int32_t key)
{
    const std::int32_t position = FindPosition(table, key);
    return position < 0 ? nullptr : table.GetRecord(position);
}

ZrmAttributeRecord* CMXDBEngine::AppendZraRecord(CZrmAttributeTable& table, std::int32_t key)
{
    KeyIndex& index = IndexOf(table);
    const std::int32_t position = table.GetRecordCount();
    ZrmAttributeRecord* record = table.AddRecord(key);
    if (!record)
        return nullptr;
    if (!index.m_positions.Add(key, position))
        index.m_bDuplicates = true;
    index.m_nRecordCount = table.GetRecordCount();
    const auto marked = m_marked.find(&table);
    if (marked != m_marked.end())
        marked->second.resize(static_cast<std::size_t>(table.GetRecordCount()), false);
    return record;
}

bool CMXDBEngine::RemoveZraRecord(CZrmAttributeTable& table, std::int32_t key)
{
    const std::int32_t position = FindPosition(table, key);
    if (position < 0)
        return false;
    if (!m_bDeferRemoval) {
        table.RemoveRecordAt(position);
        ForgetIndex(&table);
        return true;
    }
    // Mark the record now, so that later lookups no longer see it, and remove every
    // marked record of the table in one pass at the end.
    std::vector<bool>& marked = m_marked[&table];
    marked.resize(static_cast<std::size_t>(table.GetRecordCount()), false);
    marked[static_cast<std::size_t>(position)] = true;
    KeyIndex& index = IndexOf(table);
    index.m_positions.Remove(key);
    if (index.m_bDuplicates) {
        for (std::int32_t i = position + 1; i < table.GetRecordCount(); ++i) {
            if (!marked[static_cast<std::size_t>(i)] && table.GetRecord(i)->m_nKey == key) {
                index.m_positions.Add(key, i);
                break;
            }
        }
    }
    return true;
}

CMXDBEngine::CRemovalBatch::CRemovalBatch(CMXDBEngine* engine) : m_pEngine(engine)
{
    if (m_pEngine && m_pEngine->m_nRemovalBatches++ == 0)
        m_pEngine->m_bDeferRemoval = true;
}

CMXDBEngine::CRemovalBatch::~CRemovalBatch()
{
    if (!m_pEngine || --m_pEngine->m_nRemovalBatches > 0)
        return;
    m_pEngine->m_bDeferRemoval = false;
    m_pEngine->RemoveMarkedRecords();
}

void CMXDBEngine::RemoveMarkedRecords()
{
    for (auto& [table, marked] : m_marked) {
        marked.resize(static_cast<std::size_t>(table->GetRecordCount()), false);
        table->RemoveRecordsAt(marked);
        ForgetIndex(table);
    }
    m_marked.clear();
}

// ---------------------------------------------------------------- catalogue

int CMXDBEngine::OpenZra(const std::string& path, const std::string& driver)
{
    m_strPath = path;
    m_strDriver = driver;
    ForgetIndexes();
    m_pZrnReader.reset();
    m_marked.clear();
    m_bOpenFailed = true;
    m_bOpen = 0;

    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const std::string base =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    CZrmTextFile reader;
    if (!reader.Open(base, ZRM_TEXT_READ, true)) {
        m_zraFile.Clear();
        m_strOpenProblem = path + ": 파일을 열 수 없습니다";
        return 0;
    }
    m_zraFile.Init();
    if (!ZrmReadAttributeTables(reader, m_zraFile, nullptr, m_strOpenProblem))
        return 0;
    reader.Close();
    m_bOpenFailed = false;
    m_bOpen = 1;
    return 1;
}

void CMXDBEngine::NoteTablesRead(const std::string& problem)
{
    m_strOpenProblem = problem;
    m_bOpenFailed = !problem.empty();
    m_bOpen = problem.empty() ? 1 : 0;
}

void CMXDBEngine::NoteTablesReadInPart(const std::string& warning)
{
    m_strOpenProblem = warning;
    m_bOpenFailed = false;
    m_bOpen = 1;
}

int CMXDBEngine::CloseZra()
{
    m_bOpen = 0;
    ForgetIndexes();
    m_pZrnReader.reset();
    m_marked.clear();
    m_zraFile.Clear();
    return 1;
}

std::unique_ptr<MXStringArray> CMXDBEngine::GetTableNamesZra() const
{
    auto names = std::make_unique<MXStringArray>();
    for (std::int32_t i = 0; i < m_zraFile.GetTableCount(); ++i)
        names->push_back(m_zraFile.GetTable(i)->GetName());
    return names;
}

int CMXDBEngine::CreateTableZra(const std::string& table, const MXStringArray& names, const MXStringArray& types)
{
    CZrmAttributeTable* created = m_zraFile.AddTable(table, m_zraFile.GetTableCount() + 1);
    if (!created)
        return 0;
    for (std::size_t i = 0; i < names.size() && i < types.size(); ++i) {
        ZrmFieldDef field;
        if (FieldFromType(names[i], types[i], field))
            created->AddField(field);
    }
    return 1;
}

int CMXDBEngine::CreateTableFromSchemaZra(const CMXSchemaTable& table)
{
    CZrmAttributeTable* target = m_zraFile.FindTable(table.GetName());
    if (!target)
        target = m_zraFile.AddTable(table.GetName(), m_zraFile.GetTableCount() + 1);
    if (!target)
        return 0;
    for (std::int16_t i = 0; i < table.GetFieldCount(); ++i) {
        ZrmFieldDef field;
        if (FieldFromType(table.GetFieldName(i), table.GetFieldType(i), field))
            target->AddField(field);
    }
    return 1;
}

int CMXDBEngine::ApplySchemaZra(const CMXSchema& schema)
{
    for (std::int32_t i = 0; i < schema.GetTableCount(); ++i) {
        const CMXSchemaTable* table = schema.GetTable(i);
        if (!m_zraFile.FindTable(table->GetName()))
            CreateTableFromSchemaZra(*table);
    }
    return 1;
}

std::int16_t CMXDBEngine::GetFieldCountZra(const std::string& table) const
{
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    return found ? static_cast<std::int16_t>(found->GetFieldCount()) : 0;
}

std::unique_ptr<MXStringArray> CMXDBEngine::GetFieldNamesZra(const std::string& table) const
{
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return nullptr;
    auto names = std::make_unique<MXStringArray>();
    for (std::int32_t i = 0; i < found->GetFieldCount(); ++i)
        names->push_back(found->GetField(i)->m_strName);
    return names;
}

std::string CMXDBEngine::GetFieldTypeZra(const std::string& table, const std::string& field) const
{
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return std::string();
    const ZrmFieldDef* definition = FieldNamed(*found, field);
    return definition ? TypeOfField(*definition) : std::string();
}

std::string CMXDBEngine::GetFieldTypeAtZra(const std::string& table, std::int16_t nIndex) const
{
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    const ZrmFieldDef* field = found ? found->GetField(nIndex) : nullptr;
    return field ? TypeOfField(*field) : std::string();
}

std::int16_t CMXDBEngine::GetFieldWidthZra(const std::string& table, const std::string& field) const
{
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return -1;
    const ZrmFieldDef* definition = FieldNamed(*found, field);
    return definition ? definition->m_nWidth : std::int16_t{-1};
}

bool CMXDBEngine::GetFieldLayoutZra(const std::string& table, const std::string& field, MXFieldLayout& layout) const
{
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return false;
    const ZrmFieldDef* pDefinition = FieldNamed(*found, field);
    if (!pDefinition)
        return false;
    const ZrmFieldDef& definition = *pDefinition;
    layout.name = definition.m_strName;
    layout.kind = definition.m_nType == ZRM_FIELD_NUMERIC ? 'N' : definition.m_nType == ZRM_FIELD_DATE ? 'D' : 'C';
    layout.width = definition.m_nWidth;
    layout.decimals = definition.m_nType == ZRM_FIELD_NUMERIC ? definition.m_nDecimals : 0;
    // The file the table was filled from names the field as it does, and lays it out.
    const auto source = m_sourceLayouts.find(found->GetName());
    if (source != m_sourceLayouts.end())
        if (const auto it = source->second.find(definition.m_strName); it != source->second.end()) {
            // A file's logical and date fields are kept as text in a table.
            const MXFieldLayout& file = it->second;
            const bool bText = file.kind == 'C' || file.kind == 'L' || file.kind == 'D';
            layout.name = file.name;
            if ((bText && layout.kind == 'C') || file.kind == layout.kind) {
                layout.kind = file.kind;
                layout.width = file.width;
                layout.decimals = file.decimals;
            }
        }
    return true;
}

int CMXDBEngine::AddFieldZra(const std::string& table, const std::string& field, const std::string& type)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    ZrmFieldDef definition;
    if (!found || !CheckNewFieldZra(table, field, type).empty() || !FieldFromType(field, type, definition))
        return 0;
    // The table lays its records out again: they keep their values, the new field blank.
    return found->AddField(definition) >= 0 ? 1 : 0;
}

// ---------------------------------------------------------------- records

int CMXDBEngine::InsertRecordZra(const std::string& table, int nId, const MXStringArray& values, MXValueMisfit& misfit)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return 0;
    const auto fieldCount = static_cast<std::size_t>(found->GetFieldCount());
    // One value per field, or the entity id followed by one value per field; any
    // other list is refused before a record is made.
    std::size_t first = 0;
    if (values.size() == fieldCount + 1)
        first = 1;
    else if (values.size() != fieldCount)
        return 0;
    // Every value is stored whole: each is checked, and its field widened where it needs
    // more room, before the record is made; a value no field could hold refuses the row.
    std::vector<FieldWrite> writes;
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const auto index = static_cast<std::int32_t>(i);
        const bool bId = i == 0 && IsIdName(found->GetField(index)->m_strName);
        if (!PlanFieldWrite(*found, index, bId ? IdText(nId) : values[first + i], writes, misfit))
            return 0;
    }
    if (!WidenForWrites(*found, writes))
        return 0;
    misfit = MXValueMisfit();
    ZrmAttributeRecord* record = AppendZraRecord(*found, nId);
    if (!record)
        return 0;
    const std::vector<std::int32_t> offsets = FieldOffsets(*found);
    for (const FieldWrite& write : writes)
        WriteValue(*record, offsets[static_cast<std::size_t>(write.field)], *found->GetField(write.field),
                   write.stored);
    return 1;
}

int CMXDBEngine::InsertEmptyRecordZra(const std::string& table, int nId)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return 0;
    ZrmAttributeRecord* record = AppendZraRecord(*found, nId);
    if (!record)
        return 0;
    // A new entity's row holds its id and nothing else: its numbers stay without a
    // value, as the operator has given none, rather than 0.
    const std::vector<std::int32_t> offsets = FieldOffsets(*found);
    for (std::int32_t i = 0; i < found->GetFieldCount(); ++i) {
        const ZrmFieldDef& field = *found->GetField(i);
        const std::int32_t offset = offsets[static_cast<std::size_t>(i)];
        if (IsIdName(field.m_strName))
            WriteValue(*record, offset, field, IdText(nId));
        else
            record->ClearField(offset, field);
    }
    return 1;
}

int CMXDBEngine::InsertRecordByFieldsZra(const std::string& table, const MXStringArray& values)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found || values.empty() || values.size() < static_cast<std::size_t>(found->GetFieldCount()))
        return 0;
    ZrmAttributeRecord* record = AppendZraRecord(*found, ZrmParseInt(values[0]));
    if (!record)
        return 0;
    WriteAllValues(*record, *found, values);
    return 1;
}

int CMXDBEngine::UpdateValueZra(const std::string& table, const std::string& field, const std::string& value, int nId)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found || !FindZraRecord(*found, nId))
        return 0;
    // Every field of the name takes the value whole (widened where it must be) or none
    // does: a value is never cut.
    const std::string wanted = ZrmElementName(field);
    std::vector<int> fields;
    for (std::int32_t i = 0; i < found->GetFieldCount(); ++i)
        if (found->GetField(i)->m_strName == wanted)
            fields.push_back(i);
    MXValueMisfit misfit;
    return fields.empty() ||
                   WriteEntityFieldsZra(table, nId, fields, MXStringArray(fields.size(), value), misfit, nullptr)
               ? 1
               : 0;
}

int CMXDBEngine::UpdateRecordByFieldsZra(const std::string& table, const MXStringArray& names,
                                         const MXStringArray& values)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found || names.empty() || !IsIdName(names[0]) || values.empty() ||
        values.size() < static_cast<std::size_t>(found->GetFieldCount()))
        return 0;
    ZrmAttributeRecord* record = FindZraRecord(*found, ZrmParseInt(values[0]));
    if (!record)
        return 0;
    WriteAllValues(*record, *found, values);
    return 1;
}

int CMXDBEngine::WriteEntityFieldsZra(const std::string& table, int nId, const std::vector<int>& fields,
                                      const MXStringArray& values, MXValueMisfit& misfit, MXStoredWrite* pStored)
{
    if (pStored) {
        // Emptied with its room kept: a run writes row after row.
        pStored->bHadRow = false;
        pStored->before.clear();
        pStored->after.clear();
        pStored->widened.clear();
    }
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found || values.size() < fields.size())
        return 0;
    // Kind 4 reads its rows from the .zrn; a row of memory alone is none.
    MXStringArray zrnTexts;
    ZrmAttributeRecord* record = FindZraRecord(*found, nId);
    const ZrmAttributeRecord* held = record;
    if (held && GetRoute() == Route::Zrn) {
        bool bTableFound = false;
        if (!ReadRecordTexts(table, nId, zrnTexts, bTableFound))
            held = nullptr;
        record = FindZraRecord(*found, nId);
    }
    const bool bHadRow = held != nullptr;
    std::string text;
    const auto holds = [&](std::int32_t i, const std::string& value) {
        if (!held)
            return false;
        if (GetRoute() == Route::Zrn)
            return static_cast<std::size_t>(i) < zrnTexts.size() && zrnTexts[static_cast<std::size_t>(i)] == value;
        TextOfField(*held, found->GetFieldOffset(i), *found->GetField(i), text);
        return text == value;
    };
    // Every value is checked, and the widths it needs noted, before anything changes. A
    // run writes row after row: the list keeps its room.
    thread_local std::vector<FieldWrite> changes;
    changes.clear();
    const bool bIdFirst = found->GetFieldCount() > 0 && IsIdName(found->GetField(0)->m_strName);
    const auto note = [&](std::int32_t i, const std::string& given) {
        // A new row's id field holds the entity id. A row's own id stays as it is when a
        // write merely names the entity (a row read from a file may hold an id of its
        // own); another value given for it is written as any value is.
        if (i == 0 && bIdFirst) {
            const std::string id = IdText(nId);
            if (bHadRow && given == id)
                return true;
            const std::string& value = bHadRow ? given : id;
            return holds(i, value) || PlanFieldWrite(*found, i, value, changes, misfit);
        }
        return holds(i, given) || PlanFieldWrite(*found, i, given, changes, misfit);
    };
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (fields[k] < 0 || fields[k] >= found->GetFieldCount() || !note(fields[k], values[k]))
            return 0;
    // A new row holds its id in an id field.
    if (!bHadRow && bIdFirst && std::find(fields.begin(), fields.end(), 0) == fields.end())
        note(0, std::string());
    // What the fields written held, before anything changes.
    const auto storedOf = [&](const ZrmAttributeRecord* stored, std::vector<std::string>& bytes) {
        bytes.resize(fields.size());
        for (std::size_t k = 0; k < fields.size(); ++k)
            if (stored)
                stored->FieldBytesInto(found->GetFieldOffset(fields[k]), *found->GetField(fields[k]), bytes[k]);
            else
                bytes[k].clear();
    };
    if (pStored) {
        pStored->bHadRow = bHadRow;
        storedOf(record, pStored->before);
    }
    bool bWidened = false;
    for (const FieldWrite& change : changes) {
        const ZrmFieldDef before = *found->GetField(change.field);
        const std::int16_t width = std::max(change.width, before.m_nWidth);
        const std::int16_t decimals = std::max(change.decimals, before.m_nDecimals);
        if (width == before.m_nWidth && decimals == before.m_nDecimals)
            continue;
        if (!found->WidenField(change.field, width, decimals))
            return 0;
        bWidened = true;
        if (pStored)
            pStored->widened.push_back({change.field, before, *found->GetField(change.field)});
    }
    MXResetMisfit(misfit);
    // Widening lays the records out again: the entity's is found anew.
    if (bWidened)
        record = FindZraRecord(*found, nId);
    if (!record)
        record = AppendZraRecord(*found, nId);
    if (!record)
        return 0;
    for (const FieldWrite& change : changes)
        WriteValue(*record, found->GetFieldOffset(change.field), *found->GetField(change.field), change.stored);
    if (pStored)
        storedOf(record, pStored->after);
    return 1;
}

bool CMXDBEngine::IsTableInMemory(const std::string& table) const
{
    return (m_nKind == MX_DBKIND_ZRA || m_nKind == MX_DBKIND_ZRN || MXDbaseHasSideTable(*this, table)) &&
           m_zraFile.FindTable(table) != nullptr;
}

bool CMXDBEngine::GetFieldDefinitions(const std::string& table, const std::vector<int>& fields,
                                      std::vector<ZrmFieldDef>& definitions)
{
    definitions.clear();
    const CZrmAttributeTable* found = IsTableInMemory(table) ? m_zraFile.FindTable(table) : nullptr;
    for (const int i : fields) {
        const ZrmFieldDef* field = found ? found->GetField(i) : nullptr;
        if (!field)
            return false;
        definitions.push_back(*field);
    }
    return found != nullptr;
}

bool CMXDBEngine::FindFieldsInMemory(const std::string& table, const std::vector<std::string>& names,
                                     std::vector<int>& fields)
{
    fields.clear();
    const CZrmAttributeTable* found = IsTableInMemory(table) ? m_zraFile.FindTable(table) : nullptr;
    if (!found)
        return false;
    for (const std::string& name : names) {
        const std::string wanted = ZrmElementName(name);
        std::int32_t i = 0;
        while (i < found->GetFieldCount() && found->GetField(i)->m_strName != wanted)
            ++i;
        if (i == found->GetFieldCount())
            return false;
        fields.push_back(i);
    }
    return true;
}

bool CMXDBEngine::ReadFieldBytes(const std::string& table, int nId, const std::vector<int>& fields,
                                 std::vector<std::string>& bytes)
{
    bytes.clear();
    CZrmAttributeTable* found = IsTableInMemory(table) ? m_zraFile.FindTable(table) : nullptr;
    const ZrmAttributeRecord* record = found ? FindZraRecord(*found, nId) : nullptr;
    if (!record)
        return false;
    for (const int i : fields) {
        const ZrmFieldDef* field = found->GetField(i);
        bytes.push_back(field ? record->FieldBytes(found->GetFieldOffset(i), *field) : std::string());
    }
    return true;
}

int CMXDBEngine::WriteFieldBytes(const std::string& table, int nId, const std::vector<int>& fields,
                                 const std::vector<std::string>& bytes, bool bMake)
{
    CZrmAttributeTable* found = IsTableInMemory(table) ? m_zraFile.FindTable(table) : nullptr;
    if (!found || fields.size() != bytes.size())
        return 0;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const ZrmFieldDef* field = found->GetField(fields[k]);
        if (!field || bytes[k].size() > static_cast<std::size_t>(std::max<std::int16_t>(field->m_nWidth, 0)))
            return 0;
    }
    ZrmAttributeRecord* record = FindZraRecord(*found, nId);
    if (!record && bMake) {
        // Made as a write makes a row: blank, an id field holding the id.
        record = AppendZraRecord(*found, nId);
        if (record && found->GetFieldCount() > 0 && IsIdName(found->GetField(0)->m_strName))
            WriteValue(*record, 0, *found->GetField(0), IdText(nId));
    }
    if (!record)
        return 0;
    for (std::size_t k = 0; k < fields.size(); ++k)
        record->SetFieldBytes(found->GetFieldOffset(fields[k]), *found->GetField(fields[k]), bytes[k]);
    return 1;
}

bool CMXDBEngine::HoldsOnlyFields(const std::string& table, int nId, const std::vector<int>& fields)
{
    CZrmAttributeTable* found = IsTableInMemory(table) ? m_zraFile.FindTable(table) : nullptr;
    const ZrmAttributeRecord* record = found ? FindZraRecord(*found, nId) : nullptr;
    if (!record)
        return false;
    for (std::int32_t i = 0; i < found->GetFieldCount(); ++i) {
        const bool bWritten = std::find(fields.begin(), fields.end(), i) != fields.end();
        const bool bId = i == 0 && IsIdName(found->GetField(i)->m_strName);
        if (!bWritten && !bId && !record->FieldBytes(found->GetFieldOffset(i), *found->GetField(i)).empty())
            return false;
    }
    return true;
}

bool CMXDBEngine::RelayFieldInMemory(const std::string& table, int nField, const ZrmFieldDef& definition)
{
    CZrmAttributeTable* found = IsTableInMemory(table) ? m_zraFile.FindTable(table) : nullptr;
    const ZrmFieldDef* field = found ? found->GetField(nField) : nullptr;
    if (!field || field->m_nType != definition.m_nType)
        return false;
    // Wider as a write widens it; narrower only where every value keeps its bytes.
    if (definition.m_nWidth >= field->m_nWidth && definition.m_nDecimals >= field->m_nDecimals)
        return found->WidenField(nField, definition.m_nWidth, definition.m_nDecimals);
    return found->NarrowField(nField, definition);
}

bool CMXDBEngine::CanHoldValueZra(const std::string& table, const std::string& field, const std::string& value,
                                  MXValueMisfit& misfit) const
{
    misfit = MXValueMisfit();
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return false;
    const ZrmFieldDef* definition = FieldNamed(*found, field);
    if (!definition)
        return false;
    std::string stored;
    std::int16_t width = 0;
    std::int16_t decimals = 0;
    return FitValue(*definition, value, stored, width, decimals, misfit);
}

std::string CMXDBEngine::CheckNewFieldZra(const std::string& table, const std::string& field,
                                          const std::string& type) const
{
    const CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return "테이블 '" + table + "'이(가) 없습니다.";
    if (m_nKind == MX_DBKIND_ZRN)
        return "이진 지도(.zrb)의 속성 테이블에는 필드를 추가할 수 없습니다.";
    if (found->GetRecordCount() == 0)
        return "레코드가 없는 테이블 '" + table + "'에는 필드를 추가할 수 없습니다.";
    const std::size_t length = CMXEncoding::ToCp949(field).size();
    if (field.empty())
        return "필드 이름이 비어 있습니다.";
    if (length > ZRM_NAME_MAX)
        return "필드 이름 '" + field + "'은(는) " + std::to_string(length) +
               "바이트입니다. 속성 파일(.zra)의 필드 이름은 " + std::to_string(ZRM_NAME_MAX) + "바이트까지입니다.";
    if (field.find('"') != std::string::npos)
        return "필드 이름 '" + field + "'에는 따옴표(\")를 쓸 수 없습니다.";
    if (std::string why = MXUnwritableNameMessage(table, field); !why.empty())
        return why;
    if (const ZrmFieldDef* existing = FieldNamed(*found, field))
        return "필드 '" + existing->m_strName + "'이(가) 이미 있습니다.";
    ZrmFieldDef definition;
    if (!FieldFromType(field, type, definition))
        return "속성 파일(.zra)은 '" + type + "' 유형의 필드를 만들 수 없습니다.";
    return std::string();
}

int CMXDBEngine::RemoveAddedFieldZra(const std::string& table, const std::string& field)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    const ZrmFieldDef* last =
        found && found->GetFieldCount() > 0 ? found->GetField(found->GetFieldCount() - 1) : nullptr;
    if (!last || last->m_strName != ZrmElementName(field) || !found->RemoveLastField())
        return 0;
    ForgetIndex(found);
    return 1;
}

int CMXDBEngine::CopyRecordZra(const std::string& table, int nNewId, int nSourceId)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return 0;
    // The source's field area as it is stored: every value keeps its bytes (numbers
    // every digit, texts every byte, dates of any width their text), the table's own
    // layout being the source's.
    const CZrmAttributeTable* layout = nullptr;
    const ZrmAttributeRecord* source = nullptr;
    std::vector<std::uint8_t> area;
    if (GetStoredRecord(table, nSourceId, layout, source) == 1 && source && layout &&
        layout->GetRecordLength() == found->GetRecordLength())
        area = source->FieldArea();
    ZrmAttributeRecord* record = AppendZraRecord(*found, nNewId);
    if (!record)
        return 0;
    if (!area.empty())
        record->SetFieldArea(area);
    if (found->GetFieldCount() > 0 && IsIdName(found->GetField(0)->m_strName))
        WriteValue(*record, 0, *found->GetField(0), IdText(nNewId));
    return 1;
}

int CMXDBEngine::DeleteRecordZra(const std::string& table, int nId)
{
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    return found && RemoveZraRecord(*found, nId) ? 1 : 0;
}

bool CMXDBEngine::ReadRecordTexts(const std::string& table, int nId, MXStringArray& texts, bool& bTableFound)
{
    texts.clear();
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    bTableFound = found != nullptr;
    if (!found)
        return false;
    if (GetRoute() != Route::Zrn) {
        const ZrmAttributeRecord* record = FindZraRecord(*found, nId);
        if (!record)
            return false;
        TextsOfFields(*found, *record, texts);
        return true;
    }
    return ReadZrnRecord(*found, nId, texts);
}

// One open .zrn: the tables it walked so far, in file order, and a window of bytes
// read ahead, so that rows read in file order cost no seek and no reopening.
struct CMXDBEngine::ZrnReader
{
    struct TableSpan
    {
        std::string m_strName;
        std::int64_t m_nDataStart = 0;
        std::int64_t m_nRecordLength = 0;
        std::int32_t m_nRecordCount = 0;
    };

    ~ZrnReader()
    {
        if (m_nFile >= 0)
            close(m_nFile);
    }

    // Opens the file; false when it cannot be read.
    bool Open(const std::string& path)
    {
        m_nFile = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_nFile < 0 || fstat(m_nFile, &m_info) != 0 || !S_ISREG(m_info.st_mode))
            return false;
        m_strPath = path;
        m_nSize = m_info.st_size;
        return true;
    }

    // Still the file now at the path: a save writes a new file and renames it over,
    // which gives it another inode while this one is held open.
    bool IsCurrent(const std::string& path) const
    {
        struct stat now;
        return path == m_strPath && stat(path.c_str(), &now) == 0 && now.st_dev == m_info.st_dev &&
               now.st_ino == m_info.st_ino && now.st_size == m_info.st_size &&
               now.st_mtim.tv_sec == m_info.st_mtim.tv_sec && now.st_mtim.tv_nsec == m_info.st_mtim.tv_nsec;
    }

    // Exactly `size` bytes at the offset; false when the file ends first.
    bool ReadAt(std::int64_t offset, std::size_t size, std::uint8_t* out)
    {
        if (offset < 0 || offset > m_nSize || static_cast<std::uint64_t>(m_nSize - offset) < size)
            return false;
        // No bytes are wanted (a table without fields): `out` may then be null.
        if (size == 0)
            return true;
        if (offset < m_nWindowStart || offset + static_cast<std::int64_t>(size) > m_nWindowStart + m_nWindowLength) {
            if (size > WINDOW_SIZE)
                return ReadWhole(offset, size, out);
            m_window.resize(WINDOW_SIZE);
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(WINDOW_SIZE, m_nSize - offset));
            m_nWindowLength = 0;
            if (!ReadWhole(offset, wanted, m_window.data()))
                return false;
            m_nWindowStart = offset;
            m_nWindowLength = static_cast<std::int64_t>(wanted);
        }
        std::memcpy(out, m_window.data() + (offset - m_nWindowStart), size);
        return true;
    }

    bool ReadWhole(std::int64_t offset, std::size_t size, std::uint8_t* out) const
    {
        while (size > 0) {
            const ssize_t got = pread(m_nFile, out, size, static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            out += got;
            offset += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

    // The first of the first `tableCount` tables with the name; null when none, or
    // when a table before it does not describe its bytes. Every count and width is
    // the file's own, checked against what the file holds.
    const TableSpan* Find(const std::string& name, std::int32_t tableCount)
    {
        for (std::int32_t t = 0; t < tableCount; ++t) {
            if (static_cast<std::size_t>(t) == m_tables.size() && !WalkNext())
                return nullptr;
            const TableSpan& table = m_tables[static_cast<std::size_t>(t)];
            if (table.m_strName == name)
                return &table;
        }
        return nullptr;
    }

    bool WalkNext()
    {
        std::int64_t offset = static_cast<std::int64_t>(ZRN_FILE_HEADER_SIZE);
        if (!m_tables.empty()) {
            // Passing a table needs all its records in the file.
            const TableSpan& last = m_tables.back();
            const std::uint64_t bytes =
                static_cast<std::uint64_t>(last.m_nRecordLength + 4) * static_cast<std::uint64_t>(last.m_nRecordCount);
            if (bytes > static_cast<std::uint64_t>(m_nSize - last.m_nDataStart))
                return false;
            offset = last.m_nDataStart + static_cast<std::int64_t>(bytes);
        }
        std::uint8_t head[ZRM_ELEMENT_HEADER_SIZE + 4];
        if (!ReadAt(offset, sizeof(head), head))
            return false;
        offset += static_cast<std::int64_t>(sizeof(head));
        TableSpan table;
        table.m_strName = ZrmElementName(ZrmBytes::GetText(head + 4, 128));
        table.m_nRecordCount = ZrmBytes::GetInt32(head + 136);
        const std::int32_t fieldCount = ZrmBytes::GetInt32(head + ZRM_ELEMENT_HEADER_SIZE);
        if (table.m_nRecordCount < 0 || fieldCount < 0 ||
            static_cast<std::uint64_t>(fieldCount) * ZRM_FIELD_DEF_SIZE > static_cast<std::uint64_t>(m_nSize - offset))
            return false;
        std::vector<std::uint8_t> definitions(static_cast<std::size_t>(fieldCount) * ZRM_FIELD_DEF_SIZE);
        if (!ReadAt(offset, definitions.size(), definitions.data()))
            return false;
        for (std::int32_t i = 0; i < fieldCount; ++i)
            table.m_nRecordLength += std::max<std::int16_t>(
                ZrmBytes::GetInt16(definitions.data() + static_cast<std::size_t>(i) * ZRM_FIELD_DEF_SIZE + 130), 0);
        table.m_nDataStart = offset + static_cast<std::int64_t>(definitions.size());
        m_tables.push_back(std::move(table));
        return true;
    }

    // A record of the fields of `table`, holding the key and field bytes given.
    const ZrmAttributeRecord* Record(const CZrmAttributeTable& table, std::span<const std::uint8_t> slot)
    {
        bool same = m_scratch.GetFieldCount() == table.GetFieldCount();
        for (std::int32_t i = 0; same && i < table.GetFieldCount(); ++i) {
            const ZrmFieldDef& a = *m_scratch.GetField(i);
            const ZrmFieldDef& b = *table.GetField(i);
            same = a.m_strName == b.m_strName && a.m_nType == b.m_nType && a.m_nWidth == b.m_nWidth &&
                   a.m_nDecimals == b.m_nDecimals && a.m_nFlag == b.m_nFlag;
        }
        if (!same) {
            m_scratch.Init();
            for (std::int32_t i = 0; i < table.GetFieldCount(); ++i)
                m_scratch.AddField(*table.GetField(i));
        }
        m_scratch.RemoveRecordAt(0);
        return m_scratch.AddRecord(ZrmBytes::GetInt32(slot.data()), slot.subspan(4));
    }

    static constexpr std::size_t WINDOW_SIZE = 256 * 1024;
    int m_nFile = -1;
    std::string m_strPath;
    struct stat m_info
    {
    };
    std::int64_t m_nSize = 0;
    std::vector<TableSpan> m_tables;
    std::vector<std::uint8_t> m_window;
    std::int64_t m_nWindowStart = 0;
    std::int64_t m_nWindowLength = 0;
    std::vector<std::uint8_t> m_slot;
    CZrmAttributeTable m_scratch;
};

void CMXDBEngine::ZrnReaderDeleter::operator()(ZrnReader* reader) const
{
    delete reader;
}

bool CMXDBEngine::ReadZrnRecord(CZrmAttributeTable& table, int nId, MXStringArray& texts)
{
    const ZrmAttributeRecord* record = ReadZrnStoredRecord(table, nId);
    if (!record)
        return false;
    TextsOfFields(m_pZrnReader->m_scratch, *record, texts);
    return true;
}

int CMXDBEngine::GetStoredRecord(const std::string& table, int nId, const CZrmAttributeTable*& layout,
                                 const ZrmAttributeRecord*& record)
{
    layout = nullptr;
    record = nullptr;
    const Route route = GetRoute();
    if (route != Route::Zra && route != Route::Zrn)
        return -1;
    CZrmAttributeTable* found = m_zraFile.FindTable(table);
    if (!found)
        return 0;
    if (route == Route::Zra) {
        layout = found;
        record = FindZraRecord(*found, nId);
    } else {
        record = ReadZrnStoredRecord(*found, nId);
        layout = record ? &m_pZrnReader->m_scratch : nullptr;
    }
    return 1;
}

const ZrmAttributeRecord* CMXDBEngine::ReadZrnStoredRecord(CZrmAttributeTable& table, int nId)
{
    const bool bTrusted = m_nZrnReadPasses > 0 && m_bZrnReaderChecked;
    if (!m_pZrnReader || !(bTrusted ? m_pZrnReader->m_strPath == m_strPath : m_pZrnReader->IsCurrent(m_strPath))) {
        m_pZrnReader.reset(new ZrnReader);
        if (!m_pZrnReader->Open(m_strPath)) {
            m_pZrnReader.reset();
            return nullptr;
        }
    }
    m_bZrnReaderChecked = true;
    ZrnReader& reader = *m_pZrnReader;
    const ZrnReader::TableSpan* span = reader.Find(table.GetName(), m_zraFile.GetTableCount());
    if (!span)
        return nullptr;
    // The record sits where the table in memory has it, as long as the file was
    // written from these tables; any other key is a reference that failed.
    const std::int32_t position = FindPosition(table, nId);
    const std::int64_t slot = span->m_nRecordLength + 4;
    if (span->m_nRecordLength != table.GetRecordLength() || position < 0 || position >= span->m_nRecordCount ||
        static_cast<std::uint64_t>(slot) * static_cast<std::uint64_t>(position + 1) >
            static_cast<std::uint64_t>(reader.m_nSize - span->m_nDataStart)) {
        MXMessageBox("Entity 참조 실패", std::string(), MXPromptIcon::None);
        return nullptr;
    }
    reader.m_slot.resize(static_cast<std::size_t>(slot));
    if (!reader.ReadAt(span->m_nDataStart + slot * position, reader.m_slot.size(), reader.m_slot.data()))
        return nullptr;
    const ZrmAttributeRecord* record = reader.Record(table, reader.m_slot);
    if (!record)
        return nullptr;
    if (record->m_nKey != nId) {
        MXMessageBox("Entity 참조 실패", std::string(), MXPromptIcon::None);
        return nullptr;
    }
    return record;
}
