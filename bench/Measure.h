#pragma once
// Measurements the benchmarks share: resident memory and processor time of this
// process, and a fresh folder for a benchmark's progress file.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/device/PersistentData.h"

namespace bench {

// VmRSS of this process in kilobytes; -1 when it cannot be read.
inline long residentKilobytes() {
    std::ifstream f("/proc/self/status");
    std::string key;
    long value = 0;
    while (f >> key) {
        if (key == "VmRSS:") {
            f >> value;
            return value;
        }
        std::getline(f, key);
    }
    return -1;
}

// Processor time of all the process's threads so far, in milliseconds.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Points the game's data folder at a new empty folder /tmp/glasspunch-<name>-XXXXXX and
// returns its path; empty when none can be made.
inline std::string useFreshDataFolder(const std::string& name) {
    std::string dir = "/tmp/glasspunch-" + name + "-XXXXXX";
    if (!mkdtemp(dir.data())) return {};
    engine::setPersistentDataPath(dir);
    return dir;
}

}  // namespace bench
