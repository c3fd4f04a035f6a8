#include "Platform/HeapSettings.h"

#include "../TempFolderTest.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>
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

// Waits up to thirty seconds for every page of the stretch to be in memory: the watcher
// thread that takes them in may wait long for a core on a loaded machine.
bool BecomesResident(char* start)
{
    const std::size_t pages = kGrowth / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < 3000; ++i) {
        if (ResidentPages(start, kGrowth) == pages)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The exit status of a child process; -1 when it could not be made or did not end by itself.
int WaitForChild(pid_t child)
{
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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
    return WaitForChild(child);
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::uintptr_t HeapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// The free memory at the top of the main heap: room a reserve need not grow.
std::size_t HeapTopRoom()
{
    return mallinfo2().keepcost;
}

// In a child process, as above: 0 when a reserve grew the heap by what it was asked at
// once, had its pages taken in without touching what the heap held, served the
// allocations made while it lived, and gave back on its end all but what it keeps.
int ReserveInChild()
{
    constexpr std::size_t kReserve = 160 * kMiB;
    // What a reserve leaves at the heap's top, and room for the allocator's own rounding.
    constexpr std::size_t kKept = 64 * kMiB;
    constexpr std::size_t kSlack = 4 * kMiB;
    const pid_t child = fork();
    if (child == 0) {
        MXApplyHeapSettings();
        char* before = static_cast<char*>(std::malloc(4096));
        std::memset(before, 'a', 4096);
        const std::uintptr_t start = HeapEnd();
        const std::size_t topBefore = HeapTopRoom();
        std::vector<char*> used;
        {
            // Memory enough: the reserve is what is asked.
            const CMXHeapReserve reserve(kReserve, std::size_t{1} << 40);
            if (HeapEnd() + topBefore < start + kReserve)
                _exit(2);
            const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
            char* const first = reinterpret_cast<char*>((start + page - 1) & ~(page - 1));
            const std::size_t pages = (HeapEnd() - reinterpret_cast<std::uintptr_t>(first)) / page;
            bool bResident = false;
            for (int i = 0; i < 3000 && !bResident; ++i) {
                bResident = ResidentPages(first, pages * page) == pages;
                if (!bResident)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!bResident)
                _exit(3);
            // 40 MB of blocks from the room, written through, without the heap growing.
            const std::uintptr_t grown = HeapEnd();
            for (int i = 0; i < 40; ++i) {
                used.push_back(static_cast<char*>(std::malloc(kMiB)));
                std::memset(used.back(), 'b', kMiB);
            }
            if (HeapEnd() != grown)
                _exit(4);
        }
        // The blocks in use and what they hold stay; the room beyond what is kept goes.
        if (HeapEnd() > start + 40 * kMiB + kKept + kSlack)
            _exit(5);
        for (char* block : used)
            if (block[0] != 'b' || block[kMiB - 1] != 'b')
                _exit(6);
        if (before[0] != 'a' || before[4095] != 'a')
            _exit(7);
        _exit(0);
    }
    return WaitForChild(child);
}

// In a child process: 0 when a reserve of `ask` with `available` memory makes room of
// `room` at the heap's top (none: the heap does not grow).
int ReserveRoomInChild(std::size_t ask, std::optional<std::size_t> available, std::size_t room)
{
    const pid_t child = fork();
    if (child == 0) {
        MXApplyHeapSettings();
        const std::uintptr_t start = HeapEnd();
        const std::size_t topBefore = HeapTopRoom();
        const CMXHeapReserve reserve(ask, available);
        const std::size_t grown = HeapEnd() - start;
        if (room == 0)
            _exit(grown == 0 ? 0 : 2);
        // The room is what the top held and what the heap grew by, up to the allocator's
        // rounding to whole pages.
        _exit(grown + topBefore >= room && grown + topBefore <= room + kMiB ? 0 : 3);
    }
    return WaitForChild(child);
}

// This process's resident memory, from the system's account of it.
std::size_t ResidentSize()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// A map's worth of entities as the heap sees them: many small blocks (an entity, its
// vertex block, its list node), each written through.
std::vector<char*> MakeMap(std::size_t nEntities)
{
    std::vector<char*> blocks;
    blocks.reserve(nEntities * 3);
    for (std::size_t i = 0; i < nEntities; ++i)
        for (std::size_t size : {176, 256, 32}) {
            blocks.push_back(static_cast<char*>(std::malloc(size)));
            std::memset(blocks.back(), 'm', size);
        }
    return blocks;
}

// In a child process: 0 when, after a large map was replaced by a small one read after it,
// giving back brings the resident size down to near the small map's within ten seconds,
// and the small map keeps what it holds.
int ReplacedMapGivenBackInChild()
{
    constexpr std::size_t kLargeMap = 100000;
    constexpr std::size_t kSmallMap = 10000;
    // The small map's blocks (about 500 bytes an entity with the allocator's headers) and
    // room for what the heap keeps besides them.
    constexpr std::size_t kNear = kSmallMap * 512 + 16 * kMiB;
    const pid_t child = fork();
    if (child == 0) {
        MXApplyHeapSettings();
        const std::size_t baseline = ResidentSize();
        std::vector<char*> large = MakeMap(kLargeMap);
        const std::vector<char*> small = MakeMap(kSmallMap);
        for (char* block : large)
            std::free(block);
        large = std::vector<char*>();
        MXGiveBackFreeMemory();
        bool bNear = false;
        for (int i = 0; i < 1000 && !bNear; ++i) {
            bNear = ResidentSize() <= baseline + kNear;
            if (!bNear)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!bNear)
            _exit(2);
        for (const char* block : small)
            if (block[0] != 'm')
                _exit(3);
        _exit(0);
    }
    return WaitForChild(child);
}

// In a child process: 0 when, after a large map was replaced by a small one read after it,
// the slices give back the large map's memory on the calling thread, none of them more
// than a few tens of megabytes of it, bring the resident size down to near the small
// map's without the trimming, and the small map keeps what it holds.
int ReplacedMapGivenBackInSlicesInChild()
{
    constexpr std::size_t kLargeMap = 400000;
    constexpr std::size_t kSmallMap = 10000;
    constexpr std::size_t kNear = kSmallMap * 512 + 16 * kMiB;
    // What one slice may give back, with the pages the allocator touches again.
    constexpr std::size_t kSlice = 32 * kMiB + kMiB;
    const pid_t child = fork();
    if (child == 0) {
        MXApplyHeapSettings();
        const std::size_t baseline = ResidentSize();
        std::vector<char*> large = MakeMap(kLargeMap);
        const std::vector<char*> small = MakeMap(kSmallMap);
        for (char* block : large)
            std::free(block);
        large = std::vector<char*>();
        int nSlices = 0;
        for (bool bMore = true; bMore; ++nSlices) {
            const std::size_t before = ResidentSize();
            bMore = MXGiveBackFreeMemorySlice();
            if (before > ResidentSize() + kSlice)
                _exit(2);
            if (nSlices > 1000)
                _exit(3);
        }
        // The large map's 200 MB do not go in one slice.
        if (nSlices < 4)
            _exit(4);
        if (ResidentSize() > baseline + kNear)
            _exit(5);
        for (const char* block : small)
            if (block[0] != 'm')
                _exit(6);
        _exit(0);
    }
    return WaitForChild(child);
}

} // namespace

#if defined(__linux__) && defined(__GLIBC__)

TEST(HeapSettings, SlicesGiveBackAReplacedMapOnTheCallingThreadAFewMegabytesAtATime)
{
    EXPECT_EQ(ReplacedMapGivenBackInSlicesInChild(), 0);
}

TEST(HeapSettings, ReserveGrowsTheHeapAtOnceAndGivesBackWhatIsLeftAtItsEnd)
{
    EXPECT_EQ(ReserveInChild(), 0);
}

TEST(HeapSettings, ReserveIsNeverMoreThanHalfTheAvailableMemory)
{
    const struct
    {
        std::optional<std::size_t> available;
        std::size_t room;
    } cases[] = {
        {std::size_t{1} << 40, 160 * kMiB}, // plenty: what is asked
        {64 * kMiB, 32 * kMiB},             // little: half of it
        {std::nullopt, 0},                  // not known: none
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReserveRoomInChild(160 * kMiB, c.available, c.room), 0)
            << (c.available ? std::to_string(*c.available / kMiB) + " MB available" : "nothing known");
}

TEST(HeapSettings, GivingBackAfterAMapIsReplacedLeavesAboutTheNewMapResident)
{
    EXPECT_EQ(ReplacedMapGivenBackInChild(), 0);
}

TEST(HeapSettings, PrefaultTakesInNewHeapPagesKeepingTheirContentsWhileAScopeLives)
{
    EXPECT_EQ(PrefaultInChild(), 0);
}

#endif

class AvailableMemory : public CTempFolderTest
{
protected:
    AvailableMemory() : CTempFolderTest("kartovia_available_") {}

    // A system's files below the test's folder, each path with its text.
    std::string MakeSystem(const std::map<std::string, std::string>& files)
    {
        const std::string root = (m_dir / "system").string();
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
            WriteFile(root + path, text);
        }
        return root;
    }
};

TEST_F(AvailableMemory, IsTheLeastOfTheSystemsFigureAndWhatEveryGroupLimitLeaves)
{
    const std::string meminfo = "MemTotal:        8000000 kB\nMemFree:          100000 kB\n"
                                "HugePages_Total:       0\nMemAvailable:    4000000 kB\nBuffers:  10 kB\n";
    constexpr std::uint64_t kSystem = 4000000ull * 1024;
    const std::string unifiedMount = "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
    const struct
    {
        const char* what;
        std::map<std::string, std::string> files;
        std::optional<std::uint64_t> available;
    } cases[] = {
        {"no control groups", {{"/proc/meminfo", meminfo}}, kSystem},
        {"nothing known", {{"/proc/self/cgroup", "0::/\n"}}, std::nullopt},
        {"v2, the limit two levels up (none of its own)",
         {{"/proc/meminfo", meminfo},
          {"/proc/self/cgroup", "0::/user.slice/app.scope\n"},
          {"/proc/self/mountinfo", unifiedMount},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.current", "1000\n"},
          {"/sys/fs/cgroup/user.slice/memory.max", "600000000\n"},
          {"/sys/fs/cgroup/user.slice/memory.current", "200000000\n"}},
         400000000},
        {"v2, the group's own limit above the system's figure",
         {{"/proc/meminfo", meminfo},
          {"/proc/self/cgroup", "0::/big\n"},
          {"/proc/self/mountinfo", unifiedMount},
          {"/sys/fs/cgroup/big/memory.max", "100000000000\n"},
          {"/sys/fs/cgroup/big/memory.current", "1000\n"}},
         kSystem},
        {"v2, the group over its limit",
         {{"/proc/meminfo", meminfo},
          {"/proc/self/cgroup", "0::/full\n"},
          {"/proc/self/mountinfo", unifiedMount},
          {"/sys/fs/cgroup/full/memory.max", "5000\n"},
          {"/sys/fs/cgroup/full/memory.current", "7000\n"}},
         0},
        {"v1 beside an empty v2 hierarchy, no limit",
         {{"/proc/meminfo", meminfo},
          {"/proc/self/cgroup", "4:memory:/jobs/42\n1:cpu:/\n0::/\n"},
          {"/proc/self/mountinfo", "31 25 0:27 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
                                   "35 25 0:31 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
          {"/sys/fs/cgroup/memory/jobs/42/memory.limit_in_bytes", "9223372036854771712\n"},
          {"/sys/fs/cgroup/memory/jobs/42/memory.usage_in_bytes", "4546560\n"}},
         kSystem},
        {"v1 in a container: the mount is the group itself",
         {{"/proc/meminfo", meminfo},
          {"/proc/self/cgroup", "5:cpuacct,memory:/docker/abc\n"},
          {"/proc/self/mountinfo",
           "40 30 0:35 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,cpuacct,memory\n"},
          {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "500000000\n"},
          {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "100000000\n"}},
         400000000},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_dir / "system");
        const std::optional<std::size_t> available = MXAvailableMemory(MakeSystem(c.files));
        EXPECT_EQ(available.has_value(), c.available.has_value()) << c.what;
        if (available && c.available) {
            EXPECT_EQ(*available, *c.available) << c.what;
        }
    }
}
