#pragma once
// One file of a text ZRM map (.zrm or .zra), read or written sequentially in
// bytes (CP949, as the file holds them). Reading goes through a buffer that keeps
// a few bytes of history, so the tokenizer can give back up to two characters;
// writing goes to a file beside the target, which replaces the target only when
// the stream is closed without a write failure.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class CZrmTextStream
{
public:
    static constexpr int END_OF_STREAM = -1;
    // Bytes that can always be given back after they were read.
    static constexpr std::size_t PUT_BACK_LIMIT = 16;

    CZrmTextStream() = default;
    ~CZrmTextStream();
    CZrmTextStream(const CZrmTextStream&) = delete;
    CZrmTextStream& operator=(const CZrmTextStream&) = delete;

    bool OpenForReading(const std::string& path);
    bool OpenForWriting(const std::string& path);
    // Writing into memory rather than a file; the path only names it in messages.
    // TakeWritten gives the bytes written so far.
    bool OpenForMemory(const std::string& path);
    std::string TakeWritten();
    // Writing into memory: room for this many bytes, taken at once, so that a large
    // piece is not moved as it grows.
    void ReserveMemory(std::size_t bytes) { m_memory.reserve(bytes); }
    bool IsOpen() const { return m_pFile != nullptr || m_bMemory; }
    bool IsWriting() const { return m_bWriting; }
    const std::string& GetPath() const { return m_strPath; }
    // Closes the stream; a written file replaces its target unless a write failed.
    // False when finishing or moving the written file failed.
    bool Close();

    // The next byte (0..255), or END_OF_STREAM.
    int Get()
    {
        if (m_pPosition < m_pEnd)
            return static_cast<unsigned char>(*m_pPosition++);
        return Refill();
    }
    // Gives back the last `count` bytes read (at most PUT_BACK_LIMIT, and never more
    // than were read).
    void PutBack(std::size_t count = 1) { m_pPosition -= count; }
    // The unread bytes of the buffer, for readers that scan them in place, and the
    // position after what such a reader took.
    const char* Position() const { return m_pPosition; }
    const char* BufferEnd() const { return m_pEnd; }
    void SetPosition(const char* position) { m_pPosition = position; }
    // True once a read has met the end of the file.
    bool HasReachedEnd() const { return m_bReachedEnd; }
    // Asked before each further part of the file is read: true ends the reading there,
    // as if the file ended (WasStopped then tells it apart from the file's own end).
    void StopWhen(std::function<bool()> stop) { m_fnStop = std::move(stop); }
    bool WasStopped() const { return m_bStopped; }
    // The 1-based line of the last byte read (1 before anything was read). It counts
    // the line ends from the file's start: for messages only.
    std::int64_t CurrentLine() const { return LineAt(ReadOffset()); }
    // How many bytes of the file have been read: a cheap mark of a place whose line a
    // later message may want (LineAt).
    std::int64_t ReadOffset() const { return m_buffer ? m_nBytesBefore + (m_pPosition - m_buffer.get()) : 0; }
    // The line of the last byte before `offset` bytes had been read.
    std::int64_t LineAt(std::int64_t offset) const;

    // Appends bytes to the written file.
    void Write(std::string_view bytes)
    {
        if (m_nWriteRoom != 0 && bytes.size() <= m_nWriteRoom - m_nWriteLength) {
            std::memcpy(m_buffer.get() + m_nWriteLength, bytes.data(), bytes.size());
            m_nWriteLength += bytes.size();
            return;
        }
        WriteThrough(bytes);
    }
    // Appends bytes and a CR LF line end.
    void WriteLine(std::string_view bytes);
    // The written file is incomplete: Close keeps the target as it was.
    void MarkFailed() { m_bFailed = true; }

    // Writing to a file: room for `size` bytes after everything written so far, which
    // later writes then follow. The bytes go in with WriteAt, from any thread, while
    // this thread writes on. The room's offset in the file, or -1 for a stream that
    // writes into memory or whose file cannot say where it stands (nothing is reserved).
    std::int64_t Reserve(std::size_t size);
    // Writes the bytes at the offset, as Reserve gave it; a failure marks the stream.
    void WriteAt(std::int64_t offset, std::string_view bytes);

private:
    int Refill();
    // The write buffer and state of a stream just opened for writing, to a file or memory.
    void StartWriting(const std::string& path);
    // Empties the write buffer into the file, then keeps the bytes (or writes them
    // straight on when they would not fit).
    void WriteThrough(std::string_view bytes);
    void FlushWrites();

    std::FILE* m_pFile = nullptr;
    bool m_bWriting = false;
    std::atomic<bool> m_bFailed = false;
    bool m_bReachedEnd = false;
    bool m_bStopped = false;
    std::function<bool()> m_fnStop;
    bool m_bMemory = false;
    std::string m_memory;
    std::string m_strPath;
    std::unique_ptr<char[]> m_buffer;
    const char* m_pPosition = nullptr;
    const char* m_pEnd = nullptr;
    // File offset of the first byte in the buffer.
    std::int64_t m_nBytesBefore = 0;
    // Writing: bytes held in the buffer, and its size (0 when not writing).
    std::size_t m_nWriteLength = 0;
    std::size_t m_nWriteRoom = 0;
};
