// The window front end for the main binary. SDL and the dozens of libraries
// it brings (X11, Wayland, sound) would be loaded at every start, costing
// far more than a whole conversion on the command line; so make_tvr itself
// does not link them, and --window runs the same command line again in its
// sibling binary, make_tvr-window, which holds the real front end.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/frontends/window/window.h"

namespace {

constexpr const char* WindowBinaryName = "make_tvr-window";

std::string SiblingPath() {
    std::vector<char> self(4096);
    ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return WindowBinaryName;
    std::string path(self.data(), static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(WindowBinaryName) : path.substr(0, slash + 1) + WindowBinaryName;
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

void PowerOnWindow() {
    std::string binary = SiblingPath();
    std::vector<std::string> arguments = OwnArguments();
    if (arguments.empty()) arguments.push_back("make_tvr");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(binary.c_str(), argv.data());
    int error = errno;
    if (error == ENOENT)
        std::fprintf(stderr, "make_tvr: this build has no window of its own (%s is missing)\n", binary.c_str());
    else
        std::fprintf(stderr, "make_tvr: cannot start %s: %s\n", binary.c_str(), std::strerror(error));
    std::exit(1);
}
