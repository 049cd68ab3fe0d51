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

}  // namespace

int ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    bytes.clear();
    // A blocking open: a FIFO waits for its writer, as any reader's would.
    Descriptor file{path == "-" ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (path != "-" && file.Fd < 0) return errno;
    const int fd = path == "-" ? STDIN_FILENO : file.Fd;
    struct stat info;
    if (fstat(fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > maxBytes) return EFBIG;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        // Straight into a buffer of the file's size, in one read: no copy
        // and no page touched twice. The file as long as it was when opened;
        // one that shrank meanwhile ends early. (A file that says it is
        // empty, as those of /proc do, is read as a stream.)
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                int error = errno;
                bytes.clear();
                return error;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return 0;
    }
    // A stream, whose size nobody knows: in chunks, as they come.
    std::vector<uint8_t> chunk(65536);
    for (;;) {
        ssize_t n = read(fd, chunk.data(), chunk.size());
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
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
    }
}

int ReplaceHostFile(const std::string& path, std::span<const uint8_t> bytes) {
    FileSizeSignalIgnored quiet;
    return WriteFileSafely(path, bytes.data(), bytes.size());
}

int PrepareHostFile(const std::string& path, std::span<const uint8_t> bytes, bool mayReplace, int& handle) {
    FileSizeSignalIgnored quiet;
    return PrepareFileSafely(path, bytes.data(), bytes.size(), mayReplace, handle);
}

int PlaceHostFile(int handle) { return PlaceFileSafely(handle); }

void AbandonHostFile(int handle) { AbandonFileSafely(handle); }

bool HostPathIsDanglingLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0 &&
           errno == ENOENT;
}

namespace {

HostFileIdentity IdentityOf(const struct stat& info) {
    HostFileIdentity identity;
    identity.Exists = true;
    identity.Device = S_ISCHR(info.st_mode);
    identity.Regular = S_ISREG(info.st_mode);
    identity.DeviceNumber = static_cast<uint64_t>(info.st_dev);
    identity.Inode = static_cast<uint64_t>(info.st_ino);
    return identity;
}

}  // namespace

HostFileIdentity IdentifyHostFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return IdentityOf(info);
    // Nothing there yet: the name it would have, its folder resolved.
    HostFileIdentity identity;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (char* real = realpath(folder.c_str(), nullptr)) {
        identity.Path = std::string(real) + "/" + last;
        free(real);
    } else {
        identity.Path = path;
    }
    return identity;
}

HostFileIdentity IdentifyStandardStream(bool output) {
    const int fd = output ? STDOUT_FILENO : STDIN_FILENO;
    struct stat info;
    if (fstat(fd, &info) == 0) return IdentityOf(info);
    HostFileIdentity identity;
    identity.Path = "descriptor " + std::to_string(fd);
    return identity;
}

bool SameHostIdentity(const HostFileIdentity& a, const HostFileIdentity& b) {
    if (a.Exists != b.Exists) return false;
    if (!a.Exists) return a.Path == b.Path;
    return !a.Device && a.DeviceNumber == b.DeviceNumber && a.Inode == b.Inode;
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
        case EEXIST:
            return "already exists";
        case ELOOP:
            return "a symbolic link that leads to no file: it is not written through (name the file itself)";
        case EPIPE:
            return "the reading end is closed";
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
    FileSizeSignalIgnored quiet;
    if (path == "-") return WriteAllBytes(STDOUT_FILENO, bytes.data(), bytes.size());
    Descriptor stream{open(path.c_str(), O_WRONLY | O_CLOEXEC)};
    if (stream.Fd < 0) return errno;
    int error = WriteAllBytes(stream.Fd, bytes.data(), bytes.size());
    int fd = stream.Fd;
    stream.Fd = -1;
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

int CloseStandardOutput() {
    int copy = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return errno == EBADF ? 0 : errno;
    if (close(copy) != 0 && errno != EINTR) return errno;
    return 0;
}
