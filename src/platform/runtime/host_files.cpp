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
    // Not blocking: a FIFO named by mistake is refused below instead of
    // waiting for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        error = EFBIG;
    }
    if (error == 0) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // The file may grow or shrink meanwhile: what is there up to the
        // size seen, never more than limit.
        while (done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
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

int WriteStandardOutput(const void* bytes, size_t count) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t n = write(STDOUT_FILENO, at, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        at += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}
