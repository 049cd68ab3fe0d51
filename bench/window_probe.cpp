// make_tvr --window on an X server, as a user runs it: what its waits cost
// the processor on the title screen (the signature's animation), in the
// settings menu and while a frame waits for its key; with --view, how many
// frames a second make_tvr --window view shows against --fps (each frame
// names itself in the window's title, which is set in the same present as
// its pixels, and the X server tells of every change) and what that costs.
// Run with a display (scripts/bench.sh gives it a virtual one).
//
//   window_probe [--idle-seconds S]
//   window_probe --view [--fps N] [--seconds S]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstring>

#include "support/process_probe.h"
#include "support/view_pace.h"
#include "support/waits.h"

namespace {

// Reads the processor time of pid before and after a sleep and divides the difference by the time
// that really passed, since a sleep may run longer than asked. 0.05 s of processor time over 5 s
// gives 0.01, one per cent of one core.
double IdleShare(pid_t pid, double seconds) {
    double before = CpuSeconds(pid);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (CpuSeconds(pid) - before) / elapsed;
}

// Share and budget are fractions, so 0.02 prints as 2%. Only a share strictly below the budget is
// met, and a missed one is just printed: the exit status stays as it was.
void Report(const char* what, double share, double budget) {
    std::printf("%-40s %.3f%% of one core; budget %.0f%%: %s\n", what, share * 100, budget * 100,
                share < budget ? "met" : "MISSED");
}

// The keys name no window and go to whichever has the focus, so main focuses the program's window
// before the first call.
void Type(const std::string& keys) { CommandOutput("xdotool key --delay 15 " + keys); }

// The frame number the window's title names ("frame K of N"), or 0.
int TitleFrame(Display* display, Window window, Atom name, Atom utf8) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length of 256 counts 32-bit units, so up to 1024 bytes of title are read. A window
    // without the property leaves data null, which gives 0, a number PaceCount::Saw ignores.
    if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr)
        return 0;
    std::string title(reinterpret_cast<char*>(data), count);
    XFree(data);
    size_t at = title.find("frame ");
    int frame = 0, frames = 0;
    // Both numbers must be there: "frame 12 of 1000" gives 12, while "frame 12" alone gives 0.
    if (at == std::string::npos || std::sscanf(title.c_str() + at, "frame %d of %d", &frame, &frames) != 2) return 0;
    return frame;
}

// The first argument is the path to run, as execv searches no PATH. The caller owns the child and
// has to end it and wait for it.
pid_t StartProgram(const std::string& directory, const std::vector<std::string>& arguments) {
    pid_t pid = fork();
    if (pid == 0) {
        // Changing directory in the child lets it open its files by bare name and leaves the
        // probe's own directory alone. _exit ends the child without flushing output buffers copied
        // from the parent.
        if (chdir(directory.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        // execv takes pointers to writable characters, so argv points into this copy, which must
        // stay unchanged until the call.
        std::vector<std::string> copy = arguments;
        std::vector<char*> argv;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int ProbeView(const std::string& directory, int fps, double seconds) {
    constexpr int Frames = MaxAnimationFrames;
    WriteLongAnimation(directory + "/LONG.tvr", Frames);
    pid_t pid = StartProgram(directory, {MAKE_TVR_BINARY, "--window", "view", "LONG.tvr", "--fps", std::to_string(fps)});
    int status = 0;
    Display* display = XOpenDisplay(nullptr);
    try {
        if (display == nullptr) throw std::runtime_error("cannot open the display");
        // The search waits for a title that already names a frame, so playing has begun once it
        // returns. The timeout bounds the wait, and a search that ran out shows as empty output.
        std::string found = CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '^make_tvr: frame' | head -n 1");
        if (found.empty()) throw std::runtime_error("no window appeared");
        Window window = std::stoul(found);
        Atom name = XInternAtom(display, "_NET_WM_NAME", False), utf8 = XInternAtom(display, "UTF8_STRING", False);
        // XSync returns once the server has handled the selection, so title changes from here on
        // are reported.
        XSelectInput(display, window, PropertyChangeMask);
        XSync(display, False);
        auto watch = [&](double forSeconds, PaceCount* count) {
            auto start = std::chrono::steady_clock::now();
            for (;;) {
                double left =
                    forSeconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (left <= 0) return;
                // The queue is emptied before poll, because events Xlib has already read no longer
                // make the connection readable and poll would sleep on them.
                while (XPending(display)) {
                    XEvent event;
                    XNextEvent(display, &event);
                    // The event tells only that the title changed, so the title is fetched anew. A
                    // null count drains the events without counting them.
                    if (event.type == PropertyNotify && event.xproperty.atom == name && count)
                        count->Saw(TitleFrame(display, window, name, utf8));
                }
                pollfd fd{ConnectionNumber(display), POLLIN, 0};
                // The extra millisecond keeps a remainder such as 0.4 ms from becoming a timeout
                // of 0, which would spin until the time is up.
                poll(&fd, 1, static_cast<int>(left * 1000) + 1);
            }
        };
        watch(1, nullptr);  // settling
        PaceCount count;
        // The file's length lets the count cross the loop's end: from 998 to 2 of 1000, (2 - 998 +
        // 1000) % 1000 - 1 gives 3 frames missed.
        count.Frames = Frames;
        // The first number only sets the starting point and is not counted as shown.
        count.Saw(TitleFrame(display, window, name, utf8));
        double before = CpuSeconds(pid);
        auto start = std::chrono::steady_clock::now();
        watch(seconds, &count);
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ReportPace("in the window,", fps, count, elapsed, (CpuSeconds(pid) - before) / elapsed);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "window_probe: %s\n", problem.what());
        status = 1;
    }
    if (display) XCloseDisplay(display);
    // Reached after a failure too. Waiting for the child means it has gone before main removes its
    // directory.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return status;
}

}  // namespace

// With --view only the animation is measured; otherwise the program is led by keys through its
// waits, each measured in turn. Bad arguments give 2 and a failed run 1.
int main(int argc, char** argv) {
    double idleSeconds = 5, viewSeconds = 10;
    bool view = false;
    int fps = 10;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--idle-seconds" && i + 1 < argc) {
            idleSeconds = std::atof(argv[++i]);
        } else if (argument == "--view") {
            view = true;
        } else if (argument == "--fps" && i + 1 < argc) {
            fps = std::atoi(argv[++i]);
        } else if (argument == "--seconds" && i + 1 < argc) {
            viewSeconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--idle-seconds S] | --view [--fps N] [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "window_probe: needs a display (DISPLAY)\n");
        return 1;
    }
    char pattern[] = "/tmp/make_tvr_window_probe.XXXXXX";
    // mkdtemp writes the name it chose over the X's, so pattern must be a writable array.
    std::string directory = mkdtemp(pattern);
    if (view) {
        int status = ProbeView(directory, fps, viewSeconds);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        return status;
    }
    if (std::system(("cd '" + directory + "' && '" MAKE_SAMPLE_BINARY "' > /dev/null").c_str()) != 0) return 1;

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        // The closing null is cast because a variadic call does not convert it to a pointer by
        // itself.
        execl(MAKE_TVR_BINARY, MAKE_TVR_BINARY, "--window", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    try {
        // The pattern takes the bare name or the name with a colon after it, so the title need not
        // name a frame yet.
        std::string window =
            CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '^make_tvr(:|$)' | head -n 1");
        if (window.empty()) throw std::runtime_error("no window appeared");
        CommandOutput("timeout 10 xdotool windowfocus --sync " + window);
        std::printf("make_tvr --window, waits measured over %.0f s\n", idleSeconds);
        // Each pause lets the work set off by the last step finish, so that the share covers only
        // the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Report("Title screen (signature animation)", IdleShare(pid, idleSeconds), 0.02);
        Type("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Report("Settings menu, waiting for a key", IdleShare(pid, idleSeconds), 0.01);
        Type("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Report("A field edit (blinking cursor)", IdleShare(pid, idleSeconds), 0.01);
        Type("Return");
        // These steps rely on the menu's layout: the number of Downs decides which line the last
        // Return acts on, and so what the final report measures.
        for (int i = 0; i < 16; ++i) Type("Down");
        Type("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        Report("A frame waiting for its key", IdleShare(pid, idleSeconds), 0.01);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "window_probe: %s\n", problem.what());
        status = 1;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return status;
}
