// Shared between the start-up, the signal handling and the input of the
// terminal front end.
#pragma once
#include <termios.h>

#include <cstdint>
#include <string>

#include "frontends/key_queue.h"
#include "terminal_keys.h"

struct TerminalSession {
    bool Active = false;
    int WakeRead = -1;  // the self-pipe signal handlers write to
    int WakeWrite = -1;
    KeyQueue Keys;  // taken from the terminal, not yet in the BIOS buffer
    KeyDecoder Decoder;
    // Whether the terminal library may hold input it has read but not yet
    // handed out: until a take has found it empty.
    bool LibraryMayHoldInput = true;
    // When a poll last timed out with nothing to take.
    int64_t QuietAt = INT64_MIN;
    // The time the machine's clock has jumped to, ahead of the real one,
    // for frames that pass without a sleep (see TerminalWait), and a
    // present put off meanwhile.
    int64_t JumpedTo = INT64_MIN;
    bool PresentOwed = false;
    struct termios UserTermios;  // the line settings the user had
};
extern TerminalSession Terminal;

// signals.cpp. Handlers for every signal that would end the process or
// needs the terminal's attention; installed before the terminal library
// starts, so it leaves them to us.
void InstallSignalHandlers();
// What a fatal signal writes to the terminal (prepared while it is safe to
// allocate), and whether it still has to.
void PrepareEmergencyReset(const std::string& pixelReset);
void DisarmEmergencyReset();
// Acts on what the handlers noted: the end asked for, a stop, a resize.
void TakeSignals();

// input.cpp
void DefineCommonKeys();
int64_t RealNow();
int64_t TerminalNow();
void TerminalWait(int64_t deadline);
// Whether frames are passing without a sleep: what they show is presented
// at the next sleep.
bool PresentPutOff();

// start.cpp. Presents what changed, memory running out ending in 203.
void PresentNow();

// start.cpp. The terminal as the user had it: normal screen, cursor on,
// their line settings.
void GiveTerminalBack();

// memory.cpp. Memory running out in the libraries (operator new, GLib)
// ends in the error stop with 203.
void InstallMemoryStops();
