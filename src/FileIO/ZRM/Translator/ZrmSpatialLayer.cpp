/*
 * Keeps one layer's representation tables and spatial records in memory and moves them to and from
 * a binary stream as packed fields at fixed offsets. Streams carry 2D layers only, while the
 * bounds and size calculations also handle 3D. The metadata has to be read before the records,
 * because its kind mask decides which blocks are accepted. Bounds and data size are cached values:
 * adding a record does not update them, so ComputeBounds and ComputeDataSize, or SetTotals, must
 * run before they are written. Records may refer to bytes in the layer's block store, so the two
 * are emptied together.
 */
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Vector/Data/MXReadReport.h"

#include <algorithm>
#include <limits>

namespace {

// Kind mask 4, dimension 2 and four doubles for the x and y bounds: 4 + 2 + 32 = 38.
constexpr std::size_t METADATA_SIZE = 38;
// Id 4, name 20, size 8, colour 4. These entry sizes must agree with the offsets used in both
// WriteRepresents and ReadRepresents.
constexpr std::size_t POINT_REPRESENT_SIZE = 36;
constexpr std::size_t LINE_REPRESENT_SIZE = 30;
constexpr std::size_t REGION_REPRESENT_SIZE = 58;
constexpr std::size_t TEXT_REPRESENT_SIZE = 76;
// Three names of 128 bytes each.
constexpr std::size_t REFERENCE_NAMES_SIZE = 384;
constexpr std::size_t VERTEX_2D = 16;
// Record size S, id and graphic attribute around the block.
constexpr std::int64_t RECORD_OVERHEAD = 12;
// The smallest S the format allows (a block of at least four bytes).
constexpr std::int32_t MIN_RECORD_SIZE = 16;

// An id of 0 or less asks for the next position: in a table of two entries the new one gets id 3.
// A positive id is taken as given and is not compared with those already there.
template <typename Entry> std::int32_t Append(std::vector<Entry>& table, Entry entry, std::int32_t id)
{
    entry.m_nId = id > 0 ? id : static_cast<std::int32_t>(table.size()) + 1;
    table.push_back(std::move(entry));
    return table.back().m_nId;
}

// Linear search that returns the first entry with the id, or null. The pointer goes into the
// vector, so adding an entry to that table can invalidate it.
template <typename Entry> const Entry* FindById(const std::vector<Entry>& table, std::int32_t id)
{
    const auto found = std::find_if(table.begin(), table.end(), [id](const Entry& e) { return e.m_nId == id; });
    return found == table.end() ? nullptr : &*found;
}

// Writes a representation table: its count and, when not empty, its entries with one call.
template <typename Entry, typename Encode>
ZrmResult WriteTable(CZrmBinaryStream& stream, const std::vector<Entry>& table, std::size_t entrySize, Encode encode)
{
    // The count and the entries share one buffer; entry i starts at 4 + i * entrySize, so the
    // second line entry starts at byte 34.
    std::vector<std::uint8_t> bytes(4 + table.size() * entrySize);
    ZrmBytes::PutInt32(bytes.data(), static_cast<std::int32_t>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i)
        encode(bytes.data() + 4 + i * entrySize, table[i]);
    // An empty table still writes its count of 0, because the reader expects a count for each
    // table.
    ZrmResult result = stream.Write(bytes.data(), 4);
    if (result != ZrmResult::Done || table.empty())
        return result;
    return stream.Write(bytes.data() + 4, bytes.size() - 4);
}

// Reads a representation table; the count is checked against the file before the
// entries are allocated.
template <typename Entry, typename Decode>
ZrmResult ReadTable(CZrmBinaryStream& stream, std::vector<Entry>& table, std::size_t entrySize, Decode decode)
{
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
    const ZrmResult result = stream.ReadCounted(entrySize, count, bytes);
    // On failure the table keeps what it held before; it is resized only once all its bytes are in
    // memory.
    if (result != ZrmResult::Done)
        return result;
    table.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < table.size(); ++i)
        decode(bytes.data() + i * entrySize, table[i]);
    return ZrmResult::Done;
}

// Both bounds must already hold real values: widening a zero-filled one would pull the origin into
// the result.
void Widen(ZrmBounds& bounds, const ZrmBounds& more)
{
    bounds.minX = std::min(bounds.minX, more.minX);
    bounds.minY = std::min(bounds.minY, more.minY);
    bounds.minZ = std::min(bounds.minZ, more.minZ);
    bounds.maxX = std::max(bounds.maxX, more.maxX);
    bounds.maxY = std::max(bounds.maxY, more.maxY);
    bounds.maxZ = std::max(bounds.maxZ, more.maxZ);
}

} // namespace

std::string ZrmDimensionMessage(std::int32_t dimension)
{
    return "this translator do not support " + std::to_string(dimension) + "-dimension (only 2-dim)";
}

// Writes the size S, the id, the block and the graphic attribute. S counts itself and the other
// fields around the block: a 2D point block has 2 + 16 = 18 bytes, so S is 30.
ZrmResult ZrmSpatialRecord::Write(CZrmBinaryStream& stream) const
{
    // Checked before the first byte goes out, so a refused record leaves no partial record behind.
    // An empty block has kind 0 and ends as BadKind.
    if (!ZrmIsValidKind(m_geometry.Kind()) ||
        !ZrmIsWellFormedGeometry(m_geometry.Bytes().data(), m_geometry.Size(), VERTEX_2D)) {
        stream.MarkFailed();
        return ZrmIsValidKind(m_geometry.Kind()) ? ZrmResult::BadSize : ZrmResult::BadKind;
    }
    std::uint8_t head[8];
    ZrmBytes::PutInt32(head, static_cast<std::int32_t>(static_cast<std::int64_t>(m_geometry.Size()) + RECORD_OVERHEAD));
    ZrmBytes::PutInt32(head + 4, m_nId);
    ZrmResult result = stream.Write(head, sizeof(head));
    if (result == ZrmResult::Done)
        result = stream.Write(m_geometry.Bytes().data(), m_geometry.Size());
    if (result != ZrmResult::Done)
        return result;
    std::uint8_t attribute[4];
    ZrmBytes::PutInt32(attribute, m_nGraphicAttribute);
    return stream.Write(attribute, sizeof(attribute));
}

// Goes further than Free, which leaves the kind mask, dimension and bounds as they are. With the
// mask at 0 the layer accepts only points until kinds are added to it.
void CZrmSpatialLayer::Init()
{
    Free();
    ResetHead();
    m_nKindMask = 0;
    m_nDimension = 2;
    m_bounds = ZrmBounds();
}

void CZrmSpatialLayer::Free()
{
    m_pointRepresents.clear();
    m_lineRepresents.clear();
    m_regionRepresents.clear();
    m_textRepresents.clear();
    // Records go before the store, so that none is left referring to bytes the store has freed.
    m_records.clear();
    m_blocks.Clear();
    m_strNodeName.clear();
    m_strChainName.clear();
    m_strAreaName.clear();
    SetDataSize(0);
}

// The four Add methods cut names to fit their fixed fields with a terminating zero: 19 CP949 bytes
// for the 20-byte names, 49 for the 50-byte font name. They return the id actually used.
std::int32_t CZrmSpatialLayer::AddPointRepresent(std::int32_t id, std::string_view symbolName, double size,
                                                 std::int32_t color)
{
    return Append(m_pointRepresents, ZrmPointRepresent{0, ZrmCutText(symbolName, ZRM_STYLE_NAME_MAX), size, color}, id);
}

std::int32_t CZrmSpatialLayer::AddLineRepresent(std::int32_t id, std::string_view lineTypeName, std::int16_t width,
                                                std::int32_t color)
{
    return Append(m_lineRepresents, ZrmLineRepresent{0, ZrmCutText(lineTypeName, ZRM_STYLE_NAME_MAX), width, color},
                  id);
}

std::int32_t CZrmSpatialLayer::AddRegionRepresent(std::int32_t id, std::string_view lineTypeName,
                                                  std::int16_t lineWidth, std::int32_t lineColor,
                                                  std::string_view patternName, std::int32_t fillColor,
                                                  std::int32_t fillColor2)
{
    return Append(m_regionRepresents,
                  ZrmRegionRepresent{0, ZrmCutText(lineTypeName, ZRM_STYLE_NAME_MAX), lineWidth, lineColor,
                                     ZrmCutText(patternName, ZRM_STYLE_NAME_MAX), fillColor, fillColor2},
                  id);
}

std::int32_t CZrmSpatialLayer::AddTextRepresent(std::int32_t id, std::string_view fontName, double size,
                                                std::int32_t color, double angle, std::int16_t alignment)
{
    return Append(m_textRepresents,
                  ZrmTextRepresent{0, ZrmCutText(fontName, ZRM_FONT_NAME_MAX), size, color, angle, alignment}, id);
}

// The Find methods return null for an unknown id, which callers must expect because nothing here
// ties a record's attribute to an existing entry.
const ZrmPointRepresent* CZrmSpatialLayer::FindPointRepresent(std::int32_t id) const
{
    return FindById(m_pointRepresents, id);
}

const ZrmLineRepresent* CZrmSpatialLayer::FindLineRepresent(std::int32_t id) const
{
    return FindById(m_lineRepresents, id);
}

const ZrmRegionRepresent* CZrmSpatialLayer::FindRegionRepresent(std::int32_t id) const
{
    return FindById(m_regionRepresents, id);
}

const ZrmTextRepresent* CZrmSpatialLayer::FindTextRepresent(std::int32_t id) const
{
    return FindById(m_textRepresents, id);
}

// Appends a record with no geometry; until it is given a block, CheckWritable answers BadKind. Ids
// are not checked for duplicates.
ZrmSpatialRecord* CZrmSpatialLayer::AddRecord(std::int32_t id)
{
    // The record count is an int32 in the header and in GetRecord, so the list may not grow beyond
    // that range.
    if (m_records.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    ZrmSpatialRecord& record = m_records.emplace_back();
    record.m_nId = id;
    return &record;
}

// Looks up by position, not by record id; null when the index is negative or past the end.
ZrmSpatialRecord* CZrmSpatialLayer::GetRecord(std::int32_t index)
{
    if (index < 0 || index >= GetRecordCount())
        return nullptr;
    return &m_records[static_cast<std::size_t>(index)];
}

const ZrmSpatialRecord* CZrmSpatialLayer::GetRecord(std::int32_t index) const
{
    // The other overload modifies nothing, so casting const away here has no effect on the layer.
    return const_cast<CZrmSpatialLayer*>(this)->GetRecord(index);
}

// Recomputes the cached bounds from the blocks, skipping records without geometry. Returns false
// when no record has any; x and y are then 0.
bool CZrmSpatialLayer::ComputeBounds(ZrmBounds* bounds)
{
    m_bounds.minX = m_bounds.minY = m_bounds.maxX = m_bounds.maxY = 0;
    bool any = false;
    for (const ZrmSpatialRecord& record : m_records) {
        if (record.m_geometry.IsNull())
            continue;
        ZrmBounds block;
        if (m_nDimension == 3)
            ZrmGeometryBounds3D(record.m_geometry, block);
        else
            ZrmGeometryBounds2D(record.m_geometry, block);
        // The first block replaces the zeros instead of widening them. With a single block
        // spanning x 100 to 200, widening would give a minimum of 0.
        if (any)
            Widen(m_bounds, block);
        else
            m_bounds = block;
        any = true;
    }
    if (bounds != nullptr)
        *bounds = m_bounds;
    return any;
}

// Sums block size plus 12 over the records, so two 2D points give 2 * (18 + 12) = 60. A record
// without geometry still adds its 12 bytes.
std::int32_t CZrmSpatialLayer::ComputeDataSize()
{
    // Summed in 64 bits, since many blocks together can exceed the int32 range of a single record
    // size.
    std::int64_t size = 0;
    for (const ZrmSpatialRecord& record : m_records) {
        const std::size_t block =
            m_nDimension == 3 ? ZrmGeometrySize3D(record.m_geometry) : ZrmGeometrySize2D(record.m_geometry);
        size += static_cast<std::int64_t>(block) + RECORD_OVERHEAD;
    }
    SetDataSize(size);
    return GetDataSize();
}

// Gathers the same totals one block at a time, for use with SetTotals. The size passed in is that
// of the block alone; the 12 bytes around it are added here.
void ZrmLayerTotals::Add(std::size_t size, const ZrmBounds& bounds)
{
    m_nDataSize += static_cast<std::int64_t>(size) + RECORD_OVERHEAD;
    // The test sees the count before it is raised, so the first record sets the bounds and later
    // ones widen them.
    if (m_nRecords++ == 0)
        m_bounds = bounds;
    else
        Widen(m_bounds, bounds);
}

// Takes totals gathered while the records were made, which saves a second walk over the blocks.
// They hold only if they cover as many records as the layer has; otherwise both values are
// recomputed, which needs the geometry still in place.
void CZrmSpatialLayer::SetTotals(const ZrmLayerTotals& totals)
{
    if (totals.m_nRecords != static_cast<std::int64_t>(m_records.size())) {
        ComputeDataSize();
        ComputeBounds();
        return;
    }
    SetDataSize(totals.m_nDataSize);
    if (totals.m_nRecords > 0) {
        m_bounds = totals.m_bounds;
    } else {
        // Same x and y result as ComputeBounds for a layer with nothing in it.
        m_bounds.minX = m_bounds.minY = m_bounds.maxX = m_bounds.maxY = 0;
    }
}

// Frees the blocks but keeps the records with their ids and attributes, and also the cached bounds
// and data size, so a header or metadata rewrite still has its values. WriteRecords, ComputeBounds
// and ComputeDataSize must be done before this.
void CZrmSpatialLayer::DropGeometry()
{
    // References into the store are dropped first, then the store frees its chunks.
    for (ZrmSpatialRecord& record : m_records)
        record.m_geometry = ZrmGeometry();
    m_blocks.Clear();
}

// Stops at the first record that cannot be written and returns its reason; the stream is not
// involved, so nothing is written.
ZrmResult CZrmSpatialLayer::CheckWritable() const
{
    if (m_nDimension != 2)
        return ZrmResult::BadDimension;
    for (const ZrmSpatialRecord& record : m_records) {
        const ZrmResult result = CheckRecord(record);
        if (result != ZrmResult::Done)
            return result;
    }
    return ZrmResult::Done;
}

// The order of the tests decides the reason reported. An invalid kind has mask bit 0 and would
// otherwise come out as KindNotInMask.
ZrmResult CZrmSpatialLayer::CheckRecord(const ZrmSpatialRecord& record) const
{
    const std::int16_t kind = record.m_geometry.Kind();
    if (!ZrmIsValidKind(kind))
        return ZrmResult::BadKind;
    // Points pass whatever the mask says. A mask of 0x40 thus admits TEXT and POINT but refuses a
    // NETWORKCHAIN, whose bit is 0x80.
    if (kind != ZRM_KIND_POINT && (m_nKindMask & ZrmKindMaskBit(kind)) == 0)
        return ZrmResult::KindNotInMask;
    if (!ZrmIsWellFormedGeometry(record.m_geometry.Bytes().data(), record.m_geometry.Size(), VERTEX_2D))
        return ZrmResult::BadSize;
    return ZrmResult::Done;
}

ZrmResult CZrmSpatialLayer::WriteHeader(CZrmBinaryStream& stream, bool rewrite)
{
    // The first write checks all records before any header byte goes out. A rewrite skips this, as
    // it must also work after DropGeometry, when each record would fail with BadKind.
    if (!rewrite) {
        const ZrmResult check = CheckWritable();
        if (check != ZrmResult::Done) {
            stream.MarkFailed();
            return check;
        }
    }
    return WriteElementHeader(stream, rewrite, GetRecordCount());
}

// Writes the bounds as they are cached, without computing them. On a rewrite the block goes back
// to m_nMetadataPosition, which allows bounds that became known later to replace the earlier ones.
ZrmResult CZrmSpatialLayer::WriteMetadata(CZrmBinaryStream& stream, bool rewrite)
{
    if (m_nDimension != 2) {
        stream.MarkFailed();
        return ZrmResult::BadDimension;
    }
    std::uint8_t bytes[METADATA_SIZE];
    ZrmBytes::PutInt32(bytes, m_nKindMask);
    ZrmBytes::PutInt16(bytes + 4, m_nDimension);
    // Only x and y are stored; the z bounds have no place in the format.
    ZrmBytes::PutDouble(bytes + 6, m_bounds.minX);
    ZrmBytes::PutDouble(bytes + 14, m_bounds.minY);
    ZrmBytes::PutDouble(bytes + 22, m_bounds.maxX);
    ZrmBytes::PutDouble(bytes + 30, m_bounds.maxY);
    return ZrmWriteAt(stream, rewrite, m_nMetadataPosition, bytes, sizeof(bytes));
}

// The tables carry no tag, so point, line, region and text must stay in this order, the one
// ReadRepresents follows. The first failure stops the tables after it.
ZrmResult CZrmSpatialLayer::WriteRepresents(CZrmBinaryStream& stream) const
{
    ZrmResult result =
        WriteTable(stream, m_pointRepresents, POINT_REPRESENT_SIZE, [](std::uint8_t* p, const ZrmPointRepresent& e) {
            // Fields are packed without padding, so they are placed by offset rather than by
            // copying the struct.
            ZrmBytes::PutInt32(p, e.m_nId);
            ZrmBytes::PutText(p + 4, 20, e.m_strSymbolName);
            ZrmBytes::PutDouble(p + 24, e.m_dSize);
            ZrmBytes::PutInt32(p + 32, e.m_nColor);
        });
    if (result == ZrmResult::Done)
        result =
            WriteTable(stream, m_lineRepresents, LINE_REPRESENT_SIZE, [](std::uint8_t* p, const ZrmLineRepresent& e) {
                ZrmBytes::PutInt32(p, e.m_nId);
                ZrmBytes::PutText(p + 4, 20, e.m_strLineTypeName);
                ZrmBytes::PutInt16(p + 24, e.m_nWidth);
                ZrmBytes::PutInt32(p + 26, e.m_nColor);
            });
    if (result == ZrmResult::Done)
        result = WriteTable(stream, m_regionRepresents, REGION_REPRESENT_SIZE,
                            [](std::uint8_t* p, const ZrmRegionRepresent& e) {
                                ZrmBytes::PutInt32(p, e.m_nId);
                                ZrmBytes::PutText(p + 4, 20, e.m_strLineTypeName);
                                ZrmBytes::PutInt16(p + 24, e.m_nLineWidth);
                                ZrmBytes::PutInt32(p + 26, e.m_nLineColor);
                                // The second name follows the line colour at 26 + 4 = 30 and
                                // pushes the fill colours to 50 and 54; the entry ends at 58.
                                ZrmBytes::PutText(p + 30, 20, e.m_strPatternName);
                                ZrmBytes::PutInt32(p + 50, e.m_nFillColor);
                                ZrmBytes::PutInt32(p + 54, e.m_nFillColor2);
                            });
    if (result == ZrmResult::Done)
        result =
            WriteTable(stream, m_textRepresents, TEXT_REPRESENT_SIZE, [](std::uint8_t* p, const ZrmTextRepresent& e) {
                ZrmBytes::PutInt32(p, e.m_nId);
                ZrmBytes::PutText(p + 4, 50, e.m_strFontName);
                // The 50-byte font name puts the size at 4 + 50 = 54, and the alignment ends the
                // entry at 74 + 2 = 76.
                ZrmBytes::PutDouble(p + 54, e.m_dSize);
                ZrmBytes::PutInt32(p + 62, e.m_nColor);
                ZrmBytes::PutDouble(p + 66, e.m_dAngle);
                ZrmBytes::PutInt16(p + 74, e.m_nAlignment);
            });
    return result;
}

// Each name has a fixed slot, so an empty one still takes its 128 bytes and the names after it
// keep their offsets.
ZrmResult CZrmSpatialLayer::WriteReferenceNames(CZrmBinaryStream& stream) const
{
    std::uint8_t bytes[REFERENCE_NAMES_SIZE];
    ZrmBytes::PutText(bytes, 128, m_strNodeName);
    ZrmBytes::PutText(bytes + 128, 128, m_strChainName);
    ZrmBytes::PutText(bytes + 256, 128, m_strAreaName);
    return stream.Write(bytes, sizeof(bytes));
}

// Writes the records in list order. A record refused midway leaves the earlier ones in the stream,
// which is then marked failed.
ZrmResult CZrmSpatialLayer::WriteRecords(CZrmBinaryStream& stream) const
{
    if (m_nDimension != 2) {
        stream.MarkFailed();
        return ZrmResult::BadDimension;
    }
    for (const ZrmSpatialRecord& record : m_records) {
        // Checked again here because records can change after WriteHeader, and because the
        // record's own Write does not know the layer's kind mask.
        ZrmResult result = CheckRecord(record);
        if (result != ZrmResult::Done) {
            stream.MarkFailed();
            return result;
        }
        result = record.Write(stream);
        if (result != ZrmResult::Done)
            return result;
    }
    return ZrmResult::Done;
}

ZrmResult CZrmSpatialLayer::ReadMetadata(CZrmBinaryStream& stream)
{
    std::uint8_t bytes[METADATA_SIZE];
    const ZrmResult result = stream.Read(bytes, sizeof(bytes));
    if (result != ZrmResult::Done)
        return result;
    // The fields are stored before the dimension is judged, so after BadDimension the caller can
    // still see which dimension the file gave.
    m_nKindMask = ZrmBytes::GetInt32(bytes);
    m_nDimension = ZrmBytes::GetInt16(bytes + 4);
    // Clears the z bounds, which the file does not supply.
    m_bounds = ZrmBounds();
    m_bounds.minX = ZrmBytes::GetDouble(bytes + 6);
    m_bounds.minY = ZrmBytes::GetDouble(bytes + 14);
    m_bounds.maxX = ZrmBytes::GetDouble(bytes + 22);
    m_bounds.maxY = ZrmBytes::GetDouble(bytes + 30);
    return m_nDimension == 2 ? ZrmResult::Done : ZrmResult::BadDimension;
}

// Mirrors WriteRepresents offset by offset; a change to one needs the same change in the other.
// Ids are kept as the file has them. If a later table fails, the tables read before it stay
// filled.
ZrmResult CZrmSpatialLayer::ReadRepresents(CZrmBinaryStream& stream)
{
    ZrmResult result =
        ReadTable(stream, m_pointRepresents, POINT_REPRESENT_SIZE, [](const std::uint8_t* p, ZrmPointRepresent& e) {
            e.m_nId = ZrmBytes::GetInt32(p);
            e.m_strSymbolName = ZrmBytes::GetText(p + 4, 20);
            e.m_dSize = ZrmBytes::GetDouble(p + 24);
            e.m_nColor = ZrmBytes::GetInt32(p + 32);
        });
    if (result == ZrmResult::Done)
        result =
            ReadTable(stream, m_lineRepresents, LINE_REPRESENT_SIZE, [](const std::uint8_t* p, ZrmLineRepresent& e) {
                e.m_nId = ZrmBytes::GetInt32(p);
                e.m_strLineTypeName = ZrmBytes::GetText(p + 4, 20);
                e.m_nWidth = ZrmBytes::GetInt16(p + 24);
                e.m_nColor = ZrmBytes::GetInt32(p + 26);
            });
    if (result == ZrmResult::Done)
        result = ReadTable(stream, m_regionRepresents, REGION_REPRESENT_SIZE,
                           [](const std::uint8_t* p, ZrmRegionRepresent& e) {
                               e.m_nId = ZrmBytes::GetInt32(p);
                               e.m_strLineTypeName = ZrmBytes::GetText(p + 4, 20);
                               e.m_nLineWidth = ZrmBytes::GetInt16(p + 24);
                               e.m_nLineColor = ZrmBytes::GetInt32(p + 26);
                               e.m_strPatternName = ZrmBytes::GetText(p + 30, 20);
                               e.m_nFillColor = ZrmBytes::GetInt32(p + 50);
                               e.m_nFillColor2 = ZrmBytes::GetInt32(p + 54);
                           });
    if (result == ZrmResult::Done)
        result =
            ReadTable(stream, m_textRepresents, TEXT_REPRESENT_SIZE, [](const std::uint8_t* p, ZrmTextRepresent& e) {
                e.m_nId = ZrmBytes::GetInt32(p);
                e.m_strFontName = ZrmBytes::GetText(p + 4, 50);
                e.m_dSize = ZrmBytes::GetDouble(p + 54);
                e.m_nColor = ZrmBytes::GetInt32(p + 62);
                e.m_dAngle = ZrmBytes::GetDouble(p + 66);
                e.m_nAlignment = ZrmBytes::GetInt16(p + 74);
            });
    return result;
}

ZrmResult CZrmSpatialLayer::ReadReferenceNames(CZrmBinaryStream& stream)
{
    std::uint8_t bytes[REFERENCE_NAMES_SIZE];
    // All three names arrive in one read, so a failed read changes none of them.
    const ZrmResult result = stream.Read(bytes, sizeof(bytes));
    if (result != ZrmResult::Done)
        return result;
    m_strNodeName = ZrmBytes::GetText(bytes, 128);
    m_strChainName = ZrmBytes::GetText(bytes + 128, 128);
    m_strAreaName = ZrmBytes::GetText(bytes + 256, 128);
    return ZrmResult::Done;
}

// Appends the stream's records to those already in the layer; it neither clears the list nor
// updates bounds or data size. Records accepted before a failure stay in the layer.
ZrmResult CZrmSpatialLayer::ReadRecords(CZrmBinaryStream& stream, const ZrmElementHeader& header)
{
    m_nRecordsPassed = 0;
    if (header.m_nRecordCount < 0)
        return ZrmResult::BadSize;
    // The loop step also runs after a dropped record, so m_nRecordsPassed counts records gone
    // through, not records kept. A fault in the third record leaves it at 2.
    for (std::int32_t i = 0; i < header.m_nRecordCount; ++i, m_nRecordsPassed = i) {
        std::uint8_t head[8];
        // Only the size is read at first, so it can be judged before anything depends on it.
        ZrmResult result = stream.Read(head, 4);
        if (result != ZrmResult::Done)
            return result;
        const std::int32_t recordSize = ZrmBytes::GetInt32(head);
        // The minimum of 16 leaves a block of at least 4 bytes, enough for the kind code read
        // below, and keeps the subtractions that follow from going negative.
        if (recordSize < MIN_RECORD_SIZE)
            return ZrmResult::BadSize;
        // The rest of the record must be in the file before its block is allocated.
        if (static_cast<std::uint64_t>(recordSize) - 4 > stream.Remaining())
            return ZrmResult::Short;
        result = stream.Read(head + 4, 4);
        if (result != ZrmResult::Done)
            return result;
        // S less the 12 bytes of size, id and attribute: 30 gives a block of 18 bytes.
        std::vector<std::uint8_t> block(static_cast<std::size_t>(recordSize - RECORD_OVERHEAD));
        result = stream.Read(block.data(), block.size());
        if (result != ZrmResult::Done)
            return result;
        // The same tests in the same order as CheckRecord, made on the raw bytes before a record
        // exists.
        const std::int16_t kind = ZrmBytes::GetInt16(block.data());
        if (!ZrmIsValidKind(kind))
            return ZrmResult::BadKind;
        if (kind != ZRM_KIND_POINT && (m_nKindMask & ZrmKindMaskBit(kind)) == 0)
            return ZrmResult::KindNotInMask;
        // The block's own counts must describe exactly the bytes the record holds.
        if (!ZrmIsWellFormedGeometry(block.data(), block.size(), VERTEX_2D))
            return ZrmResult::BadSize;
        std::uint8_t attribute[4];
        // Read before the coordinates are judged, so that the stream stands at the next record
        // even when this one is dropped.
        result = stream.Read(attribute, sizeof(attribute));
        if (result != ZrmResult::Done)
            return result;
        // A record with a coordinate that is not finite or absurdly large is dropped;
        // the records around it are sound.
        double bad = 0;
        if (!ZrmHasUsableCoordinates(block.data(), block.size(), VERTEX_2D, &bad)) {
            // The report gets the record's position counted from 1, together with its id and the
            // first coordinate that failed.
            MXCurrentReadReport().NoteDropped(i + 1, "ID " + std::to_string(ZrmBytes::GetInt32(head + 4)) + ": " +
                                                         MXDescribeCoordinateFault(MXCheckCoordinate(bad), bad));
            // The layer can therefore end up with fewer records than the header announced, even
            // though the result is Done.
            continue;
        }
        ZrmSpatialRecord* record = AddRecord(ZrmBytes::GetInt32(head + 4));
        if (record == nullptr)
            return ZrmResult::NoMemory;
        // The record takes over the vector and owns its bytes; m_blocks is not used for blocks
        // read here.
        record->m_geometry = ZrmGeometry(std::move(block));
        record->m_nGraphicAttribute = ZrmBytes::GetInt32(attribute);
    }
    return ZrmResult::Done;
}
