// Helpers for tests that put the program in front of a hostile machine: a
// child process to hold a fault that must not leak into the test (resource
// limits, mounts), and the faults themselves.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Runs body in a forked child that is killed after seconds. Gives body's
// result (0-255) when the child exited, or 1000 + the signal that ended it.
// Only the result and files written outside private mounts come back.
int RunInChild(const std::function<int()>& body, int seconds = 10);
inline constexpr int KilledBy = 1000;

// For use inside a child. Each gives false when the machine does not allow
// it (not root, no such file system feature); the test then skips.
bool EnterPrivateMounts();                                    // own mount namespace
bool MountTmpfs(const std::string& directory, size_t bytes);  // a small disk
bool RemountReadOnly(const std::string& directory);           // bind, read-only
void LimitFileSize(size_t bytes);  // SIGXFSZ ignored: writes fail with EFBIG; SIZE_MAX lifts it

// chattr +i / -i. False where the file system has no such flag.
bool SetImmutable(const std::string& path, bool on);

// The names in a directory, sorted, without "." and "..": what a stop or a
// kill left behind.
std::vector<std::string> DirectoryEntries(const std::string& directory);
