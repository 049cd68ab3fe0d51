// The whole program as a user meets it: keys typed at a terminal, the screen
// read back cell by cell, the files and the exit status afterwards.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include "e2e_support.h"
#include "formats/pcx_image.h"

namespace {

// PC colour numbers as the terminal's 16 indexed colours (PC 1 is blue,
// ANSI 4; PC 4 is red, ANSI 1).
constexpr int TerminalColor[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

const std::string HeroSettings =
    std::string("\x04HERO\0\0\0\0\0\0\0\0\x10\0\x08\0\xA0\0\x64\0\x02\0\x01\0\x01\x01\x05\0", 29);

// Colours of a 1-based PC cell, as PC colour numbers (-1 when not indexed).
struct CellColors {
    int Foreground, Background;
};
CellColors ColorsAt(const PtyTerminal& terminal, int column, int row) {
    VTermScreenCell cell = terminal.Cell(row - 1, column - 1);
    auto pc = [](const VTermColor& color) {
        if (!VTERM_COLOR_IS_INDEXED(&color)) return -1;
        for (int c = 0; c < 16; ++c)
            if (TerminalColor[c] == color.indexed.idx) return c;
        return -1;
    };
    return {pc(cell.fg), pc(cell.bg)};
}

// Every cell of a row's span has these colours; a blank's foreground may be
// anything, since nothing of it shows.
testing::AssertionResult SpanColors(const PtyTerminal& terminal, int row, int first, int last, int foreground,
                                    int background) {
    for (int column = first; column <= last; ++column) {
        CellColors colors = ColorsAt(terminal, column, row);
        bool blank = terminal.Character(row - 1, column - 1) == ' ';
        if (colors.Background != background || (!blank && colors.Foreground != foreground))
            return testing::AssertionFailure()
                   << "cell (" << column << ", " << row << ") shows " << colors.Foreground << " on "
                   << colors.Background << ", expected " << foreground << " on " << background;
    }
    return testing::AssertionSuccess();
}

// The text of a 1-based span of a row, in UTF-8.
std::string Span(const PtyTerminal& terminal, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        uint32_t c = terminal.Character(row - 1, column - 1);
        if (c < 0x80) {
            text += static_cast<char>(c ? c : ' ');
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

struct Session {
    ScratchDir Dir;
    PtyTerminal Terminal;

    void Start() {
        ShowShell(Terminal);
        Terminal.Start({{MAKE_TVR_BINARY}, XtermEnvironment(Dir.Path), Dir.Path, Dir.Path + "/stderr", ""});
        ASSERT_TRUE(Terminal.WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker")) << Terminal.Row(2);
    }
    void ToMenu() {
        Terminal.Text("x");
        ASSERT_TRUE(Terminal.WaitForText(21, "CONVERT TAVREL")) << Terminal.Row(21);
    }
    // The bar goes down as far as it can, to the convert item.
    void Convert() {
        for (int i = 0; i < 16; ++i) Terminal.Key(VTERM_KEY_DOWN);
        Terminal.Key(VTERM_KEY_ENTER);
    }
    std::string File(const std::string& name) const { return ReadFile(Dir.Path + "/" + name); }
    std::string Stderr() const { return File("stderr"); }
};

}  // namespace

TEST(Program, TitleScreenAndMenu) {
    Session s;
    s.Start();
    // The title in black on light grey from column 20 of row 3, the shaded
    // background in blue on black, the status row on light grey.
    EXPECT_EQ(Span(s.Terminal, 3, 20, 60), "DWX Advanture Making Tool :: Tavrel Maker");
    EXPECT_TRUE(SpanColors(s.Terminal, 3, 20, 60, 0, 7));
    EXPECT_EQ(Span(s.Terminal, 1, 1, 3), "\u2591\u2591\u2591");
    EXPECT_TRUE(SpanColors(s.Terminal, 1, 1, 80, 1, 0));
    EXPECT_EQ(Span(s.Terminal, 25, 1, 29), "  ENTER-Continue  ESC-Cancel ");
    EXPECT_TRUE(SpanColors(s.Terminal, 25, 3, 7, 4, 7));
    EXPECT_TRUE(SpanColors(s.Terminal, 25, 8, 16, 0, 7));
    EXPECT_TRUE(SpanColors(s.Terminal, 25, 71, 78, 10, 7));

    s.ToMenu();
    std::string doubleLine;
    for (int i = 0; i < 30; ++i) doubleLine += "\u2550";
    EXPECT_EQ(Span(s.Terminal, 6, 24, 55), "\u2554" + doubleLine + "\u2557");
    EXPECT_EQ(Span(s.Terminal, 7, 24, 55), "\u2551 FILE NAME(*.PCX)             \u2551");
    EXPECT_EQ(Span(s.Terminal, 8, 26, 46), "X START             0");
    EXPECT_EQ(Span(s.Terminal, 17, 26, 50), "ENABLE ALL HEADER   FALSE");
    EXPECT_EQ(Span(s.Terminal, 22, 26, 53), "CONVERT TAVREL      EXCUTION");
    EXPECT_EQ(Span(s.Terminal, 16, 24, 25), "\u2560\u2550");
    // The bar: white on cyan over columns 45-54 of row 7 only.
    EXPECT_TRUE(SpanColors(s.Terminal, 7, 45, 54, 15, 3));
    EXPECT_TRUE(SpanColors(s.Terminal, 7, 26, 42, 7, 1));
    EXPECT_TRUE(SpanColors(s.Terminal, 19, 46, 46, 8, 1)) << "TIME GAP greyed while the header is off";

    s.Terminal.Key(VTERM_KEY_DOWN);
    ASSERT_TRUE(s.Terminal.WaitFor([&] { return ColorsAt(s.Terminal, 45, 8).Background == 3; }));
    EXPECT_TRUE(SpanColors(s.Terminal, 7, 45, 54, 7, 1));

    s.Terminal.Key(VTERM_KEY_ESCAPE);
    std::optional<int> status = s.Terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << s.Stderr();
    EXPECT_FALSE(Exists(s.Dir.Path + "/make_tvr.cfg")) << "Esc saves nothing";
    EXPECT_TRUE(TerminalRestored(s.Terminal));
}

TEST(Program, EditsThenReportsTheMissingPicture) {
    Session s;
    s.Start();
    s.ToMenu();
    // The name: Enter opens the field, four letters, Enter.
    s.Terminal.Key(VTERM_KEY_ENTER);
    s.Terminal.Text("HERO");
    s.Terminal.Key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.Terminal.WaitFor([&] { return Span(s.Terminal, 7, 46, 53) == "HERO    "; }));
    // X SIZE: a hexadecimal number.
    s.Terminal.Key(VTERM_KEY_DOWN);
    s.Terminal.Key(VTERM_KEY_DOWN);
    s.Terminal.Key(VTERM_KEY_DOWN);
    s.Terminal.Key(VTERM_KEY_ENTER);
    s.Terminal.Text("$20");
    s.Terminal.Key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.Terminal.WaitFor([&] { return Span(s.Terminal, 10, 46, 53) == "32      "; }))
        << Span(s.Terminal, 10, 46, 53);

    s.Convert();
    ASSERT_TRUE(s.Terminal.WaitForText(16, "HERO.PCX not found"));
    EXPECT_EQ(Span(s.Terminal, 17, 31, 48), "HERO.PCX not found");
    EXPECT_TRUE(SpanColors(s.Terminal, 17, 28, 51, 15, 4));
    const std::string expected = std::string("\x04HERO\0\0\0\0\0\0\0\0\x20\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 29);
    EXPECT_EQ(s.File("make_tvr.cfg"), expected);

    s.Terminal.Text("q");
    std::optional<int> status = s.Terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << s.Stderr();
    EXPECT_TRUE(TerminalRestored(s.Terminal));
    EXPECT_FALSE(Exists(s.Dir.Path + "/HERO.tvr"));
}

TEST(Program, OverwriteWarningEscKeepsTheFileAnyOtherKeyReplacesIt) {
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "Esc");
        Session s;
        ASSERT_EQ(std::system(("cd '" + s.Dir.Path + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0);
        const std::string old = "an older animation file, longer than none";
        WriteFile(s.Dir.Path + "/hero.tvr", old);
        s.Start();
        s.ToMenu();
        s.Convert();
        ASSERT_TRUE(s.Terminal.WaitForText(14, "WARNING : HERO.TVR already exist")) << s.Terminal.Row(14);
        EXPECT_TRUE(SpanColors(s.Terminal, 15, 22, 53, 15, 4));
        EXPECT_TRUE(SpanColors(s.Terminal, 16, 22, 53, 10, 4));
        if (!overwrite) {
            s.Terminal.Key(VTERM_KEY_ESCAPE);
            std::optional<int> status = s.Terminal.WaitExit();
            EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
            EXPECT_EQ(s.File("hero.tvr"), old);
        } else {
            s.Terminal.Key(VTERM_KEY_RIGHT);
            for (int frame = 0; frame < 8; ++frame) s.Terminal.Text(" ");
            std::optional<int> status = s.Terminal.WaitExit(20000);
            EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << s.Stderr();
            EXPECT_EQ(s.File("hero.tvr"), ReadFile(SAMPLE_GOLDEN));
        }
        EXPECT_TRUE(TerminalRestored(s.Terminal));
    }
}

TEST(Program, ConvertsTheBundledSample) {
    Session s;
    ASSERT_EQ(std::system(("cd '" + s.Dir.Path + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0);
    const std::string settings = s.File("make_tvr.cfg");
    s.Start();
    s.ToMenu();
    s.Convert();
    // The picture replaces the text screen: the bar's row is gone.
    ASSERT_TRUE(s.Terminal.WaitFor([&] { return s.Terminal.Row(21).find("CONVERT TAVREL") == std::string::npos; }));
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_TRUE(s.Terminal.WaitForText(24, "frame " + std::to_string(frame + 1) + " of 8")) << s.Terminal.Row(24);
        EXPECT_FALSE(Exists(s.Dir.Path + "/HERO.tvr")) << "written only after the last frame";
        if (frame % 2)
            s.Terminal.Key(VTERM_KEY_UP);
        else
            s.Terminal.Text("a");
    }
    std::optional<int> status = s.Terminal.WaitExit(20000);
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << s.Stderr();
    EXPECT_EQ(s.File("HERO.tvr"), ReadFile(SAMPLE_GOLDEN));
    EXPECT_EQ(s.File("make_tvr.cfg"), settings);
    EXPECT_GE(s.Terminal.Bells(), 1);
    EXPECT_TRUE(TerminalRestored(s.Terminal));
}

// Ctrl-C stops the program the moment it is pressed, whatever it waits for:
// the terminal back, exit code 255, "^C" for the user, the settings file as
// it was and no animation file made or touched.
TEST(Program, CtrlCStopsAtOnceInEveryPhase) {
    enum Setup { Empty, EmptySavedOnConvert, Sample, SampleAndOldFile };
    struct Phase {
        const char* Name;
        Setup Files;
        std::function<void(Session&)> Reach;
    };
    const Phase phases[] = {
        {"title screen", Empty, [](Session&) {}},
        {"menu", Empty, [](Session& s) { s.ToMenu(); }},
        {"field editor", Empty,
         [](Session& s) {
             s.ToMenu();
             s.Terminal.Key(VTERM_KEY_ENTER);
             s.Terminal.Text("AB");
             ASSERT_TRUE(s.Terminal.WaitFor([&] { return Span(s.Terminal, 7, 46, 47) == "AB"; }));
         }},
        // The convert item saved the settings before the notice.
        {"missing picture notice", EmptySavedOnConvert,
         [](Session& s) {
             s.ToMenu();
             s.Terminal.Key(VTERM_KEY_ENTER);
             s.Terminal.Text("NONE");
             s.Terminal.Key(VTERM_KEY_ENTER);
             s.Convert();
             ASSERT_TRUE(s.Terminal.WaitForText(16, "NONE.PCX not found")) << s.Terminal.Row(16);
         }},
        {"overwrite warning", SampleAndOldFile,
         [](Session& s) {
             s.ToMenu();
             s.Convert();
             ASSERT_TRUE(s.Terminal.WaitForText(14, "WARNING : HERO.TVR already exist")) << s.Terminal.Row(14);
         }},
        {"first frame", Sample,
         [](Session& s) {
             s.ToMenu();
             s.Convert();
             ASSERT_TRUE(s.Terminal.WaitForText(24, "frame 1 of 8")) << s.Terminal.Row(24);
         }},
        {"last frame", Sample,
         [](Session& s) {
             s.ToMenu();
             s.Convert();
             for (int frame = 1; frame < 8; ++frame) {
                 ASSERT_TRUE(s.Terminal.WaitForText(24, "frame " + std::to_string(frame) + " of 8"));
                 s.Terminal.Text(" ");
             }
             ASSERT_TRUE(s.Terminal.WaitForText(24, "frame 8 of 8")) << s.Terminal.Row(24);
         }},
    };
    const std::string old = "an older animation file";
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.Name);
        Session s;
        if (phase.Files == Sample || phase.Files == SampleAndOldFile) {
            ASSERT_EQ(std::system(("cd '" + s.Dir.Path + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0);
        }
        if (phase.Files == SampleAndOldFile) WriteFile(s.Dir.Path + "/hero.tvr", old);
        const bool hadSettings = Exists(s.Dir.Path + "/make_tvr.cfg");
        const std::string settings = hadSettings ? s.File("make_tvr.cfg") : "";
        s.Start();
        phase.Reach(s);
        if (testing::Test::HasFatalFailure()) return;
        s.Terminal.Raw("\x03");
        // A key typed after it must not matter: the program has stopped.
        s.Terminal.Text("q");
        std::optional<int> status = s.Terminal.WaitExit();
        EXPECT_TRUE(ExitedWith(status, 255)) << DescribeStatus(status);
        EXPECT_TRUE(TerminalRestored(s.Terminal));
        EXPECT_EQ(s.Stderr(), "^C\n");
        EXPECT_EQ(Exists(s.Dir.Path + "/make_tvr.cfg"), hadSettings || phase.Files == EmptySavedOnConvert);
        if (hadSettings) {
            EXPECT_EQ(s.File("make_tvr.cfg"), settings);
        }
        if (phase.Files == SampleAndOldFile) {
            EXPECT_EQ(s.File("hero.tvr"), old);
        } else {
            EXPECT_FALSE(Exists(s.Dir.Path + "/HERO.tvr"));
        }
        // Nothing was written, so nothing is reported on the terminal; the
        // q shows only when it came after the terminal was given back (its
        // own echo, in cooked mode).
        EXPECT_TRUE(s.Terminal.Row(1) == "" || s.Terminal.Row(1) == "q") << s.Terminal.Row(1);
    }
}

// The graphics screen's last line says which frame waits, of how many, where
// in the grid, and which keys act; once the terminal is back, one line says
// what was written.
TEST(Program, TellsWhichFrameWaitsAndWhatWasWritten) {
    Session s;
    ASSERT_EQ(std::system(("cd '" + s.Dir.Path + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0);
    s.Start();
    s.ToMenu();
    s.Convert();
    for (int frame = 1; frame <= 8; ++frame) {
        std::string status = " frame " + std::to_string(frame) + " of 8, column " +
                             std::to_string((frame - 1) % 4 + 1) + " row " + std::to_string((frame - 1) / 4 + 1) +
                             ": any key takes it, Ctrl-C stops";
        ASSERT_TRUE(s.Terminal.WaitFor([&] { return s.Terminal.Row(24).rfind(status, 0) == 0; })) << s.Terminal.Row(24);
        s.Terminal.Text(" ");
    }
    std::optional<int> status = s.Terminal.WaitExit(20000);
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << s.Stderr();
    EXPECT_TRUE(TerminalRestored(s.Terminal));
    EXPECT_EQ(s.Terminal.Row(1), "make_tvr: wrote HERO.tvr: 8 frames of 32x48 pixels, 6227 bytes");
    EXPECT_EQ(s.Stderr(), "");
}

// A terminal type whose terminfo entry the machine lacks (xterm-kitty over
// ssh): the program starts on xterm-256color, works, and says so once on
// standard error after it ends. Where the entry is installed, an empty
// folder mounted over /usr/share/terminfo in a private mount namespace hides
// it (xterm-256color stays in /lib/terminfo).
TEST(Program, StartsOnATerminalTypeWithoutTerminfo) {
    bool entryThere = std::system("infocmp xterm-kitty >/dev/null 2>&1") == 0;
    bool canHide = std::system("unshare -rm true >/dev/null 2>&1") == 0;
    if (entryThere && !canHide) GTEST_SKIP() << "xterm-kitty's entry is installed and cannot be hidden here";
    Session s;
    std::string empty = s.Dir.Path + "/no-terminfo";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    std::vector<std::string> environment;
    for (const std::string& variable : XtermEnvironment(s.Dir.Path))
        environment.push_back(variable.rfind("TERM=", 0) == 0 ? "TERM=xterm-kitty" : variable);
    std::vector<std::string> arguments = {MAKE_TVR_BINARY};
    if (canHide)
        arguments = {
            "/usr/bin/unshare", "-rm", "/bin/sh", "-c", "mount --bind \"$1\" /usr/share/terminfo && exec \"$0\"",
            MAKE_TVR_BINARY,    empty};
    ShowShell(s.Terminal);
    s.Terminal.Start({arguments, environment, s.Dir.Path, s.Dir.Path + "/stderr", ""});
    ASSERT_TRUE(s.Terminal.WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker"))
        << s.Terminal.Row(2) << s.Stderr();
    s.ToMenu();
    EXPECT_EQ(Span(s.Terminal, 7, 26, 41), "FILE NAME(*.PCX)");
    s.Terminal.Key(VTERM_KEY_ESCAPE);
    std::optional<int> status = s.Terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << s.Stderr();
    EXPECT_TRUE(TerminalRestored(s.Terminal));
    EXPECT_EQ(s.Stderr(),
              "make_tvr: the terminal type \"xterm-kitty\" has no terminfo entry here; xterm-256color was used instead "
              "(Debian's ncurses-term package has more entries)\n");
}

// On a terminal of eight colours (TERM=xterm) a sheet in a mid blue, which
// the nearest of eight by plain distance would make cyan, shows blue.
TEST(Program, EightColourTerminalShowsABlueSheetBlue) {
    Session s;
    // A 640x480 picture in colour 1 only, colour 1 being (80, 120, 220) and
    // colour 15, the outline's, white.
    formats::Sheet sheet{640, 480, std::vector<uint8_t>(640 * 480, 1), {}};
    sheet.Palette[1] = {80, 120, 220};
    sheet.Palette[15] = {255, 255, 255};
    const std::vector<uint8_t> pcx = formats::WritePcx16(sheet).Value;
    WriteFile(s.Dir.Path + "/HERO.PCX", std::string(pcx.begin(), pcx.end()));
    WriteFile(s.Dir.Path + "/make_tvr.cfg", HeroSettings);
    std::vector<std::string> environment;
    for (const std::string& variable : XtermEnvironment(s.Dir.Path))
        environment.push_back(variable.rfind("TERM=", 0) == 0 ? "TERM=xterm" : variable);
    ShowShell(s.Terminal);
    s.Terminal.Start({{MAKE_TVR_BINARY}, environment, s.Dir.Path, s.Dir.Path + "/stderr", ""});
    ASSERT_TRUE(s.Terminal.WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker")) << s.Terminal.Row(2);
    s.ToMenu();
    s.Convert();
    ASSERT_TRUE(s.Terminal.WaitForText(24, "frame 1 of 2")) << s.Terminal.Row(24);
    s.Terminal.Pump(200);
    int blue = 0, other = 0;
    std::string seen;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 80; ++column) {
            VTermScreenCell cell = s.Terminal.Cell(row, column);
            for (const VTermColor* color : {&cell.fg, &cell.bg}) {
                if (!VTERM_COLOR_IS_INDEXED(color)) continue;
                int index = color->indexed.idx;
                if (index == 4) {
                    ++blue;
                } else if (index != 7 && index != 15) {  // the white outline
                    if (other++ < 3)
                        seen += " " + std::to_string(index) + " at (" + std::to_string(column) + ", " +
                                std::to_string(row) + ")";
                }
            }
        }
    }
    EXPECT_GT(blue, 1000);
    EXPECT_EQ(other, 0) << "colours other than blue and the outline's white:" << seen;
    s.Terminal.Raw("\x03");
    EXPECT_TRUE(ExitedWith(s.Terminal.WaitExit(), 255));
}

TEST(Program, SigtermInTheMenuRestoresTheTerminal) {
    Session s;
    WriteFile(s.Dir.Path + "/make_tvr.cfg", HeroSettings);
    s.Start();
    s.ToMenu();
    s.Terminal.Signal(SIGTERM);
    std::optional<int> status = s.Terminal.WaitExit();
    EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM)) << DescribeStatus(status);
    EXPECT_EQ(s.File("make_tvr.cfg"), HeroSettings);
    EXPECT_TRUE(TerminalRestored(s.Terminal));
}

// Keys typed before the program has the terminal (a paste, a script, a fast
// typist) are all delivered, in order: the terminal still had the shell's
// line settings when they came, so Enter arrives as a line feed.
TEST(Program, KeysTypedBeforeTheStartAreAllDelivered) {
    Session s;
    ASSERT_EQ(std::system(("cd '" + s.Dir.Path + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0);
    std::string keys = "x";  // leaves the title screen
    for (int i = 0; i < 16; ++i) keys += "\x1b[B";
    keys += "\r";
    for (int frame = 0; frame < 8; ++frame) keys += frame % 2 ? "\x1b[A" : "a";
    ShowShell(s.Terminal);
    RunOptions options{{MAKE_TVR_BINARY}, XtermEnvironment(s.Dir.Path), s.Dir.Path, s.Dir.Path + "/stderr", ""};
    options.TypedAhead = keys;
    s.Terminal.Start(options);
    std::optional<int> status = s.Terminal.WaitExit(20000);
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << s.Stderr();
    EXPECT_TRUE(s.File("HERO.tvr") == ReadFile(SAMPLE_GOLDEN)) << "HERO.tvr is not the sample's file";
    EXPECT_TRUE(TerminalRestored(s.Terminal));
}

// The title screen's signature (column 43, row 10) goes through all sixteen
// colours on the terminal, though not every step is shown.
TEST(Program, TheSignatureShowsEveryColour) {
    Session s;
    s.Start();
    std::set<int> seen;
    s.Terminal.WaitFor(
        [&] {
            seen.insert(ColorsAt(s.Terminal, 43, 10).Foreground);
            return seen.size() - seen.count(-1) == 16;
        },
        5000);
    seen.erase(-1);
    EXPECT_EQ(seen.size(), 16u);
    s.ToMenu();
    s.Terminal.Key(VTERM_KEY_ESCAPE);
    EXPECT_TRUE(ExitedWith(s.Terminal.WaitExit(), 0));
}
