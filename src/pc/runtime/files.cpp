// The runtime's files: open, create, size, block reads and writes, close,
// with the runtime's codes and its error stop.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/runtime/runtime.h"
#include "pc/runtime/runtime_internal.h"

namespace {

std::string ErrnoWords(int error) { return std::strerror(error); }

[[noreturn]] void StopForErrno(int error, const std::string& what, const DosFile& file) {
    RunError(DosCodeForErrno(error), what + " " + file.Path + ": " + ErrnoWords(error));
}

bool ReadOnlyAttribute(const struct stat& info) { return (info.st_mode & 0222) == 0; }

// After the open: a terminal (a name that leads to /dev/tty or a serial
// line) would keep a read waiting for a person to type; it is closed again
// and refused. Other devices read and write as DOS devices did.
bool UsableAsFile(DosFile& file) {
    if (isatty(file.Handle)) {
        close(file.Handle);
        file.Handle = -1;
        return false;
    }
    int flags = fcntl(file.Handle, F_GETFL);
    if (flags >= 0) fcntl(file.Handle, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

// Opens the thing at a host path for reading and writing, as OpenExisting.
int OpenHostPath(const std::string& path, DosFile& file) {
    file.Path = path;
    file.Handle = -1;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return OpenFailureCode(errno);
    if (!OpenableKind(info)) return DosAccessDenied;
    // Not blocking: the open of a serial line would wait for its carrier.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return OpenFailureCode(errno);
    file.Handle = fd;
    if (!UsableAsFile(file)) return DosAccessDenied;
    return 0;
}

// The file a replacement of path writes: the one a symbolic link leads to,
// so that the link stays.
std::string ReplacedPath(const std::string& path) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target = real;
    std::free(real);
    return target;
}

}  // namespace

// A directory or a read-only file cannot be opened for writing; a FIFO or a
// socket could make a read or a write wait for ever, so neither counts as a
// file that can be opened.
bool OpenableKind(const struct stat& info) {
    return !S_ISDIR(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) && !ReadOnlyAttribute(info);
}

// DOS answers an open or create with file not found, path not found, no free
// handle or access denied; whatever else the host says (a full directory, a
// read-only file system, a device error) is access denied.
int OpenFailureCode(int error) {
    int code = DosCodeForErrno(error);
    return code >= DosFileNotFound && code <= DosAccessDenied ? code : DosAccessDenied;
}

int OpenExisting(const std::string& name, DosFile& file) {
    std::string path;
    int code = ResolveDosName(name, path);
    file.Path = path;
    file.Handle = -1;
    if (code != 0) return code;
    return OpenHostPath(path, file);
}

bool DosFileExists(const std::string& name) {
    std::string path;
    if (ResolveDosName(name, path) != 0) return false;
    DosFile file;
    if (OpenHostPath(path, file) == 0) {
        CloseFile(file);
        return true;
    }
    // The lookup prefers one spelling; another may be there and openable.
    std::string directory = DirectoryOf(path);
    std::string last = LastComponentOf(path);
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name == last || !SameIgnoringCase(entry->d_name, last)) continue;
        std::string candidate = directory.empty() ? entry->d_name : directory + "/" + entry->d_name;
        if (OpenHostPath(candidate, file) == 0) {
            CloseFile(file);
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

int CreateFile(const std::string& name, DosFile& file) {
    std::string path;
    int code = ResolveDosName(name, path);
    file.Path = path;
    file.Handle = -1;
    if (code != 0) return code;
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    if (exists) {
        if (!OpenableKind(info)) return DosAccessDenied;
        // Test the open first, so a file that cannot be written (immutable,
        // no permission) stays exactly as it was.
        // A device is written in place, as DOS wrote its devices: there is
        // nothing to truncate, and it is opened as an existing file is.
        if (!S_ISREG(info.st_mode)) return OpenHostPath(path, file);
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return OpenFailureCode(errno);
        close(fd);
    }
    int fd = BeginReplacement(exists ? ReplacedPath(path) : path, exists ? &info : nullptr);
    if (fd < 0) return OpenFailureCode(-fd);
    file.Handle = fd;
    return 0;
}

int32_t FileSize(DosFile& file) {
    struct stat info;
    if (fstat(file.Handle, &info) != 0) StopForErrno(errno, "cannot get the size of", file);
    if (info.st_size > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(info.st_size);
}

size_t BlockReadSome(DosFile& file, void* buffer, size_t count) {
    size_t done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = read(file.Handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            RunError(error == EIO ? DosReadFault : DosCodeForErrno(error),
                     "cannot read " + file.Path + ": " + ErrnoWords(error));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void BlockRead(DosFile& file, void* buffer, size_t count) {
    size_t done = BlockReadSome(file, buffer, count);
    if (done < count) {
        RunError(DiskReadError,
                 file.Path + " ended after " + std::to_string(done) + " of " + std::to_string(count) + " bytes");
    }
}

int WriteAllBytes(int fd, const void* bytes, size_t count, int whenWritingNothing) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        ssize_t n = write(fd, at, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return whenWritingNothing;
        at += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

void BlockWrite(DosFile& file, const void* buffer, size_t count) {
    // No errno is negative: a write that took nothing is told apart.
    constexpr int WroteNothing = -1;
    int error = WriteAllBytes(file.Handle, buffer, count, WroteNothing);
    if (error == WroteNothing) RunError(DiskWriteError, "the disk is full: cannot write " + file.Path);
    if (error != 0) StopForErrno(error, "cannot write", file);
}

void CloseFile(DosFile& file) {
    int fd = file.Handle;
    file.Handle = -1;
    if (fd >= 0 && IsReplacement(fd)) {
        int error = CommitReplacement(fd);
        if (error != 0) StopForErrno(error, "cannot replace", file);
        return;
    }
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) StopForErrno(errno, "cannot close", file);
}
