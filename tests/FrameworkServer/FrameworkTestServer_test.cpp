#include "OwnServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace FrameworkServerTest;

namespace {

// Whether the process runs (an ended one that nobody has reaped yet does not).
bool Runs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip;
    char state = 'X';
    // pid, (name), state: the name holds no blank for the processes looked at here.
    return stat >> skip >> skip >> state && state != 'Z' && state != 'X';
}

bool WaitUntilEnded(pid_t pid)
{
    for (int i = 0; i < 100 && Runs(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !Runs(pid);
}

// A process standing for a run's ctest: it waits until killed.
pid_t StartOwner()
{
    const pid_t owner = ::fork();
    if (owner == 0) {
        ::pause();
        ::_exit(0);
    }
    return owner;
}

void EndOwner(pid_t owner)
{
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
}

} // namespace

TEST(FrameworkTestServer, AWatcherStopsOnlyTheServerItWasStartedWith)
{
    COwnServer server;
    const pid_t earlierRun = StartOwner();
    ASSERT_GT(earlierRun, 0);
    ASSERT_TRUE(server.Start(std::string(), earlierRun));
    const pid_t watcher = server.PidIn("watcher.pid");
    const pid_t earlier = server.PidIn("data/postmaster.pid");
    ASSERT_TRUE(watcher > 0 && Runs(watcher));
    ASSERT_TRUE(earlier > 0 && Runs(earlier));
    // The earlier run's watcher is caught between two looks while that run ends: its
    // server is stopped, its owner goes, and the next run starts a server in the same
    // folder at once.
    ASSERT_EQ(::kill(watcher, SIGSTOP), 0);
    server.Stop();
    EXPECT_FALSE(Runs(earlier));
    EndOwner(earlierRun);
    const pid_t nextRun = StartOwner();
    ASSERT_GT(nextRun, 0);
    ASSERT_TRUE(server.Start(std::string(), nextRun));
    const pid_t next = server.PidIn("data/postmaster.pid");
    ASSERT_TRUE(next > 0 && Runs(next));
    // The earlier watcher looks again: its own server is gone, so it ends and leaves the
    // next run's alone.
    ASSERT_EQ(::kill(watcher, SIGCONT), 0);
    EXPECT_TRUE(WaitUntilEnded(watcher));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(Runs(next));
    EXPECT_EQ(server.Admin("postgres", "SELECT 1"), "1");
    // The next run's own watcher still stops its server once that run is gone.
    EndOwner(nextRun);
    EXPECT_TRUE(WaitUntilEnded(next));
}

TEST(FrameworkTestServer, RunsStartedAtOnceShareOneServerThatStopsWithTheLastOfThem)
{
    // Two runs of one build tree with different selections, started at once: one server,
    // which each run's start either makes or joins.
    COwnServer server;
    const pid_t whole = StartOwner();
    const pid_t subset = StartOwner();
    ASSERT_GT(whole, 0);
    ASSERT_GT(subset, 0);
    bool bStarted[2] = {false, false};
    std::vector<std::thread> starts;
    for (const int i : {0, 1})
        starts.emplace_back([&, i] { bStarted[i] = server.Start(std::string(), i == 0 ? whole : subset); });
    for (std::thread& start : starts)
        start.join();
    ASSERT_TRUE(bStarted[0]);
    ASSERT_TRUE(bStarted[1]);
    const pid_t postmaster = server.PidIn("data/postmaster.pid");
    ASSERT_TRUE(postmaster > 0 && Runs(postmaster));
    EXPECT_EQ(server.Admin("postgres", "SELECT 1"), "1");
    // The subset ends first: the whole run's server stays, and so do its passwords.
    const std::string password = server.Password(kAdminUser);
    ASSERT_TRUE(server.Leave(subset));
    EndOwner(subset);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(Runs(postmaster));
    EXPECT_EQ(server.Admin("postgres", "SELECT 1"), "1");
    EXPECT_EQ(server.Password(kAdminUser), password);
    // A third run joins, and the whole run is killed without leaving: the server stays
    // for the third one.
    const pid_t third = StartOwner();
    ASSERT_TRUE(server.Start(std::string(), third));
    EXPECT_EQ(server.PidIn("data/postmaster.pid"), postmaster);
    EndOwner(whole);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(Runs(postmaster));
    EXPECT_EQ(server.Admin("postgres", "SELECT 1"), "1");
    // The last run leaves: the server stops, and its watcher with it.
    const pid_t watcher = server.PidIn("watcher.pid");
    ASSERT_TRUE(server.Leave(third));
    EXPECT_TRUE(WaitUntilEnded(postmaster));
    EXPECT_TRUE(WaitUntilEnded(watcher));
    EndOwner(third);
}
