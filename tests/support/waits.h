// Waiting for what a test looks for: a condition, a child's exit, a
// command's output. Every wait polls until a deadline of seconds, so that a
// busy machine slows a test down instead of failing it.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

// True once done() holds; false when it still does not at the deadline.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// The child's wait status once it has ended (it is then reaped), or
// nothing at the deadline (it is left running).
std::optional<int> WaitForExit(pid_t pid, int timeoutMs = 20000);

// "exit code 3", "signal 9" or "did not end in time".
std::string DescribeStatus(const std::optional<int>& status);
bool ExitedWith(const std::optional<int>& status, int code);

// The standard output of a shell command, trailing white space dropped.
std::string CommandOutput(const std::string& command);
