// Helpers for tests that compare the text screen with small expected grids.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The characters of row (1-based) from column first to last, as text.
std::string ScreenText(int row, int first = 1, int last = 80);
// The attributes of those cells as two hex digits each, separated by blanks.
std::string ScreenAttributes(int row, int first = 1, int last = 80);
// The same for a snapshot's cells.
std::string CellsText(const uint8_t* cells, int row, int first = 1, int last = 80);
std::string CellsAttributes(const uint8_t* cells, int row, int first = 1, int last = 80);
uint8_t CellCharacter(int column, int row);
uint8_t CellAttribute(int column, int row);

// A scratch directory made current for the life of the object.
struct ScratchDirectory {
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::string Path;
    std::string Previous;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileIsThere(const std::string& path);
