// The window front end: one window, presented from the program's waits only
// where what it shows has changed; a wait sleeps in SDL's event wait until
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

#include "pc/machine/frontend.h"
#include "pc/reset/machine_reset.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"
#include "pc/machine/status_text.h"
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

// A rectangle of the PC's screen, in its pixels; empty when Width is 0.
struct Area {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    void Add(int left, int top, int width, int height) {
        if (Width == 0) {
            *this = Area{left, top, width, height};
            return;
        }
        int right = std::max(Left + Width, left + width), bottom = std::max(Top + Height, top + height);
        Left = std::min(Left, left);
        Top = std::min(Top, top);
        Width = right - Left;
        Height = bottom - Top;
    }
};

struct WindowState {
    bool Active = false;
    SDL_Window* Window = nullptr;
    PcFont Font{};
    bool FontLoaded = false;
    std::deque<PcKeyEvent> Queue;  // keys taken from SDL, not yet in the BIOS buffer
    bool DropText = false;         // the key just pressed was given as a key; its text is not
    bool Redraw = false;           // the whole window needs drawing (new, resized, uncovered)
    Shown Screen;
    // The PC's screen as last drawn, and a scratch frame for the graphics.
    std::vector<uint32_t> Pixels = std::vector<uint32_t>(GraphicsScreenWidth * GraphicsScreenHeight);
    std::vector<uint32_t> Next = std::vector<uint32_t>(GraphicsScreenWidth * GraphicsScreenHeight);
    SDL_Rect Placed{};  // where the screen lies in the window
    int Scale = 0;      // its whole-number scale, 0 when shrunk to fit
    int Presents = 0;
    bool TitleShown = false;    // the title shows the status text of
    uint32_t TitleChanges = 0;  // this change
};
WindowState State;

[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "make_tvr: %s\n", why.c_str());
    std::exit(1);
}

int64_t WindowNow() { return HostClockNow(); }

int ScreenHeightShown() { return State.Screen.Graphics ? GraphicsScreenHeight : TextScreenHeight; }

// Where the screen goes in a window of width x height: the largest whole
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
        double fit =
            std::min(static_cast<double>(width) / GraphicsScreenWidth, static_cast<double>(height) / screenHeight);
        rect.w = std::max(1, static_cast<int>(GraphicsScreenWidth * fit));
        rect.h = std::max(1, static_cast<int>(screenHeight * fit));
    }
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

// Surfaces whose pixels are 0x00RRGGBB or 0xAARRGGBB take ours as they are.
bool TakesOurPixels(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 && format->Gmask == 0x0000FF00 &&
           format->Bmask == 0x000000FF;
}

// Copies an area of the screen into the window surface at the current
// placement; gives the window rectangle it covers.
SDL_Rect BlitArea(SDL_Surface* surface, const Area& area) {
    int scale = State.Scale;
    if (scale >= 1 && TakesOurPixels(surface)) {
        for (int y = area.Top; y < area.Top + area.Height; ++y) {
            const uint32_t* source = State.Pixels.data() + y * GraphicsScreenWidth;
            auto* first =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            static_cast<ptrdiff_t>(State.Placed.y + y * scale) * surface->pitch) +
                State.Placed.x + area.Left * scale;
            uint32_t* out = first;
            for (int x = area.Left; x < area.Left + area.Width; ++x)
                for (int k = 0; k < scale; ++k) *out++ = source[x];
            for (int k = 1; k < scale; ++k)
                std::memcpy(reinterpret_cast<uint8_t*>(first) + static_cast<ptrdiff_t>(k) * surface->pitch, first,
                            static_cast<size_t>(area.Width * scale) * 4);
        }
        return SDL_Rect{State.Placed.x + area.Left * scale, State.Placed.y + area.Top * scale, area.Width * scale,
                        area.Height * scale};
    }
    // Another pixel format, or a window smaller than the screen: SDL
    // converts and scales the whole screen.
    SDL_Surface* ours =
        SDL_CreateRGBSurfaceWithFormatFrom(State.Pixels.data(), GraphicsScreenWidth, ScreenHeightShown(), 32,
                                           GraphicsScreenWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (ours == nullptr) return SDL_Rect{0, 0, 0, 0};
    SDL_Rect target = State.Placed;
    SDL_BlitScaled(ours, nullptr, surface, &target);
    SDL_FreeSurface(ours);
    return State.Placed;
}

// Sends the area that changed to the window, or everything when the window
// needs it.
void Show(const Area& area) {
    SDL_Surface* surface = SDL_GetWindowSurface(State.Window);
    if (surface == nullptr) return;
    SDL_LockSurface(surface);
    if (State.Redraw) {
        State.Placed = Placement(surface->w, surface->h, ScreenHeightShown(), State.Scale);
        SDL_UnlockSurface(surface);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_LockSurface(surface);
        BlitArea(surface, Area{0, 0, GraphicsScreenWidth, ScreenHeightShown()});
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(State.Window);
        State.Redraw = false;
    } else {
        if (area.Width == 0) {
            SDL_UnlockSurface(surface);
            return;
        }
        SDL_Rect changed = BlitArea(surface, area);
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurfaceRects(State.Window, &changed, 1);
    }
    ++State.Presents;
}

void AddCell(Area& area, int row, int column) {
    area.Add(column * GlyphWidth, row * GlyphHeight, GlyphWidth, GlyphHeight);
}

// Brings the drawn screen up to the machine, cell by cell in text mode;
// gives the area that changed.
Area TakeMachineState() {
    Shown& screen = State.Screen;
    bool graphics = Vga.VideoMode == GraphicsMode;
    bool all = !screen.Valid || graphics != screen.Graphics;
    if (all) State.Redraw = true;
    screen.Valid = true;
    screen.Graphics = graphics;
    Area changed;
    if (graphics) {
        if (!all && screen.GraphicsChange == Vga.ChangeCount &&
            std::memcmp(screen.Palette, Vga.PaletteRegisters, sizeof screen.Palette) == 0)
            return changed;
        screen.GraphicsChange = Vga.ChangeCount;
        std::memcpy(screen.Palette, Vga.PaletteRegisters, sizeof screen.Palette);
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
    BlinkPhase phase = BlinkPhaseAt(WindowNow());
    CursorLook cursor = CursorFromBios(phase);
    bool blinkTurned = screen.TextHasBlink && phase.TextOn != screen.TextBlinkOn;
    bool cursorMoved = std::memcmp(&cursor, &screen.Cursor, sizeof cursor) != 0;
    if (!all && !blinkTurned && !cursorMoved && std::memcmp(screen.Text, TextMemory, TextMemorySize) == 0)
        return changed;
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            int at = (row * TextColumns + column) * 2;
            bool redraw = all || screen.Text[at] != TextMemory[at] || screen.Text[at + 1] != TextMemory[at + 1] ||
                          (blinkTurned && (TextMemory[at + 1] & 0x80)) ||
                          (cursorMoved && ((row == cursor.Row && column == cursor.Column) ||
                                           (row == screen.Cursor.Row && column == screen.Cursor.Column)));
            if (!redraw) continue;
            DrawTextCell(State.Font, TextMemory, cursor, phase.TextOn, row, column, State.Pixels.data());
            AddCell(changed, row, column);
        }
    }
    std::memcpy(screen.Text, TextMemory, TextMemorySize);
    screen.TextHasBlink = TextHasBlink(TextMemory);
    screen.Cursor = cursor;
    screen.TextBlinkOn = phase.TextOn;
    return changed;
}

// The window has no line beside the PC's screen: the status text (which
// frame is being taken, which keys do what) is its title.
void ShowStatusInTitle() {
    if (State.TitleShown && StatusTextChanges() == State.TitleChanges) return;
    State.TitleShown = true;
    State.TitleChanges = StatusTextChanges();
    std::string title = StatusText().empty() ? std::string("make_tvr") : "make_tvr: " + StatusText();
    SDL_SetWindowTitle(State.Window, title.c_str());
}

void WindowPresent() {
    if (!State.Active) return;
    ShowStatusInTitle();
    Area changed = TakeMachineState();
    if (changed.Width > 0 || State.Redraw) Show(changed);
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
[[noreturn]] void Closed() { ConsoleBreak(); }

void Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            Closed();
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    Closed();
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    State.Redraw = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            State.DropText = false;
            PcKeyEvent key{};
            switch (DecodeWindowKey(event.key.keysym, key)) {
                case WindowKeyAction::PcKey:
                    // Ctrl-Break stops now, ahead of any keys still waiting.
                    if (key.Type == PcKeyEvent::Break) ConsoleBreak();
                    State.Queue.push_back(key);
                    State.DropText = true;
                    break;
                case WindowKeyAction::ToggleFullScreen:
                    if (!event.key.repeat) ToggleFullScreen();
                    State.DropText = true;
                    break;
                case WindowKeyAction::None:
                    break;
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
        default:
            break;
    }
}

// Hands queued keys to the BIOS while its buffer has room.
bool DeliverKeys() {
    bool delivered = false;
    while (!State.Queue.empty() && !BiosKeyBufferFull()) {
        PcKeyEvent key = State.Queue.front();
        State.Queue.pop_front();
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
        if (State.Queue.size() >= QueueLimit && until != NoDeadline) {
            // Keys enough wait already: the rest stay with SDL until then.
            int64_t left = until - now;
            timespec pause{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
            nanosleep(&pause, nullptr);
            got = 0;
        } else if (until == NoDeadline) {
            got = SDL_WaitEvent(&event);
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
    if (State.Window) SDL_DestroyWindow(State.Window);
    State.Window = nullptr;
    SDL_Quit();
}

[[noreturn]] void WindowExit(int code) {
    WindowRestore();
    const std::string& owed = OwedConsoleText();
    if (!owed.empty()) std::fwrite(owed.data(), 1, owed.size(), stderr);
    // What was written, as the terminal says it.
    const std::string& report = OwedOutputText();
    if (!report.empty()) std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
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
    // program waits for a key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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
    if (!driverChosen && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        return "--window needs a display (none could be opened)";
    }
    // On X11 the window surface as the X server's own image (shared
    // memory) rather than a texture: only changed rectangles are sent, and
    // no renderer draws a whole frame for a blink. Elsewhere SDL has only
    // the texture.
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (scale <= 0) scale = FittingScale();
    State.TitleShown = false;
    State.Window = SDL_CreateWindow("make_tvr", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    GraphicsScreenWidth * scale, GraphicsScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    // The window's own surface: SDL sends only the rectangles that changed
    // to the display, so a cursor's blink costs one cell, not a frame.
    if (State.Window == nullptr || SDL_GetWindowSurface(State.Window) == nullptr) {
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
    AttachFrontEnd(
        FrontEnd{WindowPresent, WindowWait, WindowNow, WindowCanShowGraphics, WindowBell, WindowRestore, WindowExit});
    return "";
}

void PowerOnWindow() {
    ResetMachine();
    std::string problem = AttachWindow(WindowOptions{});
    if (!problem.empty()) Refuse(problem);
}

WindowPixels ReadWindowPixels() {
    WindowPixels result;
    if (!State.Active) return result;
    WindowPresent();
    SDL_Surface* surface = SDL_GetWindowSurface(State.Window);
    if (surface == nullptr) return result;
    result.Width = surface->w;
    result.Height = surface->h;
    result.Left = State.Placed.x;
    result.Top = State.Placed.y;
    result.Scale = State.Scale;
    result.CursorDrawn = State.Screen.Cursor.Shown;
    result.TextBlinkOn = State.Screen.TextBlinkOn;
    result.Pixels.resize(static_cast<size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            uint32_t value = 0;
            std::memcpy(
                &value,
                static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
            uint8_t r, g, b;
            SDL_GetRGB(value, surface->format, &r, &g, &b);
            result.Pixels[static_cast<size_t>(y) * surface->w + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    SDL_UnlockSurface(surface);
    return result;
}

std::string WindowTitle() { return State.Window ? SDL_GetWindowTitle(State.Window) : ""; }

int WindowPresentCount() { return State.Presents; }

void CloseWindow() { WindowRestore(); }
