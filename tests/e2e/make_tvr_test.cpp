// make_tvr itself on terminals it can and cannot drive.
#include <signal.h>

#include "e2e_support.h"

namespace {

TEST(MakeTvr, RefusesToRunWithoutATerminal) {
    ScratchDir dir;
    PlainRun run = RunWithoutTerminal({{MAKE_TVR_BINARY}, XtermEnvironment(dir.Path), dir.Path, "", ""});
    ASSERT_NE(run.Status, -1) << "make_tvr did not end";
    EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) != 0) << DescribeStatus(run.Status);
    EXPECT_EQ(CountLines(run.Stderr), 1) << run.Stderr;
    EXPECT_NE(run.Stderr.find("terminal"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
}

TEST(MakeTvr, RefusesWhenOnlyStandardInputIsATerminal) {
    ScratchDir dir;
    PtyTerminal terminal;
    terminal.Start({{MAKE_TVR_BINARY}, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/err", dir.Path + "/out"});
    std::optional<int> status = terminal.WaitExit();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << DescribeStatus(status);
    std::string error = ReadFile(dir.Path + "/err");
    EXPECT_EQ(CountLines(error), 1) << error;
    EXPECT_EQ(ReadFile(dir.Path + "/out"), "");
    EXPECT_EQ(terminal.Output(), "");
}

TEST(MakeTvr, RefusesTerminalsItCannotDrive) {
    struct Case {
        const char* Term;  // nullptr: TERM not set
        const char* Says;
    };
    const std::string longType(5000, 'x');
    const Case cases[] = {
        // A type without a terminfo entry is no refusal: it runs on a
        // fallback (program_test.cpp).
        {"dumb", "cannot place the cursor"},
        {longType.c_str(), "TERM is 5000 characters long"},
        {"", "TERM is not set"},
        {nullptr, "TERM is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Term ? std::string("TERM=") + c.Term : "no TERM");
        ScratchDir dir;
        std::vector<std::string> env = {"LC_ALL=C.UTF-8", "HOME=" + dir.Path, "PATH=/usr/bin:/bin"};
        if (c.Term) env.push_back(std::string("TERM=") + c.Term);
        PtyTerminal terminal;
        terminal.Start({{MAKE_TVR_BINARY}, env, dir.Path, dir.Path + "/err", ""});
        std::optional<int> status = terminal.WaitExit();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << DescribeStatus(status);
        std::string error = ReadFile(dir.Path + "/err");
        EXPECT_EQ(CountLines(error), 1) << error;
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        // Nothing was drawn: not a single control sequence reached the terminal.
        EXPECT_EQ(terminal.Output().find('\x1b'), std::string::npos);
    }
}

// However the run ends (by itself, or by SIGTERM while it waits for a key),
// the terminal is back as the user had it.
TEST(MakeTvr, LeavesTheTerminalAsTheUserHadIt) {
    ScratchDir dir;
    PtyTerminal terminal;
    ShowShell(terminal);
    terminal.Start({{MAKE_TVR_BINARY}, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/err", ""});
    std::optional<int> status = terminal.WaitExit(1500);
    if (!status) {
        // Still running: it waits for the user. Killed by WaitExit; start again
        // and end it the way a user's system would.
        PtyTerminal again;
        ShowShell(again);
        again.Start({{MAKE_TVR_BINARY}, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/err", ""});
        ASSERT_TRUE(again.WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker")) << again.Row(2);
        again.Signal(SIGTERM);
        status = again.WaitExit();
        EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM)) << DescribeStatus(status);
        EXPECT_TRUE(TerminalRestored(again));
        return;
    }
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "\n" << ReadFile(dir.Path + "/err");
    EXPECT_TRUE(TerminalRestored(terminal));
}

}  // namespace
