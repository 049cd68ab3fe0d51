#include "pc/runtime/host_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/runtime/runtime.h"

namespace {

// Closes a descriptor on every way out of a function.
struct Descriptor {
    int Fd = -1;
    ~Descriptor() {
        if (Fd >= 0) close(Fd);
    }
};

// While it lives, a write beyond the file size limit (ulimit -f) fails with
// EFBIG instead of ending the process by SIGXFSZ, so the caller can clean up
// and say so.
struct FileSizeSignalIgnored {
    struct sigaction Saved {};
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &Saved);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &Saved, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

int WriteAllBytes(int fd, const uint8_t* bytes, size_t count) {
    FileSizeSignalIgnored quiet;
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

int ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    bytes.clear();
    // Not blocking in the open, so a FIFO without a writer yet does not hold
    // it; the reads then wait as a stream's do (the shell's process
    // substitution, /dev/stdin).
    Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.Fd < 0) return errno;
    int flags = fcntl(file.Fd, F_GETFL);
    if (flags >= 0) fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat info;
    if (fstat(file.Fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > maxBytes) return EFBIG;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = read(file.Fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            bytes.clear();
            return error;
        }
        if (n == 0) return 0;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            bytes.clear();
            return EFBIG;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

int ReplaceHostFile(const std::string& path, std::span<const uint8_t> bytes) {
    FileSizeSignalIgnored quiet;
    return WriteFileSafely(path, bytes.data(), bytes.size());
}

bool HostPathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string HostErrorText(int error) {
    switch (error) {
        case ENOENT:
            return "no such file or directory";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EISDIR:
            return "is a directory";
        case EFBIG:
            return "too large";
        case ENOSPC:
            return "no space left on the device";
        default:
            return std::strerror(error);
    }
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

bool HostOutputIsTerminal(const std::string& path) {
    if (path == "-") return isatty(STDOUT_FILENO) == 1;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    // Opened without becoming the controlling terminal and without waiting
    // for a line to come up.
    Descriptor device{open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    return device.Fd >= 0 && isatty(device.Fd) == 1;
}

int WriteHostStream(const std::string& path, std::span<const uint8_t> bytes) {
    if (path == "-") return WriteAllBytes(STDOUT_FILENO, bytes.data(), bytes.size());
    Descriptor stream{open(path.c_str(), O_WRONLY | O_CLOEXEC)};
    if (stream.Fd < 0) return errno;
    int error = WriteAllBytes(stream.Fd, bytes.data(), bytes.size());
    int fd = stream.Fd;
    stream.Fd = -1;
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}
