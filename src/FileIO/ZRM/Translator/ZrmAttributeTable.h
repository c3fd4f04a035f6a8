#pragma once
// Attribute tables of a ZRM map: field definitions and fixed-width records keyed
// by a feature id. A record's field area holds the values in their stored form,
// exactly as a .zrn file holds them (CP949 text, NUMERIC values right-aligned with
// an implied decimal point); the accessors take and give UTF-8.
#include "FileIO/ZRM/Translator/ZrmElement.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int16_t ZRM_FIELD_STRING = 0;
constexpr std::int16_t ZRM_FIELD_NUMERIC = 1;
constexpr std::int16_t ZRM_FIELD_DATE = 2;

constexpr std::size_t ZRM_FIELD_DEF_SIZE = 136;

struct ZrmFieldDef
{
    std::string m_strName;
    std::int16_t m_nType = ZRM_FIELD_STRING;
    // Bytes the field takes in the record.
    std::int16_t m_nWidth = 0;
    // NUMERIC only: digits after the implied decimal point.
    std::int16_t m_nDecimals = 0;
    std::int16_t m_nFlag = 0;

    // Sets every member; the name is cut to 127 CP949 bytes but not upper-cased.
    void Set(std::string_view name, std::int16_t type, std::int16_t width, std::int16_t decimals, std::int16_t flag);
};

// One record of a table. Its field area lives in a page of its table. Each value
// operation takes the field's offset in the field area (the sum of the widths of
// the fields before it) and its definition.
class ZrmAttributeRecord
{
public:
    ZrmAttributeRecord() = default;
    ZrmAttributeRecord(const ZrmAttributeRecord&) = delete;
    ZrmAttributeRecord& operator=(const ZrmAttributeRecord&) = delete;

    std::int32_t m_nKey = 0;

    // Copies the field's value as text. The output size counts stored bytes, as the
    // field does. True when the whole value fit, false when it was cut (or the field
    // lies outside the record).
    bool GetText(std::int32_t offset, const ZrmFieldDef& field, std::string& text, std::int32_t outputSize) const;
    // Stores the text in the field's stored form. A NUMERIC value whose digits do not
    // fit the field is refused (false) and the field keeps its value; fraction digits
    // beyond the field's decimals are cut off. A longer STRING or DATE text is cut.
    // An empty text blanks the field.
    bool SetText(std::int32_t offset, const ZrmFieldDef& field, std::string_view text);
    // The same with the text already in its stored encoding (CP949). With bBlank the
    // field is known to hold only zero bytes, which then need not be written again.
    bool SetStoredText(std::int32_t offset, const ZrmFieldDef& field, std::string_view stored, bool bBlank = false);
    // Stores a text (CP949) that SetStoredText refused, cut to the field as the file
    // format cuts it: a NUMERIC integer part keeps its last digits, any other value its
    // first bytes. For values that files hold wider than their fields: a cut value keeps
    // what fits rather than nothing.
    void SetCutStoredText(std::int32_t offset, const ZrmFieldDef& field, std::string_view stored);
    // Zero bytes over the whole field, as a new record has them.
    void ClearField(std::int32_t offset, const ZrmFieldDef& field);
    // Stores the value through the text made with "%.7f".
    bool SetDouble(std::int32_t offset, const ZrmFieldDef& field, double value);
    // Stores the value through the text made with "%d".
    bool SetInt(std::int32_t offset, const ZrmFieldDef& field, std::int32_t value);

    // The smallest NUMERIC width with `decimals` that holds the text without overflow.
    static std::int16_t RequiredNumericWidth(std::string_view text, std::int16_t decimals);

    // Writes the key and `recordLength` bytes of the field area.
    ZrmResult Write(CZrmBinaryStream& stream, std::int32_t recordLength) const;

    std::span<const std::uint8_t> FieldArea() const { return {m_pFields, m_nLength}; }

private:
    friend class CZrmAttributeTable;
    bool IsInside(std::int32_t offset, const ZrmFieldDef& field) const;
    // The integer part right-aligned in the field's integer bytes (it must fit), a '-' in
    // front when the text has one, then the fraction padded with '0'.
    static void WriteImpliedDecimals(std::uint8_t* out, const ZrmFieldDef& field, std::string_view integer,
                                     std::string_view stored, std::string_view fraction);

    // Owned by the table's page that holds the record.
    std::uint8_t* m_pFields = nullptr;
    std::size_t m_nLength = 0;
};

class CZrmAttributeTable : public CZrmElement
{
public:
    // Empties the table: no head, fields or records.
    void Init();
    void Free();

    // Appends a field: its name upper-cased, its width raised to its decimals.
    // Records already in the table get the new field blank. The new field's index,
    // or -1 for a type other than STRING, NUMERIC or DATE or a negative width or
    // decimals (table unchanged).
    std::int32_t AddField(const ZrmFieldDef& field);
    const ZrmFieldDef* GetField(std::int32_t index) const;
    std::int32_t GetFieldCount() const { return static_cast<std::int32_t>(m_fields.size()); }
    // Sum of the field widths: the bytes of every record's field area.
    std::int32_t GetRecordLength() const { return m_nRecordLength; }

    // A new blank record with the key, or null when the table has no fields. Record
    // pointers stay valid while records are added; a removal invalidates them.
    ZrmAttributeRecord* AddRecord(std::int32_t key);
    // The same without blanking the field area: for a caller that stores every field.
    ZrmAttributeRecord* AddRecordForOverwrite(std::int32_t key);
    // The same, with the field area copied from the bytes (cut or zero-filled to the
    // record length).
    ZrmAttributeRecord* AddRecord(std::int32_t key, std::span<const std::uint8_t> fields);
    ZrmAttributeRecord* GetRecord(std::int32_t index);
    const ZrmAttributeRecord* GetRecord(std::int32_t index) const;
    // The first record with the key, or null.
    ZrmAttributeRecord* FindRecord(std::int32_t key);
    // Remove the first record with the key, or the record at the index; the later
    // records keep their order. False when there is none.
    bool RemoveRecord(std::int32_t key);
    bool RemoveRecordAt(std::int32_t index);
    // Removes every record whose position is marked, in one pass; the others keep
    // their order. Positions beyond the marks are kept.
    void RemoveRecordsAt(const std::vector<bool>& marked);
    std::int32_t GetRecordCount() const { return static_cast<std::int32_t>(m_records.size()); }

    // Data size = (record length + 4) x record count.
    void UpdateDataSize();

    // The binary form (.zrn).
    ZrmResult WriteHeader(CZrmBinaryStream& stream, bool rewrite);
    ZrmResult WriteFields(CZrmBinaryStream& stream) const;
    ZrmResult WriteRecords(CZrmBinaryStream& stream) const;
    ZrmResult ReadFields(CZrmBinaryStream& stream);
    ZrmResult ReadRecords(CZrmBinaryStream& stream, const ZrmElementHeader& header);

private:
    template <typename> friend class CZrmElementFile;
    using CZrmElement::SetHead;
    // Moves every record's field area into pages of the new record length; the new
    // bytes at the end of each area are zero.
    void Relayout(std::int32_t recordLength);
    std::uint8_t* Slot(std::size_t position) const;
    // A new record whose field area the caller fills at once.
    ZrmAttributeRecord* AppendRecord(std::int32_t key);

    // A page for the record at the position, zero-filled; records after it in the page
    // are zero too.
    std::uint8_t* NewPage(std::size_t recordLength);

    std::vector<ZrmFieldDef> m_fields;
    std::int32_t m_nRecordLength = 0;
    // A deque never moves its elements when one is appended.
    std::deque<ZrmAttributeRecord> m_records;
    // Field areas of RECORDS_PER_PAGE records each, in record order, carved out of the
    // blocks below.
    std::vector<std::uint8_t*> m_pages;
    // Zero-filled memory the pages are carved from, in the order taken; a large table
    // takes blocks straight from the system, so that no byte of them is written twice.
    struct CBlock
    {
        CBlock(std::size_t size);
        ~CBlock();
        CBlock(const CBlock&) = delete;
        CBlock& operator=(const CBlock&) = delete;
        std::uint8_t* m_pBytes = nullptr;
        std::size_t m_nSize = 0;
        bool m_bMapped = false;
    };
    std::vector<std::unique_ptr<CBlock>> m_blocks;
    // Pages given up by removals, used again before new ones are carved.
    std::vector<std::uint8_t*> m_sparePages;
    std::size_t m_nBlockUsed = 0;
    std::size_t m_nBlockBytes = 0;
    // Record positions below this may hold bytes of earlier records; those at or above
    // it in existing pages are still zero.
    std::size_t m_nDirtyEnd = 0;
};
