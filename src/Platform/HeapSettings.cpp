#include "Platform/HeapSettings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Blocks below this come from the heap (the largest value the allocator takes).
constexpr int HEAP_BLOCK_LIMIT = 32 * 1024 * 1024;
// Free memory at the heap's top is given back to the system beyond this.
constexpr int KEPT_FREE_MEMORY = 256 * 1024 * 1024;
// The main heap grows by at least this much at a time (address space only: pages are
// taken when first touched).
constexpr int HEAP_GROWTH = 16 * 1024 * 1024;
// What a reserve leaves at the heap's top when it ends, for the work that follows the
// read it was made for (the first drawing of a map builds its grids there).
constexpr int KEPT_AFTER_RESERVE = 64 * 1024 * 1024;

} // namespace

void MXApplyHeapSettings()
{
    mallopt(M_MMAP_THRESHOLD, HEAP_BLOCK_LIMIT);
    mallopt(M_TRIM_THRESHOLD, KEPT_FREE_MEMORY);
    mallopt(M_TOP_PAD, HEAP_GROWTH);
}

void MXReserveThreadHeap(std::size_t bytes)
{
    // Taken and given back at once: the room stays at the top of the thread's heap, and
    // the allocator keeps it (the kept free memory is larger than a thread's heap). The
    // pointer is volatile so that the pair is not left out.
    void* volatile room = std::malloc(bytes);
    std::free(room);
}

namespace {

// The first word of a file as a number; empty when the file is missing or holds none
// ("max": no limit).
std::optional<std::uint64_t> ReadNumber(const std::string& path)
{
    std::ifstream file(path);
    std::string word;
    if (!(file >> word) || word.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return std::stoull(word);
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// What is left below the memory limits of a control group and of every group above it,
// up to the hierarchy's mount point; the limits are the files named.
std::optional<std::uint64_t> GroupHeadroom(const std::string& root, const std::string& mountPoint, std::string folder,
                                           const char* limitFile, const char* usageFile)
{
    std::optional<std::uint64_t> headroom;
    for (;;) {
        const std::optional<std::uint64_t> limit = ReadNumber(root + folder + "/" + limitFile);
        const std::optional<std::uint64_t> usage = ReadNumber(root + folder + "/" + usageFile);
        if (limit && usage) {
            const std::uint64_t left = *limit > *usage ? *limit - *usage : 0;
            headroom = std::min(headroom.value_or(left), left);
        }
        const std::size_t slash = folder.rfind('/');
        if (folder.size() <= mountPoint.size() || slash == std::string::npos || slash < mountPoint.size())
            return headroom;
        folder.erase(slash);
    }
}

// The least headroom of the program's memory control groups, v2 and v1 alike; empty when
// no group of the program has a limit.
std::optional<std::uint64_t> ControlGroupHeadroom(const std::string& root)
{
    // The program's group in each hierarchy: "0::<path>" (v2), "<n>:<controllers>:<path>" (v1).
    std::string unifiedGroup, memoryGroup;
    bool bUnified = false, bMemory = false;
    std::ifstream groups(root + "/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::vector<std::string> names = Split(controllers, ',');
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            unifiedGroup = line.substr(second + 1);
            bUnified = true;
        } else if (std::find(names.begin(), names.end(), "memory") != names.end()) {
            memoryGroup = line.substr(second + 1);
            bMemory = true;
        }
    }
    // Where each hierarchy is mounted: "<id> <parent> <device> <root> <mount point> ... - <type>
    // <source> <options>". The group's folder is its path below the mount's root.
    std::optional<std::uint64_t> headroom;
    std::ifstream mounts(root + "/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        const std::vector<std::string> fields = Split(line.substr(0, dash), ' ');
        const std::vector<std::string> kind = Split(line.substr(dash + 3), ' ');
        if (fields.size() < 5 || kind.size() < 3)
            continue;
        const std::vector<std::string> options = Split(kind[2], ',');
        const bool bV2 = kind[0] == "cgroup2" && bUnified;
        const bool bV1 =
            kind[0] == "cgroup" && bMemory && std::find(options.begin(), options.end(), "memory") != options.end();
        if (!bV2 && !bV1)
            continue;
        const std::string& mountRoot = fields[3];
        const std::string& mountPoint = fields[4];
        std::string group = bV2 ? unifiedGroup : memoryGroup;
        // Seen from a container the mount's root is the group itself.
        if (mountRoot != "/")
            group = group.compare(0, mountRoot.size(), mountRoot) == 0 ? group.substr(mountRoot.size()) : "";
        if (!group.empty() && group.back() == '/')
            group.pop_back();
        const std::optional<std::uint64_t> left =
            bV2 ? GroupHeadroom(root, mountPoint, mountPoint + group, "memory.max", "memory.current")
                : GroupHeadroom(root, mountPoint, mountPoint + group, "memory.limit_in_bytes", "memory.usage_in_bytes");
        if (left)
            headroom = std::min(headroom.value_or(*left), *left);
    }
    return headroom;
}

} // namespace

std::optional<std::size_t> MXAvailableMemory(const std::string& root)
{
    std::optional<std::uint64_t> available;
    std::ifstream info(root + "/proc/meminfo");
    for (std::string name; info >> name;) {
        std::uint64_t nKiloBytes = 0;
        if (!(info >> nKiloBytes))
            break;
        if (name == "MemAvailable:") {
            available = nKiloBytes * 1024;
            break;
        }
        info.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    if (!available)
        return std::nullopt;
    if (const std::optional<std::uint64_t> headroom = ControlGroupHeadroom(root))
        available = std::min(*available, *headroom);
    return static_cast<std::size_t>(std::min<std::uint64_t>(*available, SIZE_MAX));
}

#if defined(__linux__) && defined(__GLIBC__)
namespace {

std::mutex g_giveBackMutex;
bool g_bGivingBack = false;
bool g_bGiveBackAgain = false;

void GiveBackUntilNoMoreAsked()
{
    for (;;) {
        malloc_trim(0);
        const std::lock_guard lock(g_giveBackMutex);
        if (!g_bGiveBackAgain) {
            g_bGivingBack = false;
            return;
        }
        g_bGiveBackAgain = false;
    }
}

} // namespace
#endif

void MXGiveBackFreeMemory()
{
#if defined(__linux__) && defined(__GLIBC__)
    {
        const std::lock_guard lock(g_giveBackMutex);
        if (g_bGivingBack) {
            g_bGiveBackAgain = true;
            return;
        }
        g_bGivingBack = true;
    }
    try {
        // Not waited for: a program that ends meanwhile ends it with it.
        std::thread(GiveBackUntilNoMoreAsked).detach();
    } catch (...) {
        // Without a thread the memory is given back here.
        GiveBackUntilNoMoreAsked();
    }
#endif
}

#if defined(__linux__) && defined(__GLIBC__)
namespace {

// The sizes of the free blocks a slice takes, largest first, and how much one slice takes
// at most. Free memory in pieces smaller than the last size is left to the trimming.
constexpr std::size_t SLICE_BLOCK_SIZES[] = {16 << 20, 1 << 20, 128 << 10};
constexpr std::size_t SLICE_BYTES = 32 << 20;

// Where a run of slices stands: the heap's end when it began (a block beyond it was not
// free but grown for), the block size it takes now, and the blocks it holds.
struct GiveBackSlices
{
    bool bRunning = false;
    std::uintptr_t heapEnd = 0;
    std::size_t nSize = 0;
    std::vector<void*> held;
};
GiveBackSlices g_slices;

} // namespace
#endif

bool MXGiveBackFreeMemorySlice()
{
#if defined(__linux__) && defined(__GLIBC__)
    GiveBackSlices& run = g_slices;
    if (!run.bRunning) {
        run = GiveBackSlices();
        run.bRunning = true;
        run.heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    }
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::size_t taken = 0;
    while (run.nSize < std::size(SLICE_BLOCK_SIZES) && taken < SLICE_BYTES) {
        const std::size_t size = SLICE_BLOCK_SIZES[run.nSize];
        void* block = std::malloc(size);
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
        // A block that does not lie in the heap as it was came from growing it (or from
        // a mapping of its own): no free block of this size is left.
        if (!block || at + size > run.heapEnd) {
            std::free(block);
            ++run.nSize;
            continue;
        }
        // Its whole pages go back to the system; the allocator's header before it stays.
        const std::uintptr_t from = (at + page - 1) & ~(page - 1);
        const std::uintptr_t to = (at + size) & ~(page - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        run.held.push_back(block);
        taken += size;
    }
    if (run.nSize < std::size(SLICE_BLOCK_SIZES))
        return true;
    // Freed only now: taken again at once, a block given back would be all one finds.
    for (void* block : run.held)
        std::free(block);
    run = GiveBackSlices();
    return false;
#else
    return false;
#endif
}

#if defined(__linux__) && defined(__GLIBC__)
namespace {

// True when transparent huge pages are given only to memory that asks for them.
bool HugePagesOnRequest()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(mode, line) && line.find("[madvise]") != std::string::npos;
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

constexpr std::uintptr_t SMALL_PAGE = 4096;
constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
// How often the watcher looks at the heap's end when it has nothing to do.
constexpr auto WATCH_INTERVAL = std::chrono::microseconds(200);

std::mutex g_watchMutex;
int g_nWatchers = 0;
// Not a plain object: a program that ends while a scope lives must not stop on a
// thread object that is still running.
std::thread* g_pWatcher = nullptr;
std::atomic<bool> g_bStopWatching{false};

std::uintptr_t HeapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

void WatchHeap(std::uintptr_t from, bool bHuge)
{
    std::uintptr_t done = from;
    while (!g_bStopWatching.load(std::memory_order_acquire)) {
        const std::uintptr_t end = HeapEnd();
        if (end <= done) {
            // The heap gave memory back (or has not grown): go on from its end.
            done = std::min(done, end & ~(SMALL_PAGE - 1));
            std::this_thread::sleep_for(WATCH_INTERVAL);
            continue;
        }
        if (bHuge)
            madvise(reinterpret_cast<void*>(done), end - done, MADV_HUGEPAGE);
        // In huge-page steps, so that the work stays just behind and the stop is quick.
        while (done < end && !g_bStopWatching.load(std::memory_order_acquire)) {
            const std::uintptr_t next = std::min(((done + HUGE_PAGE) & ~(HUGE_PAGE - 1)), end);
            // Fails harmlessly for a stretch the heap has given back meanwhile.
            madvise(reinterpret_cast<void*>(done), next - done, MADV_POPULATE_WRITE);
            done = next;
        }
    }
}

} // namespace
#endif

CMXHeapReserve::CMXHeapReserve(std::size_t bytes) : CMXHeapReserve(bytes, MXAvailableMemory()) {}

CMXHeapReserve::CMXHeapReserve(std::size_t bytes, std::optional<std::size_t> available)
{
#if defined(__linux__) && defined(__GLIBC__)
    bytes = std::min(bytes, available.value_or(0) / 2);
    if (bytes == 0)
        return;
    // The room is made of the program's heap settings (blocks up to the limit from the
    // heap), whether or not the data core has applied them yet.
    MXApplyHeapSettings();
    // The room stays in the heap while it is free: freed memory at the top is not given
    // back before the scope ends.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes + KEPT_FREE_MEMORY, INT_MAX)));
    // One block larger than any the heap's top holds (the top keeps at most its growth
    // step) makes the heap grow by the pad as well: one call into the system, and the
    // new pages stay untouched here. Block and pad together are the room asked for.
    const std::size_t block = std::min<std::size_t>(bytes, HEAP_BLOCK_LIMIT - HEAP_GROWTH / 2);
    mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes - block, INT_MAX)));
    void* volatile room = std::malloc(block);
    std::free(room);
    mallopt(M_TOP_PAD, HEAP_GROWTH);
    m_bGrown = true;
#else
    (void)bytes;
    (void)available;
#endif
}

CMXHeapReserve::~CMXHeapReserve()
{
#if defined(__linux__) && defined(__GLIBC__)
    if (!m_bGrown)
        return;
    mallopt(M_TRIM_THRESHOLD, KEPT_FREE_MEMORY);
    malloc_trim(KEPT_AFTER_RESERVE);
#endif
}

CMXHeapPrefault::CMXHeapPrefault()
{
#if defined(__linux__) && defined(__GLIBC__)
    const std::lock_guard lock(g_watchMutex);
    if (g_nWatchers++ > 0)
        return;
    g_bStopWatching.store(false, std::memory_order_release);
    // From the heap's end as it is: below it the heap is in use, and lower down may lie
    // memory that is not the heap's.
    const std::uintptr_t from = HeapEnd() & ~(SMALL_PAGE - 1);
    const bool bHuge = !std::getenv("KARTOVIA_NO_HUGE_HEAP") && HugePagesOnRequest();
    try {
        g_pWatcher = new std::thread(WatchHeap, from, bHuge);
    } catch (...) {
        // Without a thread the work simply takes its pages itself.
    }
#endif
}

CMXHeapPrefault::~CMXHeapPrefault()
{
#if defined(__linux__) && defined(__GLIBC__)
    const std::lock_guard lock(g_watchMutex);
    // The last scope to end stops the watcher, whichever started it.
    if (--g_nWatchers > 0)
        return;
    g_bStopWatching.store(true, std::memory_order_release);
    if (g_pWatcher) {
        g_pWatcher->join();
        delete g_pWatcher;
        g_pWatcher = nullptr;
    }
#endif
}
