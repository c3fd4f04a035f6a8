#pragma once
// Geometry of a ZRM spatial record: one packed little-endian block, exactly as a
// .zrb file holds it. The block starts with an int16 kind code; a vertex is two
// doubles (x, y) in a 2D layer and three (x, y, z) in a 3D layer; a part is an
// int32 vertex count and its vertices; a ring set is an int32 part count and its
// parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int16_t ZRM_KIND_POINT = 1;
constexpr std::int16_t ZRM_KIND_LINESTRING = 2;
constexpr std::int16_t ZRM_KIND_POLYGON = 3;
constexpr std::int16_t ZRM_KIND_MULTIPOINT = 4;
constexpr std::int16_t ZRM_KIND_MULTILINESTRING = 5;
constexpr std::int16_t ZRM_KIND_MULTIPOLYGON = 6;
constexpr std::int16_t ZRM_KIND_TEXT = 8;
constexpr std::int16_t ZRM_KIND_NETWORKCHAIN = 12;

// True for the eight kind codes above.
bool ZrmIsValidKind(std::int16_t code);
// The kind-mask bit of a kind (POINT 0x01 ... TEXT 0x40, NETWORKCHAIN 0x80); 0 for
// a code that is not a kind.
std::int32_t ZrmKindMaskBit(std::int16_t code);

struct ZrmVertex2D
{
    double x = 0;
    double y = 0;
};

struct ZrmVertex3D
{
    double x = 0;
    double y = 0;
    double z = 0;
};

struct ZrmBounds
{
    double minX = 0;
    double minY = 0;
    double minZ = 0;
    double maxX = 0;
    double maxY = 0;
    double maxZ = 0;
};

// Takes a vertex into the bounds of a block's vertices: the first sets them, each
// later one widens them (strict comparisons, so the first of equal values stays).
inline void ZrmTakeVertex(ZrmBounds& bounds, bool first, double x, double y, double z)
{
    if (first) {
        bounds = {x, y, z, x, y, z};
        return;
    }
    bounds.minX = x < bounds.minX ? x : bounds.minX;
    bounds.minY = y < bounds.minY ? y : bounds.minY;
    bounds.minZ = z < bounds.minZ ? z : bounds.minZ;
    bounds.maxX = x > bounds.maxX ? x : bounds.maxX;
    bounds.maxY = y > bounds.maxY ? y : bounds.maxY;
    bounds.maxZ = z > bounds.maxZ ? z : bounds.maxZ;
}

// The bytes of a block, read only: compares by content and converts to a vector.
class ZrmBlockBytes : public std::span<const std::uint8_t>
{
public:
    using std::span<const std::uint8_t>::span;
    operator std::vector<std::uint8_t>() const { return std::vector<std::uint8_t>(begin(), end()); }
    friend bool operator==(ZrmBlockBytes a, ZrmBlockBytes b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
};

// One block (or a free-standing part or ring set used to gather a block). An empty
// block stands for "no geometry". Reads past the end of the block give 0, so a
// wrong offset can never read outside it.
//
// A block either owns its bytes or refers to bytes that a store outlives it with (a
// layer's block store, ZrmBlockStore). A copy always owns its bytes, so only the
// block the store handed out, or one moved from it, refers to the store.
class ZrmGeometry
{
public:
    ZrmGeometry() = default;
    explicit ZrmGeometry(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // Refers to `size` bytes at `data`, which must stay as they are while the block
    // (or one it is moved into) lives.
    static ZrmGeometry Refer(const std::uint8_t* data, std::size_t size);

    ZrmGeometry(const ZrmGeometry& other);
    ZrmGeometry& operator=(const ZrmGeometry& other);
    ZrmGeometry(ZrmGeometry&& other) noexcept;
    ZrmGeometry& operator=(ZrmGeometry&& other) noexcept;

    bool IsNull() const { return Size() == 0; }
    ZrmBlockBytes Bytes() const { return ZrmBlockBytes(Data(), Size()); }
    const std::uint8_t* Data() const { return m_pReferred != nullptr ? m_pReferred : m_bytes.data(); }
    std::size_t Size() const { return m_pReferred != nullptr ? m_nReferredSize : m_bytes.size(); }

    // The kind code at the start of a block; 0 when the block is too short.
    std::int16_t Kind() const;
    std::int32_t Int32At(std::size_t offset) const;
    double DoubleAt(std::size_t offset) const;
    ZrmVertex2D Vertex2DAt(std::size_t offset) const;
    ZrmVertex3D Vertex3DAt(std::size_t offset) const;

private:
    std::vector<std::uint8_t> m_bytes;
    // Set for a block that refers to bytes it does not own (then m_bytes is empty).
    const std::uint8_t* m_pReferred = nullptr;
    std::size_t m_nReferredSize = 0;
};

// Keeps the blocks a reader makes for the records of one layer in a few large
// chunks, rather than one allocation per block: the blocks it hands out refer to
// it, and all go at once when it is cleared. Copying a store gives an empty one
// (the copied blocks own their bytes).
class ZrmBlockStore
{
public:
    // Bytes per chunk; a larger block takes a chunk of its own.
    static constexpr std::size_t CHUNK_BYTES = std::size_t{1} << 20;

    ZrmBlockStore() = default;
    ZrmBlockStore(const ZrmBlockStore&) {}
    ZrmBlockStore& operator=(const ZrmBlockStore& other);
    // A moved-from store is empty: it must not go on carving the chunk it gave away.
    ZrmBlockStore(ZrmBlockStore&& other) noexcept;
    ZrmBlockStore& operator=(ZrmBlockStore&& other) noexcept;

    // A copy of `size` bytes that lives as long as the store; a null block for 0 bytes.
    ZrmGeometry Keep(const std::uint8_t* data, std::size_t size);
    // Frees every chunk: no block handed out may be used after this.
    void Clear();
    std::size_t ChunkCount() const { return m_chunks.size(); }

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::uint8_t* m_pFree = nullptr;
    std::size_t m_nFree = 0;
};

ZrmGeometry ZrmMakePoint2D(double x, double y);
ZrmGeometry ZrmMakePoint3D(double x, double y, double z);
ZrmGeometry ZrmMakeLineString2D(std::span<const ZrmVertex2D> vertices);
ZrmGeometry ZrmMakeLineString3D(std::span<const ZrmVertex3D> vertices);
ZrmGeometry ZrmMakeMultiPoint2D(std::span<const ZrmVertex2D> vertices);
ZrmGeometry ZrmMakeMultiPoint3D(std::span<const ZrmVertex3D> vertices);
// A free-standing part: int32 vertex count and the vertices, no kind code.
ZrmGeometry ZrmMakeVertexList2D(std::span<const ZrmVertex2D> vertices);
ZrmGeometry ZrmMakeVertexList3D(std::span<const ZrmVertex3D> vertices);
// POLYGON and MULTILINESTRING from free-standing parts, copied in order. The
// gathered kinds copy their parts' bytes, so the 3D makers are the 2D ones.
ZrmGeometry ZrmMakePolygon2D(std::span<const ZrmGeometry> parts);
inline constexpr auto& ZrmMakePolygon3D = ZrmMakePolygon2D;
ZrmGeometry ZrmMakeMultiLineString2D(std::span<const ZrmGeometry> parts);
inline constexpr auto& ZrmMakeMultiLineString3D = ZrmMakeMultiLineString2D;
// A free-standing ring set (int32 part count and the parts), one polygon of a
// MULTIPOLYGON.
ZrmGeometry ZrmMakeRingSet2D(std::span<const ZrmGeometry> parts);
inline constexpr auto& ZrmMakeRingSet3D = ZrmMakeRingSet2D;
ZrmGeometry ZrmMakeMultiPolygon2D(std::span<const ZrmGeometry> ringSets);
inline constexpr auto& ZrmMakeMultiPolygon3D = ZrmMakeMultiPolygon2D;
// TEXT: the insertion vertex and the text, stored in CP949 with its terminating zero.
ZrmGeometry ZrmMakeText2D(double x, double y, std::string_view text);
ZrmGeometry ZrmMakeText3D(double x, double y, double z, std::string_view text);
ZrmGeometry ZrmMakeNetworkChain2D(std::int32_t startNodeId, std::int32_t endNodeId,
                                  std::span<const ZrmVertex2D> vertices);
ZrmGeometry ZrmMakeNetworkChain3D(std::int32_t startNodeId, std::int32_t endNodeId,
                                  std::span<const ZrmVertex3D> vertices);

// Walking a block. Parts, ring sets and polygons are given by their byte offset in
// the block; 0 asks for the first one. The caller bounds the walk with the counts
// of the block.
// The first part of a POLYGON or MULTILINESTRING (offset 0), or the part after `part`.
std::size_t ZrmNextPart2D(const ZrmGeometry& block, std::size_t part);
std::size_t ZrmNextPart3D(const ZrmGeometry& block, std::size_t part);
// The first part of the ring set at `ringSet` (part 0), or the part after `part`.
std::size_t ZrmNextRing2D(const ZrmGeometry& block, std::size_t ringSet, std::size_t part);
std::size_t ZrmNextRing3D(const ZrmGeometry& block, std::size_t ringSet, std::size_t part);
// The first ring set of a MULTIPOLYGON (ringSet 0), or the ring set after `ringSet`.
std::size_t ZrmNextPolygon2D(const ZrmGeometry& block, std::size_t ringSet);
std::size_t ZrmNextPolygon3D(const ZrmGeometry& block, std::size_t ringSet);
// Vertex count of the part at `part` and its vertex `index`.
std::int32_t ZrmPartVertexCount(const ZrmGeometry& block, std::size_t part);
ZrmVertex2D ZrmPartVertex2D(const ZrmGeometry& block, std::size_t part, std::int32_t index);
ZrmVertex3D ZrmPartVertex3D(const ZrmGeometry& block, std::size_t part, std::int32_t index);
// The text of a TEXT block as UTF-8.
std::string ZrmGeometryText2D(const ZrmGeometry& block);
std::string ZrmGeometryText3D(const ZrmGeometry& block);

// Byte size of the block by its counts; 0 for a code that is not a kind.
std::size_t ZrmGeometrySize2D(const ZrmGeometry& block);
std::size_t ZrmGeometrySize3D(const ZrmGeometry& block);

// True when the block is a kind whose every count is at least 1 and whose counts
// describe exactly `size` bytes (vertices of `vertexBytes` = 16 or 24 bytes).
// Used on blocks read from files before they are taken in.
bool ZrmIsWellFormedGeometry(const std::uint8_t* data, std::size_t size, std::size_t vertexBytes);
// True when every coordinate of a well-formed block is one a reader may keep
// (finite, within MX_COORDINATE_LIMIT); otherwise the first that is not goes to pBad.
bool ZrmHasUsableCoordinates(const std::uint8_t* data, std::size_t size, std::size_t vertexBytes,
                             double* pBad = nullptr);

// Min and max of x, y (and z in 3D) over the block's vertices; all 0 for a code that
// is not a kind.
void ZrmGeometryBounds2D(const ZrmGeometry& block, ZrmBounds& bounds);
void ZrmGeometryBounds3D(const ZrmGeometry& block, ZrmBounds& bounds);
