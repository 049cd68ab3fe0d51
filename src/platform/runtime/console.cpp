/*
 * Turns console text into cells of text memory and moves the BIOS cursor along. Writes go
 * character by character through the teletype, which rings, moves, draws or scrolls. Callers count
 * columns and rows from 1, the BIOS cursor from 0.
 */
#include "platform/runtime/console.h"

#include "platform/machine/bios.h"
#include "platform/frontend.h"
#include "platform/runtime/runtime.h"
#include "platform/machine/text_memory.h"
#include "platform/machine/vga.h"

namespace {

void ScrollTextUp() {
    // Copying upward in address order reads each byte before it is overwritten; 160 bytes are one
    // row of character and attribute pairs.
    for (int i = 0; i < TextMemorySize - 160; ++i) TextMemory[i] = TextMemory[i + 160];
    for (int i = TextMemorySize - 160; i < TextMemorySize; i += 2) {
        TextMemory[i] = 0x20;
        TextMemory[i + 1] = 0x07;
    }
}

// The BIOS teletype: characters at the cursor in text mode; nothing is drawn
// in graphics mode, but the cursor still moves.
void Teletype(char c) {
    uint8_t row = Bios.CursorRow;
    uint8_t column = Bios.CursorColumn;
    switch (c) {
    case '\a':
        ActiveFrontEnd().Bell();
        return;
    case '\r':
        column = 0;
        break;
    case '\n':
        ++row;
        break;
    case '\b':
        if (column > 0) --column;
        break;
    default:
        if (Vga.VideoMode == TextMode && row < TextRows && column < TextColumns) {
            // Only the character byte is written, so the cell keeps its attribute.
            uint16_t offset = TextCellOffset(column + 1, row + 1);
            TextMemory[offset] = static_cast<uint8_t>(c);
        }
        // The wrap comes at once: filling the bottom right cell already scrolls the screen.
        if (++column >= TextColumns) {
            column = 0;
            ++row;
        }
        break;
    }
    if (row >= TextRows) {
        row = TextRows - 1;
        if (Vga.VideoMode == TextMode) ScrollTextUp();
    }
    BiosSetCursorPosition(row, column);
}
}  // namespace

void StartConsole() {
    uint8_t mode = Vga.VideoMode;
    if (mode > 3 && mode != 7) SetVideoMode(TextMode);
}

bool KeyPressed() { return BiosKeyAvailable(); }

void GotoXY(int column, int row) {
    // A position off the screen leaves the cursor where it was.
    if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
    BiosSetCursorPosition(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void ConsoleWrite(const std::string& text) {
    for (char c : text) Teletype(c);
}

void ConsoleWriteLine(const std::string& text) { ConsoleWrite(text + "\r\n"); }

void ConsoleTeletype(const std::string& text) {
    for (char c : text) Teletype(c);
}

void ConsoleBreak() {
    BiosFlushKeys();
    ConsoleTeletype("^C\r\n");
    // The window front end writes owed text to stderr after closing its window, so it is recorded
    // before Halt.
    OweConsoleText("^C\n");
    Halt(BreakExitCode);
}

void ResetConsole() {}
