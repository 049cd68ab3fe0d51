// DOS file names on the host: any letter case, "\" or "/", a drive letter;
// and the DOS codes for what the host says.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "pc/runtime/runtime.h"
#include "pc/runtime/runtime_internal.h"

namespace {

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

}  // namespace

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

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastComponentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
            return DosWriteFault;
        case EBADF:
            return DosInvalidHandle;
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

    // (Built by push_back: GCC 12 sees a false overlap in an assignment of
    // "/" here and, with warnings as errors, refuses it.)
    std::string built;
    size_t pos = 0;
    if (rest[0] == '/') {
        built.push_back('/');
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
