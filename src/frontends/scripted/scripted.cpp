/*
 * Plays a queue of keys and breaks to the program against a clock that moves only when the program
 * waits or a test sets it. ScriptedPowerOn must come first, as it clears the shared Script state
 * and attaches the callbacks. Script calls then queue events, and each ScriptedWait advances the
 * clock, may record the screen, and delivers what has come due.
 */
#include "frontends/scripted/scripted.h"

#include <cstring>
#include <deque>

#include "pc/machine/frontend.h"
#include "pc/reset/machine_reset.h"
#include "pc/machine/bios.h"
#include "pc/runtime/console.h"
#include "pc/machine/status_text.h"

namespace {

// An hour of display time without the program ending is taken as a hang.
constexpr int64_t TimeLimitNs = 3600LL * 1000000000LL;

struct ScriptState {
    std::deque<ScriptedEvent> Events;
    int64_t Time = 0;
    // Lower bound for the next queued event; it only moves forward, so queue order is also time
    // order.
    int64_t NextNotBefore = 0;
    bool CanShowGraphics = true;
    int Bells = 0;
    std::vector<ScreenSnapshot> Snapshots;
    std::vector<std::string> StatusTexts;
};
ScriptState Script;

void Deliver() {
    while (!Script.Events.empty() && Script.Events.front().NotBefore <= Script.Time) {
        const ScriptedEvent event = Script.Events.front();
        if (event.Type == ScriptedEvent::Key && !BiosPushKey(event.Character, event.ScanCode))
            return;  // the buffer is full: the key waits its turn
        // Removed before the break is raised, so a break that unwinds by exception does not leave
        // its event queued.
        Script.Events.pop_front();
        if (event.Type == ScriptedEvent::Break) ConsoleBreak();
    }
}

// A front end shows the status text when it presents: each text shown is
// recorded once.
void ScriptedPresent() {
    const std::string& status = StatusText();
    if (!status.empty() && (Script.StatusTexts.empty() || Script.StatusTexts.back() != status))
        Script.StatusTexts.push_back(status);
}

void ScriptedWait(int64_t deadline) {
    if (deadline == NoDeadline) {
        // With no deadline only an event can end the wait, so the clock jumps to the first one if
        // it is still ahead. No snapshot is taken on this path.
        if (Script.Events.empty())
            throw ScriptExhausted("the program waits for a key, but the script holds no more keys");
        if (Script.Events.front().NotBefore > Script.Time) Script.Time = Script.Events.front().NotBefore;
    } else if (deadline > Script.Time) {
        if (deadline > TimeLimitNs) throw ScriptExhausted("the program ran for an hour of display time without ending");
        Script.Time = deadline;
        // Only waits that end exactly on a multiple of the retrace period are recorded, and before
        // Deliver, so the snapshot precedes any key due at that moment.
        if (Script.Time % RetracePeriodNs == 0) {
            ScreenSnapshot snapshot;
            snapshot.Time = Script.Time;
            std::memcpy(snapshot.Cells, TextMemory, TextMemorySize);
            Script.Snapshots.push_back(snapshot);
        }
    }
    Deliver();
}

int64_t ScriptedNow() { return Script.Time; }
bool ScriptedGraphics() { return Script.CanShowGraphics; }
void ScriptedBell() { ++Script.Bells; }
void ScriptedRestore() {}
[[noreturn]] void ScriptedExit(int code) { throw ProgramEnded{code}; }

void Push(ScriptedEvent::Kind kind, uint8_t character, uint8_t scanCode) {
    int64_t start = std::max(Script.NextNotBefore, Script.Time);
    Script.Events.push_back(ScriptedEvent{kind, character, scanCode, start});
    Script.NextNotBefore = start;
}

}  // namespace

void ScriptedPowerOn() {
    Script = ScriptState{};
    AttachFrontEnd(FrontEnd{ScriptedPresent, ScriptedWait, ScriptedNow, ScriptedGraphics, ScriptedBell, ScriptedRestore,
                            ScriptedExit});
    ResetMachine();
}

void ScriptKey(uint8_t character, uint8_t scanCode) { Push(ScriptedEvent::Key, character, scanCode); }
void ScriptExtendedKey(uint8_t scanCode) { Push(ScriptedEvent::Key, 0, scanCode); }
void ScriptText(const std::string& text) {
    for (char c : text) Push(ScriptedEvent::Key, static_cast<uint8_t>(c), 0);
}
void ScriptBreak() { Push(ScriptedEvent::Break, 0, 0); }

void ScriptDelayRetraces(int retraces) {
    // Counts from the last bound when that is later than now, so successive delays add up: 2 and
    // then 3 retraces make 5.
    int64_t from = std::max(Script.NextNotBefore, Script.Time);
    for (int i = 0; i < retraces; ++i) from = RetraceStartAfter(from);
    Script.NextNotBefore = from;
}

int64_t ScriptedTime() { return Script.Time; }
// Delivers nothing itself; events that become due stay queued until the next ScriptedWait.
void ScriptedSetTime(int64_t ns) { Script.Time = ns; }
bool ScriptedCanShowGraphics(bool can) {
    bool previous = Script.CanShowGraphics;
    Script.CanShowGraphics = can;
    return previous;
}
int ScriptedBellCount() { return Script.Bells; }
size_t ScriptedPendingEvents() { return Script.Events.size(); }
const std::vector<ScreenSnapshot>& ScriptedSnapshots() { return Script.Snapshots; }
void ScriptedClearSnapshots() { Script.Snapshots.clear(); }
const std::vector<std::string>& ScriptedStatusTexts() { return Script.StatusTexts; }

int RunScripted(const std::function<void()>& body) {
    try {
        // Only ProgramEnded is turned into a result. ScriptExhausted passes through to the caller,
        // which makes a stuck program fail its test.
        body();
    } catch (const ProgramEnded& ended) {
        return ended.ExitCode;
    }
    return -1;
}
