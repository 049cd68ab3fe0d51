// Start-up of the terminal front end, its table, and the terminal given
// back as the user had it on every way out.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "pc/machine/frontend.h"
#include "pc/reset/machine_reset.h"
#include "frontends/terminal/terminal.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"
#include "session.h"
#include "terminal_internal.h"

TerminalSession Terminal;

void WriteAll(int fd, const char* bytes, size_t length) { (void)WriteAllBytes(fd, bytes, length); }

std::string TerminalString(const char* capability) {
    const char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
    // Drop padding ("$<5>"): it is meant for the library's output routine.
    std::string result;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        result += *p;
    }
    return result;
}

void GiveTerminalBack() {
    ClearPixelImages();
    curs_set(1);
    endwin();
    // The library skips a cursor change it believes already made; the user
    // gets the cursor back whatever it believes.
    std::string visible = TerminalString("cnorm");
    WriteAll(STDOUT_FILENO, visible.data(), visible.size());
    tcsetattr(STDIN_FILENO, TCSANOW, &Terminal.UserTermios);
}

namespace {

// A lone Esc is known this long after it arrived.
constexpr int EscapeDelayMs = 25;

[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "make_tvr: %s\n", why.c_str());
    std::exit(ExitUnusableTerminal);
}

// The user's character set. A UTF-8 locale that is named but not
// installed still means a UTF-8 terminal.
void SetCharacterLocale() {
    if (std::setlocale(LC_CTYPE, "") != nullptr) return;
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') break;
    }
    std::string wanted = name ? name : "";
    for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (wanted.find("utf-8") != std::string::npos || wanted.find("utf8") != std::string::npos)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// GLib cannot report an allocation it cannot make: the message needs memory
// too, and it recurses until the stack overflows. So the graphics screen
// is drawn only with room to spare, looked at again whenever the program's
// heap has grown (the only lasting use of memory while it is shown).
// (A pixel canvas of a large terminal and its encoding take some 20 MB.)
constexpr size_t GraphicsRoom = size_t{32} << 20;

void RequireRoomForGraphics() {
    static bool checked = false;
    static size_t heapAtCheck = 0;
    if (Vga.VideoMode == TextMode) {
        checked = false;
        return;
    }
    if (checked && HeapInUse() == heapAtCheck) return;
    if (!HostHasRoom(GraphicsRoom)) RunError(HeapOverflow, "out of memory for the graphics screen");
    checked = true;
    heapAtCheck = HeapInUse();
}

void TerminalPresent() {
    if (!Terminal.Active || PresentPutOff()) return;
    PresentNow();
}

}  // namespace

// The front end's own allocations (the screen's buffers, the library's)
// meet memory running out here, at its boundary, as the program's do.
void PresentNow() {
    RequireRoomForGraphics();
    try {
        PresentScreen();
    } catch (const std::bad_alloc&) {
        RunError(HeapOverflow, "out of memory while drawing the screen");
    }
}

namespace {

void TerminalWaitForInput(int64_t deadline) {
    try {
        TerminalWait(deadline);
    } catch (const std::bad_alloc&) {
        RunError(HeapOverflow, "out of memory while reading the terminal");
    }
}

bool TerminalCanShowGraphics() { return true; }

void TerminalBell() {
    if (Terminal.Active) beep();
}

void TerminalRestore() {
    if (!Terminal.Active) return;
    Terminal.Active = false;
    GiveTerminalBack();
    DisarmEmergencyReset();
}

[[noreturn]] void TerminalExit(int code) {
    TerminalRestore();
    const std::string& owed = OwedConsoleText();
    WriteAll(STDERR_FILENO, owed.data(), owed.size());
    const std::string& report = OwedOutputText();
    WriteAll(STDOUT_FILENO, report.data(), report.size());
    std::exit(code);
}

}  // namespace

void TerminalPowerOn() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        Refuse("standard input and output must be a terminal (make_tvr runs full screen)");
    SetCharacterLocale();
    const char* term = std::getenv("TERM");
    bool entryMissing = false;
    std::string problem = TerminalProblem(term, &entryMissing);
    std::string fallbackNote;
    if (entryMissing) {
        for (const char* fallback : FallbackTerminals) {
            if (!TerminalProblem(fallback).empty()) continue;
            fallbackNote = std::string("make_tvr: the terminal type \"") + PrintableText(term) +
                           "\" has no terminfo entry here; " + fallback +
                           " was used instead (Debian's ncurses-term package has more entries)\n";
            term = fallback;
            problem.clear();
            break;
        }
    }
    if (!problem.empty()) Refuse(problem);
    if (tcgetattr(STDIN_FILENO, &Terminal.UserTermios) != 0) Refuse("cannot read the terminal's settings");

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) Refuse(std::string("cannot make a pipe: ") + std::strerror(errno));
    Terminal.WakeRead = wake[0];
    Terminal.WakeWrite = wake[1];
    // Before the terminal library starts, so it leaves these signals to us.
    InstallSignalHandlers();

    // The size is the terminal's own, not what LINES and COLUMNS said once.
    use_env(FALSE);
    use_tioctl(TRUE);
    SCREEN* screen = newterm(term, stdout, stdin);
    if (screen == nullptr) Refuse("cannot drive the terminal \"" + PrintableText(term) + "\"");
    set_term(screen);
    // Until the screen has once been left and taken back, the library
    // sends every cursor movement out in a write of its own: three writes
    // for a five-cell change. Leaving before anything is shown costs one
    // switch of the screen and back.
    endwin();
    PrepareEmergencyReset("");
    raw();  // Ctrl-C arrives as a key, to act as Ctrl-Break
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    typeahead(-1);  // finish every update even while keys arrive
    set_escdelay(EscapeDelayMs);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    DefineCommonKeys();

    const char* codeset = nl_langinfo(CODESET);
    StartScreen(codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0);
    PrepareEmergencyReset(PixelImageReset());
    Terminal.Active = true;

    ResetMachine();
    // Said once, after the terminal is back.
    OweConsoleNote(fallbackNote);
    AttachFrontEnd(FrontEnd{TerminalPresent, TerminalWaitForInput, TerminalNow, TerminalCanShowGraphics, TerminalBell,
                            TerminalRestore, TerminalExit});
    InstallMemoryStops();
}
