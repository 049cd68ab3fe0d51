// The terminal front end with real content: the demo program shows colours
// and glyphs, echoes the keys the BIOS gives it and enters graphics mode.
#include <signal.h>
#include <unistd.h>

#include <functional>

#include "e2e_support.h"

namespace {

constexpr int KeysRow = 9;   // "Keys: N"
constexpr int LogRow = 10;   // the codes of the last keys
constexpr int LastRow = 11;  // "Last: character/scan code"

class TerminalDemo : public testing::Test {
  protected:
    void Start(std::vector<std::string> environment = {}, bool errorsToFile = true, int cellWidth = 0,
               int cellHeight = 0) {
        Terminal.emplace(25, 80, cellWidth, cellHeight);
        ShowShell(*Terminal);
        if (environment.empty()) environment = XtermEnvironment(Dir.Path);
        Terminal->Start({{TERMINAL_DEMO_BINARY}, environment, Dir.Path, errorsToFile ? ErrorPath() : "", ""});
        ASSERT_TRUE(Terminal->WaitForText(0, "TERMINAL DEMO")) << "the demo page did not appear";
        ASSERT_TRUE(Terminal->WaitForText(KeysRow, "Keys: 0"));
    }

    std::string ErrorPath() const { return Dir.Path + "/err"; }
    bool ExitProcedureRan() const { return access((Dir.Path + "/exit-procedure-ran").c_str(), F_OK) == 0; }

    int KeyCount() {
        std::string row = Terminal->Row(KeysRow);
        return row.rfind("Keys: ", 0) == 0 ? std::stoi(row.substr(6)) : -1;
    }

    // Sends input and waits until the demo has read one more key.
    std::string Press(const std::function<void(PtyTerminal&)>& send) {
        int before = KeyCount();
        send(*Terminal);
        if (!Terminal->WaitFor([&] { return KeyCount() == before + 1; }, 5000)) return "(no key)";
        std::string last = Terminal->Row(LastRow);
        return last.substr(last.find(' ') + 1);
    }
    std::string Type(const std::string& text) {
        return Press([&](PtyTerminal& t) { t.Text(text); });
    }

    std::optional<int> End(int signal) {
        Terminal->Signal(signal);
        return Terminal->WaitExit();
    }

    ScratchDir Dir;
    std::optional<PtyTerminal> Terminal;
};

std::function<void(PtyTerminal&)> KeyPress(VTermKey key, VTermModifier modifier = VTERM_MOD_NONE) {
    return [=](PtyTerminal& t) { t.Key(key, modifier); };
}
std::function<void(PtyTerminal&)> Bytes(const std::string& bytes) {
    return [=](PtyTerminal& t) { t.Raw(bytes); };
}
std::function<void(PtyTerminal&)> Typed(const std::string& text) {
    return [=](PtyTerminal& t) { t.Text(text); };
}

TEST_F(TerminalDemo, ShowsThePcColoursOnTheirTerminalColours) {
    Start();
    struct Case {
        int Row, Column;
        const char* Attribute;
        int Foreground, Background;  // ANSI colour numbers
        bool Blink;
    };
    const Case cases[] = {
        {0, 0, "1Fh white on blue", 15, 4, false},        {1, 0, "70h black on light grey", 0, 7, false},
        {1, 19, "4Eh yellow on red", 11, 1, false},       {1, 39, "8Fh blinking white on black", 15, 0, true},
        {1, 49, "1Ah light green on blue", 10, 4, false}, {1, 64, "63h cyan on brown", 6, 3, false},
        {3, 40, "07h light grey on black", 7, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attribute);
        VTermScreenCell cell = Terminal->Cell(c.Row, c.Column);
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
        EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
        EXPECT_EQ(cell.fg.indexed.idx, c.Foreground);
        EXPECT_EQ(cell.bg.indexed.idx, c.Background);
        EXPECT_EQ(cell.attrs.blink != 0, c.Blink);
    }
}

// TERM=xterm has 8 colours and 64 colour pairs: bright foregrounds are bold,
// and every combination, light grey on black included, is set explicitly.
TEST_F(TerminalDemo, ShowsBrightColoursAsBoldOnEightColourTerminals) {
    Start({"TERM=xterm", "LC_ALL=C.UTF-8", "HOME=" + Dir.Path, "PATH=/usr/bin:/bin"});
    struct Case {
        int Row, Column;
        const char* Attribute;
        int Foreground, Background;
        bool Bold;
    };
    const Case cases[] = {
        {0, 0, "1Fh white on blue", 7, 4, true},   {1, 0, "70h black on light grey", 0, 7, false},
        {1, 19, "4Eh yellow on red", 3, 1, true},  {1, 49, "1Ah light green on blue", 2, 4, true},
        {1, 64, "63h cyan on brown", 6, 3, false}, {3, 40, "07h light grey on black", 7, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attribute);
        VTermScreenCell cell = Terminal->Cell(c.Row, c.Column);
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
        EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
        EXPECT_EQ(cell.fg.indexed.idx, c.Foreground);
        EXPECT_EQ(cell.bg.indexed.idx, c.Background);
        EXPECT_EQ(cell.attrs.bold != 0, c.Bold);
    }
}

// Row 4 onwards holds the codes 0-255, 64 to a row.
uint32_t GlyphOnScreen(PtyTerminal& terminal, int code) { return terminal.Character(3 + code / 64, code % 64); }

TEST_F(TerminalDemo, ShowsEveryCodePage437GlyphAsUnicode) {
    Start();
    const std::pair<int, uint32_t> cases[] = {
        {1, 0x263A},   {16, 0x25BA},  {17, 0x25C4},  {24, 0x2191},  {31, 0x25BC},  {65, 'A'},
        {127, 0x2302}, {130, 0x00E9}, {156, 0x00A3}, {176, 0x2591}, {177, 0x2592}, {178, 0x2593},
        {179, 0x2502}, {186, 0x2551}, {187, 0x2557}, {196, 0x2500}, {201, 0x2554}, {205, 0x2550},
        {218, 0x250C}, {219, 0x2588}, {223, 0x2580}, {225, 0x00DF}, {254, 0x25A0}, {255, 0x00A0},
    };
    for (auto [code, expected] : cases) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ(GlyphOnScreen(*Terminal, code), expected);
    }
    uint32_t zero = GlyphOnScreen(*Terminal, 0);
    EXPECT_TRUE(zero == 0 || zero == ' ') << zero;
    // Every glyph takes exactly one cell: the row of 64 codes ends in column 64.
    for (int row = 3; row < 7; ++row) EXPECT_EQ(Terminal->Cell(row, 63).width, 1) << "row " << row;
}

TEST_F(TerminalDemo, TakesAUtf8LocaleThatIsNotInstalledAsUtf8) {
    Start({"TERM=xterm-256color", "LANG=xx_YY.UTF-8", "HOME=" + Dir.Path, "PATH=/usr/bin:/bin"});
    EXPECT_EQ(GlyphOnScreen(*Terminal, 201), 0x2554u);
    EXPECT_EQ(GlyphOnScreen(*Terminal, 130), 0xE9u);
}

TEST_F(TerminalDemo, ShowsReadableStandInsWithoutUnicode) {
    Start({"TERM=xterm-256color", "LC_ALL=C", "HOME=" + Dir.Path, "PATH=/usr/bin:/bin"});
    const std::pair<int, uint32_t> cases[] = {
        {201, 0x250C},                                               // double corner as the terminal's line drawing
        {205, 0x2500}, {186, 0x2502}, {179, 0x2502}, {176, 0x2592},  // shades as the checker board
        {248, 0x00B0},                                               // degree sign through line drawing
        {130, 'e'},    {16, '>'},     {219, '#'},    {1, 'o'},
    };
    for (auto [code, expected] : cases) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ(GlyphOnScreen(*Terminal, code), expected);
    }
}

TEST_F(TerminalDemo, GivesKeysAsTheBiosGivesThem) {
    Start();
    struct Case {
        const char* Name;
        std::function<void(PtyTerminal&)> Send;
        const char* Expected;
    };
    const Case cases[] = {
        {"Up", KeyPress(VTERM_KEY_UP), "0/72"},
        {"Down", KeyPress(VTERM_KEY_DOWN), "0/80"},
        {"Left", KeyPress(VTERM_KEY_LEFT), "0/75"},
        {"Right", KeyPress(VTERM_KEY_RIGHT), "0/77"},
        {"Up in normal cursor mode", Bytes("\x1b[A"), "0/72"},
        {"Home", KeyPress(VTERM_KEY_HOME), "0/71"},
        {"End", KeyPress(VTERM_KEY_END), "0/79"},
        {"PgUp", KeyPress(VTERM_KEY_PAGEUP), "0/73"},
        {"PgDn", KeyPress(VTERM_KEY_PAGEDOWN), "0/81"},
        {"Ins", KeyPress(VTERM_KEY_INS), "0/82"},
        {"Del", KeyPress(VTERM_KEY_DEL), "0/83"},
        {"F1", KeyPress(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))), "0/59"},
        {"F5", KeyPress(static_cast<VTermKey>(VTERM_KEY_FUNCTION(5))), "0/63"},
        {"F10", KeyPress(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10))), "0/68"},
        {"F11", KeyPress(static_cast<VTermKey>(VTERM_KEY_FUNCTION(11))), "0/133"},
        {"F12", KeyPress(static_cast<VTermKey>(VTERM_KEY_FUNCTION(12))), "0/134"},
        {"Enter", KeyPress(VTERM_KEY_ENTER), "13/28"},
        {"Tab", KeyPress(VTERM_KEY_TAB), "9/15"},
        {"Shift-Tab", KeyPress(VTERM_KEY_TAB, VTERM_MOD_SHIFT), "0/15"},
        {"Backspace (DEL)", KeyPress(VTERM_KEY_BACKSPACE), "8/14"},
        {"Backspace (BS)", Bytes("\b"), "8/14"},
        {"lone Esc", Bytes("\x1b"), "27/1"},
        {"Alt-X", Bytes("\x1bx"), "0/45"},
        {"Ctrl-A", Bytes("\x01"), "1/30"},
        {"a", Typed("a"), "97/30"},
        {"Z", Typed("Z"), "90/44"},
        {"5", Typed("5"), "53/6"},
        {"space", Typed(" "), "32/57"},
        {"e acute", Typed("\u00e9"), "130/0"},
        {"pound", Typed("\u00a3"), "156/0"},
        {"double corner", Typed("\u2554"), "201/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Press(c.Send), c.Expected);
    }
}

TEST_F(TerminalDemo, IgnoresCharactersCodePage437LacksAndLosesNothingTypedAhead) {
    Start();
    // The euro sign has no code: only the z after it arrives.
    EXPECT_EQ(Press(Typed("\u20acz")), "122/44");
    Terminal->Pump(200);
    EXPECT_EQ(KeyCount(), 1);

    // While the program reads no keys, 40 arrive: more than the BIOS holds.
    Type("P");
    Terminal->Text("abcdefghijabcdefghijabcdefghijabcdefghij");
    ASSERT_TRUE(Terminal->WaitFor([&] { return KeyCount() == 42; })) << Terminal->Row(KeysRow);
    std::string log = Terminal->Row(LogRow);
    const std::string tail = "97/30 98/48 99/46 100/32 101/18 102/33 103/34 104/35 105/23 106/36";
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
}

TEST_F(TerminalDemo, CtrlCStopsAtOnce) {
    Start();
    // The break ends the program in its key wait, with no further key or
    // output, and keys typed after it are never read.
    Terminal->Text("\x03W");
    std::optional<int> status = Terminal->WaitExit();
    EXPECT_TRUE(ExitedWith(status, 255)) << DescribeStatus(status);
    EXPECT_EQ(ReadFile(ErrorPath()), "^C\n");
    EXPECT_TRUE(TerminalRestored(*Terminal));
}

TEST_F(TerminalDemo, PrintsTheRuntimeErrorOnTheUsersScreenAfterRestoring) {
    Start({}, false);
    Terminal->Text("E");
    std::optional<int> status = Terminal->WaitExit();
    EXPECT_TRUE(ExitedWith(status, 101)) << DescribeStatus(status);
    EXPECT_TRUE(ExitProcedureRan());
    EXPECT_FALSE(Terminal->AltScreen());
    // The lines follow the shell's line on the normal screen.
    EXPECT_EQ(Terminal->Row(0), ShellLine);
    EXPECT_EQ(Terminal->Row(1).rfind("Runtime error 101 at ", 0), 0u) << Terminal->Row(1);
    EXPECT_EQ(Terminal->Row(2), "demo detail");
}

TEST_F(TerminalDemo, RunsInRawModeAndSendsOnlyWhatChanged) {
    Start();
    EXPECT_EQ(Terminal->LineSettings().c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_TRUE(Terminal->AltScreen());
    Terminal->Pump(200);
    size_t before = Terminal->Output().size();
    EXPECT_EQ(Type("x"), "120/45");
    Terminal->Pump(200);
    // Three short lines changed, not the page of 2000 cells.
    EXPECT_LT(Terminal->Output().size() - before, 300u);
}

TEST_F(TerminalDemo, PlacesHidesAndShowsTheCursorAsTheBiosSays) {
    Start();
    // As the machine starts: the underline cursor in the top left corner.
    EXPECT_TRUE(Terminal->CursorVisible());
    Type("S");
    ASSERT_TRUE(Terminal->WaitFor([&] {
        VTermPos at = Terminal->CursorPosition();
        return Terminal->CursorVisible() && at.row == 9 && at.col == 4;
    })) << "cursor at "
        << Terminal->CursorPosition().row << "," << Terminal->CursorPosition().col;
    Type("H");
    EXPECT_TRUE(Terminal->WaitFor([&] { return !Terminal->CursorVisible(); }));
}

TEST_F(TerminalDemo, RingsTheBell) {
    Start();
    Type("B");
    EXPECT_TRUE(Terminal->WaitFor([&] { return Terminal->Bells() == 1; }));
}

// While the program was stopped, the shell had the terminal and put it
// back into cooked mode; going on, the program takes it back.
TEST_F(TerminalDemo, TakesTheTerminalBackAfterBeingStopped) {
    Start();
    struct termios raw = Terminal->LineSettings();
    Terminal->Signal(SIGSTOP);
    Terminal->Pump(100);
    struct termios cooked = raw;
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    Terminal->SetLineSettings(cooked);
    Terminal->Show("\x1b[H\x1b[2J[1]+  Stopped\r\n");
    Terminal->Signal(SIGCONT);
    EXPECT_TRUE(Terminal->WaitForText(0, "TERMINAL DEMO"));
    EXPECT_TRUE(Terminal->WaitFor([&] { return (Terminal->LineSettings().c_lflag & ICANON) == 0; }));
    EXPECT_EQ(Press(KeyPress(VTERM_KEY_UP)), "0/72");
}

// Asked to stop (kill -TSTP): the program gives the terminal back and
// stops, and takes the terminal back when continued. Here its process group
// has no shell to continue it, so the stop itself is skipped, as the system
// does for such a group: the program must simply go on, its screen whole.
TEST_F(TerminalDemo, GoesOnWhenAStopCannotBeCarriedOut) {
    Start();
    Terminal->Signal(SIGTSTP);
    Terminal->Pump(200);
    Terminal->Signal(SIGCONT);
    EXPECT_TRUE(Terminal->WaitForText(0, "TERMINAL DEMO"));
    EXPECT_TRUE(Terminal->WaitFor([&] { return (Terminal->LineSettings().c_lflag & ICANON) == 0; }));
    EXPECT_EQ(Press(KeyPress(VTERM_KEY_UP)), "0/72");
}

TEST_F(TerminalDemo, TakesTheSizeFromTheTerminalNotFromStaleVariables) {
    std::vector<std::string> environment = XtermEnvironment(Dir.Path);
    environment.insert(environment.end(), {"LINES=20", "COLUMNS=60"});
    Start(environment);
    EXPECT_EQ(Terminal->Row(1).substr(0, 13), "BLACK ON GREY");
}

TEST_F(TerminalDemo, TooSmallATerminalGetsANoticeAndKeysWait) {
    Start();
    Terminal->Resize(20, 60);
    auto noticeShown = [&] {
        for (int row = 0; row < 20; ++row) {
            if (Terminal->Row(row).find("80x25") != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(Terminal->WaitFor(noticeShown)) << Terminal->Row(9);
    Terminal->Text("a");
    Terminal->Pump(300);
    EXPECT_TRUE(noticeShown());

    Terminal->Resize(25, 80);
    ASSERT_TRUE(Terminal->WaitForText(0, "TERMINAL DEMO"));
    ASSERT_TRUE(Terminal->WaitForText(KeysRow, "Keys: 1"));
    EXPECT_EQ(Terminal->Row(LastRow), "Last: 97/30");
    EXPECT_EQ(Terminal->Row(1).substr(0, 13), "BLACK ON GREY");
}

// In a terminal without pixel graphics: block symbols in the picture's
// colours (here on 256 colours), zoomed on the frame just outlined.
TEST_F(TerminalDemo, ShowsTheGraphicsScreenWithTheOutlinedFrameInView) {
    Start();
    constexpr int White = 231, Blue = 19;  // their places in the 256-colour cube
    auto cellsWith = [&](int color, int row) {
        int count = 0;
        for (int column = 0; column < 80; ++column) {
            VTermScreenCell cell = Terminal->Cell(row, column);
            bool fg = VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == color;
            bool bg = VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == color;
            count += fg || bg;
        }
        return count;
    };
    Terminal->Text("G");
    ASSERT_TRUE(Terminal->WaitForText(24, "frame (300,200)-(315,207)")) << Terminal->Row(24);
    EXPECT_NE(Terminal->Row(24).find("Graphics 640x480"), std::string::npos);
    Terminal->Pump(200);
    int widestWhite = 0, blueRows = 0;
    for (int row = 0; row < 24; ++row) {
        widestWhite = std::max(widestWhite, cellsWith(White, row));
        blueRows += cellsWith(Blue, row) > 0;
    }
    // The 16-pixel edge of the outline spans at least 16 cells: readable.
    EXPECT_GE(widestWhite, 16);
    EXPECT_GE(blueRows, 12);

    // The next frame, in the far corner, comes into view in its turn.
    Terminal->Text("N");
    ASSERT_TRUE(Terminal->WaitForText(24, "frame (600,440)-(615,447)")) << Terminal->Row(24);
    Terminal->Pump(200);
    widestWhite = 0;
    for (int row = 0; row < 24; ++row) widestWhite = std::max(widestWhite, cellsWith(White, row));
    EXPECT_GE(widestWhite, 16);

    Terminal->Text("T");
    ASSERT_TRUE(Terminal->WaitForText(0, "TERMINAL DEMO"));
    EXPECT_EQ(Terminal->Row(24), "");
    Terminal->Text("Q");
    EXPECT_TRUE(ExitedWith(Terminal->WaitExit(), 0));
    EXPECT_TRUE(TerminalRestored(*Terminal));
}

// Where the terminal speaks a pixel protocol, the screen goes to it as an
// image (the test's terminal shows none, but must receive one).
TEST_F(TerminalDemo, SendsRealPixelsToTerminalsThatTakeThem) {
    const struct {
        const char* Program;
        const char* Introducer;
    } cases[] = {{"TERM_PROGRAM=WezTerm", "\x1bP"}, {"TERM_PROGRAM=iTerm.app", "\x1b]1337;File="}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        std::vector<std::string> environment = XtermEnvironment(Dir.Path);
        environment.push_back(c.Program);
        Start(environment, true, 10, 20);
        size_t before = Terminal->Output().size();
        Terminal->Text("G");
        ASSERT_TRUE(Terminal->WaitForText(24, "Graphics 640x480")) << Terminal->Row(24);
        Terminal->Pump(300);
        std::string sent = Terminal->Output().substr(before);
        EXPECT_NE(sent.find(c.Introducer), std::string::npos);
        // 800x480 pixels of cells hold the whole screen at its own size.
        EXPECT_EQ(Terminal->Row(24).find("showing"), std::string::npos) << Terminal->Row(24);
        Terminal->Text("T");
        ASSERT_TRUE(Terminal->WaitForText(0, "TERMINAL DEMO"));
        Terminal->Text("Q");
        EXPECT_TRUE(ExitedWith(Terminal->WaitExit(), 0));
        EXPECT_TRUE(TerminalRestored(*Terminal));
    }
}

TEST_F(TerminalDemo, SignalsToStopEndThroughTheExitPath) {
    const std::pair<int, const char*> cases[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
    for (auto [signal, name] : cases) {
        SCOPED_TRACE(name);
        unlink((Dir.Path + "/exit-procedure-ran").c_str());
        Start();
        std::optional<int> status = End(signal);
        EXPECT_TRUE(ExitedWith(status, 128 + signal)) << DescribeStatus(status);
        EXPECT_TRUE(ExitProcedureRan());
        EXPECT_TRUE(TerminalRestored(*Terminal));
    }
}

TEST_F(TerminalDemo, FatalSignalsStillRestoreTheTerminal) {
    const std::pair<int, const char*> cases[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};
    for (auto [signal, name] : cases) {
        SCOPED_TRACE(name);
        Start();
        std::optional<int> status = End(signal);
        EXPECT_TRUE(EndedBySignal(status, signal)) << DescribeStatus(status) << "\n" << ReadFile(ErrorPath());
        EXPECT_TRUE(TerminalRestored(*Terminal));
    }
    // Faults of the program itself rather than signals sent to it.
    const struct {
        const char* Command;
        int Signal;
        const char* Name;
    } faults[] = {{"X", SIGABRT, "abort() in the program"}, {"F", SIGSEGV, "a memory fault in the program"}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.Name);
        Start();
        Terminal->Text(fault.Command);
        std::optional<int> status = Terminal->WaitExit();
        EXPECT_TRUE(EndedBySignal(status, fault.Signal)) << DescribeStatus(status);
        EXPECT_TRUE(TerminalRestored(*Terminal));
    }
}

}  // namespace
