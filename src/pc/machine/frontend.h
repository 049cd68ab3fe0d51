// What presents the emulated PC to a user (a terminal) or to a test (the
// scripted front end), and the display clock both share.
//
// The machine calls into the front end only from its waits: every key poll
// and every retrace wait first presents what changed, then takes input.
#pragma once
#include <cstdint>

inline constexpr int64_t NoDeadline = INT64_MAX;
inline constexpr int64_t RetracePeriodNs = 1000000000LL / 70;  // 70 Hz display
// The vertical retrace pulse at the start of each frame: two scan lines of
// the 70 Hz modes, as on the VGA. A program that waits for the end of the
// retrace after acting on its start then rarely has to sleep a second time.
inline constexpr int64_t RetraceLengthNs = 64000LL;

struct FrontEnd {
    // Shows what changed since the last call.
    void (*Present)();
    // Takes pending input into the keyboard buffer; sleeps until input may
    // have arrived or the deadline (in clock time) has passed.
    void (*Wait)(int64_t deadline);
    // Current clock time in nanoseconds.
    int64_t (*Now)();
    // Whether a 640x480 graphics screen can be shown at all.
    bool (*CanShowGraphics)();
    void (*Bell)();
    // Puts the user's terminal back; called once on every way out.
    void (*Restore)();
    // Leaves the process (a test front end may unwind instead); must not
    // return. (The attribute cannot be put on a pointer in standard C++.)
    void (*Exit)(int code);
};

void AttachFrontEnd(const FrontEnd& frontEnd);
// The attached front end; with none attached, an abort that says so.
const FrontEnd& ActiveFrontEnd();

// The retrace signal: true during the first RetraceLengthNs of every frame.
bool InRetrace(int64_t now);
int64_t NextRetraceEdge(int64_t now);
int64_t RetraceStartAfter(int64_t now);

// The host's monotonic clock in nanoseconds: the clock of the front ends
// that run in real time.
int64_t HostClockNow();
