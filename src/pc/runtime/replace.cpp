// Safe replacement of a user's file. The new bytes go to a new file in the
// same directory: an unnamed one where the file system has them (O_TMPFILE,
// so that even a SIGKILL or a power cut leaves nothing behind), else one
// named ".NAME.make_tvr-XXXXXX" (".make_tvr-XXXXXX" where NAME is too long
// for that: the temporary name never limits the name). It is flushed to the
// disk, given a name and renamed over the old one, and the directory is
// flushed. Until the rename the old file is untouched; after it the new one
// is whole. Two programs replacing one file each put a whole file there; the
// later rename wins. A file that must not exist yet is linked into place
// with a primitive that fails when the name is taken, so of two runs
// creating one name exactly one succeeds.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "pc/runtime/runtime.h"
#include "pc/runtime/runtime_internal.h"

namespace {

constexpr const char* TemporaryMark = ".make_tvr-";
constexpr int MaxReplacements = 4;

// What a signal handler may look at: plain memory, no allocation.
struct PendingReplacement {
    volatile sig_atomic_t Live;
    volatile sig_atomic_t Named;  // Temporary names a file of ours
    int Handle;
    bool MayReplace;  // else the target must not exist when it is put in place
    char Temporary[PATH_MAX];
};
PendingReplacement Pending[MaxReplacements];
std::string Targets[MaxReplacements];

bool UnnamedAllowed = true;

std::string DirectoryName(const std::string& target) {
    std::string directory = DirectoryOf(target);
    return directory.empty() ? "." : directory;
}

constexpr size_t TemporaryLetters = 6;

// ".NAME.make_tvr-": the start of the name of every new file of ours for
// target; six letters follow. Where that would pass the longest name a
// directory holds, the fixed ".make_tvr-" instead.
std::string TemporaryStart(const std::string& target) {
    // Appended rather than "." + ...: GCC 12 at -O3 warns falsely (restrict) on that.
    std::string own(1, '.');
    own += LastComponentOf(target);
    own += TemporaryMark;
    return own.size() + TemporaryLetters > NAME_MAX ? std::string(TemporaryMark) : own;
}

std::string TemporaryPrefix(const std::string& target) { return DirectoryName(target) + "/" + TemporaryStart(target); }

bool IsTemporaryOf(const std::string& name, const std::string& start) {
    return name.size() == start.size() + TemporaryLetters && name.compare(0, start.size(), start) == 0;
}

// New files of ours for target (or of the fixed form) that a killed run
// left behind. One that is still being written holds a lock, or has only
// just been made and not yet locked, and is left alone.
void RemoveLeftovers(const std::string& target) {
    std::string directory = DirectoryName(target);
    std::string start = TemporaryStart(target);
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!IsTemporaryOf(name, start) && !IsTemporaryOf(name, TemporaryMark)) continue;
        std::string path = directory + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        constexpr time_t JustMade = 2;  // seconds
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < time(nullptr) - JustMade &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// The mode a new file gets here.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int FindPending(int handle) {
    for (int i = 0; i < MaxReplacements; ++i)
        if (Pending[i].Live && Pending[i].Handle == handle) return i;
    return -1;
}

// The unnamed file can be given a name only through /proc (or with a
// privilege); without either a named one is used from the start.
bool CanNameUnnamedFiles() { return access("/proc/self/fd", X_OK) == 0; }

// Gives the unnamed new file of slot a name of ours beside its target.
int NameUnnamedFile(int slot) {
    PendingReplacement& p = Pending[slot];
    std::string prefix = TemporaryPrefix(Targets[slot]);
    char descriptor[64];
    std::snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", p.Handle);
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[TemporaryLetters];
        if (getentropy(random, sizeof random) != 0) {
            for (size_t i = 0; i < TemporaryLetters; ++i)
                random[i] = static_cast<unsigned char>((getpid() * 31 + attempt * 7 + static_cast<int>(i)) & 0xFF);
        }
        std::string name = prefix;
        for (unsigned char r : random) name += Letters[r % (sizeof Letters - 1)];
        if (name.size() >= sizeof p.Temporary) return ENAMETOOLONG;
        std::memcpy(p.Temporary, name.c_str(), name.size() + 1);
        if (linkat(AT_FDCWD, descriptor, AT_FDCWD, p.Temporary, AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && linkat(p.Handle, "", AT_FDCWD, p.Temporary, AT_EMPTY_PATH) == 0)) {
            p.Named = 1;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Puts the new file of slot under its target's name, where nothing may be
// yet: the unnamed file linked there at once, a named one renamed without
// replacing (or, where the file system cannot, linked and its own name
// removed). EEXIST when the name is taken.
int PlaceWithoutReplacing(int slot) {
    PendingReplacement& p = Pending[slot];
    const char* target = Targets[slot].c_str();
    if (!p.Named) {
        char descriptor[64];
        std::snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", p.Handle);
        if (linkat(AT_FDCWD, descriptor, AT_FDCWD, target, AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && linkat(p.Handle, "", AT_FDCWD, target, AT_EMPTY_PATH) == 0))
            return 0;
        return errno;
    }
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, p.Temporary, AT_FDCWD, target, RENAME_NOREPLACE) == 0) {
        p.Named = 0;
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#endif
#ifdef __EMSCRIPTEN__
    // The browser's file systems have no hard links, and the page's folder
    // has no other writer: a rename where the name is free.
    struct stat existing;
    if (lstat(target, &existing) == 0) return EEXIST;
    if (rename(p.Temporary, target) != 0) return errno;
    p.Named = 0;
    return 0;
#else
    if (link(p.Temporary, target) != 0) return errno;
    return 0;  // Abandon removes the temporary name; the target's stays
#endif
}

void Abandon(int slot) {
    PendingReplacement& p = Pending[slot];
    if (p.Named) unlink(p.Temporary);
    p.Named = 0;
    close(p.Handle);
    p.Live = 0;
    Targets[slot].clear();
}

void FlushDirectory(const std::string& target) {
    int fd = open(DirectoryName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // some file systems cannot: the rename stands all the same
    close(fd);
}

}  // namespace

int BeginReplacement(const std::string& target, const struct stat* old) {
    int slot = -1;
    for (int i = 0; i < MaxReplacements && slot < 0; ++i)
        if (!Pending[i].Live) slot = i;
    if (slot < 0) return -EMFILE;
    if (TemporaryPrefix(target).size() + 7 > sizeof Pending[slot].Temporary) return -ENAMETOOLONG;
    RemoveLeftovers(target);

    PendingReplacement& p = Pending[slot];
    std::string directory = DirectoryName(target);
    int fd = -1;
    if (UnnamedAllowed && CanNameUnnamedFiles()) {
        fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // Without unnamed files here (the file system, the kernel): a named one.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -errno;
    }
    if (fd < 0) {
        std::string pattern = TemporaryPrefix(target) + "XXXXXX";
        std::memcpy(p.Temporary, pattern.c_str(), pattern.size() + 1);
        fd = mkostemp(p.Temporary, O_CLOEXEC);
        if (fd < 0) return -errno;
        p.Named = 1;
    }
    p.Handle = fd;
    p.Live = 1;
    Targets[slot] = target;
    // Held until the rename: another run does not take this for a leftover.
    flock(fd, LOCK_EX);
    p.MayReplace = true;
    // The old file's owner (where that is allowed) and then its mode, or a
    // new file's mode: a change of owner clears the setuid and setgid bits,
    // so the mode comes after it. A file system without modes or owners
    // keeps its own.
    int ignored = 0;
    if (old && (old->st_uid != geteuid() || old->st_gid != getegid())) ignored = fchown(fd, old->st_uid, old->st_gid);
    ignored = fchmod(fd, old ? old->st_mode & 07777 : NewFileMode());
    (void)ignored;
    return fd;
}

bool IsReplacement(int handle) { return FindPending(handle) >= 0; }

int CommitReplacement(int handle) {
    int slot = FindPending(handle);
    if (slot < 0) return EBADF;
    PendingReplacement& p = Pending[slot];
    int error = 0;
    if (fsync(p.Handle) != 0) error = errno;
    if (error == 0 && p.MayReplace && !p.Named) error = NameUnnamedFile(slot);
    if (error == 0 && p.MayReplace && rename(p.Temporary, Targets[slot].c_str()) != 0) error = errno;
    if (error == 0 && !p.MayReplace) error = PlaceWithoutReplacing(slot);
    if (error != 0) {
        Abandon(slot);
        return error;
    }
    if (p.MayReplace) p.Named = 0;  // the name is the target's now (else a linked temporary's is removed)
    FlushDirectory(Targets[slot]);
    Abandon(slot);
    return 0;
}

void AbandonAllReplacements() {
    for (int i = 0; i < MaxReplacements; ++i)
        if (Pending[i].Live) Abandon(i);
}

void AbandonReplacementsInSignal() {
    for (PendingReplacement& p : Pending)
        if (p.Live && p.Named) unlink(p.Temporary);
}

bool AllowUnnamedTemporaries(bool allow) {
    bool previous = UnnamedAllowed;
    UnnamedAllowed = allow;
    return previous;
}

int PrepareFileSafely(const std::string& path, const void* bytes, size_t count, bool mayReplace, int& handle) {
    handle = -1;
    std::string target = path;
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        if (!S_ISREG(info.st_mode)) return EINVAL;  // a stream: WriteFileSafely writes it as it is
        if (!mayReplace) return EEXIST;
        char* real = realpath(path.c_str(), nullptr);
        if (real) {
            target = real;
            free(real);
        }
    } else if (errno != ENOENT) {
        return errno;
    } else if (struct stat link; lstat(path.c_str(), &link) == 0) {
        // A symbolic link to nothing: writing through it would create a
        // file wherever it points, and replacing it would lose the link.
        return S_ISLNK(link.st_mode) ? ELOOP : EEXIST;
    }
    int fd = BeginReplacement(target, exists ? &info : nullptr);
    if (fd < 0) return -fd;
    int slot = FindPending(fd);
    Pending[slot].MayReplace = mayReplace;
    int error = WriteAllBytes(fd, bytes, count, ENOSPC);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (error == 0 && mayReplace && !Pending[slot].Named) error = NameUnnamedFile(slot);
    if (error != 0) {
        Abandon(slot);
        return error;
    }
    handle = fd;
    return 0;
}

int PlaceFileSafely(int handle) { return CommitReplacement(handle); }

void AbandonFileSafely(int handle) {
    if (int slot = FindPending(handle); slot >= 0) Abandon(slot);
}

int WriteFileSafely(const std::string& path, const void* bytes, size_t count) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        // A device or a pipe is written as it is: it cannot be replaced.
        int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return errno;
        if (int error = WriteAllBytes(fd, bytes, count, EIO)) {
            close(fd);
            return error;
        }
        return close(fd) == 0 ? 0 : errno;
    }
    int handle = -1;
    if (int error = PrepareFileSafely(path, bytes, count, true, handle)) return error;
    return PlaceFileSafely(handle);
}
