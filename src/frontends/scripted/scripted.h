// The scripted front end for tests: a finite script of keys, a virtual
// display clock, and a record of the screen at every retrace wait. A key
// wait with nothing left to give fails the test instead of hanging, and
// Halt unwinds to the test rather than ending the process.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/machine/text_memory.h"

// Thrown when the program ends (Halt, error stop, Ctrl-Break).
struct ProgramEnded {
    int ExitCode;
};

// Thrown when the program waits for a key the script does not hold.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptedEvent {
    enum Kind { Key, Break } Type;
    uint8_t Character;
    uint8_t ScanCode;
    int64_t NotBefore;  // virtual time at which it reaches the keyboard
};

struct ScreenSnapshot {
    int64_t Time;
    uint8_t Cells[TextMemorySize];
};

// Resets every platform module and attaches the scripted front end.
void ScriptedPowerOn();

void ScriptKey(uint8_t character, uint8_t scanCode = 0);
void ScriptExtendedKey(uint8_t scanCode);
void ScriptText(const std::string& text);  // one key per character
void ScriptBreak();
// The next scripted event reaches the keyboard no earlier than this many
// retraces after the current virtual time.
void ScriptDelayRetraces(int retraces);

int64_t ScriptedTime();
void ScriptedSetTime(int64_t ns);
bool ScriptedCanShowGraphics(bool can);  // returns the previous setting
int ScriptedBellCount();
size_t ScriptedPendingEvents();

// Screens recorded at the retraces the program waited for.
const std::vector<ScreenSnapshot>& ScriptedSnapshots();
void ScriptedClearSnapshots();
// The status texts the program showed while it waited, in order, each
// change once (empty texts left out).
const std::vector<std::string>& ScriptedStatusTexts();

// Runs body as a whole program would run: returns its exit code, or -1 when
// body returned without ending the program.
int RunScripted(const std::function<void()>& body);
