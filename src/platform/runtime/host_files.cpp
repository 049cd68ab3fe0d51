#include "platform/runtime/host_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Closes a descriptor on every way out of a function.
struct Descriptor {
    int Fd = -1;
    ~Descriptor() {
        if (Fd >= 0) close(Fd);
    }
};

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

mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A new file in directory: unnamed where the file system has them
// (O_TMPFILE), so that not even a kill leaves anything behind; else one
// created exclusively under a name recognisable as ours,
// ".NAME.make_tvr-XXXXXX". named is empty for an unnamed one.
int NewFileBeside(const std::string& directory, const std::string& last, std::string& named) {
    named.clear();
    int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string pattern = directory + "/." + last + ".make_tvr-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) named = pattern;
    return fd;
}

// Gives an unnamed file a name beside its target (linkat cannot replace an
// existing name, so a fresh one, then the rename).
int NameUnnamedFile(int fd, const std::string& directory, const std::string& last, std::string& named) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name =
            directory + "/." + last + ".make_tvr-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            named = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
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
    // A symbolic link is followed: the file it names is the one replaced.
    std::string target = path;
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    mode_t mode = NewFileMode();
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        mode = old.st_mode & 07777;
    }
    const std::string directory = DirectoryOf(target);
    const std::string last = LastComponentOf(target);
    std::string named;
    Descriptor file{NewFileBeside(directory, last, named)};
    if (file.Fd < 0) return errno;
    auto abandon = [&](int error) {
        if (!named.empty()) unlink(named.c_str());
        return error;
    };
    if (int error = WriteAllBytes(file.Fd, bytes.data(), bytes.size()); error != 0) return abandon(error);
    if (fchmod(file.Fd, mode) != 0) return abandon(errno);
    if (fsync(file.Fd) != 0) return abandon(errno);
    if (named.empty())
        if (int error = NameUnnamedFile(file.Fd, directory, last, named); error != 0) return abandon(error);
    int fd = file.Fd;
    file.Fd = -1;
    if (close(fd) != 0 && errno != EINTR) return abandon(errno);
    if (rename(named.c_str(), target.c_str()) != 0) return abandon(errno);
    // The rename reaches the disk with the directory.
    Descriptor folder{open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.Fd >= 0) fsync(folder.Fd);
    return 0;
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
