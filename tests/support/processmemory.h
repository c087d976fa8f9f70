#pragma once
// What this process holds in memory, from /proc/self/status, in MiB; for tests that bound a peak.
#include <fstream>
#include <string>

inline long processMemoryMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1)) / 1024;
    return -1;
}

// The most this process has held since it started or since resetPeakMemory().
inline long peakMemoryMiB() {
    return processMemoryMiB("VmHWM");
}

inline long memoryMiB() {
    return processMemoryMiB("VmRSS");
}

inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
