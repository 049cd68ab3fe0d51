// Input: waits for the terminal or a signal without using the processor,
// and turns what the terminal sends into BIOS keys.
#define NCURSES_NOMACROS
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "terminal_keys.h"
#include "pc/machine/frontend.h"
#include "pc/runtime/runtime.h"
#include "session.h"
#include "terminal_internal.h"

namespace {

void Push(const PcKeyEvent* events, int count) {
    for (int i = 0; i < count; ++i) QueueKey(Terminal.Keys, events[i]);
}

// Moves what the terminal library has into the queue.
void TakeInput() {
    Terminal.LibraryMayHoldInput = true;
    while (KeyQueueHasRoom(Terminal.Keys)) {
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

bool TakeAndDeliver() {
    TakeSignals();
    TakeInput();
    // While the terminal is too small to show the screen, keys wait.
    return DeliverQueuedKeys(Terminal.Keys, ScreenLargeEnough());
}

// Sleeps until the terminal or a signal has something, or the deadline (a
// deadline that has passed only looks). Gives whether there is something.
bool Sleep(int64_t deadline) {
    pollfd fds[2] = {{Terminal.WakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    nfds_t count = KeyQueueHasRoom(Terminal.Keys) ? 2 : 1;
    timespec timeout{};
    timespec* wait = nullptr;
    if (deadline != NoDeadline) {
        int64_t left = std::max<int64_t>(deadline - RealNow(), 0);
        timeout.tv_sec = static_cast<time_t>(left / 1000000000LL);
        timeout.tv_nsec = static_cast<long>(left % 1000000000LL);
        wait = &timeout;
    }
    if (ppoll(fds, count, wait, nullptr) <= 0) {
        Terminal.QuietAt = RealNow();
        return false;
    }
    short input = fds[1].revents;
    int pending = 0;
    bool ended = (input & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!ended && (input & POLLIN) && ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0) ended = true;
    // The terminal has gone away: no key can come any more.
    if (ended) Halt(ExitSignalBase + SIGHUP);
    return true;
}

}  // namespace

// Sequences terminals send for these keys whatever mode they are in; the
// terminal description only knows one mode's.
void DefineCommonKeys() {
    static const struct {
        const char* Sequence;
        int Key;
    } common[] = {
        {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
        {"\033[H", KEY_HOME},   {"\033[F", KEY_END},     {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
        {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},    {"\033[7~", KEY_HOME},   {"\033[8~", KEY_END},
        {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
        {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
        {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
        {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},
        {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
        {"\033[Z", KEY_BTAB},
    };
    for (const auto& key : common) {
        if (key_defined(key.Sequence) == 0) define_key(key.Sequence, key.Key);
    }
}

int64_t RealNow() { return HostClockNow(); }

// The machine's clock: the real one, or ahead of it while frames pass
// without a sleep.
int64_t TerminalNow() { return std::max(RealNow(), Terminal.JumpedTo); }

namespace {

// A program that steps with the display (the title screen's signature)
// would wake 70 times a second, and on a virtual machine a wake-up alone
// costs about a tenth of a millisecond. Four frames in five pass without a
// sleep: the clock jumps to their retrace, which the program acts on at
// once, and the fifth sleeps until the real clock has caught up. Every step
// still comes, in its order, at the display's pace on average; the terminal
// is shown one step in five (14 a second), and as five is prime to the
// signature's 16 colours, each of them in turn.
constexpr int64_t FramesPerWake = 5;

bool MayPassWithoutSleep(int64_t deadline, int64_t now) {
    if (!KeyQueueEmpty(Terminal.Keys) || deadline - now >= FramesPerWake * RetracePeriodNs) return false;
    return deadline - now <= RetraceLengthNs || (deadline / RetracePeriodNs) % FramesPerWake != 0;
}

}  // namespace

bool PresentPutOff() {
    if (Terminal.JumpedTo <= RealNow()) return false;
    Terminal.PresentOwed = true;
    return true;
}

// The program waits many times a frame (key tests, the retrace signal):
// input and signals are taken only where a poll finds some, or where keys
// were left over, so that a wait costs one system call.
void TerminalWait(int64_t deadline) {
    if (!Terminal.Active) return;
    int64_t now = RealNow();
    bool ahead = Terminal.JumpedTo > now;
    // A new picture on the graphics screen (a frame of view's animation) is
    // shown at the retrace it was drawn for, not one in five: frames stop
    // passing without a sleep until it is out.
    bool frameOwed = Terminal.PresentOwed && GraphicsFrameOwed();
    if (deadline != NoDeadline && !frameOwed) {
        if (ahead && deadline <= Terminal.JumpedTo) return;  // a look between frames that pass: the sleep looks
        if (deadline > now && MayPassWithoutSleep(deadline, now)) {
            Terminal.JumpedTo = deadline;
            return;
        }
    }
    if (Terminal.PresentOwed) {
        // Drawn ahead of the real clock: shown when its time comes, or at
        // once should a key come first.
        if (frameOwed && ahead && Sleep(Terminal.JumpedTo) && TakeAndDeliver()) {
            Terminal.PresentOwed = false;
            PresentNow();
            return;
        }
        Terminal.PresentOwed = false;
        PresentNow();
    }
    if ((!KeyQueueEmpty(Terminal.Keys) || Terminal.LibraryMayHoldInput) && TakeAndDeliver()) return;
    // A look just after a wait that found nothing (the key test after each
    // retrace of the title screen) would find what the next wait finds.
    constexpr int64_t FreshNs = 1000000;
    if (deadline != NoDeadline) {
        if (deadline <= now && Terminal.QuietAt > now - FreshNs) return;
    }
    if (Sleep(deadline)) TakeAndDeliver();
}
