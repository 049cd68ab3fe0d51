// The real program under a pseudo-terminal, as a user would run it: what
// its waits cost the processor (title screen, menu, a frame waiting for its
// key), and how long after a key press the terminal has the whole answer
// (the bar's move in the menu, the next frame's outline).
//
//   latency_probe [--sixel] [--size COLUMNSxROWS] [--samples N] [--idle-seconds S]
//
// --sixel makes the terminal report the pixels of its cells (10x20) and say
// it is WezTerm, so the graphics screen goes out as a sixel image. --size
// gives the terminal's cells (80x25 unless told).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/process_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Child {
    pid_t Pid = -1;
    int Master = -1;
    std::string Output;
};

Child Start(const std::string& directory, bool sixel, int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (sixel) {
        size.ws_xpixel = static_cast<unsigned short>(columns * 10);
        size.ws_ypixel = static_cast<unsigned short>(rows * 20);
    }
    Child child;
    child.Pid = forkpty(&child.Master, nullptr, nullptr, &size);
    if (child.Pid < 0) throw std::runtime_error("forkpty failed");
    if (child.Pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "HOME=" + directory,
                                        "PATH=/usr/bin:/bin"};
        if (sixel) env.push_back("TERM_PROGRAM=WezTerm");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(MAKE_TVR_BINARY), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    fcntl(child.Master, F_SETFL, fcntl(child.Master, F_GETFL) | O_NONBLOCK);
    return child;
}

// Takes what the program has written; last becomes the time it came.
void ReadSome(Child& child, Clock::time_point& last) {
    char buffer[65536];
    ssize_t n = read(child.Master, buffer, sizeof buffer);
    if (n > 0) {
        last = Clock::now();
        child.Output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
        throw std::runtime_error("the program ended");
    }
}

// Reads what the program sends for up to seconds; gives the time of the
// last byte read (or of the call, if none came).
Clock::time_point Drain(Child& child, double seconds) {
    Clock::time_point start = Clock::now(), last = start;
    for (;;) {
        double left = seconds - SecondsSince(start);
        if (left <= 0) return last;
        pollfd fd{child.Master, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left * 1000) + 1) > 0) ReadSome(child, last);
    }
}

// Reads until the program has been quiet for quietSeconds; gives the time
// of the last byte.
Clock::time_point UntilQuiet(Child& child, double quietSeconds, double limitSeconds = 10) {
    Clock::time_point start = Clock::now(), last = start;
    for (;;) {
        if (SecondsSince(start) > limitSeconds) throw std::runtime_error("the program never went quiet");
        pollfd fd{child.Master, POLLIN, 0};
        double sinceLast = std::chrono::duration<double>(Clock::now() - last).count();
        if (sinceLast >= quietSeconds) return last;
        if (poll(&fd, 1, static_cast<int>((quietSeconds - sinceLast) * 1000) + 1) > 0) ReadSome(child, last);
    }
}

void WaitForText(Child& child, const std::string& text) {
    Clock::time_point start = Clock::now();
    while (child.Output.find(text) == std::string::npos) {
        if (SecondsSince(start) > 10) throw std::runtime_error("never saw \"" + text + "\"");
        Drain(child, 0.05);
    }
}

void Send(Child& child, const std::string& bytes) {
    if (write(child.Master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot type");
}

// Share of one core the program takes while it waits, over seconds.
double IdleShare(Child& child, double seconds) {
    double before = CpuSeconds(child.Pid);
    Clock::time_point start = Clock::now();
    Drain(child, seconds);
    return (CpuSeconds(child.Pid) - before) / SecondsSince(start);
}

struct Latency {
    std::vector<double> FirstByte, LastByte;  // milliseconds after the key
    std::vector<size_t> Bytes;
};

// A key, and the program's whole answer: until it has been quiet a while.
void Measure(Child& child, const std::string& key, Latency& latency) {
    UntilQuiet(child, 0.05);
    size_t before = child.Output.size();
    Clock::time_point sent = Clock::now();
    Send(child, key);
    Clock::time_point first{};
    // The first byte: poll until something comes.
    for (;;) {
        pollfd fd{child.Master, POLLIN, 0};
        if (poll(&fd, 1, 2000) <= 0) throw std::runtime_error("no answer to a key");
        first = Clock::now();
        break;
    }
    Clock::time_point last = UntilQuiet(child, 0.03);
    latency.FirstByte.push_back(std::chrono::duration<double, std::milli>(first - sent).count());
    latency.LastByte.push_back(std::chrono::duration<double, std::milli>(last - sent).count());
    latency.Bytes.push_back(child.Output.size() - before);
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void Report(const char* what, const Latency& latency, double budgetMs) {
    double median = Percentile(latency.LastByte, 0.5), worst = Percentile(latency.LastByte, 1.0);
    size_t bytes = 0;
    for (size_t b : latency.Bytes) bytes += b;
    std::printf(
        "%-34s first byte %6.2f ms, all of it: median %6.2f ms, 90%% %6.2f ms, max %6.2f ms; %zu bytes"
        " a key; budget %.0f ms: %s\n",
        what, Percentile(latency.FirstByte, 0.5), median, Percentile(latency.LastByte, 0.9), worst,
        bytes / latency.Bytes.size(), budgetMs, median <= budgetMs ? "met" : "MISSED");
}

void ReportIdle(const char* what, double share, double budget) {
    std::printf("%-34s %.3f%% of one core; budget %.1f%%: %s\n", what, share * 100, budget * 100,
                share <= budget ? "met" : "MISSED");
}

// The settings: HERO, a grid of 40 x 25 frames of 16 x 8 (1000 frames, as
// many keys as a sample needs), file header on.
void WriteSettings(const std::string& directory) {
    uint8_t record[29] = {4, 'H', 'E', 'R', 'O', 0, 0, 0, 0};
    const int16_t numbers[8] = {0, 0, 16, 8, 160, 100, 40, 25};
    for (int i = 0; i < 8; ++i) {
        record[9 + 2 * i] = static_cast<uint8_t>(numbers[i] & 0xFF);
        record[10 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(numbers[i]) >> 8);
    }
    record[25] = 1;
    record[26] = 1;
    record[27] = 5;
    std::ofstream(directory + "/make_tvr.cfg", std::ios::binary).write(reinterpret_cast<char*>(record), sizeof record);
}

}  // namespace

int main(int argc, char** argv) {
    bool sixel = false;
    int columns = 80, rows = 25;
    int samples = 40;
    double idleSeconds = 5;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--sixel")
            sixel = true;
        else if (argument == "--samples" && i + 1 < argc)
            samples = std::atoi(argv[++i]);
        else if (argument == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &columns, &rows) == 2 &&
                 columns >= 80 && rows >= 25 && columns <= 1000 && rows <= 1000) {
        } else if (argument == "--idle-seconds" && i + 1 < argc)
            idleSeconds = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--sixel] [--size COLUMNSxROWS] [--samples N] [--idle-seconds S]\n",
                         argv[0]);
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/make_tvr_probe.XXXXXX";
    std::string directory = mkdtemp(pattern);
    std::string sample = "cd '" + directory + "' && '" MAKE_SAMPLE_BINARY "' > /dev/null";
    if (std::system(sample.c_str()) != 0) return 1;
    WriteSettings(directory);

    std::printf("make_tvr on a %dx%d pseudo-terminal (%s), %d key presses each, waits measured over %.0f s\n", columns,
                rows, sixel ? "sixel pixels, 10x20-pixel cells" : "block symbols", samples, idleSeconds);
    Child child = Start(directory, sixel, columns, rows);
    int status = 0;
    try {
        WaitForText(child, "Sprite sheet");
        ReportIdle("Title screen (signature animation)", IdleShare(child, idleSeconds), 0.003);

        Send(child, " ");
        WaitForText(child, "CONVERT");
        UntilQuiet(child, 0.2);
        ReportIdle("Settings menu, waiting for a key", IdleShare(child, idleSeconds), 0.01);
        Latency bar;
        for (int i = 0; i < samples; ++i) Measure(child, i % 2 == 0 ? "\033[B" : "\033[A", bar);
        Report("Key to the bar's move", bar, 16);

        for (int i = 0; i < 16; ++i) Send(child, "\033[B");
        UntilQuiet(child, 0.2);
        Send(child, "\r");
        WaitForText(child, "any key takes it");
        UntilQuiet(child, 0.3);
        ReportIdle("A frame waiting for its key", IdleShare(child, idleSeconds), 0.01);
        Latency frame;
        for (int i = 0; i < samples; ++i) Measure(child, " ", frame);
        Report("Key to the next frame's outline", frame, 16);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "latency_probe: %s\n", problem.what());
        status = 1;
    }
    kill(child.Pid, SIGTERM);
    waitpid(child.Pid, nullptr, 0);
    close(child.Master);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return status;
}
