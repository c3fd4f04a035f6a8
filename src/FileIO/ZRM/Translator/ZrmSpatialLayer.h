#pragma once
// Spatial layers of a ZRM map: kind mask, dimension, bounds, the four styling
// (representation) tables, the reference names and the records with their
// geometry blocks.
#include "FileIO/ZRM/Translator/ZrmElement.h"
#include "FileIO/ZRM/Translator/ZrmGeometry.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct ZrmPointRepresent
{
    std::int32_t m_nId = 0;
    std::string m_strSymbolName;
    double m_dSize = 0;
    std::int32_t m_nColor = 0;
};

struct ZrmLineRepresent
{
    std::int32_t m_nId = 0;
    std::string m_strLineTypeName;
    std::int16_t m_nWidth = 0;
    std::int32_t m_nColor = 0;
};

struct ZrmRegionRepresent
{
    std::int32_t m_nId = 0;
    std::string m_strLineTypeName;
    std::int16_t m_nLineWidth = 0;
    std::int32_t m_nLineColor = 0;
    std::string m_strPatternName;
    std::int32_t m_nFillColor = 0;
    std::int32_t m_nFillColor2 = 0;
};

struct ZrmTextRepresent
{
    std::int32_t m_nId = 0;
    std::string m_strFontName;
    double m_dSize = 0;
    std::int32_t m_nColor = 0;
    // Degrees.
    double m_dAngle = 0;
    std::int16_t m_nAlignment = 0;
};

struct ZrmSpatialRecord
{
    // Feature id: the key of the feature's attribute record.
    std::int32_t m_nId = 0;
    // Null until set; the layer owns it (or keeps it in its block store).
    ZrmGeometry m_geometry;
    // Id of the representation entry that styles the record.
    std::int32_t m_nGraphicAttribute = 0;

    // Writes the record size (block size + 12), the id, the block and the graphic
    // attribute. A block that is not a well-formed 2D block is refused (BadKind,
    // BadSize) before anything is written.
    ZrmResult Write(CZrmBinaryStream& stream) const;
};

// The data size and bounds of a layer's records, gathered by a reader as it adds them,
// so that the blocks need not be walked again: CZrmSpatialLayer::SetTotals gives the
// layer what ComputeDataSize and ComputeBounds would.
struct ZrmLayerTotals
{
    std::int64_t m_nRecords = 0;
    std::int64_t m_nDataSize = 0;
    ZrmBounds m_bounds;

    // One more record, with a block of `size` bytes whose vertices span `bounds`
    // (all 0 for a block without vertices), taken in the order of the records.
    void Add(std::size_t size, const ZrmBounds& bounds);
};

class CZrmSpatialLayer : public CZrmElement
{
public:
    // One bit per geometry kind the layer may hold (ZrmKindMaskBit).
    std::int32_t m_nKindMask = 0;
    ZrmBounds m_bounds;
    // Names from the reference section of a text layer header.
    std::string m_strNodeName;
    std::string m_strChainName;
    std::string m_strAreaName;

    // Empties the layer; dimension 2.
    void Init();
    void Free();

    std::int16_t GetDimension() const { return m_nDimension; }
    void SetDimension(std::int16_t dimension) { m_nDimension = dimension; }

    // Each add stores the id when it is above 0, else the table's count + 1, cuts the
    // names to their limits (19 CP949 bytes, 49 for a font) and returns the stored id.
    std::int32_t AddPointRepresent(std::int32_t id, std::string_view symbolName, double size, std::int32_t color);
    std::int32_t AddLineRepresent(std::int32_t id, std::string_view lineTypeName, std::int16_t width,
                                  std::int32_t color);
    std::int32_t AddRegionRepresent(std::int32_t id, std::string_view lineTypeName, std::int16_t lineWidth,
                                    std::int32_t lineColor, std::string_view patternName, std::int32_t fillColor,
                                    std::int32_t fillColor2);
    std::int32_t AddTextRepresent(std::int32_t id, std::string_view fontName, double size, std::int32_t color,
                                  double angle, std::int16_t alignment);
    // The first entry with the id, or null.
    const ZrmPointRepresent* FindPointRepresent(std::int32_t id) const;
    const ZrmLineRepresent* FindLineRepresent(std::int32_t id) const;
    const ZrmRegionRepresent* FindRegionRepresent(std::int32_t id) const;
    const ZrmTextRepresent* FindTextRepresent(std::int32_t id) const;
    const std::vector<ZrmPointRepresent>& GetPointRepresents() const { return m_pointRepresents; }
    const std::vector<ZrmLineRepresent>& GetLineRepresents() const { return m_lineRepresents; }
    const std::vector<ZrmRegionRepresent>& GetRegionRepresents() const { return m_regionRepresents; }
    const std::vector<ZrmTextRepresent>& GetTextRepresents() const { return m_textRepresents; }

    // A new record (id set, no geometry, graphic attribute 0). Record pointers stay
    // valid while records are added.
    ZrmSpatialRecord* AddRecord(std::int32_t id);
    ZrmSpatialRecord* GetRecord(std::int32_t index);
    const ZrmSpatialRecord* GetRecord(std::int32_t index) const;
    std::int32_t GetRecordCount() const { return static_cast<std::int32_t>(m_records.size()); }

    // Recomputes the bounds over the blocks of the records and copies them to
    // `bounds` when given; false when no record has geometry (x and y bounds then 0).
    bool ComputeBounds(ZrmBounds* bounds = nullptr);
    // Recomputes the data size: the sum of (block size + 12) over the records.
    std::int32_t ComputeDataSize();
    // Data size and bounds from totals gathered over every record of the layer, as
    // ComputeDataSize and ComputeBounds give them; totals of other records are
    // ignored and both are computed.
    void SetTotals(const ZrmLayerTotals& totals);

    // A copy of a block for a record of this layer, kept in the layer's block store
    // (see ZrmBlockStore): it lives until the layer is emptied or DropGeometry.
    ZrmGeometry KeepBlock(const std::uint8_t* data, std::size_t size) { return m_blocks.Keep(data, size); }
    // Takes every record's block away (the records stay) and frees the block store.
    void DropGeometry();

    // The binary form (.zrb). It holds 2D layers only: every write refuses a layer
    // whose dimension is not 2 (BadDimension) and a record whose geometry the
    // reader would refuse (BadKind, KindNotInMask, BadSize), before writing anything.
    ZrmResult CheckWritable() const;
    ZrmResult WriteHeader(CZrmBinaryStream& stream, bool rewrite);
    ZrmResult WriteMetadata(CZrmBinaryStream& stream, bool rewrite);
    ZrmResult WriteRepresents(CZrmBinaryStream& stream) const;
    ZrmResult WriteReferenceNames(CZrmBinaryStream& stream) const;
    ZrmResult WriteRecords(CZrmBinaryStream& stream) const;
    ZrmResult ReadMetadata(CZrmBinaryStream& stream);
    ZrmResult ReadRepresents(CZrmBinaryStream& stream);
    ZrmResult ReadReferenceNames(CZrmBinaryStream& stream);
    ZrmResult ReadRecords(CZrmBinaryStream& stream, const ZrmElementHeader& header);
    // How many records of its file the last ReadRecords went through before it ended
    // (those kept and those left out for their coordinates).
    std::int32_t GetRecordsPassed() const { return m_nRecordsPassed; }

private:
    template <typename> friend class CZrmElementFile;
    using CZrmElement::SetHead;
    ZrmResult CheckRecord(const ZrmSpatialRecord& record) const;

    std::int16_t m_nDimension = 2;
    std::vector<ZrmPointRepresent> m_pointRepresents;
    std::vector<ZrmLineRepresent> m_lineRepresents;
    std::vector<ZrmRegionRepresent> m_regionRepresents;
    std::vector<ZrmTextRepresent> m_textRepresents;
    std::deque<ZrmSpatialRecord> m_records;
    ZrmBlockStore m_blocks;
    std::int64_t m_nMetadataPosition = 0;
    std::int32_t m_nRecordsPassed = 0;
};

// The message shown when a layer is not 2D.
std::string ZrmDimensionMessage(std::int32_t dimension);
