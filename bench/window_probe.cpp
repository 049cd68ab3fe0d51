// make_tvr --window on an X server, as a user runs it: what its waits cost
// the processor on the title screen (the signature's animation), in the
// settings menu and while a frame waits for its key. Run with a display
// (scripts/bench.sh gives it a virtual one).
//
//   window_probe [--idle-seconds S]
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

#include "support/process_probe.h"

namespace {

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

double IdleShare(pid_t pid, double seconds) {
    double before = CpuSeconds(pid);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (CpuSeconds(pid) - before) / elapsed;
}

void Report(const char* what, double share, double budget) {
    std::printf("%-40s %.3f%% of one core; budget %.0f%%: %s\n", what, share * 100, budget * 100,
                share < budget ? "met" : "MISSED");
}

void Type(const std::string& keys) { Output("xdotool key --delay 15 " + keys); }

}  // namespace

int main(int argc, char** argv) {
    double idleSeconds = 5;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--idle-seconds" && i + 1 < argc) {
            idleSeconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--idle-seconds S]\n", argv[0]);
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "window_probe: needs a display (DISPLAY)\n");
        return 1;
    }
    char pattern[] = "/tmp/make_tvr_window_probe.XXXXXX";
    std::string directory = mkdtemp(pattern);
    if (std::system(("cd '" + directory + "' && '" MAKE_SAMPLE_BINARY "' > /dev/null").c_str()) != 0) return 1;

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execl(MAKE_TVR_BINARY, MAKE_TVR_BINARY, "--window", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    try {
        std::string window =
            Output("timeout 20 xdotool search --sync --onlyvisible --name '^make_tvr(:|$)' | head -n 1");
        if (window.empty()) throw std::runtime_error("no window appeared");
        Output("timeout 10 xdotool windowfocus --sync " + window);
        std::printf("make_tvr --window, waits measured over %.0f s\n", idleSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Report("Title screen (signature animation)", IdleShare(pid, idleSeconds), 0.02);
        Type("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Report("Settings menu, waiting for a key", IdleShare(pid, idleSeconds), 0.01);
        Type("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Report("A field edit (blinking cursor)", IdleShare(pid, idleSeconds), 0.01);
        Type("Return");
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
