// What changed on the machine since the window was drawn, drawn into its
// pixels: the rows of the graphics screen that differ, or the text cells
// that changed, blink or hold the cursor; and the status text as the title.
#include <cstring>
#include <string>

#include "pc/machine/bios.h"
#include "pc/machine/status_text.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "window_internal.h"

namespace {

void AddCell(Area& area, int index) {
    area.Add(index % TextColumns * GlyphWidth, index / TextColumns * GlyphHeight, GlyphWidth, GlyphHeight);
}

// The area named to fill the window, or none.
GraphicsFocus FillFocus() {
    GraphicsFocus focus = LastOutline();
    return focus.Valid && focus.Fill ? focus : GraphicsFocus{false, 0, 0, 0, 0, false, 0};
}

Area TakeGraphics(bool all) {
    Area changed;
    GraphicsFocus fill = FillFocus();
    if (!(fill == State.Fill)) {
        // Another area to fill the window (or none now): laid out afresh.
        State.Fill = fill;
        State.Redraw = true;
        all = true;
    }
    if (!TakeGraphicsChange(State.Changes) && !all) return changed;
    // Only the part of the screen the window shows is drawn, and of that
    // only the rows and columns that differ go to the window.
    Area source = PlaceScreen(GraphicsScreenWidth, GraphicsScreenHeight, GraphicsScreenHeight, fill).Source;
    DrawGraphicsArea(source.Left, source.Top, source.Width, source.Height, State.Next.data());
    for (int y = source.Top; y < source.Top + source.Height; ++y) {
        uint32_t* now = State.Next.data() + y * GraphicsScreenWidth + source.Left;
        uint32_t* before = State.Pixels.data() + y * GraphicsScreenWidth + source.Left;
        const size_t bytes = static_cast<size_t>(source.Width) * 4;
        if (!all && std::memcmp(now, before, bytes) == 0) continue;
        int left = 0, right = source.Width - 1;
        while (!all && now[left] == before[left]) ++left;
        while (!all && now[right] == before[right]) --right;
        changed.Add(source.Left + left, y, right - left + 1, 1);
        std::memcpy(before, now, bytes);
    }
    return changed;
}

Area TakeText() {
    Area changed;
    RedrawTextChanges(State.Changes, State.Font, WindowNow(), State.Text, State.Pixels.data(),
                      [&](int cell) { AddCell(changed, cell); });
    return changed;
}

}  // namespace

Area TakeMachineState() {
    bool all = TakeModeChange(State.Changes);
    if (all) State.Redraw = true;
    if (State.Changes.ModeGraphics) return TakeGraphics(all);
    State.Fill = GraphicsFocus{false, 0, 0, 0, 0, false, 0};
    return TakeText();
}

// The status text (which frame is being taken or shown, which keys do
// what) is the window's title; below a zoomed area it is drawn as well.
bool ShowStatusInTitle() {
    if (!TakeStatusChange(State.Changes)) return false;
    std::string title = StatusText().empty() ? std::string("make_tvr") : "make_tvr: " + StatusText();
    SDL_SetWindowTitle(State.Window, title.c_str());
    return true;
}

bool Blinking() {
    const ChangeTracker& shown = State.Changes;
    return shown.ModeValid && !shown.ModeGraphics && (State.Text.HasBlink || BiosCursorVisible());
}
