#include "Vector/Data/MXRecordReader.h"

#include "Platform/Encoding.h"
#include "Platform/MXCancel.h"
#include "Vector/Data/MXCoordinateRule.h"
#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXResultCode.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Bytes read into the window at a time: enough that the reads cost nothing beside the
// decoding, few enough that the window stays in the processor's cache.
constexpr std::size_t kWindowBytes = 512 * 1024;
// Files from this size on are read ahead by a thread of their own (a seed or a map of a
// whole sheet): the copy out of the system's cache is then off the decoding thread.
constexpr std::size_t kReadAheadFrom = 16 * 1024 * 1024;
// Room before a read-ahead block for the start of a record that the old window cut.
constexpr std::size_t kCarriedBytes = 64 * 1024;

// pread until size bytes are in or the file gives no more; the bytes read.
std::size_t ReadFully(int fd, unsigned char* bytes, std::size_t size, std::size_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::uint64_t LoadLittleEndian(const unsigned char* bytes, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// A usable coordinate (finite, within the limit) or the unset marker; a NaN passes
// neither comparison.
bool IsStorableCoordinate(double value)
{
    const double magnitude = std::fabs(value);
    return magnitude <= MX_COORDINATE_LIMIT || magnitude == std::numeric_limits<double>::max();
}

bool IsStorablePosition(const CMXVertex& vertex)
{
    return IsStorableCoordinate(vertex.x) && IsStorableCoordinate(vertex.y) && IsStorableCoordinate(vertex.z);
}

// The first coordinate of the vertex that is not storable.
double FirstRefused(const CMXVertex& vertex)
{
    return !IsStorableCoordinate(vertex.x) ? vertex.x : !IsStorableCoordinate(vertex.y) ? vertex.y : vertex.z;
}

} // namespace

// One block at a time: the reader asks for the bytes after its window and takes them
// when it needs them, while this thread reads the block after.
struct CMXRecordReader::ReadAhead
{
    explicit ReadAhead(int fd) : nFd(fd), thread([this] { Run(); }) {}
    ~ReadAhead()
    {
        {
            const std::lock_guard lock(mutex);
            bStop = true;
        }
        changed.notify_all();
        thread.join();
    }
    void Request(std::size_t offset, std::size_t size)
    {
        {
            const std::lock_guard lock(mutex);
            nOffset = offset;
            nSize = size;
            nGot = 0;
            bPending = true;
            bReady = false;
        }
        changed.notify_all();
    }
    // Waits for the asked block; the bytes read.
    std::size_t Wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return bReady || !bPending; });
        return bReady ? nGot : 0;
    }
    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return bStop || (bPending && !bReady); });
            if (bStop)
                return;
            const std::size_t offset = nOffset, size = nSize;
            lock.unlock();
            const std::size_t got = ReadFully(nFd, pBlock.get() + kCarriedBytes, size, offset);
            lock.lock();
            nGot = got;
            bReady = true;
            changed.notify_all();
        }
    }

    int nFd;
    // Room for the carried start of a record, then the block.
    std::unique_ptr<unsigned char[]> pBlock =
        std::make_unique_for_overwrite<unsigned char[]>(kCarriedBytes + kWindowBytes);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nOffset = 0, nSize = 0, nGot = 0;
    bool bPending = false, bReady = false, bStop = false;
    std::thread thread;
};

CMXRecordReader::CMXRecordReader() = default;

CMXRecordReader::~CMXRecordReader()
{
    Close();
}

int CMXRecordReader::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return MX_RESULT_FAILURE;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return MX_RESULT_FAILURE;
    }
    // Records are read from the start to the end.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_nFd = fd;
    m_nSize = static_cast<std::size_t>(st.st_size);
    if (m_nSize >= kReadAheadFrom) {
        try {
            m_pReadAhead = std::make_unique<ReadAhead>(fd);
        } catch (...) {
            // Without the thread the window is filled as the records need it.
        }
    }
    return MX_RESULT_SUCCESS;
}

void CMXRecordReader::AttachBuffer(const void* data, std::size_t size)
{
    Close();
    // A zero-length buffer still counts as open, with nothing left to read.
    static const unsigned char kNothing = 0;
    m_pBuffer = data ? static_cast<const unsigned char*>(data) : &kNothing;
    m_nSize = data ? size : 0;
    m_pWindowBytes = m_pBuffer;
    m_nWindowStart = 0;
    m_nWindowSize = m_nSize;
}

int CMXRecordReader::Close()
{
    // Before the file closes: the thread may be reading it.
    m_pReadAhead.reset();
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
    m_pBuffer = nullptr;
    m_pWindowBytes = nullptr;
    m_nWindowStart = 0;
    m_nWindowSize = 0;
    m_nSize = 0;
    m_nOffset = 0;
    return MX_RESULT_SUCCESS;
}

const unsigned char* CMXRecordReader::Peek(std::size_t size)
{
    if (m_pBuffer)
        return m_pBuffer + m_nOffset;
    if (m_nFd < 0)
        return nullptr;
    if (m_nOffset >= m_nWindowStart && m_nOffset - m_nWindowStart + size <= m_nWindowSize)
        return m_pWindowBytes + (m_nOffset - m_nWindowStart);
    if (m_nOffset > 0 && ((m_fnStop && m_fnStop()) || MXCancelRequested()))
        return nullptr;
    if (m_pReadAhead && TakeReadAhead(size))
        return m_pWindowBytes;
    // The window moves to the position and takes the next bytes, at least the size asked.
    const std::size_t wanted = std::min(std::max(size, kWindowBytes), m_nSize - m_nOffset);
    if (m_pReadAhead)
        m_pReadAhead->Wait(); // its block is dropped: the reading jumped elsewhere
    if (wanted > m_nWindowCapacity) {
        m_window = std::make_unique_for_overwrite<unsigned char[]>(wanted);
        m_nWindowCapacity = wanted;
    }
    m_pWindowBytes = m_window.get();
    m_nWindowStart = m_nOffset;
    m_nWindowSize = ReadFully(m_nFd, m_window.get(), wanted, m_nWindowStart);
    CountRead(m_nWindowSize);
    if (m_pReadAhead)
        RequestReadAhead();
    return size <= m_nWindowSize ? m_pWindowBytes : nullptr;
}

bool CMXRecordReader::TakeReadAhead(std::size_t size)
{
    // The asked block starts where the window ends; what of the window is still to be
    // read goes just before it, so that the new window holds the record the old one cut.
    const std::size_t end = m_nWindowStart + m_nWindowSize;
    ReadAhead& ahead = *m_pReadAhead;
    if (m_nWindowSize == 0 || ahead.nOffset != end || m_nOffset < m_nWindowStart || m_nOffset > end ||
        end - m_nOffset > kCarriedBytes)
        return false;
    const std::size_t got = ahead.Wait();
    CountRead(got);
    const std::size_t carried = end - m_nOffset;
    if (carried + got < std::min(size, m_nSize - m_nOffset) || got == 0)
        return false;
    unsigned char* start = ahead.pBlock.get() + kCarriedBytes - carried;
    std::memmove(start, m_pWindowBytes + (m_nOffset - m_nWindowStart), carried);
    // The block becomes the window, and the old window's buffer the next block's.
    std::unique_ptr<unsigned char[]> previous = std::move(m_window);
    const bool bReusable = m_nWindowCapacity == kCarriedBytes + kWindowBytes;
    m_window = std::move(ahead.pBlock);
    m_nWindowCapacity = kCarriedBytes + kWindowBytes;
    ahead.pBlock =
        bReusable ? std::move(previous) : std::make_unique_for_overwrite<unsigned char[]>(kCarriedBytes + kWindowBytes);
    m_pWindowBytes = start;
    m_nWindowStart = m_nOffset;
    m_nWindowSize = carried + got;
    RequestReadAhead();
    return size <= m_nWindowSize;
}

void CMXRecordReader::RequestReadAhead()
{
    const std::size_t end = m_nWindowStart + m_nWindowSize;
    if (end < m_nSize)
        m_pReadAhead->Request(end, std::min(kWindowBytes, m_nSize - end));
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
    // A large read from a file goes straight into the destination: through the window
    // it would be copied twice.
    if (m_nFd >= 0 && size >= kWindowBytes && size <= GetRemains()) {
        if (!ReadAt(m_nOffset, destination, size))
            return false;
        m_nOffset += size;
        return true;
    }
    const unsigned char* bytes = nullptr;
    if (!Take(size, bytes))
        return false;
    if (size > 0)
        std::memcpy(destination, bytes, size);
    return true;
}

bool CMXRecordReader::ReadAt(std::size_t offset, void* destination, std::size_t size) const
{
    if (offset > m_nSize || size > m_nSize - offset)
        return false;
    if (size == 0)
        return true;
    if (m_pBuffer) {
        std::memcpy(destination, m_pBuffer + offset, size);
        return true;
    }
    if (m_nFd < 0)
        return false;
    const std::size_t got = ReadFully(m_nFd, static_cast<unsigned char*>(destination), size, offset);
    CountRead(got);
    return got == size;
}

bool CMXRecordReader::TakeOutsideWindow(std::size_t size, const unsigned char*& bytes)
{
    if (size > GetRemains())
        return false;
    const unsigned char* peeked = Peek(size);
    if (!peeked)
        return false;
    bytes = peeked;
    m_nOffset += size;
    return true;
}

bool CMXRecordReader::ReadVertex(CMXVertex& value)
{
    const unsigned char* bytes = nullptr;
    if (!Take(24, bytes))
        return false;
    value.x = std::bit_cast<double>(LoadLittleEndian(bytes, 8));
    value.y = std::bit_cast<double>(LoadLittleEndian(bytes + 8, 8));
    value.z = std::bit_cast<double>(LoadLittleEndian(bytes + 16, 8));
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
        m_refusedCoordinate = FirstRefused(read);
        return false;
    }
    value = read;
    return true;
}

bool CMXRecordReader::ReadMBR(CMXMBR& value)
{
    if (!HasRoomFor(6, 8) || !Peek(48))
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
    // The room is checked: decode the whole array straight from the window.
    const unsigned char* bytes = Peek(static_cast<std::size_t>(count) * 24);
    if (!bytes) {
        m_nOffset = start;
        return false;
    }
    bool storable = true;
    for (int i = 0; i < count; ++i, bytes += 24) {
        CMXVertex& vertex = read.m_arrVertex[i];
        vertex.x = std::bit_cast<double>(LoadLittleEndian(bytes, 8));
        vertex.y = std::bit_cast<double>(LoadLittleEndian(bytes + 8, 8));
        vertex.z = std::bit_cast<double>(LoadLittleEndian(bytes + 16, 8));
        storable &= IsStorablePosition(vertex);
    }
    if (!storable) {
        m_nOffset = start;
        for (int i = 0; i < count; ++i)
            if (!IsStorablePosition(read.m_arrVertex[i])) {
                m_refusedCoordinate = FirstRefused(read.m_arrVertex[i]);
                break;
            }
        return false;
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
    const auto* begin = reinterpret_cast<const char*>(Peek(static_cast<std::size_t>(length) + 1));
    if (!begin)
        return false;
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
