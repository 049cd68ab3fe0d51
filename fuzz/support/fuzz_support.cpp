/*
 * Gives the process one temporary directory and moves the current directory in and out of it. The
 * path and a descriptor of the starting directory are set on the first entry and kept for later
 * runs. The writer and reader take names as they stand, so relative ones land in the scratch
 * directory only between entering and leaving.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pc/runtime/runtime.h"

namespace {
std::string Scratch;
int Home = -1;  // the directory the process started in

void RemoveScratch() {
    std::error_code ignored;
    if (!Scratch.empty()) std::filesystem::remove_all(Scratch, ignored);
}
}  // namespace

void EnterScratchDirectory() {
    // Later calls only change into the directory, so files of earlier inputs stay until they are
    // overwritten or cleared.
    if (Scratch.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "make_tvr_fuzz.XXXXXX").string();
        // mkdtemp puts the real name into pattern in place, so it must be copied to Scratch
        // afterwards.
        if (!mkdtemp(pattern.data())) FuzzFailure("cannot make a scratch directory");
        Scratch = pattern;
        // Opened before the chdir below, while "." is still the starting directory.
        Home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Home < 0) FuzzFailure("cannot hold on to the starting directory");
        std::atexit(RemoveScratch);
    }
    if (chdir(Scratch.c_str()) != 0) FuzzFailure("cannot enter the scratch directory");
}

void ClearScratchDirectory() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

void LeaveScratchDirectory() {
    if (Home >= 0 && fchdir(Home) != 0) FuzzFailure("cannot go back to the starting directory");
}

void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) FuzzFailure("cannot create the input file");
    if (WriteAllBytes(fd, data, size) != 0) FuzzFailure("cannot write the input file");
    close(fd);
}

std::string ReadScratchFile(const std::string& name) {
    // A name with a NUL byte, or one that names a directory (".." cut at
    // its NUL), holds no file to read.
    std::error_code error;
    if (name.find('\0') != std::string::npos || !std::filesystem::is_regular_file(name, error)) return "";
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // abort skips the atexit handler, so the scratch directory stays behind after a failed check.
    std::abort();
}
