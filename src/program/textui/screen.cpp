/*
 * Keeps one shared attribute and write position: the colour and cursor setters change them, and
 * WriteText and PutCell turn them into character and attribute bytes in text memory. Keys come
 * from the BIOS, an extended one in two GetKey calls with its scan code held in between.
 * StartTextKit has to run before the first text, because the position starts at 0,0 and PutCell
 * drops cells there.
 */
#include "program/textui/screen.h"

#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"

uint8_t TextAttribute = 0;
uint8_t WriteColumn = 0;
uint8_t WriteRow = 0;
uint8_t PendingScanCode = 0;

void WaitRetrace(int16_t count) {
    while (count > 0) {
        // Let a retrace already under way end first; otherwise one retrace could be counted
        // several times.
        while (PortIn(InputStatusPort) & RetraceBit) {
        }
        while (!(PortIn(InputStatusPort) & RetraceBit)) {
        }
        --count;
    }
}

void ClearScreen() {
    auto attribute = static_cast<uint8_t>((TextAttribute & 0x70) >> 4);
    for (int row = 1; row <= TextRows; ++row) {
        for (int column = 1; column <= TextColumns; ++column) {
            uint16_t offset = TextCellOffset(column, row);
            PokeText(offset, 0x20);
            PokeText(offset + 1, attribute);
        }
    }
}

uint8_t GetKey() {
    if (PendingScanCode != 0) {
        uint8_t code = PendingScanCode;
        PendingScanCode = 0;
        return code;
    }
    while (!BiosKeyAvailable()) {
    }
    BiosKey key = BiosReadKey();
    if (key.Character == 0) PendingScanCode = key.ScanCode;
    return key.Character;
}

void SetTextColor(uint8_t color) {
    if (color <= 15) TextAttribute = static_cast<uint8_t>((TextAttribute & 0xF0) | color);
}

void SetTextBackground(uint8_t color) {
    // The mask 0x8F keeps blink and foreground: 0x17 with colour 4 becomes 0x47.
    if (color <= 7) TextAttribute = static_cast<uint8_t>((TextAttribute & 0x8F) | (color * 16));
}

void SetBlink(uint8_t on) {
    TextAttribute &= 0x7F;
    if (on != 0) TextAttribute |= 0x80;
}

void SetCursorPos(uint8_t column, uint8_t row) {
    WriteColumn = column;
    WriteRow = row;
}

void PutCell(uint8_t column, uint8_t row, uint8_t character) {
    if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
    uint16_t offset = TextCellOffset(column, row);
    PokeText(offset, character);
    PokeText(offset + 1, TextAttribute);
}

void WriteText(const std::string& text, uint8_t lineEnd) {
    for (char c : text) {
        PutCell(WriteColumn, WriteRow, static_cast<uint8_t>(c));
        ++WriteColumn;
        // Nothing scrolls: past the end of the last row, writing goes on at column 1 of that same
        // row.
        if (WriteColumn > TextColumns) {
            WriteColumn = 1;
            if (WriteRow < TextRows) ++WriteRow;
        }
    }
    if (lineEnd != 0) {
        WriteColumn = 1;
        if (WriteRow < TextRows) ++WriteRow;
    }
}

void Print(const std::string& text) { WriteText(text, 0); }

void ResetScreen() {
    TextAttribute = 7;
    WriteColumn = 1;
    WriteRow = 1;
    ClearScreen();
}

// Bit 5 of the start line turns the hardware cursor off.
void HideCursor() { BiosSetCursorShape(0x20, Bios.CursorEnd); }

void ShowCursor() {
    BiosSetCursorPosition(2, 1);
    BiosSetCursorShape(0x13, 0x14);
}

void StartTextKit() { ResetScreen(); }

void ResetTextKit() {
    TextAttribute = 0;
    WriteColumn = 0;
    WriteRow = 0;
    PendingScanCode = 0;
}
