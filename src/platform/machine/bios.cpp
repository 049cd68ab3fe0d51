/*
 * Holds the emulated keyboard buffer and text cursor in the shared Bios record. Keys enter a ring
 * through the front end, which runs inside the key check, so a polling program also gets its
 * screen presented. Reading a key repeats that check until one arrives.
 */
#include "platform/machine/bios.h"

#include "platform/frontend.h"
#include "platform/machine/machine_internal.h"

BiosState Bios;

namespace {
int IdleKeyPolls = 0;
}

void NoteRetracePoll() { IdleKeyPolls = 0; }

bool BiosKeyAvailable() {
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Present();
    if (Bios.KeyCount == 0) frontEnd.Wait(frontEnd.Now());  // take what input there is
    if (Bios.KeyCount > 0) {
        IdleKeyPolls = 0;
        return true;
    }
    // The first empty check returns at once; the next in a row blocks in the front end. A retrace
    // poll in between resets the count, so an animating loop keeps running.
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

// Bit 0x20 of the start line hides the cursor, as does a start below the end.
bool BiosCursorVisible() { return (Bios.CursorStart & 0x20) == 0 && Bios.CursorStart <= Bios.CursorEnd; }

void ResetBios() {
    Bios = BiosState{};
    Bios.CursorStart = 6;  // the text-mode underline cursor
    Bios.CursorEnd = 7;
    IdleKeyPolls = 0;
}
