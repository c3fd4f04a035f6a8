#include "Platform/HeapSettings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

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

CMXHeapReserve::CMXHeapReserve(std::size_t bytes)
{
#if defined(__linux__) && defined(__GLIBC__)
    // Never more than a quarter of the machine's memory: the room is taken in whether or
    // not the read comes to use it all.
    const long nPages = sysconf(_SC_PHYS_PAGES), nPageSize = sysconf(_SC_PAGESIZE);
    if (nPages > 0 && nPageSize > 0)
        bytes = std::min(bytes, static_cast<std::size_t>(nPages) / 4 * static_cast<std::size_t>(nPageSize));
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
    // new pages stay untouched here.
    mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, INT_MAX)));
    void* volatile block = std::malloc(HEAP_BLOCK_LIMIT - HEAP_GROWTH / 2);
    std::free(block);
    mallopt(M_TOP_PAD, HEAP_GROWTH);
    m_bGrown = true;
#else
    (void)bytes;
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
