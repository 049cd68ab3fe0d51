/*
 * Polls for a condition until a deadline and builds the wait for a child's exit on that. The raw
 * wait status it returns is read by DescribeStatus and ExitedWith, which both accept the empty
 * value of a timed-out wait.
 */
#include "support/waits.h"

#include <sys/wait.h>
#include <time.h>

#include <cctype>
#include <chrono>
#include <cstdio>

namespace {

void SleepMs(int ms) {
    // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Checked before the clock, so a timeout of 0 still tests the condition once.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        SleepMs(10);
    }
}

std::optional<int> WaitForExit(pid_t pid, int timeoutMs) {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs and -1 on an error; neither equals pid,
    // so both keep polling until the deadline.
    if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs)) return status;
    return std::nullopt;
}

std::string DescribeStatus(const std::optional<int>& status) {
    if (!status) return "did not end in time";
    if (WIFEXITED(*status)) return "exit code " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status)) return "signal " + std::to_string(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}

bool ExitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}
