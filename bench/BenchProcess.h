#pragma once
// A benchmark's child processes: each started fresh, its output read from a pipe, and
// the kernel's account of it taken when it ends (wall time from the spawn, processor
// time, peak resident memory). Used by the benchmarks that time whole processes, ours
// beside a peer program.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

inline double Milliseconds(const timeval& t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

inline double ProcessorMilliseconds(const rusage& usage)
{
    return Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
}

// What one process did: wall and processor time in ms, peak resident memory in MB, its
// start on the steady clock, and what it printed.
struct ProcessRun
{
    bool bOk = false;
    double dWallMs = 0;
    double dCpuMs = 0;
    double dSystemMs = 0;
    double dPeakMB = 0;
    long long nStartNs = 0;
    std::string strOutput;
};

// Runs the program (looked up on PATH) with its arguments and extra environment
// entries, which come before the inherited ones and so win; waits for it.
inline ProcessRun Spawn(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& extraEnvironment = {})
{
    ProcessRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    run.nStartNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.strOutput.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.dWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.dCpuMs = ProcessorMilliseconds(usage);
    run.dSystemMs = Milliseconds(usage.ru_stime);
    run.dPeakMB = double(usage.ru_maxrss) / 1024.0;
    run.bOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// This benchmark program itself, for children that run one of its own modes.
inline std::string SelfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// The program itself: bin/Kartovia beside the bench folder, or KARTOVIA_PROGRAM.
inline std::string ProgramPath()
{
    if (const char* program = std::getenv("KARTOVIA_PROGRAM"))
        return program;
    return (std::filesystem::path(SelfPath()).parent_path().parent_path() / "bin" / "Kartovia").string();
}

// The environment of a timing run of the program (view/MXTimingRun.h) in the mode, with a
// home of its own: the operator's settings are never read or written. Offscreen when the
// environment has no display.
inline std::vector<std::string> ProgramEnvironment(const std::string& mode)
{
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kartovia_bench_home";
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "data");
    std::filesystem::create_directories(home / "cache");
    std::vector<std::string> environment = {
        "KARTOVIA_TIMING_RUN=" + mode, "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CACHE_HOME=" + (home / "cache").string()};
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    return environment;
}

} // namespace bench
