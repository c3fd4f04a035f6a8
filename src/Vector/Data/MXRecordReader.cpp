#include "Vector/Data/MXRecordReader.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXReadReport.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <sys/mman.h>
#include <utility>

namespace {

std::uint64_t LoadLittleEndian(const unsigned char* bytes, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

bool IsStorableCoordinate(double value)
{
    return MXIsUsableCoordinate(value) || std::fabs(value) == std::numeric_limits<double>::max();
}

bool IsStorablePosition(const CMXVertex& vertex)
{
    return IsStorableCoordinate(vertex.x) && IsStorableCoordinate(vertex.y) && IsStorableCoordinate(vertex.z);
}

} // namespace

int CMXRecordReader::Open(const std::string& path)
{
    Close();
    if (!m_file.Open(path) || m_file.Size() == 0) {
        m_file.Close();
        return MX_RESULT_FAILURE;
    }
    m_pView = m_file.Data();
    m_nSize = m_file.Size();
    // Records are read from the start to the end: the pages are mapped in one call rather
    // than one fault at a time. A kernel without the request maps them on demand.
#ifdef MADV_POPULATE_READ
    ::madvise(const_cast<unsigned char*>(m_pView), m_nSize, MADV_POPULATE_READ);
#endif
    return MX_RESULT_SUCCESS;
}

void CMXRecordReader::AttachBuffer(const void* data, std::size_t size)
{
    Close();
    // A zero-length buffer still counts as open, with nothing left to read.
    static const unsigned char kNothing = 0;
    m_pView = data ? static_cast<const unsigned char*>(data) : &kNothing;
    m_nSize = data ? size : 0;
}

int CMXRecordReader::Close()
{
    m_file.Close();
    m_pView = nullptr;
    m_nSize = 0;
    m_nOffset = 0;
    return MX_RESULT_SUCCESS;
}

bool CMXRecordReader::Seek(std::size_t offset)
{
    if (offset > m_nSize)
        return false;
    m_nOffset = offset;
    return true;
}

bool CMXRecordReader::HasRoomFor(std::int64_t count, std::size_t elementSize) const
{
    if (count < 0)
        return false;
    if (count == 0 || elementSize == 0)
        return true;
    return static_cast<std::uint64_t>(count) <= GetRemains() / elementSize;
}

bool CMXRecordReader::Read(void* destination, std::size_t size)
{
    if (size > GetRemains())
        return false;
    if (size > 0)
        std::memcpy(destination, m_pView + m_nOffset, size);
    m_nOffset += size;
    return true;
}

bool CMXRecordReader::Take(std::size_t size, const unsigned char*& bytes)
{
    if (size > GetRemains())
        return false;
    bytes = m_pView + m_nOffset;
    m_nOffset += size;
    return true;
}

bool CMXRecordReader::ReadByte(std::uint8_t& value)
{
    return Read(&value, 1);
}

bool CMXRecordReader::ReadInt16(std::int16_t& value)
{
    std::uint16_t raw = 0;
    if (!ReadUInt16(raw))
        return false;
    value = static_cast<std::int16_t>(raw);
    return true;
}

bool CMXRecordReader::ReadUInt16(std::uint16_t& value)
{
    const unsigned char* bytes = nullptr;
    if (!Take(2, bytes))
        return false;
    value = static_cast<std::uint16_t>(LoadLittleEndian(bytes, 2));
    return true;
}

bool CMXRecordReader::ReadInt32(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!ReadUInt32(raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool CMXRecordReader::ReadUInt32(std::uint32_t& value)
{
    const unsigned char* bytes = nullptr;
    if (!Take(4, bytes))
        return false;
    value = static_cast<std::uint32_t>(LoadLittleEndian(bytes, 4));
    return true;
}

bool CMXRecordReader::ReadDouble(double& value)
{
    const unsigned char* bytes = nullptr;
    if (!Take(8, bytes))
        return false;
    value = std::bit_cast<double>(LoadLittleEndian(bytes, 8));
    return true;
}

bool CMXRecordReader::ReadVertex(CMXVertex& value)
{
    if (!HasRoomFor(3, 8))
        return false;
    ReadDouble(value.x);
    ReadDouble(value.y);
    ReadDouble(value.z);
    return true;
}

bool CMXRecordReader::ReadPosition(CMXVertex& value)
{
    const std::size_t start = m_nOffset;
    CMXVertex read;
    if (!ReadVertex(read))
        return false;
    if (!IsStorablePosition(read)) {
        m_nOffset = start;
        return false;
    }
    value = read;
    return true;
}

bool CMXRecordReader::ReadMBR(CMXMBR& value)
{
    if (!HasRoomFor(6, 8))
        return false;
    ReadVertex(value.m_vtMin);
    ReadVertex(value.m_vtMax);
    return true;
}

bool CMXRecordReader::ReadVertexList(CMXVertexList& list)
{
    const std::size_t start = m_nOffset;
    std::int32_t count = 0;
    if (!ReadInt32(count) || !HasRoomFor(count, 24)) {
        m_nOffset = start;
        return false;
    }
    CMXVertexList read;
    read.m_nCount = count;
    read.AllocVertices(count);
    // The room is checked: decode the whole array straight from the view.
    const unsigned char* bytes = m_pView + m_nOffset;
    for (int i = 0; i < count; ++i, bytes += 24) {
        CMXVertex& vertex = read.m_arrVertex[i];
        vertex.x = std::bit_cast<double>(LoadLittleEndian(bytes, 8));
        vertex.y = std::bit_cast<double>(LoadLittleEndian(bytes + 8, 8));
        vertex.z = std::bit_cast<double>(LoadLittleEndian(bytes + 16, 8));
        if (!IsStorablePosition(vertex)) {
            m_nOffset = start;
            return false;
        }
    }
    m_nOffset += static_cast<std::size_t>(count) * 24;
    list = std::move(read);
    return true;
}

bool CMXRecordReader::ReadStringBody(std::int64_t length, bool terminatorAlways, std::string& text)
{
    if (length < 0)
        return false;
    if (length == 0 && !terminatorAlways) {
        text.clear();
        return true;
    }
    if (!HasRoomFor(length + 1, 1))
        return false;
    const auto* begin = reinterpret_cast<const char*>(m_pView + m_nOffset);
    std::string_view stored(begin, static_cast<std::size_t>(length));
    // The text ends at its first NUL, as it always has for the programs that read it.
    stored = stored.substr(0, stored.find('\0'));
    text = CMXEncoding::FromCp949(stored);
    m_nOffset += static_cast<std::size_t>(length) + 1;
    return true;
}

bool CMXRecordReader::ReadString(int lengthWidth, bool terminatorAlways, std::string& text)
{
    const std::size_t start = m_nOffset;
    std::int64_t length = 0;
    bool ok = false;
    if (lengthWidth == 2) {
        std::uint16_t shortLength = 0;
        ok = ReadUInt16(shortLength);
        length = shortLength;
    } else {
        std::int32_t longLength = 0;
        ok = ReadInt32(longLength);
        length = longLength;
    }
    if (ok && ReadStringBody(length, terminatorAlways, text))
        return true;
    m_nOffset = start;
    return false;
}

bool CMXRecordReader::ReadCountedString(std::string& text)
{
    return ReadString(2, true, text);
}

bool CMXRecordReader::ReadOptionalCountedString(std::string& text)
{
    return ReadString(2, false, text);
}

bool CMXRecordReader::ReadLongCountedString(std::string& text)
{
    return ReadString(4, true, text);
}

bool CMXRecordReader::ReadOptionalLongCountedString(std::string& text)
{
    return ReadString(4, false, text);
}

int MXPeekEntityType(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    std::int32_t type = 0;
    if (!reader.ReadInt32(type))
        return 0;
    reader.Seek(start);
    return type;
}
