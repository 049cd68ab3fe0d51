// The terminal front end: sets the terminal up, waits for input and signals
// without using the processor, turns input into BIOS keys, and puts the
// terminal back as the user had it on every way out.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "keys.h"
#include "platform/machine/bios.h"
#include "platform/runtime/console.h"
#include "platform/frontend.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/status_text.h"
#include "platform/machine/vga.h"
#include "terminal_internal.h"

void WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

namespace {

// A lone Esc is known this long after it arrived.
constexpr int EscapeDelayMs = 25;
// Keys beyond this many wait in the operating system's input buffer.
constexpr size_t QueueLimit = 4096;

struct TerminalState {
    bool Active = false;
    int WakeRead = -1;
    int WakeWrite = -1;
    std::deque<PcKeyEvent> Queue;  // keys taken from the terminal, not yet in the BIOS buffer
    KeyDecoder Decoder;
    // Whether the terminal library may hold input it has read but not yet
    // handed out: until a take has found it empty.
    bool LibraryMayHoldInput = true;
    // When a poll last timed out with nothing to take.
    int64_t QuietAt = INT64_MIN;
};
TerminalState Terminal;

// Set by signal handlers, acted on in the next wait.
volatile sig_atomic_t PendingStop = 0;
volatile sig_atomic_t PendingResize = 0;
volatile sig_atomic_t PendingContinue = 0;
volatile sig_atomic_t PendingSuspend = 0;

// What the emergency restore writes and sets, prepared while it is safe to
// allocate; a fatal signal can then restore with write and tcsetattr alone.
struct termios UserTermios;
char EmergencyReset[512];
size_t EmergencyResetLength = 0;
volatile sig_atomic_t EmergencyArmed = 0;

constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction PreviousFatal[sizeof FatalSignals / sizeof FatalSignals[0]];

[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "make_tvr: %s\n", why.c_str());
    std::exit(1);
}

// Async-signal-safe: only write and tcsetattr.
void EmergencyRestore() {
    if (!EmergencyArmed) return;
    EmergencyArmed = 0;
    WriteAll(STDOUT_FILENO, EmergencyReset, EmergencyResetLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &UserTermios);
}

void Wake() {
    int saved = errno;
    char byte = 1;
    ssize_t ignored = write(Terminal.WakeWrite, &byte, 1);
    (void)ignored;
    errno = saved;
}

void OnStopSignal(int signal) {
    if (PendingStop != 0) {
        // Asked again while the orderly end has not come: end at once.
        EmergencyRestore();
        _exit(128 + signal);
    }
    PendingStop = signal;
    Wake();
}

void OnResizeSignal(int) {
    PendingResize = 1;
    Wake();
}

void OnContinueSignal(int) {
    PendingContinue = 1;
    Wake();
}

void OnSuspendSignal(int) {
    PendingSuspend = 1;
    Wake();
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    EmergencyRestore();
    for (size_t i = 0; i < sizeof FatalSignals / sizeof FatalSignals[0]; ++i) {
        if (FatalSignals[i] != signal) continue;
        struct sigaction previous = PreviousFatal[i];
        if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
        sigaction(signal, &previous, nullptr);
    }
    // A fault happens again when the handler returns and then meets the
    // previous handling; a signal that was sent is sent again.
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) raise(signal);
}

void InstallSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnStopSignal;
    for (int signal : StopSignals) sigaction(signal, &action, nullptr);
    action.sa_handler = OnResizeSignal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
    action.sa_handler = OnContinueSignal;
    sigaction(SIGCONT, &action, nullptr);
    // A stop asked for (kill -TSTP) is ours to carry out: left to the
    // terminal library, it would guard every screen update with two
    // system calls against one.
    action.sa_handler = OnSuspendSignal;
    sigaction(SIGTSTP, &action, nullptr);

    // An overflowing stack still gets its terminal back. A stack set up
    // before (a sanitizer's) is kept.
    static char alternateStack[256 * 1024];
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack;
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        stack.ss_flags = 0;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction fatal;
    std::memset(&fatal, 0, sizeof fatal);
    sigemptyset(&fatal.sa_mask);
    fatal.sa_sigaction = OnFatalSignal;
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (size_t i = 0; i < sizeof FatalSignals / sizeof FatalSignals[0]; ++i)
        sigaction(FatalSignals[i], &fatal, &PreviousFatal[i]);

    // A write past a file-size limit is then a short write, which the
    // runtime reports, rather than the end of the process; so is a write to
    // a standard error nobody reads any more.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

void PrepareEmergencyReset(const std::string& pixelReset) {
    std::string reset = pixelReset;
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) reset += TerminalString(capability);
    EmergencyArmed = 0;
    EmergencyResetLength = std::min(reset.size(), sizeof EmergencyReset);
    std::memcpy(EmergencyReset, reset.data(), EmergencyResetLength);
    EmergencyArmed = 1;
}

// Sequences terminals send for these keys whatever mode they are in; the
// terminal description only knows one mode's.
void DefineCommonKeys() {
    static const struct {
        const char* Sequence;
        int Key;
    } common[] = {
        {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
        {"\033[H", KEY_HOME},    {"\033[F", KEY_END},     {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
        {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},    {"\033[7~", KEY_HOME},   {"\033[8~", KEY_END},
        {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
        {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
        {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
        {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},
        {"\033[20~", KEY_F(9)},  {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
        {"\033[Z", KEY_BTAB},
    };
    for (const auto& key : common) {
        if (key_defined(key.Sequence) == 0) define_key(key.Sequence, key.Key);
    }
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

int64_t TerminalNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void Push(const PcKeyEvent* events, int count) {
    for (int i = 0; i < count; ++i) Terminal.Queue.push_back(events[i]);
}

// Moves what the terminal library has into the queue.
void TakeInput() {
    Terminal.LibraryMayHoldInput = true;
    while (Terminal.Queue.size() < QueueLimit) {
        wint_t value = 0;
        int result = wget_wch(stdscr, &value);
        if (result == ERR) {
            PcKeyEvent lone[1];
            Push(lone, FinishTerminalInput(Terminal.Decoder, lone));
            Terminal.LibraryMayHoldInput = false;
            return;
        }
        TerminalInput input{};
        if (result == KEY_CODE_YES) {
            if (static_cast<int>(value) == KEY_RESIZE) continue;  // resizes come through the signal
            input.Named = true;
            input.Key = NamedKeyFromCurses(static_cast<int>(value));
        } else {
            input.Character = static_cast<char32_t>(value);
        }
        PcKeyEvent events[2];
        Push(events, DecodeTerminalInput(Terminal.Decoder, input, events));
    }
}

// Hands queued keys to the BIOS while its buffer has room. While the
// terminal is too small to show the screen, keys wait.
bool DeliverKeys() {
    // Ctrl-C stops at once, whatever waits before it: the keys ahead of it
    // would only be thrown away with the buffer.
    for (const PcKeyEvent& event : Terminal.Queue)
        if (event.Type == PcKeyEvent::Break) ConsoleBreak();
    if (!ScreenLargeEnough()) return false;
    bool delivered = false;
    while (!Terminal.Queue.empty() && !BiosKeyBufferFull()) {
        PcKeyEvent event = Terminal.Queue.front();
        Terminal.Queue.pop_front();
        BiosPushKey(event.Character, event.ScanCode);
        delivered = true;
    }
    return delivered;
}

// After the process was stopped, the shell had the terminal and may have
// changed its settings: take them back and draw everything again.
void Resume() {
    reset_prog_mode();
    keypad(stdscr, FALSE);
    keypad(stdscr, TRUE);
    clearok(curscr, TRUE);
    InvalidateScreen();
    PresentScreen();
}

// The terminal as the user had it: normal screen, cursor on, their line
// settings.
void GiveTerminalBack() {
    ClearPixelImages();
    curs_set(1);
    endwin();
    // The library skips a cursor change it believes already made; the user
    // gets the cursor back whatever it believes.
    std::string visible = TerminalString("cnorm");
    WriteAll(STDOUT_FILENO, visible.data(), visible.size());
    tcsetattr(STDIN_FILENO, TCSANOW, &UserTermios);
}

// Stopped from outside: the user has their terminal while the program is
// stopped, and it is taken back when it goes on.
void Suspend() {
    GiveTerminalBack();
    struct sigaction ours;
    sigaction(SIGTSTP, nullptr, &ours);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // returns once continued
    sigaction(SIGTSTP, &ours, nullptr);
    PendingContinue = 0;
    Resume();
}

void Resize() {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    InvalidateScreen();
    PresentScreen();
}

// Acts on what the signal handlers noted.
void TakeSignals() {
    char drain[64];
    while (read(Terminal.WakeRead, drain, sizeof drain) > 0) {
    }
    if (PendingStop != 0) Halt(128 + PendingStop);
    if (PendingSuspend != 0) {
        PendingSuspend = 0;
        Suspend();
    }
    if (PendingContinue != 0) {
        PendingContinue = 0;
        Resume();
    }
    if (PendingResize != 0) {
        PendingResize = 0;
        Resize();
    }
}

bool TakeAndDeliver() {
    TakeSignals();
    TakeInput();
    return DeliverKeys();
}

// Sleeps until the terminal or a signal has something, or the deadline (a
// deadline that has passed only looks). Gives whether there is something.
bool Sleep(int64_t deadline) {
    pollfd fds[2] = {{Terminal.WakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    nfds_t count = Terminal.Queue.size() < QueueLimit ? 2 : 1;
    timespec timeout{};
    timespec* wait = nullptr;
    if (deadline != NoDeadline) {
        int64_t left = std::max<int64_t>(deadline - TerminalNow(), 0);
        timeout.tv_sec = static_cast<time_t>(left / 1000000000LL);
        timeout.tv_nsec = static_cast<long>(left % 1000000000LL);
        wait = &timeout;
    }
    if (ppoll(fds, count, wait, nullptr) <= 0) {
        Terminal.QuietAt = TerminalNow();
        return false;
    }
    short input = fds[1].revents;
    int pending = 0;
    bool ended = (input & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!ended && (input & POLLIN) && ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0) ended = true;
    // The terminal has gone away: no key can come any more.
    if (ended) Halt(128 + SIGHUP);
    return true;
}

void TerminalPresent() {
    if (Terminal.Active) PresentScreen();
}

// The program waits many times a frame (key tests, the retrace signal):
// input and signals are taken only where a poll finds some, or where keys
// were left over, so that a wait costs one system call.
void TerminalWait(int64_t deadline) {
    if (!Terminal.Active) return;
    if ((!Terminal.Queue.empty() || Terminal.LibraryMayHoldInput) && TakeAndDeliver()) return;
    // A look just after a wait that found nothing (the key test after each
    // retrace of the title screen) would find what the next wait finds.
    constexpr int64_t FreshNs = 1000000;
    if (deadline != NoDeadline) {
        int64_t now = TerminalNow();
        if (deadline <= now && Terminal.QuietAt > now - FreshNs) return;
    }
    if (Sleep(deadline)) TakeAndDeliver();
}

bool TerminalCanShowGraphics() { return true; }

void TerminalBell() {
    if (Terminal.Active) beep();
}

void TerminalRestore() {
    if (!Terminal.Active) return;
    Terminal.Active = false;
    GiveTerminalBack();
    EmergencyArmed = 0;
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

void PowerOn() {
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
            fallbackNote = std::string("make_tvr: the terminal type \"") + term + "\" has no terminfo entry here; " +
                           fallback + " was used instead (Debian's ncurses-term package has more entries)\n";
            term = fallback;
            problem.clear();
            break;
        }
    }
    if (!problem.empty()) Refuse(problem);
    if (tcgetattr(STDIN_FILENO, &UserTermios) != 0) Refuse("cannot read the terminal's settings");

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
    if (screen == nullptr) Refuse(std::string("cannot drive the terminal \"") + term + "\"");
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

    ResetVga();
    ResetBios();
    ResetConsole();
    ResetRuntime();
    ResetGraphics();
    ResetStatusText();
    // Said once, after the terminal is back.
    OweConsoleText(fallbackNote);
    AttachFrontEnd(FrontEnd{TerminalPresent, TerminalWait, TerminalNow, TerminalCanShowGraphics, TerminalBell,
                            TerminalRestore, TerminalExit});
}
