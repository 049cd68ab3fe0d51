// The window front end: one window of its own, opened and put away, and the
// front-end table that attaches it (the parts: window_changes, window_blit,
// window_events, window_wait).
#include "window_frontend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/machine/frontend.h"
#include "pc/reset/machine_reset.h"
#include "pc/runtime/runtime.h"
#include "window_internal.h"

WindowState State;

int64_t WindowNow() { return HostClockNow(); }

int ScreenHeightShown() { return State.Changes.ModeGraphics ? GraphicsScreenHeight : TextScreenHeight; }

namespace {

[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "make_tvr: %s\n", why.c_str());
    std::exit(1);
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
    // Only the display the user named is tried: probing Wayland without a
    // compositor makes libwayland print a line of its own before ours.
    if (!driverChosen && Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (!driverChosen && !Named("DISPLAY") && Named("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (Named("DISPLAY") && !Named("WAYLAND_DISPLAY"))
            return "--window cannot open the display " + PrintableText(std::getenv("DISPLAY")) + " (" + SDL_GetError() +
                   ")";
        return std::string("--window needs a display (") + SDL_GetError() + ")";
    }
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
    State.Changes = ChangeTracker{};
    ClearKeyQueue(State.Keys);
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

void WindowPowerOn() {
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
    result.Left = State.Placed.Placed.Left;
    result.Top = State.Placed.Placed.Top;
    result.Scale = State.Placed.Scale;
    result.CursorDrawn = State.Text.Cursor.Shown;
    result.TextBlinkOn = State.Text.BlinkOn;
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
