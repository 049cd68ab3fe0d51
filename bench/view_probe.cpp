// make_tvr view under a pseudo-terminal, as a user runs it: how many frames
// a second the terminal is shown against --fps, how many it never showed,
// and what playing costs the processor. The screen is kept by libvterm, as
// a terminal emulator would keep it, and the frame number read from its
// status line after every read.
//
//   view_probe [--size COLUMNSxROWS] [--fps N] [--seconds S] [--frames N]
//
// The file: the bundled sample's eight 32x48 frames over and over, 1000 of
// them (the most a file holds) unless told.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/process_probe.h"
#include "support/view_pace.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Terminal {
    pid_t Pid = -1;
    int Master = -1;
    VTerm* Vt = nullptr;
    VTermScreen* Screen = nullptr;
    int Rows = 0, Columns = 0;

    Terminal(int columns, int rows) : Rows(rows), Columns(columns) {
        Vt = vterm_new(rows, columns);
        vterm_set_utf8(Vt, 1);
        Screen = vterm_obtain_screen(Vt);
        vterm_screen_reset(Screen, 1);
    }
    ~Terminal() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Master >= 0) close(Master);
        vterm_free(Vt);
    }

    void Start(const std::string& directory, const std::vector<std::string>& arguments) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(Rows);
        size.ws_col = static_cast<unsigned short>(Columns);
        Pid = forkpty(&Master, nullptr, nullptr, &size);
        if (Pid < 0) throw std::runtime_error("forkpty failed");
        if (Pid == 0) {
            if (chdir(directory.c_str()) != 0) _exit(126);
            std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "HOME=" + directory,
                                            "PATH=/usr/bin:/bin"};
            std::vector<char*> envp, argv;
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            std::vector<std::string> copy = arguments;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    }

    // Waits up to seconds for output and feeds all there is to the screen;
    // gives whether any came.
    bool Pump(double seconds) {
        pollfd fd{Master, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
        char buffer[1 << 16];
        bool any = false;
        for (;;) {
            ssize_t n = read(Master, buffer, sizeof buffer);
            if (n > 0) {
                vterm_input_write(Vt, buffer, static_cast<size_t>(n));
                any = true;
                continue;
            }
            if (n == 0 || errno != EAGAIN) throw std::runtime_error("the program ended");
            return any;
        }
    }

    // The frame number the status line names ("frame K of N"), or 0.
    int ShownFrame() const {
        std::vector<char> text(static_cast<size_t>(Columns) * 4 + 1, 0);
        VTermRect rect{Rows - 1, Rows, 0, Columns};
        vterm_screen_get_text(Screen, text.data(), text.size() - 1, rect);
        const char* at = std::strstr(text.data(), "frame ");
        int frame = 0, count = 0;
        if (at == nullptr || std::sscanf(at, "frame %d of %d", &frame, &count) != 2) return 0;
        return frame;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int columns = 80, rows = 25, fps = 10, frames = MaxAnimationFrames;
    double seconds = 10;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &columns, &rows) == 2 &&
            columns >= 80 && rows >= 25 && columns <= 1000 && rows <= 1000) {
        } else if (argument == "--fps" && i + 1 < argc) {
            fps = std::atoi(argv[++i]);
        } else if (argument == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (argument == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--size COLUMNSxROWS] [--fps N] [--seconds S] [--frames N]\n", argv[0]);
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/make_tvr_view_probe.XXXXXX";
    std::string directory = mkdtemp(pattern);
    int status = 0;
    try {
        WriteLongAnimation(directory + "/LONG.tvr", frames);
        Terminal terminal(columns, rows);
        terminal.Start(directory, {MAKE_TVR_BINARY, "view", "LONG.tvr", "--fps", std::to_string(fps)});
        // Playing: from the first frame named, then a second to settle.
        Clock::time_point start = Clock::now();
        while (terminal.ShownFrame() == 0) {
            if (SecondsSince(start) > 10) throw std::runtime_error("no frame was shown");
            terminal.Pump(0.05);
        }
        Clock::time_point settle = Clock::now();
        while (SecondsSince(settle) < 1) terminal.Pump(0.05);

        PaceCount count;
        count.Frames = frames;
        count.Saw(terminal.ShownFrame());
        double cpuBefore = CpuSeconds(terminal.Pid);
        Clock::time_point measured = Clock::now();
        while (SecondsSince(measured) < seconds)
            if (terminal.Pump(0.1)) count.Saw(terminal.ShownFrame());
        double elapsed = SecondsSince(measured);
        ReportPace(std::to_string(columns) + "x" + std::to_string(rows) + " cells,", fps, count, elapsed,
                   (CpuSeconds(terminal.Pid) - cpuBefore) / elapsed);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "view_probe: %s\n", problem.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return status;
}
