// make_tvr view under a pseudo-terminal: the status line counts the frames
// as they play, the keys pause, step and quit, the terminal comes back.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "e2e_support.h"

namespace {

// The frame number the status line names ("frame K of N"), or 0.
int ShownFrame(const PtyTerminal& terminal, int* count = nullptr) {
    // Rows count from 0, so the status line is row Rows() - 1.
    std::string row = terminal.Row(terminal.Rows() - 1);
    size_t at = row.find("frame ");
    int frame = 0, frames = 0;
    // A row that lacks either number gives 0 and leaves count as it was. Callers can use 0 for "no
    // status line yet", as the frames are numbered from 1.
    if (at == std::string::npos || std::sscanf(row.c_str() + at, "frame %d of %d", &frame, &frames) != 2) return 0;
    if (count) *count = frames;
    return frame;
}

// Processor time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses as field 2 and may itself hold blanks and
    // parentheses. Only after the last ')' can the line be split at blanks.
    size_t end = stat.rfind(')');
    if (end == std::string::npos) return -1;
    // Skipping ") " makes field 3, the process state, the first word read.
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long utime = 0, stime = 0;
    // i is the field's number in the stat line counted from 1: 14 is the time in user mode, 15 the
    // time in the kernel. Starting i anywhere but 3 would pick the wrong fields.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// A run of the viewer on the sample, started by the constructor. Dir must stay declared before
// Terminal: Terminal.Start uses its path, and members are destroyed in reverse order, so the
// directory outlives the terminal.
struct ViewRun {
    ScratchDir Dir;
    PtyTerminal Terminal;
    explicit ViewRun(const std::vector<std::string>& options, int rows = 25, int columns = 80)
        : Terminal(rows, columns) {
        ShowShell(Terminal);
        std::vector<std::string> arguments = {MAKE_TVR_BINARY, "view", SAMPLE_GOLDEN};
        arguments.insert(arguments.end(), options.begin(), options.end());
        Terminal.Start({arguments, XtermEnvironment(Dir.Path), Dir.Path, Dir.Path + "/err", ""});
    }
    // Reads the file anew at each call, so while the program runs the text may still be
    // incomplete. The checks that need all of it come after WaitExit.
    std::string Errors() { return ReadFile(Dir.Path + "/err"); }
};

// Passes once eight different frame numbers have turned up, in whatever order they were caught.
// The set keeps a number once, so a frame that falls between two looks at the screen can still be
// caught on a later round within the time allowed.
TEST(View, PlaysEveryFrameInTurnAndQuitsOnQ) {
    ViewRun run({"--fps", "35"});
    PtyTerminal& terminal = run.Terminal;
    std::set<int> seen;
    int count = 0;
    ASSERT_TRUE(terminal.WaitFor(
        [&] {
            // The condition also does the collecting: it notes the number at each call and leaves
            // out 0, which would otherwise count as a ninth value.
            if (int frame = ShownFrame(terminal, &count)) seen.insert(frame);
            return seen.size() == 8;
        },
        15000))
        << "frames seen: " << seen.size() << "; last row: " << terminal.Row(terminal.Rows() - 1) << "\n"
        << run.Errors();
    // count comes from the last status line that could be read. Together with the eight numbers
    // seen it shows that no frame is left out.
    EXPECT_EQ(count, 8);
    EXPECT_NE(terminal.Row(terminal.Rows() - 1).find("32x48, at 176,116"), std::string::npos)
        << terminal.Row(terminal.Rows() - 1);
    terminal.Text("q");
    std::optional<int> status = terminal.WaitExit();
    // EXPECT rather than ASSERT, so that a wrong exit code does not hide what the checks of the
    // terminal and the error text have to say.
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "\n" << run.Errors();
    EXPECT_TRUE(TerminalRestored(terminal));
    EXPECT_EQ(run.Errors(), "");
}

// The colour of a half cell (row counts half rows) as the terminal shows it.
std::string HalfCell(const PtyTerminal& terminal, int halfRow, int column) {
    // A cell shows two half rows, its look being "upper/lower". Half row 5 lies in cell row 2 and,
    // being odd, is the part after the slash. A look without a slash stands for both halves.
    std::string look = Look(terminal.Cell(halfRow / 2, column));
    size_t slash = look.find('/');
    if (slash == std::string::npos) return look;
    return halfRow % 2 == 0 ? look.substr(0, slash) : look.substr(slash + 1);
}

// The half cells that differ from the black around the frame (the sample's
// frames are sky and grass to their edges), in columns and half rows.
struct Box {
    // These defaults are also the answer for a screen with no picture: a width of 0 matches no
    // expected size.
    int Left = -1, Top = -1, Width = 0, Height = 0;
};
// Finds the smallest box around the half cells that differ from the top left one. That corner must
// therefore lie outside the picture, which holds in the cases below because the width leaves a
// margin at the side.
Box PictureBox(const PtyTerminal& terminal) {
    std::string black = HalfCell(terminal, 0, 0);
    // The bounds start past the opposite ends, so the first differing half cell sets all four.
    // right stays -1 if there is none.
    int left = terminal.Columns(), top = 2 * terminal.Rows(), right = -1, bottom = -1;
    // The last row is left out, or the status line's text would stretch the box.
    for (int half = 0; half < 2 * (terminal.Rows() - 1); ++half)
        for (int column = 0; column < terminal.Columns(); ++column) {
            if (HalfCell(terminal, half, column) == black) continue;
            left = std::min(left, column), right = std::max(right, column);
            top = std::min(top, half), bottom = std::max(bottom, half);
        }
    if (right < 0) return Box{};
    // Both ends belong to the picture, hence the + 1.
    return Box{left, top, right - left + 1, bottom - top + 1};
}

// The zoom is the smaller of columns / 32 and half rows / 48, rounded down. In 50 rows by 160
// columns, 49 rows are free for the picture: 98 / 48 gives 2 and 160 / 32 gives 5, so the zoom is
// 2. With 100 rows it is 198 / 48, that is 4, and --scale 3 stays below that limit and is kept.
TEST(View, ShowsTheFrameAtTheLargestWholeZoomThatFitsWithItsInfo) {
    struct Case {
        int Rows, Columns;
        std::vector<std::string> Options;
        int Zoom;
    };
    // A 32x48 frame; a pixel is zoom columns wide and zoom half rows tall,
    // above the status line.
    const Case cases[] = {
        {25, 80, {}, 1},
        {50, 160, {}, 2},
        {100, 320, {}, 4},
        {100, 320, {"--scale", "3"}, 3},
        {25, 80, {"--scale", "5"}, 1},  // more than fits: as large as fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Columns) + "x" + std::to_string(c.Rows) + " zoom " + std::to_string(c.Zoom));
        std::vector<std::string> options = {"--fps", "20"};
        options.insert(options.end(), c.Options.begin(), c.Options.end());
        ViewRun run(options, c.Rows, c.Columns);
        PtyTerminal& terminal = run.Terminal;
        const std::string zoom = "| zoom " + std::to_string(c.Zoom) + "x";
        Box box;
        // Status line and picture are awaited together, since the screen may be read when only one
        // of them has been drawn. box is captured by reference and keeps the last measurement for
        // the message and the checks below.
        bool shown = terminal.WaitFor([&] {
            std::string status = terminal.Row(terminal.Rows() - 1);
            if (status.find(zoom) == std::string::npos || status.find("32x48, at 176,116") == std::string::npos)
                return false;
            box = PictureBox(terminal);
            return box.Width == 32 * c.Zoom && box.Height == 48 * c.Zoom;
        });
        // A failure here does not leave the loop body, so the viewer is still told to quit and the
        // other sizes still run.
        EXPECT_TRUE(shown) << "status: " << terminal.Row(terminal.Rows() - 1) << "\nthe picture: " << box.Width
                           << "x" << box.Height << " columns by half rows at " << box.Left << "," << box.Top << "\n"
                           << run.Errors();
        // Centred above the status line, give or take a pixel.
        EXPECT_LE(std::abs(box.Left - (c.Columns - box.Width - box.Left)), c.Zoom);
        // The margins above and below, in half rows, may differ by one pixel. At 50 rows a picture
        // of 96 half rows leaves 2 of the 98: 1 and 1 differ by 0, 0 and 2 by the zoom of 2.
        EXPECT_LE(std::abs(box.Top - (2 * (c.Rows - 1) - box.Height - box.Top)), c.Zoom);
        // The grass, the frame's last 4 pixel rows, is its last 4 x zoom half rows.
        int bottom = box.Top + box.Height - 1, right = box.Left + box.Width - 1;
        std::string grass = HalfCell(terminal, bottom, box.Left);
        // At zoom 2 the grass is 8 half rows high: bottom - 7 is its first and bottom - 8 the last
        // above it. Looking at the right edge as well as the left shows that the grass reaches
        // across.
        EXPECT_EQ(HalfCell(terminal, bottom - 4 * c.Zoom + 1, right), grass);
        EXPECT_NE(HalfCell(terminal, bottom - 4 * c.Zoom, box.Left), grass);
        terminal.Text("q");
        std::optional<int> status = terminal.WaitExit();
        EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    }
}

TEST(View, PausedItStandsStillAndStepsWithTheArrows) {
    ViewRun run({"--fps", "20"});
    PtyTerminal& terminal = run.Terminal;
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) != 0; })) << run.Errors();
    terminal.Text(" ");
    ASSERT_TRUE(
        terminal.WaitFor([&] { return terminal.Row(terminal.Rows() - 1).find("paused") != std::string::npos; }));
    // Read after "paused" appears, because the frame may still change between the key press and
    // the pause taking effect.
    int paused = ShownFrame(terminal);
    // Gives the redraw caused by the pause time to finish, so that its cost stays out of the
    // measurement.
    terminal.Pump(100);
    long before = CpuTicks(terminal.Pid());
    terminal.Pump(1000);
    long after = CpuTicks(terminal.Pid());
    EXPECT_EQ(ShownFrame(terminal), paused) << "a paused animation moved on";
    // Paused, it sleeps: a second costs next to no processor time.
    EXPECT_LE(after - before, 2) << "ticks of processor time in a paused second";
    terminal.Key(VTERM_KEY_RIGHT);
    // The next of 8 frames, counted from 1: 3 leads to 4, and 8 leads back to 1.
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == paused % 8 + 1; })) << terminal.Row(24);
    // The paused frame differs from run to run. End brings the viewer to frame 8, from where Right
    // and then Left must cross the wrap in both directions.
    terminal.Key(VTERM_KEY_END);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == 8; })) << terminal.Row(24);
    terminal.Key(VTERM_KEY_RIGHT);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == 1; })) << terminal.Row(24);
    terminal.Key(VTERM_KEY_LEFT);
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) == 8; })) << terminal.Row(24);
    // Arrow keys also begin with the escape byte, so the viewer has to tell a lone Escape from the
    // start of such a sequence.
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
        // The message may stand on any row, so all of them are searched.
        for (int row = 0; row < terminal.Rows(); ++row)
            if (terminal.Row(row).find("80x25") != std::string::npos) return true;
        return false;
    }));
    terminal.Resize(25, 80);
    // Waits until it plays again, so the signal arrives during normal drawing and not while the
    // size message is up.
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) != 0; }));
    terminal.Signal(SIGTERM);
    std::optional<int> status = terminal.WaitExit();
    // 128 + 15 = 143, the number a shell reports for a process ended by SIGTERM.
    EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM)) << DescribeStatus(status);
    EXPECT_TRUE(TerminalRestored(terminal));
}

TEST(View, CtrlCStopsIt) {
    ViewRun run({"--fps", "5"});
    PtyTerminal& terminal = run.Terminal;
    ASSERT_TRUE(terminal.WaitFor([&] { return ShownFrame(terminal) != 0; })) << run.Errors();
    // Ctrl-C arrives as the byte a keyboard sends, not through Signal as in the test before. The
    // outcome differs too: code 255 and "^C" among the errors.
    terminal.Raw("\x03");
    std::optional<int> status = terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 255)) << DescribeStatus(status);
    EXPECT_TRUE(TerminalRestored(terminal));
    EXPECT_NE(run.Errors().find("^C"), std::string::npos) << run.Errors();
}

TEST(View, RefusesWhatItCannotPlayWithoutTouchingTheTerminal) {
    ScratchDir dir;
    // The length is given because the zero bytes would otherwise end the string early. Five bytes
    // hold no frame, as even a 1x1 block takes ten.
    WriteFile(dir.Path + "/bad.tvr", std::string("\x01\x05\x00\x00\x00", 5));
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        const char* Says;
    };
    // A file that cannot be used gives code 1, an option value out of range gives 2. The text
    // looked for names the file or option at fault, or the offset in the bad file.
    const Case cases[] = {
        {{"view", dir.Path + "/bad.tvr"}, 1, "offset"},
        {{"view", dir.Path + "/missing.tvr"}, 1, "missing.tvr"},
        {{"view", SAMPLE_GOLDEN, "--fps", "0"}, 2, "--fps"},
        {{"view", SAMPLE_GOLDEN, "--scale", "0"}, 2, "--scale"},
        {{"view", SAMPLE_GOLDEN, "--scale", "65"}, 2, "--scale"},
        {{"view", SAMPLE_GOLDEN, "--palette", dir.Path + "/bad.tvr"}, 1, "bad.tvr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.back());
        // A new terminal for each case, without the ShowShell of ViewRun, so that Output holds
        // nothing from before the run.
        PtyTerminal terminal;
        std::vector<std::string> arguments = {MAKE_TVR_BINARY};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        terminal.Start({arguments, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/err", ""});
        std::optional<int> status = terminal.WaitExit();
        EXPECT_TRUE(ExitedWith(status, c.Code)) << DescribeStatus(status);
        std::string error = ReadFile(dir.Path + "/err");
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        // Terminal control sequences start with the escape byte, so its absence from the whole
        // output shows that the screen was left alone.
        EXPECT_EQ(terminal.Output().find('\x1b'), std::string::npos) << "the terminal was drawn on";
    }
}

}  // namespace
