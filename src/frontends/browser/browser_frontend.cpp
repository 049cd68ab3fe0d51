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
#include <string>
#include <vector>

#include "browser_keys.h"
#include "frontends/change_tracker.h"
#include "frontends/key_queue.h"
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
// Sleeps until the time has passed (forever when negative) or a key comes
// (browser_sleep.js).
extern "C" void BrowserSleep(double milliseconds);

namespace {

struct BrowserState {
    bool Active = false;
    PcFont Font{};
    bool FontLoaded = false;
    KeyQueue Keys;          // from the page, not yet in the BIOS buffer
    ChangeTracker Changes;  // what the frame holds of the machine
    TextPixelsShown Text;   // what the text in it was drawn with
    // The screen in the renderer's 0xAARRGGBB pixels, and as RGBA bytes for
    // the canvas.
    std::vector<uint32_t> Pixels = std::vector<uint32_t>(GraphicsScreenWidth * GraphicsScreenHeight);
    std::vector<uint8_t> Frame = std::vector<uint8_t>(GraphicsScreenWidth * GraphicsScreenHeight * 4);
    uint32_t Serial = 0;
    // BrowserDrawnScreen's record.
    std::vector<uint8_t> DrawnRecord = std::vector<uint8_t>(TextMemorySize + 7 * 4);
};
BrowserState State;

bool GraphicsShown() { return State.Changes.ModeGraphics; }
int HeightShown() { return GraphicsShown() ? GraphicsScreenHeight : TextScreenHeight; }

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
    std::memcpy(record, State.Changes.Text, TextMemorySize);
    const CursorLook& cursor = State.Text.Cursor;
    int32_t words[7] = {cursor.Shown, cursor.Row,          cursor.Column, cursor.FirstLine,
                        cursor.LastLine, State.Text.BlinkOn, GraphicsShown()};
    std::memcpy(record + TextMemorySize, words, sizeof words);
}

bool TakeGraphics() {
    if (!TakeGraphicsChange(State.Changes)) return false;
    DrawGraphicsScreen(State.Pixels.data());
    ConvertRows(0, GraphicsScreenHeight - 1);
    return true;
}

// The text cells that changed, blink or hold the cursor, as the window
// draws them.
bool TakeText() {
    int firstRow = TextRows, lastRow = -1;
    bool redrawn = RedrawTextChanges(State.Changes, State.Font, HostClockNow(), State.Text, State.Pixels.data(),
                                     [&](int cell) {
                                         firstRow = std::min(firstRow, cell / TextColumns);
                                         lastRow = std::max(lastRow, cell / TextColumns);
                                     });
    if (lastRow >= 0) ConvertRows(firstRow * GlyphHeight, (lastRow + 1) * GlyphHeight - 1);
    return redrawn;
}

// Brings the frame up to the machine; gives whether anything changed.
bool TakeMachineState() {
    bool all = TakeModeChange(State.Changes);
    bool changed = State.Changes.ModeGraphics ? TakeGraphics() : TakeText();
    return changed || all;
}

void BrowserPresent() {
    if (!State.Active) return;
    if (TakeStatusChange(State.Changes)) ShowStatusInPage(StatusText().c_str());
    if (!TakeMachineState()) return;
    RecordDrawn();
    ++State.Serial;
    PaintFrameInPage(State.Frame.data(), GraphicsScreenWidth, HeightShown());
}

bool Blinking() {
    const ChangeTracker& shown = State.Changes;
    return shown.ModeValid && !shown.ModeGraphics && (State.Text.HasBlink || BiosCursorVisible());
}

void BrowserWait(int64_t deadline) {
    if (!State.Active) return;
    if (DeliverQueuedKeys(State.Keys)) return;
    for (;;) {
        int64_t now = HostClockNow();
        if (deadline != NoDeadline && now >= deadline) return;
        int64_t until = deadline;
        if (Blinking()) until = std::min(until, NextBlinkChange(now));
        // Whole milliseconds, rounded up: a wake never comes early. No
        // deadline: until a key.
        double milliseconds =
            until == NoDeadline ? -1.0 : static_cast<double>((std::max<int64_t>(until - now, 0) + 999999) / 1000000);
        BrowserSleep(milliseconds);
        bool delivered = DeliverQueuedKeys(State.Keys);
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
    // What was written, for the page's messages.
    const std::string& report = OwedOutputText();
    if (!report.empty()) std::fwrite(report.data(), 1, report.size(), stdout);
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
    ForgetShown(State.Changes);
    ClearKeyQueue(State.Keys);
    AttachFrontEnd(FrontEnd{BrowserPresent, BrowserWait, HostClockNow, BrowserCanShowGraphics, BrowserBell,
                            BrowserRestore, BrowserExit});
}

extern "C" {

EMSCRIPTEN_KEEPALIVE char* BrowserKeyName() {
    static char name[BrowserKeyNameSize];
    return name;
}

EMSCRIPTEN_KEEPALIVE int BrowserKey(int ctrl, int alt, int shift) {
    const char* name = BrowserKeyName();
    std::string_view key(name, strnlen(name, BrowserKeyNameSize));
    PcKeyEvent event{};
    if (!DecodeBrowserKey(key, ctrl != 0, alt != 0, shift != 0, event)) return 0;
    // At the queue's limit the browser keeps the key.
    if (!State.Active || !KeyQueueHasRoom(State.Keys)) return 0;
    QueueKey(State.Keys, event);
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* BrowserFrame() { return State.Frame.data(); }
EMSCRIPTEN_KEEPALIVE int BrowserFrameWidth() { return GraphicsScreenWidth; }
EMSCRIPTEN_KEEPALIVE int BrowserFrameHeight() { return HeightShown(); }
EMSCRIPTEN_KEEPALIVE uint32_t BrowserFrameSerial() { return State.Serial; }
EMSCRIPTEN_KEEPALIVE const uint8_t* BrowserDrawnScreen() { return State.DrawnRecord.data(); }
EMSCRIPTEN_KEEPALIVE int BrowserDrawnScreenSize() { return static_cast<int>(State.DrawnRecord.size()); }
}
