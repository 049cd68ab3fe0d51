// The termination slot and the one way out of the program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/machine/frontend.h"
#include "pc/machine/bios.h"
#include "pc/runtime/runtime.h"
#include "pc/runtime/runtime_internal.h"

namespace {
ExitProcedure Slot = nullptr;
std::string Owed;
std::string OwedOutput;
bool Quiet = false;
}  // namespace

void SetExitProcedure(ExitProcedure procedure) { Slot = procedure; }
ExitProcedure GetExitProcedure() { return Slot; }

void OweConsoleText(const std::string& text) { Owed += text; }
const std::string& OwedConsoleText() { return Owed; }

void OweOutputText(const std::string& text) {
    if (!Quiet) OwedOutput += text;
}

void OweConsoleNote(const std::string& text) {
    if (!Quiet) Owed += text;
}

void SetQuietOutput(bool quiet) { Quiet = quiet; }
const std::string& OwedOutputText() { return OwedOutput; }

void SayLastWords(const std::string& line) {
    for (char c : line + "\r\n") BiosTeletype(c);
    OweConsoleText(line + "\n");
}

std::string PrintableText(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            shown += code;
        }
    }
    return shown;
}

void Stop(int code, const std::string& lastWords, const std::string& detail) {
    // What a replacement under way has written goes first: whatever happens
    // after, the user's old file is whole.
    AbandonAllReplacements();
    ExitProcedure procedure = Slot;
    Slot = nullptr;
    if (procedure) procedure();
    if (!lastWords.empty()) SayLastWords(lastWords);
    if (!detail.empty()) OweConsoleText(detail + "\n");
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Restore();
    frontEnd.Exit(code);
    std::_Exit(code);  // a front end whose Exit came back still ends here
}

void Halt(int code) { Stop(code); }

std::string RuntimeErrorLine(int code, uint32_t location) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code & 0xFFFF, (location >> 16) & 0xFFFF,
                  location & 0xFFFF);
    return line;
}

void RunError(int code, const std::string& detail) {
    // The location is the caller's place in the program image, stable for a
    // given build, in the runtime's segment:offset form.
    auto caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    auto base = reinterpret_cast<uintptr_t>(&RunError);
    auto location = static_cast<uint32_t>(caller - base);
    Stop(code, RuntimeErrorLine(code, location), detail.empty() ? "" : PrintableText(detail));
}

void ResetRuntime() {
    AbandonAllReplacements();
    Slot = nullptr;
    Owed.clear();
    OwedOutput.clear();
    ResetHeap();
}
