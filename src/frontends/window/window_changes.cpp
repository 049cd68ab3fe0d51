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

Area TakeGraphics(bool all) {
    Area changed;
    if (!TakeGraphicsChange(State.Changes)) return changed;
    DrawGraphicsScreen(State.Next.data());
    // Only the rows and columns that differ go to the window.
    for (int y = 0; y < GraphicsScreenHeight; ++y) {
        const uint32_t* now = State.Next.data() + y * GraphicsScreenWidth;
        const uint32_t* before = State.Pixels.data() + y * GraphicsScreenWidth;
        if (!all && std::memcmp(now, before, GraphicsScreenWidth * 4) == 0) continue;
        int left = 0, right = GraphicsScreenWidth - 1;
        while (!all && now[left] == before[left]) ++left;
        while (!all && now[right] == before[right]) --right;
        changed.Add(left, y, right - left + 1, 1);
    }
    std::swap(State.Pixels, State.Next);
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
    return State.Changes.ModeGraphics ? TakeGraphics(all) : TakeText();
}

// The window has no line beside the PC's screen: the status text (which
// frame is being taken, which keys do what) is its title.
void ShowStatusInTitle() {
    if (!TakeStatusChange(State.Changes)) return;
    std::string title = StatusText().empty() ? std::string("make_tvr") : "make_tvr: " + StatusText();
    SDL_SetWindowTitle(State.Window, title.c_str());
}

bool Blinking() {
    const ChangeTracker& shown = State.Changes;
    return shown.ModeValid && !shown.ModeGraphics && (State.Text.HasBlink || BiosCursorVisible());
}
