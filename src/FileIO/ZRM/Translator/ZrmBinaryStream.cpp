/*
 * Carries the binary file bytes through a stdio stream and keeps its own position count beside it.
 * Reading opens the target itself and takes its size, which bounds every counted read. Writing
 * goes to a working file, and closing decides whether that file replaces the target or is removed.
 * Each open closes what was open before, so one object can serve several files in turn. The text
 * helpers at the end convert between UTF-8 and fixed CP949 fields.
 */
#include "FileIO/ZRM/Translator/ZrmBinaryStream.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Encoding.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Large buffers: files are read and written in one sequential pass of small fields.
constexpr std::size_t STREAM_BUFFER_SIZE = 1 << 20;

} // namespace

// The result of Close is lost here, so a writer that must know whether its target was replaced
// calls Close itself first.
CZrmBinaryStream::~CZrmBinaryStream()
{
    Close();
}

bool CZrmBinaryStream::OpenForReading(const std::string& path)
{
    Close();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // Opening a directory for reading can succeed on POSIX, and a pipe has no meaningful size.
    // Remaining depends on st_size, so only regular files pass.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, STREAM_BUFFER_SIZE);
    m_pFile = file;
    m_bWriting = false;
    m_bFailed = false;
    m_nPosition = 0;
    m_nSize = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool CZrmBinaryStream::OpenForWriting(const std::string& path)
{
    Close();
    std::FILE* file = std::fopen(WorkingPath(path).c_str(), "wb");
    if (file == nullptr)
        return false;
    std::setvbuf(file, nullptr, _IOFBF, STREAM_BUFFER_SIZE);
    m_pFile = file;
    m_bWriting = true;
    m_bFailed = false;
    m_strTarget = path;
    m_nPosition = 0;
    m_nSize = 0;
    return true;
}

bool CZrmBinaryStream::Close()
{
    if (m_pFile == nullptr)
        return true;
    // fclose flushes the last buffered bytes, so a full disk may show only here. The rename
    // therefore waits for its result.
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    bool ok = closed;
    if (m_bWriting) {
        const std::string working = WorkingPath(m_strTarget);
        if (closed && !m_bFailed)
            ok = std::rename(working.c_str(), m_strTarget.c_str()) == 0;
        // A stream marked failed skips the rename and loses its working file, yet the result still
        // speaks only of closing. HasFailed keeps its value until the next open and tells the
        // rest.
        if (!ok || m_bFailed)
            std::remove(working.c_str());
    }
    m_bWriting = false;
    m_nPosition = 0;
    m_nSize = 0;
    return ok;
}

ZrmResult CZrmBinaryStream::Read(void* buffer, std::size_t size)
{
    if (m_pFile == nullptr)
        return ZrmResult::NoStream;
    if (size == 0)
        return ZrmResult::Done;
    const std::size_t got = std::fread(buffer, 1, size, m_pFile);
    m_nPosition += static_cast<std::int64_t>(got);
    return got == size ? ZrmResult::Done : ZrmResult::Short;
}

ZrmResult CZrmBinaryStream::ReadCounted(std::size_t entrySize, std::int32_t& count, std::vector<std::uint8_t>& entries)
{
    std::uint8_t countBytes[4];
    const ZrmResult result = Read(countBytes, sizeof(countBytes));
    if (result != ZrmResult::Done)
        return result;
    count = ZrmBytes::GetInt32(countBytes);
    if (count < 0)
        return ZrmResult::BadSize;
    // The product is formed in 64 bits and compared before the resize: a count of 1000 with
    // 16-byte entries needs 16000 bytes left. A count of zero passes and leaves the vector empty.
    if (static_cast<std::uint64_t>(count) * entrySize > Remaining())
        return ZrmResult::Short;
    entries.resize(static_cast<std::size_t>(count) * entrySize);
    return Read(entries.data(), entries.size());
}

ZrmResult CZrmBinaryStream::Write(const void* buffer, std::size_t size)
{
    if (m_pFile == nullptr)
        return ZrmResult::NoStream;
    if (size == 0)
        return ZrmResult::Done;
    const std::size_t written = std::fwrite(buffer, 1, size, m_pFile);
    m_nPosition += static_cast<std::int64_t>(written);
    if (written == size)
        return ZrmResult::Done;
    m_bFailed = true;
    return written == 0 ? ZrmResult::Short : ZrmResult::PartWritten;
}

bool CZrmBinaryStream::Seek(std::int64_t position)
{
    if (m_pFile == nullptr || fseeko(m_pFile, static_cast<off_t>(position), SEEK_SET) != 0)
        return false;
    m_nPosition = position;
    return true;
}

bool CZrmBinaryStream::SeekToEnd()
{
    if (m_pFile == nullptr || fseeko(m_pFile, 0, SEEK_END) != 0)
        return false;
    m_nPosition = static_cast<std::int64_t>(ftello(m_pFile));
    return true;
}

namespace ZrmBytes {

void PutText(std::uint8_t* p, std::size_t fieldSize, std::string_view utf8)
{
    const std::string cp949 = CMXEncoding::ToCp949(utf8);
    // One byte is held back so that the field ends in a zero: 128 bytes hold at most 127 of text.
    // fieldSize must be at least 1, or the subtraction wraps.
    const std::size_t length = ZrmCp949CutLength(cp949, fieldSize - 1);
    std::memcpy(p, cp949.data(), length);
    std::memset(p + length, 0, fieldSize - length);
}

std::string GetText(const std::uint8_t* p, std::size_t fieldSize)
{
    std::size_t length = 0;
    while (length + 1 < fieldSize && p[length] != 0)
        ++length;
    return CMXEncoding::FromCp949(std::string_view(reinterpret_cast<const char*>(p), length));
}

} // namespace ZrmBytes
