// A whole buffer put in place of a file: a crash, a kill or a full disk
// leaves the old file or the new one, never part of either.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/runtime/runtime.h"

namespace {

// Where the bytes really go: a symbolic link is followed, so the link stays
// and the file it names is replaced.
std::string ReplacedPath(const std::string& path) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string LastComponentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const void* bytes, size_t count) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t n = write(fd, at, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        at += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// A name in directory no other file has, created exclusively and
// recognisable as ours: ".NAME.make_tvr-XXXXXX".
int CreateNamedTemporary(const std::string& directory, const std::string& last, std::string& name) {
    std::string pattern = directory + "/." + last + ".make_tvr-XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) name = pattern;
    return fd;
}

}  // namespace

int WriteFileSafely(const std::string& path, const void* bytes, size_t count) {
    const std::string target = ReplacedPath(path);
    const std::string directory = DirectoryOf(target);
    const std::string last = LastComponentOf(target);
    struct stat old;
    bool replacing = stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) return EISDIR;
    if (replacing && !S_ISREG(old.st_mode)) return EINVAL;
    mode_t mode = replacing ? (old.st_mode & 07777) : NewFileMode();

    // Unnamed until it is complete where the file system allows it, so that
    // not even a kill leaves anything behind; else a named one.
    std::string temporary;
    int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    bool unnamed = fd >= 0;
    if (!unnamed) fd = CreateNamedTemporary(directory, last, temporary);
    if (fd < 0) return errno;

    auto fail = [&](int error) {
        close(fd);
        if (!temporary.empty()) unlink(temporary.c_str());
        return error;
    };
    if (!WriteAll(fd, bytes, count)) return fail(errno);
    if (fchmod(fd, mode) != 0) return fail(errno);
    if (fsync(fd) != 0) return fail(errno);
    if (unnamed) {
        // An unnamed file gets a name of its own first: linkat cannot
        // replace an existing name.
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100 && temporary.empty(); ++attempt) {
            std::string name = directory + "/." + last + ".make_tvr-" + std::to_string(getpid()) + "-" +
                               std::to_string(attempt);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temporary = name;
            else if (errno != EEXIST)
                return fail(errno);
        }
        if (temporary.empty()) return fail(EEXIST);
    }
    if (close(fd) != 0 && errno != EINTR) {
        int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    // The rename itself reaches the disk with the directory.
    int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 0;
}
