#include "Vector/Engine/MXSeedEntityBlocks.h"

#include "Vector/Data/MXEntity.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

MXSeedBlockReading g_settings;
std::atomic<std::size_t> g_nSectionsInBlocks{0};

std::int32_t LoadInt32(const unsigned char* bytes)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Walks a record's fields by their sizes. Sizes are summed in 64 bits: a count of up
// to 2^31 vertices cannot overflow them.
class CRecordWalk
{
public:
    CRecordWalk(const unsigned char* bytes, std::size_t available) : m_pBytes(bytes), m_nAvailable(available) {}

    void Skip(std::uint64_t size) { m_nSize += size; }
    // A 32-bit count at the position; false when it is not at hand or negative.
    bool Count(std::int32_t& count)
    {
        if (m_nSize + 4 > m_nAvailable) {
            m_bShort = true;
            return false;
        }
        count = LoadInt32(m_pBytes + m_nSize);
        m_nSize += 4;
        if (count < 0) {
            m_bInvalid = true;
            return false;
        }
        return true;
    }
    // A vertex count and its vertices.
    bool VertexList()
    {
        std::int32_t count = 0;
        if (!Count(count))
            return false;
        m_nSize += 24 * std::uint64_t(count);
        return true;
    }
    // A 32-bit length and that many bytes, then the terminating NUL.
    bool LongString()
    {
        std::int32_t length = 0;
        if (!Count(length))
            return false;
        m_nSize += std::uint64_t(length) + 1;
        return true;
    }
    // Past what is at hand: the fields behind cannot be looked at.
    bool Beyond() const { return m_nSize > m_nAvailable; }

    std::uint64_t m_nSize = 0;
    bool m_bShort = false;
    bool m_bInvalid = false;

private:
    const unsigned char* m_pBytes;
    std::size_t m_nAvailable;
};

} // namespace

MXSeedBlockReading MXGetSeedBlockReading()
{
    return g_settings;
}

void MXSetSeedBlockReading(const MXSeedBlockReading& settings)
{
    g_settings = settings;
}

std::size_t MXSeedSectionsReadInBlocks()
{
    return g_nSectionsInBlocks.load();
}

void MXCountSeedSectionReadInBlocks()
{
    ++g_nSectionsInBlocks;
}

MXRecordExtent MXMeasureEntityRecord(const unsigned char* bytes, std::size_t available, std::size_t fileRemaining,
                                     std::size_t& size)
{
    size = MX_ENTITY_HEADER_SIZE;
    if (fileRemaining < MX_ENTITY_HEADER_SIZE)
        return MXRecordExtent::Invalid;
    if (available < MX_ENTITY_HEADER_SIZE)
        return MXRecordExtent::Short;
    CRecordWalk walk(bytes, available);
    walk.Skip(MX_ENTITY_HEADER_SIZE);
    switch (LoadInt32(bytes)) {
    case MX_ENTITY_POINT:
        walk.Skip(24);
        break;
    case MX_ENTITY_LINE:
        if (walk.VertexList())
            walk.Skip(8);
        break;
    case MX_ENTITY_POLYGON: {
        std::int32_t rings = 0;
        if (!walk.Count(rings))
            break;
        // Every ring takes at least its count: the walk ends at the bytes at hand.
        for (std::int32_t i = 0; i < rings; ++i) {
            if (walk.Beyond()) {
                walk.m_bShort = true;
                break;
            }
            if (!walk.VertexList())
                break;
        }
        walk.Skip(8);
        break;
    }
    case MX_ENTITY_SYMBOL:
        walk.Skip(2 + 8 + 8 + 4 + 24);
        break;
    case MX_ENTITY_TEXT:
        walk.Skip(4 + 1 + 2 + 24);
        walk.LongString();
        break;
    case MX_ENTITY_CIRCLE:
        walk.Skip(8 + 24);
        break;
    case MX_ENTITY_ELLIPSE:
        walk.Skip(8 + 8 + 4 + 24);
        break;
    case MX_ENTITY_ARC:
        walk.Skip(8 + 8 + 4 + 4 + 4 + 24);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        walk.Skip(2 + 24);
        if (walk.VertexList())
            walk.Skip(8);
        break;
    default:
        return MXRecordExtent::Invalid;
    }
    if (walk.m_bInvalid || walk.m_nSize > fileRemaining)
        return MXRecordExtent::Invalid;
    size = static_cast<std::size_t>(walk.m_nSize);
    if (walk.m_bShort || walk.m_nSize > available)
        return MXRecordExtent::Short;
    return MXRecordExtent::Whole;
}
