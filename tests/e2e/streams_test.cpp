// What the command line writes where: binary data is not sent to a
// terminal unless -f insists (as compressors do), --quiet leaves only
// errors, --verbose adds the settings used and the time taken on standard
// error, never in the data.
#include <cstdlib>

#include "e2e_support.h"

namespace {

const std::vector<std::string> PlainEnvironment = {"LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};

void MakeSample(const ScratchDir& dir) {
    ASSERT_EQ(std::system(("cd '" + dir.Path + "' && '" MAKE_SAMPLE_BINARY "' >/dev/null").c_str()), 0);
}

// The bundled sample (HERO.PCX, make_tvr.cfg) and its animation file as
// HERO_GOLDEN.tvr.
void MakeSampleFolder(const ScratchDir& dir, const std::string& golden) {
    MakeSample(dir);
    WriteFile(dir.Path + "/HERO_GOLDEN.tvr", golden);
}

std::string Described(const std::vector<std::string>& arguments) {
    std::string shown = "make_tvr";
    for (const std::string& argument : arguments) shown += " " + argument;
    return shown;
}

PlainRun RunPlain(const ScratchDir& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), MAKE_TVR_BINARY);
    return RunWithoutTerminal({arguments, PlainEnvironment, dir.Path, "", ""});
}

}  // namespace

// Standard output a terminal: an animation file, a sheet or a preview for
// it is refused with the way out, before anything is read, whichever name
// reaches the terminal; -f writes it all the same.
TEST(Streams, BinaryOutputToATerminalIsRefusedUnlessForced) {
    struct Case {
        std::vector<std::string> Arguments;
        bool Written;
    };
    const Case cases[] = {
        {{"convert", "HERO.PCX", "-o", "-"}, false},
        {{"convert", "HERO.PCX", "-o", "/dev/stdout"}, false},
        {{"convert", "-o", "-"}, false},  // the picture the settings name
        {{"convert", "HERO.PCX", "-o", "-", "-f"}, true},
        {{"convert", "HERO.PCX", "--output", "/dev/stdout", "--force"}, true},
        {{"unpack", "HERO_GOLDEN.tvr", "-o", "-"}, false},
        {{"unpack", "HERO_GOLDEN.tvr", "-o", "-", "-f"}, true},
        {{"preview", "HERO_GOLDEN.tvr", "-o", "-", "--format", "gif"}, false},
        {{"preview", "HERO_GOLDEN.tvr", "-o", "/dev/stdout", "--format", "webp", "-f"}, true},
    };
    const std::string golden = ReadFile(SAMPLE_GOLDEN);
    for (const Case& c : cases) {
        SCOPED_TRACE(Described(c.Arguments));
        ScratchDir dir;
        MakeSampleFolder(dir, golden);
        PtyTerminal terminal;
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.begin(), MAKE_TVR_BINARY);
        terminal.Start({arguments, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/stderr", ""});
        std::optional<int> status = terminal.WaitExit();
        const std::string stderrText = ReadFile(dir.Path + "/stderr");
        if (c.Written) {
            EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "\n" << stderrText;
            // Something binary reached the terminal (whose output
            // processing turns each LF into CR LF).
            EXPECT_GE(terminal.Output().size(), 100u);
            EXPECT_EQ(stderrText, "");
        } else {
            EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
            EXPECT_EQ(terminal.Output(), "");
            EXPECT_EQ(CountLines(stderrText), 1) << stderrText;
            EXPECT_NE(stderrText.find("is a terminal"), std::string::npos) << stderrText;
            EXPECT_NE(stderrText.find("-o FILE"), std::string::npos) << stderrText;
            EXPECT_NE(stderrText.find("-f"), std::string::npos) << stderrText;
        }
        EXPECT_FALSE(Exists(dir.Path + "/HERO.tvr"));
    }
}

// --quiet and --verbose over pipes: the data and the files stay the same;
// only what is said on standard error changes. unpack to a sheet whose name
// is longer than a settings name holds gives a note.
TEST(Streams, QuietAndVerboseChangeOnlyWhatIsSaid) {
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        std::vector<std::string> Says;  // each in standard error; none: it is empty
        const char* Writes;             // the file it leaves, if any
    };
    const Case cases[] = {
        {{"convert"}, 0, {}, "HERO.tvr"},
        {{"convert", "--quiet"}, 0, {}, "HERO.tvr"},
        {{"convert", "-v"},
         0,
         {"make_tvr: convert: HERO.PCX (", "settings from make_tvr.cfg",
          "make_tvr: settings: name HERO, origin 0,0, frame 32x48, grid 4x2, position 160,100, header all, time gap 5, "
          "wait gap 0, spacing 0,0\n",
          "make_tvr: wrote HERO.tvr: 8 frames, 6227 bytes, in ", " s\n"},
         "HERO.tvr"},
        {{"convert", "HERO.PCX", "-o", "-", "--verbose"}, 0, {"make_tvr: wrote standard output: 8 frames"}, nullptr},
        {{"unpack", "HERO_GOLDEN.tvr", "-o", "sheet-again.png", "--config-out", "again.cfg"},
         0,
         {"make_tvr: again.cfg: the name \"sheet-again\" is not 1-8 characters"},
         "again.cfg"},
        {{"unpack", "HERO_GOLDEN.tvr", "-o", "sheet-again.png", "--config-out", "again.cfg", "-q"}, 0, {}, "again.cfg"},
        {{"unpack", "HERO_GOLDEN.tvr", "-o", "sheet-again.png", "--verbose"},
         0,
         {"make_tvr: unpack: HERO_GOLDEN.tvr: layout all, 8 frames on a grid of 8x1 cells of 32x48\n",
          "make_tvr: wrote sheet-again.png: 256x48, "},
         "sheet-again.png"},
        {{"convert", "--quiet", "--verbose"}, 2, {"--quiet and --verbose"}, nullptr},
        {{"-q", "convert", "-v"}, 2, {"--quiet and --verbose"}, nullptr},
    };
    const std::string golden = ReadFile(SAMPLE_GOLDEN);
    for (const Case& c : cases) {
        SCOPED_TRACE(Described(c.Arguments));
        ScratchDir dir;
        MakeSampleFolder(dir, golden);
        PlainRun run = RunPlain(dir, c.Arguments);
        EXPECT_TRUE(ExitedWith(run.Status, c.Code)) << DescribeStatus(run.Status) << "\n" << run.Stderr;
        if (c.Says.empty()) {
            EXPECT_EQ(run.Stderr, "");
        }
        for (const std::string& words : c.Says) EXPECT_NE(run.Stderr.find(words), std::string::npos) << run.Stderr;
        const bool toStandardOutput = c.Arguments.size() > 3 && c.Arguments[2] == "-o" && c.Arguments[3] == "-";
        if (toStandardOutput) {
            EXPECT_TRUE(run.Stdout == golden) << "not the golden bytes";
        } else {
            EXPECT_EQ(run.Stdout, "");
        }
        if (c.Writes) {
            EXPECT_TRUE(Exists(dir.Path + "/" + c.Writes));
        }
        if (c.Writes && std::string(c.Writes) == "HERO.tvr") {
            EXPECT_TRUE(ReadFile(dir.Path + "/HERO.tvr") == golden);
        }
        if (c.Code != 0) {
            EXPECT_FALSE(Exists(dir.Path + "/HERO.tvr"));
        }
    }
}

// make_tvr --quiet: the interactive conversion writes its file and, once
// the terminal is back, leaves the shell's screen without the closing line.
TEST(Streams, QuietInteractiveProgramPrintsNoClosingLine) {
    ScratchDir dir;
    MakeSample(dir);
    PtyTerminal terminal;
    ShowShell(terminal);
    terminal.Start({{MAKE_TVR_BINARY, "--quiet"}, XtermEnvironment(dir.Path), dir.Path, dir.Path + "/stderr", ""});
    ASSERT_TRUE(terminal.WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker")) << terminal.Row(2);
    terminal.Text("x");
    ASSERT_TRUE(terminal.WaitForText(21, "CONVERT TAVREL")) << terminal.Row(21);
    for (int i = 0; i < 16; ++i) terminal.Key(VTERM_KEY_DOWN);
    terminal.Key(VTERM_KEY_ENTER);
    for (int frame = 1; frame <= 8; ++frame) {
        const std::string status = " frame " + std::to_string(frame) + " of 8,";
        ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Row(24).rfind(status, 0) == 0; })) << terminal.Row(24);
        terminal.Text(" ");
    }
    std::optional<int> status = terminal.WaitExit(20000);
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    EXPECT_TRUE(TerminalRestored(terminal));
    EXPECT_EQ(terminal.Row(1), "");
    EXPECT_EQ(ReadFile(dir.Path + "/stderr"), "");
    EXPECT_TRUE(ReadFile(dir.Path + "/HERO.tvr") == ReadFile(SAMPLE_GOLDEN));
}
