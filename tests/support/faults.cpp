/*
 * Confines disruptive system changes to a forked child and supplies the changes themselves:
 * private mounts, a size-limited tmpfs, a read-only bind, a file size limit and the immutable
 * flag. Inside the child, the private mount namespace has to come before any mounting, or the
 * mounts would reach the rest of the system. The file flag is stored in the file system, so it
 * outlives the child until it is cleared.
 */
#include "support/faults.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

int RunInChild(const std::function<int()>& body, int seconds) {
    // Buffered output would otherwise be copied by fork and printed twice.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // SIGALRM's default action ends the child, so a body that hangs comes back as 1000 + 14 =
        // 1014.
        alarm(static_cast<unsigned>(seconds));
        int result = 255;
        try {
            result = body();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "child ended by exception: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "child ended by an exception\n");
        }
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors inherited from the parent, hence
        // the flush by hand above. Only the low byte survives: 256 comes back as 0.
        _exit(result & 0xFF);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return KilledBy + WTERMSIG(status);
}

bool EnterPrivateMounts() {
    if (unshare(CLONE_NEWNS) != 0) return false;
    // A new namespace may still share mount events with its parent; marking the whole tree private
    // stops that.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

namespace {
// A current directory that was mounted over stays on the mount below until
// it is entered anew.
bool ReenterCurrentDirectory() {
    char* here = getcwd(nullptr, 0);
    bool entered = here && chdir(here) == 0;
    std::free(here);
    return entered;
}
}  // namespace

bool MountTmpfs(const std::string& directory, size_t bytes) {
    std::string options = "size=" + std::to_string(bytes);
    return mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0 && ReenterCurrentDirectory();
}

bool RemountReadOnly(const std::string& directory) {
    char* resolved = realpath(directory.c_str(), nullptr);
    if (!resolved) return false;
    std::string path = resolved;
    std::free(resolved);
    if (mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    // The first bind call ignores a read-only flag, so it takes a second, remounting call.
    if (mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) return false;
    return ReenterCurrentDirectory();
}

void LimitFileSize(size_t bytes) {
    // The signal's default action would kill the process before write could report an error.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit moves; the untouched hard limit lets a later call raise it again.
    limit.rlim_cur = bytes == SIZE_MAX ? limit.rlim_max : static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

bool SetImmutable(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The other flags are read first and written back unchanged.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
