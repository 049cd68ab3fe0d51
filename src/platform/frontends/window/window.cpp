// The window front end: one window, presented from the program's waits only
// when what it shows has changed; a wait sleeps in SDL's event wait until
// input, the deadline or the next blink edge.
#include "window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/frontend.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/bios.h"
#include "platform/machine/text_memory.h"
#include "platform/machine/vga.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"
#include "psf_font.h"
#include "window_keys.h"
#include "window_render.h"

namespace {

// Keys beyond this many stay in SDL's queue until the BIOS takes some.
constexpr size_t QueueLimit = 4096;

struct Shown {
    bool Valid = false;
    bool Graphics = false;
    uint8_t Text[TextMemorySize];
    CursorLook Cursor{};
    bool TextBlinkOn = false;
    bool TextHasBlink = false;
    uint32_t GraphicsChange = 0;
    uint8_t Palette[PaletteRegisterCount];
};

struct WindowState {
    bool Active = false;
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    PcFont Font{};
    bool FontLoaded = false;
    std::deque<PcKeyEvent> Queue;  // keys taken from SDL, not yet in the BIOS buffer
    bool DropText = false;         // the key just pressed was given as a key; its text is not
    bool Redraw = false;           // the window needs drawing again (resized, uncovered)
    Shown Screen;
    std::vector<uint32_t> Pixels = std::vector<uint32_t>(GraphicsScreenWidth * GraphicsScreenHeight);
    int Presents = 0;
};
WindowState State;

[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "make_tvr: %s\n", why.c_str());
    std::exit(1);
}

int64_t WindowNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int ScreenHeightShown() { return State.Screen.Graphics ? GraphicsScreenHeight : TextScreenHeight; }

// Where the screen goes in an output of width x height: the largest whole
// scale that fits, centred; a window smaller than the screen gets it shrunk
// with its aspect kept.
SDL_Rect Placement(int width, int height, int screenHeight, int& scale) {
    int whole = std::min(width / GraphicsScreenWidth, height / screenHeight);
    SDL_Rect rect;
    if (whole >= 1) {
        scale = whole;
        rect.w = GraphicsScreenWidth * whole;
        rect.h = screenHeight * whole;
    } else {
        scale = 0;
        double fit = std::min(static_cast<double>(width) / GraphicsScreenWidth,
                              static_cast<double>(height) / screenHeight);
        rect.w = std::max(1, static_cast<int>(GraphicsScreenWidth * fit));
        rect.h = std::max(1, static_cast<int>(screenHeight * fit));
    }
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

// Draws the last rendered screen into the back buffer, scaled.
void Compose(SDL_Rect& placed, int& scale) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(State.Renderer, &width, &height);
    SDL_SetRenderDrawColor(State.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(State.Renderer);
    SDL_Rect source{0, 0, GraphicsScreenWidth, ScreenHeightShown()};
    placed = Placement(width, height, source.h, scale);
    SDL_RenderCopy(State.Renderer, State.Texture, &source, &placed);
}

void Show() {
    SDL_Rect placed;
    int scale;
    Compose(placed, scale);
    SDL_RenderPresent(State.Renderer);
    ++State.Presents;
    State.Redraw = false;
}

void Render() {
    Shown& screen = State.Screen;
    if (screen.Graphics)
        DrawGraphicsScreen(State.Pixels.data());
    else
        DrawTextScreen(State.Font, TextMemory, screen.Cursor, screen.TextBlinkOn, State.Pixels.data());
    SDL_Rect area{0, 0, GraphicsScreenWidth, ScreenHeightShown()};
    SDL_UpdateTexture(State.Texture, &area, State.Pixels.data(), GraphicsScreenWidth * 4);
}

// Brings the screen record up to the machine; true when it changed.
bool TakeMachineState() {
    Shown& screen = State.Screen;
    bool graphics = Vga.VideoMode == GraphicsMode;
    bool changed = !screen.Valid || graphics != screen.Graphics;
    screen.Valid = true;
    screen.Graphics = graphics;
    if (graphics) {
        if (screen.GraphicsChange != Vga.ChangeCount ||
            std::memcmp(screen.Palette, Vga.PaletteRegisters, sizeof screen.Palette) != 0)
            changed = true;
        screen.GraphicsChange = Vga.ChangeCount;
        std::memcpy(screen.Palette, Vga.PaletteRegisters, sizeof screen.Palette);
        return changed;
    }
    BlinkPhase phase = BlinkPhaseAt(WindowNow());
    CursorLook cursor = CursorFromBios(phase);
    if (std::memcmp(screen.Text, TextMemory, TextMemorySize) != 0) {
        changed = true;
        std::memcpy(screen.Text, TextMemory, TextMemorySize);
        screen.TextHasBlink = TextHasBlink(TextMemory);
    }
    if (std::memcmp(&cursor, &screen.Cursor, sizeof cursor) != 0) changed = true;
    if (screen.TextHasBlink && phase.TextOn != screen.TextBlinkOn) changed = true;
    screen.Cursor = cursor;
    screen.TextBlinkOn = phase.TextOn;
    return changed;
}

void WindowPresent() {
    if (!State.Active) return;
    if (TakeMachineState()) {
        Render();
        Show();
    } else if (State.Redraw) {
        Show();
    }
}

// Something on the screen blinks: the wait wakes at the blink edges.
bool Blinking() {
    const Shown& screen = State.Screen;
    return screen.Valid && !screen.Graphics && (screen.TextHasBlink || BiosCursorVisible());
}

void ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(State.Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(State.Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    State.Redraw = true;
}

// The window was closed: Ctrl-Break's way out, at once.
[[noreturn]] void Closed() {
    ConsoleBreak();
    ConsoleWrite("");
    Halt(255);  // not reached: the break is acted on by the write
}

void Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        Closed();
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Closed();
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: State.Redraw = true; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        State.DropText = false;
        PcKeyEvent key{};
        switch (DecodeWindowKey(event.key.keysym, key)) {
        case WindowKeyAction::PcKey:
            State.Queue.push_back(key);
            State.DropText = true;
            break;
        case WindowKeyAction::ToggleFullScreen:
            if (!event.key.repeat) ToggleFullScreen();
            State.DropText = true;
            break;
        case WindowKeyAction::None: break;
        }
        break;
    }
    case SDL_TEXTINPUT: {
        if (State.DropText) {
            State.DropText = false;
            break;
        }
        std::vector<PcKeyEvent> keys;
        DecodeWindowText(event.text.text, keys);
        for (const PcKeyEvent& key : keys) State.Queue.push_back(key);
        break;
    }
    default: break;
    }
}

// Hands queued keys to the BIOS while its buffer has room.
bool DeliverKeys() {
    bool delivered = false;
    while (!State.Queue.empty() && !BiosKeyBufferFull()) {
        PcKeyEvent key = State.Queue.front();
        State.Queue.pop_front();
        if (key.Type == PcKeyEvent::Break)
            ConsoleBreak();
        else
            BiosPushKey(key.Character, key.ScanCode);
        delivered = true;
    }
    return delivered;
}

bool TakeEvents() {
    SDL_Event event;
    while (State.Queue.size() < QueueLimit && SDL_PollEvent(&event)) Handle(event);
    return DeliverKeys();
}

void WindowWait(int64_t deadline) {
    if (!State.Active) return;
    if (TakeEvents()) return;
    for (;;) {
        int64_t now = WindowNow();
        if (deadline != NoDeadline && now >= deadline) return;
        int64_t until = deadline;
        if (Blinking()) until = std::min(until, NextBlinkChange(now));
        SDL_Event event;
        int got;
        if (until == NoDeadline || State.Queue.size() >= QueueLimit) {
            got = State.Queue.size() >= QueueLimit ? 0 : SDL_WaitEvent(&event);
        } else {
            // Whole milliseconds, rounded up: a wake never comes early.
            int64_t left = std::max<int64_t>(until - now, 0);
            got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<int64_t>((left + 999999) / 1000000, 1 << 30)));
        }
        if (got) Handle(event);
        bool delivered = TakeEvents();
        WindowPresent();  // a blink edge, a resize, an uncovered window
        if (delivered) return;
    }
}

bool WindowCanShowGraphics() { return true; }

void WindowBell() {
    if (!State.Active) return;
    SDL_FlashWindow(State.Window, SDL_FLASH_BRIEFLY);
    // The terminal the program was started from sounds it.
    if (isatty(STDERR_FILENO)) {
        ssize_t ignored = write(STDERR_FILENO, "\a", 1);
        (void)ignored;
    }
}

void WindowRestore() {
    if (!State.Active) return;
    State.Active = false;
    if (State.Texture) SDL_DestroyTexture(State.Texture);
    if (State.Renderer) SDL_DestroyRenderer(State.Renderer);
    if (State.Window) SDL_DestroyWindow(State.Window);
    State.Texture = nullptr;
    State.Renderer = nullptr;
    State.Window = nullptr;
    SDL_Quit();
}

[[noreturn]] void WindowExit(int code) {
    WindowRestore();
    const std::string& owed = OwedConsoleText();
    if (!owed.empty()) std::fwrite(owed.data(), 1, owed.size(), stderr);
    std::exit(code);
}

// The largest whole scale at which the 640x480 screen fits the desktop.
int FittingScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / GraphicsScreenWidth, usable.h / GraphicsScreenHeight));
}

bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

std::string OpenWindow(int scale) {
    // Signals stay the platform's; the screen saver may run while the
    // program waits for a key; pixels stay square blocks when scaled.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Without a display SDL would fall back to drawing into memory, and
    // the program would wait for keys nobody can type; a driver the user
    // names is theirs to choose.
    const char* chosenDriver = std::getenv("SDL_VIDEODRIVER");
    bool driverChosen = chosenDriver != nullptr && *chosenDriver != '\0';
    if (!driverChosen && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY"))
        return "--window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("--window needs a display (") + SDL_GetError() + ")";
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        return "--window needs a display (none could be opened)";
    }
    if (scale <= 0) scale = FittingScale();
    State.Window = SDL_CreateWindow("make_tvr", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    GraphicsScreenWidth * scale, GraphicsScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (State.Window != nullptr) State.Renderer = SDL_CreateRenderer(State.Window, -1, 0);
    if (State.Renderer != nullptr)
        State.Texture = SDL_CreateTexture(State.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          GraphicsScreenWidth, GraphicsScreenHeight);
    if (State.Texture == nullptr) {
        std::string problem = std::string("cannot open a window (") + SDL_GetError() + ")";
        State.Active = true;
        WindowRestore();
        return problem;
    }
    SDL_SetWindowMinimumSize(State.Window, GraphicsScreenWidth / 2, GraphicsScreenHeight / 2);
    SDL_StartTextInput();
    State.Active = true;
    State.Screen = Shown{};
    State.Queue.clear();
    State.DropText = false;
    State.Redraw = true;
    return "";
}

}  // namespace

std::string AttachWindow(const WindowOptions& options) {
    if (!State.FontLoaded) {
        std::string path;
        std::string problem = LoadDefaultPcFont(State.Font, path);
        if (!problem.empty()) return problem;
        State.FontLoaded = true;
    }
    std::string problem = OpenWindow(options.Scale);
    if (!problem.empty()) return problem;
    AttachFrontEnd(FrontEnd{WindowPresent, WindowWait, WindowNow, WindowCanShowGraphics, WindowBell, WindowRestore,
                            WindowExit});
    return "";
}

void PowerOnWindow() {
    ResetVga();
    ResetBios();
    ResetConsole();
    ResetRuntime();
    ResetGraphics();
    std::string problem = AttachWindow(WindowOptions{});
    if (!problem.empty()) Refuse(problem);
}

WindowPixels ReadWindowPixels() {
    WindowPixels result;
    if (!State.Active) return result;
    TakeMachineState();
    Render();
    result.CursorDrawn = State.Screen.Cursor.Shown;
    result.TextBlinkOn = State.Screen.TextBlinkOn;
    SDL_Rect placed;
    Compose(placed, result.Scale);
    result.Left = placed.x;
    result.Top = placed.y;
    SDL_GetRendererOutputSize(State.Renderer, &result.Width, &result.Height);
    result.Pixels.resize(static_cast<size_t>(result.Width) * result.Height);
    if (SDL_RenderReadPixels(State.Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, result.Pixels.data(),
                             result.Width * 4) != 0)
        result.Pixels.clear();
    SDL_RenderPresent(State.Renderer);
    return result;
}

int WindowPresentCount() { return State.Presents; }

void CloseWindow() { WindowRestore(); }
