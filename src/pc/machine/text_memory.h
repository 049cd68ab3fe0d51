// Colour text memory of the emulated PC: 80x25 cells, each a character byte
// followed by an attribute byte, row after row with no gap.
#pragma once
#include <cstdint>

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int TextMemorySize = TextColumns * TextRows * 2;

extern uint8_t TextMemory[TextMemorySize];

// A store beyond the visible page touches nothing: the array is exactly one
// page, so no offset can reach past it.
inline void PokeText(uint16_t offset, uint8_t value) {
    if (offset < TextMemorySize) TextMemory[offset] = value;
}

inline uint8_t PeekText(uint16_t offset) { return offset < TextMemorySize ? TextMemory[offset] : 0; }

// Offset of the character byte of a 1-based (column, row) cell.
inline constexpr uint16_t TextCellOffset(int column, int row) {
    return static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
}

// Blanks with attribute 07h, as the BIOS leaves the screen after a mode set.
void ClearTextMemory();
