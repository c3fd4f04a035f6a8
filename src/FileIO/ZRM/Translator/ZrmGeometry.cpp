/*
 * Builds geometry blocks, checks them and reads them back. A block is one run of little-endian
 * bytes: an int16 kind code, then counts, vertices or text. Free-standing parts and ring sets
 * leave the code out so that they can be gathered into a larger block. The makers go through
 * CBlockBuilder, while size, bounds and coordinate checks share CBlockWalker with different
 * visitors. The stepping functions move by byte offsets, with 0 asking for the first item. A
 * ZrmGeometry owns its bytes or refers to bytes held elsewhere, such as in a ZrmBlockStore, which
 * must then outlive it.
 */
#include "FileIO/ZRM/Translator/ZrmGeometry.h"

#include "FileIO/ZRM/Translator/ZrmBinaryStream.h"
#include "Platform/Encoding.h"
#include "Vector/Data/MXReadReport.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Two or three doubles of 8 bytes. A block does not record which of the two it uses, so the caller
// must know the dimension and pick the matching function.
constexpr std::size_t VERTEX_2D = 16;
constexpr std::size_t VERTEX_3D = 24;

// Appends little-endian fields to a block under construction.
class CBlockBuilder
{
public:
    void Int16(std::int16_t value)
    {
        const std::size_t at = Grow(2);
        ZrmBytes::PutInt16(&m_bytes[at], value);
    }
    void Int32(std::int32_t value)
    {
        const std::size_t at = Grow(4);
        ZrmBytes::PutInt32(&m_bytes[at], value);
    }
    void Double(double value)
    {
        const std::size_t at = Grow(8);
        ZrmBytes::PutDouble(&m_bytes[at], value);
    }
    void Vertex(const ZrmVertex2D& v)
    {
        Double(v.x);
        Double(v.y);
    }
    void Vertex(const ZrmVertex3D& v)
    {
        Double(v.x);
        Double(v.y);
        Double(v.z);
    }
    // Writes an int32 count and then the vertices; three 2D vertices take 4 + 3 * 16 = 52 bytes.
    // An empty span still writes its zero count.
    template <typename Vertex> void Part(std::span<const Vertex> vertices)
    {
        m_bytes.reserve(m_bytes.size() + 4 + vertices.size() * sizeof(Vertex));
        Int32(static_cast<std::int32_t>(vertices.size()));
        // The template parameter hides the member functions of the same name, so the call has to
        // go through this.
        for (const Vertex& v : vertices)
            this->Vertex(v);
    }
    // A count followed by the bytes of free-standing parts or ring sets.
    void Gathered(std::span<const ZrmGeometry> items)
    {
        Int32(static_cast<std::int32_t>(items.size()));
        for (const ZrmGeometry& item : items)
            m_bytes.insert(m_bytes.end(), item.Data(), item.Data() + item.Size());
    }
    // Needs a size of at least 1, since it takes the address of the first new byte. The text maker
    // meets this by including the closing zero.
    void Bytes(const void* data, std::size_t size)
    {
        const std::size_t at = Grow(size);
        std::memcpy(&m_bytes[at], data, size);
    }
    ZrmGeometry Take() { return ZrmGeometry(std::move(m_bytes)); }

private:
    // Gives an offset and not a pointer, because the resize may move the buffer.
    std::size_t Grow(std::size_t size)
    {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        return at;
    }
    std::vector<std::uint8_t> m_bytes;
};

// Walks the structure of a block within its bytes, handing every vertex offset to
// the visitor. The walk stops where a count runs past the bytes; each step moves at
// least four bytes on, so a bad count can never make it loop long.
template <typename Visitor> class CBlockWalker
{
public:
    CBlockWalker(const std::uint8_t* data, std::size_t size, std::size_t vertexBytes, Visitor& visitor)
        : m_pData(data), m_nSize(size), m_nVertexBytes(vertexBytes), m_visitor(visitor)
    {}

    // Structural size of the block, or 0 when it is not a kind or runs past its bytes.
    std::size_t Walk()
    {
        // The kind code takes two bytes, and the walk starts right after it.
        if (m_nSize < 2)
            return 0;
        std::size_t at = 2;
        bool ok = false;
        switch (ZrmBytes::GetInt16(m_pData)) {
        case ZRM_KIND_POINT:
            ok = Vertex(at);
            break;
        case ZRM_KIND_LINESTRING:
        case ZRM_KIND_MULTIPOINT:
            ok = Part(at);
            break;
        case ZRM_KIND_POLYGON:
        case ZRM_KIND_MULTILINESTRING:
            ok = RingSet(at);
            break;
        case ZRM_KIND_MULTIPOLYGON:
            ok = MultiPolygon(at);
            break;
        case ZRM_KIND_TEXT:
            ok = Vertex(at) && Text(at);
            break;
        case ZRM_KIND_NETWORKCHAIN:
            // Two int32 node ids come before the vertices. They are stepped over unread, once it
            // is clear that their 8 bytes exist.
            ok = Fits(at, 8) && (at += 8, Part(at));
            break;
        default:
            return 0;
        }
        return ok ? at : 0;
    }

    // Has a meaning only after Walk, which clears the flag at the first count below 1.
    bool AllCountsPositive() const { return m_bAllCountsPositive; }

private:
    // Comparing at first keeps the subtraction from wrapping below zero, and nothing is added that
    // could overflow.
    bool Fits(std::size_t at, std::size_t bytes) const { return at <= m_nSize && bytes <= m_nSize - at; }

    // A count below 1 does not fail the walk; it is only noted. The callers treat it as empty, so
    // a strict check has to ask AllCountsPositive as well.
    bool Count(std::size_t& at, std::int32_t& count)
    {
        if (!Fits(at, 4))
            return false;
        count = ZrmBytes::GetInt32(m_pData + at);
        at += 4;
        if (count < 1)
            m_bAllCountsPositive = false;
        return true;
    }

    bool Vertex(std::size_t& at)
    {
        if (!Fits(at, m_nVertexBytes))
            return false;
        m_visitor(at);
        at += m_nVertexBytes;
        return true;
    }

    bool Part(std::size_t& at)
    {
        std::int32_t count = 0;
        if (!Count(at, count))
            return false;
        if (count <= 0)
            return true;
        // Dividing the bytes left avoids a product: 100 bytes hold 6 vertices of 16, so a count of
        // 7 fails. After this test no Vertex call in the loop can fail, which is why their results
        // are not looked at.
        if (static_cast<std::uint64_t>(count) > (m_nSize - at) / m_nVertexBytes)
            return false;
        for (std::int32_t i = 0; i < count; ++i)
            Vertex(at);
        return true;
    }

    // A count and that many items, each walked by `item`.
    bool Counted(std::size_t& at, bool (CBlockWalker::*item)(std::size_t&))
    {
        std::int32_t count = 0;
        if (!Count(at, count))
            return false;
        for (std::int32_t i = 0; i < count; ++i)
            if (!(this->*item)(at))
                return false;
        return true;
    }

    bool RingSet(std::size_t& at) { return Counted(at, &CBlockWalker::Part); }
    bool MultiPolygon(std::size_t& at) { return Counted(at, &CBlockWalker::RingSet); }

    // The length covers the stored text bytes, including the closing zero that the text maker
    // adds.
    bool Text(std::size_t& at)
    {
        std::int32_t length = 0;
        if (!Count(at, length))
            return false;
        if (length <= 0)
            return true;
        if (!Fits(at, static_cast<std::size_t>(length)))
            return false;
        at += static_cast<std::size_t>(length);
        return true;
    }

    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nVertexBytes;
    Visitor& m_visitor;
    bool m_bAllCountsPositive = true;
};

// For walks that need only the size or the counts.
struct CNoVisit
{
    void operator()(std::size_t) const {}
};

std::size_t StructuralSize(const ZrmGeometry& block, std::size_t vertexBytes)
{
    CNoVisit none;
    return CBlockWalker<CNoVisit>(block.Data(), block.Size(), vertexBytes, none).Walk();
}

// Starts from fresh bounds, so a block without vertices leaves them at their default. If the walk
// stops at a bad count, the vertices visited before it still count. 2D vertices enter with z as 0.
void Bounds(const ZrmGeometry& block, std::size_t vertexBytes, ZrmBounds& bounds)
{
    bounds = ZrmBounds();
    bool first = true;
    auto visit = [&](std::size_t at) {
        const double x = block.DoubleAt(at);
        const double y = block.DoubleAt(at + 8);
        const double z = vertexBytes == VERTEX_3D ? block.DoubleAt(at + 16) : 0.0;
        ZrmTakeVertex(bounds, first, x, y, z);
        first = false;
    };
    CBlockWalker<decltype(visit)>(block.Data(), block.Size(), vertexBytes, visit).Walk();
}

// Offset 0 asks for the first part, which works because a kind code or count always comes before
// it. From a part at 6 with four 2D vertices the next is at 6 + 4 + 64 = 74. The result is not
// checked against the block's end, so the caller stops by the stored part count.
std::size_t NextPart(const ZrmGeometry& block, std::size_t part, std::size_t first, std::size_t vertexBytes)
{
    if (part == 0)
        return first;
    const std::int32_t count = block.Int32At(part);
    return part + 4 + static_cast<std::size_t>(count > 0 ? count : 0) * vertexBytes;
}

// The first ring set follows the kind code and the polygon count, 2 + 4 bytes. Later ones are
// found by stepping over each ring: a set at 6 with one ring of four 2D vertices ends at 10 + 4 +
// 64 = 78.
std::size_t NextPolygon(const ZrmGeometry& block, std::size_t ringSet, std::size_t vertexBytes)
{
    if (ringSet == 0)
        return 6;
    const std::int32_t parts = block.Int32At(ringSet);
    std::size_t at = ringSet + 4;
    // The size test ends the loop early when the ring count is larger than the block can hold. As
    // at is never 0 here, the zero passed as first offset is not used.
    for (std::int32_t i = 0; i < parts && at < block.Size(); ++i)
        at = NextPart(block, at, 0, vertexBytes);
    return at;
}

std::string Text(const ZrmGeometry& block, std::size_t vertexBytes)
{
    if (block.Kind() != ZRM_KIND_TEXT)
        return std::string();
    // The text follows the kind code, one vertex and the length: offset 22 in 2D, 30 in 3D.
    const std::size_t at = 2 + vertexBytes + 4;
    const std::int32_t length = block.Int32At(2 + vertexBytes);
    if (length <= 0 || at > block.Size())
        return std::string();
    // The stored length is cut to the bytes present, and strnlen then ends the text at its first
    // zero. The test above has ruled out a negative difference.
    const std::size_t available = std::min(static_cast<std::size_t>(length), block.Size() - at);
    const char* text = reinterpret_cast<const char*>(block.Data() + at);
    return CMXEncoding::FromCp949(std::string_view(text, strnlen(text, available)));
}

ZrmGeometry Text(const ZrmVertex3D& at, bool threeD, std::string_view text)
{
    const std::string cp949 = CMXEncoding::ToCp949(text);
    CBlockBuilder b;
    b.Int16(ZRM_KIND_TEXT);
    if (threeD)
        b.Vertex(at);
    else
        b.Vertex(ZrmVertex2D{at.x, at.y});
    // The closing zero is counted and stored. The text AB has length 3, which makes a 2D block of
    // 2 + 16 + 4 + 3 = 25 bytes.
    b.Int32(static_cast<std::int32_t>(cp949.size() + 1));
    b.Bytes(cp949.c_str(), cp949.size() + 1);
    return b.Take();
}

template <typename Vertex> ZrmGeometry PointBlock(const Vertex& vertex)
{
    CBlockBuilder b;
    b.Int16(ZRM_KIND_POINT);
    b.Vertex(vertex);
    return b.Take();
}

// A free-standing part: no kind code.
template <typename Vertex> ZrmGeometry FreePart(std::span<const Vertex> vertices)
{
    CBlockBuilder b;
    b.Part(vertices);
    return b.Take();
}

template <typename Vertex> ZrmGeometry SinglePart(std::int16_t kind, std::span<const Vertex> vertices)
{
    CBlockBuilder b;
    b.Int16(kind);
    b.Part(vertices);
    return b.Take();
}

// The items must be free-standing, without a kind code, because their bytes are copied in as they
// are and a walk expects a count at the start of each.
ZrmGeometry GatheredBlock(std::int16_t kind, std::span<const ZrmGeometry> items)
{
    CBlockBuilder b;
    b.Int16(kind);
    b.Gathered(items);
    return b.Take();
}

// The vertex count lies at offset 10, after the kind code and both node ids, so the first vertex
// starts at 14.
template <typename Vertex>
ZrmGeometry NetworkChain(std::int32_t startNodeId, std::int32_t endNodeId, std::span<const Vertex> vertices)
{
    CBlockBuilder b;
    b.Int16(ZRM_KIND_NETWORKCHAIN);
    b.Int32(startNodeId);
    b.Int32(endNodeId);
    b.Part(vertices);
    return b.Take();
}

} // namespace

// Relies on the mask function giving a nonzero bit for each known kind, so a kind added there
// becomes valid here too.
bool ZrmIsValidKind(std::int16_t code)
{
    return ZrmKindMaskBit(code) != 0;
}

// One bit for each kind, so that several combine into one mask: polygon and multipolygon give 0x04
// | 0x20 = 0x24. An unknown code gives 0 and matches no mask.
std::int32_t ZrmKindMaskBit(std::int16_t code)
{
    switch (code) {
    case ZRM_KIND_POINT:
        return 0x01;
    case ZRM_KIND_LINESTRING:
        return 0x02;
    case ZRM_KIND_POLYGON:
        return 0x04;
    case ZRM_KIND_MULTIPOINT:
        return 0x08;
    case ZRM_KIND_MULTILINESTRING:
        return 0x10;
    case ZRM_KIND_MULTIPOLYGON:
        return 0x20;
    case ZRM_KIND_TEXT:
        return 0x40;
    case ZRM_KIND_NETWORKCHAIN:
        return 0x80;
    default:
        return 0;
    }
}

// Copies nothing: the bytes must stay in place and unchanged for as long as the block is used. A
// size of zero gives a plain empty block and ignores the pointer.
ZrmGeometry ZrmGeometry::Refer(const std::uint8_t* data, std::size_t size)
{
    ZrmGeometry block;
    if (size > 0) {
        block.m_pReferred = data;
        block.m_nReferredSize = size;
    }
    return block;
}

// Reads through Data and Size, so copying a referring block gives one that owns its bytes and no
// longer depends on the store.
ZrmGeometry::ZrmGeometry(const ZrmGeometry& other) : m_bytes(other.Data(), other.Data() + other.Size()) {}

ZrmGeometry& ZrmGeometry::operator=(const ZrmGeometry& other)
{
    if (this != &other) {
        m_bytes.assign(other.Data(), other.Data() + other.Size());
        // The old reference must go, since the block now has bytes of its own.
        m_pReferred = nullptr;
        m_nReferredSize = 0;
    }
    return *this;
}

ZrmGeometry::ZrmGeometry(ZrmGeometry&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_pReferred(std::exchange(other.m_pReferred, nullptr)),
      m_nReferredSize(std::exchange(other.m_nReferredSize, 0))
{
    other.m_bytes.clear();
}

ZrmGeometry& ZrmGeometry::operator=(ZrmGeometry&& other) noexcept
{
    if (this != &other) {
        m_bytes = std::move(other.m_bytes);
        // A vector that was moved from by assignment is only promised to be valid, not empty, so
        // it is cleared to leave the source without bytes.
        other.m_bytes.clear();
        m_pReferred = std::exchange(other.m_pReferred, nullptr);
        m_nReferredSize = std::exchange(other.m_nReferredSize, 0);
    }
    return *this;
}

std::int16_t ZrmGeometry::Kind() const
{
    return Size() < 2 ? 0 : ZrmBytes::GetInt16(Data());
}

// An offset outside the block reads as 0. A step that has run past the end therefore sees an empty
// count instead of foreign memory.
std::int32_t ZrmGeometry::Int32At(std::size_t offset) const
{
    const std::size_t size = Size();
    if (offset > size || size - offset < 4)
        return 0;
    return ZrmBytes::GetInt32(Data() + offset);
}

double ZrmGeometry::DoubleAt(std::size_t offset) const
{
    const std::size_t size = Size();
    if (offset > size || size - offset < 8)
        return 0;
    return ZrmBytes::GetDouble(Data() + offset);
}

ZrmBlockStore& ZrmBlockStore::operator=(const ZrmBlockStore& other)
{
    // The blocks copied along with this store own their bytes; those this store
    // handed out before are gone with the records they were assigned over.
    if (this != &other)
        Clear();
    return *this;
}

// Moving the vector hands over the chunks without moving their bytes, so blocks already referring
// to them stay valid under the new owner. The free pointer goes along, and the source is reset so
// that it cannot hand out space in a chunk it no longer owns.
ZrmBlockStore::ZrmBlockStore(ZrmBlockStore&& other) noexcept
    : m_chunks(std::move(other.m_chunks)), m_pFree(std::exchange(other.m_pFree, nullptr)),
      m_nFree(std::exchange(other.m_nFree, 0))
{
    other.m_chunks.clear();
}

ZrmBlockStore& ZrmBlockStore::operator=(ZrmBlockStore&& other) noexcept
{
    if (this != &other) {
        // Frees the chunks held so far, so blocks this store handed out earlier must not be used
        // after this.
        m_chunks = std::move(other.m_chunks);
        other.m_chunks.clear();
        m_pFree = std::exchange(other.m_pFree, nullptr);
        m_nFree = std::exchange(other.m_nFree, 0);
    }
    return *this;
}

// Copies the bytes into a chunk and returns a block that refers to them. Chunks are separate
// allocations, so growth of the chunk list does not disturb earlier blocks.
ZrmGeometry ZrmBlockStore::Keep(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return ZrmGeometry();
    std::uint8_t* at = nullptr;
    if (size <= m_nFree) {
        at = m_pFree;
        m_pFree += size;
        m_nFree -= size;
    } else if (size > CHUNK_BYTES / 2) {
        // A chunk of its own; the current chunk stays open for the blocks after it.
        m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
        at = m_chunks.back().get();
    } else {
        // The rest of the old chunk is given up. It is smaller than this block, which takes at
        // most half a chunk, so less than half a chunk is lost.
        m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(CHUNK_BYTES));
        at = m_chunks.back().get();
        m_pFree = at + size;
        m_nFree = CHUNK_BYTES - size;
    }
    std::memcpy(at, data, size);
    return ZrmGeometry::Refer(at, size);
}

// Every block that Keep returned and that still refers to a chunk is left dangling; copies made of
// them own their bytes and remain good.
void ZrmBlockStore::Clear()
{
    m_chunks.clear();
    m_pFree = nullptr;
    m_nFree = 0;
}

// Each coordinate is checked by itself, so a vertex cut off by the end of the block gives its
// missing values as 0.
ZrmVertex2D ZrmGeometry::Vertex2DAt(std::size_t offset) const
{
    return {DoubleAt(offset), DoubleAt(offset + 8)};
}

ZrmVertex3D ZrmGeometry::Vertex3DAt(std::size_t offset) const
{
    return {DoubleAt(offset), DoubleAt(offset + 8), DoubleAt(offset + 16)};
}

ZrmGeometry ZrmMakePoint2D(double x, double y)
{
    return PointBlock(ZrmVertex2D{x, y});
}

ZrmGeometry ZrmMakePoint3D(double x, double y, double z)
{
    return PointBlock(ZrmVertex3D{x, y, z});
}

ZrmGeometry ZrmMakeLineString2D(std::span<const ZrmVertex2D> vertices)
{
    return SinglePart(ZRM_KIND_LINESTRING, vertices);
}

ZrmGeometry ZrmMakeLineString3D(std::span<const ZrmVertex3D> vertices)
{
    return SinglePart(ZRM_KIND_LINESTRING, vertices);
}

ZrmGeometry ZrmMakeMultiPoint2D(std::span<const ZrmVertex2D> vertices)
{
    return SinglePart(ZRM_KIND_MULTIPOINT, vertices);
}

ZrmGeometry ZrmMakeMultiPoint3D(std::span<const ZrmVertex3D> vertices)
{
    return SinglePart(ZRM_KIND_MULTIPOINT, vertices);
}

ZrmGeometry ZrmMakeVertexList2D(std::span<const ZrmVertex2D> vertices)
{
    return FreePart(vertices);
}

ZrmGeometry ZrmMakeVertexList3D(std::span<const ZrmVertex3D> vertices)
{
    return FreePart(vertices);
}

// The gathered kinds copy the bytes of their parts, so one maker serves 2D and 3D.
ZrmGeometry ZrmMakePolygon2D(std::span<const ZrmGeometry> parts)
{
    return GatheredBlock(ZRM_KIND_POLYGON, parts);
}

ZrmGeometry ZrmMakeMultiLineString2D(std::span<const ZrmGeometry> parts)
{
    return GatheredBlock(ZRM_KIND_MULTILINESTRING, parts);
}

// Has no kind code, since it is meant as one item of a multipolygon, whose maker copies it in
// whole.
ZrmGeometry ZrmMakeRingSet2D(std::span<const ZrmGeometry> parts)
{
    CBlockBuilder b;
    b.Gathered(parts);
    return b.Take();
}

ZrmGeometry ZrmMakeMultiPolygon2D(std::span<const ZrmGeometry> ringSets)
{
    return GatheredBlock(ZRM_KIND_MULTIPOLYGON, ringSets);
}

ZrmGeometry ZrmMakeText2D(double x, double y, std::string_view text)
{
    return Text(ZrmVertex3D{x, y, 0}, false, text);
}

ZrmGeometry ZrmMakeText3D(double x, double y, double z, std::string_view text)
{
    return Text(ZrmVertex3D{x, y, z}, true, text);
}

ZrmGeometry ZrmMakeNetworkChain2D(std::int32_t startNodeId, std::int32_t endNodeId,
                                  std::span<const ZrmVertex2D> vertices)
{
    return NetworkChain(startNodeId, endNodeId, vertices);
}

ZrmGeometry ZrmMakeNetworkChain3D(std::int32_t startNodeId, std::int32_t endNodeId,
                                  std::span<const ZrmVertex3D> vertices)
{
    return NetworkChain(startNodeId, endNodeId, vertices);
}

// The first part at 6 fits polygons and multilinestrings, where a kind code and a part count come
// first. A line string or multipoint has its only part at 2.
std::size_t ZrmNextPart2D(const ZrmGeometry& block, std::size_t part)
{
    return NextPart(block, part, 6, VERTEX_2D);
}

std::size_t ZrmNextPart3D(const ZrmGeometry& block, std::size_t part)
{
    return NextPart(block, part, 6, VERTEX_3D);
}

// Part 0 gives the first ring, just after the set's own ring count. The set offset comes from the
// polygon stepping function of the same dimension.
std::size_t ZrmNextRing2D(const ZrmGeometry& block, std::size_t ringSet, std::size_t part)
{
    return NextPart(block, part, ringSet + 4, VERTEX_2D);
}

std::size_t ZrmNextRing3D(const ZrmGeometry& block, std::size_t ringSet, std::size_t part)
{
    return NextPart(block, part, ringSet + 4, VERTEX_3D);
}

std::size_t ZrmNextPolygon2D(const ZrmGeometry& block, std::size_t ringSet)
{
    return NextPolygon(block, ringSet, VERTEX_2D);
}

std::size_t ZrmNextPolygon3D(const ZrmGeometry& block, std::size_t ringSet)
{
    return NextPolygon(block, ringSet, VERTEX_3D);
}

// The count is given as stored and may be negative or larger than the block can hold; it is 0 when
// the offset lies outside.
std::int32_t ZrmPartVertexCount(const ZrmGeometry& block, std::size_t part)
{
    return block.Int32At(part);
}

// The index is not compared with the part's count, and one too large may read bytes of the next
// part. In a part at 6, vertex 2 lies at 6 + 4 + 32 = 42.
ZrmVertex2D ZrmPartVertex2D(const ZrmGeometry& block, std::size_t part, std::int32_t index)
{
    return block.Vertex2DAt(part + 4 + static_cast<std::size_t>(index) * VERTEX_2D);
}

ZrmVertex3D ZrmPartVertex3D(const ZrmGeometry& block, std::size_t part, std::int32_t index)
{
    return block.Vertex3DAt(part + 4 + static_cast<std::size_t>(index) * VERTEX_3D);
}

std::string ZrmGeometryText2D(const ZrmGeometry& block)
{
    return Text(block, VERTEX_2D);
}

std::string ZrmGeometryText3D(const ZrmGeometry& block)
{
    return Text(block, VERTEX_3D);
}

// The size may be smaller than the block when bytes follow its structure, and is 0 when the kind
// is unknown or a count runs past the end.
std::size_t ZrmGeometrySize2D(const ZrmGeometry& block)
{
    return StructuralSize(block, VERTEX_2D);
}

std::size_t ZrmGeometrySize3D(const ZrmGeometry& block)
{
    return StructuralSize(block, VERTEX_3D);
}

bool ZrmIsWellFormedGeometry(const std::uint8_t* data, std::size_t size, std::size_t vertexBytes)
{
    CNoVisit none;
    CBlockWalker<CNoVisit> walker(data, size, vertexBytes, none);
    // Walk has to run first because it sets the flag read after it. Comparing with the full size
    // also rejects bytes left over behind the structure.
    return walker.Walk() == size && walker.AllCountsPositive();
}

// Once a value fails, the flag stops further tests, so pBad gets the first unusable value; it may
// be null and is untouched when all pass. Vertices behind a broken count are not reached, so this
// does not replace the structure check.
bool ZrmHasUsableCoordinates(const std::uint8_t* data, std::size_t size, std::size_t vertexBytes, double* pBad)
{
    bool usable = true;
    auto visit = [&](std::size_t at) {
        for (std::size_t offset = 0; offset < vertexBytes && usable; offset += 8) {
            // Read straight from the data without a bounds test, because the walker visits a
            // vertex only after checking that it fits.
            const double value = ZrmBytes::GetDouble(data + at + offset);
            usable = MXIsUsableCoordinate(value);
            if (!usable && pBad)
                *pBad = value;
        }
    };
    CBlockWalker<decltype(visit)>(data, size, vertexBytes, visit).Walk();
    return usable;
}

void ZrmGeometryBounds2D(const ZrmGeometry& block, ZrmBounds& bounds)
{
    Bounds(block, VERTEX_2D, bounds);
}

void ZrmGeometryBounds3D(const ZrmGeometry& block, ZrmBounds& bounds)
{
    Bounds(block, VERTEX_3D, bounds);
}
