// The window front end's Present and Wait: presented from the program's
// waits only where what it shows has changed; a wait sleeps in SDL's event
// wait until input, the deadline or the next blink edge.
#include <algorithm>
#include <ctime>

#include "pc/machine/frontend.h"
#include "window_internal.h"

void WindowPresent() {
    if (!State.Active) return;
    bool statusChanged = ShowStatusInTitle();
    Area changed = TakeMachineState();
    if (changed.Width > 0 || State.Redraw || (statusChanged && State.Placed.Strip.Width > 0))
        Show(changed, statusChanged);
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
        if (!KeyQueueHasRoom(State.Keys) && until != NoDeadline) {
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
