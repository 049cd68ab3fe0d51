// Screen grids for the window kit's tests: text rows with box drawing shown
// as the glyphs a user sees, and attribute rows as one letter per cell.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/machine/text_memory.h"
#include "support/screen_grid.h"

// One entry of a legend: cells with Attribute are printed as Letter. Several entries may share a
// letter, but an attribute should appear once, because ShadeRow lets the last match win.
struct Shade {
    char Letter;
    uint8_t Attribute;
};
using Legend = std::vector<Shade>;

// Returns a string because a box glyph takes several bytes in UTF-8. A row built from these
// therefore has more bytes than cells, and its size() is no measure of its width.
inline std::string GlyphOf(uint8_t code) {
    switch (code) {
        case 0xB3:
            return "│";
        case 0xB4:
            return "┤";
        case 0xB9:
            return "╣";
        case 0xBA:
            return "║";
        case 0xBB:
            return "╗";
        case 0xBC:
            return "╝";
        case 0xBF:
            return "┐";
        case 0xC0:
            return "└";
        case 0xC3:
            return "├";
        case 0xC4:
            return "─";
        case 0xC8:
            return "╚";
        case 0xC9:
            return "╔";
        case 0xCC:
            return "╠";
        case 0xCD:
            return "═";
        case 0xD9:
            return "┘";
        case 0xDA:
            return "┌";
        default:
            // Printable ASCII stands for itself, so 0x41 gives "A". Codes without a glyph here,
            // 0x00 and 0x7F among them, share one visible mark and can't pass for a blank.
            return code >= 0x20 && code < 0x7F ? std::string(1, static_cast<char>(code)) : std::string("¤");
    }
}

// Columns first to last are both included and count from 1, as do rows; first greater than last
// gives an empty string.
inline std::string GlyphRow(const uint8_t* cells, int row, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) text += GlyphOf(cells[TextCellOffset(c, row)]);
    return text;
}

// An attribute missing from the legend shows as '?'.
inline std::string ShadeRow(const uint8_t* cells, int row, int first, int last, const Legend& legend) {
    std::string text;
    for (int c = first; c <= last; ++c) {
        // A cell is two bytes, the character and then its attribute, hence the + 1.
        uint8_t attribute = cells[TextCellOffset(c, row) + 1];
        char letter = '?';
        for (const Shade& shade : legend)
            if (shade.Attribute == attribute) letter = shade.Letter;
        text += letter;
    }
    return text;
}

// Compares the rectangle whose top left cell is (column, row) with expected
// text and attribute rows; its width is that of the attribute rows.
inline void ExpectGrid(const uint8_t* cells, int column, int row, const std::vector<std::string>& text,
                       const std::vector<std::string>& shades, const Legend& legend) {
    // A failed assertion leaves only this function, and the calling test runs on. Without it
    // shades[0] would read an empty vector.
    ASSERT_FALSE(shades.empty());
    // One letter is one byte in the attribute rows, so their size is the width: 14 letters from
    // column 3 end at column 16.
    int last = column + static_cast<int>(shades[0].size()) - 1;
    // The leading newline puts the rows of both strings under each other in a failure message.
    std::string expectedText = "\n", actualText = "\n", expectedShades = "\n", actualShades = "\n", raw;
    for (size_t i = 0; i < text.size(); ++i) {
        expectedText += text[i] + "\n";
        actualText += GlyphRow(cells, row + static_cast<int>(i), column, last) + "\n";
    }
    // This loop is apart from the text loop, so the two lists may differ in length; each checks
    // just the rows it has.
    for (size_t i = 0; i < shades.size(); ++i) {
        expectedShades += shades[i] + "\n";
        actualShades += ShadeRow(cells, row + static_cast<int>(i), column, last, legend) + "\n";
        raw += CellsAttributes(cells, row + static_cast<int>(i), column, last) + "\n";
    }
    EXPECT_EQ(expectedText, actualText) << "text of columns " << column << "-" << last << " from row " << row;
    EXPECT_EQ(expectedShades, actualShades)
        << "attributes of columns " << column << "-" << last << " from row " << row << ", in hex:\n"
        << raw;
}

inline void FillScreen(uint8_t character, uint8_t attribute) {
    for (int offset = 0; offset < TextMemorySize; offset += 2) {
        TextMemory[offset] = character;
        TextMemory[offset + 1] = attribute;
    }
}

// The cells where two screens differ, at most a dozen; empty when equal.
inline std::string ScreenDifferences(const uint8_t* expected, const uint8_t* actual) {
    std::string text;
    int shown = 0;
    for (int row = 1; row <= TextRows; ++row) {
        for (int column = 1; column <= TextColumns; ++column) {
            int offset = TextCellOffset(column, row);
            if (expected[offset] == actual[offset] && expected[offset + 1] == actual[offset + 1]) continue;
            // The count goes up before the test, so twelve cells are listed and the thirteenth
            // only adds the dots.
            if (++shown > 12) return text + "...\n";
            char line[96];
            std::snprintf(line, sizeof line, "(%d,%d): expected %02X/%02X, got %02X/%02X\n", column, row,
                          expected[offset], expected[offset + 1], actual[offset], actual[offset + 1]);
            text += line;
        }
    }
    return text;
}
