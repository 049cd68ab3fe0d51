#include "program/textui/menu.h"

#include <algorithm>

#include "pc/machine/text_memory.h"
#include "program/textui/key_codes.h"
#include "program/textui/screen.h"

namespace {

constexpr uint8_t BarAttribute = 0x3F;   // white on cyan
constexpr uint8_t LeftAttribute = 0x17;  // light grey on blue

// Line 0 and lines past the count cannot be chosen, whatever the record
// holds there from an earlier window.
bool IsSelectable(const TextWindow& window, int line) {
    return line >= 1 && line <= UsedLineCount(window) && window.Selectable[line] != 0;
}

// Repaints the attribute bytes of one line's row over the bar's columns;
// the characters stay. Cells off the screen are skipped.
void PaintRow(const TextWindow& window, int line, uint8_t attribute) {
    int row = window.Y1 + line;
    if (row < 1 || row > TextRows) return;
    for (int column = window.X1 + 2; column <= window.X2 - 2; ++column) {
        if (column < 1 || column > TextColumns) continue;
        PokeText(static_cast<uint16_t>(TextCellOffset(column, row) + 1), attribute);
    }
}

}  // namespace

int16_t RunMenu(uint8_t start, TextWindow& window) {
    int lineCount = UsedLineCount(window);
    for (int j = 1; j <= lineCount; ++j)
        if (window.Lines[j].empty()) window.Selectable[j] = 0;

    int current = start;
    while (current <= lineCount && !IsSelectable(window, current)) ++current;
    if (current > lineCount) current = 1;

    for (;;) {
        PaintRow(window, current, BarAttribute);
        uint8_t code = ReadKeyCode();
        if (code == UpScanCode && current > 1) {
            TextAttribute = static_cast<uint8_t>(window.Background * 16);
            PaintRow(window, current, LeftAttribute);
            for (int line = current - 1; line >= 1; --line) {
                if (IsSelectable(window, line)) {
                    current = line;
                    break;
                }
            }
            PaintRow(window, current, BarAttribute);
        } else if (code == DownScanCode && current < lineCount) {
            TextAttribute = static_cast<uint8_t>(window.Background * 16);
            PaintRow(window, current, LeftAttribute);
            for (int line = current + 1; line <= lineCount; ++line) {
                if (IsSelectable(window, line)) {
                    current = line;
                    break;
                }
            }
            PaintRow(window, current, BarAttribute);
        } else if (code == EscKey) {
            return 0;
        } else if (code == EnterKey) {
            return static_cast<int16_t>(IsSelectable(window, current) ? current : 0);
        }
    }
}
