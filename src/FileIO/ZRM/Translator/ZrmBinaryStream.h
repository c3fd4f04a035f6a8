#pragma once
// The byte stream under the binary ZRM pair (.zrb/.zrn), the result codes its
// readers and writers give, and the little-endian field helpers they share.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Result codes of the binary reader and writer (callers compare the numbers).
enum class ZrmResult : int
{
    Done = 0,
    // No open stream, or the file does not open.
    NoStream = 2,
    // No room for a record; also a table without fields whose header announces records.
    NoMemory = 3,
    // Reading: the file ends before the bytes needed. Writing: nothing was written.
    Short = 4,
    // A negative count, a record size below 16, a field layout that cannot be, or a
    // geometry block whose counts do not describe its bytes.
    BadSize = 5,
    // A geometry block whose kind code is not a kind (or no geometry at all).
    BadKind = 6,
    // A geometry block other than POINT whose kind is not in the layer's kind mask.
    KindNotInMask = 7,
    // Writing: only part of the bytes was written.
    PartWritten = 20,
    // Reading the header: the magic does not match.
    NotZrmBinary = 20,
    BadVersion = 21,
    BigEndian = 22,
    // A layer whose dimension is not 2.
    BadDimension = 23,
};

// One open binary file, read or written sequentially. Reading knows the file size,
// so a reader can check a count against the bytes that are left before it
// allocates anything. Writing goes to a file beside the target, which replaces the
// target only when the stream is closed after a write without failure.
class CZrmBinaryStream
{
public:
    CZrmBinaryStream() = default;
    ~CZrmBinaryStream();
    CZrmBinaryStream(const CZrmBinaryStream&) = delete;
    CZrmBinaryStream& operator=(const CZrmBinaryStream&) = delete;

    bool OpenForReading(const std::string& path);
    bool OpenForWriting(const std::string& path);
    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsWriting() const { return m_bWriting; }

    // Closes the stream. A write stream is moved over its target unless a write
    // failed (then the target is left as it was); false when finishing the file or
    // moving it failed.
    bool Close();

    // Reads exactly `size` bytes: Done, or Short when the file ends first.
    ZrmResult Read(void* buffer, std::size_t size);
    // Writes the bytes with one call: Done, Short when nothing was written,
    // PartWritten when only some were. Any failure marks the stream failed.
    ZrmResult Write(const void* buffer, std::size_t size);
    // Reads an int32 count and that many entries of entrySize bytes: BadSize for a
    // negative count, Short when the file holds fewer bytes (checked before anything
    // is allocated for them).
    ZrmResult ReadCounted(std::size_t entrySize, std::int32_t& count, std::vector<std::uint8_t>& entries);
    // Bytes between the read position and the end of the file.
    std::uint64_t Remaining() const
    {
        const auto position = static_cast<std::uint64_t>(m_nPosition);
        return position < m_nSize ? m_nSize - position : 0;
    }

    std::int64_t Tell() const { return m_nPosition; }
    // The size of the file read.
    std::uint64_t Size() const { return m_nSize; }
    bool Seek(std::int64_t position);
    bool SeekToEnd();

    // A write that was refused or failed: the target must not be replaced.
    void MarkFailed() { m_bFailed = true; }
    bool HasFailed() const { return m_bFailed; }

    // The name written beside a target while it is being written.
    static std::string WorkingPath(const std::string& path) { return path + ".tmp"; }

private:
    std::FILE* m_pFile = nullptr;
    bool m_bWriting = false;
    bool m_bFailed = false;
    std::string m_strTarget;
    std::int64_t m_nPosition = 0;
    std::uint64_t m_nSize = 0;
};

// Little-endian fields in a byte buffer; the caller keeps offsets inside the buffer.
namespace ZrmBytes {

inline void PutInt16(std::uint8_t* p, std::int16_t value)
{
    const auto v = static_cast<std::uint16_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutInt32(std::uint8_t* p, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void PutDouble(std::uint8_t* p, double value)
{
    const auto v = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::int16_t GetInt16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline std::int32_t GetInt32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int32_t>(v);
}

inline double GetDouble(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return std::bit_cast<double>(v);
}

// Writes UTF-8 text as CP949 into a character field of `fieldSize` bytes: cut at a
// character boundary to fieldSize - 1 bytes, zero-filled after it.
void PutText(std::uint8_t* p, std::size_t fieldSize, std::string_view utf8);
// Reads a character field: the bytes up to the first zero (at most fieldSize - 1),
// as UTF-8.
std::string GetText(const std::uint8_t* p, std::size_t fieldSize);

} // namespace ZrmBytes
