// Shared by the parts of the window front end: its one window and what it
// last showed. Only this folder includes it.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/change_tracker.h"
#include "frontends/key_queue.h"
#include "frontends/psf_font.h"
#include "frontends/screen_pixels.h"
#include "frontends/screen_placement.h"

struct WindowState {
    bool Active = false;
    SDL_Window* Window = nullptr;
    PcFont Font{};
    bool FontLoaded = false;
    KeyQueue Keys;          // taken from SDL, not yet in the BIOS buffer
    bool DropText = false;  // the key just pressed was given as a key; its text is not
    bool Redraw = false;    // the whole window needs drawing (new, resized, uncovered)
    ChangeTracker Changes;  // what the pixels below hold of the machine
    TextPixelsShown Text;   // what the text in them was drawn with
    // The PC's screen as last drawn, and a scratch frame for the graphics.
    std::vector<uint32_t> Pixels = std::vector<uint32_t>(GraphicsScreenWidth * GraphicsScreenHeight);
    std::vector<uint32_t> Next = std::vector<uint32_t>(GraphicsScreenWidth * GraphicsScreenHeight);
    GraphicsFocus Fill{};      // the area named to fill the window, as laid out (graphics only)
    ScreenPlacement Placed{};  // where the screen (or that area) lies in the window
    std::vector<uint32_t> StripPixels;  // the strip's line of text below a zoomed area, as drawn
    std::string StripText;
    int Presents = 0;
};
extern WindowState State;

int64_t WindowNow();
// The height of the screen the machine shows: 400 in text, 480 in graphics.
int ScreenHeightShown();

// window_changes.cpp. Brings the drawn screen (State.Pixels) up to the
// machine; gives the area that changed. A new mode asks for a redraw.
Area TakeMachineState();
// The status text as the window's title, when it changed; gives whether it did.
bool ShowStatusInTitle();
// Something on the screen blinks: the wait wakes at the blink edges.
bool Blinking();

// window_blit.cpp. Sends the area that changed to the window (and the
// strip below a zoomed area, when its text changed), or everything when
// State.Redraw asks for it.
void Show(const Area& area, bool statusChanged);

// window_events.cpp. Handles one SDL event: a key into the queue, a close,
// a resize. Takes what SDL has while the queue has room, then hands keys to
// the BIOS; gives whether any went.
void Handle(const SDL_Event& event);
bool TakeEvents();

// window_wait.cpp. The front end's Present and Wait.
void WindowPresent();
void WindowWait(int64_t deadline);
