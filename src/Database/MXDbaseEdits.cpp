/*
 * Lays edits over a .dbf without touching it: changed pages live in memory and unchanged bytes
 * still come from the file. Open registers the edits under an invented file name, and the shapelib
 * hooks and the MX...StoreFile functions look that name up, so callers use the edits like a file.
 * Writes copy a page on first change; flushing or closing a handle then appends the changed pages
 * to a journal beside the base file. After a crash LeftEdits reads that journal back and
 * TakeJournal hands its pages to newly opened edits. One mutex in each object guards its pages,
 * sizes and journal, and a separate one guards the registry of names.
 */
#include "Database/MXDbaseEdits.h"

#include "Database/MXShapelibReadAhead.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Vector/Engine/MXFileLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr char kJournalSuffix[] = ".kvedits";
constexpr char kJournalMagic[8] = {'K', 'V', 'E', 'D', 'I', 'T', 'S', '1'};
constexpr char kBatchMagic[4] = {'K', 'V', 'B', '1'};
// Magic 8, base size 8, base time 8 and checksum 8 bytes, at offsets 0, 8, 16 and 24.
constexpr std::size_t kHeaderSize = 32;
// Magic, page count and file size. After this head come the pages, each an 8-byte page number and
// kPageSize bytes, then an 8-byte checksum over all of it.
constexpr std::size_t kBatchHead = 4 + 4 + 8;
// Reads of the file in blocks of this size: a store reads record after record.
constexpr std::size_t kBaseBlock = 64 * 1024;

// Checksum of the journal's header and batches, there to notice cut or damaged data. Both
// constants are part of the journal format: changing either makes journals already on disk
// unreadable.
std::uint64_t Fnv(const char* data, std::size_t n, std::uint64_t hash = 1469598103934665603ULL)
{
    for (std::size_t i = 0; i < n; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

void Put64(std::string& out, std::uint64_t value)
{
    // Lowest byte first whatever the machine's own order, so 0x0102 is stored as 02 01 and six
    // zero bytes. Get64 reads it back from the top byte down.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t Get64(const char* p)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

std::uint32_t Get32(const char* p)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

bool WriteAll(int fd, const std::string& bytes, off_t nAt)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite may write less than asked, so the loop resumes after the bytes already written.
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, nAt + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of nothing sets no errno; one is set here because callers put
            // strerror(errno) in their message.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadWhole(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[1 << 16];
    for (off_t nAt = 0;;) {
        // pread leaves the descriptor's own position alone; the end of the file is the read that
        // returns 0.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, nAt);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        nAt += n;
    }
}

std::string Header(std::uint64_t nBaseSize, std::int64_t nBaseTime)
{
    std::string header(kJournalMagic, sizeof kJournalMagic);
    Put64(header, nBaseSize);
    Put64(header, static_cast<std::uint64_t>(nBaseTime));
    // Covers the 24 bytes before it. The size and time under it tie the journal to one state of
    // the base file, which LeftEdits compares.
    Put64(header, Fnv(header.data(), header.size()));
    return header;
}

bool StatOf(int fd, std::uint64_t& nSize, std::int64_t& nTime)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    nSize = static_cast<std::uint64_t>(info.st_size);
    // Nanoseconds in one number, so 2 s and 5 ns become 2000000005. BaseUnchanged builds the same
    // value and must stay in step.
    nTime = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

// Whether another program holds the map (its lock file), which makes the journal its own.
bool MapHeldByAnotherProgram(const std::string& mapPath)
{
    if (mapPath.empty())
        return false;
    std::error_code ec;
    // Without a lock file nobody holds the map, and no lock is tried.
    if (!fs::exists(CMXFileLock::LockFileOf(mapPath), ec))
        return false;
    CMXFileLock probe;
    // A failed Acquire alone is not enough: it counts only when the lock is held, and held by a
    // process other than this one.
    return !probe.Acquire(mapPath) && probe.IsHeldElsewhere() && !probe.IsHeldByThisProcess();
}

// ---- Registry of the edits by name ----

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<CMXDbaseEdits>>& Registry()
{
    // Weak pointers, so that being registered does not keep edits alive; their owners and open
    // handles do.
    static std::map<std::string, std::weak_ptr<CMXDbaseEdits>> registry;
    return registry;
}

// ---- Files opened through the hooks ----

class CHookFile
{
public:
    virtual ~CHookFile() = default;
    virtual SAOffset Read(void* data, SAOffset size, SAOffset count) = 0;
    virtual SAOffset Write(const void* data, SAOffset size, SAOffset count) = 0;
    virtual SAOffset Seek(SAOffset offset, int whence) = 0;
    virtual SAOffset Tell() = 0;
    virtual int Flush() = 0;
    virtual int Close() = 0;
    // Valid only for handles made by OpenThrough. It casts the derived pointer straight to SAFile,
    // so the derived classes must keep CHookFile as their sole base.
    static CHookFile& Of(SAFile file) { return *reinterpret_cast<CHookFile*>(file); }
};

// The edits opened as a file.
class CEditsFile final : public CHookFile
{
public:
    // The shared pointer keeps the edits alive for as long as the handle is open, even when their
    // owner has let go.
    CEditsFile(std::shared_ptr<CMXDbaseEdits> edits, bool bWrite) : m_edits(std::move(edits)), m_bWrite(bWrite) {}
    SAOffset Read(void* data, SAOffset size, SAOffset count) override
    {
        if (size == 0 || count == 0)
            return 0;
        // Counts as fread does: only whole items are reported, while the position moves by the
        // bytes read. With items of 4 bytes and 10 bytes left, asking for 3 returns 2 and moves by
        // 10.
        const std::size_t got = m_edits->ReadAt(m_nAt, static_cast<char*>(data), std::size_t(size * count));
        m_nAt += got;
        return got / size;
    }
    SAOffset Write(const void* data, SAOffset size, SAOffset count) override
    {
        if (!m_bWrite)
            return 0;
        if (size == 0 || count == 0)
            return count;
        // On failure the position stays where it was and no item is reported as written.
        if (!m_edits->WriteAt(m_nAt, static_cast<const char*>(data), std::size_t(size * count)))
            return 0;
        m_nAt += size * count;
        m_bWritten = true;
        return count;
    }
    SAOffset Seek(SAOffset offset, int whence) override
    {
        // SAOffset is unsigned, so a step backwards arrives as a huge number and works by wrapping
        // around. Positions past the end are accepted; a write there grows the edits.
        if (whence == SEEK_SET)
            m_nAt = offset;
        else if (whence == SEEK_CUR)
            m_nAt += offset;
        else
            m_nAt = m_edits->Size() + offset;
        return 0;
    }
    SAOffset Tell() override { return m_nAt; }
    int Flush() override
    {
        // The result stays 0 when the journal refuses: the edits are still whole in memory, and
        // WriteJournal tells the operator itself.
        Journal();
        return 0;
    }
    int Close() override
    {
        // Must run before the delete, which may release the last reference to the edits. The
        // handle is gone after this call.
        Journal();
        delete this;
        return 0;
    }

private:
    // Every write session reaches the journal before the store goes on.
    void Journal()
    {
        // A handle that only read, or has written nothing since the last flush, leaves the journal
        // alone.
        if (!m_bWritten)
            return;
        m_bWritten = false;
        std::string why;
        m_edits->WriteJournal(why);
    }

    std::shared_ptr<CMXDbaseEdits> m_edits;
    SAOffset m_nAt = 0;
    bool m_bWrite;
    bool m_bWritten = false;
};

// Any other file, through the hooks it would have been opened with.
class COtherFile final : public CHookFile
{
public:
    // Keeps its own copy of the hooks, so the file is read and closed by the same set that opened
    // it.
    COtherFile(const SAHooks& hooks, SAFile file) : m_hooks(hooks), m_file(file) {}
    SAOffset Read(void* data, SAOffset size, SAOffset count) override
    {
        return m_hooks.FRead(data, size, count, m_file);
    }
    SAOffset Write(const void* data, SAOffset size, SAOffset count) override
    {
        return m_hooks.FWrite(const_cast<void*>(data), size, count, m_file);
    }
    SAOffset Seek(SAOffset offset, int whence) override { return m_hooks.FSeek(m_file, offset, whence); }
    SAOffset Tell() override { return m_hooks.FTell(m_file); }
    int Flush() override { return m_hooks.FFlush(m_file); }
    int Close() override
    {
        // The result is kept in a local because the object, and the hooks in it, are deleted
        // before the return.
        const int nClosed = m_hooks.FClose(m_file);
        delete this;
        return nClosed;
    }

private:
    SAHooks m_hooks;
    SAFile m_file;
};

// The file a name opens: the edits of that name, or the code page file beside the file the
// edits of the name are over.
SAFile OpenThrough(const char* filename, const char* access, const SAHooks& fallback)
{
    const std::string name = filename ? filename : "";
    // Only a '+' in the mode makes the handle writable: "rb+" can write, "rb" cannot.
    if (auto edits = CMXDbaseEdits::Find(name))
        return reinterpret_cast<SAFile>(new CEditsFile(std::move(edits), std::strchr(access, '+') != nullptr));
    std::string target = name;
    if (name.size() > 4) {
        std::string extension = name.substr(name.size() - 4);
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        // Shapelib looks for the .cpg beside the name it was given, but the edits' name lies in a
        // folder that does not exist. So the .cpg name is turned back into the .dbf name, and the
        // companion of the real base file is opened instead.
        if (extension == ".cpg")
            if (auto edits = CMXDbaseEdits::Find(name.substr(0, name.size() - 4) + ".dbf")) {
                target = MXFindCompanion(edits->BasePath(), "cpg");
                // The .cpg belongs to the base file, which edits leave as it is, so opening it for
                // writing fails.
                if (std::strchr(access, '+') || std::strchr(access, 'w'))
                    return nullptr;
            }
    }
    SAFile file = fallback.FOpen(target.c_str(), access);
    return file ? reinterpret_cast<SAFile>(new COtherFile(fallback, file)) : nullptr;
}

SAHooks PlainHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    return hooks;
}

SAFile OpenPlain(const char* filename, const char* access)
{
    // An FOpen hook is a bare function pointer with no room for data, so each possible fallback
    // needs a function of its own with the hooks in a static.
    static const SAHooks fallback = PlainHooks();
    return OpenThrough(filename, access, fallback);
}

SAFile OpenReadingAhead(const char* filename, const char* access)
{
    // Same as OpenPlain, but files that are not edits are read ahead in blocks.
    static const SAHooks fallback = CMXShapelibReadAhead::Hooks(PlainHooks());
    return OpenThrough(filename, access, fallback);
}

} // namespace

// ---- Journal ----

CMXDbaseEdits::Journal::Journal(Journal&& other) noexcept
    : state(other.state), path(std::move(other.path)), nSize(other.nSize), pages(std::move(other.pages)), nFd(other.nFd)
{
    // Otherwise the moved-from object would close the descriptor, and the lock held through it
    // would go too.
    other.nFd = -1;
}

CMXDbaseEdits::Journal& CMXDbaseEdits::Journal::operator=(Journal&& other) noexcept
{
    if (this != &other) {
        // The journal held until now is let go first; the self-assignment check keeps this from
        // closing the very descriptor being taken.
        if (nFd >= 0)
            ::close(nFd);
        state = other.state;
        path = std::move(other.path);
        nSize = other.nSize;
        pages = std::move(other.pages);
        nFd = other.nFd;
        other.nFd = -1;
    }
    return *this;
}

CMXDbaseEdits::Journal::~Journal()
{
    // Gives up the lock but leaves the file on disk, so a later open can still find the edits.
    if (nFd >= 0)
        ::close(nFd);
}

bool CMXDbaseEdits::Journal::Remove()
{
    // Only a journal that LeftEdits managed to lock can be removed.
    if (nFd < 0)
        return false;
    // Removed while locked: no other program takes it in between.
    std::error_code ec;
    // A file that is already gone counts as removed.
    const bool bRemoved = fs::remove(path, ec) || !fs::exists(path, ec);
    ::close(nFd);
    nFd = -1;
    return bRemoved;
}

std::string CMXDbaseEdits::JournalOf(const std::string& basePath)
{
    return basePath + kJournalSuffix;
}

CMXDbaseEdits::Journal CMXDbaseEdits::LeftEdits(const std::string& basePath, const std::string& mapPath)
{
    Journal journal;
    journal.path = JournalOf(basePath);
    std::error_code ec;
    if (!fs::is_regular_file(journal.path, ec))
        return journal;
    // Each state is set before the steps that may fail, so an early return reports the right one:
    // HeldByOther until the lock is taken, then Unreadable, then Stale or Found.
    journal.state = Journal::State::HeldByOther;
    if (MapHeldByAnotherProgram(mapPath))
        return journal;
    const int fd = ::open(journal.path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return journal;
    // Does not wait: a lock held elsewhere means the journal is in use by another program.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return journal;
    }
    // From here on the returned journal owns the descriptor and its lock, also when it is
    // Unreadable or Stale, so the caller can still Remove it.
    journal.nFd = fd;
    std::string bytes;
    journal.state = Journal::State::Unreadable;
    // The length test has to come first, as the others read fixed offsets within the 32 bytes.
    if (!ReadWhole(fd, bytes) || bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kJournalMagic, 8) != 0 ||
        Get64(bytes.data() + 24) != Fnv(bytes.data(), 24))
        return journal;
    // The pages apply to the file as it was when they were written, and to nothing else.
    const int baseFd = ::open(basePath.c_str(), O_RDONLY | O_CLOEXEC);
    std::uint64_t nBaseSize = 0;
    std::int64_t nBaseTime = 0;
    const bool bStat = baseFd >= 0 && StatOf(baseFd, nBaseSize, nBaseTime);
    if (baseFd >= 0)
        ::close(baseFd);
    if (!bStat || Get64(bytes.data() + 8) != nBaseSize ||
        static_cast<std::int64_t>(Get64(bytes.data() + 16)) != nBaseTime) {
        journal.state = Journal::State::Stale;
        return journal;
    }
    // Batch after batch; a batch cut short or damaged (the program killed while writing it)
    // ends the journal.
    bool bAny = false;
    // Goes on only while a batch head and a checksum still fit; a shorter rest is a cut batch.
    for (std::size_t nAt = kHeaderSize; nAt + kBatchHead + 8 <= bytes.size();) {
        const char* p = bytes.data() + nAt;
        if (std::memcmp(p, kBatchMagic, 4) != 0)
            break;
        const std::uint64_t nCount = Get32(p + 4);
        const std::size_t nLength = kBatchHead + nCount * (8 + kPageSize);
        // The length comes from the unverified count, so it is checked against the bytes present
        // before the checksum is read at that offset.
        if (nAt + nLength + 8 > bytes.size() || Get64(p + nLength) != Fnv(p, nLength))
            break;
        journal.nSize = Get64(p + 8);
        for (std::uint64_t i = 0; i < nCount; ++i) {
            const char* page = p + kBatchHead + i * (8 + kPageSize);
            // Batches are in writing order, so a page stored twice ends with its latest content.
            journal.pages[Get64(page)].assign(page + 8, page + 8 + kPageSize);
        }
        // Pages past the size a later batch gave are gone.
        journal.pages.erase(journal.pages.lower_bound((journal.nSize + kPageSize - 1) / kPageSize),
                            journal.pages.end());
        bAny = true;
        nAt += nLength + 8;
    }
    // A good header without one intact batch stays Unreadable.
    if (bAny)
        journal.state = Journal::State::Found;
    return journal;
}

// ---- The edits ----

CMXDbaseEdits::CMXDbaseEdits(std::string base) : m_strBase(std::move(base)) {}

std::shared_ptr<CMXDbaseEdits> CMXDbaseEdits::Open(const std::string& basePath, std::string& why)
{
    static std::atomic<unsigned> nOpened{0};
    // Read-only, since edits never write the base through this descriptor. It stays open for the
    // object's lifetime to serve unchanged bytes.
    const int fd = ::open(basePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = basePath + ": 파일을 읽을 수 없습니다 (" + std::strerror(errno) + ").";
        return nullptr;
    }
    std::shared_ptr<CMXDbaseEdits> edits(new CMXDbaseEdits(basePath));
    edits->m_nBaseFd = fd;
    if (!StatOf(fd, edits->m_nBaseSize, edits->m_nBaseTime)) {
        why = basePath + ": 파일을 읽을 수 없습니다 (" + std::strerror(errno) + ").";
        return nullptr;
    }
    // Three sizes start equal. m_nSize follows the edits, m_nBaseVisible is how much of the base
    // may still show through and only shrinks, and m_nBaseSize stays as the mark of the file that
    // was opened.
    edits->m_nSize = edits->m_nBaseSize;
    edits->m_nBaseVisible = edits->m_nBaseSize;
    // A name under a folder that is never made: no file of the disk can stand for it, and
    // the file's own name (its table's) stays the last part.
    const fs::path base(basePath);
    // The process id and the counter make the name unique, so two edits of one file do not
    // collide. "Parcels.DBF" ends as "Parcels.dbf"; the lower-case extension is what OpenThrough
    // appends when it looks up a .cpg.
    edits->m_strName =
        (base.parent_path() / (".kartovia-edits-" + std::to_string(::getpid()) + "-" + std::to_string(++nOpened)) /
         (base.stem().string() + ".dbf"))
            .string();
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[edits->m_strName] = edits;
    return edits;
}

CMXDbaseEdits::~CMXDbaseEdits()
{
    {
        // Held for this block only, so the file removal further down does not keep other lookups
        // waiting.
        const std::lock_guard<std::mutex> lock(RegistryMutex());
        const auto found = Registry().find(m_strName);
        // The object's own weak pointer has expired by the time the destructor runs, so an entry
        // that is still alive belongs to other edits and stays.
        if (found != Registry().end() && found->second.expired())
            Registry().erase(found);
    }
    // An end without a crash leaves no journal: the edits were saved or given up.
    DropJournal();
    if (m_nBaseFd >= 0)
        ::close(m_nBaseFd);
}

std::shared_ptr<CMXDbaseEdits> CMXDbaseEdits::Find(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    const auto found = Registry().find(name);
    // Yields null for edits already being destroyed; otherwise the returned pointer keeps them
    // alive while the caller uses them.
    return found == Registry().end() ? nullptr : found->second.lock();
}

std::uint64_t CMXDbaseEdits::Size() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSize;
}

bool CMXDbaseEdits::HasEdits() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return !m_pages.empty() || m_bResized;
}

bool CMXDbaseEdits::BaseUnchanged() const
{
    const int fd = ::open(m_strBase.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened;
    struct stat named;
    // Inode and device reveal another file put in place under the same name; size and time reveal
    // a write into the same file. Both are needed, because the open descriptor goes on reading the
    // old file after a replacement.
    const bool bSame = ::fstat(m_nBaseFd, &opened) == 0 && ::fstat(fd, &named) == 0 && opened.st_ino == named.st_ino &&
                       opened.st_dev == named.st_dev && named.st_size == static_cast<off_t>(m_nBaseSize) &&
                       named.st_mtim.tv_sec * 1000000000LL + named.st_mtim.tv_nsec == m_nBaseTime;
    ::close(fd);
    return bSame;
}

std::uint64_t CMXDbaseEdits::HeldBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pages.size() * kPageSize;
}

bool CMXDbaseEdits::ReadBase(std::uint64_t nAt, char* data, std::size_t n) const
{
    // Bytes past the file's end (a page the edits grew) read as zeros until written; the
    // file's own bytes that cannot be read (a disk error, the file cut by another program)
    // are a failure, never zeros.
    std::size_t nRead = 0;
    std::size_t nWanted = 0;
    if (nAt < m_nBaseVisible) {
        // With 100 visible bytes, a read of 20 at 90 wants 10 from the file; the other 10 are
        // zeros and no failure.
        nWanted = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_nBaseVisible - nAt));
        while (nRead < nWanted) {
            const ssize_t got = ::pread(m_nBaseFd, data + nRead, nWanted - nRead, static_cast<off_t>(nAt + nRead));
            if (got < 0 && errno == EINTR)
                continue;
            // An end of file here means the base is shorter than when it was opened, and shows up
            // as nRead below nWanted.
            if (got <= 0)
                break;
            nRead += static_cast<std::size_t>(got);
        }
    }
    std::memset(data + nRead, 0, n - nRead);
    return nRead == nWanted;
}

std::size_t CMXDbaseEdits::ReadAt(std::uint64_t nAt, char* data, std::size_t n) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (nAt >= m_nSize)
        return 0;
    // Clamped to the edited size, so a read across the end comes back short, as from a file.
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_nSize - nAt));
    std::size_t nDone = 0;
    while (nDone < n) {
        const std::uint64_t nPos = nAt + nDone;
        const std::uint64_t nPage = nPos / kPageSize;
        // The stretch up to the next changed page reads from the file at once.
        const auto next = m_pages.lower_bound(nPage);
        // The page in memory wins over the file. If only page 2 is changed, a read over pages 0 to
        // 3 takes three rounds: 0 and 1 from the file, 2 from memory, 3 from the file.
        if (next != m_pages.end() && next->first == nPage) {
            const std::size_t nOff = static_cast<std::size_t>(nPos % kPageSize);
            const std::size_t nPart = std::min(kPageSize - nOff, n - nDone);
            std::memcpy(data + nDone, next->second.data() + nOff, nPart);
            nDone += nPart;
            continue;
        }
        std::uint64_t nEnd = nAt + n;
        if (next != m_pages.end())
            nEnd = std::min(nEnd, next->first * kPageSize);
        const std::size_t nPart = static_cast<std::size_t>(nEnd - nPos);
        // A failure gives a short count of the bytes good so far; callers see it by comparing with
        // what they asked for.
        if (!ReadBase(nPos, data + nDone, nPart))
            return nDone;
        nDone += nPart;
    }
    return n;
}

bool CMXDbaseEdits::WriteAt(std::uint64_t nAt, const char* data, std::size_t n)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t nDone = 0;
    while (nDone < n) {
        const std::uint64_t nPos = nAt + nDone;
        const std::uint64_t nPage = nPos / kPageSize;
        auto found = m_pages.find(nPage);
        // The first change of a page copies it whole from the base, so bytes around the written
        // ones keep their values. A page that starts at or past the current end begins as zeros.
        if (found == m_pages.end()) {
            std::vector<char> page(kPageSize, 0);
            const std::uint64_t nStart = nPage * kPageSize;
            if (nStart < m_nSize &&
                !ReadBase(nStart, page.data(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize, m_nSize - nStart))))
                return false;
            found = m_pages.emplace(nPage, std::move(page)).first;
        }
        const std::size_t nOff = static_cast<std::size_t>(nPos % kPageSize);
        const std::size_t nPart = std::min(kPageSize - nOff, n - nDone);
        std::memcpy(found->second.data() + nOff, data + nDone, nPart);
        // Marks the page for the next batch, also when it was journaled before, since its content
        // has changed again.
        m_unjournaled.insert(nPage);
        nDone += nPart;
    }
    // Writing only ever grows the size; cutting is left to Resize.
    m_nSize = std::max<std::uint64_t>(m_nSize, nAt + n);
    return true;
}

bool CMXDbaseEdits::Resize(std::uint64_t nSize)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (nSize < m_nSize) {
            // The page the new end falls in keeps only what lies before it; bytes of the
            // file past the end read as zeros if the edits grow again.
            const std::uint64_t nPage = nSize / kPageSize;
            // An end inside a page needs that page in memory, because its tail has to be zeroed
            // and the base cannot be changed. An end on a page boundary needs no page.
            if (nSize % kPageSize != 0) {
                auto found = m_pages.find(nPage);
                if (found == m_pages.end()) {
                    std::vector<char> page(kPageSize, 0);
                    if (!ReadBase(nPage * kPageSize, page.data(), kPageSize))
                        return false;
                    found = m_pages.emplace(nPage, std::move(page)).first;
                }
                std::fill(found->second.begin() + static_cast<std::ptrdiff_t>(nSize % kPageSize), found->second.end(),
                          0);
                m_unjournaled.insert(nPage);
            }
            m_pages.erase(m_pages.lower_bound((nSize + kPageSize - 1) / kPageSize), m_pages.end());
            // Never raised again, so after a cut and a later growth the old bytes of the base do
            // not come back.
            m_nBaseVisible = std::min(m_nBaseVisible, nSize);
        }
        // Growing stores no pages: the new stretch reads as zeros until it is written.
        m_nSize = nSize;
        m_bResized = true;
    }
    // The journal may refuse (the operator is told); the edits hold the new size.
    std::string why;
    // Called after the block has released m_mutex: WriteJournal locks it again, and a std::mutex
    // locked twice by one thread would hang.
    WriteJournal(why);
    return true;
}

// Runs with m_mutex already held by WriteJournal, so it must not call a method that locks it.
bool CMXDbaseEdits::StartJournal(std::string& why)
{
    const std::string path = JournalOf(m_strBase);
    // A program that only reads the map (another holds it) keeps its edits to itself.
    if (MapHeldByAnotherProgram(m_strMapPath)) {
        // An empty reason makes the refusal a silent one: WriteJournal then shows no message.
        why.clear();
        return false;
    }
    // O_EXCL keeps a journal left by an earlier run from being overwritten; its edits may still be
    // wanted.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = path + ": 저장하지 않은 속성 편집을 기록할 파일을 만들 수 없습니다 (" +
              (errno == EEXIST ? std::string("같은 이름의 파일이 이미 있습니다") : std::string(std::strerror(errno))) +
              ").";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, Header(m_nBaseSize, m_nBaseTime), 0)) {
        // The text is built before the cleanup calls, which could change errno.
        why = path + ": 저장하지 않은 속성 편집을 기록할 수 없습니다 (" + std::strerror(errno) + ").";
        ::close(fd);
        std::error_code ec;
        fs::remove(path, ec);
        return false;
    }
    m_nJournalFd = fd;
    // Everything held so far goes with the first batch.
    for (const auto& page : m_pages)
        m_unjournaled.insert(page.first);
    return true;
}

bool CMXDbaseEdits::WriteJournal(std::string& why)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    why.clear();
    // A size change alone also needs a batch, even one without pages, because the batch carries
    // the size.
    if (m_unjournaled.empty() && !m_bResized)
        return true;
    // A refusal sticks, so the operator is told once and not after every write.
    if (m_bJournalRefused)
        return false;
    // A journal removed or replaced under the program (a cleaner of the folder) is made
    // again, whole: the edits are never kept in a file no later open would find.
    if (m_nJournalFd >= 0) {
        struct stat held;
        struct stat named;
        // Compares the open journal with whatever now has its name; a missing or different file
        // means the descriptor leads to data that a later open cannot reach.
        if (::fstat(m_nJournalFd, &held) != 0 || ::stat(JournalOf(m_strBase).c_str(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            ::close(m_nJournalFd);
            m_nJournalFd = -1;
        }
    }
    if (m_nJournalFd < 0 && !StartJournal(why)) {
        m_bJournalRefused = true;
        if (!why.empty())
            MXFrameServices().AddCommandMessage(
                why + " 편집 내용은 메모리에 있고 저장하면 지도에 씁니다. 그 전에 프로그램이 비정상 종료되면 "
                      "되살릴 수 없습니다. 지도 폴더에 쓸 수 있는지, 공간이 남았는지 확인하십시오.",
                MX_COMMAND_ERROR);
        return false;
    }
    std::string batch(kBatchMagic, sizeof kBatchMagic);
    // A provisional count that holds the place. It is overwritten with the pages really written
    // before the checksum is taken: 5 marked pages of which Resize removed 1 give 4.
    Put32(batch, static_cast<std::uint32_t>(m_unjournaled.size()));
    Put64(batch, m_nSize);
    // A page cut away by a smaller size is not written: the batch's size says it.
    std::uint32_t nWritten = 0;
    for (const std::uint64_t nPage : m_unjournaled)
        if (const auto found = m_pages.find(nPage); found != m_pages.end()) {
            Put64(batch, nPage);
            batch.append(found->second.data(), kPageSize);
            ++nWritten;
        }
    for (int i = 0; i < 4; ++i)
        batch[4 + static_cast<std::size_t>(i)] = static_cast<char>((nWritten >> (8 * i)) & 0xFF);
    // Has to come last, because it covers the corrected count and all the pages.
    Put64(batch, Fnv(batch.data(), batch.size()));
    // Batches are only appended, so earlier ones stay valid if this one is cut short.
    const off_t nEnd = ::lseek(m_nJournalFd, 0, SEEK_END);
    // On the disk before the command is done: a power cut keeps what a kill keeps.
    if (nEnd < 0 || !WriteAll(m_nJournalFd, batch, nEnd) || ::fdatasync(m_nJournalFd) != 0) {
        why = JournalOf(m_strBase) + ": 저장하지 않은 속성 편집을 기록할 수 없습니다 (" + std::strerror(errno) + ").";
        // A batch cut short is passed over when the journal is read; the cut keeps the
        // journal's later batches readable.
        if (nEnd >= 0)
            static_cast<void>(::ftruncate(m_nJournalFd, nEnd));
        if (!m_bJournalRefused)
            MXFrameServices().AddCommandMessage(
                why + " 편집 내용은 메모리에 있고 저장하면 지도에 씁니다. 지도 폴더의 공간을 확보하십시오.",
                MX_COMMAND_ERROR);
        m_bJournalRefused = true;
        return false;
    }
    // Cleared only once the data is on disk; after a failure the pages stay marked.
    m_unjournaled.clear();
    m_bResized = false;
    return true;
}

// Meant for a journal found for this same base file: the pages replace those held here, and later
// batches are appended to the file they came from.
void CMXDbaseEdits::TakeJournal(Journal&& journal)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pages = std::move(journal.pages);
    m_nSize = journal.nSize;
    // These pages are already in the journal being taken over, so they need not be written again.
    m_unjournaled.clear();
    if (m_nJournalFd >= 0)
        ::close(m_nJournalFd);
    m_nJournalFd = journal.nFd;
    // The descriptor and its lock now belong to the edits; the journal's destructor must not close
    // them.
    journal.nFd = -1;
}

void CMXDbaseEdits::DropJournal()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Edits that neither started nor took over a journal leave any file of that name alone.
    if (m_nJournalFd < 0)
        return;
    std::error_code ec;
    // Removed before the descriptor is closed, so the lock still holds while the file goes away.
    // The pages in memory are not touched.
    fs::remove(JournalOf(m_strBase), ec);
    ::close(m_nJournalFd);
    m_nJournalFd = -1;
}

SAHooks CMXDbaseEdits::Hooks(const SAHooks& fallback)
{
    // Members not set below stay those of the fallback. The seven file functions must be replaced
    // together, since each handle they receive is a CHookFile and means nothing to the fallback's
    // own functions.
    SAHooks hooks = fallback;
    // Reading ahead in blocks is kept for the files the fallback would read so.
    hooks.FOpen = fallback.FOpen == PlainHooks().FOpen ? &OpenPlain : &OpenReadingAhead;
    hooks.FRead = [](void* p, SAOffset size, SAOffset count, SAFile file) {
        return CHookFile::Of(file).Read(p, size, count);
    };
    hooks.FWrite = [](void* p, SAOffset size, SAOffset count, SAFile file) {
        return CHookFile::Of(file).Write(p, size, count);
    };
    hooks.FSeek = [](SAFile file, SAOffset offset, int whence) { return CHookFile::Of(file).Seek(offset, whence); };
    hooks.FTell = [](SAFile file) { return CHookFile::Of(file).Tell(); };
    hooks.FFlush = [](SAFile file) { return CHookFile::Of(file).Flush(); };
    hooks.FClose = [](SAFile file) { return CHookFile::Of(file).Close(); };
    return hooks;
}

// ---- Store files by path ----

bool MXReadStoreFile(const std::string& path, std::uint64_t nAt, char* data, std::size_t n)
{
    // The name of live edits goes to them, any other path to the disk; the other store file
    // functions choose the same way.
    if (auto edits = CMXDbaseEdits::Find(path))
        return edits->ReadAt(nAt, data, n) == n;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t nDone = 0;
    while (nDone < n) {
        const ssize_t got = ::pread(fd, data + nDone, n - nDone, static_cast<off_t>(nAt + nDone));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        nDone += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // All or nothing: a read that reaches the end of the file early is a failure, though the
    // buffer may be partly filled.
    return nDone == n;
}

bool MXStoreFileSize(const std::string& path, std::uint64_t& nSize)
{
    if (auto edits = CMXDbaseEdits::Find(path)) {
        nSize = edits->Size();
        return true;
    }
    std::error_code ec;
    // On an error the size is not usable; only the return value tells.
    nSize = fs::file_size(path, ec);
    return !ec;
}

bool MXWriteStoreFile(const std::string& path, std::uint64_t nAt, const char* data, std::size_t n)
{
    if (auto edits = CMXDbaseEdits::Find(path)) {
        const bool ok = edits->WriteAt(nAt, data, n);
        std::string why;
        // There is no handle here whose closing would write the journal, so it is done at once.
        // The result still speaks only for the edits in memory.
        edits->WriteJournal(why);
        return ok;
    }
    // Without O_CREAT, so a missing file is a failure and is not made.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, std::string(data, n), static_cast<off_t>(nAt));
    // The close stands first so that it also runs after a failed write; an error it reports counts
    // as a failed write.
    return ::close(fd) == 0 && ok;
}

bool MXResizeStoreFile(const std::string& path, std::uint64_t nSize)
{
    // Resize writes the journal itself, so no call for it is needed here.
    if (auto edits = CMXDbaseEdits::Find(path))
        return edits->Resize(nSize);
    std::error_code ec;
    fs::resize_file(path, nSize, ec);
    return !ec;
}
