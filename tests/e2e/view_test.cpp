// make_tvr view under a pseudo-terminal: the status line counts the frames
// as they play, the keys pause, step and quit, the terminal comes back.
#include <signal.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "e2e_support.h"

namespace {

// The frame number the status line names ("frame K of N"), or 0.
int ShownFrame(const PtyTerminal& terminal, int* count = nullptr) {
    std::string row = terminal.Row(terminal.Rows() - 1);
    size_t at = row.find("frame ");
    int frame = 0, frames = 0;
    if (at == std::string::npos || std::sscanf(row.c_str() + at, "frame %d of %d", &frame, &frames) != 2) return 0;
    if (count) *count = frames;
    return frame;
}

// Processor time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t end = stat.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

struct ViewRun {
    ScratchDir Dir;
    PtyTerminal Terminal;
    explicit ViewRun(const std::vector<std::string>& options) {
        ShowShell(Terminal);
        std::vector<std::string> arguments = {MAKE_TVR_BINARY, "view", SAMPLE_GOLDEN};
        arguments.insert(arguments.end(), options.begin(), options.end());
        Terminal.Start({arguments, XtermEnvironment(Dir.Path), Dir.Path, Dir.Path + "/err", ""});
    }
    std::string Errors() { return ReadFile(Dir.Path + "/err"); }
};

TEST(View, PlaysEveryFrameInTurnAndQuitsOnQ) {
    ViewRun run({"--fps", "35"});
    PtyTerminal& terminal = run.Terminal;
    std::set<int> seen;
    int count = 0;
    ASSERT_TRUE(terminal.WaitFor(
        [&] {
            if (int frame = ShownFrame(terminal, &count)) seen.insert(frame);
            return seen.size() == 8;
        },
        15000))
        << "frames seen: " << seen.size() << "; last row: " << terminal.Row(terminal.Rows() - 1) << "\n"
        << run.Errors();
    EXPECT_EQ(count, 8);
    EXPECT_NE(terminal.Row(terminal.Rows() - 1).find("32x48, at 176,116"), std::string::npos)
        << terminal.Row(terminal.Rows() - 1);
    terminal.Text("q");
    std::optional<int> status = terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "\n" << run.Errors();
    EXPECT_TRUE(TerminalRestored(terminal));
    EXPECT_EQ(run.Errors(), "");
}

TEST(View, PausedItStandsStillAndStepsWithTheArrows) {
    ViewRun run({"--fps", "20"});
    PtyTerminal& terminal = run.Terminal;
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) != 0; })) << run.Errors();
    terminal.Text(" ");
    ASSERT_TRUE(
        terminal.WaitFor([&] { return terminal.Row(terminal.Rows() - 1).find("paused") != std::string::npos; }));
    int paused = ShownFrame(terminal);
    terminal.Pump(100);
    long before = CpuTicks(terminal.Pid());
    terminal.Pump(1000);
    long after = CpuTicks(terminal.Pid());
    EXPECT_EQ(ShownFrame(terminal), paused) << "a paused animation moved on";
    // Paused, it sleeps: a second costs next to no processor time.
    EXPECT_LE(after - before, 2) << "ticks of processor time in a paused second";
    terminal.Key(VTERM_KEY_RIGHT);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == paused % 8 + 1; })) << terminal.Row(24);
    terminal.Key(VTERM_KEY_END);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == 8; })) << terminal.Row(24);
    terminal.Key(VTERM_KEY_RIGHT);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == 1; })) << terminal.Row(24);
    terminal.Key(VTERM_KEY_LEFT);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == 8; })) << terminal.Row(24);
    terminal.Key(VTERM_KEY_ESCAPE);
    std::optional<int> status = terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "\n" << run.Errors();
    EXPECT_TRUE(TerminalRestored(terminal));
}

// A stop asked for from outside, and a terminal too small while it plays.
TEST(View, GivesTheTerminalBackWhenStoppedAndTellsATooSmallOne) {
    ViewRun run({});
    PtyTerminal& terminal = run.Terminal;
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) != 0; })) << run.Errors();
    terminal.Resize(20, 60);
    ASSERT_TRUE(terminal.WaitFor([&] {
        for (int row = 0; row < terminal.Rows(); ++row)
            if (terminal.Row(row).find("80x25") != std::string::npos) return true;
        return false;
    }));
    terminal.Resize(25, 80);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) != 0; }));
    terminal.Signal(SIGTERM);
    std::optional<int> status = terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM)) << DescribeStatus(status);
    EXPECT_TRUE(TerminalRestored(terminal));
}

TEST(View, CtrlCStopsIt) {
    ViewRun run({"--fps", "5"});
    PtyTerminal& terminal = run.Terminal;
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) != 0; })) << run.Errors();
    terminal.Raw("\x03");
    std::optional<int> status = terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 255)) << DescribeStatus(status);
    EXPECT_TRUE(TerminalRestored(terminal));
    EXPECT_NE(run.Errors().find("^C"), std::string::npos) << run.Errors();
}

TEST(View, RefusesWhatItCannotPlayWithoutTouchingTheTerminal) {
    ScratchDir dir;
    WriteFile(dir.Path + "/bad.tvr", std::string("\x01\x05\x00\x00\x00", 5));
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        const char* Says;
    };
    const Case cases[] = {
        {{"view", dir.Path + "/bad.tvr"}, 1, "offset"},
        {{"view", dir.Path + "/missing.tvr"}, 1, "missing.tvr"},
        {{"view", SAMPLE_GOLDEN, "--fps", "0"}, 2, "--fps"},
        {{"view", SAMPLE_GOLDEN, "--palette", dir.Path + "/bad.tvr"}, 1, "bad.tvr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.back());
        PtyTerminal terminal;
        std::vector<std::string> arguments = {MAKE_TVR_BINARY};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        terminal.Start({arguments, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/err", ""});
        std::optional<int> status = terminal.WaitExit();
        EXPECT_TRUE(ExitedWith(status, c.Code)) << DescribeStatus(status);
        std::string error = ReadFile(dir.Path + "/err");
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        EXPECT_EQ(terminal.Output().find('\x1b'), std::string::npos) << "the terminal was drawn on";
    }
}

}  // namespace
