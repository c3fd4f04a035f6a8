#include "Platform/HeapSettings.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// Blocks below this come from the heap (the largest value the allocator takes).
constexpr int HEAP_BLOCK_LIMIT = 32 * 1024 * 1024;
// Free memory at the heap's top is given back to the system beyond this.
constexpr int KEPT_FREE_MEMORY = 256 * 1024 * 1024;
// The main heap grows by at least this much at a time (address space only: pages are
// taken when first touched).
constexpr int HEAP_GROWTH = 16 * 1024 * 1024;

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

constexpr const char* TUNABLES = "GLIBC_TUNABLES";
constexpr const char* HUGE_HEAP = "glibc.malloc.hugetlb";
// Set by the restart itself: a second start never restarts again.
constexpr const char* RESTARTED = "KARTOVIA_HEAP_RESTARTED";

// True when transparent huge pages are given only to memory that asks for them.
bool HugePagesOnRequest()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(mode, line) && line.find("[madvise]") != std::string::npos;
}

} // namespace

void MXRestartWithHugePageHeap(char** argv)
{
#ifdef __GLIBC__
    if (!argv || !argv[0] || std::getenv(RESTARTED) || std::getenv("KARTOVIA_NO_HUGE_HEAP"))
        return;
    const char* tunables = std::getenv(TUNABLES);
    if ((tunables && std::strstr(tunables, HUGE_HEAP)) || !HugePagesOnRequest())
        return;
    // Kept by value: setting the variable may free the string getenv pointed at.
    const bool bHadTunables = tunables != nullptr;
    const std::string before = bHadTunables ? tunables : "";
    const std::string value = (before.empty() ? std::string() : before + ":") + HUGE_HEAP + "=1";
    if (setenv(TUNABLES, value.c_str(), 1) == 0 && setenv(RESTARTED, "1", 1) == 0)
        execv("/proc/self/exe", argv);
    // Not restarted: the program runs on as it is, without the settings it could not have.
    if (bHadTunables)
        setenv(TUNABLES, before.c_str(), 1);
    else
        unsetenv(TUNABLES);
    unsetenv(RESTARTED);
#else
    (void)argv;
#endif
}
