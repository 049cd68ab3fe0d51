// Signals: the end asked for from outside (orderly, at the next wait), a
// stop and a continue, resizes, and every signal that would end the process
// at once, after which the terminal is put back with system calls alone.
#define NCURSES_NOMACROS
#include <curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "pc/runtime/runtime.h"
#include "session.h"
#include "terminal_internal.h"

namespace {

// Set by signal handlers, acted on in the next wait.
volatile sig_atomic_t PendingStop = 0;
volatile sig_atomic_t PendingResize = 0;
volatile sig_atomic_t PendingContinue = 0;
volatile sig_atomic_t PendingSuspend = 0;

// What the emergency restore writes, prepared while it is safe to allocate.
char EmergencyReset[512];
size_t EmergencyResetLength = 0;
volatile sig_atomic_t EmergencyArmed = 0;

// Asked for from outside: the orderly end, through the termination slot.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Faults that happen again when the handler returns.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Every other signal whose default action ends the process (the real-time
// ones are added at run time). SIGPIPE and SIGXFSZ are ignored instead.
constexpr int OtherFatalSignals[] = {SIGABRT, SIGTRAP,   SIGSYS,  SIGXCPU, SIGUSR1,   SIGUSR2,
                                     SIGALRM, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO};
struct sigaction PreviousAction[NSIG];

bool IsFault(int signal) {
    return std::find(std::begin(FaultSignals), std::end(FaultSignals), signal) != std::end(FaultSignals);
}

// Async-signal-safe: only write, tcsetattr and unlink.
void EmergencyRestore() {
    AbandonReplacementsInSignal();
    if (!EmergencyArmed) return;
    EmergencyArmed = 0;
    WriteAll(STDOUT_FILENO, EmergencyReset, EmergencyResetLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &Terminal.UserTermios);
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
        _exit(ExitSignalBase + signal);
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

// The terminal back, then the signal's own handling as it was before us:
// the process ends by the signal (its status 128 + the signal to a shell),
// with a core where the signal makes one.
void OnFatalSignal(int signal, siginfo_t* info, void*) {
    EmergencyRestore();
    if (signal > 0 && signal < NSIG) {
        struct sigaction previous = PreviousAction[signal];
        if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
        sigaction(signal, &previous, nullptr);
    }
    // A fault happens again when the handler returns and then meets the
    // previous handling; anything else is sent again.
    if (!IsFault(signal) || info == nullptr || info->si_code <= 0) raise(signal);
}

void InstallFatal(int signal) {
    struct sigaction fatal;
    std::memset(&fatal, 0, sizeof fatal);
    sigemptyset(&fatal.sa_mask);
    fatal.sa_sigaction = OnFatalSignal;
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) != 0) return;
    // A signal the user had ignored (nohup, trap '' USR1) ends nothing.
    if (current.sa_handler == SIG_IGN && !IsFault(signal)) return;
    sigaction(signal, &fatal, &PreviousAction[signal]);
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

}  // namespace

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
    for (int signal : FaultSignals) InstallFatal(signal);
    for (int signal : OtherFatalSignals) InstallFatal(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) InstallFatal(signal);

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

void DisarmEmergencyReset() { EmergencyArmed = 0; }

void TakeSignals() {
    char drain[64];
    while (read(Terminal.WakeRead, drain, sizeof drain) > 0) {
    }
    if (PendingStop != 0) Halt(ExitSignalBase + PendingStop);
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
