/*
 * Converts the 140-byte element header between its fields and its bytes. A header is usually
 * needed before its final sizes are known, so ZrmWriteAt first notes where it went and can later
 * overwrite it there. After a rewrite the stream returns to its end, so that further writes
 * append.
 */
#include "FileIO/ZRM/Translator/ZrmElement.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"

#include <algorithm>
#include <limits>

ZrmResult ZrmReadElementHeader(CZrmBinaryStream& stream, ZrmElementHeader& header)
{
    std::uint8_t bytes[ZRM_ELEMENT_HEADER_SIZE];
    const ZrmResult result = stream.Read(bytes, sizeof(bytes));
    if (result != ZrmResult::Done)
        return result;
    header.m_nId = ZrmBytes::GetInt32(bytes);
    header.m_strName = ZrmBytes::GetText(bytes + 4, 128);
    header.m_nDataSize = ZrmBytes::GetInt32(bytes + 132);
    header.m_nRecordCount = ZrmBytes::GetInt32(bytes + 136);
    return ZrmResult::Done;
}

ZrmResult ZrmWriteAt(CZrmBinaryStream& stream, bool rewrite, std::int64_t& position, const std::uint8_t* bytes,
                     std::size_t size)
{
    if (!stream.IsOpen())
        return ZrmResult::NoStream;
    if (!rewrite) {
        position = stream.Tell();
        return stream.Write(bytes, size);
    }
    // The caller's position must come from an earlier first write to the same stream. On a failed
    // seek nothing is written, and the mark keeps the target from being replaced.
    if (!stream.Seek(position)) {
        stream.MarkFailed();
        return ZrmResult::Short;
    }
    const ZrmResult result = stream.Write(bytes, size);
    if (!stream.SeekToEnd()) {
        stream.MarkFailed();
        // The bytes may be in place, but the stream is not at its end, so Done would let the next
        // write land over existing data.
        return result == ZrmResult::Done ? ZrmResult::PartWritten : result;
    }
    return result;
}

void CZrmElement::SetHead(std::int32_t id, std::string_view name)
{
    m_nId = id;
    m_strName = ZrmElementName(name);
}

// Assigning a default object also clears the remembered header position, not just the visible
// fields.
void CZrmElement::ResetHead()
{
    *this = CZrmElement();
}

void CZrmElement::SetDataSize(std::int64_t size)
{
    // The header holds an int32; a larger element keeps the largest value it can.
    m_nDataSize = static_cast<std::int32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
}

ZrmResult CZrmElement::WriteElementHeader(CZrmBinaryStream& stream, bool rewrite, std::int32_t recordCount)
{
    // Id at 0, name at 4 to 131, data size at 132 and record count at 136 make up the 140 bytes,
    // matching ZrmReadElementHeader.
    std::uint8_t bytes[ZRM_ELEMENT_HEADER_SIZE];
    ZrmBytes::PutInt32(bytes, m_nId);
    ZrmBytes::PutText(bytes + 4, 128, m_strName);
    ZrmBytes::PutInt32(bytes + 132, m_nDataSize);
    ZrmBytes::PutInt32(bytes + 136, recordCount);
    return ZrmWriteAt(stream, rewrite, m_nHeaderPosition, bytes, sizeof(bytes));
}
