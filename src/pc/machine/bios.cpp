/*
 * Holds keys in a ring buffer and runs the text cursor. Front ends put keys in with BiosPushKey
 * while the polling calls give them time through Present and Wait, and BiosReadKey takes the
 * oldest out. BiosTeletype writes cells into TextMemory and leaves the new position in Bios.
 */
#include "pc/machine/bios.h"

#include "pc/machine/frontend.h"
#include "pc/machine/machine_internal.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"

BiosState Bios;

namespace {
int IdleKeyPolls = 0;
}

void NoteRetracePoll() { IdleKeyPolls = 0; }

bool BiosKeyAvailable() {
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Present();
    // A deadline of now has already come, so this takes input without sleeping.
    if (Bios.KeyCount == 0) frontEnd.Wait(frontEnd.Now());  // take what input there is
    if (Bios.KeyCount > 0) {
        IdleKeyPolls = 0;
        return true;
    }
    // The first empty poll returns at once; a second in a row sleeps until input may have come,
    // and the answer can still be false.
    if (IdleKeyPolls++ > 0) frontEnd.Wait(NoDeadline);
    return Bios.KeyCount > 0;
}

BiosKey BiosReadKey() {
    while (!BiosKeyAvailable()) {
    }
    BiosKey key = Bios.Keys[Bios.KeyHead];
    Bios.KeyHead = (Bios.KeyHead + 1) % KeyBufferCapacity;
    --Bios.KeyCount;
    return key;
}

bool BiosPushKey(uint8_t character, uint8_t scanCode) {
    if (Bios.KeyCount >= KeyBufferCapacity) return false;
    // Wraps past the end: head 13 with 4 keys waiting stores at (13 + 4) % 15 = 2.
    Bios.Keys[(Bios.KeyHead + Bios.KeyCount) % KeyBufferCapacity] = BiosKey{character, scanCode};
    ++Bios.KeyCount;
    return true;
}

bool BiosKeyBufferFull() { return Bios.KeyCount >= KeyBufferCapacity; }

void BiosFlushKeys() {
    Bios.KeyHead = 0;
    Bios.KeyCount = 0;
}

void BiosSetCursorShape(uint8_t startLine, uint8_t endLine) {
    Bios.CursorStart = startLine;
    Bios.CursorEnd = endLine;
}

void BiosSetCursorPosition(uint8_t row, uint8_t column) {
    Bios.CursorRow = row;
    Bios.CursorColumn = column;
}

bool BiosCursorVisible() { return (Bios.CursorStart & 0x20) == 0 && Bios.CursorStart <= Bios.CursorEnd; }

namespace {
void ScrollTextUp() {
    // Copying upwards in order works in place, since each source byte lies 160 bytes, one row,
    // ahead.
    for (int i = 0; i < TextMemorySize - 160; ++i) TextMemory[i] = TextMemory[i + 160];
    for (int i = TextMemorySize - 160; i < TextMemorySize; i += 2) {
        TextMemory[i] = 0x20;
        TextMemory[i + 1] = 0x07;
    }
}
}  // namespace

void BiosTeletype(char c) {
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
                uint16_t offset = TextCellOffset(column + 1, row + 1);
                TextMemory[offset] = static_cast<uint8_t>(c);
            }
            if (++column >= TextColumns) {
                column = 0;
                ++row;
            }
            break;
    }
    // A cursor below the last row returns to it, and in text mode the text moves up instead.
    if (row >= TextRows) {
        row = TextRows - 1;
        if (Vga.VideoMode == TextMode) ScrollTextUp();
    }
    BiosSetCursorPosition(row, column);
}

void ResetBios() {
    Bios = BiosState{};
    Bios.CursorStart = 6;  // the text-mode underline cursor
    Bios.CursorEnd = 7;
    IdleKeyPolls = 0;
}
