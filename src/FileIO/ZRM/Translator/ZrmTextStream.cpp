/*
 * Streams text through one buffer held by the stream, which either reads a file or writes to a
 * file or to memory. Reading refills the buffer chunk by chunk and keeps a few consumed bytes so
 * they can be put back. Writing gathers bytes until a flush, and a failed write is remembered in
 * m_bFailed instead of being returned. Close is where the writer learns of that failure: a file
 * grows under a working path and takes its final name there if everything succeeded.
 */
#include "FileIO/ZRM/Translator/ZrmTextStream.h"

#include "FileIO/ZRM/Translator/ZrmBinaryStream.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;
constexpr std::size_t WRITE_BUFFER = 256 * 1024;

} // namespace

CZrmTextStream::~CZrmTextStream()
{
    Close();
}

bool CZrmTextStream::OpenForReading(const std::string& path)
{
    Close();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // On Linux, fopen can open a directory for reading, so the type is checked here and not left
    // to the first read.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return false;
    }
    // The stream does its own buffering.
    std::setvbuf(file, nullptr, _IONBF, 0);
    m_pFile = file;
    m_bWriting = false;
    m_bFailed = false;
    m_bReachedEnd = false;
    m_bStopped = false;
    m_strPath = path;
    m_buffer = std::make_unique_for_overwrite<char[]>(PUT_BACK_LIMIT + READ_CHUNK);
    // Equal pointers mean an empty buffer, so the first Refill has nothing to keep and reads to
    // the buffer's start.
    m_pPosition = m_pEnd = m_buffer.get();
    m_nBytesBefore = 0;
    return true;
}

bool CZrmTextStream::OpenForWriting(const std::string& path)
{
    Close();
    // m_strPath holds the final path while the bytes go to the working path, so a file already at
    // the final path stays intact until Close renames over it.
    std::FILE* file = std::fopen(CZrmBinaryStream::WorkingPath(path).c_str(), "wb");
    if (file == nullptr)
        return false;
    // The stream does its own buffering: most writes are a line of a few bytes.
    std::setvbuf(file, nullptr, _IONBF, 0);
    m_pFile = file;
    StartWriting(path);
    return true;
}

bool CZrmTextStream::OpenForMemory(const std::string& path)
{
    Close();
    m_bMemory = true;
    m_memory.clear();
    StartWriting(path);
    return true;
}

void CZrmTextStream::StartWriting(const std::string& path)
{
    m_buffer = std::make_unique_for_overwrite<char[]>(WRITE_BUFFER);
    m_nWriteLength = 0;
    m_nWriteRoom = WRITE_BUFFER;
    m_bWriting = true;
    m_bFailed = false;
    m_bReachedEnd = false;
    m_strPath = path;
}

// Works before or after Close, because Close flushes into m_memory and leaves it filled. Taking
// the bytes while still open lets writing go on from an empty string.
std::string CZrmTextStream::TakeWritten()
{
    if (m_bMemory)
        FlushWrites();
    std::string bytes = std::move(m_memory);
    m_memory.clear();
    return bytes;
}

bool CZrmTextStream::Close()
{
    if (m_bMemory) {
        FlushWrites();
        m_bMemory = false;
        m_bWriting = false;
        m_nWriteLength = m_nWriteRoom = 0;
        m_buffer.reset();
        return !m_bFailed;
    }
    if (m_pFile == nullptr)
        return true;
    if (m_bWriting)
        FlushWrites();
    m_nWriteLength = m_nWriteRoom = 0;
    bool ok = !(m_bWriting && std::ferror(m_pFile));
    // fclose stands first in the condition so that the file is closed even when an earlier error
    // has already made ok false.
    ok = std::fclose(m_pFile) == 0 && ok;
    m_pFile = nullptr;
    if (m_bWriting) {
        const std::string working = CZrmBinaryStream::WorkingPath(m_strPath);
        if (ok && !m_bFailed)
            ok = std::rename(working.c_str(), m_strPath.c_str()) == 0;
        else
            ok = false;
        if (!ok)
            std::remove(working.c_str());
    }
    m_bWriting = false;
    m_buffer.reset();
    m_pPosition = m_pEnd = nullptr;
    return ok;
}

// Call when the buffer is used up: bytes not yet consumed would be skipped. Returns the first new
// byte already consumed, or END_OF_STREAM, which then repeats.
int CZrmTextStream::Refill()
{
    if (m_pFile == nullptr || m_bWriting || m_bReachedEnd)
        return END_OF_STREAM;
    // Asked once per chunk, not per byte. A stop also sets m_bReachedEnd, so m_bStopped is what
    // tells it from the real end.
    if (m_fnStop && m_fnStop()) {
        m_bStopped = m_bReachedEnd = true;
        return END_OF_STREAM;
    }
    char* buffer = m_buffer.get();
    const auto held = static_cast<std::size_t>(m_pEnd - buffer);
    const std::size_t keep = std::min(held, PUT_BACK_LIMIT);
    // m_nBytesBefore is the file offset of the buffer's first byte. After a full first chunk of
    // 65536 bytes it grows by 65536 less the PUT_BACK_LIMIT bytes kept.
    m_nBytesBefore += static_cast<std::int64_t>(held - keep);
    std::memmove(buffer, m_pEnd - keep, keep);
    const std::size_t read = std::fread(buffer + keep, 1, READ_CHUNK, m_pFile);
    m_pPosition = buffer + keep;
    m_pEnd = m_pPosition + read;
    if (read == 0) {
        m_bReachedEnd = true;
        return END_OF_STREAM;
    }
    return static_cast<unsigned char>(*m_pPosition++);
}

std::int64_t CZrmTextStream::LineAt(std::int64_t offset) const
{
    if (m_pFile == nullptr || m_bWriting)
        return 0;
    // Only a message asks for a line, so the line ends are counted then, from the file
    // itself. The last byte read belongs to the line it ends.
    std::int64_t lines = 1;
    char chunk[64 * 1024];
    const std::int64_t end = offset - 1;
    for (std::int64_t at = 0; at < end;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(sizeof(chunk), end - at));
        const ssize_t read = pread(fileno(m_pFile), chunk, wanted, at);
        if (read <= 0)
            break;
        lines += std::count(chunk, chunk + read, '\n');
        at += read;
    }
    return lines;
}

void CZrmTextStream::FlushWrites()
{
    if (m_bMemory)
        m_memory.append(m_buffer.get(), m_nWriteLength);
    else if (m_nWriteLength > 0 && std::fwrite(m_buffer.get(), 1, m_nWriteLength, m_pFile) != m_nWriteLength)
        m_bFailed = true;
    // Emptied even after a short write: those bytes are lost, and m_bFailed makes Close discard
    // the file.
    m_nWriteLength = 0;
}

void CZrmTextStream::WriteThrough(std::string_view bytes)
{
    if (!IsOpen() || !m_bWriting || bytes.empty())
        return;
    // Bytes gathered earlier must go out first to keep the order. After that, up to 262144 bytes
    // are buffered, and a longer piece goes straight to its target.
    FlushWrites();
    if (bytes.size() <= m_nWriteRoom) {
        std::memcpy(m_buffer.get(), bytes.data(), bytes.size());
        m_nWriteLength = bytes.size();
    } else if (m_bMemory) {
        m_memory.append(bytes);
    } else if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size()) {
        m_bFailed = true;
    }
}

void CZrmTextStream::WriteLine(std::string_view bytes)
{
    Write(bytes);
    Write("\r\n");
}

// Leaves a gap to be filled later through WriteAt and returns its offset, or -1 when there is no
// file to seek in, as in memory. With 10 bytes written, Reserve(8) returns 10 and the next write
// lands at 18.
std::int64_t CZrmTextStream::Reserve(std::size_t size)
{
    if (m_pFile == nullptr || !m_bWriting || m_bMemory)
        return -1;
    // Without the flush, ftello would not count the bytes still in m_buffer and the offset would
    // be too low.
    FlushWrites();
    const off_t offset = ftello(m_pFile);
    if (offset < 0 || fseeko(m_pFile, static_cast<off_t>(size), SEEK_CUR) != 0) {
        if (offset >= 0)
            fseeko(m_pFile, offset, SEEK_SET);
        return -1;
    }
    return offset;
}

void CZrmTextStream::WriteAt(std::int64_t offset, std::string_view bytes)
{
    const int descriptor = m_pFile != nullptr ? fileno(m_pFile) : -1;
    while (!bytes.empty()) {
        // pwrite does not move the file position, so later writes continue at the end. It may
        // write less than asked, hence the loop.
        const ssize_t written = descriptor < 0 ? -1 : pwrite(descriptor, bytes.data(), bytes.size(), offset);
        if (written <= 0) {
            m_bFailed = true;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
}
