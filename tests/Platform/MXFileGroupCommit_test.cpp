// Files that belong together are replaced all or none, also when the program is killed at
// any step of the replacement: the next open finds the group either as it was before or
// as the replacement made it, whole, and nothing of the replacement's own beside it.
#include "Platform/MXFileGroupCommit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileGroupCommit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kartovia_group_commit_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return "<none>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // The old group (map.shp, map.shx, map.dbf; no map.prj) and the new files of a save
    // that replaces all three and adds map.prj.
    void MakeGroup()
    {
        for (const char* extension : {"shp", "shx", "dbf"}) {
            Write(Path(std::string("map.") + extension), std::string("old ") + extension);
            Write(Path(std::string("map.new.") + extension), std::string("new ") + extension);
        }
        Write(Path("map.new.prj"), "new prj");
    }
    CMXFileGroupCommit Group() const
    {
        CMXFileGroupCommit group(Path("map.kvcommit"));
        for (const char* extension : {"shp", "shx", "dbf", "prj"})
            group.Add(Path(std::string("map.") + extension), Path(std::string("map.new.") + extension));
        return group;
    }
    std::vector<std::string> Targets() const
    {
        return {Path("map.shp"), Path("map.shx"), Path("map.dbf"), Path("map.prj")};
    }
    // What the folder holds, name by name with the text.
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(m_dir))
            files.push_back(entry.path().filename().string() + "=" + Read(entry.path().string()));
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_dir;
};

} // namespace

TEST_F(FileGroupCommit, AKillAtAnyStepLeavesTheGroupWholeOnceSettled)
{
    const std::vector<std::string> before = {"map.dbf=old dbf", "map.shp=old shp", "map.shx=old shx"};
    const std::vector<std::string> after = {"map.dbf=new dbf", "map.prj=new prj", "map.shp=new shp",
                                            "map.shx=new shx"};
    // Three files set aside, four placed, the marker removed, three set-aside files removed.
    constexpr int kSteps = 3 + 4 + 1 + 3;
    for (int nKillAt = 1; nKillAt <= kSteps; ++nKillAt) {
        SCOPED_TRACE("killed after step " + std::to_string(nKillAt));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        MakeGroup();
        static int s_nKillAt = 0;
        s_nKillAt = nKillAt;
        const pid_t child = ::fork();
        if (child == 0) {
            CMXFileGroupCommit::SetStepHook([](int nSteps) {
                if (nSteps == s_nKillAt)
                    ::_exit(9);
            });
            CMXFileGroupCommit group = Group();
            group.Run();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
        const std::string settled = CMXFileGroupCommit::Settle(Path("map.kvcommit"), Targets());
        // Up to the last file placed the replacement is undone; after the marker went it
        // stands, and only its set-aside files are cleared away.
        if (nKillAt < 3 + 4 + 1) {
            EXPECT_NE(settled.find("되돌렸습니다"), std::string::npos) << settled;
            // The new files not placed are the save's own: they go too.
            EXPECT_EQ(Folder(), before);
        } else {
            EXPECT_EQ(Folder(), after);
        }
        EXPECT_EQ(CMXFileGroupCommit::Settle(Path("map.kvcommit"), Targets()), "") << "settled once";
    }
}

TEST_F(FileGroupCommit, AReplacementThatCannotFinishPutsEveryFileBackAndARunningOneIsLeftAlone)
{
    MakeGroup();
    // The new .prj, the last to take its place, is gone (removed under the program).
    fs::remove(Path("map.new.prj"));
    CMXFileGroupCommit group = Group();
    EXPECT_FALSE(group.Run());
    for (const char* extension : {"shp", "shx", "dbf"}) {
        EXPECT_EQ(Read(Path(std::string("map.") + extension)), std::string("old ") + extension);
        EXPECT_EQ(Read(Path(std::string("map.new.") + extension)), std::string("new ") + extension);
    }
    EXPECT_FALSE(fs::exists(Path("map.kvcommit")));
    EXPECT_FALSE(fs::exists(Path("map.prj")));

    // A marker of a program that still runs (this test's parent) is its own.
    Write(Path("map.kvcommit"), "kartovia-file-group " + std::to_string(::getppid()) + "\n1\t" + Path("map.shp") +
                                    "\t" + Path("map.new.shp") + "\n");
    fs::rename(Path("map.shp"), Path("map.shp.kvold"));
    EXPECT_EQ(CMXFileGroupCommit::Settle(Path("map.kvcommit"), Targets()), "");
    EXPECT_TRUE(fs::exists(Path("map.shp.kvold")));
    EXPECT_TRUE(fs::exists(Path("map.kvcommit")));
}
