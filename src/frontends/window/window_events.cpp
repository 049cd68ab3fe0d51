// SDL's events: keys and typed text into the key queue, the window closed
// (Ctrl-Break's way out), resized, uncovered or made full screen.
#include <vector>

#include "pc/runtime/console.h"
#include "window_internal.h"
#include "window_keys.h"

namespace {

// SDL's desktop full-screen flag contains the plain full-screen bit, so testing for any overlap
// finds either kind and leaves it.
void ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(State.Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(State.Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    State.Redraw = true;
}

// The window was closed: Ctrl-Break's way out, at once.
[[noreturn]] void Closed() { ConsoleBreak(); }

}  // namespace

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
                    // Only marked here; WindowPresent draws later, after the events at hand have
                    // been taken.
                    State.Redraw = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            // Each press starts afresh: an arrow key makes no text, so a flag left from it would
            // swallow the next letter typed.
            State.DropText = false;
            PcKeyEvent key{};
            switch (DecodeWindowKey(event.key.keysym, key)) {
                case WindowKeyAction::PcKey:
                    QueueKey(State.Keys, key);
                    State.DropText = true;
                    break;
                case WindowKeyAction::ToggleFullScreen:
                    // A held key repeats its press; toggling on repeats would flip the window in
                    // and out of full screen.
                    if (!event.key.repeat) ToggleFullScreen();
                    State.DropText = true;
                    break;
                case WindowKeyAction::None:
                    break;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // SDL reports text after the press that made it, so the flag set there drops just one
            // report.
            if (State.DropText) {
                State.DropText = false;
                break;
            }
            std::vector<PcKeyEvent> keys;
            DecodeWindowText(event.text.text, keys);
            for (const PcKeyEvent& key : keys) QueueKey(State.Keys, key);
            break;
        }
        default:
            break;
    }
}

bool TakeEvents() {
    SDL_Event event;
    while (KeyQueueHasRoom(State.Keys) && SDL_PollEvent(&event)) Handle(event);
    // Runs even when SDL had nothing new, since keys queued by an earlier call may still be
    // waiting for delivery.
    return DeliverQueuedKeys(State.Keys);
}
