// Files named by host paths, read and checked whole: what the command line
// reads besides the engine's own DOS-style files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/runtime/runtime.h"

int ReadHostFile(const std::string& path, size_t limit, std::string& bytes) {
    bytes.clear();
    // Not blocking in the open, so a FIFO without a writer yet does not
    // hold it; the reads then wait as a stream's do (a pipe from the shell's
    // process substitution, /dev/stdin).
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > limit) {
        error = EFBIG;
    }
    // Up to one byte past the limit, to tell a stream that is too long.
    char chunk[65536];
    while (error == 0) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + static_cast<size_t>(n) > limit) {
            error = EFBIG;
        } else {
            bytes.append(chunk, static_cast<size_t>(n));
        }
    }
    close(fd);
    if (error != 0) bytes.clear();
    return error;
}

bool HostFileExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool SameHostFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool HostPathIsStream(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

int WriteHostStream(const std::string& path, const void* bytes, size_t count) {
    int fd = path == "-" ? STDOUT_FILENO : open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const auto* at = static_cast<const uint8_t*>(bytes);
    int error = 0;
    while (count > 0) {
        ssize_t n = write(fd, at, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        at += n;
        count -= static_cast<size_t>(n);
    }
    if (fd != STDOUT_FILENO && close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}
