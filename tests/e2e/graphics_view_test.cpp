// The graphics screen in block symbols, as a terminal emulator shows it:
// drawn straight from the screen's colours where a cell shows one pixel
// across, it must look cell for cell as the symbol library draws it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "e2e_support.h"

namespace {

std::vector<std::string> Picture(const PtyTerminal& terminal) {
    std::vector<std::string> looks;
    for (int row = 0; row < terminal.Rows() - 1; ++row)  // the last line tells what is shown
        for (int column = 0; column < terminal.Columns(); ++column) looks.push_back(Look(terminal.Cell(row, column)));
    return looks;
}

struct Demo {
    ScratchDir Dir;
    std::optional<PtyTerminal> Terminal;

    void Start(int rows, int columns, const std::vector<std::string>& environment, int cellWidth = 0,
               int cellHeight = 0) {
        Terminal.emplace(rows, columns, cellWidth, cellHeight);
        ShowShell(*Terminal);
        Terminal->Start({{TERMINAL_DEMO_BINARY}, environment, Dir.Path, Dir.Path + "/err", ""});
        ASSERT_TRUE(Terminal->WaitForText(0, "TERMINAL DEMO")) << "the demo page did not appear";
    }
    // Keys of the demo, each acted on before the next.
    void Keys(const std::string& keys) {
        for (char key : keys) {
            Terminal->Text(std::string(1, key));
            Terminal->Pump(100);
        }
    }
    void End() {
        Terminal->Text("Q");
        EXPECT_TRUE(ExitedWith(Terminal->WaitExit(), 0));
        EXPECT_TRUE(TerminalRestored(*Terminal));
    }
};

std::vector<std::string> Environment(const std::string& home, const std::string& term) {
    std::vector<std::string> environment = XtermEnvironment(home);
    for (std::string& variable : environment)
        if (variable.rfind("TERM=", 0) == 0) variable = "TERM=" + term;
    return environment;
}

TEST(GraphicsView, DrawnDirectlyItLooksAsTheSymbolLibraryDrawsIt) {
    struct Case {
        const char* Name;
        const char* Term;
        int Rows, Columns;
        const char* Keys;   // after G (graphics) and M (the mosaic)
        const char* Frame;  // as the status line gives the outline
    };
    const Case cases[] = {
        {"256 colours, 80x25, a pixel two cells wide", "xterm-256color", 25, 80, "N", "(600,440)-(615,447)"},
        {"256 colours, 80x25, a pixel a half cell, odd palette", "xterm-256color", 25, 80, "CO", "(200,100)-(239,115)"},
        {"256 colours, 160x50, a pixel two cells wide, odd palette", "xterm-256color", 50, 160, "CN",
         "(600,440)-(615,447)"},
        {"256 colours, 160x50, a pixel a half cell", "xterm-256color", 50, 160, "R", "(200,100)-(299,139)"},
        {"16 colours, a pixel two cells wide, odd palette", "xterm-16color", 25, 80, "CN", "(600,440)-(615,447)"},
        {"16 colours, a pixel a half cell", "xterm-16color", 25, 80, "O", "(200,100)-(239,115)"},
        {"8 colours, a pixel a half cell, odd palette", "xterm", 25, 80, "CO", "(200,100)-(239,115)"},
        {"256 colours, shrunk: the library both times", "xterm-256color", 25, 80, "R", "(200,100)-(299,139)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Demo demo;
        demo.Start(c.Rows, c.Columns, Environment(demo.Dir.Path, c.Term));
        demo.Keys(std::string("GM") + c.Keys);
        PtyTerminal& terminal = *demo.Terminal;
        ASSERT_TRUE(terminal.WaitForText(c.Rows - 1, c.Frame)) << terminal.Row(c.Rows - 1);
        terminal.Pump(200);
        std::vector<std::string> direct = Picture(terminal);
        std::string status = terminal.Row(c.Rows - 1);

        demo.Keys("L");  // where nothing differs, nothing is sent
        terminal.Pump(300);
        std::vector<std::string> library = Picture(terminal);
        EXPECT_EQ(terminal.Row(c.Rows - 1), status);
        int differing = 0;
        for (size_t i = 0; i < direct.size(); ++i) {
            if (direct[i] == library[i]) continue;
            if (++differing <= 5)
                ADD_FAILURE() << "row " << i / c.Columns << " column " << i % c.Columns << ": drawn directly "
                              << direct[i] << ", by the library " << library[i];
        }
        EXPECT_EQ(differing, 0);
        // The picture is all there: no cell is left in the default colours.
        for (size_t i = 0; i < direct.size(); ++i)
            ASSERT_EQ(direct[i].find("default"), std::string::npos) << "cell " << i << ": " << direct[i];
        demo.End();
    }
}

// Peak resident memory of a running process, in kilobytes.
long PeakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A terminal that claims 65535x65535 pixels for its 80x25 cells (819x2621
// a cell) and takes sixel images: the picture goes out, the program's memory
// stays small, and moving to the next frame sends only a small image.
TEST(GraphicsView, AbsurdPixelSizesOfTheTerminalCostNoMemory) {
    Demo demo;
    std::vector<std::string> environment = XtermEnvironment(demo.Dir.Path);
    environment.push_back("TERM_PROGRAM=WezTerm");
    demo.Start(25, 80, environment, 819, 2621);
    PtyTerminal& terminal = *demo.Terminal;
    size_t before = terminal.Output().size();
    demo.Keys("G");
    ASSERT_TRUE(terminal.WaitForText(24, "frame (300,200)-(315,207)")) << terminal.Row(24);
    terminal.Pump(300);
    EXPECT_NE(terminal.Output().find("\x1bP", before), std::string::npos) << "no sixel image was sent";
    long peak = PeakMemoryKb(terminal.Pid());
#ifdef E2E_SANITIZED
    const long limitKb = 400 * 1024;  // the sanitizers' own memory comes on top
#else
    const long limitKb = 100 * 1024;
#endif
    testing::Test::RecordProperty("peak_memory_kb", static_cast<int>(peak));
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, limitKb) << "peak memory " << peak << " KB";
    demo.End();
}

// With sixel images, the whole picture goes once; the next outline sends
// only its cells, placed where they belong; a new palette sends all again.
TEST(GraphicsView, PixelImagesSendOnlyWhatChanged) {
    Demo demo;
    std::vector<std::string> environment = XtermEnvironment(demo.Dir.Path);
    environment.push_back("TERM_PROGRAM=WezTerm");
    demo.Start(25, 80, environment, 10, 20);
    PtyTerminal& terminal = *demo.Terminal;
    demo.Keys("G");
    ASSERT_TRUE(terminal.WaitForText(24, "frame (300,200)-(315,207)")) << terminal.Row(24);
    terminal.Pump(300);

    auto sent = [&](const std::string& keys, const char* frame) {
        size_t before = terminal.Output().size();
        demo.Keys(keys);
        EXPECT_TRUE(terminal.WaitForText(24, frame)) << terminal.Row(24);
        terminal.Pump(200);
        return terminal.Output().substr(before);
    };
    std::string whole = sent("M", "frame (300,200)-(315,207)");  // every pixel changes
    std::string part = sent("N", "frame (600,440)-(615,447)");
    // The 16x8 outline at (600,440) lies in cells 60-61 of rows 22-23 (of
    // 10x20 pixels); sixel bands of 6 rows take three rows: 21-23.
    EXPECT_NE(part.find("\x1b[22;61H\x1bP"), std::string::npos) << "the part is not placed at its cell";
    EXPECT_LT(part.size() * 20, whole.size())
        << part.size() << " bytes for the outline, " << whole.size() << " for the whole picture";
    std::string recoloured = sent("C", "frame (600,440)-(615,447)");
    EXPECT_GT(recoloured.size() * 2, whole.size()) << "a new palette must send the whole picture";
    demo.End();
}

}  // namespace
