/*
 * Builds a path in the running binary's folder, checks that it does not lead back to the running
 * binary, and hands the process over with execv, which returns only on failure.
 */
#include "pc/runtime/sibling.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* SelfPath = "/proc/self/exe";

// Device and inode together identify a file, so a link under another name matches too; a failed
// stat gives false, which leaves a missing sibling for execv to report.
bool SameFile(const char* a, const char* b) {
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

std::string SiblingPath(const char* binaryName) {
    std::vector<char> self(4096);
    ssize_t length = readlink(SelfPath, self.data(), self.size() - 1);
    if (length <= 0) return binaryName;
    // readlink adds no terminating null, so the returned length bounds the string.
    std::string path(self.data(), static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(binaryName) : path.substr(0, slash + 1) + binaryName;
}

void RunSibling(const char* binaryName, char** argv) {
    std::string binary = SiblingPath(binaryName);
    if (SameFile(binary.c_str(), SelfPath)) {
        std::fprintf(stderr, "make_tvr: %s is this binary itself, not the %s it needs beside it; install both\n",
                     binary.c_str(), binaryName);
        std::exit(1);
    }
    char fallback[] = "make_tvr";
    char* fallbackArgv[] = {fallback, nullptr};
    if (argv == nullptr || argv[0] == nullptr) argv = fallbackArgv;
    // A successful execv discards unwritten stdio buffers, so they are flushed first.
    std::fflush(nullptr);
    execv(binary.c_str(), argv);
    int error = errno;
    if (error == ENOENT)
        std::fprintf(stderr, "make_tvr: %s is missing beside make_tvr; install both\n", binaryName);
    else
        std::fprintf(stderr, "make_tvr: cannot start %s: %s\n", binaryName, std::strerror(error));
    std::exit(1);
}
