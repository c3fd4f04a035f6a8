#include "Platform/HeapSettings.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kGrowth = std::size_t{8} << 20;

// How many pages of [start, start + bytes) are in memory.
std::size_t ResidentPages(char* start, std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> state((bytes + page - 1) / page);
    if (mincore(start, bytes, state.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (unsigned char s : state)
        n += s & 1;
    return n;
}

// Grows the heap's end by kGrowth and returns the new stretch's page-aligned start.
char* GrowHeap()
{
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    void* before = sbrk(static_cast<intptr_t>(kGrowth + page));
    if (before == reinterpret_cast<void*>(-1))
        return nullptr;
    return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(before) + page - 1) & ~(page - 1));
}

// Waits up to five seconds for every page of the stretch to be in memory.
bool BecomesResident(char* start)
{
    const std::size_t pages = kGrowth / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < 500; ++i) {
        if (ResidentPages(start, kGrowth) == pages)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// In a child process, so that the test program's own heap is left as it was: 0 when the
// watcher took in the grown stretch's pages while a scope lived, kept what was written
// there, left the rest zero, and stopped with the last scope.
int PrefaultInChild()
{
    const pid_t child = fork();
    if (child == 0) {
        std::optional<CMXHeapPrefault> outer(std::in_place);
        std::optional<CMXHeapPrefault> inner(std::in_place);
        // The first scope ends before the second: the watcher stays for the second.
        outer.reset();
        char* start = GrowHeap();
        if (!start)
            _exit(2);
        std::memcpy(start, "kept", 5);
        std::memcpy(start + kGrowth / 2, "kept too", 9);
        if (!BecomesResident(start))
            _exit(3);
        if (std::strcmp(start, "kept") != 0 || std::strcmp(start + kGrowth / 2, "kept too") != 0 ||
            start[kGrowth - 1] != 0 || start[kGrowth / 4] != 0)
            _exit(4);
        inner.reset();
        // No scope now: a new stretch stays untouched.
        char* later = GrowHeap();
        if (!later)
            _exit(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        _exit(ResidentPages(later, kGrowth) < kGrowth / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / 2 ? 0 : 5);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// In a child process, as above: 0 when a reserve grew the heap by what it was asked at
// once, had its pages taken in without touching what the heap held, served the
// allocations made while it lived, and gave back on its end all but what it keeps.
int ReserveInChild()
{
    constexpr std::size_t kReserve = std::size_t{160} << 20;
    // What a reserve leaves at the heap's top, and room for the allocator's own rounding.
    constexpr std::size_t kKept = std::size_t{64} << 20;
    constexpr std::size_t kSlack = std::size_t{4} << 20;
    const pid_t child = fork();
    if (child == 0) {
        MXApplyHeapSettings();
        char* before = static_cast<char*>(std::malloc(4096));
        std::memset(before, 'a', 4096);
        const auto end = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
        const std::uintptr_t start = end();
        std::vector<char*> used;
        {
            const CMXHeapReserve reserve(kReserve);
            if (end() < start + kReserve)
                _exit(2);
            const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
            char* const first = reinterpret_cast<char*>((start + page - 1) & ~(page - 1));
            const std::size_t pages = (kReserve - page) / page;
            bool bResident = false;
            for (int i = 0; i < 500 && !bResident; ++i) {
                bResident = ResidentPages(first, pages * page) == pages;
                if (!bResident)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!bResident)
                _exit(3);
            // 40 MB of blocks from the room, written through, without the heap growing.
            const std::uintptr_t grown = end();
            for (int i = 0; i < 40; ++i) {
                used.push_back(static_cast<char*>(std::malloc(std::size_t{1} << 20)));
                std::memset(used.back(), 'b', std::size_t{1} << 20);
            }
            if (end() != grown)
                _exit(4);
        }
        // The blocks in use and what they hold stay; the room beyond what is kept goes.
        if (end() > start + (std::size_t{40} << 20) + kKept + kSlack)
            _exit(5);
        for (char* block : used)
            if (block[0] != 'b' || block[(std::size_t{1} << 20) - 1] != 'b')
                _exit(6);
        if (before[0] != 'a' || before[4095] != 'a')
            _exit(7);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(HeapSettings, ReserveGrowsTheHeapAtOnceAndGivesBackWhatIsLeftAtItsEnd)
{
#if defined(__linux__) && defined(__GLIBC__)
    EXPECT_EQ(ReserveInChild(), 0);
#else
    GTEST_SKIP() << "the heap is reserved on Linux with glibc only";
#endif
}

TEST(HeapSettings, PrefaultTakesInNewHeapPagesKeepingTheirContentsWhileAScopeLives)
{
#if defined(__linux__) && defined(__GLIBC__)
    EXPECT_EQ(PrefaultInChild(), 0);
#else
    GTEST_SKIP() << "the heap is watched on Linux with glibc only";
#endif
}
