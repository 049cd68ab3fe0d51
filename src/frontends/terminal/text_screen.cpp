// The text page: only the cells that changed since the last present, and
// the hardware cursor as the BIOS has it.
#include "pc/machine/bios.h"
#include "screen_internal.h"

namespace {

void DrawTextCell(int index) {
    uint8_t character = TextMemory[index * 2];
    uint8_t attribute = TextMemory[index * 2 + 1];
    const CellLook& look = Screen.Looks[attribute];
    const Glyph& glyph = Screen.Glyphs[look.Blank ? ' ' : character];
    Put(index / TextColumns, index % TextColumns, glyph.Character, glyph.Attributes | look.Attributes, look.Pair);
}

// On a terminal larger than the page, the cells beyond it stay blank. The
// library compares all blank rows at the bottom with its last picture at
// every update when the far corner holds a blank it may clear with, which
// costs more than the update itself on a large terminal: an invisible
// blank there, which it may not clear with, spares that.
void MarkFarCorner() {
    if (LINES <= TextRows && COLS <= TextColumns) return;
    Put(LINES - 1, COLS - 1, L' ', A_INVIS, 0);
}

}  // namespace

void PresentText() {
    if (!Screen.Changes.TextValid) MarkFarCorner();
    bool changed = TakeTextChanges(Screen.Changes, DrawTextCell);

    CursorShown cursor;
    cursor.Visible = BiosCursorVisible() && Bios.CursorRow < TextRows && Bios.CursorColumn < TextColumns;
    if (cursor.Visible) {
        cursor.Row = Bios.CursorRow;
        cursor.Column = Bios.CursorColumn;
    }
    if (TakeCursorChange(Screen.Changes, cursor)) changed = true;
    if (!changed) return;
    // A hidden cursor may stay wherever the update left it: no movement
    // is sent for it.
    leaveok(stdscr, cursor.Visible ? FALSE : TRUE);
    wmove(stdscr, cursor.Row, cursor.Column);
    SetCursorMode(cursor.Visible ? 1 : 0);
    Refresh();
}
