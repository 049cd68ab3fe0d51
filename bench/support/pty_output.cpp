/*
 * Puts a pseudo-terminal in place of the process's standard input and output and counts what is
 * written to it. AttachPty comes first: it opens the pair, keeps std::cout on the former output
 * and starts a detached thread that drains the master side. That thread shares a byte total, an
 * idle flag and a tail of recent output with the functions that callers use.
 */
#include "support/pty_output.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

struct PtyState {
    int Master = -1;
    std::atomic<uint64_t> Bytes{0};
    std::atomic<bool> Idle{true};  // waiting in poll, everything read counted
    std::mutex RecentLock;
    std::string Recent;
};
// Never destroyed, since the detached reader may still use it while the process exits.
PtyState& Pty = *new PtyState;

constexpr size_t RecentLimit = 1 << 20;

winsize SizeOf(const PtyOptions& options) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.Rows);
    size.ws_col = static_cast<unsigned short>(options.Columns);
    size.ws_xpixel = static_cast<unsigned short>(options.Columns * options.CellWidth);
    size.ws_ypixel = static_cast<unsigned short>(options.Rows * options.CellHeight);
    return size;
}

void ReadForever() {
    char buffer[65536];
    for (;;) {
        Pty.Idle = true;
        pollfd fd{Pty.Master, POLLIN, 0};
        if (poll(&fd, 1, -1) <= 0) continue;
        // Cleared before read empties the terminal and set again only after the bytes are counted,
        // so bytes in between are never taken for idle.
        Pty.Idle = false;
        ssize_t n = read(Pty.Master, buffer, sizeof buffer);
        if (n <= 0) continue;
        {
            std::lock_guard<std::mutex> lock(Pty.RecentLock);
            // Trimming to the newest half keeps erasures rare. The check precedes the append, so
            // the text can pass the limit by one buffer.
            if (Pty.Recent.size() > RecentLimit) Pty.Recent.erase(0, Pty.Recent.size() - RecentLimit / 2);
            Pty.Recent.append(buffer, static_cast<size_t>(n));
        }
        Pty.Bytes += static_cast<uint64_t>(n);
    }
}

}  // namespace

void AttachPty(const PtyOptions& options) {
    int master = -1, slave = -1;
    winsize size = SizeOf(options);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    std::cout.flush();
    int report = dup(STDOUT_FILENO);
    // Static because std::cout keeps using this buffer after the call returns.
    static __gnu_cxx::stdio_filebuf<char> reportBuffer(report, std::ios::out);
    std::cout.rdbuf(&reportBuffer);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    Pty.Master = master;
    std::thread(ReadForever).detach();
}

void ResizePty(const PtyOptions& options) {
    winsize size = SizeOf(options);
    ioctl(Pty.Master, TIOCSWINSZ, &size);
}

uint64_t SettledOutputBytes() {
    // What a write put into the terminal reaches its other side a moment
    // later: wait until nothing is waiting there and the count stays put.
    uint64_t last = UINT64_MAX;
    // The first round can't match UINT64_MAX, so at least four rounds pass, about 1.2 ms; any new
    // output starts the count of three again.
    int quiet = 0;
    while (quiet < 3) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        int waiting = 0;
        ioctl(Pty.Master, FIONREAD, &waiting);
        uint64_t now = Pty.Bytes;
        quiet = waiting == 0 && Pty.Idle && now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

std::string RecentOutput() {
    std::lock_guard<std::mutex> lock(Pty.RecentLock);
    return Pty.Recent;
}

}  // namespace bench
