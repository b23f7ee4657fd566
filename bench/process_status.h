// What the kernel says of this process's memory, for the benches' figures.
#pragma once

#include <fstream>
#include <string>

namespace pikoran::bench {

// A figure of /proc/self/status in kB (VmRSS, VmHWM); -1 when it isn't there.
inline long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

}  // namespace pikoran::bench
