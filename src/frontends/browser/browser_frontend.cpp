// The browser front end. Present draws what changed into the frame and hands
// it to the page at once; Wait sleeps in the browser (the page's JavaScript
// runs meanwhile) until a key comes, the deadline passes or the cursor
// blinks.
#include "browser_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "browser_keys.h"
#include "frontends/psf_font.h"
#include "frontends/screen_pixels.h"
#include "pc/machine/bios.h"
#include "pc/machine/frontend.h"
#include "pc/machine/status_text.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "pc/reset/machine_reset.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"

// The page's hooks (web/app.js), each optional on the module object.
EM_JS(void, PaintFrameInPage, (const uint8_t* rgba, int width, int height), {
    if (Module.paintFrame) Module.paintFrame(rgba, width, height);
});
EM_JS(void, ShowStatusInPage, (const char* text), {
    if (Module.showStatus) Module.showStatus(UTF8ToString(text));
});
EM_JS(void, BellInPage, (), {
    if (Module.bell) Module.bell();
});
// Sleeps until the time has passed or the page wakes the program with a key
// (Module.wake), whichever comes first: a key is answered at once, not at
// the end of a poll.
EM_ASYNC_JS(void, SleepInPage, (double milliseconds), {
    await new Promise((resolve) => {
        const done = () => { clearTimeout(timer); Module.wake = null; resolve(); };
        const timer = milliseconds >= 0 ? setTimeout(done, milliseconds) : undefined;
        Module.wake = done;
    });
});

namespace {

// Keys beyond this many are refused (the page lets the browser have them)
// until the BIOS takes some.
constexpr size_t QueueLimit = 4096;

struct Drawn {
    bool Valid = false;
    bool Graphics = false;
    uint8_t Text[TextMemorySize] = {};
    CursorLook Cursor{};
    bool TextBlinkOn = false;
    bool TextHasBlink = false;
    uint32_t GraphicsChange = 0;
    uint8_t Palette[PaletteRegisterCount] = {};
};

struct BrowserState {
    bool Active = false;
    PcFont Font{};
    bool FontLoaded = false;
    std::deque<PcKeyEvent> Queue;
    Drawn Screen;
    // The screen in the renderer's 0xAARRGGBB pixels, and as RGBA bytes for
    // the canvas.
    std::vector<uint32_t> Pixels = std::vector<uint32_t>(GraphicsScreenWidth * GraphicsScreenHeight);
    std::vector<uint8_t> Frame = std::vector<uint8_t>(GraphicsScreenWidth * GraphicsScreenHeight * 4);
    uint32_t Serial = 0;
    bool StatusShown = false;
    uint32_t StatusChanges = 0;
    // BrowserDrawnScreen's record.
    std::vector<uint8_t> DrawnRecord = std::vector<uint8_t>(TextMemorySize + 7 * 4);
};
BrowserState State;

int HeightShown() { return State.Screen.Graphics ? GraphicsScreenHeight : TextScreenHeight; }

// Rows first to last (inclusive) of the pixels into the frame.
void ConvertRows(int first, int last) {
    for (int y = first; y <= last; ++y) {
        const uint32_t* in = State.Pixels.data() + y * GraphicsScreenWidth;
        uint8_t* out = State.Frame.data() + static_cast<size_t>(y) * GraphicsScreenWidth * 4;
        for (int x = 0; x < GraphicsScreenWidth; ++x) {
            uint32_t p = in[x];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = static_cast<uint8_t>(p >> 24);
            out += 4;
        }
    }
}

void RecordDrawn() {
    uint8_t* record = State.DrawnRecord.data();
    std::memcpy(record, State.Screen.Text, TextMemorySize);
    const CursorLook& cursor = State.Screen.Cursor;
    int32_t words[7] = {cursor.Shown, cursor.Row, cursor.Column, cursor.FirstLine, cursor.LastLine,
                        State.Screen.TextBlinkOn, State.Screen.Graphics};
    std::memcpy(record + TextMemorySize, words, sizeof words);
}

// Brings the frame up to the machine; gives whether anything changed.
bool TakeMachineState() {
    Drawn& screen = State.Screen;
    bool graphics = Vga.VideoMode == GraphicsMode;
    bool all = !screen.Valid || graphics != screen.Graphics;
    screen.Valid = true;
    screen.Graphics = graphics;
    if (graphics) {
        if (!all && screen.GraphicsChange == Vga.ChangeCount &&
            std::memcmp(screen.Palette, Vga.PaletteRegisters, sizeof screen.Palette) == 0)
            return false;
        screen.GraphicsChange = Vga.ChangeCount;
        std::memcpy(screen.Palette, Vga.PaletteRegisters, sizeof screen.Palette);
        DrawGraphicsScreen(State.Pixels.data());
        ConvertRows(0, GraphicsScreenHeight - 1);
        return true;
    }
    BlinkPhase phase = BlinkPhaseAt(HostClockNow());
    CursorLook cursor = CursorFromBios(phase);
    bool blinkTurned = screen.TextHasBlink && phase.TextOn != screen.TextBlinkOn;
    bool cursorMoved = std::memcmp(&cursor, &screen.Cursor, sizeof cursor) != 0;
    if (!all && !blinkTurned && !cursorMoved && std::memcmp(screen.Text, TextMemory, TextMemorySize) == 0)
        return false;
    int firstRow = TextRows, lastRow = -1;
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            int at = (row * TextColumns + column) * 2;
            bool redraw = all || screen.Text[at] != TextMemory[at] || screen.Text[at + 1] != TextMemory[at + 1] ||
                          (blinkTurned && (TextMemory[at + 1] & 0x80)) ||
                          (cursorMoved && ((row == cursor.Row && column == cursor.Column) ||
                                           (row == screen.Cursor.Row && column == screen.Cursor.Column)));
            if (!redraw) continue;
            DrawTextCell(State.Font, TextMemory, cursor, phase.TextOn, row, column, State.Pixels.data());
            firstRow = std::min(firstRow, row);
            lastRow = std::max(lastRow, row);
        }
    }
    std::memcpy(screen.Text, TextMemory, TextMemorySize);
    screen.TextHasBlink = TextHasBlink(TextMemory);
    screen.Cursor = cursor;
    screen.TextBlinkOn = phase.TextOn;
    if (lastRow >= 0) ConvertRows(firstRow * GlyphHeight, (lastRow + 1) * GlyphHeight - 1);
    return true;
}

void BrowserPresent() {
    if (!State.Active) return;
    if (!State.StatusShown || StatusTextChanges() != State.StatusChanges) {
        State.StatusShown = true;
        State.StatusChanges = StatusTextChanges();
        ShowStatusInPage(StatusText().c_str());
    }
    if (!TakeMachineState()) return;
    RecordDrawn();
    ++State.Serial;
    PaintFrameInPage(State.Frame.data(), GraphicsScreenWidth, HeightShown());
}

// Hands queued keys to the BIOS while its buffer has room; Ctrl-Break
// anywhere in the queue stops the program first.
bool DeliverKeys() {
    for (const PcKeyEvent& key : State.Queue)
        if (key.Type == PcKeyEvent::Break) ConsoleBreak();
    bool delivered = false;
    while (!State.Queue.empty() && !BiosKeyBufferFull()) {
        PcKeyEvent key = State.Queue.front();
        State.Queue.pop_front();
        BiosPushKey(key.Character, key.ScanCode);
        delivered = true;
    }
    return delivered;
}

bool Blinking() {
    const Drawn& screen = State.Screen;
    return screen.Valid && !screen.Graphics && (screen.TextHasBlink || BiosCursorVisible());
}

void BrowserWait(int64_t deadline) {
    if (!State.Active) return;
    if (DeliverKeys()) return;
    for (;;) {
        int64_t now = HostClockNow();
        if (deadline != NoDeadline && now >= deadline) return;
        int64_t until = deadline;
        if (Blinking()) until = std::min(until, NextBlinkChange(now));
        // Whole milliseconds, rounded up: a wake never comes early. No
        // deadline: until a key.
        double milliseconds =
            until == NoDeadline ? -1.0 : static_cast<double>((std::max<int64_t>(until - now, 0) + 999999) / 1000000);
        SleepInPage(milliseconds);
        bool delivered = DeliverKeys();
        BrowserPresent();  // a blink edge
        if (delivered) return;
    }
}

bool BrowserCanShowGraphics() { return true; }

void BrowserBell() {
    if (State.Active) BellInPage();
}

void BrowserRestore() { State.Active = false; }

[[noreturn]] void BrowserExit(int code) {
    BrowserRestore();
    const std::string& owed = OwedConsoleText();
    if (!owed.empty()) std::fwrite(owed.data(), 1, owed.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

}  // namespace

void BrowserPowerOn() {
    ResetMachine();
    if (!State.FontLoaded) {
        std::string path;
        std::string problem = LoadDefaultPcFont(State.Font, path);
        if (!problem.empty()) {
            std::fprintf(stderr, "make_tvr: %s\n", problem.c_str());
            std::exit(1);
        }
        State.FontLoaded = true;
    }
    State.Active = true;
    State.Screen = Drawn{};
    State.Queue.clear();
    State.StatusShown = false;
    AttachFrontEnd(FrontEnd{BrowserPresent, BrowserWait, HostClockNow, BrowserCanShowGraphics, BrowserBell,
                            BrowserRestore, BrowserExit});
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int BrowserKey(const char* key, int ctrl, int alt, int shift) {
    PcKeyEvent event{};
    if (key == nullptr || !DecodeBrowserKey(key, ctrl != 0, alt != 0, shift != 0, event)) return 0;
    if (!State.Active || State.Queue.size() >= QueueLimit) return 0;
    State.Queue.push_back(event);
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* BrowserFrame() { return State.Frame.data(); }
EMSCRIPTEN_KEEPALIVE int BrowserFrameWidth() { return GraphicsScreenWidth; }
EMSCRIPTEN_KEEPALIVE int BrowserFrameHeight() { return HeightShown(); }
EMSCRIPTEN_KEEPALIVE uint32_t BrowserFrameSerial() { return State.Serial; }
EMSCRIPTEN_KEEPALIVE const uint8_t* BrowserDrawnScreen() { return State.DrawnRecord.data(); }
EMSCRIPTEN_KEEPALIVE int BrowserDrawnScreenSize() { return static_cast<int>(State.DrawnRecord.size()); }
}
