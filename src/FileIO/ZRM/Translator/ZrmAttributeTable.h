#pragma once
// Attribute tables of a ZRM map: field definitions and fixed-width records keyed
// by a feature id. A record's field area holds the values in their stored form,
// exactly as a .zrn file holds them (CP949 text, NUMERIC values right-aligned with
// an implied decimal point); the accessors take and give UTF-8.
#include "FileIO/ZRM/Translator/ZrmElement.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int16_t ZRM_FIELD_STRING = 0;
constexpr std::int16_t ZRM_FIELD_NUMERIC = 1;
constexpr std::int16_t ZRM_FIELD_DATE = 2;

constexpr std::size_t ZRM_FIELD_DEF_SIZE = 136;
// The widest field: a field definition stores its width and decimals in 16 bits.
constexpr std::int32_t ZRM_FIELD_WIDTH_MAX = 32767;
// The output size of ZrmAttributeRecord::GetText that gives any value whole.
constexpr std::int32_t ZRM_WHOLE_VALUE = std::numeric_limits<std::int32_t>::max();

struct ZrmFieldDef
{
    std::string m_strName;
    std::int16_t m_nType = ZRM_FIELD_STRING;
    // Bytes the field takes in the record.
    std::int16_t m_nWidth = 0;
    // NUMERIC only: digits after the implied decimal point.
    std::int16_t m_nDecimals = 0;
    std::int16_t m_nFlag = 0;
    // The width and decimals the text file the field was read from declares, when its
    // values outgrew them and the field was widened to hold them whole; -1 when the field
    // is declared as it is laid out. A text map writes the field as its file declared it,
    // so that a map saved unedited is written back as it was read.
    std::int16_t m_nDeclaredWidth = -1;
    std::int16_t m_nDeclaredDecimals = -1;

    // Sets every member; the name is cut to 127 CP949 bytes but not upper-cased.
    void Set(std::string_view name, std::int16_t type, std::int16_t width, std::int16_t decimals, std::int16_t flag);
    // The width and decimals a text file declares for the field.
    std::int16_t DeclaredWidth() const { return m_nDeclaredWidth >= 0 ? m_nDeclaredWidth : m_nWidth; }
    std::int16_t DeclaredDecimals() const { return m_nDeclaredDecimals >= 0 ? m_nDeclaredDecimals : m_nDecimals; }
};

class CZrmAttributeTable;

// A field's stored bytes (as ZrmAttributeRecord::FieldBytes gives them) laid out for
// another definition of the same kind: a text or date as it is, a NUMERIC value with its
// integer part and fraction placed as the other definition places them (as WidenField
// moves them). False when `to` cannot hold the value so that it reads back the same
// (a text too long, an integer part without room, fraction digits it would drop).
bool ZrmRelayFieldBytes(const ZrmFieldDef& from, const ZrmFieldDef& to, std::string_view bytes, std::string& out);

// The eight digits a DATE field stores for a date written YYYY-MM-DD or YYYYMMDD, as
// written (MXDateDigitsAsWritten: a value read keeps its digits); empty for any other
// text. A new value is taken only when the calendar has its day (MXDateDigits).
std::string ZrmDateDigits(std::string_view text);

// One record of a table. Each value operation takes the field's offset in the field
// area (the sum of the widths of the fields before it) and its definition.
//
// The field area is what a .zrn file holds: record-length bytes, each value from the
// first byte of its field and zero bytes after it. In memory a record keeps its values
// packed (each field's bytes up to its last non-zero one), so that a table of wide text
// fields takes about the bytes of its values rather than of its widths. The record a
// table added or changed last is kept open as a whole field area, written in place.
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
    // The field's stored bytes up to its first zero byte (CP949 text; a NUMERIC value
    // with implied decimals as stored); empty when the field lies outside the record.
    // Valid until the record or its table changes.
    std::string_view StoredValue(std::int32_t offset, const ZrmFieldDef& field) const;
    // The stored values of every field of the layout, in its order, as StoredValue gives
    // them one by one, in one walk over the record: false (and nothing given) when the
    // layout's field widths are not those of the record's table.
    bool StoredValues(const CZrmAttributeTable& layout, std::vector<std::string_view>& values) const;
    // Stores the text in the field's stored form. A NUMERIC value whose digits do not
    // fit the field is refused (false) and the field keeps its value; fraction digits
    // beyond the field's decimals are cut off. A longer STRING or DATE text is cut.
    // An empty text blanks the field.
    bool SetText(std::int32_t offset, const ZrmFieldDef& field, std::string_view text);
    // The same with the text already in its stored encoding (CP949). With bBlank the
    // field is known to hold only zero bytes, which then need not be written again.
    bool SetStoredText(std::int32_t offset, const ZrmFieldDef& field, std::string_view stored, bool bBlank = false);
    // Zero bytes over the whole field, as a new record has them.
    void ClearField(std::int32_t offset, const ZrmFieldDef& field);
    // Stores the bytes as they are, zero bytes after them: a value copied from a field
    // laid out alike. False, with the field unchanged, when they are wider than the field.
    bool SetFieldBytes(std::int32_t offset, const ZrmFieldDef& field, std::string_view bytes);
    // Stores the value through the text made with "%.7f"; a field of more decimals takes
    // the value's shortest text that reads back as the same double, or, where that has
    // more decimals than the field, the value rounded to the field's decimals.
    bool SetDouble(std::int32_t offset, const ZrmFieldDef& field, double value);
    // Stores the value through the text made with "%d".
    bool SetInt(std::int32_t offset, const ZrmFieldDef& field, std::int32_t value);
    // The field's bytes up to its last non-zero one: what it holds, whatever its kind
    // (empty when the field lies outside the record).
    std::string FieldBytes(std::int32_t offset, const ZrmFieldDef& field) const;
    // The same into bytes, which keeps its room.
    void FieldBytesInto(std::int32_t offset, const ZrmFieldDef& field, std::string& bytes) const;
    // Stores a NUMERIC or DATE value given as text exactly as it is written, when the
    // field holds it so: a plain number (an optional '-', digits without a leading zero,
    // a fraction of at most the field's decimals) whose digits fit, or a date (YYYY-MM-DD
    // or YYYYMMDD) as its eight digits. False, with the field unchanged, for any other
    // text or field, which the caller stores its own way.
    bool SetExactValue(std::int32_t offset, const ZrmFieldDef& field, std::string_view text);

    // The smallest NUMERIC width with `decimals` that holds the text without overflow.
    static std::int16_t RequiredNumericWidth(std::string_view text, std::int16_t decimals);

    // Writes the key and `recordLength` bytes of the field area.
    ZrmResult Write(CZrmBinaryStream& stream, std::int32_t recordLength) const;

    // A copy of the field area (record-length bytes).
    std::vector<std::uint8_t> FieldArea() const;
    // Replaces the whole field area with the bytes (cut or zero-filled to the record
    // length), as FieldArea gave them.
    void SetFieldArea(std::span<const std::uint8_t> area);

private:
    friend class CZrmAttributeTable;
    std::size_t Length() const;
    bool IsInside(std::int32_t offset, const ZrmFieldDef& field) const;
    // The field area to write into: the record is opened first.
    std::uint8_t* OpenArea();
    // The integer part right-aligned in the field's integer bytes (it must fit), a '-' in
    // front when the text has one, then the fraction padded with '0'.
    static void WriteImpliedDecimals(std::uint8_t* out, const ZrmFieldDef& field, std::string_view integer,
                                     std::string_view stored, std::string_view fraction);

    // The table the record belongs to (its layout, its open area and its packed bytes).
    CZrmAttributeTable* m_pTable = nullptr;
    // Open: the whole field area, in the table's open area. Packed: the record's bytes
    // in the table's store, m_nBytes of them.
    std::uint8_t* m_pBytes = nullptr;
    std::uint32_t m_nBytes = 0;
    bool m_bOpen = false;
};

class CZrmAttributeTable : public CZrmElement
{
public:
    CZrmAttributeTable();
    // Records point back to their table: a table stays where it was made.
    CZrmAttributeTable(const CZrmAttributeTable&) = delete;
    CZrmAttributeTable& operator=(const CZrmAttributeTable&) = delete;

    // Empties the table: no head, fields or records.
    void Init();
    void Free();

    // Appends a field: its name upper-cased, its width raised to its decimals.
    // Records already in the table get the new field blank. The new field's index,
    // or -1 for a type other than STRING, NUMERIC or DATE or a negative width or
    // decimals (table unchanged).
    std::int32_t AddField(const ZrmFieldDef& field);
    const ZrmFieldDef* GetField(std::int32_t index) const;
    // Makes the field `width` bytes wide with `decimals` fraction digits (a NUMERIC
    // field; others keep 0), keeping every record's value: text gains room after it, a
    // number keeps its integer part and gains zeros after its fraction. False, with the
    // table unchanged, for no such field or a layout that would lose a digit (fewer
    // decimals, less room for the integer part). With bKeepDeclared (a reader making room
    // for what its file holds) the field keeps the layout its file declares; otherwise it
    // is declared as it is now laid out.
    bool WidenField(std::int32_t index, std::int16_t width, std::int16_t decimals, bool bKeepDeclared = false);
    // The width the field at the index needs to hold the text (CP949) whole: every
    // integer digit of a NUMERIC value (its fraction takes the field's decimals), every
    // byte of any other value; never less than the field's own width.
    std::int32_t WidthToHold(std::int32_t index, std::string_view stored) const;
    // The width and decimals the field at the index needs to hold the text (CP949) whole,
    // never less than its own: as WidthToHold, and a NUMERIC value with implied decimals
    // that has more fraction digits than the field keeps them, with its integer places.
    void LayoutToHold(std::int32_t index, std::string_view stored, std::int32_t& width, std::int32_t& decimals) const;
    // Widens the field at the index to the width, keeping its decimals (as the call above).
    // False (table unchanged) when the width is beyond what a field or a record can hold;
    // true when the field is that wide already.
    bool WidenField(std::int32_t index, std::int32_t width, bool bKeepDeclared = false);
    // Gives the field at the index the definition and each record, in order, the bytes
    // for the field (as ZrmAttributeRecord::FieldBytes gives them, laid out for the
    // definition). False, with the table unchanged, when there is not one value per
    // record, a value is wider than the field, or the definition would change where the
    // records keep the other fields' bytes in a way a record cannot hold.
    bool RestoreField(std::int32_t index, const ZrmFieldDef& field, const std::vector<std::string>& bytes);
    // Lays the field at the index out as the definition says (its name kept), each
    // record's value relaid as ZrmRelayFieldBytes does: what a field widened by WidenField
    // is given back with. False, with the table unchanged, when a record's value would
    // not read back the same in that layout.
    bool NarrowField(std::int32_t index, const ZrmFieldDef& field);
    // Offset of the field at the index in the field area; -1 for no such field.
    std::int32_t GetFieldOffset(std::int32_t index) const
    {
        return index >= 0 && index < GetFieldCount() ? m_offsets[static_cast<std::size_t>(index)] : -1;
    }
    // Removes the last field (the one AddField appended last); every record keeps the
    // bytes of the other fields. False when the table has no field.
    bool RemoveLastField();
    std::int32_t GetFieldCount() const { return static_cast<std::int32_t>(m_fields.size()); }
    // Sum of the field widths: the bytes of every record's field area.
    std::int32_t GetRecordLength() const { return m_nRecordLength; }

    // A new blank record with the key, or null when the table has no fields. Record
    // pointers stay valid while records are added; a removal invalidates them.
    ZrmAttributeRecord* AddRecord(std::int32_t key);
    // The same, for a caller that stores every field.
    ZrmAttributeRecord* AddRecordForOverwrite(std::int32_t key);
    // The same, with the field area copied from the bytes (cut or zero-filled to the
    // record length).
    ZrmAttributeRecord* AddRecord(std::int32_t key, std::span<const std::uint8_t> fields);
    // A new record with the key whose fields take the values (CP949 text, one per field in
    // order), each stored as SetStoredText stores it in a blank field; fields without a
    // value stay blank. The record is kept packed at once, never laid out whole: a table
    // of wide fields takes about the bytes of its values, not of its widths. Null when
    // the table has no fields.
    ZrmAttributeRecord* AddRecordOfValues(std::int32_t key, std::span<const std::string_view> values);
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

    // A mark that moves with every change of the table (a field, a record, a value) and is
    // no other table's: a table whose mark is what it was has not changed since.
    std::uint64_t GetEditMark() const { return m_nEdits; }

    // The binary form (.zrn).
    ZrmResult WriteHeader(CZrmBinaryStream& stream, bool rewrite);
    ZrmResult WriteFields(CZrmBinaryStream& stream) const;
    ZrmResult WriteRecords(CZrmBinaryStream& stream) const;
    // Reads the field count and definitions; a layout no record can take is refused
    // (BadSize), and `problem` then says which field and why.
    ZrmResult ReadFields(CZrmBinaryStream& stream, std::string* problem = nullptr);
    ZrmResult ReadRecords(CZrmBinaryStream& stream, const ZrmElementHeader& header);

private:
    template <typename> friend class CZrmElementFile;
    friend class ZrmAttributeRecord;
    using CZrmElement::SetHead;
    // Takes the fields as the new layout: every record's field area keeps its bytes by
    // position, cut or zero-filled to the new record length.
    void SetFields(std::vector<ZrmFieldDef> fields);
    // A new record, open, its field area blank.
    ZrmAttributeRecord* AppendRecord(std::int32_t key);
    // Makes the record the open one (packing the one open before).
    void Open(ZrmAttributeRecord& record);
    // Packs the open record into the store.
    void Seal();
    // The record's field area, whole, into `area` (record-length bytes).
    void CopyArea(const ZrmAttributeRecord& record, std::vector<std::uint8_t>& area) const;
    // The packed field (its bytes up to the last non-zero one), when the offset and
    // width are those of a field of the layout; false otherwise.
    bool PackedField(const ZrmAttributeRecord& record, std::int32_t offset, std::int16_t width,
                     std::string_view& bytes) const;
    // The field area laid out by the offsets and fields, packed into the store as the
    // record's bytes.
    void StorePacked(ZrmAttributeRecord& record, const std::uint8_t* area, const std::vector<std::int32_t>& offsets,
                     const std::vector<ZrmFieldDef>& fields);
    // Every record laid out again with field `at` replaced by `field`: the other fields
    // keep their bytes, and `fill` writes the field's new bytes from its old ones
    // (record number, old bytes, new bytes).
    void RelayField(std::size_t at, const ZrmFieldDef& field,
                    const std::function<void(std::size_t, const std::uint8_t*, std::uint8_t*)>& fill);
    // Room for `size` packed bytes in the store.
    std::uint8_t* Allocate(std::size_t size);
    // Moves the packed records into fresh room once most of the store is left over
    // from records packed again.
    void CompactIfWasteful();
    void DropRecordBytes(const ZrmAttributeRecord& record);

    std::vector<ZrmFieldDef> m_fields;
    // Offset of each field in the field area.
    std::vector<std::int32_t> m_offsets;
    std::int32_t m_nRecordLength = 0;
    // A deque never moves its elements when one is appended.
    std::deque<ZrmAttributeRecord> m_records;
    // The open record and its field area.
    ZrmAttributeRecord* m_pOpen = nullptr;
    std::vector<std::uint8_t> m_openArea;
    // Packed records, carved in order from chunks of the store.
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::size_t m_nChunkUsed = 0;
    std::size_t m_nChunkSize = 0;
    // Packed bytes in use by records, and those left behind by records packed again or
    // removed.
    std::size_t m_nLiveBytes = 0;
    std::size_t m_nWastedBytes = 0;
    // The field lengths of the record being packed.
    std::vector<std::size_t> m_packLengths;
    // The stored bytes of the values of a record being added packed, one after another.
    std::string m_valueBytes;
    // Counts every change to where records keep their bytes (packing, opening,
    // compacting, removing, relaying), so that a reader's remembered place in a record
    // is known to be stale. Each table counts from a start of its own (see the
    // constructor), so that a table made where another was never looks the same.
    std::uint64_t m_nChanges = 0;
    // Counts every change of the table's contents, from a start of the table's own.
    std::uint64_t m_nEdits = 0;
};
