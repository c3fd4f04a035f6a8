/*
 * Turns typed values into record bytes and gathers them in one buffer. Every field method ends in
 * WriteBytes, which appends to the buffer and, when a descriptor was given, passes it on through
 * Flush once it has grown large enough. Without a descriptor the buffer simply keeps growing and
 * is the result. The first failed write sets a lasting flag; later fields are still accepted and
 * counted but go nowhere, so a caller may write a whole section and test the outcome once at the
 * end.
 */
#include "Vector/Data/MXRecordWriter.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXDatatype.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <limits>
#include <unistd.h>

namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

// Longest prefix of a CP949 text of at most maxLength bytes that ends on a whole
// character (a lead byte 0x81..0xFE always takes the following byte with it).
std::size_t WholeCharacterPrefix(std::string_view cp949, std::size_t maxLength)
{
    // With maxLength 3 and two double-byte characters (4 bytes), length goes to 2, then 2 + 2
    // exceeds 3 and the result is 2. A lead byte that is the last byte of the text counts as one
    // byte wide.
    std::size_t length = 0;
    while (length < cp949.size()) {
        const auto byte = static_cast<unsigned char>(cp949[length]);
        const std::size_t width = (byte >= 0x81 && byte <= 0xFE && length + 1 < cp949.size()) ? 2 : 1;
        if (length + width > maxLength)
            break;
        length += width;
    }
    return length;
}

} // namespace

CMXRecordWriter::CMXRecordWriter(int fd) : m_nFd(fd) {}

CMXRecordWriter::~CMXRecordWriter()
{
    // The result is lost here, so a caller that must know whether the last bytes reached the file
    // calls Flush before the writer goes away.
    Flush();
}

void CMXRecordWriter::WriteBytes(const void* data, std::size_t size)
{
    m_buffer.append(static_cast<const char*>(data), size);
    // Counts the bytes accepted, also after a write has failed; it is no proof of what the file
    // holds.
    m_nWritten += size;
    if (m_nFd >= 0 && m_buffer.size() >= kFlushThreshold)
        Flush();
}

void CMXRecordWriter::WriteLittleEndian(std::uint64_t value, int width)
{
    // Width is at most 8. The value 0x0102 with width 2 is stored as 02 01, whatever the byte
    // order of the machine.
    unsigned char bytes[8];
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    WriteBytes(bytes, static_cast<std::size_t>(width));
}

void CMXRecordWriter::WriteByte(std::uint8_t value)
{
    WriteLittleEndian(value, 1);
}

void CMXRecordWriter::WriteInt16(std::int16_t value)
{
    // The cast to the unsigned type of the same width keeps the bit pattern of a negative value:
    // -2 becomes 0xFFFE, stored as FE FF.
    WriteLittleEndian(static_cast<std::uint16_t>(value), 2);
}

void CMXRecordWriter::WriteUInt16(std::uint16_t value)
{
    WriteLittleEndian(value, 2);
}

void CMXRecordWriter::WriteInt32(std::int32_t value)
{
    WriteLittleEndian(static_cast<std::uint32_t>(value), 4);
}

void CMXRecordWriter::WriteUInt32(std::uint32_t value)
{
    WriteLittleEndian(value, 4);
}

void CMXRecordWriter::WriteDouble(double value)
{
    WriteLittleEndian(std::bit_cast<std::uint64_t>(value), 8);
}

void CMXRecordWriter::WriteVertex(const CMXVertex& value)
{
    WriteDouble(value.x);
    WriteDouble(value.y);
    WriteDouble(value.z);
}

void CMXRecordWriter::WriteMBR(const CMXMBR& value)
{
    WriteVertex(value.m_vtMin);
    WriteVertex(value.m_vtMax);
}

void CMXRecordWriter::WriteVertexList(const CMXVertexList& list)
{
    // A negative count is written as 0, so the stored count always equals the number of vertices
    // that follow.
    const int count = list.m_nCount > 0 ? list.m_nCount : 0;
    WriteInt32(count);
    // Encoded in blocks: one buffer append per block instead of three per vertex.
    constexpr int kBlock = 64;
    unsigned char block[kBlock * 24];
    for (int first = 0; first < count; first += kBlock) {
        // The last block may be short: 130 vertices go out as 64, 64 and 2. The bytes are those
        // WriteVertex would give.
        const int n = std::min(kBlock, count - first);
        unsigned char* out = block;
        for (int i = first; i < first + n; ++i)
            for (double value : {list.m_arrVertex[i].x, list.m_arrVertex[i].y, list.m_arrVertex[i].z}) {
                const auto bits = std::bit_cast<std::uint64_t>(value);
                for (int b = 0; b < 8; ++b)
                    *out++ = static_cast<unsigned char>(bits >> (8 * b));
            }
        WriteBytes(block, static_cast<std::size_t>(n) * 24);
    }
}

void CMXRecordWriter::WriteString(std::string_view utf8, std::size_t maxLength, int lengthWidth, bool terminatorAlways)
{
    const std::string cp949 = CMXEncoding::ToCp949(utf8);
    // The stored text ends at its first NUL when read, so the length stops there too.
    const std::string_view text = std::string_view(cp949).substr(0, cp949.find('\0'));
    const std::size_t length = WholeCharacterPrefix(text, maxLength);
    // The length leaves out the terminating NUL. "hi" with width 2 becomes 02 00 68 69 00; an
    // empty text is 00 00, followed by a NUL only when terminatorAlways is set.
    WriteLittleEndian(length, lengthWidth);
    if (length == 0 && !terminatorAlways)
        return;
    WriteBytes(text.data(), length);
    WriteByte(0);
}

void CMXRecordWriter::WriteCountedString(std::string_view utf8)
{
    WriteString(utf8, std::numeric_limits<std::uint16_t>::max(), 2, true);
}

void CMXRecordWriter::WriteOptionalCountedString(std::string_view utf8)
{
    WriteString(utf8, std::numeric_limits<std::uint16_t>::max(), 2, false);
}

void CMXRecordWriter::WriteLongCountedString(std::string_view utf8)
{
    // One below the largest signed 32-bit value, so that the length plus its NUL still fits that
    // type.
    WriteString(utf8, std::numeric_limits<std::int32_t>::max() - 1, 4, true);
}

void CMXRecordWriter::WriteOptionalLongCountedString(std::string_view utf8)
{
    WriteString(utf8, std::numeric_limits<std::int32_t>::max() - 1, 4, false);
}

bool CMXRecordWriter::Flush()
{
    if (m_nFd < 0)
        return m_bGood;
    std::size_t done = 0;
    // A write may take only part of the bytes, so the loop goes on from done. After a failure the
    // loop is never entered again, which keeps m_nErrno at the first error.
    while (m_bGood && done < m_buffer.size()) {
        const ssize_t n = ::write(m_nFd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so EIO stands in for it.
        if (n <= 0) {
            m_bGood = false;
            m_nErrno = n < 0 ? errno : EIO;
        } else
            done += static_cast<std::size_t>(n);
    }
    // Emptied after a failure too: the unwritten bytes are dropped, and the buffer cannot grow
    // without limit while a caller goes on writing.
    m_buffer.clear();
    return m_bGood;
}
