#pragma once
// Resident memory of the benchmark process, read from /proc/self/status, and a fresh
// start of its high-water mark, so that a benchmark can report the peak its work added.
#include <fstream>
#include <string>

namespace bench {

// A value of /proc/self/status in MB ("VmRSS", "VmHWM"); 0 when it is not there.
inline double StatusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = field + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0.0;
}

// The kernel sets the high-water mark (VmHWM) to the current resident size.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace bench
