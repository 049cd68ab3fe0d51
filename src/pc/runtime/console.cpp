/*
 * Passes key tests, cursor moves and output on to the BIOS, keeping no state of its own.
 */
#include "pc/runtime/console.h"

#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"

void StartConsole() {
    uint8_t mode = Vga.VideoMode;
    // Mode 12h is switched, which blanks text memory; mode 7 keeps its screen.
    if (mode > 3 && mode != 7) SetVideoMode(TextMode);
}

bool KeyPressed() { return BiosKeyAvailable(); }

void GotoXY(int column, int row) {
    // A position off the screen leaves the cursor alone; column 1, row 1 becomes BIOS 0, 0.
    if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
    BiosSetCursorPosition(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void ConsoleWrite(const std::string& text) {
    for (char c : text) BiosTeletype(c);
}

void ConsoleWriteLine(const std::string& text) { ConsoleWrite(text + "\r\n"); }

void ConsoleTeletype(const std::string& text) {
    for (char c : text) BiosTeletype(c);
}

void ConsoleBreak() {
    BiosFlushKeys();
    SayLastWords("^C");
    // Comes last because it does not return.
    Halt(ExitCtrlBreak);
}

void ResetConsole() {}
