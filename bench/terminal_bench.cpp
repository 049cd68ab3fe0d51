// The terminal front end on a pseudo-terminal: what presenting a step of
// the program costs in time and in bytes sent to the terminal.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "program/conversion/pcx_loader.h"
#include "pc/machine/frontend.h"
#include "frontends/terminal/terminal.h"
#include "frontends/terminal/terminal_internal.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "program/settings/settings_file.h"
#include "program/settings/settings_screen.h"
#include "support/bench_support.h"
#include "support/pty_output.h"
#include "program/textui/screen.h"
#include "program/textui/window.h"

namespace {

using namespace bench;

// The terminal the text steps run on: the smallest the program takes.
const PtyOptions TextTerminal{25, 80, 0, 0};
// One that reports its cells' pixels (10x20), so that the 640x480 screen
// goes out as an image at its own size.
const PtyOptions PixelTerminal{25, 80, 10, 20};

void Present() { ActiveFrontEnd().Present(); }

// Times one present, and counts what it sent once the terminal has it all.
template <typename Step>
void RunPresentSteps(benchmark::State& state, Step step, int changedCells) {
    uint64_t bytes = 0;
    uint64_t before = SettledOutputBytes();
    for (auto _ : state) {
        step();
        auto start = std::chrono::steady_clock::now();
        Present();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (std::getenv("WARM")) continue;
        uint64_t after = SettledOutputBytes();
        bytes += after - before;
        before = after;
    }
    if (std::getenv("WARM")) bytes = SettledOutputBytes() - before;
    double perStep = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["bytes"] = perStep;
    if (changedCells > 0) {
        state.counters["cells"] = changedCells;
        // A cell of text memory is two bytes, character and attribute.
        state.counters["bytes/cell_byte"] = perStep / (2.0 * changedCells);
    }
}

// Shows what one more step sends, for looking at (MAKE_TVR_BENCH_SHOW=1).
template <typename Step>
void ShowStep(const char* name, Step step) {
    if (!std::getenv("MAKE_TVR_BENCH_SHOW")) return;
    SettledOutputBytes();
    size_t from = RecentOutput().size();
    step();
    Present();
    SettledOutputBytes();
    std::string sent = RecentOutput().substr(from);
    std::string shown;
    for (unsigned char c : sent) {
        if (c == 0x1B)
            shown += "\\e";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else
            shown += static_cast<char>(c);
    }
    std::cerr << name << " (" << sent.size() << " bytes): " << shown << "\n";
}

// The settings menu as the program draws it, values shown, bar on line 2.
TextWindow Menu;
constexpr uint8_t BarAttribute = 0x3F;   // as the menu paints its bar
constexpr uint8_t LineAttribute = 0x17;  // and the lines it leaves

void PaintBar(int line, uint8_t attribute) {
    for (int column = Menu.X1 + 2; column <= Menu.X2 - 2; ++column)
        PokeText(static_cast<uint16_t>(TextCellOffset(column, Menu.Y1 + line) + 1), attribute);
}

int BarCells() { return Menu.X2 - 2 - (Menu.X1 + 2) + 1; }

void DrawMenuScreen() {
    ResizePty(TextTerminal);
    CloseGraph();
    StartTextKit();
    ResetSettings();
    SetFileName("HERO");
    SetTextColor(1);
    SetTextBackground(0);
    for (uint8_t row = 1; row <= 24; ++row)
        for (uint8_t column = 1; column <= 80; ++column) PutCell(column, row, 176);
    InitWindow(23, 6, 56, 23, 7, 1, SettingsItemCount, Menu);
    for (uint8_t j = 1; j <= SettingsItemCount; ++j) SetLine(j, SettingsItemTable[j], Menu);
    SetDisabledColor(8, Menu);
    SetFrameStyle(1, Menu);
    DrawWindow(Menu);
    Menu.X1 = static_cast<uint8_t>(Menu.X1 + 20);
    for (int16_t item = 1; item <= SettingsItemCount; ++item) ShowSettingValue(Menu, item);
    HideCursor();
    PaintBar(2, BarAttribute);
    Present();
}

// Down and Up in turn between lines 2 and 3: the old line back to its
// colours, the new one in the bar's.
void BM_MenuStep(benchmark::State& state) {
    DrawMenuScreen();
    int current = 2;
    RunPresentSteps(
        state,
        [&current] {
            PaintBar(current, LineAttribute);
            current = current == 2 ? 3 : 2;
            PaintBar(current, BarAttribute);
        },
        2 * BarCells());
    ShowStep("menu step", [&current] {
        PaintBar(current, LineAttribute);
        current = current == 2 ? 3 : 2;
        PaintBar(current, BarAttribute);
    });
}
// Each step waits for the terminal to take it all: a set count keeps the run short.
BENCHMARK(BM_MenuStep)->UseManualTime()->Iterations(1000)->Apply(Reported);

// The title screen's signature: five cells in the next of the sixteen
// colours, on the credit window's grey.
void BM_SignatureStep(benchmark::State& state) {
    ResizePty(TextTerminal);
    CloseGraph();
    StartTextKit();
    SetTextColor(1);
    SetTextBackground(0);
    for (uint8_t row = 1; row <= 24; ++row)
        for (uint8_t column = 1; column <= 80; ++column) PutCell(column, row, 176);
    TextWindow credits{};
    InitWindow(20, 8, 59, 11, 0, 7, 2, credits);
    SetLine(1, std::string(CreditLine), credits);
    SetLine(2, std::string(ContactLine), credits);
    DrawWindow(credits);
    HideCursor();
    Present();
    uint8_t color = 0;
    RunPresentSteps(
        state,
        [&color] {
            SetCursorPos(43, 10);
            SetTextColor(color);
            color = color > 14 ? 0 : static_cast<uint8_t>(color + 1);
            Print(std::string(Signature));
        },
        static_cast<int>(Signature.size()));
}
BENCHMARK(BM_SignatureStep)->UseManualTime()->Iterations(1000)->Apply(Reported);

// The bundled sample in graphics mode, outlined as the capture outlines it.
void ShowSample(const PtyOptions& terminal) {
    static bool madeSample = false;
    if (!madeSample) {
        std::string command = "cd '" + ScratchDirectory() + "' && '" MAKE_SAMPLE_BINARY "' > /dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("make_sample failed");
        madeSample = true;
    }
    ResizePty(terminal);
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    LoadPcx(ScratchDirectory() + "/HERO.PCX");
    Rectangle(0, 0, 15, 7);
    Present();
}

void Label(benchmark::State& state) {
    std::string sent = RecentOutput();
    state.SetLabel(sent.find("\033P") != std::string::npos ? "sixel image" : "block symbols");
}

// The whole graphics screen drawn again at every step (as after a resize).
void RunWholeScreen(benchmark::State& state, const PtyOptions& terminal) {
    ShowSample(terminal);
    RunPresentSteps(
        state, [] { InvalidateScreen(); }, 0);
    Label(state);
}

// The capture's steps: the outline moves on to the next 16x8 frame of a
// grid of 40 x 60, so that every step outlines pixels not outlined before.
void RunNextOutline(benchmark::State& state, const PtyOptions& terminal) {
    ShowSample(terminal);
    int frame = 0;
    RunPresentSteps(
        state,
        [&frame] {
            frame = (frame + 1) % 2400;
            if (frame == 0) LoadPcx(ScratchDirectory() + "/HERO.PCX");
            auto x = static_cast<int16_t>(frame % 40 * 16), y = static_cast<int16_t>(frame / 40 * 8);
            Rectangle(x, y, static_cast<int16_t>(x + 15), static_cast<int16_t>(y + 7));
        },
        0);
    Label(state);
}

void BM_GraphicsSymbols_Whole(benchmark::State& state) { RunWholeScreen(state, TextTerminal); }
BENCHMARK(BM_GraphicsSymbols_Whole)->UseManualTime()->Apply(Reported);

void BM_GraphicsSixel_Whole(benchmark::State& state) { RunWholeScreen(state, PixelTerminal); }
BENCHMARK(BM_GraphicsSixel_Whole)->UseManualTime()->Apply(Reported);

void BM_GraphicsSymbols_NextOutline(benchmark::State& state) { RunNextOutline(state, TextTerminal); }
BENCHMARK(BM_GraphicsSymbols_NextOutline)->UseManualTime()->Apply(Reported);

void BM_GraphicsSixel_NextOutline(benchmark::State& state) { RunNextOutline(state, PixelTerminal); }
BENCHMARK(BM_GraphicsSixel_NextOutline)->UseManualTime()->Apply(Reported);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A terminal as a user has it: xterm's colours, UTF-8, and a pixel
    // protocol (sixel, as WezTerm speaks it) used wherever the terminal
    // reports the pixels of its cells.
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM_PROGRAM", "WezTerm", 1);
    AttachPty(TextTerminal);
    TerminalPowerOn();
    StartTextKit();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ActiveFrontEnd().Restore();
    return 0;
}
