/*
 * Compares the live machine with the copy of it that a tracker holds, part by part. Each Take
 * function stores the live state as the new copy and reports whether the two differed; a part
 * whose Valid flag is false counts as changed, whatever its copy holds. Ask for the mode first,
 * since a mode change forgets the other parts, even ones taken a moment before.
 */
#include "frontends/change_tracker.h"

#include "pc/machine/status_text.h"

void ForgetShown(ChangeTracker& tracker) {
    tracker.ModeValid = false;
    tracker.TextValid = false;
    tracker.CursorValid = false;
    tracker.GraphicsValid = false;
    tracker.StatusValid = false;
}

bool TakeModeChange(ChangeTracker& tracker) {
    bool graphics = Vga.VideoMode == GraphicsMode;
    if (tracker.ModeValid && tracker.ModeGraphics == graphics) return false;
    // This clears ModeValid too, so the mode must be stored after it, or each call would report a
    // change.
    ForgetShown(tracker);
    tracker.ModeValid = true;
    tracker.ModeGraphics = graphics;
    return true;
}

bool TakeCursorChange(ChangeTracker& tracker, const CursorShown& now, CursorShown* before) {
    if (before != nullptr) *before = tracker.Cursor;
    bool changed = !tracker.CursorValid || !(now == tracker.Cursor);
    tracker.CursorValid = true;
    tracker.Cursor = now;
    return changed;
}

bool TakeGraphicsChange(ChangeTracker& tracker) {
    GraphicsFocus focus = LastOutline();
    bool same = tracker.GraphicsValid && tracker.GraphicsChange == Vga.ChangeCount && focus == tracker.Focus &&
                std::memcmp(tracker.Palette, Vga.PaletteRegisters, sizeof tracker.Palette) == 0;
    tracker.GraphicsValid = true;
    tracker.GraphicsChange = Vga.ChangeCount;
    std::memcpy(tracker.Palette, Vga.PaletteRegisters, sizeof tracker.Palette);
    tracker.Focus = focus;
    return !same;
}

bool TakeStatusChange(ChangeTracker& tracker) {
    bool same = tracker.StatusValid && tracker.StatusChange == StatusTextChanges();
    tracker.StatusValid = true;
    tracker.StatusChange = StatusTextChanges();
    return !same;
}
