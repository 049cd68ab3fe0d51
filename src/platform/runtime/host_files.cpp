#include "platform/runtime/host_files.h"

#include <fcntl.h>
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

int WriteAllBytes(int fd, const uint8_t* bytes, size_t count) {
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
    Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.Fd < 0) return errno;
    struct stat info;
    if (fstat(file.Fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = read(file.Fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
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
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    mode_t mode = 0666 & ~[] {
        mode_t mask = umask(0);
        umask(mask);
        return mask;
    }();
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        mode = old.st_mode & 07777;
    }
    std::string directory = DirectoryOf(target);
    std::string temporary = target + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    Descriptor file{mkostemp(name.data(), O_CLOEXEC)};
    if (file.Fd < 0) return errno;
    auto abandon = [&](int error) {
        unlink(name.data());
        return error;
    };
    if (fchmod(file.Fd, mode) != 0) return abandon(errno);
    if (int error = WriteAllBytes(file.Fd, bytes.data(), bytes.size()); error != 0) return abandon(error);
    if (fsync(file.Fd) != 0) return abandon(errno);
    int fd = file.Fd;
    file.Fd = -1;
    if (close(fd) != 0) return abandon(errno);
    if (rename(name.data(), target.c_str()) != 0) return abandon(errno);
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
