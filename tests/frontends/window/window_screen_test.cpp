// The window shows what the emulated machine holds, pixel for pixel: the
// program is driven to a screen by the scripted front end, the window front
// end is attached over that machine, and what it drew is read back, both
// from its window surface and from the X server.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/driver.h"
#include "pc/machine/frontend.h"
#include "frontends/scripted/scripted.h"
#include "frontends/psf_font.h"
#include "frontends/screen_pixels.h"
#include "frontends/window/window_frontend.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "pc/runtime/console.h"
#include "pc/machine/status_text.h"
#include "support/conversion_fixture.h"
#include "support/screen_grid.h"
#include "support/waits.h"
#include "x_client.h"

using namespace conversion_fixture;

namespace {

// The PC's 16 text colours, 0xRRGGBB.
constexpr uint32_t PcColors[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

const PcFont& Font() {
    static PcFont font;
    static bool loaded = false;
    if (!loaded) {
        std::string path;
        std::string problem = LoadDefaultPcFont(font, path);
        if (!problem.empty()) ADD_FAILURE() << problem;
        loaded = true;
    }
    return font;
}

// The colour of pixel (x, y) of the PC's screen as the machine holds it.
uint32_t MachinePixel(int x, int y, const WindowPixels& shown) {
    if (Vga.VideoMode == GraphicsMode) {
        int bit = 7 - x % 8;
        int offset = y * 80 + x / 8;
        int index = 0;
        for (int plane = 0; plane < 4; ++plane) index |= ((Vga.Planes[plane][offset] >> bit) & 1) << plane;
        const uint8_t* rgb = Vga.ColorRegisters[Vga.PaletteRegisters[index] & 0x3F];
        auto eight = [](uint8_t six) { return static_cast<uint32_t>((six << 2) | (six >> 4)); };
        return eight(rgb[0]) << 16 | eight(rgb[1]) << 8 | eight(rgb[2]);
    }
    int row = y / 16, column = x / 8, line = y % 16;
    uint8_t character = TextMemory[row * 160 + column * 2];
    uint8_t attribute = TextMemory[row * 160 + column * 2 + 1];
    bool on = (Font().Glyphs[character][line] & (0x80 >> (x % 8))) != 0;
    if ((attribute & 0x80) && !shown.TextBlinkOn) on = false;
    if (shown.CursorDrawn && row == Bios.CursorRow && column == Bios.CursorColumn) {
        int first = Bios.CursorStart, last = Bios.CursorEnd;
        if (first > 15 || last > 15) first = 14, last = 15;
        if (line >= first && line <= last) on = true;
    }
    return PcColors[on ? attribute & 0x0F : (attribute >> 4) & 0x07];
}

// Every pixel of the window: the PC's screen at its place and scale, black
// around it.
// A window of 640x480 times scale unless given.
testing::AssertionResult ShowsTheMachine(const WindowPixels& shown, int scale, int windowWidth = 0,
                                         int windowHeight = 0) {
    int height = Vga.VideoMode == GraphicsMode ? 480 : 400;
    if (windowWidth == 0) windowWidth = 640 * scale, windowHeight = 480 * scale;
    if (shown.Pixels.empty()) return testing::AssertionFailure() << "nothing read back: " << SDL_GetError();
    if (shown.Width != windowWidth || shown.Height != windowHeight)
        return testing::AssertionFailure() << "the window is " << shown.Width << "x" << shown.Height;
    if (shown.Scale != scale || shown.Left != (windowWidth - 640 * scale) / 2 ||
        shown.Top != (windowHeight - height * scale) / 2)
        return testing::AssertionFailure()
               << "the screen is at " << shown.Left << "," << shown.Top << " scaled " << shown.Scale;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < shown.Height; ++y) {
        for (int x = 0; x < shown.Width; ++x) {
            int px = (x - shown.Left) / scale, py = (y - shown.Top) / scale;
            bool inside = x >= shown.Left && y >= shown.Top && px < 640 && py < height;
            uint32_t expected = inside ? MachinePixel(px, py, shown) : 0;
            uint32_t actual = shown.Pixels[static_cast<size_t>(y) * shown.Width + x] & 0xFFFFFF;
            if (actual == expected) continue;
            if (wrong++ == 0) {
                char line[160];
                std::snprintf(line, sizeof line, "window pixel (%d, %d), screen pixel (%d, %d): %06X, expected %06X", x,
                              y, px, py, actual, expected);
                first = line;
            }
        }
    }
    // WINDOW_TEST_SHOTS=DIR keeps what the window showed, as PPM pictures.
    if (const char* shots = std::getenv("WINDOW_TEST_SHOTS")) {
        static int number = 0;
        std::string path = std::string(shots) + "/shot" + std::to_string(++number) + ".ppm";
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fprintf(file, "P6 %d %d 255\n", shown.Width, shown.Height);
            for (uint32_t pixel : shown.Pixels) {
                unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                        static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, file);
            }
            std::fclose(file);
        }
    }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels differ; the first: " << first;
}

// What the window shows, both as the front end drew it and as the X server
// holds it; each must be the machine's screen.
// Gives whether the cursor was drawn.
void ExpectWindowShowsTheMachine(int scale, bool* cursorDrawn = nullptr) {
    WindowPixels drawn = ReadWindowPixels();
    if (cursorDrawn) *cursorDrawn = drawn.CursorDrawn;
    EXPECT_TRUE(ShowsTheMachine(drawn, scale)) << "drawn";
    unsigned long window = FindWindowNamed("make_tvr");
    ASSERT_NE(window, 0u) << "no window on the X server";
    WindowPixels grabbed = drawn;
    grabbed.Pixels = GrabWindow(window, grabbed.Width, grabbed.Height);
    EXPECT_TRUE(ShowsTheMachine(grabbed, scale)) << "on the X server";
}

struct WindowScreen : testing::TestWithParam<int> {
    ScratchDirectory Scratch;
    void SetUp() override {
        StartMachine(false);
        ASSERT_EQ(std::system("'" MAKE_SAMPLE_BINARY "' > /dev/null"), 0);
    }
    void TearDown() override {
        CloseWindow();
        ScriptedPowerOn();
    }
    // Runs the program until it waits for a key the script does not hold.
    void RunToKeyWait() {
        EXPECT_THROW(RunScripted([] { RunProgram(); }), ScriptExhausted);
    }
    void Attach() {
        std::string problem = AttachWindow(WindowOptions{GetParam()});
        ASSERT_EQ(problem, "");
    }
};

bool ScreenHolds(const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (ScreenText(row).find(text) != std::string::npos) return true;
    return false;
}

void ScriptToConvert() {
    ScriptKey('x');
    for (int i = 0; i < 16; ++i) ScriptExtendedKey(80);
    ScriptKey(13);
}

}  // namespace

TEST_P(WindowScreen, TitleScreen) {
    // With no key at all the title screen animates until the script's hour
    // of display time is up.
    RunToKeyWait();
    ASSERT_TRUE(ScreenHolds("DWX Advanture Making Tool"));
    Attach();
    ExpectWindowShowsTheMachine(GetParam());
}

TEST_P(WindowScreen, MenuWithItsShadow) {
    ScriptKey('x');
    RunToKeyWait();
    ASSERT_TRUE(ScreenHolds("CONVERT TAVREL"));
    ASSERT_EQ(CellAttribute(57, 12) & 0x70, 0) << "the shadow darkens the cells right of the menu";
    Attach();
    ExpectWindowShowsTheMachine(GetParam());
}

TEST_P(WindowScreen, GraphicsWithTheFirstFrameOutlined) {
    ScriptToConvert();
    RunToKeyWait();
    ASSERT_EQ(Vga.VideoMode, GraphicsMode);
    ASSERT_EQ(ScreenPixel(0, 0), 15) << "the outline's corner";
    Attach();
    ExpectWindowShowsTheMachine(GetParam());
    WindowPixels shown = ReadWindowPixels();
    // The outline in colour 15 as the picture's palette gives it.
    const uint8_t* rgb = Vga.ColorRegisters[Vga.PaletteRegisters[15]];
    uint32_t white = static_cast<uint32_t>((rgb[0] << 2 | rgb[0] >> 4) << 16 | (rgb[1] << 2 | rgb[1] >> 4) << 8 |
                                           (rgb[2] << 2 | rgb[2] >> 4));
    ASSERT_FALSE(shown.Pixels.empty());
    EXPECT_EQ(shown.Pixels[0] & 0xFFFFFF, white);
    EXPECT_EQ(shown.Pixels[static_cast<size_t>(47 * GetParam()) * shown.Width] & 0xFFFFFF, white);
}

TEST_P(WindowScreen, CursorBlinksDuringAFieldEdit) {
    ScriptKey('x');
    ScriptKey(13);  // edit the file name
    RunToKeyWait();
    ASSERT_TRUE(BiosCursorVisible());
    Attach();
    bool seen[2] = {false, false};
    for (int look = 0; look < 3; ++look) {
        SCOPED_TRACE("look " + std::to_string(look));
        int64_t lookedAt = ActiveFrontEnd().Now();
        bool cursorDrawn = false;
        ExpectWindowShowsTheMachine(GetParam(), &cursorDrawn);
        seen[cursorDrawn] = true;
        // On to the other half of the blink from that look (a slow look
        // may have taken a half or more already).
        constexpr int64_t Half = 8 * RetracePeriodNs;
        int64_t other = NextBlinkChange(lookedAt);
        int64_t now = ActiveFrontEnd().Now();
        while (other + Half < now + 5000000) other += 2 * Half;
        int64_t left = std::max<int64_t>(other + 2000000 - now, 0);
        timespec pause{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        nanosleep(&pause, nullptr);
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "the cursor shows and hides in turn";
}

INSTANTIATE_TEST_SUITE_P(Scale, WindowScreen, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& scale) { return std::to_string(scale.param) + "x"; });

// A pattern of stripes in every colour down column x of the planes.
void ScreenPixelsForTest(int x) {
    for (int y = 0; y < 480; ++y) {
        int color = (x / 3 + y / 7) % 16;
        uint16_t offset = static_cast<uint16_t>(y * 80 + x / 8);
        for (int plane = 0; plane < 4; ++plane) {
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (color & (1 << plane))
                Vga.Planes[plane][offset] |= bit;
            else
                Vga.Planes[plane][offset] &= static_cast<uint8_t>(~bit);
        }
    }
    ++Vga.ChangeCount;
}

struct WindowFrontEnd : testing::Test {
    void SetUp() override {
        ScriptedPowerOn();
        ASSERT_EQ(AttachWindow(WindowOptions{1}), "");
    }
    void TearDown() override {
        CloseWindow();
        ScriptedPowerOn();
    }
};

TEST_F(WindowFrontEnd, PresentsOnlyWhenSomethingChanged) {
    BiosSetCursorShape(0x20, 0);  // no blinking cursor
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Present();
    int count = WindowPresentCount();
    frontEnd.Present();
    frontEnd.Wait(frontEnd.Now());
    EXPECT_EQ(WindowPresentCount(), count);
    PokeText(TextCellOffset(5, 5), 'A');
    frontEnd.Present();
    EXPECT_EQ(WindowPresentCount(), count + 1);
    SetVideoMode(GraphicsMode);
    frontEnd.Present();
    EXPECT_EQ(WindowPresentCount(), count + 2);
    frontEnd.Present();
    EXPECT_EQ(WindowPresentCount(), count + 2);
    VideoStore(100, 0xFF);
    frontEnd.Present();
    EXPECT_EQ(WindowPresentCount(), count + 3);
}

TEST_F(WindowFrontEnd, TheTitleSaysWhatTheStatusTextSays) {
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Present();
    EXPECT_EQ(WindowTitle(), "make_tvr");
    SetStatusText("frame 3 of 8, column 3 row 1: any key takes it, Ctrl-C stops");
    frontEnd.Present();
    EXPECT_EQ(WindowTitle(), "make_tvr: frame 3 of 8, column 3 row 1: any key takes it, Ctrl-C stops");
    SetStatusText("");
    frontEnd.Present();
    EXPECT_EQ(WindowTitle(), "make_tvr");
}

TEST_F(WindowFrontEnd, KeysFromSdlsQueueReachTheBios) {
    auto key = [](SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    };
    auto text = [](const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
        SDL_PushEvent(&event);
    };
    key(SDL_SCANCODE_DOWN, SDLK_DOWN, 0);
    key(SDL_SCANCODE_A, SDLK_a, 0);
    text("a");
    key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    text("x");  // the text of a key given as Alt+X is not typed as well
    text("\xC3\xA9");
    key(SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Wait(frontEnd.Now());
    std::string got;
    while (Bios.KeyCount > 0) {
        BiosKey k = BiosReadKey();
        got += std::to_string(k.Character) + "/" + std::to_string(k.ScanCode) + " ";
    }
    EXPECT_EQ(got, "0/80 97/30 0/45 130/0 13/28 ");
}

TEST_F(WindowFrontEnd, AWaitSleeps) {
    BiosSetCursorShape(0x20, 0);
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Present();
    timespec cpuBefore, cpuAfter;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuBefore);
    int64_t start = frontEnd.Now();
    frontEnd.Wait(start + 200000000LL);
    int64_t elapsed = frontEnd.Now() - start;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuAfter);
    double cpu = static_cast<double>(cpuAfter.tv_sec - cpuBefore.tv_sec) + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e9;
    EXPECT_GE(elapsed, 200000000LL);
    EXPECT_LT(elapsed, 400000000LL);
    EXPECT_LT(cpu, 0.02) << "seconds of processor time in a 0.2 s wait";
}

TEST_F(WindowFrontEnd, AResizedWindowKeepsTheScreenWholeAndCentred) {
    SetVideoMode(GraphicsMode);
    for (int x = 0; x < 640; x += 3) ScreenPixelsForTest(x);
    unsigned long window = FindWindowNamed("make_tvr");
    ASSERT_NE(window, 0u);
    const FrontEnd& frontEnd = ActiveFrontEnd();
    frontEnd.Present();
    const struct { int Width, Height, Scale; } sizes[] = {{1000, 700, 1}, {1400, 1000, 2}, {641, 1190, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        ASSERT_TRUE(ResizeWindow(window, size.Width, size.Height));
        for (int i = 0; i < 20 && ReadWindowPixels().Width != size.Width; ++i) frontEnd.Wait(frontEnd.Now() + 20000000);
        EXPECT_TRUE(ShowsTheMachine(ReadWindowPixels(), size.Scale, size.Width, size.Height));
        WindowPixels grabbed = ReadWindowPixels();
        grabbed.Pixels = GrabWindow(window, grabbed.Width, grabbed.Height);
        EXPECT_TRUE(ShowsTheMachine(grabbed, size.Scale, size.Width, size.Height)) << "on the X server";
    }
}

// Full screen needs a window manager to grant it: openbox, for the test.
TEST(WindowFullScreen, AltEnterAndF11SwitchItOnAndOff) {
    // The window is opened only once openbox has run its start-up command:
    // a window mapped while the manager is still setting itself up is never
    // answered, and SDL waits for it forever. A manager that gives up while
    // the fresh X server settles is started again; what it said is kept for
    // the failure message.
    char logName[] = "/tmp/openbox-log-XXXXXX";
    int log = mkstemp(logName);
    ASSERT_GE(log, 0);
    std::string ready = std::string(logName) + ".ready";
    std::string startup = "touch " + ready;
    pid_t manager = -1;
    bool running = false;
    for (int attempt = 0; attempt < 3 && !running; ++attempt) {
        unlink(ready.c_str());
        manager = fork();
        ASSERT_GE(manager, 0);
        if (manager == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(log, 2);
            execlp("openbox", "openbox", "--startup", startup.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        bool ended = false;
        WaitUntil([&] {
            ended = ended || waitpid(manager, &status, WNOHANG) == manager;
            return access(ready.c_str(), F_OK) == 0 || ended;
        });
        running = !ended && access(ready.c_str(), F_OK) == 0 && WindowManagerRunning();
        if (!running && !ended) {
            kill(manager, SIGTERM);
            waitpid(manager, nullptr, 0);
        }
    }
    unlink(ready.c_str());
    std::string said;
    char chunk[512];
    for (ssize_t got; (got = pread(log, chunk, sizeof chunk, static_cast<off_t>(said.size()))) > 0;)
        said.append(chunk, static_cast<size_t>(got));
    close(log);
    unlink(logName);
    ASSERT_TRUE(running) << "openbox did not start (Debian: openbox): " << said;

    ScriptedPowerOn();
    ASSERT_EQ(AttachWindow(WindowOptions{1}), "");
    const FrontEnd& frontEnd = ActiveFrontEnd();
    auto press = [&](SDL_Scancode scancode, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(scancode);
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    };
    auto settleAt = [&](int width) {
        for (int i = 0; i < 100 && ReadWindowPixels().Width != width; ++i) frontEnd.Wait(frontEnd.Now() + 20000000);
        return ReadWindowPixels();
    };
    frontEnd.Present();
    EXPECT_EQ(settleAt(640).Width, 640);

    press(SDL_SCANCODE_F11, KMOD_NONE);
    WindowPixels full = settleAt(1600);
    // The desktop is 1600x1200: the text screen at twice its size, centred.
    EXPECT_TRUE(ShowsTheMachine(full, 2, 1600, 1200));
    EXPECT_EQ(Bios.KeyCount, 0) << "the switch is no key for the program";

    press(SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_TRUE(ShowsTheMachine(settleAt(640), 1));
    EXPECT_EQ(Bios.KeyCount, 0);

    CloseWindow();
    ScriptedPowerOn();
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
}

TEST_F(WindowFrontEnd, BlinkingCharactersShowHalfTheTime) {
    BiosSetCursorShape(0x20, 0);
    PokeText(TextCellOffset(1, 1), 0xDB);      // a full block
    PokeText(TextCellOffset(1, 1) + 1, 0x9E);  // blinking yellow on blue
    PokeText(TextCellOffset(2, 1), 0xDB);
    PokeText(TextCellOffset(2, 1) + 1, 0x1E);  // the same, steady
    bool seen[2] = {false, false};
    for (int look = 0; look < 3; ++look) {
        WindowPixels shown = ReadWindowPixels();
        EXPECT_TRUE(ShowsTheMachine(shown, 1)) << "look " << look;
        uint32_t blinking = shown.Pixels[static_cast<size_t>(shown.Top + 5) * shown.Width + 3] & 0xFFFFFF;
        uint32_t steady = shown.Pixels[static_cast<size_t>(shown.Top + 5) * shown.Width + 11] & 0xFFFFFF;
        EXPECT_EQ(steady, 0xFFFF55u);
        EXPECT_EQ(blinking, shown.TextBlinkOn ? 0xFFFF55u : 0x0000AAu);
        seen[shown.TextBlinkOn] = true;
        // On to the other half: 16 display frames.
        int64_t now = ActiveFrontEnd().Now();
        int64_t period = 16 * RetracePeriodNs;
        int64_t left = (now / period + 1) * period + 2000000 - now;
        timespec pause{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        nanosleep(&pause, nullptr);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// An area named to fill the display (view's frame): at the largest whole
// scale that fits above the strip of text (or the one asked for), centred,
// pixel for pixel the machine's; the strip says what the status text says
// and the zoom, in the font, dark on light grey.
void StartGraphics() {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), 0);
}

struct WindowZoom : testing::Test {
    void TearDown() override {
        CloseWindow();
        ScriptedPowerOn();
    }
};

// Whether the strip's cells (each GlyphWidth x GlyphHeight pixels times
// scale, from the strip's top left) hold text in the font.
testing::AssertionResult StripReads(const WindowPixels& shown, int top, int scale, const std::string& text) {
    const uint32_t dark = PcColors[0], light = PcColors[7];
    for (int column = 0; column < static_cast<int>(text.size()); ++column) {
        const uint8_t* glyph = Font().Glyphs[static_cast<uint8_t>(text[column])];
        for (int y = 0; y < 16 * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x) {
                bool on = glyph[y / scale] & (0x80 >> (x / scale));
                size_t at = static_cast<size_t>(top + y) * shown.Width + column * 8 * scale + x;
                if ((shown.Pixels[at] & 0xFFFFFF) != (on ? dark : light))
                    return testing::AssertionFailure() << "the strip's cell " << column << " is not '" << text[column]
                                                       << "' (pixel " << x << "," << y << ")";
            }
    }
    return testing::AssertionSuccess();
}

// Every window pixel of the placed area is the machine's pixel of the
// area; above the strip, the rest is black.
testing::AssertionResult ShowsTheArea(const WindowPixels& shown, int left, int top, int width, int height,
                                      int stripTop) {
    if (shown.Scale < 1) return testing::AssertionFailure() << "shrunk";
    for (int y = 0; y < stripTop; ++y)
        for (int x = 0; x < shown.Width; ++x) {
            int px = (x - shown.Left) / shown.Scale, py = (y - shown.Top) / shown.Scale;
            bool inside = x >= shown.Left && y >= shown.Top && px < width && py < height;
            uint32_t expected = inside ? MachinePixel(left + px, top + py, shown) : 0;
            uint32_t actual = shown.Pixels[static_cast<size_t>(y) * shown.Width + x] & 0xFFFFFF;
            if (actual != expected)
                return testing::AssertionFailure() << "window pixel " << x << "," << y << ": " << std::hex << actual
                                                   << ", expected " << expected;
        }
    return testing::AssertionSuccess();
}

TEST_F(WindowZoom, TheAreaFillsTheWindowAboveAStripThatSaysWhatItIs) {
    struct Case {
        const char* Name;
        int WindowScale, Requested;
        int Left, Top, Width, Height;
        int Scale;
    };
    const Case cases[] = {
        // 1280x960 less a strip of 32: 928 / 48 = 19.
        {"the largest", 2, 0, 304, 216, 32, 48, 19},
        {"asked for", 2, 4, 304, 216, 32, 48, 4},
        {"asked for more than fits", 2, 25, 304, 216, 32, 48, 19},
        {"a wide area in 640x480", 1, 0, 0, 100, 320, 40, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptedPowerOn();
        StartGraphics();
        for (int x = 0; x < 640; ++x) ScreenPixelsForTest(x);
        SetGraphicsFocus(c.Left, c.Top, c.Left + c.Width - 1, c.Top + c.Height - 1, c.Requested);
        SetStatusText("frame 3 of 8, 32x48, at 176,116 - space pauses, q quits");
        ASSERT_EQ(AttachWindow(WindowOptions{c.WindowScale}), "");
        WindowPixels shown = ReadWindowPixels();
        ASSERT_EQ(shown.Width, 640 * c.WindowScale);
        const int stripTop = shown.Height - 16 * c.WindowScale;
        EXPECT_EQ(shown.Scale, c.Scale);
        EXPECT_EQ(shown.Left, (shown.Width - c.Width * c.Scale) / 2);
        EXPECT_EQ(shown.Top, (stripTop - c.Height * c.Scale) / 2);
        EXPECT_TRUE(ShowsTheArea(shown, c.Left, c.Top, c.Width, c.Height, stripTop));
        EXPECT_TRUE(StripReads(shown, stripTop, c.WindowScale,
                               " frame 3 of 8, 32x48, at 176,116 - space pauses, q quits  | zoom " +
                                   std::to_string(c.Scale) + "x"));
        CloseWindow();
    }
}

TEST_F(WindowZoom, ANewFrameAndItsStatusAreShownAsTheyChange) {
    ScriptedPowerOn();
    StartGraphics();
    SetGraphicsFocus(304, 216, 335, 263);
    SetStatusText("frame 1 of 8");
    ASSERT_EQ(AttachWindow(WindowOptions{2}), "");
    ASSERT_TRUE(StripReads(ReadWindowPixels(), 960 - 32, 2, " frame 1 of 8  | zoom 19x"));
    // The next frame: new pixels in the area, another frame number.
    for (int x = 304; x < 336; ++x) ScreenPixelsForTest(x);
    SetStatusText("frame 2 of 8");
    ActiveFrontEnd().Present();
    WindowPixels shown = ReadWindowPixels();
    EXPECT_TRUE(ShowsTheArea(shown, 304, 216, 32, 48, 960 - 32));
    EXPECT_TRUE(StripReads(shown, 960 - 32, 2, " frame 2 of 8  | zoom 19x"));
    // As the X server holds it.
    unsigned long window = FindWindowNamed("make_tvr");
    ASSERT_NE(window, 0u);
    WindowPixels grabbed = shown;
    grabbed.Pixels = GrabWindow(window, grabbed.Width, grabbed.Height);
    EXPECT_TRUE(ShowsTheArea(grabbed, 304, 216, 32, 48, 960 - 32)) << "on the X server";
    EXPECT_TRUE(StripReads(grabbed, 960 - 32, 2, " frame 2 of 8  | zoom 19x")) << "on the X server";
    // The area no longer named: the whole screen again.
    Rectangle(0, 0, 10, 10);
    EXPECT_TRUE(ShowsTheMachine(ReadWindowPixels(), 2));
}
