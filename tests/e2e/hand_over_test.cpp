// make_tvr hands the interactive program and view to make_tvr-terminal
// beside it, from the arguments alone: the file is read once, by the binary
// that plays it, so a pipe plays; and a hand-over that would start the
// running binary again is refused instead of looping.
#include <filesystem>
#include <set>

#include "e2e_support.h"

namespace {

// The frame number the status line names ("frame K of N"), or 0.
int ShownFrame(const PtyTerminal& terminal) {
    std::string row = terminal.Row(terminal.Rows() - 1);
    size_t at = row.find("frame ");
    int frame = 0, frames = 0;
    if (at == std::string::npos || std::sscanf(row.c_str() + at, "frame %d of %d", &frame, &frames) != 2) return 0;
    return frames == 8 ? frame : 0;
}

}  // namespace

// The shell's process substitution gives a pipe (/dev/fd/63): what the
// hand-over read of it would be lost to the player.
TEST(HandOver, ViewPlaysAnAnimationThroughAPipe) {
    ScratchDir dir;
    PtyTerminal terminal;
    ShowShell(terminal);
    std::string command = "exec '" MAKE_TVR_BINARY "' view <(cat '" SAMPLE_GOLDEN "') --fps 35";
    terminal.Start({{"/bin/bash", "-c", command}, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/err", ""});
    std::set<int> seen;
    ASSERT_TRUE(terminal.WaitFor(
        [&] {
            if (int frame = ShownFrame(terminal)) seen.insert(frame);
            return seen.size() == 8;
        },
        15000))
        << "frames seen: " << seen.size() << "; last row: " << terminal.Row(terminal.Rows() - 1) << "\n"
        << ReadFile(dir.Path + "/err");
    terminal.Text("q");
    std::optional<int> status = terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "\n" << ReadFile(dir.Path + "/err");
    EXPECT_TRUE(TerminalRestored(terminal));
    EXPECT_EQ(ReadFile(dir.Path + "/err"), "");
}

// A make_tvr-terminal beside make_tvr that is make_tvr itself (a link to
// it, or a copy of it, which hands over in its turn): one clear line and
// exit code 1, at once, and the terminal untouched.
TEST(HandOver, RefusesToStartItselfAgain) {
    namespace fs = std::filesystem;
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a copy of make_tvr" : "a link to make_tvr");
        ScratchDir dir;
        fs::copy_file(MAKE_TVR_BINARY, dir.Path + "/make_tvr");
        if (copy)
            fs::copy_file(MAKE_TVR_BINARY, dir.Path + "/make_tvr-terminal");
        else
            fs::create_symlink("make_tvr", dir.Path + "/make_tvr-terminal");
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{dir.Path + "/make_tvr"},
              std::vector<std::string>{dir.Path + "/make_tvr", "view", SAMPLE_GOLDEN}}) {
            SCOPED_TRACE(arguments.size() == 1 ? "the interactive program" : "view");
            PtyTerminal terminal;
            terminal.Start({arguments, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/err", ""});
            std::optional<int> status = terminal.WaitExit();
            EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
            std::string error = ReadFile(dir.Path + "/err");
            EXPECT_NE(error.find("make_tvr-terminal is this binary itself"), std::string::npos) << error;
            EXPECT_EQ(CountLines(error), 1) << error;
            EXPECT_EQ(terminal.Output().find('\x1b'), std::string::npos) << "the terminal was drawn on";
        }
    }
}
