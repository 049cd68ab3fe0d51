#include "platform/runtime/runtime.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/frontend.h"

namespace {
ExitProcedure Slot = nullptr;
std::string Owed;
std::string OwedOutput;

// Live heap blocks and their sizes, so the budget can be kept and a reset
// can give everything back. Never destroyed: blocks live until the process
// ends (the capture never releases its own), and must stay reachable then.
struct HeapState {
    std::unordered_map<void*, size_t> Blocks;
    size_t InUse = 0;
    size_t Limit = DefaultHeapLimit;
    size_t SinceProbe = 0;  // taken from the host since its headroom was last seen
};
HeapState& Heap = *new HeapState;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The entry of directory that matches component: the exact spelling if it
// is there, else the first other spelling in name order; empty when none.
// Without a free handle the directory cannot be searched: noHandle is set.
std::string MatchInDirectory(const std::string& directory, const std::string& component, bool& noHandle) {
    std::string probe = directory.empty() ? component : directory + "/" + component;
    struct stat info;
    if (lstat(probe.c_str(), &info) == 0) return component;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) {
        noHandle = errno == EMFILE || errno == ENFILE;
        return "";
    }
    std::vector<std::string> candidates;
    while (dirent* entry = readdir(dir)) {
        if (SameIgnoringCase(entry->d_name, component)) candidates.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (candidates.empty()) return "";
    return *std::min_element(candidates.begin(), candidates.end());
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ErrnoWords(int error) { return std::strerror(error); }

[[noreturn]] void StopForErrno(int error, const std::string& what, const DosFile& file) {
    RunError(DosCodeForErrno(error), what + " " + file.Path + ": " + ErrnoWords(error));
}

// The detail goes to the user's terminal and may carry a file name from the
// settings file: control bytes and bytes above 7Eh (8-bit controls in some
// terminals) are shown as \xNN instead of being sent.
std::string PrintableText(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            shown += code;
        }
    }
    return shown;
}

bool ReadOnlyAttribute(const struct stat& info) { return (info.st_mode & 0222) == 0; }

// A directory or a read-only file cannot be opened for writing; a FIFO or a
// socket could make a read or a write wait for ever, so neither counts as a
// file that can be opened.
bool OpenableKind(const struct stat& info) {
    return !S_ISDIR(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) &&
           !ReadOnlyAttribute(info);
}

// DOS answers an open or create with file not found, path not found, no free
// handle or access denied; whatever else the host says (a full directory, a
// read-only file system, a device error) is access denied.
int OpenFailureCode(int error) {
    int code = DosCodeForErrno(error);
    return code >= DosFileNotFound && code <= DosAccessDenied ? code : DosAccessDenied;
}

// What the machine itself needs beyond the program's blocks: the front
// end's drawing, the library calls and the stack growing into fresh pages.
// A block that would leave less address space than this is refused like
// one that cannot be had, so memory running out ends in the error stop
// with 203 rather than in a crash wherever the next allocation or stack
// page happens to fall.
constexpr size_t HostHeadroom = size_t{4} << 20;

bool HostHasHeadroom() {
    void* probe = mmap(nullptr, HostHeadroom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    munmap(probe, HostHeadroom);
    return true;
}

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
}  // namespace

int DosCodeForErrno(int error) {
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
        return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DosPathNotFound;
    case EMFILE:
    case ENFILE:
        return DosNoFreeHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskWriteError;
    case EIO:
        return 29;  // write fault
    case EBADF:
        return 6;  // invalid handle
    default:
        return DosAccessDenied;
    }
}

int ResolveDosName(const std::string& name, std::string& hostPath) {
    // The host would end the name at a NUL byte and name another file (the
    // picture "X" for "X\0.TVR"): such a name names nothing.
    if (name.find('\0') != std::string::npos) return DosPathNotFound;
    std::string rest = name;
    // A drive letter names no place here: the name stays on the current drive.
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) rest.erase(0, 2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    hostPath = rest;
    if (rest.empty()) return DosPathNotFound;

    std::string built;
    size_t pos = 0;
    if (rest[0] == '/') {
        built = "/";
        pos = 1;
    }
    std::vector<std::string> parts;
    while (pos <= rest.size()) {
        size_t next = rest.find('/', pos);
        if (next == std::string::npos) next = rest.size();
        parts.push_back(rest.substr(pos, next - pos));
        pos = next + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        if (part.empty()) return last ? DosFileNotFound : DosPathNotFound;
        std::string directory = built == "/" ? "/" : (built.empty() ? "" : built);
        std::string next = part;
        if (part != "." && part != "..") {
            bool noHandle = false;
            std::string match = MatchInDirectory(directory, part, noHandle);
            if (noHandle) return DosNoFreeHandle;
            if (!match.empty()) next = match;
        }
        if (built.empty())
            built = next;
        else if (built == "/")
            built += next;
        else
            built += "/" + next;
        if (!last && !IsDirectory(built)) {
            hostPath = built;
            return DosPathNotFound;
        }
    }
    hostPath = built;
    return 0;
}

int OpenExisting(const std::string& name, DosFile& file) {
    std::string path;
    int code = ResolveDosName(name, path);
    file.Path = path;
    file.Handle = -1;
    if (code != 0) return code;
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

int CreateFile(const std::string& name, DosFile& file) {
    std::string path;
    int code = ResolveDosName(name, path);
    file.Path = path;
    file.Handle = -1;
    if (code != 0) return code;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (!OpenableKind(info)) return DosAccessDenied;
        // Test the open before truncating, so a file that cannot be written
        // stays exactly as it was.
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return OpenFailureCode(errno);
        if (ftruncate(fd, 0) != 0) {
            int error = errno;
            close(fd);
            return OpenFailureCode(error);
        }
        file.Handle = fd;
        return 0;
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return OpenFailureCode(errno);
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
            RunError(error == EIO ? 30 : DosCodeForErrno(error),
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
        RunError(DiskReadError, file.Path + " ended after " + std::to_string(done) + " of " +
                                    std::to_string(count) + " bytes");
    }
}

void BlockWrite(DosFile& file, const void* buffer, size_t count) {
    size_t done = 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = write(file.Handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            StopForErrno(error, "cannot write", file);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (done < count) RunError(DiskWriteError, "the disk is full: cannot write " + file.Path);
}

void CloseFile(DosFile& file) {
    int fd = file.Handle;
    file.Handle = -1;
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) StopForErrno(errno, "cannot close", file);
}

void* HeapAllocate(size_t size) {
    void* block = size <= Heap.Limit - Heap.InUse ? std::malloc(size ? size : 1) : nullptr;
    // A probe costs two system calls, and a capture asks for a block per
    // frame: the headroom is looked at again only once what was taken since
    // (the blocks and their bookkeeping) could have used a quarter of it.
    constexpr size_t Bookkeeping = 64;
    if (block) Heap.SinceProbe += size + Bookkeeping;
    if (block && Heap.SinceProbe > HostHeadroom / 4) {
        if (HostHasHeadroom()) {
            Heap.SinceProbe = 0;
        } else {
            std::free(block);
            block = nullptr;
        }
    }
    if (!block) RunError(HeapOverflow, "out of memory (" + std::to_string(size) + " bytes asked)");
    Heap.Blocks.emplace(block, size);
    Heap.InUse += size;
    return block;
}

void HeapRelease(void* block) {
    auto found = Heap.Blocks.find(block);
    if (found == Heap.Blocks.end()) return;  // not a live heap block: nothing to give back
    Heap.InUse -= found->second;
    Heap.Blocks.erase(found);
    std::free(block);
}

void SetHeapLimit(size_t bytes) { Heap.Limit = std::max(bytes, Heap.InUse); }
size_t HeapInUse() { return Heap.InUse; }

namespace {
void ReleaseWholeHeap() {
    for (auto& [block, size] : Heap.Blocks) std::free(block);
    Heap.Blocks.clear();
    Heap.InUse = 0;
    Heap.SinceProbe = 0;
    Heap.Limit = DefaultHeapLimit;
}
}  // namespace

void SetExitProcedure(ExitProcedure procedure) { Slot = procedure; }
ExitProcedure GetExitProcedure() { return Slot; }

void Halt(int code) {
    ExitProcedure procedure = Slot;
    Slot = nullptr;
    if (procedure) procedure();
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Restore();
    frontEnd.Exit(code);
    std::_Exit(code);  // a front end whose Exit came back still ends here
}

std::string RuntimeErrorLine(int code, uint32_t location) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code & 0xFFFF,
                  (location >> 16) & 0xFFFF, location & 0xFFFF);
    return line;
}

void RunError(int code, const std::string& detail) {
    // The location is the caller's place in the program image, stable for a
    // given build, in the runtime's segment:offset form.
    auto caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    auto base = reinterpret_cast<uintptr_t>(&RunError);
    auto location = static_cast<uint32_t>(caller - base);
    ExitProcedure procedure = Slot;
    Slot = nullptr;
    if (procedure) procedure();
    std::string line = RuntimeErrorLine(code, location);
    ConsoleTeletype(line + "\r\n");
    OweConsoleText(line + "\n");
    if (!detail.empty()) OweConsoleText(PrintableText(detail) + "\n");
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Restore();
    frontEnd.Exit(code);
    std::_Exit(code);  // a front end whose Exit came back still ends here
}

void OweConsoleText(const std::string& text) { Owed += text; }
const std::string& OwedConsoleText() { return Owed; }

void OweOutputText(const std::string& text) { OwedOutput += text; }
const std::string& OwedOutputText() { return OwedOutput; }

void ResetRuntime() {
    Slot = nullptr;
    Owed.clear();
    OwedOutput.clear();
    ReleaseWholeHeap();
}
