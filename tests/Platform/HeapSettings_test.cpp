#include "Platform/HeapSettings.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kProbe = "KARTOVIA_HEAP_RESTART_PROBE";

// A test program started again by the restart answers here, before any test runs:
// 0 when it has the huge-page heap setting and its own restart does nothing.
struct CRestartProbe
{
    CRestartProbe()
    {
        if (!std::getenv(kProbe))
            return;
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        const bool bSetting = tunables && std::string(tunables) == "glibc.malloc.tcache_count=5:glibc.malloc.hugetlb=1";
        char program[] = "probe";
        char* argv[] = {program, nullptr};
        MXRestartWithHugePageHeap(argv);
        _exit(bSetting ? 0 : 1);
    }
} g_restartProbe;

bool HugePagesOnRequest()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(mode, line) && line.find("[madvise]") != std::string::npos;
}

// Runs the restart in a child with the given environment changes; its exit code: 0 from
// the restarted probe, 1 from a probe without the setting, 7 when it did not restart.
int RestartInChild(const char* tunables, bool bRestartedBefore, bool bRefused)
{
    const pid_t child = fork();
    if (child == 0) {
        setenv(kProbe, "1", 1);
        unsetenv("KARTOVIA_HEAP_RESTARTED");
        unsetenv("KARTOVIA_NO_HUGE_HEAP");
        if (tunables)
            setenv("GLIBC_TUNABLES", tunables, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        if (bRestartedBefore)
            setenv("KARTOVIA_HEAP_RESTARTED", "1", 1);
        if (bRefused)
            setenv("KARTOVIA_NO_HUGE_HEAP", "1", 1);
        char program[] = "kartovia_platform_tests";
        char* argv[] = {program, nullptr};
        MXRestartWithHugePageHeap(argv);
        _exit(7);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(HeapSettings, RestartsOnceWithHugePageHeapKeepingOtherSettings)
{
    if (!HugePagesOnRequest())
        GTEST_SKIP() << "huge pages are not given on request here";
    // The program's own allocator settings stay; the restarted program does not restart.
    EXPECT_EQ(RestartInChild("glibc.malloc.tcache_count=5", false, false), 0);
    // Nothing to do, or not wanted: the program runs on without a restart.
    EXPECT_EQ(RestartInChild("glibc.malloc.hugetlb=0", false, false), 7);
    EXPECT_EQ(RestartInChild(nullptr, true, false), 7);
    EXPECT_EQ(RestartInChild(nullptr, false, true), 7);
}
