// What a front end last showed of the machine, so that each present draws
// only what changed since: the mode, the text page cell by cell, the cursor,
// the graphics planes with their colours and focus, the status text. Every
// front end keeps one; what it does with a change (cells written to a
// terminal, rectangles sent to a window) is its own.
#pragma once
#include <cstdint>
#include <cstring>

#include "pc/graphics/graphics.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"

// The cursor as a front end draws it; a front end fills in what it draws
// (a terminal has no shape, a window has the blink phase in Visible).
struct CursorShown {
    bool Visible = false;
    int Row = 0, Column = 0;
    int FirstLine = 0, LastLine = 0;
    bool operator==(const CursorShown&) const = default;
};

struct ChangeTracker {
    bool ModeValid = false;  // ModeGraphics below is what was shown
    bool ModeGraphics = false;
    bool TextValid = false;
    uint8_t Text[TextMemorySize] = {};
    bool CursorValid = false;
    CursorShown Cursor{};
    bool GraphicsValid = false;
    uint32_t GraphicsChange = 0;
    uint8_t Palette[PaletteRegisterCount] = {};
    GraphicsFocus Focus{};
    bool StatusValid = false;
    uint32_t StatusChange = 0;
};

// Nothing is shown any more (a cleared terminal, a new window): the next
// look at each part finds it changed.
void ForgetShown(ChangeTracker& tracker);

// Whether the machine's mode (text or graphics) differs from the one shown,
// or none is: then everything is to be drawn afresh, and every part is
// forgotten. Takes the mode as shown.
bool TakeModeChange(ChangeTracker& tracker);

// The text page: calls changed(index) for each cell (index = row * 80 +
// column) whose character or attribute differs from the one shown, every
// cell when the page is not known, then takes the page as shown. Gives
// whether any cell changed.
template <typename Changed>
bool TakeTextChanges(ChangeTracker& tracker, Changed&& changed) {
    constexpr int RowBytes = TextColumns * 2;
    bool any = false;
    for (int row = 0; row < TextRows; ++row) {
        // Most rows are as they were: one comparison passes each of them.
        const int first = row * RowBytes;
        if (tracker.TextValid && std::memcmp(tracker.Text + first, TextMemory + first, RowBytes) == 0) continue;
        for (int i = row * TextColumns; i < (row + 1) * TextColumns; ++i) {
            if (tracker.TextValid && tracker.Text[i * 2] == TextMemory[i * 2] &&
                tracker.Text[i * 2 + 1] == TextMemory[i * 2 + 1])
                continue;
            changed(i);
            any = true;
        }
        std::memcpy(tracker.Text + first, TextMemory + first, RowBytes);
    }
    tracker.TextValid = true;
    return any;
}

// Whether the cursor differs from the one shown (always when none is known);
// before gets the one shown until now. Takes now as shown.
bool TakeCursorChange(ChangeTracker& tracker, const CursorShown& now, CursorShown* before = nullptr);

// Whether the graphics screen may look different: a store to the planes or
// the colour registers, another palette, another focus since it was shown.
// Takes them as shown.
bool TakeGraphicsChange(ChangeTracker& tracker);

// Whether the status text changed since it was shown; takes it.
bool TakeStatusChange(ChangeTracker& tracker);
