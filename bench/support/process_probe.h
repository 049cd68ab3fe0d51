// What the whole-program probes read about a running program: header only,
// as the probes do not link the benchmark library.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>

// Processor time of every thread of the process, in seconds.
inline double CpuSeconds(pid_t pid) {
    double total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream stat(task.path() / "schedstat");
        double onCpuNs = 0;
        if (stat >> onCpuNs) total += onCpuNs / 1e9;
    }
    return total;
}
