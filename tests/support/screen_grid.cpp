/*
 * Turns cells of the text screen into strings a test can compare, and gives a test its own folder
 * and simple file access. The Screen functions are the Cells functions applied to the live
 * TextMemory, so the screen and a snapshot are read by the same code. A cell is two neighbouring
 * bytes, the character first and its attribute after it.
 */
#include "support/screen_grid.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pc/machine/text_memory.h"

std::string CellsText(const uint8_t* cells, int row, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) text += static_cast<char>(cells[TextCellOffset(c, row)]);
    return text;
}

std::string CellsAttributes(const uint8_t* cells, int row, int first, int last) {
    std::string text;
    char hex[4];
    for (int c = first; c <= last; ++c) {
        // Two digits and the closing zero fit in hex; an attribute of 7 reads "07", so columns
        // stay aligned.
        std::snprintf(hex, sizeof hex, "%02X", cells[TextCellOffset(c, row) + 1]);
        if (!text.empty()) text += ' ';
        text += hex;
    }
    return text;
}

std::string ScreenText(int row, int first, int last) { return CellsText(TextMemory, row, first, last); }
std::string ScreenAttributes(int row, int first, int last) { return CellsAttributes(TextMemory, row, first, last); }
uint8_t CellCharacter(int column, int row) { return TextMemory[TextCellOffset(column, row)]; }
uint8_t CellAttribute(int column, int row) { return TextMemory[TextCellOffset(column, row) + 1]; }

ScratchDirectory::ScratchDirectory() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/make_tvr_test_XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a scratch directory");
    Path = pattern;
    Previous = std::filesystem::current_path().string();
    std::filesystem::current_path(Path);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // Step out first, so that the process is not left standing in a deleted folder.
    std::filesystem::current_path(Previous, ignored);
    // Undo read-only modes so everything can go.
    for (auto& entry : std::filesystem::recursive_directory_iterator(Path, ignored)) chmod(entry.path().c_str(), 0755);
    std::filesystem::remove_all(Path, ignored);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileIsThere(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
