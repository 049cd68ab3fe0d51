#include "pc/runtime/sibling.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string SiblingPath(const char* binaryName) {
    std::vector<char> self(4096);
    ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return binaryName;
    std::string path(self.data(), static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(binaryName) : path.substr(0, slash + 1) + binaryName;
}

// The arguments this process was started with, as the kernel keeps them.
std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}  // namespace

void RunSibling(const char* binaryName) {
    std::string binary = SiblingPath(binaryName);
    std::vector<std::string> arguments = OwnArguments();
    if (arguments.empty()) arguments.push_back("make_tvr");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(binary.c_str(), argv.data());
    int error = errno;
    if (error == ENOENT)
        std::fprintf(stderr, "make_tvr: %s is missing beside make_tvr; install both\n", binaryName);
    else
        std::fprintf(stderr, "make_tvr: cannot start %s: %s\n", binaryName, std::strerror(error));
    std::exit(1);
}
