// The main of every test program. Before any test runs, the program gets a home and
// settings folders of its own, so that no test reads or writes the profile, the
// recent files or any other setting of the person running it, whether the program
// runs under ctest or by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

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

} // namespace

int main(int argc, char** argv)
{
    const std::string home = MakeTestHome();
    if (home.empty()) {
        // Running against the real profile is what this main exists to prevent.
        std::fprintf(stderr, "cannot make a temporary home folder for the tests\n");
        return 2;
    }
    UseHome(home);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return result;
}
