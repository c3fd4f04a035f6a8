// The main of every test program. Before any test runs, the program gets a home and
// settings folders of its own, so that no test reads or writes the profile, the
// recent files or any other setting of the person running it, whether the program
// runs under ctest or by hand. ctest runs a whole suite in one process, so every case
// then gets new, empty folders of its own too: no case sees what an earlier one saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// A new, empty folder below the system's temporary folder; empty when none could be made.
std::string MakeTestHome()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "kartovia-test-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return std::string();
    return pattern;
}

void UseHome(const std::string& home)
{
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& [variable, folder] :
         {std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"},
          std::pair{"XDG_CACHE_HOME", "/.cache"}, std::pair{"XDG_STATE_HOME", "/.local/state"},
          // The run-time folder holds the program's local sockets: test programs running
          // side by side must not answer one another's.
          std::pair{"XDG_RUNTIME_DIR", "/.runtime"}}) {
        const std::string path = home + folder;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
        ::setenv(variable, path.c_str(), 1);
    }
}

// Every home folder this process made, removed when it ends.
std::vector<std::string>& Homes()
{
    static std::vector<std::string> homes;
    return homes;
}

} // namespace

// The platform layer's profile, once opened, stays open at the folder it was opened in for
// the life of the process. Programs that link that layer are given the profile anew for
// every case; in the others the declaration stays unresolved (null) and nothing is kept.
namespace MXProfile {
void SetStoragePath(const std::string& path) __attribute__((weak));
}

namespace {

// Gives each case the empty home and settings folders a process of its own would have had.
// The variables are all set by main before any case runs, so this only replaces their
// values.
class FreshHomePerCase : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        const std::string home = MakeTestHome();
        if (home.empty()) {
            // The earlier case's folders are still the program's own, never the user's.
            std::fprintf(stderr, "cannot make a temporary home folder for this case\n");
            return;
        }
        Homes().push_back(home);
        UseHome(home);
        if (&MXProfile::SetStoragePath)
            MXProfile::SetStoragePath(std::string());
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::string home = MakeTestHome();
    if (home.empty()) {
        // Running against the real profile is what this main exists to prevent.
        std::fprintf(stderr, "cannot make a temporary home folder for the tests\n");
        return 2;
    }
    Homes().push_back(home);
    UseHome(home);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    tests.listeners().Append(new FreshHomePerCase);
    const int result = RUN_ALL_TESTS();
    // ctest shows a run whose every case was skipped (no OpenGL, no server) as skipped
    // rather than passed; cmake/KartoviaHelpers.cmake looks for this line.
    if (result == 0 && tests.test_to_run_count() > 0 && tests.skipped_test_count() == tests.test_to_run_count())
        std::printf("Every case of this run was skipped\n");
    for (const std::string& folder : Homes()) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    return result;
}
