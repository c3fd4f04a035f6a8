#pragma once
// Reads binary records (little-endian fields, no padding, length-prefixed strings)
// from one file, or from a buffer the caller keeps.
//
// A file is read in windows of a few hundred kilobytes that are read into one buffer
// and reused, not mapped: copying into a buffer the cache already holds is several
// times faster than touching a large mapping page by page, and the file's size is
// never held in memory at once. A record larger than the window widens it.
//
// Every read checks the bytes that are left first: a read that asks for more fails,
// copies nothing and leaves the position where it was, so a truncated or damaged
// record can never make a reader run past the end of the view. Counts read from a
// record are checked against the remaining bytes before anything is allocated.
//
// Each file that is read gets its own reader object, so a record function always
// reads the file its caller opened. Holding a file against other programs is a
// separate matter (CMXFileLock).
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CMXVertex;
class CMXMBR;
class CMXVertexList;

class CMXRecordReader
{
public:
    CMXRecordReader();
    CMXRecordReader(const CMXRecordReader&) = delete;
    CMXRecordReader& operator=(const CMXRecordReader&) = delete;
    ~CMXRecordReader();

    // Closes what was open, then opens the file for reading. MX_RESULT_FAILURE when the
    // file is missing, is not a regular file, cannot be read or is empty.
    int Open(const std::string& path);
    // Reads from bytes the caller owns and keeps alive while reading.
    void AttachBuffer(const void* data, std::size_t size);
    // Harmless when nothing is open; always MX_RESULT_SUCCESS.
    int Close();
    bool IsOpen() const { return m_nFd >= 0 || m_pBuffer != nullptr; }

    // Adds the bytes taken from the file from now on to the counter (null: none), which
    // another thread may watch to show how far the reading is.
    void CountBytesReadInto(std::atomic<std::uint64_t>* pCounter) { m_pBytesRead = pCounter; }
    // Asked before each further part of the file is taken in (not before the first): true
    // stops the reading there, as if the file ended (null: the reading goes to the end).
    // Another thread's request to stop reaches a long read this way, as does the operator's
    // Cancel of the operation the reading thread works for (MXCancelRequested).
    void StopWhen(std::function<bool()> fnStop) { m_fnStop = std::move(fnStop); }
    std::size_t GetSize() const { return m_nSize; }
    std::size_t GetOffset() const { return m_nOffset; }
    std::size_t GetRemains() const { return m_nSize - m_nOffset; }
    // Back to an earlier position (a record that failed half way); false beyond the end.
    bool Seek(std::size_t offset);
    // True when count elements of elementSize bytes each are still there; a negative
    // count is never there.
    bool HasRoomFor(std::int64_t count, std::size_t elementSize) const;

    // Copies size bytes and advances; false, nothing copied, when fewer remain.
    bool Read(void* destination, std::size_t size);
    // Copies the size bytes from the offset on, leaving the position alone; false when
    // they are not all there. Several threads may call it at once.
    bool ReadAt(std::size_t offset, void* destination, std::size_t size) const;

    // The fixed-size fields are read inline: a record is mostly these.
    bool ReadByte(std::uint8_t& value) { return ReadField(value); }
    bool ReadInt16(std::int16_t& value) { return ReadField(value); }
    bool ReadUInt16(std::uint16_t& value) { return ReadField(value); }
    bool ReadInt32(std::int32_t& value) { return ReadField(value); }
    bool ReadUInt32(std::uint32_t& value) { return ReadField(value); }
    bool ReadDouble(double& value) { return ReadField(value); }
    bool ReadVertex(CMXVertex& value);
    // A vertex of an entity's geometry. False, nothing consumed, when a coordinate is no
    // number a map can hold (not finite, or beyond the coordinate limit); the unset
    // marker (+-DBL_MAX) passes.
    bool ReadPosition(CMXVertex& value);
    bool ReadMBR(CMXMBR& value);
    // A signed 32-bit count followed by that many vertices. The list is replaced only
    // when the whole array was there and every vertex passes ReadPosition's rule.
    bool ReadVertexList(CMXVertexList& list);
    // The coordinate ReadPosition or ReadVertexList last refused, since the last call of
    // ForgetRefusedCoordinate: a record that failed for it alone is whole and sound
    // otherwise, and a reader may pass over it.
    const std::optional<double>& RefusedCoordinate() const { return m_refusedCoordinate; }
    void ForgetRefusedCoordinate() { m_refusedCoordinate.reset(); }

    // The four string forms. Text is stored in CP949 and returned as UTF-8; the
    // length counts CP949 bytes and the terminating NUL follows the characters.
    // The optional forms read an absent string (length 0) as an empty one.
    bool ReadCountedString(std::string& text);
    bool ReadOptionalCountedString(std::string& text);
    bool ReadLongCountedString(std::string& text);
    bool ReadOptionalLongCountedString(std::string& text);

private:
    // The next size bytes (size no more than remain), read into the window when they
    // are not all there; null when the file cannot give them (a read error, or a file
    // cut short since it was opened). The position is not moved.
    const unsigned char* Peek(std::size_t size);
    // The next size bytes, which the position then passes; false, nothing passed, when
    // fewer remain or they cannot be read.
    bool Take(std::size_t size, const unsigned char*& bytes)
    {
        // Most reads lie inside the window (or the caller's buffer).
        if (m_nOffset >= m_nWindowStart && size <= m_nWindowSize &&
            m_nOffset - m_nWindowStart <= m_nWindowSize - size) {
            bytes = m_pWindowBytes + (m_nOffset - m_nWindowStart);
            m_nOffset += size;
            return true;
        }
        return TakeOutsideWindow(size, bytes);
    }
    bool TakeOutsideWindow(std::size_t size, const unsigned char*& bytes);
    // A little-endian field of the value's size.
    template <typename T> bool ReadField(T& value)
    {
        const unsigned char* bytes = nullptr;
        if (!Take(sizeof(T), bytes))
            return false;
        static_assert(std::endian::native == std::endian::little, "fields are stored little-endian");
        std::memcpy(&value, bytes, sizeof(T));
        return true;
    }
    // A 16-bit unsigned (lengthWidth 2) or 32-bit signed (4) length, then the text.
    bool ReadString(int lengthWidth, bool terminatorAlways, std::string& text);
    bool ReadStringBody(std::int64_t length, bool terminatorAlways, std::string& text);

    // The open file, or -1; a buffer the caller keeps is m_pBuffer instead.
    int m_nFd = -1;
    const unsigned char* m_pBuffer = nullptr;
    // The bytes of the file from m_nWindowStart on, m_nWindowSize of them, at
    // m_pWindowBytes (the window's buffer, or the caller's whole buffer).
    std::unique_ptr<unsigned char[]> m_window;
    const unsigned char* m_pWindowBytes = nullptr;
    std::size_t m_nWindowCapacity = 0;
    // A large file read from start to end has the bytes after the window read by a
    // thread of its own while the window's records are decoded; null otherwise.
    struct ReadAhead;
    std::unique_ptr<ReadAhead> m_pReadAhead;
    // The window moved on to the bytes the read-ahead thread has read; false when they
    // are not the ones wanted (the window is then filled as without the thread).
    bool TakeReadAhead(std::size_t size);
    // The read-ahead thread asked for the bytes after the window.
    void RequestReadAhead();
    std::size_t m_nWindowStart = 0;
    std::size_t m_nWindowSize = 0;
    std::size_t m_nSize = 0;
    std::size_t m_nOffset = 0;
    std::optional<double> m_refusedCoordinate;
    std::atomic<std::uint64_t>* m_pBytesRead = nullptr;
    std::function<bool()> m_fnStop;
    void CountRead(std::size_t nBytes) const
    {
        if (m_pBytesRead)
            *m_pBytesRead += nBytes;
    }
};

// Type code of the entity record that starts at the current position, leaving the
// position unchanged so that the entity reader reads it again; 0 (no entity type)
// when fewer than 4 bytes are left.
int MXPeekEntityType(CMXRecordReader& reader);
