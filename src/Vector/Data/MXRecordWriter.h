#pragma once
// Writes binary records field by field: little-endian integers, IEEE doubles, no
// padding, and the four length-prefixed string forms (CP949 in the file, UTF-8 in
// the program). Output goes to memory, or through a buffer to a file descriptor the
// caller opened and closes; a failed or short write to the file is remembered and
// reported by Flush and IsGood, so section writers can give up with a failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CMXVertex;
class CMXMBR;
class CMXVertexList;

class CMXRecordWriter
{
public:
    // Collects the bytes in memory (Bytes()).
    CMXRecordWriter() = default;
    // Writes to the open descriptor; the caller keeps ownership of it.
    explicit CMXRecordWriter(int fd);
    ~CMXRecordWriter();
    CMXRecordWriter(const CMXRecordWriter&) = delete;
    CMXRecordWriter& operator=(const CMXRecordWriter&) = delete;

    void WriteBytes(const void* data, std::size_t size);
    void WriteByte(std::uint8_t value);
    void WriteInt16(std::int16_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteInt32(std::int32_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteDouble(double value);
    void WriteVertex(const CMXVertex& value);
    void WriteMBR(const CMXMBR& value);
    // A signed 32-bit count, then the vertices.
    void WriteVertexList(const CMXVertexList& list);

    // The four string forms. Text longer than a length field can count is cut at
    // the last whole CP949 character that fits.
    void WriteCountedString(std::string_view utf8);
    void WriteOptionalCountedString(std::string_view utf8);
    void WriteLongCountedString(std::string_view utf8);
    void WriteOptionalLongCountedString(std::string_view utf8);

    // Sends buffered bytes to the file; false once any write has failed.
    bool Flush();
    bool IsGood() const { return m_bGood; }
    // The system's error number of the first failed write; 0 while none failed.
    int GetErrorNumber() const { return m_nErrno; }
    // Bytes accepted so far (written or buffered).
    std::size_t GetWrittenCount() const { return m_nWritten; }
    // Memory output (unflushed bytes when writing to a file).
    const std::string& Bytes() const { return m_buffer; }

private:
    void WriteLittleEndian(std::uint64_t value, int width);
    void WriteString(std::string_view utf8, std::size_t maxLength, int lengthWidth, bool terminatorAlways);

    int m_nFd = -1;
    std::string m_buffer;
    std::size_t m_nWritten = 0;
    bool m_bGood = true;
    int m_nErrno = 0;
};
