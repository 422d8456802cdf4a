#pragma once
// The process's own memory as the kernel counts it, for the benchmarks'
// memory goals.

#include <fstream>
#include <string>

namespace bench {

// A "Vm…" line of /proc/self/status in kB, 0 when it cannot be read.
inline long statusKb(const char *field)
{
    std::ifstream f("/proc/self/status");
    const std::string key = std::string(field) + ':';
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

// Resident now.
inline long rssKb() { return statusKb("VmRSS"); }
// The peak resident size so far.
inline long peakKb() { return statusKb("VmHWM"); }

} // namespace bench
