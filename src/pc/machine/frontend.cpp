#include "pc/machine/frontend.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
FrontEnd Active{};
bool Attached = false;
}  // namespace

void AttachFrontEnd(const FrontEnd& frontEnd) {
    Active = frontEnd;
    Attached = true;
}

const FrontEnd& ActiveFrontEnd() {
    // Code run before any power-on has no screen, keyboard or clock, and a
    // way out that returns would run on into nothing.
    if (!Attached) {
        std::fputs("make_tvr: the emulated PC was used before a front end was attached (no power-on)\n", stderr);
        std::abort();
    }
    return Active;
}

namespace {
// Start of the display frame that holds now (floor, also before time 0).
int64_t FrameStart(int64_t now) {
    int64_t frame = now / RetracePeriodNs;
    if (now % RetracePeriodNs < 0) --frame;
    return frame * RetracePeriodNs;
}
}  // namespace

bool InRetrace(int64_t now) { return now - FrameStart(now) < RetraceLengthNs; }

int64_t RetraceStartAfter(int64_t now) { return FrameStart(now) + RetracePeriodNs; }

int64_t NextRetraceEdge(int64_t now) {
    int64_t frameStart = FrameStart(now);
    if (now - frameStart < RetraceLengthNs) return frameStart + RetraceLengthNs;
    return frameStart + RetracePeriodNs;
}

int64_t HostClockNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
